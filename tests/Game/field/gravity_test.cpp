/*
 * Tests the field's gravity: the order in which cells are visited relative to the fall direction,
 * where refill tokens enter, how a column fills, diagonal slides past obstacles and chained
 * tokens, and that a banned kind is never drawn. GravityTest owns a Field seeded with two kinds,
 * and adds helpers to read a cell's token, place an immovable Stone, tick the field until it rests
 * and count filled cells. Tests either call gravity_step once to check a single step, or tick
 * update repeatedly and check the resting board.
 */
#include "fieldfixture.h"

#include "Game/pieces/cell.h"
#include "Game/pieces/token.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vek {
namespace {

using testing::FieldFixture;

// Stands where it was put and lets nothing through.
class Stone : public Token {
public:
    // These two overrides let gravity treat the stone's cell as blocked and keep the stone itself
    // in place.
    bool is_obstacle() const override { return true; }
    bool can_fall() const override { return false; }
};

class GravityTest : public FieldFixture {
protected:
    // Both kinds get the same weight of 100; tests that need a single kind overwrite this list.
    GravityTest() { m_field.kinds() = {{StrCache("red"), 100}, {StrCache("green"), 100}}; }

    Token* token(int x, int y) const
    {
        // A position off the board gives a null cell, so this returns nullptr instead of
        // dereferencing it.
        const Cell* cell = m_field.cell_at(Vector2<int>(x, y));
        return cell ? cell->token() : nullptr;
    }

    Token* put_stone(const Vector2<int>& cell)
    {
        // Skin and cell are set before add_object, so the field receives a stone that is already
        // placed.
        auto* stone = new Stone;
        stone->read_skin(SkinPath("pieces.token"));
        stone->set_cell(cell);
        m_field.add_object(stone);
        return stone;
    }

    void settle()
    {
        // 200 ticks of update(40) are treated as enough for every fall and refill to finish.
        for (int i = 0; i < 200; ++i)
            m_field.update(40, false);
    }

    int token_count() const
    {
        int n = 0;
        m_field.for_each_cell([&](const Vector2<int>& p) { n += token(p.x, p.y) ? 1 : 0; });
        return n;
    }

    Field m_field;
};

// With gravity (0, 1) the bottom row is visited first, right to left, so index 0 is (12, 21) and
// index 3 is (12, 20); with (-1, 0) the left column comes first, top to bottom.
TEST_F(GravityTest, CellsNearestToTheFallAreVisitedFirst)
{
    using V = Vector2<int>;
    struct Case {
        V gravity;
        std::vector<V> order;
    };
    // A window of 3 x 2 cells at (10, 20).
    const Case cases[] = {
        {{0, 1}, {{12, 21}, {11, 21}, {10, 21}, {12, 20}, {11, 20}, {10, 20}}},
        {{0, -1}, {{10, 20}, {11, 20}, {12, 20}, {10, 21}, {11, 21}, {12, 21}}},
        {{1, 0}, {{12, 21}, {12, 20}, {11, 21}, {11, 20}, {10, 21}, {10, 20}}},
        {{-1, 0}, {{10, 20}, {10, 21}, {11, 20}, {11, 21}, {12, 20}, {12, 21}}},
    };
    for (const Case& c : cases) {
        m_field.set_gravity(c.gravity);
        std::vector<V> order;
        for (int i = 0; i < 6; ++i)
            order.push_back(m_field.gravity_visit(i, Rect<int>(10, 20, 3, 2)));
        EXPECT_EQ(order, c.order) << c.gravity.x << "," << c.gravity.y;
    }
}

// The start points lie one cell beyond the board: -52 before cell 0 and 208 after cell 3, which is
// 4 × 52.
TEST_F(GravityTest, NewTokensEnterAtTheEdgeTheGravityComesFrom)
{
    // The board lies inside the visible rectangle; each column or row of
    // four empty cells gets one new token in the first step, at the cell
    // nearest to where tokens come from, starting from the point beyond it.
    struct Case {
        Vector2<int> gravity;
        Vector2<int> size;
        Vector2<int> entry;
        Vector2<float> from;
    };
    const Case cases[] = {
        {{0, 1}, {1, 4}, {0, 0}, {0, -52}},
        {{0, -1}, {1, 4}, {0, 3}, {0, 208}},
        {{1, 0}, {4, 1}, {0, 0}, {-52, 0}},
        {{-1, 0}, {4, 1}, {3, 0}, {208, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.gravity.x) + "," + std::to_string(c.gravity.y));
        Field field;
        field.kinds() = {{StrCache("red"), 100}};
        make_cells(field, c.size.x, c.size.y);
        field.set_gravity(c.gravity);
        // A single step, so only the entry cell of the line has received a token.
        field.gravity_step(40);
        int filled = 0;
        field.for_each_cell([&](const Vector2<int>& p) {
            if (const Token* t = field.cell_at(p)->token()) {
                ++filled;
                EXPECT_EQ(p, c.entry);
                EXPECT_EQ(t->position(), c.from);
                EXPECT_EQ(t->cell(), c.entry);
            }
        });
        EXPECT_EQ(filled, 1);
        // After settling, every cell must hold a token that rests exactly on its cell point.
        for (int i = 0; i < 200; ++i)
            field.update(40, false);
        field.for_each_cell([&](const Vector2<int>& p) {
            const Token* t = field.cell_at(p)->token();
            ASSERT_TRUE(t);
            EXPECT_EQ(t->position(), field.cell_to_point(p));
            EXPECT_FALSE(t->moving());
        });
    }
}

TEST_F(GravityTest, AColumnFillsFromTheTopOneCellAFrame)
{
    make_cells(m_field, 1, 4);
    m_field.kinds() = {{StrCache("red"), 100}};
    Token* first = nullptr;
    std::vector<int> rows;
    // Small 10-unit ticks make each cell change of the first token visible; rows records each new
    // y once, and the loop stops at four rows or 400 frames.
    for (int frame = 0; frame < 400 && rows.size() < 4; ++frame) {
        m_field.update(10, false);
        if (!first)
            first = token(0, 0);
        if (first && (rows.empty() || rows.back() != first->cell().y))
            rows.push_back(first->cell().y);
    }
    // The first token walks down the column cell by cell.
    EXPECT_EQ(rows, (std::vector<int>{0, 1, 2, 3}));
    settle();
    EXPECT_EQ(token_count(), 4);
    // The first token to enter ends at the bottom of the column.
    EXPECT_EQ(token(0, 3), first);
}

TEST_F(GravityTest, ATokenOnAnObstacleSlidesDiagonallyIntoTheCellBesideIt)
{
    make_cells(m_field, 2, 2);
    Token* red = put_token(m_field, {0, 0}, "red");
    put_stone({0, 1});
    Token* green = put_token(m_field, {1, 0}, "green");
    // Within this one step red takes (1, 1) diagonally, and green stays at (1, 0) instead of
    // dropping into that cell.
    m_field.gravity_step(40);
    EXPECT_EQ(red->cell(), Vector2<int>(1, 1));
    EXPECT_EQ(token(1, 1), red);
    EXPECT_EQ(green->cell(), Vector2<int>(1, 0));
}

TEST_F(GravityTest, UnderAChainedTokenARestingNeighbourSlidesInOrNothingDoes)
{
    for (const bool neighbour : {true, false}) {
        SCOPED_TRACE(neighbour);
        Field field;
        field.kinds() = {{StrCache("red"), 100}};
        make_cells(field, 2, 2);
        Token* chained = put_token(field, {1, 0}, "red");
        // Ice on (1, 0) chains its token, so it must not fall into the empty (1, 1).
        field.cell_at(Vector2<int>(1, 0))->set_ice(1);
        put_token(field, {0, 1}, "blue");
        Token* green = neighbour ? put_token(field, {0, 0}, "green") : nullptr;
        // Green rests on blue in column 0, so it is the only token that can slide diagonally into
        // (1, 1); without it (1, 1) stays empty and below is null.
        field.gravity_step(40);
        EXPECT_EQ(chained->cell(), Vector2<int>(1, 0));
        const Token* below = field.cell_at(Vector2<int>(1, 1))->token();
        EXPECT_EQ(below, green);
    }
}

TEST_F(GravityTest, TheBannedKindIsNeverDrawnForTheRefill)
{
    make_cells(m_field, 3, 4);
    m_field.set_banned_kind(StrCache("green"), 10000);
    // The fixture's steady draws land on both kinds.
    settle();
    EXPECT_EQ(token_count(), 12);
    // A fresh red token is made only to read red's kind id for the comparison.
    const int red = m_field.make_token(StrCache("red"))->kind();
    m_field.for_each_cell([&](const Vector2<int>& p) { EXPECT_EQ(token(p.x, p.y)->kind(), red); });
}

} // namespace
} // namespace vek
