#include "tools/mapbake/botrun.h"
#include "tools/mapbake/mapboard.h"

#include "boardrows.h"
#include "fieldfixture.h"

#include "Game/pieces/block.h"
#include "Game/pieces/cell.h"

#include "mainframe/mainframe.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vek {
namespace {

using mapbake::BotRules;
using mapbake::BotRun;
using mapbake::MapSpec;
using testing::FieldFixture;

// The board of mission 203 (no prizes): a plate under every cell, so that
// every match the bot makes counts.
MapSpec plate_board(int time_ms)
{
    MapSpec spec;
    spec.id = 203;
    spec.width = 6;
    spec.height = 6;
    spec.time = time_ms;
    spec.plates = std::vector<std::string>(6, "111111");
    return spec;
}

class BotRunTest : public FieldFixture {
protected:
    BotRunTest()
    {
        // Mission 203 takes the field's settings as mission 2 does.
        m_skin.add_base(SkinPath("map.hall.3"), SkinPath("field_hall"));
        // Five plain kinds that break when matched, the only ones unlocked.
        testing::add_breakable_kinds(m_skin);
        std::string kinds;
        m_profile.m_tokens.clear();
        for (int i = 0; i < 5; ++i) {
            const std::string name = "plain" + std::to_string(i);
            kinds += name + " <cargo> \"vek::testing::BreakableToken\" : field_token { type none count 1 color " +
                     std::to_string(i) + " gen " + std::to_string(31 + i) + " }\n";
            m_profile.m_tokens.insert(StrCache(name.c_str()));
        }
        m_skin.add_text(SkinPath("items"), kinds);
        GameData::destroy();
        GameData::create();
        Mainframe::create();
    }
    ~BotRunTest() override { Mainframe::destroy(); }

    // The map file's bytes of the record.
    static std::string saved(const MapSpec& spec)
    {
        Field field;
        mapbake::build_field(spec, field);
        const testing::Bytes bytes = map_bytes(field);
        return std::string(bytes.begin(), bytes.end());
    }
};

// Time enough wins on the first seed; too little loses at every seed tried
// unless the player is relaxed, whom time does not stop. The mission time
// counts the think time before each move; a win earns its time bonus.
TEST_F(BotRunTest, PlaysSeedAfterSeedUntilAWin)
{
    struct Case {
        const char* name;
        GameKind kind;
        int time;
        bool won;
        unsigned seed;  // of the run returned
    };
    // The relaxed bonus is not the fixture's default of nothing.
    m_skin.add_text(SkinPath("map.hall.3"), "rlx_bonus 70\n");
    GameData::destroy();
    GameData::create();
    const Case cases[] = {
        {"TimeEnough", GameKind::normal, 240000, true, 5},
        {"TooLittleTime", GameKind::normal, 12000, false, 7},
        {"RelaxedIgnoresTime", GameKind::relaxed, 12000, true, 5},
    };
    BotRules rules;
    rules.first = 5;
    rules.tries = 3;
    rules.think = 400;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_profile.m_kind = c.kind;
        m_profile.m_gold = 10;
        const BotRun run = mapbake::play_map(saved(plate_board(c.time)), 203, rules);
        EXPECT_EQ(run.won, c.won);
        EXPECT_EQ(run.seed, c.seed);
        EXPECT_GT(run.moves, 0);
        EXPECT_GE(run.time, run.moves * rules.think);
        if (!c.won) {
            EXPECT_GE(run.time, c.time);
        }
        // A won game's end pays: the relaxed kind the mission's bonus, the
        // normal kind a gold per two seconds left; a lost one nothing.
        const int bonus = !c.won                          ? 0
                          : c.kind == GameKind::relaxed ? 70
                                                          : (c.time - run.time) / 2000;
        EXPECT_EQ(run.bonus, bonus);
        // The player's gold is as it was.
        EXPECT_EQ(m_profile.m_gold, 10);
    }
}

// The same seed plays the same game.
TEST_F(BotRunTest, ASeedPlaysTheSameGame)
{
    const std::string bytes = saved(plate_board(240000));
    BotRules rules;
    m_next_draw = 0;
    const BotRun first = mapbake::play_once(bytes, 203, 11, rules);
    // The fixture's sprite draws start over, as the C library's do with the seed.
    m_next_draw = 0;
    const BotRun again = mapbake::play_once(bytes, 203, 11, rules);
    EXPECT_TRUE(first.won);
    EXPECT_EQ(again.moves, first.moves);
    EXPECT_EQ(again.time, first.time);
    EXPECT_EQ(again.gold, first.gold);
}

// Headless nothing draws the board, which is where the prize pictures run:
// the bot runs them, or a stone a box turned into never appears and never
// falls.
TEST_F(BotRunTest, AStoneAppearsOnceItsPrizePictureRuns)
{
    // The fixture's appearing, with its end.
    m_skin.add_text(SkinPath("effects.prize_appear"),
                    "timer { parameter -1 period 200 cyclic none coeff_law linear random_start false period_spread 0 }\n"
                    "appeared <controller> \"class vek::EventController\"\n"
                    "{ state_mask 0 state_value 0 momentary false fleeting false event_name appeared events \"{ 0.95, 0 }\" }\n");
    Field field;
    make_mission_board(field, 3, 4);
    Block* block = put_piece<Block>(field, "pieces.block", Vector2<int>(1, 0));
    block->set_prize(0);
    block->appear();
    ASSERT_TRUE(block->appearing());
    for (int i = 0; i < 25; ++i) {
        field.advance_clock(40);
        field.tick_objects(40);
    }
    EXPECT_TRUE(block->appearing());
    for (int i = 0; i < 25 && block->appearing(); ++i) {
        field.advance_clock(40);
        field.tick_objects(40);
        mapbake::tick_prize_pictures(field);
    }
    EXPECT_FALSE(block->appearing());
    EXPECT_TRUE(block->can_fall());
}

// A fight ends only when the attacks, heals and mana the board earns reach
// the fighters, as the match-3 screen hands them on: the bot does the same,
// and wins the tower's fight (mission 6) against its enemy.
TEST_F(BotRunTest, WinsAFightByLandingItsCargoOnTheFighters)
{
    m_skin.add_text(SkinPath("items"),
                    "blade <cargo> \"vek::Cargo\" : field_token { type attack count 6 color 7 gen 41 }\n"
                    "salve <cargo> \"vek::Cargo\" : field_token { type heal count 2 color 8 gen 42 }\n"
                    "spark <cargo> \"vek::Cargo\" : field_token { type mana count 1 color 9 gen 43 }\n");
    m_skin.add_text(SkinPath("effects"), "rival_hit \"class vek::Sprite\" : plain { }\n"
                                         "rival_heal \"class vek::Sprite\" : plain { }\n");
    GameData::destroy();
    GameData::create();
    for (const char* kind : {"blade", "salve", "spark"})
        m_profile.m_tokens.insert(StrCache(kind));
    m_profile.m_kind = GameKind::normal;
    MapSpec spec;
    spec.id = 6;
    spec.rules = GameRules::fight;
    spec.width = 6;
    spec.height = 6;
    BotRules rules;
    rules.tries = 3;
    rules.think = 400;
    rules.limit = 5 * 60 * 1000;
    const BotRun run = mapbake::play_map(saved(spec), 6, rules);
    EXPECT_TRUE(run.won);
    EXPECT_LT(run.time, rules.limit);
}

class TrailViewTest : public BotRunTest {
protected:
    // A Trail board of the size whose road runs along row y from column x0
    // to x1, its train built and the view where the camera heads.
    static void trail_board(Field& field, Vector2<int> size, int y, int x0, int x1)
    {
        field.set_rules(GameRules::trail);
        make_cells(field, size.x, size.y);
        for (int x = x0; x <= x1; ++x)
            field.cell_at(Vector2<int>(x, y))->set_road(1);
        field.set_trail_start(Vector2<int>(x0, y));
        field.build_train();
        field.set_view_position(field.camera_target());
    }
};

// The screen lies inside the board, holes included, and the head and the
// road up to its look-ahead lie clear of the panels; the cells beyond the
// look-ahead and those at the screen's edges may lie under them. On the
// 30 x 20 board the head stands on (8, 10), 104 pixels left of the screen's
// centre, which shows the cell (10, 10); the screen shows the cells (0, 3)
// to (20, 17).
TEST_F(TrailViewTest, ATrailViewKeepsTheScreenOnTheBoardAndTheHeadsWayClearOfThePanels)
{
    using R = Rect<int>;
    struct Case {
        const char* name;
        Vector2<int> size;
        int row, from, to;
        std::vector<Vector2<int>> holes;
        std::vector<R> panels;
        const char* fault;  // the start of what the fault says after its "at"
    };
    // The match-3 screen's: the gold, the clock, the power-ups.
    const std::vector<R> screen = {R(174, 0, 116, 136), R(0, 0, 184, 242), R(8, 456, 200, 304)};
    const Vector2<int> big(30, 20);
    const Case cases[] = {
        {"TheOldSmallBoard", {10, 7}, 5, 0, 9, {}, {}, "the screen shows the field from (-356, -124) to (668, 644), past the board at (-7, -2)"},
        {"ABoardRoundTheScreen", big, 10, 7, 17, {}, screen, ""},
        {"AHoleAtTheScreensCorner", big, 10, 7, 17, {{20, 17}}, {}, "the screen shows the field from (8, 136) to (1032, 904), past the board at (20, 17)"},
        {"AHoleJustOffTheScreen", big, 10, 7, 17, {{21, 17}, {20, 18}, {0, 2}}, {}, ""},
        {"TheHeadUnderAPanel", big, 10, 7, 17, {}, {R(380, 360, 40, 40)}, "the head lies under the panel at (380, 360)"},
        {"TheLookAheadUnderAPanel", big, 10, 7, 17, {}, {R(530, 400, 20, 20)}, "the road at (10, 10) lies under the panel"},
        {"TheRoadBeyondTheLookAhead", big, 10, 7, 17, {}, {R(560, 380, 10, 10)}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Field field;
        trail_board(field, c.size, c.row, c.from, c.to);
        ASSERT_NE(field.head(), nullptr);
        for (const Vector2<int>& hole : c.holes)
            field.remove_cell(hole);
        const std::string fault = mapbake::trail_view_fault(field, c.panels);
        EXPECT_EQ(fault.substr(0, std::string(c.fault).size()), c.fault) << fault;
        EXPECT_EQ(fault.empty(), std::string(c.fault).empty()) << fault;
    }
}

// The bot's game looks at every view: on a Trail board smaller than the
// screen the first one already fails; a normal board's never does.
TEST_F(BotRunTest, TheBotsGameTellsItsFirstViewThatFailsThePlayer)
{
    MapSpec trail;
    trail.id = 203;
    trail.rules = GameRules::trail;
    trail.width = 10;
    trail.height = 7;
    for (int x = 0; x < 10; ++x)
        trail.road.push_back(Vector2<int>(x, 5));
    BotRules rules;
    rules.think = 400;
    rules.limit = 4000;
    const BotRun small = mapbake::play_once(saved(trail), 203, 1, rules);
    EXPECT_EQ(small.view_fault.substr(0, 40), "after 0 ms, the screen shows the field f") << small.view_fault;
    const BotRun normal = mapbake::play_once(saved(plate_board(240000)), 203, 1, rules);
    EXPECT_EQ(normal.view_fault, "");
}

} // namespace
} // namespace vek
