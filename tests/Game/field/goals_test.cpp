/*
 * Tests how a field judges its goals: progress under normal, fight and trail rules, the time limit
 * and bonus time, the clock's warning, the outcome, and the half-way and end hooks. GoalTest
 * records every state change and half-way signal its field sends. Boards are painted from strings,
 * and start_on takes the goals' baselines before a case changes the board. Ends are only judged on
 * a settled board, so settle clears the board-changed flag on both ticks that carry it. EndProbe
 * objects added to the field log what the hooks tell them, in the order the field calls them.
 */
#include "fieldfixture.h"
#include "../pieces/testhead.h"

#include "Game/data/gamedata.h"
#include "Game/pieces/cell.h"
#include "Game/pieces/item.h"
#include "Game/pieces/token.h"
#include "Game/pieces/trailhead.h"
#include "Game/quest/quest.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

namespace vek {
namespace {

using testing::FieldFixture;
using testing::TestHead;

using testing::state;

// An object that logs what the end and half-way hooks told it, and may
// change the proposed end.
class EndProbe : public Item {
public:
    // turn_to of -1 leaves the proposed end alone; any other value is a state number that replaces
    // it.
    EndProbe(std::vector<std::string>& log, const char* name, int turn_to = -1)
        : m_log(log), m_name(name), m_turn_to(turn_to)
    {
    }
    // Logs "name:proposed state". The proposal is taken by reference, so a change here is what the
    // next object is offered.
    void adjust_state(GameState proposed, GameState& end) override
    {
        m_log.push_back(m_name + ":" + std::to_string(static_cast<int>(proposed)));
        if (m_turn_to >= 0)
            end = state(m_turn_to);
    }
    void on_half_way() override { m_log.push_back(m_name + ":half"); }

private:
    // The log vector belongs to the test and must outlive every probe that the field holds.
    std::vector<std::string>& m_log;
    std::string m_name;
    int m_turn_to;
};

// Field fixture that records the state changes and half-way signals of m_field for the tests to
// compare.
class GoalTest : public FieldFixture {
protected:
    GoalTest()
    {
        // Map 2's mission settings are what apply_mission_config loads in the demon case below.
        m_field.set_map_id(2);
        // Both connections are keyed by this so the destructor can remove them before m_field
        // goes.
        m_field.m_state_changed.connect([this](GameState s) { m_states.push_back(static_cast<int>(s)); }, this);
        m_field.m_half_way.connect([this] { ++m_half_ways; }, this);
    }
    ~GoalTest() override
    {
        m_field.m_state_changed.disconnect(this);
        m_field.m_half_way.disconnect(this);
    }

    // One row a string, a cell a character: '.' plain, '1' to '3' a plate
    // of that level, '*' gloom, 'c' a chain, 'L' a liana, '#' a hole. The
    // board is rebuilt to these when it has another size, else repainted.
    static void paint(Field& field, const std::vector<std::string>& rows)
    {
        // Rows must not be empty; the width is taken from the first row, and every row is expected
        // to be that wide.
        const int h = static_cast<int>(rows.size());
        const int w = static_cast<int>(rows[0].size());
        // Only a change of size rebuilds the board; otherwise the cells are painted over, which
        // lets a test change goals after start_on took its baselines.
        if (field.size() != Vector2<int>(w, h))
            field.make_board(Vector2<int>(w, h));
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                const char c = rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)];
                // No cell is created for '#', so it counts toward no goal.
                if (c == '#')
                    continue;
                field.create_cell(Vector2<int>(x, y));
                Cell& cell = *field.cell_at(Vector2<int>(x, y));
                // A digit's level is its character minus '0', e.g. '3' gives plate 3; every other
                // character clears the plate.
                cell.set_plate(c >= '1' && c <= '3' ? c - '0' : 0);
                // Ice level 1 marks a chain and 3 a liana; any other character resets it to 0.
                cell.set_ice(c == 'c' ? 1 : c == 'L' ? 3 : 0);
                cell.set_gloom(c == '*');
            }
        }
    }
    void paint(const std::vector<std::string>& rows) { paint(m_field, rows); }

    // Started on the painted board: the goals' baselines are taken.
    void start_on(const std::vector<std::string>& rows, int blocks = 0)
    {
        // The order matters: blocks are added before start so that start counts them in the
        // baselines.
        paint(rows);
        m_field.add_blocks(blocks);
        m_field.start();
        // Whatever start itself announced is dropped, so cases only see the states caused later.
        m_states.clear();
    }

    // Nothing has moved for a tick: the end may be seen.
    static void settle(Field& field)
    {
        // Two shifts are needed because the match step keeps its own copy of the flag for one tick
        // more.
        field.shift_board_changed();
        field.shift_board_changed();
    }

    // In play on a settled board; the states told so far are forgotten.
    void play()
    {
        m_field.set_state(state(Field::k_state_playing));
        settle(m_field);
        m_states.clear();
    }

    // The field's head, at the cell.
    static TestHead* put_head(Field& field, const Vector2<int>& cell) { return TestHead::put(field, cell); }

    Field m_field;
    std::vector<int> m_states;
    int m_half_ways = 0;
};

// Each goal gives a whole percentage, and progress is their truncated mean. ThreeGoals has plates
// at 100 - 200/3 = 34, gloom at 100 and blocks at 0, so the mean is 134/3 = 44.
TEST_F(GoalTest, ANormalMissionsProgressAveragesItsGoalsInWholeNumbers)
{
    struct Case {
        const char* name;
        std::vector<std::string> start;
        int blocks;
        std::vector<std::string> now;
        int blocks_down;
        int progress;
    };
    const Case cases[] = {
        // 10 layers, 4 left: 60; 2 blocks, none down: 0.
        {"PlatesAndBlocks", {"22222", "....."}, 2, {"22...", "....."}, 0, 30},
        {"NoGoals", {"....."}, 0, {"....."}, 0, 100},
        {"HalfTheGloom", {"**..*", "*...."}, 0, {"*...*", "....."}, 0, 50},
        // 100 - 200 / 3 = 100 - 66.
        {"ThirdsTruncate", {"111.."}, 0, {"11..."}, 0, 34},
        {"ChainsAreNoGoal", {"1cc.."}, 0, {"...cc"}, 0, 100},
        // Lianas that grew past the start weigh the sum down before the clamp.
        {"GrownLianasClampAtZero", {"LL1.."}, 0, {"LLLLL"}, 0, 0},
        {"ThreeGoals", {"111*."}, 1, {"11..."}, 0, 44},
        {"EverythingMet", {"321*L"}, 3, {"....."}, 3, 100},
        {"HolesCountNothing", {"2#2#."}, 0, {"2#.#."}, 0, 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // add_blocks adds to what is left, so the previous case's blocks are cancelled first.
        m_field.add_blocks(-m_field.blocks_left());
        start_on(c.start, c.blocks);
        paint(c.now);
        // Blocks brought down are counted as a negative addition to blocks_left.
        m_field.add_blocks(-c.blocks_down);
        EXPECT_EQ(m_field.progress(), c.progress);
    }
}

// Progress is the share of health lost, found as 100 minus the truncated share left. 80/20 gives
// 100 - 25 = 75, and 3/2 gives 100 - 66 = 34. A health of zero or below counts as 100, current
// above health counts as 0, and INT_MAX values must not overflow.
TEST_F(GoalTest, AFightsProgressIsTheEnemysHealthLost)
{
    struct Case {
        int health;
        int current;
        int progress;
    };
    const Case cases[] = {
        {80, 20, 75}, {80, 80, 0},  {80, 0, 100},  {80, -10, 100}, {80, 100, 0},
        {3, 2, 34},   {0, 5, 100}, {-3, 5, 100}, {1, INT_MAX, 0}, {INT_MAX, 1, 100},
    };
    m_field.set_rules(GameRules::fight);
    for (const Case& c : cases) {
        m_field.enemy().health = c.health;
        m_field.enemy().current = c.current;
        EXPECT_EQ(m_field.progress(), c.progress) << c.health << " " << c.current;
    }
}

// Progress is driven cells times 100 over road cells, truncated: 7 of 6 gives 116. An empty road
// gives 100 and a dead head gives 0.
TEST_F(GoalTest, ATrailsProgressIsTheHeadsShareOfItsRoad)
{
    struct Case {
        const char* name;
        int driven;
        int road;
        bool dead;
        int progress;
    };
    const Case cases[] = {
        {"Halfway", 3, 6, false, 50},
        {"AtTheEnd", 6, 6, false, 100},
        // A head counted past its road is shown as it is.
        {"PastTheEnd", 7, 6, false, 116},
        {"PlacedOnTheLastCell", 0, 0, false, 100},
        {"DeadHead", 3, 6, true, 0},
    };
    paint({"....."});
    m_field.set_rules(GameRules::trail);
    // Without a head there is nothing to measure, so progress is 0.
    EXPECT_EQ(m_field.progress(), 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestHead* head = put_head(m_field, Vector2<int>(1, 0));
        head->driven_cells = c.driven;
        head->road_cells = c.road;
        head->set_dead(c.dead);
        EXPECT_EQ(m_field.progress(), c.progress);
        m_field.remove_object(head);
    }
    // A token that is no head.
    put_token(m_field, Vector2<int>(0, 0));
    // A plain token set as head must not be read as one, and progress stays 0.
    m_field.set_head(m_field.cell_at(Vector2<int>(0, 0))->token());
    EXPECT_EQ(m_field.progress(), 0);
}

// The rated limit is mission time times rate / 100, capped at ten minutes, plus the bonus: 240000
// × 300 / 100 = 720000 is cut to 600000, then 5000 of bonus gives 605000. The raw limit uses no
// rate but has the same cap, so 900000 becomes 601000 with its bonus. Negative mission times pass
// through, e.g. -300 at rate 1 gives -3.
TEST_F(GoalTest, TheTimeLimitTakesThePlayersRateCappedAtTenMinutes)
{
    struct Case {
        int rate;
        int mission_time;
        int bonus;
        int rated;
        int raw;
    };
    const Case cases[] = {
        {100, 240000, 0, 240000, 240000},
        {50, 240000, 0, 120000, 240000},
        {300, 240000, 0, 600000, 240000},
        {300, 240000, 5000, 605000, 245000},
        {100, 900000, 1000, 601000, 601000},
        {33, 1000, 0, 330, 1000},
        // Products past 32 bits on large map values.
        {300, 10000000, 0, 600000, 600000},
        {1000, 3000000, 0, 600000, 600000},
        {1, -300, 0, -3, -300},
    };
    for (const Case& c : cases) {
        m_profile.m_rate = c.rate;
        Field field;
        field.set_mission_time(c.mission_time);
        // Long overdue, the whole bonus goes in.
        field.add_elapsed_time(10 * Field::k_max_time);
        field.add_bonus_time(c.bonus);
        ASSERT_EQ(field.bonus_time(), c.bonus);
        EXPECT_EQ(field.time_limit(false), c.rated) << c.rate << " " << c.mission_time;
        EXPECT_EQ(field.time_limit(true), c.raw) << c.rate << " " << c.mission_time;
    }
}

// A bonus only fills the room up to ten minutes left. With the limit at 240000, an elapsed time of
// -350000 leaves 590000, so 20000 asked adds 10000. Once time is up, the room counts from zero, so
// 900000 asked adds only 600000. add_bonus_time returns the amount asked, not the amount added.
TEST_F(GoalTest, ABonusKeepsTheTimeLeftWithinTenMinutes)
{
    struct Case {
        const char* name;
        int elapsed;
        int bonus;
        int added;
    };
    // The limit is 240000 at rate 100.
    const Case cases[] = {
        {"Room", 0, 20000, 20000},
        {"TimeLeft590000", -350000, 20000, 10000},
        {"AlreadyFull", -360000, 20000, 0},
        {"TimeUp", 240000, 20000, 20000},
        {"LongOverdue", 1000000, 900000, 600000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Field field;
        field.add_elapsed_time(c.elapsed);
        EXPECT_EQ(field.add_bonus_time(c.bonus), c.bonus);
        EXPECT_EQ(field.bonus_time(), c.added);
    }
    // Large map values: the room is found in wide numbers.
    Field field;
    // Even at INT_MAX times rate 300 the limit lands on the cap, so no room is left and the bonus
    // adds 0.
    field.set_mission_time(INT_MAX);
    m_profile.m_rate = 300;
    field.add_bonus_time(5000);
    EXPECT_EQ(field.bonus_time(), 0);
    EXPECT_EQ(field.time_limit(false), Field::k_max_time);
}

// Warns when 30000 ms or less are left in states 1 to 3, including time already gone. It never
// warns once lost or won, in a fight, or in a relaxed game.
TEST_F(GoalTest, TheClockWarnsInTheLastThirtySecondsOfANormalGame)
{
    struct Case {
        const char* name;
        int state;
        GameRules rules;
        GameKind kind;
        int left;
        bool warns;
    };
    const Case cases[] = {
        {"ThirtySecondsLeft", 2, GameRules::normal, GameKind::normal, 30000, true},
        {"JustOver", 2, GameRules::normal, GameKind::normal, 30001, false},
        {"Overdue", 3, GameRules::trail, GameKind::normal, -5, true},
        {"Appearing", 1, GameRules::normal, GameKind::normal, 100, true},
        {"Lost", 4, GameRules::normal, GameKind::normal, 100, false},
        {"Won", 5, GameRules::normal, GameKind::normal, 100, false},
        {"Fight", 2, GameRules::fight, GameKind::normal, 100, false},
        {"Relaxed", 2, GameRules::normal, GameKind::relaxed, 100, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Field field;
        field.add_blocks(1);
        field.set_rules(c.rules);
        field.set_state(state(c.state));
        m_profile.m_kind = c.kind;
        // Elapsed is set so that exactly c.left remains of the rated limit.
        field.add_elapsed_time(field.time_limit(false) - c.left);
        EXPECT_EQ(field.time_running_out(), c.warns);
    }
}

// Outcome 5 is won, 4 is lost, and 2 means play goes on. Each plate, gloom, liana, block left or
// demon limit keeps the game going, while chains do not. Time runs out when elapsed reaches 240000
// (one ms less still plays), but a met board wins first, and a relaxed game has no time.
TEST_F(GoalTest, ANormalMissionIsWonWhenEveryGoalIsMetAndLostWhenTimeRunsOut)
{
    struct Case {
        const char* name;
        std::vector<std::string> board;
        int blocks;
        bool demons;
        int elapsed;
        GameKind kind;
        int outcome;
    };
    const int over = 240000;
    const Case cases[] = {
        {"AllMet", {"...."}, 0, false, 0, GameKind::normal, 5},
        {"APlate", {"..1."}, 0, false, 0, GameKind::normal, 2},
        {"ATopPlate", {"3..."}, 0, false, 0, GameKind::normal, 2},
        {"Gloom", {"...*"}, 0, false, 0, GameKind::normal, 2},
        {"ALiana", {".L.."}, 0, false, 0, GameKind::normal, 2},
        {"AChainIsNoGoal", {".c.."}, 0, false, 0, GameKind::normal, 5},
        {"ABlock", {"...."}, 1, false, 0, GameKind::normal, 2},
        {"BlocksOverDone", {"...."}, -1, false, 0, GameKind::normal, 5},
        {"DemonsToDestroy", {"...."}, 0, true, 0, GameKind::normal, 2},
        {"TimeUp", {"..1."}, 0, false, over, GameKind::normal, 4},
        {"OneMsLeft", {"..1."}, 0, false, over - 1, GameKind::normal, 2},
        {"AWinGoesBeforeTheTime", {"...."}, 0, false, over, GameKind::normal, 5},
        {"RelaxedHasNoTime", {"..1."}, 0, false, over * 10, GameKind::relaxed, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Field field;
        field.set_map_id(2);
        // Only after apply_mission_config does map 2 give a demon limit of 3, which is then an
        // open goal.
        if (c.demons)
            field.apply_mission_config();
        ASSERT_EQ(field.demons_limit(), c.demons ? 3 : 0);
        paint(field, c.board);
        field.add_blocks(c.blocks);
        field.add_elapsed_time(c.elapsed);
        m_profile.m_kind = c.kind;
        EXPECT_EQ(static_cast<int>(field.outcome()), c.outcome);
    }
}

// A moving board or a state from 4 to 8 hides the end; outcome then returns 2 or the state itself.
TEST_F(GoalTest, NoEndIsSeenWhileTheBoardMovesOrAfterTheEnd)
{
    paint({"...."});
    EXPECT_EQ(static_cast<int>(m_field.outcome()), 5);
    m_field.mark_board_changed();
    EXPECT_EQ(static_cast<int>(m_field.outcome()), 2);
    // The match step's copy of the flag holds it one tick longer.
    m_field.shift_board_changed();
    EXPECT_EQ(static_cast<int>(m_field.outcome()), 2);
    m_field.shift_board_changed();
    EXPECT_EQ(static_cast<int>(m_field.outcome()), 5);
    for (const int s : {4, 5, 6, 7, 8}) {
        m_field.set_state(state(s));
        EXPECT_EQ(static_cast<int>(m_field.outcome()), s);
    }
    // A lost one stays lost with every goal met.
    m_field.set_rules(GameRules::fight);
    m_field.set_state(state(4));
    m_field.enemy().current = 0;
    EXPECT_EQ(static_cast<int>(m_field.outcome()), 4);
}

// Health alone decides a fight, checked in this order: a player at 0 or below loses even if the
// enemy is also down, an enemy at 0 or below is a win, and otherwise the state (3 here) is
// returned.
TEST_F(GoalTest, AFightIsDecidedByHealthAloneThePlayersFirst)
{
    struct Case {
        int player;
        int enemy;
        int outcome;
    };
    const Case cases[] = {{0, 0, 4}, {0, 5, 4}, {-2, 5, 4}, {1, 0, 5}, {3, -1, 5}, {1, 1, 3}};
    m_field.set_rules(GameRules::fight);
    // Fights have no time limit.
    m_field.add_elapsed_time(10 * Field::k_max_time);
    for (const Case& c : cases) {
        m_field.set_state(state(3));
        m_field.player().current = c.player;
        m_field.enemy().current = c.enemy;
        EXPECT_EQ(static_cast<int>(m_field.outcome()), c.outcome) << c.player << " " << c.enemy;
    }
}

// A trail is won only when a head stands still at the road's end; a head still in motion keeps
// play going. Time up with the end not reached loses, with or without a head.
TEST_F(GoalTest, ATrailIsWonWhenTheHeadRestsWhereTheRoadEnds)
{
    struct Case {
        const char* name;
        bool head;
        bool at_end;
        bool moving;
        bool time_up;
        int outcome;
    };
    const Case cases[] = {
        {"AtTheEnd", true, true, false, false, 5},
        {"StillDriving", true, true, true, false, 2},
        {"RoadGoesOn", true, false, false, false, 2},
        {"TimeUp", true, false, false, true, 4},
        {"AWinGoesBeforeTheTime", true, true, false, true, 5},
        {"NoHeadTimeUp", false, false, false, true, 4},
        {"NoHead", false, false, false, false, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Field field;
        field.set_rules(GameRules::trail);
        make_cells(field, 4, 1);
        if (c.head) {
            TestHead* head = put_head(field, Vector2<int>(2, 0));
            head->road_ends = c.at_end;
            if (c.moving)
                head->start_motion(Vector2<float>(500, 0), Vector2<float>(), 100, 100, false);
        }
        if (c.time_up)
            field.add_elapsed_time(field.time_limit(false));
        settle(field);
        EXPECT_EQ(static_cast<int>(field.outcome()), c.outcome);
    }
}

// With four plates, ".111" is 25% and gives no signal, while "..11" reaches half and sends it.
// Later boards, even one back at zero progress, never send it again, and the probe hears half
// before the final win.
TEST_F(GoalTest, HalfWayIsToldOnceAMission)
{
    std::vector<std::string> log;
    start_on({"1111"});
    m_field.add_object(new EndProbe(log, "a"));
    play();
    const struct {
        const char* board;
        int half_ways;
    } steps[] = {{"..11", 1}, {"1111", 1}, {"1...", 1}, {"....", 1}};
    paint({".111"});
    m_field.check_goals();
    EXPECT_EQ(m_half_ways, 0);
    for (const auto& step : steps) {
        paint({step.board});
        m_field.check_goals();
        EXPECT_EQ(m_half_ways, step.half_ways) << step.board;
        EXPECT_TRUE(m_field.half_way_reached());
    }
    // The hook came before the end's.
    EXPECT_EQ(log, (std::vector<std::string>{"a:half", "a:5"}));
    // A new start arms it again.
    m_field.add_object(new EndProbe(log, "b"));
    // start_on resets the half-way flag, so a new mission can reach half way again.
    start_on({"11"});
    EXPECT_FALSE(m_field.half_way_reached());
}

// Every object is asked in the order it was added, and each is offered the proposal as the
// previous one left it. Only the final value is applied, and a final 2 keeps the game going
// without any state change.
TEST_F(GoalTest, TheEndHooksShareOneProposalAndMayKeepTheGameGoing)
{
    struct Case {
        const char* name;
        // The second object's change, -1 none.
        int turn_to;
        std::vector<std::string> log;
        std::vector<int> states;
    };
    const Case cases[] = {
        {"Won", -1, {"a:half", "b:half", "c:half", "a:5", "b:5", "c:5"}, {5}},
        {"APrizeStillOnTheBoard", 2, {"a:half", "b:half", "c:half", "a:5", "b:5", "c:2"}, {}},
        {"TurnedToLost", 4, {"a:half", "b:half", "c:half", "a:5", "b:5", "c:4"}, {4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> log;
        Field field;
        std::vector<int> states;
        field.m_state_changed.connect([&](GameState s) { states.push_back(static_cast<int>(s)); }, this);
        paint(field, {"...."});
        field.add_object(new EndProbe(log, "a"));
        field.add_object(new EndProbe(log, "b", c.turn_to));
        field.add_object(new EndProbe(log, "c"));
        field.check_goals();
        field.m_state_changed.disconnect(this);
        EXPECT_EQ(log, c.log);
        EXPECT_EQ(states, c.states);
    }
}

// The unmet board's outcome is 2, the state play() set, so check_goals has no end to propose and
// calls no hook.
TEST_F(GoalTest, NothingIsAskedOfTheObjectsWhileTheOutcomeIsTheState)
{
    std::vector<std::string> log;
    start_on({"1..."});
    m_field.add_object(new EndProbe(log, "a"));
    play();
    for (int i = 0; i < 3; ++i)
        m_field.check_goals();
    EXPECT_TRUE(log.empty());
    EXPECT_TRUE(m_states.empty());
}

// The plate is cleared, but the moving token keeps the board unsettled, and paused updates judge
// nothing. The win is told once, and only after the motion ends.
TEST_F(GoalTest, TheTickEndsAGameOnceTheBoardHasSettled)
{
    start_on({"1..."});
    play();
    Token* token = m_field.cell_at(Vector2<int>(0, 0))->token();
    ASSERT_NE(token, nullptr);
    m_field.cell_at(Vector2<int>(0, 0))->set_plate(0);
    token->start_motion(token->position() + Vector2<float>(0, -30), Vector2<float>(), 100, 1000, true);
    m_field.update(40, false);
    EXPECT_EQ(static_cast<int>(m_field.state()), 2);
    // Paused ticks test nothing.
    for (int i = 0; i < 30; ++i)
        m_field.update(40, true);
    EXPECT_EQ(static_cast<int>(m_field.state()), 2);
    for (int i = 0; i < 100 && static_cast<int>(m_field.state()) == 2; ++i)
        m_field.update(40, false);
    EXPECT_FALSE(token->moving());
    EXPECT_EQ(static_cast<int>(m_field.state()), 5);
    EXPECT_EQ(m_states, (std::vector<int>{5}));
}

// From states 1 to 3, force_win collects the mission's prizes that are still missing, makes any
// object awaiting "end" hear it, and moves to 5. From 4 or 5 only the prize collected beforehand
// is collected.
TEST_F(GoalTest, AForcedWinCollectsTheMissingPrizesThenWins)
{
    struct Case {
        int state;
        bool wins;
    };
    const Case cases[] = {{1, true}, {2, true}, {3, true}, {4, false}, {5, false}};
    Quest& quest = GameData::instance()->quest();
    for (const Case& c : cases) {
        start_on({"1111"});
        m_field.set_state(state(c.state));
        quest.collect_prize(2, 1);
        ASSERT_FALSE(quest.is_prize_collected(2, 0));
        // An object waiting for its sprite's end hears it at once.
        const SharedPtr<Token> token(m_field.cell_at(Vector2<int>(0, 0))->token());
        token->await_event(StrCache("end"));
        m_states.clear();
        m_field.force_win();
        EXPECT_EQ(quest.is_prize_collected(2, 0), c.wins) << c.state;
        EXPECT_TRUE(quest.is_prize_collected(2, 1)) << c.state;
        EXPECT_EQ(token->awaited().empty(), c.wins) << c.state;
        EXPECT_EQ(static_cast<int>(m_field.state()), c.wins ? 5 : c.state);
        EXPECT_EQ(m_states, c.wins ? std::vector<int>{5} : std::vector<int>{}) << c.state;
    }
}

// While a swap moves tokens between cells, the train head's held count is 1, and it drops back to
// 0 afterwards. Without a head, each watcher logs -1.
TEST_F(GoalTest, ASwapHoldsTheTrainWhileTheTokensChangeCells)
{
    // A token that notes how the head stands while it leaves its cell.
    class Watcher : public Token {
    public:
        explicit Watcher(const TestHead* head) : m_head(head) {}
        void leave_cell() override
        {
            held_when_leaving.push_back(m_head ? m_head->held : -1);
            Token::leave_cell();
        }
        std::vector<int> held_when_leaving;

    private:
        const TestHead* m_head;
    };
    for (const bool with_head : {true, false}) {
        SCOPED_TRACE(with_head);
        Field field;
        field.set_rules(GameRules::trail);
        make_cells(field, 3, 2);
        TestHead* head = with_head ? put_head(field, Vector2<int>(2, 1)) : nullptr;
        Watcher* a = nullptr;
        Watcher* b = nullptr;
        for (Watcher** w : {&a, &b}) {
            *w = new Watcher(head);
            (*w)->read_skin(SkinPath("pieces.token"));
            (*w)->set_cell(Vector2<int>(w == &a ? 0 : 1, 0));
            (*w)->set_kind(w == &a ? 1 : 2);
            field.add_object(*w);
        }
        field.swap(Vector2<int>(0, 0), Vector2<int>(1, 0), true);
        EXPECT_EQ(a->cell(), Vector2<int>(1, 0));
        EXPECT_EQ(b->cell(), Vector2<int>(0, 0));
        const int held = with_head ? 1 : -1;
        EXPECT_EQ(a->held_when_leaving, std::vector<int>{held});
        EXPECT_EQ(b->held_when_leaving, std::vector<int>{held});
        if (head) {
            EXPECT_EQ(head->held, 0);
        }
    }
}

} // namespace
} // namespace vek
