// Location 7 as the player meets it: the entry's tasks, the gate that does
// not open, the sign, the frozen stairs and the pick's game that opens the
// path up to location 2; the sign and the path checked at each build.
#include "outsidefixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vek {
namespace testing {
namespace {

using Strings = std::vector<std::string>;

class Location7Test : public OutsideFixture {
protected:
    // Reads a zone state of location 7.
    int zone7(const char* zone) { return zone_state(7, zone); }
};

TEST_F(Location7Test, TheMainChainFromTheEntryToMission700Won)
{
    play([&] {
        std::vector<int> changes;
        quest().m_change_location.connect([&](int to) { changes.push_back(to); }, this);
        new_game();
        // goto_castle is added before the first entry, which swaps it for find_path_to_2.
        quest().add_task(StrCache("goto_castle"));
        set_tag("quest.global_snow", 1);
        enter_location7();
        EXPECT_EQ(scene_var("snow"), 1);
        EXPECT_EQ(said(), Strings{"loc7_enter"});
        EXPECT_FALSE(has_task("goto_castle"));
        EXPECT_TRUE(has_task("find_path_to_2"));
        quest().on_location_leave();
        // The task is added again after leaving; the second entry keeps it.
        quest().add_task(StrCache("goto_castle"));
        enter_location7();
        EXPECT_EQ(said(), Strings{});
        EXPECT_TRUE(has_task("goto_castle")) << "the entry's exchange is made once";

        heard();
        // The gate plays gate_fail, gives its remark and stays at 2.
        click("gate");
        EXPECT_EQ(heard(), Strings{"gate_fail"});
        EXPECT_EQ(said(), Strings{"loc7_gate"});
        EXPECT_EQ(zone7("gate"), 2);
        click("sign");
        EXPECT_EQ(said(), Strings{"loc7_sign"});
        // Clicking the ice swaps the find_path_to_2 task for ice.
        click("ice");
        EXPECT_EQ(said(), Strings{"loc7_ice_click"});
        EXPECT_FALSE(has_task("find_path_to_2"));
        EXPECT_TRUE(has_task("ice"));

        // The pick starts the game without a word; a lost game changes
        // nothing.
        give("pick");
        use("pick", "ice");
        EXPECT_EQ(said(), Strings{});
        EXPECT_EQ(missions, std::vector<int>{700});
        quest().on_mission_complete(700, 4);
        EXPECT_EQ(zone7("ice"), 2);
        EXPECT_EQ(tag("quest.7.tag5"), 0);
        // Using the pick again starts a second run of 700.
        use("pick", "ice");
        EXPECT_EQ(missions, (std::vector<int>{700, 700}));
        const std::int64_t won = now();
        // The win takes at least 2200. It books ice_t and tag5, adds go_to_2, sets quest.way2to7,
        // links rooms 2 and 7, makes the ice inert and opens pass2.
        quest().on_mission_complete(700, 5);
        EXPECT_GE(now() - won, 2200);
        EXPECT_EQ(said(), Strings{"loc7_use_ice_pick2"});
        EXPECT_EQ(tag("quest.7.ice_t"), 1);
        EXPECT_EQ(scene_var("ice"), 1);
        EXPECT_FALSE(has_task("ice"));
        EXPECT_FALSE(has_task("find_path_to_2"));
        EXPECT_TRUE(has_task("go_to_2"));
        EXPECT_EQ(tag("quest.way2to7"), 1);
        EXPECT_TRUE(quest().rooms_connected(2, 7));
        EXPECT_EQ(zone7("ice"), 1);
        EXPECT_EQ(zone7("pass2"), 2);
        EXPECT_EQ(tag("quest.7.tag5"), 1);

        EXPECT_EQ(cursor_over("pass2", ""), "mission_move") << "room 2's own game waits";
        click("pass2");
        // Clicking the open path asks for location 2 once.
        EXPECT_EQ(changes, std::vector<int>{2});
        quest().m_change_location.disconnect(this);
    });
}

// The win takes whichever of the two tasks is left.
TEST_F(Location7Test, TheWinRemovesEitherTask)
{
    play([&] {
        // An empty name stands for holding neither task; otherwise the tasks are cleared and only
        // the named one is added.
        for (const char* task : {"find_path_to_2", "ice", ""}) {
            SCOPED_TRACE(task);
            new_game();
            set_tag("quest.7.tag1", 1);
            m_profile.m_tasks.clear();
            if (*task)
                quest().add_task(StrCache(task));
            give("pick");
            enter_location7();
            use("pick", "ice");
            quest().on_mission_complete(700, 5);
            EXPECT_FALSE(has_task("find_path_to_2"));
            EXPECT_FALSE(has_task("ice"));
            EXPECT_TRUE(has_task("go_to_2"));
            // Leaving between cases ends the location before the next new game.
            quest().on_location_leave();
        }
    });
}

// At each build: the sign points the way only until location 2 is known;
// an open path stays open only while location 2 can be entered.
TEST_F(Location7Test, TheSignAndThePathAreCheckedAgainAtEachBuild)
{
    // Each case gives the starting path state, the way2to7 link, the visits, and the sign and path
    // states expected after the build.
    struct Case {
        const char* name;
        int path;
        int link;
        bool two_visited;
        bool seven_visited;
        int sign;
        int path_after;
    };
    const Case cases[] = {
        {"nothing known", 1, 0, false, false, 2, 1},
        {"open, linked, 2 unknown", 2, 1, false, true, 2, 2},
        {"open, not linked", 2, 0, false, true, 2, 1},
        {"open, 2 visited with things to do", 2, 1, true, true, 1, 2},
        {"inert, linked, 2 visited", 1, 1, true, true, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        new_game();
        if (c.two_visited)
            quest().mark_location_visited(2);
        if (c.seven_visited)
            quest().mark_location_visited(7);
        set_tag("quest.way2to7", c.link);
        set_tag("quest.7.pass2.state", c.path);
        // For example, "open, not linked" goes from 2 to 1, and the sign stays at 2 until location
        // 2 is visited.
        build_location7();
        EXPECT_EQ(zone7("sign"), c.sign);
        EXPECT_EQ(zone7("pass2"), c.path_after);
        quest().on_location_leave();
    }
}

TEST_F(Location7Test, EachZoneShowsItsCursorForWhatIsHeld)
{
    struct Case {
        const char* zone;
        const char* held;
        bool two_visited;
        const char* cursor;
    };
    // The ice shows mission only with the pick in hand. pass2 shows mission_move while location 2
    // is unvisited and move after; holding the pick on it gives action.
    const Case cases[] = {
        {"ice", "pick", false, "mission"},  {"ice", "", false, "action"},         {"ice", "wood", false, "action"},
        {"gate", "", false, "action"},      {"pass2", "", false, "mission_move"}, {"pass2", "", true, "move"},
        {"pass2", "pick", false, "action"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.zone) + " holding '" + c.held + "'" + (c.two_visited ? ", 2 visited" : ""));
        new_game();
        give("pick");
        give("wood");
        // Location 7 is marked visited, the link is set and pass2 is at 2 in every case, so the
        // path is open when the pointer is checked.
        quest().mark_location_visited(7);
        if (c.two_visited)
            quest().mark_location_visited(2);
        set_tag("quest.way2to7", 1);
        set_tag("quest.7.pass2.state", 2);
        build_location7();
        EXPECT_EQ(cursor_over(c.zone, c.held), c.cursor);
        quest().on_location_leave();
    }
}

// The gate is told about, not found: it never glints.
TEST_F(Location7Test, TheGateNeverGlints)
{
    new_game();
    build_location7();
    QDGetGlintZones glints;
    quest().process(20, &glints);
    std::vector<std::string> names;
    for (QuestZone* zone : glints.zones)
        names.push_back(zone->name());
    // The glint list must be exactly the sign and then the ice, in that order.
    EXPECT_EQ(names, (std::vector<std::string>{"sign", "ice"}));
}

} // namespace
} // namespace testing
} // namespace vek
