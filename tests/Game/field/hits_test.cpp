/*
 * Tests how the field applies hits to cells and how it handles swaps. HitTest builds boards from
 * strings of breakable tokens and checks ice, plate and gloom layers, a plate level missing from
 * the game data, the extra move in a fight, and the match step. SwapTest, derived from it, adds
 * one block so the board's goals stay unmet, and checks pressing, dragging, input gating by game
 * state, and swaps that either revert or stay. Tests rebuild the board with make_board at the
 * start of each loop pass.
 */
#include "boardrows.h"
#include "fieldfixture.h"

#include "Game/data/gamedata.h"
#include "Game/pieces/cell.h"
#include "Game/pieces/token.h"

#include "sprite/textsprite.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vek {
namespace {

using testing::FieldFixture;

using testing::BreakableToken;

class HitTest : public FieldFixture {
protected:
    // One row a string: r, g, b breakable tokens of those kinds, '.' an
    // empty cell, '#' a hole.
    void make_board(const std::vector<std::string>& rows)
    {
        // Every row is indexed to the first row's width, so rows must be non-empty and all of
        // equal length.
        const int h = static_cast<int>(rows.size());
        const int w = static_cast<int>(rows[0].size());
        m_field.make_board(Vector2<int>(w, h));
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                const char c = rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)];
                // A hole gets no cell, so cell() on its position would dereference null.
                if (c == '#')
                    continue;
                m_field.create_cell(Vector2<int>(x, y));
                // Any other character, such as '.', leaves the cell empty.
                const char* kind = c == 'r' ? "red" : c == 'g' ? "green" : c == 'b' ? "blue" : nullptr;
                if (!kind)
                    continue;
                auto* token = new BreakableToken;
                token->read_skin(SkinPath((std::string("items.") + kind).c_str()));
                token->set_cell(Vector2<int>(x, y));
                m_field.add_object(token);
            }
        }
    }

    Cell& cell(int x, int y) const { return *m_field.cell_at(Vector2<int>(x, y)); }
    Token* token(int x, int y) const { return cell(x, y).token(); }

    Field m_field;
};

TEST_F(HitTest, IceGoesFirstThenTheTokenBreaksAndPlatesLoseALayerAHit)
{
    struct Case {
        const char* name;
        int ice;
        int plate;
        // Hits on the middle cell, one call each.
        std::vector<int> hits;
        int ice_after;
        int plate_after;
        bool broken;
    };
    // Ice and plates of level 3 clear in one hit, while lower levels lose one layer per hit. For
    // example, DoubleChainThreeHits goes ice 2 → 1 → 0, and only the third hit breaks the token
    // and lowers the plate from 2 to 1. Ice absorbs hits before the token breaks.
    const Case cases[] = {
        {"DoubleChainOneHit", 2, 2, {1}, 1, 2, false},
        {"DoubleChainTwoHits", 2, 2, {1, 1}, 0, 2, false},
        {"DoubleChainThreeHits", 2, 2, {1, 1, 1}, 0, 1, true},
        {"LianaGoesInOne", 3, 0, {1}, 0, 0, false},
        {"ListedTwiceClearsTwoLayers", 0, 2, {2}, 0, 0, true},
        {"OneHitOneLayer", 0, 2, {1}, 0, 1, true},
        {"TopPlateGoesInOne", 0, 3, {1}, 0, 0, true},
        {"NoHitDoesNothing", 1, 1, {0}, 1, 1, false},
        {"TwoHitsOnAChainLeaveThePlate", 1, 1, {2}, 0, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        make_board({"rgb", "gbr", "brg"});
        cell(1, 1).set_ice(c.ice);
        cell(1, 1).set_plate(c.plate);
        Token* middle = token(1, 1);
        for (const int hits : c.hits)
            m_field.hit_cell(Vector2<int>(1, 1), hits, 3);
        EXPECT_EQ(cell(1, 1).ice(), c.ice_after);
        EXPECT_EQ(cell(1, 1).plate(), c.plate_after);
        EXPECT_EQ(middle->exploding(), c.broken);
    }
}

TEST_F(HitTest, ATopPlateAroundKeepsThePlateButNotTheToken)
{
    // A level-3 plate is placed either diagonally at (0, 0) or beside the middle at (2, 1) or (1,
    // 2); in each case the middle's level-2 plate survives two hits.
    for (const Vector2<int> top : {Vector2<int>(0, 0), Vector2<int>(2, 1), Vector2<int>(1, 2)}) {
        make_board({"rgb", "gbr", "brg"});
        cell(top.x, top.y).set_plate(3);
        cell(1, 1).set_plate(2);
        m_field.hit_cell(Vector2<int>(1, 1), 2, 3);
        EXPECT_EQ(cell(1, 1).plate(), 2) << top.x << "," << top.y;
        EXPECT_TRUE(token(1, 1)->exploding());
    }
}

TEST_F(HitTest, AHitPastTheIceClearsGloomOnTheCellAndItsFourSides)
{
    for (const bool chained : {false, true}) {
        SCOPED_TRACE(chained);
        make_board({"rgb", "gbr", "brg"});
        m_field.for_each_cell([&](const Vector2<int>& p) { cell(p.x, p.y).set_gloom(true); });
        m_field.explosions().gloom = false;
        if (chained)
            cell(1, 1).set_ice(1);
        m_field.hit_cell(Vector2<int>(1, 1), 1, 3);
        std::string gloom;
        m_field.for_each_cell([&](const Vector2<int>& p) { gloom += cell(p.x, p.y).gloom() ? '*' : '.'; });
        // Cells are read row by row, so "*.*...*.*" means the middle and its four sides lost gloom
        // while the corners kept it; with ice, the hit stops at the ice and nothing clears.
        EXPECT_EQ(gloom, chained ? "*********" : "*.*...*.*");
        EXPECT_EQ(m_field.explosions().gloom, !chained);
    }
}

TEST_F(HitTest, APlateLevelTheGameDataLacksBreaksWithoutAnEffect)
{
    make_board({"rgb", "gbr", "brg"});
    cell(1, 1).set_plate(2);
    // The shared plate table is cut to two entries, so there is no entry at index 2 for the middle
    // cell's plate level.
    GameData::instance()->m_plates.resize(2);
    GameData::instance()->m_plates.shrink_to_fit();
    m_field.hit_cell(Vector2<int>(1, 1), 1, 3);
    EXPECT_EQ(cell(1, 1).plate(), 1);
    // The plate still drops from 2 to 1, and level 2 is recorded in the explosions.
    EXPECT_EQ(m_field.explosions().plates, (std::set<int>{2}));
}

TEST_F(HitTest, InAFightARunOfFourGivesTheMoveBackOnce)
{
    struct Case {
        GameRules rules;
        int group;
        int selection_after;
    };
    const Case cases[] = {
        {GameRules::fight, 4, 0},
        {GameRules::fight, 3, 6},
        {GameRules::normal, 5, 6},
    };
    for (const Case& c : cases) {
        make_board({"rgb"});
        m_field.set_rules(c.rules);
        m_field.set_selection(6);
        std::vector<int> changes;
        m_field.m_selection_changed.connect([&](int s) { changes.push_back(s); }, this);
        // The hits land at x = 1, 0 and then -1, which lies outside the three-cell row; the first
        // cell hit is (1, 0).
        for (int x = 0; x < 3; ++x)
            m_field.hit_cell(Vector2<int>(1 - x, 0), 1, c.group);
        // Disconnecting before the next pass stops the signal from reaching a lambda that refers
        // to this pass's local vector.
        m_field.m_selection_changed.disconnect(this);
        EXPECT_EQ(m_field.selection(), c.selection_after) << c.group;
        // Only a fight with a group of 4 resets the selection, to 0, and the signal fires exactly
        // once; a group of 3 in a fight, or 5 under normal rules, leaves it at 6.
        EXPECT_EQ(changes.size(), c.selection_after == 0 ? 1u : 0u) << c.group;
        // The extra move floats over the first cell hit, on the overlay.
        std::vector<TextSprite*> texts;
        m_field.effect_layer(1).for_each_child(
            [&](Sprite* sprite) {
                if (auto* text = dynamic_cast<TextSprite*>(sprite))
                    texts.push_back(text);
            },
            false);
        ASSERT_EQ(texts.size(), c.selection_after == 0 ? 1u : 0u) << c.group;
        for (TextSprite* text : texts) {
            EXPECT_EQ(text->text(), "{#ui.extra_move}");
            EXPECT_EQ(text->position(), m_field.cell_to_point(Vector2<int>(1, 0)));
            EXPECT_EQ(text->pivot(), text->size() * 0.5f);
            EXPECT_EQ(text->color(), Color(0, 1, 1, 1));
            EXPECT_TRUE(text->temporary());
            // The sprite is removed so the next case counts only its own text.
            m_field.effect_layer(1).remove_child(text);
        }
        m_field.set_selection(0);
    }
}

TEST_F(HitTest, TheMatchStepHitsEveryRunAndCountsTimeAndWaves)
{
    // Only row 0 holds a run, "rrr"; (3, 0) is green and must stay.
    make_board({"rrrg", "gbbr", "bgbg"});
    cell(0, 0).set_plate(1);
    m_field.match_step(25);
    EXPECT_EQ(m_field.elapsed(), 25);
    EXPECT_EQ(m_field.explosions().cascade, 1);
    for (int x = 0; x < 3; ++x)
        EXPECT_TRUE(token(x, 0)->exploding()) << x;
    EXPECT_FALSE(token(3, 0)->exploding());
    EXPECT_EQ(cell(0, 0).plate(), 0);
    // The three-token run leaves three shock waves.
    EXPECT_EQ(m_field.shock_waves().size(), 3u);
    // No run: the waves stay counted.
    make_board({"rgb"});
    // Elapsed time accumulates to 25 + 10 = 35, and cascade stays at 1 because this board has no
    // run.
    m_field.match_step(10);
    EXPECT_EQ(m_field.elapsed(), 35);
    EXPECT_EQ(m_field.explosions().cascade, 1);
}

} // namespace
} // namespace vek

namespace vek {
namespace {

class SwapTest : public HitTest {
protected:
    // A block still to bring down: the board's goals are not met here.
    SwapTest() { m_field.add_blocks(1); }

    // Presses and drags take screen points, so tests convert cell coordinates here.
    Vector2<float> at(int x, int y) const { return m_field.cell_to_point(Vector2<int>(x, y)); }

    // Ticks until every token rests.
    void settle()
    {
        for (int i = 0; i < 100; ++i)
            m_field.update(40, false);
    }
};

TEST_F(SwapTest, PressingANeighbourOfAnotherKindSwapsAndOfTheSameKindDrops)
{
    make_board({"rgb", "rbg"});
    // press returns true when it selects and false when it starts a swap.
    EXPECT_TRUE(m_field.press(at(0, 0), 1));
    EXPECT_EQ(m_field.selected_token(), token(0, 0));
    // Same kind below: the selection moves there, nothing swaps.
    EXPECT_TRUE(m_field.press(at(0, 1), 1));
    EXPECT_EQ(m_field.pending_swaps(), 0u);
    EXPECT_EQ(m_field.selected_token(), token(0, 1));
    EXPECT_FALSE(token(0, 0)->selected());
    Token* red = token(0, 0);
    Token* green = token(1, 0);
    EXPECT_TRUE(m_field.press(at(0, 0), 1));
    // Green differs from the selected red, so this press swaps the two, clears the selection and
    // queues one swap.
    EXPECT_FALSE(m_field.press(at(1, 0), 1));
    EXPECT_EQ(red->cell(), Vector2<int>(1, 0));
    EXPECT_EQ(green->cell(), Vector2<int>(0, 0));
    EXPECT_EQ(m_field.selected_token(), nullptr);
    EXPECT_EQ(m_field.pending_swaps(), 1u);
}

TEST_F(SwapTest, ADragSwapsAlongItsLongerAxisOnly)
{
    struct Case {
        const char* name;
        Vector2<int> to;
        Vector2<int> partner;
    };
    // From the middle of the board.
    const Case cases[] = {
        {"Right", {2, 1}, {2, 1}},
        {"FarLeft", {-3, 1}, {0, 1}},
        {"MostlyDown", {2, 3}, {1, 2}},
        {"Diagonal", {2, 2}, {1, 1}},
        {"Home", {1, 1}, {1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        make_board({"rgb", "brg", "gbr"});
        Token* middle = token(1, 1);
        Token* partner = token(c.partner.x, c.partner.y);
        ASSERT_TRUE(m_field.press(at(1, 1), 1));
        m_field.pointer_moved(at(c.to.x, c.to.y), 1);
        EXPECT_EQ(middle->cell(), c.partner);
        EXPECT_EQ(partner->cell(), Vector2<int>(1, 1));
        const bool swapped = partner != middle;
        EXPECT_EQ(m_field.selected_token(), swapped ? nullptr : middle);
        // The selection is cleared so it does not carry into the next case.
        m_field.select_token(nullptr);
    }
}

TEST_F(SwapTest, InputActsOnlyWhileAppearingOrPlaying)
{
    for (const int s : {Field::k_state_initial, Field::k_state_waiting, Field::k_state_win}) {
        make_board({"rg"});
        // The Field constants are cast to GameState to drive set_state.
        m_field.set_state(static_cast<GameState>(s));
        EXPECT_FALSE(m_field.press(at(0, 0), 1)) << s;
        EXPECT_EQ(m_field.selected_token(), nullptr) << s;
    }
}

TEST_F(SwapTest, ASwapWithoutARunGoesBackOnceBothRestAndOneWithARunStays)
{
    struct Case {
        const char* name;
        std::vector<std::string> board;
        bool back;
    };
    // Swapping (0, 0) and (1, 0) makes "grbr" in NoRun, with no run, and "grrr" in Run, where red
    // joins a run of three.
    const Case cases[] = {
        {"NoRun", {"rgbr", "brgb"}, true},
        {"Run", {"rgrr", "brgb"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        make_board(c.board);
        // Holding the token in a SharedPtr lets the checks below read it even once it has exploded
        // or died.
        SharedPtr<Token> first(token(0, 0));
        m_field.swap(Vector2<int>(0, 0), Vector2<int>(1, 0), true);
        EXPECT_EQ(m_field.pending_swaps(), 1u);
        // One short tick leaves both tokens moving, so the swap stays pending until both rest.
        m_field.update(10, false);
        // Both still move: the swap waits.
        EXPECT_EQ(m_field.pending_swaps(), 1u);
        settle();
        EXPECT_EQ(m_field.pending_swaps(), 0u);
        if (c.back)
            EXPECT_EQ(first->cell(), Vector2<int>(0, 0));
        else
            EXPECT_TRUE(first->exploding() || first->is_dead());
    }
}

} // namespace
} // namespace vek
