#include "boardrows.h"
#include "fieldfixture.h"

#include "../../engine/sprite/scripteddraws.h"

#include "Game/pieces/cell.h"
#include "Game/pieces/token.h"
#include "Game/pieces/trailhead.h"

#include "sprite/sprite.h"
#include "sprite/spritelogic.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace vek {
namespace {

using testing::FieldFixture;
using testing::ScriptedDraws;

using testing::state;

// The field clock moved on by `ms`, in the ticks it allows.
void advance(Field& field, int ms)
{
    for (; ms > 0; ms -= Field::k_max_tick)
        field.advance_clock(std::min(ms, Field::k_max_tick));
}

// The clock at the next growth.
void reach_growth(Field& field)
{
    advance(field, -field.since(field.next_growth()));
}

using testing::BreakableToken;

// A sound the field started: a game sound's id or a sample's name, with its tag.
using Heard = std::pair<std::string, int>;

class BoardFeaturesTest : public FieldFixture {
protected:
    BoardFeaturesTest()
    {
        m_field.set_sound_observer([this](const std::string& name, int tag) { m_heard.emplace_back(name, tag); });
    }

    // A board of w x h cells whose tokens make no run: three kinds in turn.
    void make_token_board(int w, int h)
    {
        make_cells(m_field, w, h);
        static const char* const kinds[] = {"red", "green", "blue"};
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                put_token(m_field, Vector2<int>(x, y), kinds[(x + 2 * y) % 3]);
    }

    std::vector<Heard> m_heard;
};

// --- Lianas.

TEST_F(BoardFeaturesTest, LianasGrowWhileFewerThanTheShareOfTheCellsAreLianas)
{
    struct Case {
        const char* name;
        int lianas;
        bool grows;
    };
    // 50 cells at 20 %: up to 10 lianas.
    const Case cases[] = {{"NineOfTen", 9, true}, {"TenOfTen", 10, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Field field;
        m_field.set_sound_observer(nullptr);
        std::vector<Heard> heard;
        field.set_sound_observer([&](const std::string& name, int tag) { heard.emplace_back(name, tag); });
        field.set_growing(10000, 20, -1);
        make_cells(field, 10, 5);
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 10; ++x)
                put_token(field, Vector2<int>(x, y), "red");
        for (int x = 0; x < c.lianas; ++x)
            field.cell_at(Vector2<int>(x, 0))->set_ice(Cell::k_liana);
        field.grow_lianas(0);
        ASSERT_NE(field.next_growth(), -1);
        field.shift_board_changed();
        field.shift_board_changed();
        reach_growth(field);
        field.grow_lianas(0);
        EXPECT_EQ(field.count_liana_cells(), c.lianas + (c.grows ? 1 : 0));
        EXPECT_EQ(field.lianas_grown(), c.grows ? 1 : 0);
        EXPECT_EQ(field.board_changed(), c.grows);
        const std::vector<Heard> grow_sound{{"liana_grow", 100}};
        EXPECT_EQ(heard, c.grows ? grow_sound : std::vector<Heard>());
        // Scheduled again either way.
        ASSERT_NE(field.next_growth(), -1);
        EXPECT_LT(field.since(field.next_growth()), 0);
    }
}

TEST_F(BoardFeaturesTest, TheGrowthLimitStopsTheLianas)
{
    struct Case {
        const char* name;
        int limit;
        int grown;
    };
    const Case cases[] = {{"Zero", 0, 0}, {"One", 1, 1}, {"Unlimited", -1, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Field field;
        field.set_growing(10000, 100, c.limit);
        make_cells(field, 4, 1);
        for (int x = 0; x < 4; ++x)
            put_token(field, Vector2<int>(x, 0), "red");
        field.cell_at(Vector2<int>(0, 0))->set_ice(Cell::k_liana);
        for (int step = 0; step < 3; ++step) {
            field.grow_lianas(0);
            reach_growth(field);
        }
        field.grow_lianas(0);
        EXPECT_EQ(field.lianas_grown(), c.grown);
        EXPECT_EQ(field.count_liana_cells(), 1 + c.grown);
    }
}

// Candidates in (y, x) order with every direction they were reached in;
// the draws pick the candidate, then the direction.
TEST_F(BoardFeaturesTest, ALianaGrowsOntoADrawnNeighbourAndSlidesInFromItsLiana)
{
    m_field.set_growing(10000, 100, -1);
    make_token_board(3, 3);
    m_field.cell_at(Vector2<int>(1, 0))->set_ice(Cell::k_liana);
    m_field.cell_at(Vector2<int>(0, 1))->set_ice(Cell::k_liana);
    m_field.grow_lianas(0);
    reach_growth(m_field);
    // Candidates (0, 0) [2, 3], (2, 0) [0], (1, 1) [1, 0], (0, 2) [1]: the
    // third, reached rightwards from (0, 1); then the next growth's draw.
    ScriptedDraws draws({16384, 16384, 0});
    m_field.grow_lianas(0);
    EXPECT_EQ(draws.left(), 0u);
    Cell* grown = m_field.cell_at(Vector2<int>(1, 1));
    EXPECT_EQ(grown->ice(), Cell::k_liana);
    EXPECT_EQ(m_heard, (std::vector<Heard>{{"liana_grow", 100}}));
    EXPECT_EQ(m_field.next_growth(), m_field.clock() + 10000);
    // 250 ms from the left neighbour's point to its own; the slide's timer
    // draws when it starts.
    Sprite* ice = grown->ice_sprite();
    ASSERT_NE(ice, nullptr);
    draws.add({0});
    ice->tick(SpriteTick{-1, m_field.clock()});
    ice->tick(SpriteTick{-1, m_field.clock() + 125});
    EXPECT_NEAR(ice->position().x, 26.0f, 0.5f);
    EXPECT_NEAR(ice->position().y, 52.0f, 0.5f);
    ice->tick(SpriteTick{-1, m_field.clock() + 300});
    EXPECT_EQ(ice->position(), Vector2<float>(52, 52));
    // The slide goes once it has ended.
    EXPECT_EQ(ice->attached_count(), 0);
}

TEST_F(BoardFeaturesTest, ALianaNeverGrowsOntoIceOrATokenWithoutAKind)
{
    m_field.set_growing(10000, 100, -1);
    make_token_board(3, 3);
    m_field.cell_at(Vector2<int>(1, 0))->set_ice(Cell::k_liana);
    m_field.cell_at(Vector2<int>(0, 1))->set_ice(Cell::k_liana);
    // (0, 0) is chained, (2, 0) holds a token of no kind, (1, 1) none: only
    // (0, 2) is left.
    m_field.cell_at(Vector2<int>(0, 0))->set_ice(1);
    m_field.cell_at(Vector2<int>(2, 0))->token()->set_kind(-1);
    m_field.remove_object(m_field.cell_at(Vector2<int>(1, 1))->token());
    m_field.grow_lianas(0);
    reach_growth(m_field);
    ScriptedDraws draws({32767, 32767, 0});
    m_field.grow_lianas(0);
    EXPECT_EQ(m_field.cell_at(Vector2<int>(0, 2))->ice(), Cell::k_liana);
    EXPECT_EQ(m_field.cell_at(Vector2<int>(0, 0))->ice(), 1);
    EXPECT_EQ(m_field.count_liana_cells(), 3);
}

// Scheduled in every unpaused tick of the states 0 to 3, between h and 3h
// ahead (h: the growth time scaled by the kind's 200 %, halved); grown only
// in state 2.
TEST_F(BoardFeaturesTest, GrowthIsScheduledInStatesZeroToThreeAndHappensOnlyInTwo)
{
    struct Case {
        const char* name;
        int state;
        bool paused;
        bool scheduled;
    };
    const Case cases[] = {
        {"Initial", 0, false, true},  {"Appearing", 1, false, true}, {"Playing", 2, false, true},
        {"Waiting", 3, false, true},  {"Fail", 4, false, false},     {"Disappearing", 6, false, false},
        {"PausedPlaying", 2, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Field field;
        field.set_growing(8000, 20, -1);
        field.set_state(state(c.state));
        field.update(40, c.paused);
        EXPECT_EQ(field.next_growth() != -1, c.scheduled);
    }
    // The window: draw 0 gives h, draw 32767 nearly 3h.
    for (const int draw : {0, 32767}) {
        Field field;
        field.set_growing(8000, 20, -1);
        ScriptedDraws draws({draw});
        field.grow_lianas(40);
        EXPECT_EQ(field.next_growth(), draw == 0 ? 8000 : 8000 + 32767 * 16000 / 32768);
    }
    // Due in state 3 with a candidate: nothing grows and the time stays.
    make_token_board(2, 1);
    m_field.set_growing(8000, 100, -1);
    m_field.cell_at(Vector2<int>(0, 0))->set_ice(Cell::k_liana);
    m_field.grow_lianas(0);
    const int due = m_field.next_growth();
    m_field.set_state(state(Field::k_state_waiting));
    advance(m_field, due);
    m_field.grow_lianas(0);
    EXPECT_EQ(m_field.next_growth(), due);
    EXPECT_EQ(m_field.lianas_grown(), 0);
}

TEST_F(BoardFeaturesTest, TheBanAndThePowerUpTimeRunDown)
{
    m_field.set_banned_kind(StrCache("red"), 50);
    m_field.grow_lianas(40);
    EXPECT_EQ(m_field.banned_time(), 10);
    EXPECT_EQ(m_field.banned_kind(), StrCache("red"));
    m_field.grow_lianas(40);
    EXPECT_EQ(m_field.banned_time(), 0);
    EXPECT_EQ(m_field.banned_kind(), StrCache());
}

// A shown shield goes when the shield is spent; a hidden one comes, with
// its sound, when there is one.
TEST_F(BoardFeaturesTest, TheFightersShieldsFollowTheirShieldValues)
{
    struct Case {
        const char* name;
        const char* shown;
        int shield;
        const char* after;
        bool sound;
    };
    const Case cases[] = {
        {"IdleAndSpent", "idle", 0, "disappear", false}, {"IdleAndHeld", "idle", 1, "idle", false},
        {"OffAndGained", "off", 2, "appear", true},      {"OffAndNone", "off", 0, "off", false},
        {"Appearing", "appear", 0, "appear", false},
    };
    const StrCache shield("shield");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_heard.clear();
        for (Field::Fighter* fighter : {&m_field.player(), &m_field.enemy()}) {
            fighter->sprite = SharedPtr<Sprite>(new Sprite);
            SpriteLogic::Variable variable;
            variable.name = shield;
            variable.width = 2;
            variable.value_names = {StrCache("off"), StrCache("appear"), StrCache("idle"), StrCache("disappear")};
            fighter->sprite->get_logic().add_variable(variable);
            fighter->sprite->set_var_by_name(shield, StrCache(c.shown));
            fighter->shield = c.shield;
        }
        m_field.grow_lianas(40);
        for (const Field::Fighter* fighter : {&m_field.player(), &m_field.enemy()})
            EXPECT_EQ(std::string(fighter->sprite->get_var_name(shield).c_str()), c.after);
        const std::vector<Heard> both{{"shield_appear", 100}, {"shield_appear", 100}};
        EXPECT_EQ(m_heard, c.sound ? both : std::vector<Heard>());
    }
}

// --- The outline.

class BorderTest : public BoardFeaturesTest {
protected:
    BorderTest()
    {
        // Two variants of every kind, named by kind and variant.
        for (int kind = 0; kind < GameData::k_border_kinds; ++kind)
            GameData::instance()->m_borders[static_cast<std::size_t>(kind)] =
                testing::probes("border" + std::to_string(kind) + ".", 2);
    }

    // "name@(x, y)" of every piece of the list, in order.
    static std::vector<std::string> pieces(const std::vector<Field::BorderPiece>& list)
    {
        std::vector<std::string> out;
        for (const Field::BorderPiece& piece : list) {
            const Vector2<float> p = piece.sprite->position();
            out.push_back(testing::name_of(piece.sprite.get()) + "@" + std::to_string(static_cast<int>(p.x)) + "," +
                          std::to_string(static_cast<int>(p.y)));
        }
        return out;
    }

    // The children the merged effects brought, by their widths.
    static int effect_children(Sprite& sprite, float width)
    {
        int count = 0;
        sprite.for_each_child([&](Sprite* child) { count += child->size().x == width ? 1 : 0; }, false);
        return count;
    }
};

// Every empty position around a single cell: four edges toward it and four
// outer corners; the variants are drawn position by position (a column at
// a time, from the left), then by direction.
TEST_F(BorderTest, ASingleCellHasFourEdgesAndFourOuterCornersDrawnInOrder)
{
    make_cells(m_field, 1, 1);
    // The pieces in the order they are drawn: variants 0, 1, 0, 1 ...
    ScriptedDraws draws({0, 32767, 0, 32767, 0, 32767, 0, 32767});
    m_field.build_border(true);
    EXPECT_EQ(draws.left(), 0u);
    EXPECT_EQ(pieces(m_field.border_corners()),
              (std::vector<std::string>{"border4.0@-26,-26", "border7.0@-26,26", "border5.1@26,-26", "border6.1@26,26"}));
    EXPECT_EQ(pieces(m_field.border_edges()),
              (std::vector<std::string>{"border0.1@-26,0", "border1.1@0,-26", "border3.0@0,26", "border2.0@26,0"}));
    EXPECT_EQ(m_field.border_edges()[0].cell, Vector2<int>(-1, 0));
    EXPECT_EQ(m_field.border_corners()[0].cell, Vector2<int>(-1, -1));
}

TEST_F(BorderTest, ANotchBetweenTwoCellsHasAnInnerCorner)
{
    // An L of three cells; (1, 1) is a hole.
    m_field.make_board(Vector2<int>(2, 2));
    for (const Vector2<int> p : {Vector2<int>(0, 0), Vector2<int>(1, 0), Vector2<int>(0, 1)})
        m_field.create_cell(p);
    m_field.build_border(false);
    std::vector<std::string> at_notch;
    for (const std::vector<Field::BorderPiece>* list : {&m_field.border_edges(), &m_field.border_corners()})
        for (const Field::BorderPiece& piece : *list)
            if (piece.cell == Vector2<int>(1, 1))
                at_notch.push_back(pieces({piece}).front());
    // The variant digit is the fixture's steady draw; the kinds and points count.
    for (std::string& piece : at_notch)
        piece.erase(piece.find('.'), 2);
    EXPECT_EQ(at_notch, (std::vector<std::string>{"border2@26,52", "border3@52,26", "border10@26,26"}));
}

TEST_F(BorderTest, TheAppearEffectIsMergedUnlessSilentAndTheDisappearOneOnLeaving)
{
    make_cells(m_field, 1, 1);
    m_field.build_border(false);
    for (const Field::BorderPiece& piece : m_field.border_edges())
        EXPECT_EQ(effect_children(*piece.sprite, 41), 0);
    m_field.build_border(true);
    for (const std::vector<Field::BorderPiece>* list : {&m_field.border_edges(), &m_field.border_corners()})
        for (const Field::BorderPiece& piece : *list)
            EXPECT_EQ(effect_children(*piece.sprite, 41), 1);
    m_field.set_state(state(Field::k_state_disappearing));
    for (const std::vector<Field::BorderPiece>* list : {&m_field.border_edges(), &m_field.border_corners()})
        for (const Field::BorderPiece& piece : *list)
            EXPECT_EQ(effect_children(*piece.sprite, 42), 1);
}

// Entering state 1 builds the outline with its effect; resuming in state 2
// builds it silently.
TEST_F(BorderTest, TheOutlineIsBuiltOnAppearingAndOnResume)
{
    struct Case {
        const char* name;
        bool silent;
        int appear_effects;
    };
    const Case cases[] = {{"Silent", true, 0}, {"WithTheWave", false, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Field field;
        make_cells(field, 1, 1);
        field.resume(c.silent);
        ASSERT_EQ(field.border_edges().size(), 4u);
        EXPECT_EQ(effect_children(*field.border_edges()[0].sprite, 41), c.appear_effects);
    }
}

// --- Roads.

class RoadTest : public BoardFeaturesTest {
protected:
    // Cells at the points of the text (rows of '#' roads, '.' cells, ' '
    // holes), roads set to 1 before their shapes are computed.
    void make_roads(const std::vector<std::string>& rows)
    {
        const int h = static_cast<int>(rows.size());
        const int w = static_cast<int>(rows[0].size());
        m_field.make_board(Vector2<int>(w, h));
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] != ' ')
                    m_field.create_cell(Vector2<int>(x, y));
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] == '#')
                    m_field.cell_at(Vector2<int>(x, y))->set_road(1);
    }
};

TEST_F(RoadTest, TheNextDirectionGoesStraightNeverBackAndTakesTheLowestAtAFork)
{
    // A crossing at (2, 2), a dead end at (0, 0).
    make_roads({
        "#.#..",
        "..#..",
        "#####",
        "..#..",
        "..#..",
    });
    struct Case {
        const char* name;
        Vector2<int> cell;
        int direction;
        int next;
    };
    const Case cases[] = {
        {"StraightOn", {1, 2}, 0, 0},
        {"StraightOnUp", {2, 3}, 3, 3},
        {"ForkTakesTheLowestNotBack", {2, 2}, -1, 0},
        {"ComingDownToTheEndStops", {2, 4}, 1, -1},
        {"ForkTakesTheLowestWhenStraightEnds", {2, 1}, 0, 1},
        {"LeftEndNoUTurn", {0, 2}, 2, -1},
        {"LeftEndLooksEveryWayWithoutADirection", {0, 2}, -1, 0},
        {"AtTheTopTurnsOnlyAhead", {2, 0}, 3, -1},
        {"NoRoadAround", {0, 0}, -1, -1},
        {"DirectionsTakenModuloFour", {1, 2}, 4, 0},
        {"OffTheBoard", {-5, -5}, 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(m_field.next_road_direction(c.cell, c.direction), c.next);
    }
}

TEST_F(RoadTest, ARoadCellsShapeIsItsNeighboursMaskWithSixteenForADeadEnd)
{
    make_roads({
        "###. ",
        "..#..",
        "..###",
        "#....",
    });
    m_field.set_trail_start(Vector2<int>(0, 0));
    m_field.for_each_cell([&](const Vector2<int>& p) { m_field.update_road_shape(p); });
    struct Case {
        const char* name;
        Vector2<int> cell;
        int road;
    };
    const Case cases[] = {
        {"TheTrailStartIsNoDeadEnd", {0, 0}, 1},
        {"Straight", {1, 0}, 1 + 4},
        {"Corner", {2, 0}, 4 + 2},
        {"OtherCorner", {2, 2}, 8 + 1},
        {"DeadEnd", {4, 2}, 4 + 16},
        {"Alone", {0, 3}, 16},
        {"NoRoad", {1, 1}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(m_field.cell_at(c.cell)->road(), c.road);
    }
    // A hole or a position off the board has nothing to change.
    m_field.update_road_shape(Vector2<int>(4, 0));
    m_field.update_road_shape(Vector2<int>(9, 9));
}

// A train's head that the test moves.
class BlinkHead : public Token, public TrailHead {
public:
    void hold(bool) override {}
    int driven() const override { return 0; }
    int road_length() const override { return 10; }
    bool at_road_end() const override { return false; }
    int direction() const override { return heading; }
    void set_moving(bool moving) { m_moving = moving; }

    int heading = 0;
};

// The blink waits 3 s after the head starts moving, runs along the road a
// cell per 100 ms with a blinking copy of each road sprite, and rests 30 s
// at the road's end.
TEST_F(RoadTest, TheRoadBlinkRunsAheadOfAMovingHead)
{
    make_roads({"####"});
    m_field.set_rules(GameRules::trail);
    auto* head = new BlinkHead;
    head->read_skin(SkinPath("pieces.token"));
    head->set_cell(Vector2<int>(0, 0));
    m_field.add_object(head);
    m_field.set_head(head);
    head->set_moving(true);
    m_field.update_trail(0);
    EXPECT_EQ(m_field.blink_time(), 3000);
    EXPECT_EQ(m_field.blink_cell(), Vector2<int>(-1, -1));
    head->set_moving(false);
    advance(m_field, 3000);
    const int children_before = m_field.cell_at(Vector2<int>(1, 0))->road_sprite()->child_count();
    m_field.update_trail(0);
    EXPECT_EQ(m_field.blink_cell(), Vector2<int>(1, 0));
    EXPECT_EQ(m_field.blink_dir(), 0);
    EXPECT_EQ(m_field.blink_time(), 3100);
    Sprite* road = m_field.cell_at(Vector2<int>(1, 0))->road_sprite();
    ASSERT_EQ(road->child_count(), children_before + 1);
    Sprite* blink = road->first_child();
    while (road->next_child(blink))
        blink = road->next_child(blink);
    EXPECT_TRUE(blink->temporary());
    EXPECT_EQ(blink->position(), Vector2<float>(0, 0));
    int flashes = 0;
    blink->for_each_child([&](Sprite* child) { flashes += child->size().x == 43 ? 1 : 0; }, false);
    EXPECT_EQ(flashes, 1);
    // Not due yet.
    advance(m_field, 99);
    m_field.update_trail(0);
    EXPECT_EQ(m_field.blink_cell(), Vector2<int>(1, 0));
    for (const int x : {2, 3}) {
        advance(m_field, 100);
        m_field.update_trail(0);
        EXPECT_EQ(m_field.blink_cell(), Vector2<int>(x, 0));
    }
    advance(m_field, 100);
    m_field.update_trail(0);
    EXPECT_EQ(m_field.blink_cell(), Vector2<int>(-1, -1));
    EXPECT_EQ(m_field.blink_time(), m_field.clock() + 30000);
}

TEST_F(RoadTest, ATrailMissionsFirstBlinkIsDueThreeSecondsAfterResume)
{
    make_roads({"##"});
    m_field.set_rules(GameRules::trail);
    advance(m_field, 500);
    m_field.resume(true);
    EXPECT_EQ(m_field.blink_time(), 3500);
}

// --- The diagonal shine.

TEST_F(BoardFeaturesTest, TheShineSweepsTheDiagonalsOncePerMinute)
{
    struct Case {
        const char* name;
        int size;
    };
    const Case cases[] = {{"OneByOne", 1}, {"EightByEight", 8}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Field field;
        make_cells(field, c.size, c.size);
        // Level 1 plates shine: each shine leaves a child on the plate.
        field.for_each_cell([&](const Vector2<int>& p) { field.cell_at(p)->set_plate(1); });
        const auto shone = [&] {
            std::vector<Vector2<int>> cells;
            field.for_each_cell([&](const Vector2<int>& p) {
                if (field.cell_at(p)->plate_sprite()->child_count() > 0)
                    cells.push_back(p);
            });
            return cells;
        };
        field.update_trail(59999);
        EXPECT_EQ(field.shine_index(), -1);
        field.update_trail(1);
        EXPECT_EQ(field.shine_index(), 0);
        EXPECT_EQ(field.shine_time(), 0);
        EXPECT_EQ(shone(), std::vector<Vector2<int>>{Vector2<int>(0, 0)});
        for (int i = 1; i <= 2 * c.size - 2; ++i) {
            // 190 ms and then 30: the surplus of 20 is dropped.
            field.update_trail(190);
            EXPECT_EQ(field.shine_index(), i - 1);
            field.update_trail(30);
            EXPECT_EQ(field.shine_index(), i);
            EXPECT_EQ(field.shine_time(), 0);
            if (i == 1) {
                EXPECT_EQ(shone(), (std::vector<Vector2<int>>{{0, 0}, {1, 0}, {0, 1}}));
            }
        }
        EXPECT_EQ(shone().size(), static_cast<std::size_t>(c.size * c.size));
        field.update_trail(200);
        EXPECT_EQ(field.shine_index(), -1);
        field.update_trail(59960);
        EXPECT_EQ(field.shine_index(), -1);
        field.update_trail(40);
        EXPECT_EQ(field.shine_index(), 0);
    }
}

// --- Explosion sounds.

TEST_F(BoardFeaturesTest, ExplosionSoundsSumUpTheTick)
{
    // Mission 2's samples: token groups {a, b} {} {c} {d}, tones t1 to t3,
    // "boom", the plate's; the others are unnamed.
    m_field.set_map_id(2);
    m_field.apply_mission_config();
    struct Case {
        const char* name;
        std::vector<int> kinds;
        std::vector<int> plates;
        std::vector<int> chains;
        bool gloom;
        int cascade;
        std::vector<int> draws;
        std::vector<Heard> heard;
    };
    const Case cases[] = {
        {"PlainTokensThenTheToneThenABlast", {-1}, {}, {}, false, 1, {32767, 0},
         {{"sound/b.ogg", 50}, {"sound/t2.ogg", 40}, {"sound/boom.ogg", 60}}},
        {"GoldHasNoSamplesSoNoTone", {0}, {}, {}, false, 0, {0}, {{"sound/boom.ogg", 60}}},
        {"GroupsInOrderAndTheLastToneForALongCascade", {2, 4, 1}, {}, {}, false, 9, {0, 0, 0},
         {{"sound/c.ogg", 50}, {"sound/d.ogg", 50}, {"sound/t3.ogg", 40}, {"sound/boom.ogg", 60}}},
        {"PlatesChainsAndLianas", {}, {1}, {2, 3}, false, 0, {0},
         {{"sound/boom.ogg", 60}, {"sound/plate.ogg", 60}, {"", 60}, {"", 60}}},
        {"GloomAlone", {}, {}, {}, true, 4, {}, {{"", 60}}},
        {"Nothing", {}, {}, {}, false, 3, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_heard.clear();
        Field::ExplosionLog& log = m_field.explosions();
        log.kinds.insert(c.kinds.begin(), c.kinds.end());
        log.plates.insert(c.plates.begin(), c.plates.end());
        log.chains.insert(c.chains.begin(), c.chains.end());
        log.gloom = c.gloom;
        log.cascade = c.cascade;
        ScriptedDraws draws(c.draws);
        m_field.play_explosion_sounds();
        EXPECT_EQ(draws.left(), 0u);
        EXPECT_EQ(m_heard, c.heard);
        EXPECT_TRUE(log.kinds.empty() && log.plates.empty() && log.chains.empty());
        EXPECT_FALSE(log.gloom);
        EXPECT_EQ(log.cascade, c.cascade);
    }
}

// The tick's last step: a tick in which only gloom cleared plays the gloom
// sample alone.
TEST_F(BoardFeaturesTest, AGloomOnlyTickPlaysTheGloomSampleAlone)
{
    m_field.set_map_id(2);
    m_field.apply_mission_config();
    m_field.set_state(state(Field::k_state_fail));
    m_heard.clear();
    m_field.mark_gloom_changed();
    m_field.update(40, true);
    EXPECT_EQ(m_heard, (std::vector<Heard>{{"", 60}}));
}

// --- The aim.

class AimJitterTest : public BoardFeaturesTest {
protected:
    // The cells whose tokens jitter, row by row, when the power-up of the
    // selection aims at the centre of a 5 x 5 board of three kinds in turn.
    static std::vector<Vector2<int>> aim_at_centre(int selection);
};

std::vector<Vector2<int>> AimJitterTest::aim_at_centre(int selection)
{
    Field field;
    make_cells(field, 5, 5);
    for (int y = 0; y < 5; ++y) {
        for (int x = 0; x < 5; ++x) {
            auto* token = new BreakableToken;
            token->read_skin(SkinPath("pieces.token"));
            token->set_kind((x + 2 * y) % 3);
            token->set_cell(Vector2<int>(x, y));
            field.add_object(token);
        }
    }
    field.hover_token(field.cell_at(Vector2<int>(2, 2))->token());
    field.set_selection(selection);
    field.update_aim_jitter();
    std::vector<Vector2<int>> jittered;
    field.for_each_cell([&](const Vector2<int>& p) {
        if (!(field.cell_at(p)->token()->offset_target() == Vector2<float>(0, 0)))
            jittered.push_back(p);
    });
    return jittered;
}

TEST_F(AimJitterTest, AnAimedPowerUpJittersTheTokensItWouldHit)
{
    struct Case {
        const char* name;
        int selection;
        std::vector<Vector2<int>> jittered;
    };
    const Case cases[] = {
        {"Hammer", 1, {{2, 2}}},
        // The centre's kind, wherever it lies on the board.
        {"Shocker", 4, {{0, 0}, {3, 0}, {1, 1}, {4, 1}, {2, 2}, {0, 3}, {3, 3}, {1, 4}, {4, 4}}},
        {"Nippers", 3, {}},
        {"None", 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(aim_at_centre(c.selection), c.jittered);
    }
}

// The bomb's level gives the shape of its blast around the hovered token.
TEST_F(AimJitterTest, TheBombJittersItsBlastsShape)
{
    struct Case {
        const char* name;
        int shape;
        std::size_t jittered;
    };
    const Case cases[] = {{"Cross", 1, 5}, {"Square", 2, 9}, {"Diamond", 3, 13}, {"Whole", 0, 25}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PowerupLevelData level;
        level.param2 = c.shape;
        GameData::instance()->m_powerups[2].levels = {level};
        EXPECT_EQ(aim_at_centre(2).size(), c.jittered);
    }
}

} // namespace
} // namespace vek
