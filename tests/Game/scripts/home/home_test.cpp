// The home's script (location 92) played through the quest: its keys, the
// gold set, the radios, the closet doors and shelves, the father's lines,
// the final sequence, and the answers it gives to the quest's queries.
#include "../scriptfixture.h"

#include "Game/scripts/scripts.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <map>
#include <string>
#include <vector>

namespace vek {
namespace testing {
namespace {

// Plays the home's script through ScriptFixture. Each test starts a game with play or new_game,
// sets quest globals and the home's keys, enters the location, and then clicks, uses or points at
// its zones. It then checks the talks said, the sounds played, the knapsack, the tasks and the
// quest.92 keys. HomeTest loads talk and thing records for the home, while HomeOverOtherDataTest
// loads none of them. take_said and take_sounds drain their queues, so each check sees only what
// happened since the last drain.
constexpr int k_home = 92;

// The talk records loaded by HomeTest, so the script's talks about the home resolve to known ids.
const std::vector<std::string> k_talks = {
    "home_final", "home_take_radiooff", "home_take_milkbottle", "home_click_door1_locked",
    "home_click_bedsidetable", "home_click_goldset1", "home_first_click_father", "home_click_father_finish",
    "home_click_father1", "home_click_father2", "home_click_father3", "home_click_father4",
    "home_click_grandfather", "home_click_mother", "home_use_goldset", "home_use_goldset2",
    "home_use_ironclaws_father", "home_use_radio_father", "home_use_photo_father", "home_take_pendulumoff",
    "common_use_wrong_key", "common_use_radiooff", "common_batteryradio",
};

// The main view's zones, then the shelves', with their defaults.
const std::vector<std::pair<std::string, int>> k_zones = {
    {"zoom1_zone", 1},  {"zoom2_zone", 1},  {"zoom3_zone", 1},   {"table", 2},       {"goldset1", 2},
    {"door1_zone", 1},  {"door2_zone", 1},  {"door3_zone", 1},   {"bedsidetable", 1}, {"father_zone", 2},
    {"grandfather", 1}, {"mother", 1},      {"radiooff", 1},     {"big_radio", 2},   {"spicery1", 1},
    {"spicery2", 1},    {"spicery3", 1},    {"spicery4", 1},     {"milkbottle", 1},  {"zoom1_close", 2},
    {"pendulumoff", 2}, {"glue", 2},        {"silkcloth", 2},    {"sewing1_1", 2},   {"sewing1_2", 2},
    {"zoom2_close", 2}, {"spicery2_1", 1},  {"spicery2_2", 1},   {"sewing2_1", 1},   {"sewing2_2", 1},
    {"sewing2_3", 1},   {"zoom3_close", 2}, {"spicery3_1", 1},   {"spicery3_2", 1},  {"sewing3_1", 1},
    {"sewing3_2", 1},   {"sewing3_3", 1},
};

// Keys of the home that a new game writes back to 0, next to each zone's state and the step tags
// tag0 to tag63, as ANewGameWritesEveryKeyOfTheHomeWithItsDefault checks.
const std::vector<std::string> k_tags = {
    "goldset",       "goldset_task", "father",        "big_radio_f",  "zoom1_aviable",
    "zoom1_active",  "zoom2_aviable", "zoom2_active", "zoom3_aviable", "zoom3_active",
    "rt_father_zone_click_count", "rt_father_zone_talks_mask",
};

class HomeTest : public ScriptFixture {
protected:
    // Loads the talks and the things, each thing with a number, names the home as the only
    // location, and runs home_script as its script.
    HomeTest()
    {
        load(k_talks,
             {{"spicery", 9}, {"radiooff", 0}, {"radio", 0}, {"emptybottle", 0}, {"sewing", 2}, {"pendulumoff", 0},
              {"glue", 0}, {"silkcloth", 0}, {"homekey", 0}, {"doorkey", 0}, {"chestkey", 0}, {"dresserkey", 0},
              {"ironclaws", 0}, {"photo", 0}},
             {k_home}, "", 6, home_script);
    }

    // A new game with the globals, entered.
    void play(const std::map<std::string, int>& globals = {})
    {
        // Things and tasks are cleared by hand so that cases played in a loop within one test
        // don't carry the last case's knapsack or tasks into the next.
        m_profile.m_things.clear();
        m_profile.m_tasks.clear();
        new_game();
        // Globals are set after new_game, which rewrites the home's keys, and before entering so
        // the script reads them on entry; play({{"sham_task5", 1}}) sets quest.sham_task5 to 1.
        for (const auto& [name, value] : globals)
            m_profile.set_tag("quest." + name, value);
        enter_home();
    }

    void enter_home()
    {
        // Entering is followed by draining the queues, so a test's first check sees only what its
        // own clicks and uses caused, not what entry said or played.
        enter(k_home, k_zones);
        take_said();
        take_sounds();
    }

    // For example, state("door1_zone") reads quest.92.door1_zone.state.
    int state(const std::string& zone) const { return tag("quest.92." + zone + ".state"); }
    // For example, home_tag("tag43") reads quest.92.tag43.
    int home_tag(const std::string& name) const { return tag("quest.92." + name); }
};

// Game data without the home's things and talks, as other programs' data
// is: the home plays on, every missing thing counting as not there.
class HomeOverOtherDataTest : public ScriptFixture {
protected:
    // Empty talk and thing lists, so every record the script looks up is absent.
    HomeOverOtherDataTest() { load({}, {}, {k_home}, "", 6, home_script); }
};

TEST_F(HomeOverOtherDataTest, AMissingThingIsNotThereAndNothingThrows)
{
    in_play([&] {
        new_game();
        m_profile.set_tag("quest.sham_task5", 1);
        m_profile.set_tag("quest.92.zoom1_aviable", 1);
        enter(k_home, k_zones);
        // With the home key held this would be 2, as
        // TheSpiceAndSewingOfShelvesTwoAndThreeWakeOnEntering shows.
        EXPECT_EQ(tag("quest.92.sewing2_1.state"), 1) << "no home key is held";
        EXPECT_EQ(hints_at(k_home), (std::vector<std::string>{"*spicery1", "*spicery2", "*spicery3", "*spicery4",
                                                             "*milkbottle", "*zoom1_zone", "*door2_zone",
                                                             "*door3_zone"}));
        // The results are ignored; only the calls for the main view (-1) and the three shelves,
        // hinted or not, completing without a throw matters here.
        for (int view = -1; view <= 3; ++view)
            for (bool hinted : {false, true})
                quest().is_location_usable(k_home, view, hinted);
        click("milkbottle");
        click("zoom1_zone");
        ASSERT_EQ(tag("quest.92.zoom1_active"), 1);
        click("pendulumoff");
        // The piece leaves the shelf, but with no thing record nothing reaches the knapsack.
        EXPECT_EQ(tag("quest.92.pendulumoff.state"), 0);
        EXPECT_EQ(knapsack(), std::vector<std::string>{});
        point("glue");
        EXPECT_EQ(quest().pointed_caption(), "") << "no record, no caption";
    });
}

// The first new_game writes the keys, each is then bumped by one, and the second new_game must put
// every one back.
TEST_F(HomeTest, ANewGameWritesEveryKeyOfTheHomeWithItsDefault)
{
    in_play([&] {
        new_game();
        // Values the game left behind go back too.
        for (const auto& [key, value] : keys("quest.92."))
            m_profile.set_tag(key, value + 1);
        m_profile.set_tag("quest.home_global.tag0", 1);
        new_game();

        // Equality with keys() also means the home's block holds no key beyond its tags, zone
        // states and tag0 to tag63.
        std::map<std::string, int> expected;
        for (const std::string& name : k_tags)
            expected["quest.92." + name] = 0;
        for (const auto& [zone, state] : k_zones)
            expected["quest.92." + zone + ".state"] = state;
        for (int n = 0; n <= 63; ++n)
            expected["quest.92.tag" + std::to_string(n)] = 0;
        EXPECT_EQ(keys("quest.92."), expected);
        // The home's global block is reset too and holds only tag0.
        EXPECT_EQ(keys("quest.home_global."), (std::map<std::string, int>{{"quest.home_global.tag0", 0}}));
    });
}

TEST_F(HomeTest, TheGoldSetIsHandedOverOnceOnAnyOfItsThreeZones)
{
    in_play([&] {
        for (const char* zone : {"father_zone", "table", "goldset1"}) {
            SCOPED_TRACE(zone);
            // play() restarts the game, so each zone is tried from the same fresh state.
            play();
            hold("goldset", 9);
            quest().add_task(StrCache("goldset"));
            use("goldset", zone);
            EXPECT_EQ(take_said(), (std::vector<std::string>{"home_use_goldset", "home_use_goldset2"}));
            EXPECT_EQ(knapsack(), std::vector<std::string>{});
            EXPECT_EQ(tasks(), std::vector<std::string>{});
            EXPECT_EQ(home_tag("goldset"), 1);
            EXPECT_EQ(home_tag("goldset_task"), 2);
            EXPECT_EQ(state("table"), 1);
            EXPECT_EQ(state("goldset1"), 1);
            // Radiooff state 2 is the state TheRadioIsTakenDeadOrMadeToPlayWithABattery sets to
            // make the radio takeable, so handing the set over opens that step.
            EXPECT_EQ(state("radiooff"), 2);

            // A second set is not taken: the father only wonders.
            hold("goldset", 9);
            use("goldset", "father_zone");
            EXPECT_EQ(take_said(), std::vector<std::string>{"common_bad_use"});
            // The set stays held; the count after the colon is the 9 given to hold.
            EXPECT_EQ(knapsack(), std::vector<std::string>{"goldset:9"});
            // The table and its place are inert now.
            point("table");
            // A null pointed zone means the table can no longer be pointed at.
            EXPECT_EQ(quest().context().pointed_zone, nullptr);
        }
    });
}

TEST_F(HomeTest, TheRadioIsTakenDeadOrMadeToPlayWithABattery)
{
    in_play([&] {
        struct Case {
            const char* what;
            bool battery;
            std::vector<std::string> things;
            std::vector<std::string> talks;
            std::vector<std::string> sounds;
            std::vector<std::string> tasks;
        };
        // Without a battery the dead radio is taken and a radio_battery task is added; with one, a
        // playing radio is taken and no task is added.
        const Case cases[] = {
            {"without a battery", false, {"radiooff:1"}, {"home_take_radiooff"}, {"take_thing"}, {"radio_battery"}},
            {"with a battery", true, {"radio:1"}, {"common_batteryradio"}, {"radio_on", "take_thing"}, {}},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            play();
            // The state is set before entering again so the script sees the radio as takeable on
            // entry.
            m_profile.set_tag("quest.92.radiooff.state", 2);
            enter_home();
            EXPECT_EQ(hints_at(k_home), std::vector<std::string>{"*radiooff"});
            if (c.battery) {
                hold("battery", 1);
                // Holding the battery adds a use hint, written as the thing after "!" and then the
                // zone, beside the plain "*" click hint.
                EXPECT_EQ(hints_at(k_home), (std::vector<std::string>{"*radiooff", "!battery *radiooff"}));
                use("battery", "radiooff");
            } else {
                click("radiooff");
            }
            EXPECT_EQ(knapsack(), c.things);
            EXPECT_EQ(take_said(), c.talks);
            EXPECT_EQ(take_sounds(), c.sounds);
            EXPECT_EQ(tasks(), c.tasks);
            EXPECT_EQ(state("radiooff"), 0);
            // Neither way is offered any more.
            hold("battery", 1);
            EXPECT_EQ(hints_at(k_home), std::vector<std::string>{});
        }
    });
}

TEST_F(HomeTest, OnlyTheHomeKeyOpensTheFirstClosetDoor)
{
    in_play([&] {
        play({{"sham_task5", 1}});
        // The door is locked-clickable only after the shaman's fifth task.
        ASSERT_EQ(state("door1_zone"), 2);
        // The door key comes twice, so a repeated wrong key must also leave the door as it was.
        for (const char* key : {"doorkey", "chestkey", "dresserkey", "doorkey"}) {
            SCOPED_TRACE(key);
            hold(key, 1);
            use(key, "door1_zone");
            EXPECT_EQ(take_sounds(), std::vector<std::string>{"unlock_fail"});
            EXPECT_EQ(take_said(), std::vector<std::string>{"common_use_wrong_key"});
            EXPECT_EQ(state("door1_zone"), 2);
        }
        click("door1_zone");
        EXPECT_EQ(take_sounds(), std::vector<std::string>{"open_fail_light"});
        EXPECT_EQ(take_said(), std::vector<std::string>{"home_click_door1_locked"});

        hold("homekey", 1);
        EXPECT_EQ(state("zoom1_zone"), 1);
        use("homekey", "door1_zone");
        EXPECT_EQ(take_sounds(), (std::vector<std::string>{"unlock", "open_light"}));
        // -1 from find_thing means the home key was used up by opening the door.
        EXPECT_EQ(m_profile.find_thing(StrCache("homekey")), -1);
        EXPECT_EQ(state("door1_zone"), 1);
        EXPECT_EQ(home_tag("zoom1_aviable"), 1);
        // Opening the door makes the first shelf's zone clickable, state 1 to 2.
        EXPECT_EQ(state("zoom1_zone"), 2);
    });
}

TEST_F(HomeTest, TheLastPickupOfAShelfClosesItForGood)
{
    in_play([&] {
        play();
        m_profile.set_tag("quest.92.zoom1_aviable", 1);
        // The sewing task exists before the pieces are taken, so taking the whole kit can end it.
        quest().add_task(StrCache("sewing"));
        enter_home();
        ASSERT_EQ(state("zoom1_zone"), 2) << "a shelf with things is clickable behind its open door";
        click("zoom1_zone");
        ASSERT_EQ(home_tag("zoom1_active"), 1);
        // The main view's zones are out of reach while the shelf is open.
        point("father_zone");
        EXPECT_EQ(quest().context().pointed_zone, nullptr);

        const char* pieces[] = {"pendulumoff", "glue", "silkcloth", "sewing1_1", "sewing1_2"};
        for (const char* piece : pieces) {
            SCOPED_TRACE(piece);
            // Checked before each click, so the shelf must stay open until the fifth and last
            // piece.
            EXPECT_EQ(home_tag("zoom1_active"), 1) << "closed before the shelf was empty";
            click(piece);
            EXPECT_EQ(state(piece), 0);
        }
        // The two sewing pieces make one sewing entry with count 2.
        EXPECT_EQ(knapsack(), (std::vector<std::string>{"pendulumoff:1", "glue:1", "silkcloth:1", "sewing:2"}));
        EXPECT_EQ(take_said(), std::vector<std::string>{"home_take_pendulumoff"});
        EXPECT_EQ(tasks(), std::vector<std::string>{}) << "the whole sewing kit ends its task";
        EXPECT_EQ(home_tag("zoom1_active"), 0);
        EXPECT_EQ(state("zoom1_zone"), 1);
        // Emptying the first shelf fires step tag43.
        EXPECT_EQ(home_tag("tag43"), 1);
        click("zoom1_zone");
        EXPECT_EQ(home_tag("zoom1_active"), 0) << "an emptied shelf does not open again";
    });
}

TEST_F(HomeTest, AShelfClosesByItsCloseZoneAndOnLeaving)
{
    in_play([&] {
        play();
        m_profile.set_tag("quest.92.zoom1_aviable", 1);
        enter_home();
        click("zoom1_zone");
        ASSERT_EQ(home_tag("zoom1_active"), 1);
        EXPECT_EQ(hints_at(k_home), (std::vector<std::string>{"*pendulumoff", "*glue", "*silkcloth", "*sewing1_1",
                                                             "*sewing1_2"}));
        point("zoom1_close");
        // The close zone shows the default cursor.
        EXPECT_EQ(quest().context().cursor, StrCache("default"));
        click("zoom1_close");
        EXPECT_EQ(home_tag("zoom1_active"), 0);
        // Closing by hand keeps the zone at state 2 because pieces remain.
        EXPECT_EQ(state("zoom1_zone"), 2) << "a shelf with things left opens again";

        click("zoom1_zone");
        ASSERT_EQ(home_tag("zoom1_active"), 1);
        // Leaving the location closes an open shelf as well.
        leave();
        EXPECT_EQ(home_tag("zoom1_active"), 0);
    });
}

TEST_F(HomeTest, TheSpiceAndSewingOfShelvesTwoAndThreeWakeOnEntering)
{
    in_play([&] {
        struct Case {
            const char* what;
            int sham_task5;
            bool homekey;
            int spicery;
            int sewing;
        };
        // Spice is woken (state 2) by the shaman's fifth task alone, and sewing by the home key
        // alone.
        const Case cases[] = {
            {"neither", 0, false, 1, 1},
            {"the shaman's fifth task", 1, false, 2, 1},
            {"the home key held", 0, true, 1, 2},
            {"both", 1, true, 2, 2},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            m_profile.m_things.clear();
            // new_game is called here instead of play so the home key can be held before entering.
            new_game();
            m_profile.set_tag("quest.sham_task5", c.sham_task5);
            if (c.homekey)
                hold("homekey", 1);
            enter_home();
            for (const char* zone : {"spicery2_1", "spicery2_2", "spicery3_1", "spicery3_2"})
                EXPECT_EQ(state(zone), c.spicery) << zone;
            for (const char* zone : {"sewing2_1", "sewing2_2", "sewing2_3", "sewing3_1", "sewing3_2", "sewing3_3"})
                EXPECT_EQ(state(zone), c.sewing) << zone;
        }
    });
}

TEST_F(HomeTest, TheQueriesAnswerPerView)
{
    in_play([&] {
        play();
        struct Case {
            const char* what;
            int view;
            bool hinted;
            bool usable;
        };
        // Shelves 2 and 3 have work before their pieces are active, none to hint.
        const Case fresh[] = {
            {"main", -1, false, true}, {"main hinted", -1, true, true}, {"shelf 1", 1, false, true},
            {"shelf 1 hinted", 1, true, true}, {"shelf 2", 2, false, true}, {"shelf 2 hinted", 2, true, false},
            {"shelf 3", 3, false, true}, {"shelf 3 hinted", 3, true, false},
        };
        // View -1 is the main view and 1 to 3 are the shelves.
        for (const Case& c : fresh)
            EXPECT_EQ(quest().is_location_usable(k_home, c.view, c.hinted), c.usable) << c.what;

        // Every step fired: the main view is still worth a visit.
        for (int n = 0; n <= 63; ++n)
            m_profile.set_tag("quest.92.tag" + std::to_string(n), 1);
        // With every step fired each shelf answers unusable, while the main view still answers
        // usable.
        const Case done[] = {
            {"main", -1, false, true}, {"shelf 1", 1, false, false}, {"shelf 2", 2, false, false},
            {"shelf 3", 3, false, false}, {"shelf 3 hinted", 3, true, false},
        };
        for (const Case& c : done)
            EXPECT_EQ(quest().is_location_usable(k_home, c.view, c.hinted), c.usable) << c.what << " when done";
    });
}

TEST_F(HomeTest, HintsFollowWhatIsActiveAndHeld)
{
    in_play([&] {
        struct Case {
            const char* what;
            std::map<std::string, int> globals;
            std::vector<const char*> held;
            std::vector<std::string> hints;
        };
        // A first visit with nothing set and nothing held gives no hints at all.
        const Case cases[] = {
            {"a first visit", {}, {}, {}},
            {"the fifth task",
             {{"sham_task5", 1}},
             {},
             {"*spicery1", "*spicery2", "*spicery3", "*spicery4", "*milkbottle", "*door2_zone", "*door3_zone"}},
            {"the gold set complete", {}, {"goldset"}, {"!goldset *father_zone"}},
            {"the home key at the open door", {{"sham_task5", 1}}, {"homekey"},
             {"*spicery1", "*spicery2", "*spicery3", "*spicery4", "*milkbottle", "*door2_zone", "*door3_zone",
              "!homekey *door1_zone"}},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            m_profile.m_things.clear();
            new_game();
            for (const auto& [name, value] : c.globals)
                m_profile.set_tag("quest." + name, value);
            for (const char* thing : c.held)
                hold(thing, 9);
            enter_home();
            // Hints are compared as an ordered list, so their order is checked too.
            EXPECT_EQ(hints_at(k_home), c.hints);
        }
    });
}

TEST_F(HomeTest, AnOpenedShelfWithWorkShowsAsItsShelfZonesHint)
{
    in_play([&] {
        play({{"sham_task5", 1}});
        click("door2_zone");
        // The second door opens without a key.
        EXPECT_EQ(take_sounds(), std::vector<std::string>{"open_light"});
        EXPECT_EQ(state("zoom2_zone"), 2);
        const std::vector<std::string> hints = hints_at(k_home);
        EXPECT_NE(std::find(hints.begin(), hints.end(), "*zoom2_zone"), hints.end());
        // Once the door is open its hint gives way to the shelf's zone hint.
        EXPECT_EQ(std::find(hints.begin(), hints.end(), "*door2_zone"), hints.end());
    });
}

TEST_F(HomeTest, TheCompletionCountsThirtyOneStepsWhateverTheView)
{
    in_play([&] {
        play();
        // Entering fired the father's greeting (#4).
        EXPECT_EQ(completion(), std::make_pair(31, 1));
        m_profile.set_tag("quest.92.zoom2_active", 1);
        // Opening a shelf view leaves the count unchanged.
        EXPECT_EQ(completion(), std::make_pair(31, 1));
        for (int n = 0; n <= 63; ++n)
            m_profile.set_tag("quest.92.tag" + std::to_string(n), 1);
        // All 64 tags set still count 31, so only 31 of them are steps.
        EXPECT_EQ(completion(), std::make_pair(31, 31));
    });
}

TEST_F(HomeTest, TheFatherSaysTwoRandomLinesAVisitThenHisLastWord)
{
    in_play([&] {
        struct Case {
            const char* what;
            int mother;
            std::vector<int> draws;
            std::vector<std::vector<std::string>> clicks;
        };
        // A draw picks line draw * 4 / 32768 + 1; a line said this visit is drawn again.
        const Case cases[] = {
            {"mother away",
             0,
             {0, 0, 24576},
             {{"home_first_click_father", "home_click_father1"}, {"home_click_father4"}, {"home_click_father_finish"}}},
            {"mother home",
             1,
             {0},
             {{"home_first_click_father", "home_click_father_finish"}, {"home_click_father_finish"}}},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            play({{"mother", c.mother}});
            script_draws(c.draws);
            for (const auto& talks : c.clicks) {
                click("father_zone");
                EXPECT_EQ(take_said(), talks);
            }
        }

        // Leaving and entering again gives two new lines.
        play();
        script_draws({8192, 0});
        click("father_zone");
        click("father_zone");
        click("father_zone");
        take_said();
        leave();
        enter_home();
        script_draws({16384, 16384, 0});
        click("father_zone");
        click("father_zone");
        EXPECT_EQ(take_said(), (std::vector<std::string>{"home_click_father3", "home_click_father1"}));
    });
}

TEST_F(HomeTest, AFullMaskOfTheFathersLinesEndsInHisLastWord)
{
    in_play([&] {
        play();
        m_profile.set_tag("quest.92.tag20", 1);
        // 15 sets the mask's low four bits, one per line, so every line counts as said.
        m_profile.set_tag("quest.92.rt_father_zone_talks_mask", 15);
        script_draws({0});
        click("father_zone");
        EXPECT_EQ(take_said(), std::vector<std::string>{"home_click_father_finish"});
    });
}

TEST_F(HomeTest, TheBigRadioFlipsOnEachClick)
{
    in_play([&] {
        play();
        // The flag alternates from 0, and each flip plays the same sound.
        for (int expected : {1, 0, 1}) {
            click("big_radio");
            EXPECT_EQ(home_tag("big_radio_f"), expected);
            EXPECT_EQ(take_sounds(), std::vector<std::string>{"turn_on"});
        }
    });
}

TEST_F(HomeTest, TheFamilyComesHomeAndTheMilkIsDrunk)
{
    in_play([&] {
        play({{"sham_task5", 1}, {"grandfather", 1}, {"mother", 1}});
        // The grandfather and mother are clickable once their globals are set.
        EXPECT_EQ(state("grandfather"), 2);
        EXPECT_EQ(state("mother"), 2);
        click("grandfather");
        click("mother");
        click("bedsidetable");
        click("goldset1");
        EXPECT_EQ(take_said(), (std::vector<std::string>{"home_click_grandfather", "home_click_mother",
                                                         "home_click_bedsidetable", "home_click_goldset1"}));
        EXPECT_EQ(tasks(), std::vector<std::string>{"goldset"});
        // Clicking the set's place gives the goldset task and moves goldset_task to 1; handing the
        // set over later moves it to 2.
        EXPECT_EQ(home_tag("goldset_task"), 1);

        click("milkbottle");
        // The milk is drunk on the spot, so only an empty bottle is taken.
        EXPECT_EQ(take_sounds(), (std::vector<std::string>{"gulp", "take_thing"}));
        EXPECT_EQ(take_said(), std::vector<std::string>{"home_take_milkbottle"});
        EXPECT_EQ(knapsack(), std::vector<std::string>{"emptybottle:1"});
        EXPECT_EQ(state("milkbottle"), 0);

        click("spicery3");
        EXPECT_EQ(knapsack(), (std::vector<std::string>{"emptybottle:1", "spicery:1"}));
        EXPECT_EQ(state("spicery3"), 0);
    });
}

TEST_F(HomeTest, TheFinalSequenceTalksPlaysTheSceneIdleAndClearsTheProgress)
{
    in_play([&] {
        std::vector<std::string> events;
        // Each scene end records whether the quest was still busy and the big radio's flag at that
        // moment.
        quest().m_story_end.connect(
            [&](int n) {
                events.push_back("scene " + std::to_string(n) + (quest().is_busy() ? " busy" : " idle") +
                                 " radio " + std::to_string(home_tag("big_radio_f")));
            },
            this);
        quest().m_progress_cleared.connect([&] { events.push_back("cleared"); }, this);
        new_game();
        // The radio is on before entering, so "radio 0" in the record shows the sequence turned it
        // off before the scene ended.
        m_profile.set_tag("quest.92.big_radio_f", 1);
        m_profile.set_tag("quest.gabriel", 1);
        m_profile.set_tag("quest.92.goldset_task", 2);
        hold("photo", 1);
        enter_home();
        // The signals are disconnected by this test's token before checking, so later emissions
        // can't write to the local vector.
        quest().m_story_end.disconnect(this);
        quest().m_progress_cleared.disconnect(this);
        EXPECT_EQ(events, (std::vector<std::string>{"scene 1 idle radio 0", "cleared"}));
        // After clearing, a key of the progress reads -1.
        EXPECT_EQ(tag("quest.gabriel"), -1) << "the progress is cleared";
        EXPECT_EQ(tag("quest.92.goldset_task"), -1) << "the home's keys go with the progress";
        EXPECT_EQ(knapsack(), std::vector<std::string>{});
    });
}

TEST_F(HomeTest, TheFinalTalkComesBeforeTheScene)
{
    in_play([&] {
        std::vector<std::string> order;
        // The observer records each talk id as it is said, on the same list as the scene.
        game->set_talk_observer([&](const StrCache& id, bool) { order.push_back(id.c_str()); });
        quest().m_story_end.connect([&](int) { order.push_back("scene"); }, this);
        new_game();
        m_profile.set_tag("quest.gabriel", 1);
        enter(k_home, k_zones);
        quest().m_story_end.disconnect(this);
        EXPECT_EQ(order, (std::vector<std::string>{"home_final", "scene"}));
    });
}

TEST_F(HomeTest, PointingShowsEachZonesCursorWithNothingHeld)
{
    in_play([&] {
        play({{"sham_task5", 1}});
        m_profile.set_tag("quest.92.zoom1_aviable", 1);
        enter_home();
        struct Case {
            const char* zone;
            const char* held;
            const char* cursor;
        };
        // Selecting the photo turns the father's cursor from tell to action.
        const Case cases[] = {
            {"father_zone", nullptr, "tell"}, {"father_zone", "photo", "action"}, {"spicery1", nullptr, "take"},
            {"milkbottle", nullptr, "take"},  {"zoom1_zone", nullptr, "zoom"},    {"table", nullptr, "action"},
            {"big_radio", nullptr, "action"},
        };
        for (const Case& c : cases) {
            // Each case selects or unselects, so a thing selected for one case doesn't change the
            // next case's cursor.
            if (c.held) {
                hold(c.held, 1);
                quest().select_thing(StrCache(c.held));
            } else {
                quest().unselect_thing();
            }
            point(c.zone);
            EXPECT_EQ(quest().context().cursor, StrCache(c.cursor)) << c.zone;
        }

        // A shelf thing's caption is its record's description.
        quest().unselect_thing();
        click("zoom1_zone");
        point("glue");
        EXPECT_EQ(quest().context().cursor, StrCache("take"));
        // The caption comes from the glue record's description.
        EXPECT_EQ(quest().pointed_caption(), "desc of glue");
    });
}

TEST_F(HomeTest, ThePeopleAndFurnitureAreNeverGlinted)
{
    in_play([&] {
        play({{"sham_task5", 1}, {"grandfather", 1}, {"mother", 1}});
        QDGetGlintZones query;
        // The query fills its zone list with the zones the script lets glint.
        quest().process(20, &query);
        std::vector<std::string> names;
        for (QuestZone* zone : query.zones)
            names.push_back(zone->name());
        // The grandfather, mother, father, bedside table and big radio are all absent, though they
        // are clickable here.
        EXPECT_EQ(names, (std::vector<std::string>{"table", "goldset1", "door1_zone", "door2_zone", "door3_zone",
                                                   "spicery1", "spicery2", "spicery3", "spicery4", "milkbottle"}));
    });
}


// Asked on every pointer move: through the home's block and its global
// block, the query builds nothing on the heap.
TEST_F(HomeTest, ThePointersQueryAllocatesNothing)
{
    // The count is the heap allocations made while the pointer query runs over the father's zone.
    in_play([&] {
        play();
        EXPECT_EQ(allocations_pointing_at("father_zone"), 0);
    });
}

} // namespace
} // namespace testing
} // namespace vek
