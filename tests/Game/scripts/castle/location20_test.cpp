// Location 20 as the player meets it: the illusion and the moth potion that
// breaks it, the gold set pieces, the blackface's fight, the portrait, the
// liana cut with the scissors and the coins behind it, and the door to
// location 24; the cursors of its zones, the passage on build and what the
// room answers about work left.
#include "castlefixture.h"

#include "Game/scripts/castle/castle.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vek {
namespace testing {
namespace {

using Strings = std::vector<std::string>;

// Fixture that records, per test, the ambient sample names and gold amounts that the quest signals
// emit; the tests compare these vectors against exact expected lists, so anything recorded twice
// or missed fails them.
class Location20Test : public CastleFixture {
protected:
    // Listeners are attached at construction, so tests that never call play still record ambients
    // and gold.
    Location20Test() { listen_sounds(); }
    ~Location20Test() override
    {
        // The disconnect runs only while a GameData instance still exists; otherwise the
        // destructor does nothing.
        if (GameData::instance())
            quest().m_gold_given.disconnect(this);
    }

    // The ambient samples and the gold given, from now on.
    void listen_sounds()
    {
        // Disconnecting before connecting keeps one connection per signal even when listen_sounds
        // runs a second time, as it does inside play, so each sample or amount is pushed once
        // rather than twice.
        quest().m_ambient_changed.disconnect(this);
        quest().m_gold_given.disconnect(this);
        // Only the sample's name string is kept, for example "sound/ambient/castle.ogg", so
        // expectations compare plain strings.
        quest().m_ambient_changed.connect([this](ResHandle<Sample> s) { ambients.push_back(s.id().m_name.str()); },
                                          this);
        quest().m_gold_given.connect([this](int amount, SharedPtr<Sprite>) { gold.push_back(amount); }, this);
    }

    // Sets every zone listed by location20_zones() to state 2 and ignores its default, so each
    // zone starts in the state that the other tests treat as clickable.
    void activate_all()
    {
        for (const auto& [zone, default_state] : location20_zones())
            set("quest.20." + zone + ".state", 2);
    }

    // Ambient sample names in the order the signal delivered them; tests clear it before the step
    // they check.
    std::vector<std::string> ambients;
    // Gold amounts in arrival order, for example {300} after the coins behind the liana.
    std::vector<int> gold;
};

TEST_F(Location20Test, TheRoomPlaysThroughFromTheIllusionToTheDoor)
{
    play([&] {
        listen_sounds();
        // Each play run starts from a fresh game, and the take_said that follows drains new_game's
        // talk so that only the entry's own line is compared.
        new_game();
        take_said();
        enter20(true);
        EXPECT_EQ(take_said(), Strings{"loc20_enter"});
        EXPECT_EQ(ambients, Strings{"sound/ambient/hallucination.ogg"});
        EXPECT_EQ(scene_var("illusion_f"), 1);
        leave();
        enter20(true);
        // A second entry says nothing, so the entry talk is tied to the first visit only.
        EXPECT_EQ(take_said(), Strings{}) << "only the first entry is told";
        EXPECT_EQ(tag("quest.20.tag6"), 1);

        // Under the illusion only the illusion answers.
        click("illusion");
        EXPECT_EQ(take_said(), Strings{"loc20_click_illusion"});
        set("quest.sham_task5", 1);
        click("illusion");
        EXPECT_EQ(take_said(), Strings{"loc20_click_illusion2"});
        // While the illusion holds, the door and a gold piece answer with no talk and no pickup,
        // so the goldset count stays 0.
        click("door");
        click("goldset2");
        EXPECT_EQ(take_said(), Strings{});
        EXPECT_EQ(count_of("goldset"), 0);

        // The potion breaks it: the castle's own ambient at once.
        give("mothpotion");
        // The task is added first so the potion use can be shown to remove it.
        m_profile.add_task(StrCache("use_potion"));
        // The ambient list and the sound queue are emptied so that only the potion's effects are
        // compared: one "spill" sound and the castle ambient.
        ambients.clear();
        take_sounds();
        use("mothpotion", "illusion");
        EXPECT_EQ(take_sounds(), Strings{"spill"});
        EXPECT_EQ(ambients, Strings{"sound/ambient/castle.ogg"});
        EXPECT_EQ(count_of("mothpotion"), 0);
        EXPECT_FALSE(has_task("use_potion"));
        EXPECT_EQ(scene_var("illusion_f"), 0);
        EXPECT_EQ(map_var("illusion_f"), 0);
        // After the potion the illusion goes to 1, seven zones to 2, and five stay at 1: goldset1
        // and portrait_q until the blackface is won, goldset3 and coins until the liana is cut,
        // and doors_open until the door is unlocked.
        EXPECT_EQ(state20("illusion"), 1);
        for (const char* zone : {"door", "portrait", "goldset2", "goldset4", "goldset5", "blackface", "liana"})
            EXPECT_EQ(state20(zone), 2) << zone;
        for (const char* zone : {"goldset1", "portrait_q", "goldset3", "coins", "doors_open"})
            EXPECT_EQ(state20(zone), 1) << zone;
        EXPECT_EQ(tag("quest.sham_task5"), 2);
        // The way from 7 into 20 is connected, but 20 to 24 stays closed until the right key opens
        // the door.
        EXPECT_TRUE(connected(7, 20));
        EXPECT_FALSE(connected(20, 24));

        for (const char* piece : {"goldset2", "goldset4", "goldset5"})
            click(piece);
        EXPECT_EQ(count_of("goldset"), 3);

        // The blackface: lost, then won.
        click("blackface");
        EXPECT_EQ(take_said(), Strings{"loc20_click_blackface"});
        EXPECT_EQ(missions, std::vector<int>{2001});
        // Result 4 is treated as a loss: the fail line is said, tag13 stays 0 and the blackface
        // stays clickable at state 2.
        quest().on_mission_complete(2001, 4);
        EXPECT_EQ(take_said(), Strings{"common_fight_blackface_fail"});
        EXPECT_EQ(tag("quest.20.tag13"), 0);
        EXPECT_EQ(state20("blackface"), 2);
        click("blackface");
        // The second click starts mission 2001 again, so the list holds it twice.
        EXPECT_EQ(missions, (std::vector<int>{2001, 2001}));
        // Result 5 is the win: tag13 goes to 1, the blackface goes inert and both goldset1 and
        // portrait_q become clickable, which raises the goldset count from 3 to 4.
        quest().on_mission_complete(2001, 5);
        EXPECT_EQ(tag("quest.20.tag13"), 1);
        EXPECT_EQ(state20("blackface"), 1);
        EXPECT_EQ(scene_var("blackface_f"), 1);
        EXPECT_EQ(state20("goldset1"), 2);
        EXPECT_EQ(state20("portrait_q"), 2);
        click("goldset1");
        EXPECT_EQ(count_of("goldset"), 4);
        take_said();
        click("portrait_q");
        EXPECT_EQ(take_said(), Strings{"loc20_click_portrait_q"});

        // The portrait comes off the wall once the queen asked for it.
        click("portrait");
        EXPECT_EQ(take_said(), Strings{"loc20_click_portrait"});
        EXPECT_EQ(count_of("portrait"), 0);
        set("quest.queen_task3", 1);
        m_profile.add_task(StrCache("find_portrait"));
        take_sounds();
        click("portrait");
        EXPECT_EQ(take_sounds(), (Strings{"tear_paper", "take_thing"}));
        EXPECT_EQ(take_said(), Strings{});
        EXPECT_EQ(count_of("portrait"), 1);
        EXPECT_EQ(state20("portrait"), 0);
        EXPECT_EQ(scene_var("picture_f"), 1);
        EXPECT_FALSE(has_task("find_portrait"));

        // The liana: the piece behind it at once, then the coins.
        give("scissors");
        // The scissors start mission 2000, and tag18 stays 0 until that mission is won.
        use("scissors", "liana");
        EXPECT_EQ(missions.back(), 2000);
        EXPECT_EQ(tag("quest.20.tag18"), 0);
        // The win keeps the scissors (count stays 1), counts one scissors use, takes the goldset3
        // piece straight away (count 5) and sets coins to state 2.
        quest().on_mission_complete(2000, 5);
        EXPECT_EQ(take_sounds(), (Strings{"scissors3", "take_thing"}));
        EXPECT_EQ(tag("quest.use_scissors_count"), 1);
        EXPECT_EQ(count_of("scissors"), 1);
        EXPECT_EQ(count_of("goldset"), 5);
        EXPECT_EQ(state20("goldset3"), 0);
        EXPECT_EQ(state20("liana"), 1);
        EXPECT_EQ(scene_var("liana_f"), 1);
        EXPECT_EQ(state20("coins"), 2);
        // The coins give 300 gold, recorded through m_gold_given, and the zone drops to 0.
        click("coins");
        EXPECT_EQ(gold, std::vector<int>{300});
        EXPECT_EQ(state20("coins"), 0);

        // The door: the wrong key, then the right one.
        give("chestkey");
        take_said();
        take_sounds();
        // The chest key is refused with the wrong-key line and "unlock_fail"; only the doorkey
        // opens the door and is used up.
        use("chestkey", "door");
        EXPECT_EQ(take_said(), Strings{"common_use_wrong_key"});
        EXPECT_EQ(take_sounds(), Strings{"unlock_fail"});
        give("doorkey");
        use("doorkey", "door");
        EXPECT_EQ(take_sounds(), Strings{"unlock_door"});
        EXPECT_EQ(count_of("doorkey"), 0);
        EXPECT_EQ(scene_var("door_f"), 1);
        EXPECT_EQ(state20("door"), 1);
        EXPECT_EQ(state20("doors_open"), 2);
        EXPECT_TRUE(connected(20, 24));
        // Ten tags are expected at 1 once the whole room has been played.
        for (int n : {1, 2, 3, 4, 5, 12, 13, 15, 17, 18})
            EXPECT_EQ(tag("quest.20.tag" + std::to_string(n)), 1) << n;
        EXPECT_TRUE(quest().is_location_usable(20, -1, false)) << "the passage, while 24 is unseen";

        // On to location 24, every time.
        click("doors_open");
        // Clicking doors_open twice moves to 24 both times, so the moves list holds 24 twice.
        click("doors_open");
        EXPECT_EQ(moves, (std::vector<int>{24, 24}));
    });
}

TEST_F(Location20Test, EachZoneShowsItsCursorByTheHeldThingAndTheQueensTask)
{
    // One row per check: the zone pointed at, the thing held (empty for none), the value of
    // quest.queen_task3 set before the check, and the cursor expected.
    struct Case {
        const char* zone;
        const char* held;
        int queen_task3;
        const char* cursor;
    };
    // For the portrait, the task value decides the cursor: 0 gives "action", while 1 and 2 give
    // "take"; holding scissors at 1 still gives "action".
    const Case cases[] = {
        {"goldset1", "", 0, "take"},        {"goldset5", "scissors", 0, "action"},
        {"coins", "", 0, "take"},           {"liana", "scissors", 0, "mission"},
        {"liana", "", 0, "action"},         {"liana", "doorkey", 0, "action"},
        {"blackface", "", 0, "mission"},    {"blackface", "scissors", 0, "action"},
        {"portrait", "", 0, "action"},      {"portrait", "", 1, "take"},
        {"portrait", "", 2, "take"},        {"portrait", "scissors", 1, "action"},
        {"doors_open", "", 0, "move"},      {"doors_open", "scissors", 0, "action"},
        {"door", "", 0, "action"},          {"illusion", "", 0, "action"},
        {"portrait_q", "", 0, "action"},
    };
    new_game();
    // Both things are given so that rows holding either one can select it.
    for (const char* thing : {"scissors", "doorkey"})
        give(thing);
    activate_all();
    // Open, so that the passage stays active on build.
    set("quest.way20to24", 1);
    enter20();
    // The queen's task is set again for each row, so every row sees its own value rather than the
    // previous row's.
    for (const Case& c : cases) {
        set("quest.queen_task3", c.queen_task3);
        EXPECT_EQ(cursor_over(c.zone, c.held), c.cursor)
            << c.zone << " holding " << c.held << " at " << c.queen_task3;
    }
}

// A click on the portrait answers only at the queen's task 0 and 1.
TEST_F(Location20Test, ThePortraitAnswersByTheQueensTask)
{
    // The order 0, 2, 1 matters: at 1 the click takes the portrait and sets its zone to 0, so this
    // row has to come last or the rows after it would click an inert zone.
    const std::pair<int, Strings> cases[] = {
        {0, {"loc20_click_portrait"}},
        {2, {}},
        {1, {}},
    };
    new_game();
    activate_all();
    enter20();
    for (const auto& [queen_task3, talks] : cases) {
        SCOPED_TRACE(queen_task3);
        set("quest.queen_task3", queen_task3);
        take_said();
        click("portrait");
        EXPECT_EQ(take_said(), talks);
        // Only task value 1 leaves a portrait in the knapsack; at 0 the click only talks and at 2
        // it does nothing.
        EXPECT_EQ(count_of("portrait"), queen_task3 == 1 ? 1 : 0);
    }
}

// The passage closes for good on a build that finds location 24 closed.
TEST_F(Location20Test, ThePassageOnBuildFollowsLocation24)
{
    // Each row names the case, says whether quest.way20to24 is open, whether location 24 counts as
    // seen, and gives the doors_open state expected after each build.
    struct Case {
        const char* name;
        bool way_open;
        bool seen;
        int state;
    };
    const Case cases[] = {
        {"reachable and unseen", true, false, 2},
        {"the way closed", false, false, 1},
        {"seen with nothing left to do", true, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new game for each row, and doors_open is forced to 2 before the first build so the
        // build alone decides whether it drops to 1.
        new_game();
        set("quest.20.doors_open.state", 2);
        set("quest.way20to24", c.way_open ? 1 : 0);
        if (c.seen) {
            // "Seen" here means 24 is in the visited map and all of its tags 0 through 27 are set,
            // so 24 has nothing left to do.
            m_profile.m_visited[24] = 1;
            for (int n = 0; n <= 27; ++n)
                set("quest.24.tag" + std::to_string(n), 1);
        }
        enter20();
        EXPECT_EQ(state20("doors_open"), c.state);
        // The second build reopens the way and forgets the visit; the state still matches the
        // first build's, so a 1 is never raised back to 2.
        leave();
        m_profile.m_visited.erase(24);
        set("quest.way20to24", 1);
        enter20();
        EXPECT_EQ(state20("doors_open"), c.state) << "never opened again by a build";
        leave();
    }
}

TEST_F(Location20Test, WorkLeftCountsPendingStepsAndHintsOnlyTheEnabledOnes)
{
    struct Case {
        const char* name;
        // Each setup runs after new_game, and the two flags give the expected answers for
        // is_location_usable with its last argument false and true.
        std::function<void()> setup;
        bool usable;
        bool hinted;
    };
    // Sets every tag of the room's work except tag12 and marks 24 visited, so only the portrait's
    // step (tag12) is left.
    const auto done_but_portrait = [this] {
        for (int n : {0, 1, 2, 3, 4, 5, 13, 15, 17, 18})
            set("quest.20.tag" + std::to_string(n), 1);
        m_profile.m_visited[24] = 1;
    };
    // Under the illusion the room has work but no hint; the hint appears once the moth potion is
    // held. The portrait row is hinted only after the queen asks and its zone is at 2, and the
    // room has no work at all once tag12 is set.
    const Case cases[] = {
        {"under the illusion", [] {}, true, false},
        {"with the potion", [this] { give("mothpotion"); }, true, true},
        {"the portrait before the queen asks", done_but_portrait, true, false},
        {"the portrait once she asked",
         [&] {
             done_but_portrait();
             set("quest.queen_task3", 1);
             set("quest.20.portrait.state", 2);
         },
         true, true},
        {"all done",
         [&] {
             done_but_portrait();
             set("quest.20.tag12", 1);
         },
         false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        new_game();
        c.setup();
        EXPECT_EQ(quest().is_location_usable(20, -1, false), c.usable);
        EXPECT_EQ(quest().is_location_usable(20, -1, true), c.hinted);
    }
}

class Location20MissionRoomTest : public CastleFixture {
protected:
    // Builds the fixture with own_missions, which changes what the passage's cursor shows.
    Location20MissionRoomTest() : CastleFixture(own_missions) {}
};

TEST_F(Location20MissionRoomTest, ThePassageShowsLocation24sMissionUntilItIsSeen)
{
    new_game();
    set("quest.20.doors_open.state", 2);
    set("quest.way20to24", 1);
    // With 24 unseen and the way open, the passage shows "mission_move" instead of a plain "move".
    enter20();
    EXPECT_EQ(cursor_over("doors_open", ""), "mission_move");
    leave();
    m_profile.m_visited[24] = 1;
    set("quest.20.doors_open.state", 2);
    enter20();
    set("quest.20.doors_open.state", 2);
    EXPECT_EQ(cursor_over("doors_open", ""), "move");
}

} // namespace
} // namespace testing
} // namespace vek
