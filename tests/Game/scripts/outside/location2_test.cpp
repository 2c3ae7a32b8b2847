// Location 2 as the player meets it: the gloom and the morok's errand, the
// staff's game, the strange stone and its spirit with the two counters it
// shares with the other stone, the door key, the wood remark and the
// cursors the block puts on its zones.
#include "outsidefixture.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace vek {
namespace testing {
namespace {

using Strings = std::vector<std::string>;

class Location2Test : public OutsideFixture {
protected:
    int zone2(const char* zone) { return zone_state(2, zone); }
};

TEST_F(Location2Test, TheMainChainFromTheGloomToTheDoorKey)
{
    play([&] {
        new_game();
        quest().add_task(StrCache("go_to_2"));
        quest().add_task(StrCache("destroy_gloom"));
        set_tag("quest.global_snow", 1);
        enter_location2();
        EXPECT_EQ(scene_var("snow"), 1);
        EXPECT_FALSE(has_task("go_to_2"));
        EXPECT_TRUE(has_task("gloom"));
        said();

        // The morok sends the player to the shaman: the talk, then the
        // errand, once.
        click("morok_zone");
        EXPECT_EQ(said(), Strings{"loc2_click_morok"});
        EXPECT_FALSE(has_task("gloom"));
        EXPECT_TRUE(has_task("goto_shaman"));
        EXPECT_EQ(tag("quest.way8to_shaman"), 1);
        EXPECT_TRUE(quest().rooms_connected(8, 90));
        EXPECT_EQ(tag("quest.2.tag10"), 1);
        quest().remove_task(StrCache("goto_shaman"));
        click("morok_zone");
        EXPECT_EQ(said(), Strings{"loc2_click_morok"});
        EXPECT_FALSE(has_task("goto_shaman")) << "the errand is given once";

        // With the staff: a remark on the click, the game on its use.
        give("staff");
        click("morok_zone");
        EXPECT_EQ(said(), Strings{"common_need_staff"});
        use("staff", "morok_zone");
        EXPECT_EQ(said(), Strings{});
        EXPECT_EQ(missions, std::vector<int>{201});
        quest().on_mission_complete(201, 4);
        EXPECT_EQ(tag("quest.2.morok"), 0);
        EXPECT_EQ(zone2("morok_zone"), 2);
        EXPECT_EQ(tag("quest.2.tag14"), 0);
        use("staff", "morok_zone");
        EXPECT_EQ(missions, (std::vector<int>{201, 201}));
        quest().on_mission_complete(201, 5);
        EXPECT_EQ(said(), (Strings{"loc2_dispel_gloom", "common_leave_room"}));
        EXPECT_FALSE(has_task("destroy_gloom"));
        EXPECT_EQ(tag("quest.2.morok"), 1);
        EXPECT_EQ(scene_var("morok"), 1);
        EXPECT_EQ(zone2("morok_zone"), 1);
        EXPECT_EQ(tag("quest.way2to5"), 1);
        EXPECT_EQ(tag("quest.2.tag14"), 1);

        // The sup opens the stone and lets the spirit out.
        click("stone");
        EXPECT_EQ(said(), Strings{"loc2_click_stone"});
        give("sup");
        heard();
        const std::int64_t opened = now();
        use("sup", "stone");
        EXPECT_GE(now() - opened, 4000) << "the spill and the spirit's coming";
        EXPECT_EQ(heard(), (Strings{"select_thing", "spill", "demon_alert"}));
        EXPECT_EQ(said(), Strings{"common_stone_mountain_spirit_met"});
        EXPECT_EQ(tag("quest.open_spirit_stones_count"), 1);
        EXPECT_EQ(count_of("sup"), 1) << "the other stone still needs it";
        EXPECT_EQ(tag("quest.2.demon"), 1);
        EXPECT_EQ(scene_var("demon"), 1);
        EXPECT_EQ(map_var("stone_2_f"), 1);
        EXPECT_EQ(zone2("stone"), 1);
        EXPECT_EQ(zone2("troll"), 2);

        // The spirit: a remark, then the tambourine's game lost and won.
        click("troll");
        EXPECT_EQ(heard(), Strings{"demon_alert"});
        EXPECT_EQ(said(), Strings{"common_click_mountain_spirit"});
        give("tambourine");
        use("tambourine", "troll");
        EXPECT_EQ(heard(), (Strings{"select_thing", "play_tambourine"}));
        EXPECT_EQ(said(), Strings{"common_use_tambourine_mountain_spirit"});
        EXPECT_EQ(missions, (std::vector<int>{201, 201, 200}));
        quest().on_mission_complete(200, 4);
        EXPECT_EQ(said(), Strings{"common_fight_mountain_spirit_fail"});
        EXPECT_EQ(zone2("troll"), 2);
        EXPECT_EQ(tag("quest.2.demon"), 1);
        use("tambourine", "troll");
        said();
        quest().on_mission_complete(200, 5);
        EXPECT_EQ(tag("quest.dispel_spirit_stones_count"), 1);
        EXPECT_EQ(count_of("tambourine"), 1) << "the other spirit still needs it";
        EXPECT_EQ(zone2("troll"), 1);
        EXPECT_EQ(tag("quest.2.demon"), 2);
        EXPECT_EQ(zone2("doorkey"), 2);

        heard();
        click("doorkey");
        EXPECT_EQ(heard(), Strings{"take_thing"});
        EXPECT_EQ(count_of("doorkey"), 1);
        EXPECT_EQ(zone2("doorkey"), 0);
        EXPECT_EQ(tag("quest.2.tag0"), 1);
    });
}

// The seventh piece of wood earns a remark only here, only while the next
// place is unknown, and only at seven.
TEST_F(Location2Test, TheWoodRemarkComesAtSevenInLocationTwoBeforeThreeIsVisited)
{
    struct Case {
        const char* name;
        int before;
        int location;
        bool three_visited;
        bool remark;
    };
    const Case cases[] = {
        {"six to seven here", 6, 2, false, true},
        {"five to six here", 5, 2, false, false},
        {"seven to eight here", 7, 2, false, false},
        {"six to seven elsewhere", 6, 1, false, false},
        {"six to seven with three visited", 6, 2, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        new_game();
        for (int i = 0; i < c.before; ++i)
            give("wood");
        if (c.three_visited)
            quest().mark_location_visited(3);
        if (c.location == 2)
            enter_location2();
        else
            enter_location1();
        said();
        give("wood");
        EXPECT_EQ(said(), c.remark ? Strings{"loc2_wood_complete"} : Strings{});
    }
}

// Gathering the place's sticks: each gives its piece, and the seventh one
// brings the remark.
TEST_F(Location2Test, EachStickGivesItsWood)
{
    new_game();
    give("wood");
    enter_location2();
    said();
    for (const char* stick : {"stick1", "stick2", "stick3", "stick4", "stick5", "stick6"}) {
        click(stick);
        EXPECT_EQ(zone2(stick), 0) << stick;
    }
    EXPECT_EQ(count_of("wood"), 7);
    EXPECT_EQ(said(), Strings{"loc2_wood_complete"});
    for (int n = 1; n <= 6; ++n)
        EXPECT_EQ(tag("quest.2.tag" + std::to_string(n)), 1) << n;
}

// The stone and the spirit share their counters with location 4's: the
// second stone opened takes the sup and ends the task, the second spirit
// driven off takes the tambourine, and only the first stone greets.
TEST_F(Location2Test, TheSecondStoneAndTheSecondSpiritTakeTheirThings)
{
    struct Case {
        const char* name;
        int opened_before;
        bool sup_kept;
        Strings talks;
    };
    const Case stones[] = {
        {"first stone", 0, true, {"common_stone_mountain_spirit_met"}},
        {"after location 4's", 1, false, {}},
    };
    play([&] {
        for (const Case& c : stones) {
            SCOPED_TRACE(c.name);
            new_game();
            quest().add_task(StrCache("spirit_stones"));
            set_tag("quest.open_spirit_stones_count", c.opened_before);
            give("sup");
            enter_location2();
            said();
            use("sup", "stone");
            EXPECT_EQ(count_of("sup"), c.sup_kept ? 1 : 0);
            EXPECT_EQ(has_task("spirit_stones"), c.sup_kept);
            EXPECT_EQ(said(), c.talks);
            EXPECT_EQ(tag("quest.open_spirit_stones_count"), c.opened_before + 1);
        }
        for (int driven_before : {0, 1}) {
            SCOPED_TRACE(driven_before);
            new_game();
            set_tag("quest.dispel_spirit_stones_count", driven_before);
            set_tag("quest.2.troll.state", 2);
            give("tambourine");
            enter_location2();
            use("tambourine", "troll");
            quest().on_mission_complete(200, 5);
            EXPECT_EQ(count_of("tambourine"), driven_before == 0 ? 1 : 0);
            EXPECT_EQ(tag("quest.dispel_spirit_stones_count"), driven_before + 1);
        }
    });
}

TEST_F(Location2Test, EachZoneShowsItsCursorForWhatIsHeld)
{
    struct Case {
        const char* zone;
        const char* held;
        const char* cursor;
    };
    const Case cases[] = {
        {"doorkey", "", "take"},        {"doorkey", "wood", "action"},   {"stone", "", "action"},
        {"troll", "", "action"},        {"troll", "tambourine", "mission"}, {"troll", "staff", "action"},
        {"stick3", "", "take"},         {"stick6", "staff", "action"},   {"morok_zone", "", "action"},
        {"morok_zone", "staff", "mission"}, {"morok_zone", "tambourine", "action"},
    };
    new_game();
    for (const char* thing : {"wood", "tambourine", "staff"})
        give(thing);
    set_tag("quest.2.doorkey.state", 2);
    set_tag("quest.2.troll.state", 2);
    build_location2();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.zone) + " holding '" + c.held + "'");
        EXPECT_EQ(cursor_over(c.zone, c.held), c.cursor);
    }
}

// The morok is found by talking to it: it never glints, and its remarks
// are no step toward completion, while its errand is.
TEST_F(Location2Test, TheMorokNeverGlintsAndOnlyItsErrandIsHinted)
{
    new_game();
    build_location2();
    QDGetGlintZones glints;
    quest().process(20, &glints);
    for (QuestZone* zone : glints.zones)
        EXPECT_NE(zone->name(), "morok_zone");
    std::multimap<int, std::string> hints;
    quest().collect_hints(hints);
    EXPECT_EQ(hints.count(2), 7u) << "the six sticks and the morok's errand";
    give("staff");
    hints.clear();
    quest().collect_hints(hints);
    bool staff_hinted = false;
    for (const auto& [at, hint] : hints)
        staff_hinted = staff_hinted || hint == "!staff *morok_zone";
    EXPECT_TRUE(staff_hinted);
}

} // namespace
} // namespace testing
} // namespace vek
