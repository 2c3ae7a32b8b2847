#include "boardrows.h"
#include "botgame.h"
#include "fieldfixture.h"

#include "../../engine/sprite/scripteddraws.h"

#include "Game/pieces/cell.h"
#include "Game/pieces/token.h"

#include "mainframe/mainframe.h"
#include "sprite/sprite.h"

#include "base/platform.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace vek {
namespace {

using testing::build_board;
using testing::FieldFixture;
using testing::ScriptedDraws;

using MoveTuple = std::tuple<int, int, int, int, int>;

class AnalysisTest : public FieldFixture {
protected:
    AnalysisTest()
    {
        testing::add_breakable_kinds(m_skin);
        m_field.kinds() = testing::breakable_weights(6);
        // A goal never met, so that the mission does not end at once.
        m_field.add_blocks(1);
    }

    void board(const std::vector<std::string>& rows, const std::vector<std::string>& features = {})
    {
        build_board(m_field, rows, features);
    }

    // The moves as (x1, y1, x2, y2, score), in the list's order.
    std::vector<MoveTuple> moves() const
    {
        std::vector<MoveTuple> out;
        for (const Field::Move& m : m_field.moves())
            out.emplace_back(m.x1, m.y1, m.x2, m.y2, m.score);
        return out;
    }

    // The list sorted by its cells, for boards whose equal scores may come in
    // any order.
    std::vector<MoveTuple> move_set() const
    {
        std::vector<MoveTuple> out = moves();
        std::sort(out.begin(), out.end());
        return out;
    }

    // Frames until the board rests and was analysed.
    void settle()
    {
        for (int i = 0; i < 200; ++i)
            m_field.update(40, false);
    }

    Field m_field;
};

TEST_F(AnalysisTest, EverySwapThatMatchesIsListedWithItsWorthBestFirst)
{
    // One swap makes two runs: the reds over a plate and the greens beside
    // a chained green; the blues' two moves are worth nothing.
    board({"rrgb", "ggrc", "cbbh", "bhcb"}, {"p...", "i...", "....", "...."});
    m_field.analyse();
    EXPECT_EQ(move_set(), (std::vector<MoveTuple>{
                              {0, 2, 0, 3, 0},
                              {2, 0, 2, 1, 2000 + 1000},
                              {3, 2, 3, 3, 0},
                          }));
    ASSERT_FALSE(m_field.moves().empty());
    for (std::size_t i = 1; i < m_field.moves().size(); ++i)
        EXPECT_GE(m_field.moves()[i - 1].score, m_field.moves()[i].score);
    EXPECT_EQ(m_field.hint_time(), m_field.clock());
}

TEST_F(AnalysisTest, NothingIsListedWhileARunStandsOrTheMissionHasEnded)
{
    struct Case {
        const char* name;
        std::vector<std::string> rows;
        int state;
        int cascade_after;
    };
    const Case cases[] = {
        {"RunStanding", {"rrrb", "ggbc", "cbgh"}, Field::k_state_playing, 4},
        {"Won", {"rrgb", "ggrc", "cbbh"}, Field::k_state_win, 4},
        {"Resting", {"rrgb", "ggrc", "cbbh"}, Field::k_state_playing, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        board(c.rows);
        m_field.set_state(static_cast<GameState>(c.state));
        m_field.explosions().cascade = 4;
        m_field.analyse();
        EXPECT_EQ(m_field.moves().empty(), c.cascade_after != 0);
        EXPECT_EQ(m_field.explosions().cascade, c.cascade_after);
        m_field.set_state(static_cast<GameState>(Field::k_state_playing));
    }
}

TEST_F(AnalysisTest, TheBoardIsAnalysedOnceWhenItComesToRest)
{
    board({"rgrr", "gbch", "chbc", "hcgb"});
    // Three reds break, the board refills and rests.
    m_field.swap(Vector2<int>(0, 0), Vector2<int>(1, 0), true);
    EXPECT_TRUE(m_field.moves().empty());
    m_field.update(40, false);
    EXPECT_EQ(m_field.hint_time(), -1);
    settle();
    EXPECT_FALSE(m_field.moves().empty());
    EXPECT_NE(m_field.hint_time(), -1);
    // Nothing moves any more: the analysis does not run again.
    const int analysed = m_field.hint_time();
    m_field.update(40, false);
    EXPECT_EQ(m_field.hint_time(), analysed);
}

TEST_F(AnalysisTest, AHintIsShownAfterSixIdleSecondsAndAgainEverySix)
{
    // The one move: the blues, worth nothing.
    board({"rgbc", "gbhr", "crbh"});
    m_field.update(40, false);
    m_field.mark_board_changed();
    m_field.update(40, false);
    m_field.update(40, false);
    ASSERT_EQ(moves(), (std::vector<MoveTuple>{{1, 1, 2, 1, 0}}));
    const int analysed = m_field.hint_time();
    while (m_field.clock() - analysed < Field::k_hint_delay - 40)
        m_field.update(40, false);
    EXPECT_EQ(m_field.hint_arrow(), nullptr);
    m_field.update(40, false);
    ASSERT_NE(m_field.hint_arrow(), nullptr);
    // Between the two cells, lying along their row.
    EXPECT_EQ(m_field.hint_arrow()->position(), Vector2<float>(78, 52));
    EXPECT_EQ(m_field.hint_arrow()->size().x, 31);
    EXPECT_EQ(m_field.hint_time(), m_field.clock());
    const Sprite* first = m_field.hint_arrow();
    for (int t = 0; t < Field::k_hint_delay; t += 40)
        m_field.update(40, false);
    EXPECT_NE(m_field.hint_arrow(), first);
    // The player's swap takes the arrow away and empties the list.
    Sprite* shown = m_field.hint_arrow();
    m_field.swap(Vector2<int>(1, 1), Vector2<int>(2, 1), true);
    EXPECT_EQ(m_field.hint_arrow(), nullptr);
    EXPECT_TRUE(shown->is_dead());
    EXPECT_TRUE(m_field.moves().empty());
}

TEST_F(AnalysisTest, NoHintOutsideThePlayOrWhileTheBoardMoves)
{
    for (const int state : {Field::k_state_waiting, Field::k_state_fail}) {
        board({"rgbc", "gbhr", "crbh"});
        m_field.set_state(static_cast<GameState>(state));
        m_field.analyse();
        for (int t = 0; t <= Field::k_hint_delay; t += 40)
            m_field.update(40, false);
        EXPECT_EQ(m_field.hint_arrow(), nullptr) << state;
    }
    m_field.set_state(static_cast<GameState>(Field::k_state_playing));
    m_field.analyse();
    // The board starts moving: the hint's time stops.
    m_field.mark_board_changed();
    m_field.update(40, false);
    EXPECT_EQ(m_field.hint_time(), -1);
}

// A fight's resolved move hands the turn over at the next rest, and the
// side that moved loses a turn of its shield.
TEST_F(AnalysisTest, AResolvedFightMovePassesTheTurn)
{
    struct Case {
        const char* name;
        int state;
        int selection;
        int state_after;
        int player_shield_after;
        int enemy_shield_after;
    };
    const Case cases[] = {
        {"PlayerMoved", Field::k_state_playing, 6, Field::k_state_waiting, 1, 2},
        {"EnemyMoved", Field::k_state_waiting, 6, Field::k_state_playing, 2, 1},
        {"NothingResolved", Field::k_state_playing, 0, Field::k_state_playing, 2, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        board({"rgbc", "gbhr", "crbh"});
        m_field.set_rules(GameRules::fight);
        m_field.set_state(static_cast<GameState>(c.state));
        m_field.set_selection(c.selection);
        m_field.player().shield = 2;
        m_field.enemy().shield = 2;
        m_field.analyse();
        EXPECT_EQ(static_cast<int>(m_field.state()), c.state_after);
        EXPECT_EQ(m_field.selection(), 0);
        EXPECT_EQ(m_field.player().shield, c.player_shield_after);
        EXPECT_EQ(m_field.enemy().shield, c.enemy_shield_after);
    }
    // No shield to lose.
    m_field.set_selection(6);
    m_field.player().shield = 0;
    m_field.analyse();
    EXPECT_EQ(m_field.player().shield, 0);
}

// The hint is drawn among the moves worth 1000 or more when the best is,
// else among all; a fight's enemy bends its draw toward the best by its IQ.
TEST_F(AnalysisTest, ChoosingAMove)
{
    // Four moves: the reds over two plates (4000), the blues beside a
    // chained blue (1000), two of nothing.
    const std::vector<std::string> rows = {"rrgbhc", "cbrcgb", "hchgch", "gcbhbg", "bhcbch"};
    const std::vector<std::string> good = {"Pp....", "......", "......", "..i...", "......"};
    struct Case {
        const char* name;
        GameRules rules;
        std::vector<std::string> features;
        int iq;
        int draw;
        std::size_t index;
    };
    const Case cases[] = {
        {"GoodFirst", GameRules::normal, good, 0, 0, 0},
        {"GoodLast", GameRules::normal, good, 0, 32767, 1},
        {"NoGoodMoveDrawsAmongAll", GameRules::normal, {}, 0, 32767, 3},
        {"IqZeroIsUniform", GameRules::fight, {}, 0, 10923, 1},
        {"IqZeroHalf", GameRules::fight, {}, 0, 16384, 2},
        {"IqZeroTop", GameRules::fight, {}, 0, 32767, 3},
        {"IqBelowZeroAsZero", GameRules::fight, {}, -50, 16384, 2},
        {"IqFiftyBends", GameRules::fight, {}, 50, 16384, 1},
        {"IqHundredBest", GameRules::fight, {}, 100, 32000, 0},
        {"IqHundredHighestDraw", GameRules::fight, {}, 100, 32767, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        board(rows, c.features);
        m_field.set_rules(c.rules);
        m_field.analyse();
        ASSERT_EQ(m_field.moves().size(), 4u);
        ScriptedDraws draws({c.draw});
        EXPECT_EQ(&m_field.choose_move(c.iq), &m_field.moves()[c.index]);
    }
}

TEST_F(AnalysisTest, AHintIsAGoodMoveWhenThereIsOne)
{
    board({"rrgbhc", "cbrcgb", "hchgch", "gcbhbg", "bhcbch"}, {"Pp....", "......", "......", "..i...", "......"});
    m_field.analyse();
    for (const int draw : {0, 16383, 16384, 32767}) {
        ScriptedDraws draws({draw});
        const Field::Move& m = m_field.choose_move(75);
        EXPECT_GE(m.score, 1000) << draw;
    }
}

class StalemateTest : public AnalysisTest {
protected:
    StalemateTest() { Mainframe::create(); }
    ~StalemateTest() override { Mainframe::destroy(); }

    // Runs the scheduler's tasks due in the next `ms`.
    void wait(int ms)
    {
        m_clock.advance(static_cast<std::uint64_t>(ms));
        while (Mainframe::instance()->is_running() && Mainframe::instance()->step(false) == 0) {
        }
    }

    api::ManualClock m_clock{1000};
};

TEST_F(StalemateTest, ABoardWithoutMovesHitsOneOfItsBestTokensAfterAnEarthquake)
{
    struct Case {
        const char* name;
        std::vector<std::string> rows;
        std::vector<std::string> features;
        int draw;
        // -1 -1: nothing happens.
        Vector2<int> hit;
    };
    const Case cases[] = {
        {"NothingBreaks", {"RGB", "GBR", "BRG"}, {}, 0, {-1, -1}},
        {"AllWorthNothingFirst", {"rgb", "gbr", "brg"}, {}, 0, {0, 0}},
        {"AllWorthNothingInRowOrder", {"rgb", "gbr", "brg"}, {}, 16384, {1, 1}},
        {"AllWorthNothingLast", {"rgb", "gbr", "brg"}, {}, 32767, {2, 2}},
        {"OneBesideGloom", {"rGb", "gbr", "brg"}, {"m..", "...", "..."}, 32767, {0, 1}},
        {"OnePlateAmongGloom", {"rGb", "gbr", "brg"}, {"m..", "...", "..p"}, 0, {0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        board(c.rows, c.features);
        const float shake = m_field.shake();
        const int effects = m_field.effect_layer(0).child_count();
        std::unique_ptr<ScriptedDraws> draws(new ScriptedDraws({c.draw}));
        m_field.analyse();
        EXPECT_TRUE(m_field.moves().empty());
        draws.reset();
        const bool hits = c.hit.x >= 0;
        EXPECT_EQ(Mainframe::instance()->is_running(), hits);
        if (!hits) {
            EXPECT_EQ(m_field.shake(), shake);
            EXPECT_EQ(m_field.effect_layer(0).child_count(), effects);
            continue;
        }
        EXPECT_FLOAT_EQ(m_field.shake(), std::min(3.0f, shake + 2.0f));
        ASSERT_EQ(m_field.effect_layer(0).child_count(), effects + 1);
        const Sprite& layer = m_field.effect_layer(0);
        const Sprite* effect = layer.first_child();
        for (int i = 0; i < effects; ++i)
            effect = layer.next_child(effect);
        EXPECT_EQ(effect->size().x, 33);
        EXPECT_EQ(effect->position(), m_field.cell_to_point(c.hit));
        Token* target = m_field.cell_at(c.hit)->token();
        wait(1499);
        EXPECT_FALSE(target->exploding());
        wait(1);
        EXPECT_TRUE(target->exploding());
        EXPECT_FALSE(Mainframe::instance()->is_running());
    }
}

TEST_F(StalemateTest, AHitStillPendingWhenTheFieldGoesNeverRuns)
{
    auto field = std::make_unique<Field>();
    build_board(*field, {"rgb", "gbr", "brg"});
    SharedPtr<Token> token(field->cell_at(Vector2<int>(0, 0))->token());
    ScriptedDraws draws({0});
    field->analyse();
    ASSERT_TRUE(Mainframe::instance()->is_running());
    field.reset();
    wait(2000);
    EXPECT_FALSE(token->exploding());
    EXPECT_FALSE(Mainframe::instance()->is_running());
}

// A player making the hint's move whenever the board rests: every move
// breaks one of its two tokens at least (none is sent back), and the board
// is full at every rest.
TEST_F(StalemateTest, ABotPlayingTheHintsMovesMakesAMatchEachTime)
{
    build_board(m_field, std::vector<std::string>(8, "........"));
    m_field.kinds() = testing::breakable_weights(5);
    m_field.fill_empty_cells(Rect<int>(0, 0, 8, 8), [](const Vector2<int>&) { return true; });
    m_field.mark_board_changed();
    testing::BotGame bot;
    std::vector<SharedPtr<Token>> moved;
    bot.on_rest = [&] {
        if (!moved.empty()) {
            EXPECT_TRUE(moved[0]->is_dead() || moved[1]->is_dead()) << bot.moves;
        }
        int empty = 0;
        m_field.for_each_cell([&](const Vector2<int>& p) { empty += m_field.cell_at(p)->token() ? 0 : 1; });
        EXPECT_EQ(empty, 0) << bot.moves;
    };
    bot.on_move = [&](const Field::Move& m) {
        moved = {SharedPtr<Token>(m_field.cell_at(Vector2<int>(m.x1, m.y1))->token()),
                 SharedPtr<Token>(m_field.cell_at(Vector2<int>(m.x2, m.y2))->token())};
    };
    EXPECT_EQ(bot.play(m_field, m_clock, 40), 40);
}

// A bot making the hint's move until the mission ends, on a board of
// plates and gloom to clear: with time enough it wins with every goal met,
// with too little it loses on time with some left. Either way the end is
// told once, after which nothing more is played.
TEST_F(StalemateTest, ABotPlaysANormalMissionToItsEnd)
{
    struct Case {
        const char* name;
        int mission_time;
        int outcome;
    };
    const Case cases[] = {
        {"TimeEnough", 240000, Field::k_state_win},
        {"TooLittleTime", 8000, Field::k_state_fail},
    };
    const std::vector<std::string> features = {
        "pppppp", "p....p", "p.mm.p", "p.mm.p", "p....P", "pppppp",
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Field field;
        field.set_map_id(2);
        build_board(field, std::vector<std::string>(6, "......"), features);
        field.kinds() = testing::breakable_weights(5);
        field.set_kind_count(5);
        field.set_mission_time(c.mission_time);
        std::vector<int> states;
        int half_ways = 0;
        field.m_state_changed.connect([&](GameState s) { states.push_back(static_cast<int>(s)); }, this);
        field.m_half_way.connect([&] { ++half_ways; }, this);
        field.start();
        ASSERT_EQ(field.count_plate_layers(), 21);
        ASSERT_EQ(field.count_gloom_cells(), 4);
        ASSERT_EQ(field.progress(), 0);

        testing::BotGame bot;
        bot.play(field, m_clock, 10000);
        const int end = static_cast<int>(field.state());
        EXPECT_EQ(end, c.outcome);
        ASSERT_FALSE(states.empty());
        EXPECT_EQ(states.back(), c.outcome);
        EXPECT_EQ(std::count(states.begin(), states.end(), c.outcome), 1);
        if (c.outcome == Field::k_state_win) {
            EXPECT_EQ(field.progress(), 100);
            EXPECT_EQ(field.count_plate_layers(), 0);
            EXPECT_EQ(field.count_gloom_cells(), 0);
            EXPECT_EQ(half_ways, 1);
            EXPECT_GT(field.time_limit(false) - field.elapsed(), 0);
        } else {
            EXPECT_LT(field.progress(), 100);
            EXPECT_GT(field.count_plate_layers() + field.count_gloom_cells(), 0);
            EXPECT_LE(field.time_limit(false) - field.elapsed(), 0);
        }
        EXPECT_GT(bot.moves, 0);

        // Ended: no move is listed or made, the clock and the state stand.
        const int elapsed = field.elapsed();
        const int moves = bot.moves;
        for (int i = 0; i < 10; ++i)
            field.update(Field::k_max_tick, false);
        EXPECT_EQ(static_cast<int>(field.state()), end);
        EXPECT_EQ(field.elapsed(), elapsed);
        EXPECT_EQ(bot.play(field, m_clock, 10000), moves);
        field.m_state_changed.disconnect(this);
        field.m_half_way.disconnect(this);
    }
}

// With "bad_move" 3000, a swap of a move worth at most that while a better
// one stood leaves a debt of 3001, whichever way the player swapped.
class BadMoveTest : public AnalysisTest {
protected:
    // The reds over two plates: 4000; the blues beside a chained blue: 1000.
    static void bad_move_board(Field& field, bool with_plates)
    {
        build_board(field, {"rrgbhc", "cbrcgb", "hchgch", "gcbhbg", "bhcbch"},
              {with_plates ? "Pp...." : "......", "......", "......", "..i...", "......"});
    }
};

TEST_F(BadMoveTest, AWorseMoveThanTheThresholdWhileABetterStoodLeavesADebt)
{
    struct Case {
        const char* name;
        bool plates;
        int threshold;
        Vector2<int> first;
        Vector2<int> second;
        int state;
        bool by_player;
        int debt;
    };
    const Case cases[] = {
        {"WorseMove", true, 3000, {3, 3}, {3, 4}, Field::k_state_playing, true, 3001},
        {"WorseMoveTheOtherWay", true, 3000, {3, 4}, {3, 3}, Field::k_state_playing, true, 3001},
        {"AtTheThreshold", true, 1000, {3, 3}, {3, 4}, Field::k_state_playing, true, 1001},
        {"TheBestMove", true, 3000, {2, 0}, {2, 1}, Field::k_state_playing, true, 0},
        {"NothingBetterStood", false, 3000, {3, 3}, {3, 4}, Field::k_state_playing, true, 0},
        {"NotAMove", true, 3000, {0, 0}, {0, 1}, Field::k_state_playing, true, 0},
        {"WhileAppearing", true, 3000, {3, 3}, {3, 4}, Field::k_state_appearing, true, 0},
        {"NotThePlayers", true, 3000, {3, 3}, {3, 4}, Field::k_state_playing, false, 0},
        {"Off", true, -1, {3, 3}, {3, 4}, Field::k_state_playing, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Fresh: each test shows a talk.
        Field field;
        bad_move_board(field, c.plates);
        field.set_bad_move(c.threshold, StrCache("hall_bad"));
        field.set_state(static_cast<GameState>(c.state));
        field.analyse();
        field.swap(c.first, c.second, c.by_player);
        EXPECT_EQ(field.bad_move_state(), c.debt);
        // The next analysis settles it.
        bad_move_board(field, c.plates);
        field.set_state(static_cast<GameState>(Field::k_state_playing));
        field.analyse();
        EXPECT_EQ(field.bad_move_state(), 0);
        EXPECT_EQ(field.analysis_count(), c.debt > 0 ? 1 : 0);
    }
    // The talk is not shown without a talk.
    bad_move_board(m_field, true);
    m_field.set_bad_move(3000, StrCache());
    m_field.analyse();
    m_field.swap(Vector2<int>(3, 3), Vector2<int>(3, 4), true);
    EXPECT_EQ(m_field.bad_move_state(), 0);
}

// The next analysis after a debt shows the talk; after two talks no more
// debts are made.
TEST_F(BadMoveTest, TwoTalksAtMost)
{
    m_field.set_bad_move(3000, StrCache("hall_bad"));
    const int debts[] = {3001, 3001, 0};
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        bad_move_board(m_field, true);
        m_field.analyse();
        m_field.swap(Vector2<int>(3, 3), Vector2<int>(3, 4), true);
        EXPECT_EQ(m_field.bad_move_state(), debts[round]);
        bad_move_board(m_field, true);
        m_field.analyse();
        EXPECT_EQ(m_field.analysis_count(), std::min(round + 1, 2));
    }
}

// The hits of the bad move and of what follows pay the debt back, by
// their values, while the mission is played.
TEST_F(BadMoveTest, HitsPayTheDebtBack)
{
    bad_move_board(m_field, true);
    m_field.set_bad_move(3000, StrCache("hall_bad"));
    m_field.analyse();
    m_field.swap(Vector2<int>(3, 3), Vector2<int>(3, 4), true);
    ASSERT_EQ(m_field.bad_move_state(), 3001);
    m_field.hit_cell(Vector2<int>(0, 0), 1, 3);
    EXPECT_EQ(m_field.bad_move_state(), 1001);
    m_field.set_state(static_cast<GameState>(Field::k_state_appearing));
    m_field.hit_cell(Vector2<int>(1, 0), 1, 3);
    EXPECT_EQ(m_field.bad_move_state(), 1001);
}

} // namespace
} // namespace vek
