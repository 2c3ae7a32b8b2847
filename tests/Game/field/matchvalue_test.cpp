/*
 * Checks the worth that `Field::match_value` gives for breaking a token at a cell with a match of
 * a given length, under each set of rules and each obstacle. The first test rebuilds a 3 x 3 board
 * for each case, sets up the centre cell's plate and ice and the gloom on its neighbours, then
 * asks for the value with the token found on the cell and with the token passed in. The second
 * test shows when the value is 0 even with a plate present.
 */
#include "boardrows.h"
#include "Game/field/field.h"
#include "Game/pieces/cell.h"
#include "Game/pieces/token.h"

#include "../pieces/tokenfixture.h"

#include <gtest/gtest.h>

namespace vek {
namespace {

using testing::BreakableToken;

using MatchValue = testing::TokenTest;

// The worth of destroying the token at (1, 1) of a 3 x 3 board.
TEST_F(MatchValue, ByRulesAndObstacles)
{
    struct Case {
        const char* name;
        GameRules rules;
        int plate;
        int ice;
        int gloomy_neighbours;
        int length;
        int value;
    };
    const Case cases[] = {
        {"NormalPlain", GameRules::normal, 0, 0, 0, 3, 0},
        {"NormalPlate", GameRules::normal, 1, 0, 0, 3, 2000},
        {"NormalIce", GameRules::normal, 0, 1, 0, 3, 1000},
        {"NormalBoth", GameRules::normal, 2, 3, 0, 3, 3000},
        {"NormalGloomAround", GameRules::normal, 0, 0, 3, 3, 1500},
        {"FightShort", GameRules::fight, 1, 1, 0, 3, 0},
        {"FightLong", GameRules::fight, 0, 0, 0, 4, 3},
        {"TrailIce", GameRules::trail, 0, 1, 0, 3, 1000},
        {"TrailPlain", GameRules::trail, 1, 0, 0, 3, 0},
    };
    // The four orthogonal neighbours of (1, 1); a case's `gloomy_neighbours` takes the first n of
    // them, so it may be at most 4.
    const Vector2<int> around[] = {{2, 1}, {1, 2}, {0, 1}, {1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        make_board(3, 3);
        m_field.set_rules(c.rules);
        Cell* cell = m_field.cell_at({1, 1});
        cell->set_plate(c.plate);
        cell->set_ice(c.ice);
        for (int i = 0; i < c.gloomy_neighbours; ++i)
            m_field.cell_at(around[i])->set_gloom(true);
        BreakableToken* token = add_token<BreakableToken>({1, 1});
        EXPECT_EQ(m_field.match_value({1, 1}, c.length), c.value);
        // Passing the token explicitly must give the same value as finding it on the cell.
        EXPECT_EQ(m_field.match_value({1, 1}, c.length, token), c.value);
        m_field.remove_object(token);
    }
}

TEST_F(MatchValue, NothingWithoutABreakableTokenOrACell)
{
    make_board(3, 3);
    m_field.cell_at({0, 0})->set_plate(1);
    EXPECT_EQ(m_field.match_value({0, 0}, 3), 0);
    Token* plain = add_token<Token>({0, 0});
    EXPECT_EQ(m_field.match_value({0, 0}, 3), 0);
    BreakableToken other;
    // A breakable token that was never placed on the field still counts the plate at (0, 0): 2000,
    // as in the "NormalPlate" case.
    EXPECT_EQ(m_field.match_value({0, 0}, 3, &other), 2000);
    // Off the board gives 0 even with a token, whether the coordinate is negative or past the 3 x
    // 3 size.
    EXPECT_EQ(m_field.match_value({-1, 0}, 3, &other), 0);
    EXPECT_EQ(m_field.match_value({5, 5}, 3, &other), 0);
    (void)plain;
}

} // namespace
} // namespace vek
