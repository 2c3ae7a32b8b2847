// Location 1 as the player meets it: wood, the snow heap's game, the bag's
// close-up, the troll and the tambourine's fight, and the cursors the block
// puts on its zones.
#include "outsidefixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace vek {
namespace testing {
namespace {

using Strings = std::vector<std::string>;

class Location1Test : public OutsideFixture {};

TEST_F(Location1Test, TheMainChainOpensTheWayToTheCatacombs)
{
    play([&] {
        new_game();
        quest().on_map_enter();
        said();
        enter_location1();
        EXPECT_EQ(heard(), Strings{"demon_alert"});
        EXPECT_EQ(zone_state("zoom1_zone"), 1);
        EXPECT_EQ(zone_state("pass10"), 1);

        click("stick1");
        click("stick2");
        EXPECT_EQ(count_of("wood"), 2);
        EXPECT_EQ(zone_state("stick1"), 0);
        EXPECT_EQ(zone_state("stick2"), 0);
        EXPECT_EQ(heard(), (Strings{"take_thing", "take_thing"}));

        // The snow heap's game: started by the click, its win uncovers the
        // bag.
        click("snowheap");
        EXPECT_EQ(said(), Strings{"loc1_click_snowheap"});
        EXPECT_EQ(missions, std::vector<int>{101});
        EXPECT_EQ(tag("quest.1.tag7"), 0);
        quest().on_mission_complete(101, 5);
        EXPECT_EQ(said(), Strings{"loc1_bag"});
        EXPECT_EQ(tag("quest.1.tag7"), 1);
        EXPECT_EQ(zone_state("snowheap"), 1);
        EXPECT_EQ(tag("quest.1.zoom1_aviable"), 1);
        EXPECT_EQ(scene_var("zoom1_aviable"), 1);
        EXPECT_EQ(zone_state("zoom1_zone"), 2);

        // The bag's close-up: the breakfast, then the photo, after which
        // the empty view closes by itself.
        click("zoom1_zone");
        EXPECT_EQ(heard(), Strings{"inspect_bag"});
        EXPECT_EQ(tag("quest.1.zoom1_active"), 1);
        EXPECT_EQ(scene_var("zoom1_active"), 1);
        click("breakfast");
        EXPECT_EQ(count_of("breakfast"), 1);
        EXPECT_EQ(tag("quest.1.zoom1_active"), 1) << "the photo is still there";
        click("photo");
        EXPECT_EQ(count_of("photo"), 1);
        EXPECT_TRUE(has_task("photo"));
        EXPECT_EQ(said(), Strings{"loc1_take_photo"});
        EXPECT_EQ(tag("quest.1.zoom1_active"), 0);
        EXPECT_EQ(scene_var("zoom1_active"), 0);
        EXPECT_EQ(zone_state("zoom1_zone"), 1) << "nothing is left in the bag";

        // The first word with the troll, then the ordinary remarks.
        click("troll");
        EXPECT_EQ(said(), Strings{"loc1_click_troll"});
        EXPECT_TRUE(has_task("catacombs"));
        heard();
        click("troll");
        EXPECT_EQ(said(), Strings{"common_click_mountain_spirit"});
        EXPECT_EQ(heard(), Strings{"demon_alert"});
        give("tambourine");
        click("troll");
        EXPECT_EQ(said(), Strings{"loc1_need_tambourine"});

        // The tambourine's fight: lost, then started again and won.
        use("tambourine", "troll");
        EXPECT_EQ(heard(), (Strings{"select_thing", "play_tambourine"}));
        EXPECT_EQ(said(), Strings{"common_use_tambourine_mountain_spirit"});
        EXPECT_EQ(missions, (std::vector<int>{101, 100}));
        quest().on_mission_complete(100, 4);
        EXPECT_EQ(said(), Strings{"common_fight_mountain_spirit_fail"});
        EXPECT_EQ(zone_state("troll"), 2);
        EXPECT_EQ(tag("quest.1.monster"), 0);
        use("tambourine", "troll");
        EXPECT_EQ(missions, (std::vector<int>{101, 100, 100}));
        said();
        EXPECT_FALSE(quest().rooms_connected(1, 10));
        quest().on_mission_complete(100, 5);
        EXPECT_EQ(said(), Strings{"loc1_remove_troll"});
        EXPECT_EQ(tag("quest.1.monster"), 1);
        EXPECT_EQ(scene_var("troll"), 1);
        EXPECT_EQ(zone_state("troll"), 1);
        EXPECT_EQ(zone_state("pass10"), 2);
        for (const char* flag : {"quest.way1to10", "quest.caves_back_f", "quest.spirit_1_f"})
            EXPECT_EQ(tag(flag), 1) << flag;
        EXPECT_EQ(map_var("caves_back_f"), 1);
        EXPECT_EQ(map_var("spirit_1_f"), 1);
        EXPECT_TRUE(quest().rooms_connected(1, 10));
        EXPECT_EQ(m_profile.m_tokens.count(StrCache("heal")), 1u);
        const Strings all = talk_ids();
        EXPECT_EQ(std::find(all.begin(), all.end(), "common_new_token"), all.end()) << "no token talk";
        EXPECT_EQ(tag("quest.1.tag9"), 1);

        // The passage leads on.
        std::vector<int> changes;
        quest().m_change_location.connect([&](int to) { changes.push_back(to); }, this);
        click("pass10");
        quest().m_change_location.disconnect(this);
        EXPECT_EQ(changes, std::vector<int>{10});
    });
}

// The first troll click ends the outside's run for that click: the
// remark of the next trigger does not answer it.
TEST_F(Location1Test, TheFirstTrollClickOnlyGreetsWhateverTheKnapsackHolds)
{
    play([&] {
        new_game();
        give("tambourine");
        enter_location1();
        said();
        click("troll");
        EXPECT_EQ(said(), Strings{"loc1_click_troll"});
        EXPECT_EQ(tag("quest.1.tag5"), 1);
        EXPECT_EQ(tag("quest.1.tag6"), 0);
        click("troll");
        EXPECT_EQ(said(), Strings{"loc1_need_tambourine"});
    });
}

TEST_F(Location1Test, TheBreakfastOnTheTrollIsOnlyARemark)
{
    play([&] {
        new_game();
        give("breakfast");
        enter_location1();
        said();
        use("breakfast", "troll");
        EXPECT_EQ(said(), Strings{"common_use_breakfask_troll"});
        EXPECT_EQ(count_of("breakfast"), 1);
        EXPECT_TRUE(missions.empty());
    });
}

// The close-up closes through its close zone, through leaving, or by
// itself once empty; a click that takes nothing leaves it open.
TEST_F(Location1Test, TheBagClosesByItsZoneByLeavingAndWhenEmpty)
{
    play([&] {
        new_game();
        set_tag("quest.1.zoom1_aviable", 1);
        set_tag("quest.1.zoom1_zone.state", 2);
        enter_location1();
        EXPECT_EQ(zone_state("zoom1_zone"), 2);

        click("zoom1_zone");
        ASSERT_EQ(tag("quest.1.zoom1_active"), 1);
        // A click on nothing: the breakfast and photo are still there.
        quest().on_mouse_move({1000.0f, 1000.0f});
        quest().on_click();
        EXPECT_EQ(tag("quest.1.zoom1_active"), 1);
        EXPECT_EQ(tag("quest.1.tag15"), 1);

        click("zoom1_close");
        EXPECT_EQ(tag("quest.1.zoom1_active"), 0);
        EXPECT_EQ(zone_state("zoom1_zone"), 2) << "the bag still has things";

        click("zoom1_zone");
        ASSERT_EQ(tag("quest.1.zoom1_active"), 1);
        quest().on_location_leave();
        EXPECT_EQ(tag("quest.1.zoom1_active"), 0);

        // With the close-up open, taking the last thing closes it.
        enter_location1();
        click("zoom1_zone");
        click("breakfast");
        EXPECT_EQ(tag("quest.1.zoom1_active"), 1);
        const std::int64_t before = now();
        click("photo");
        EXPECT_EQ(tag("quest.1.zoom1_active"), 0);
        EXPECT_GE(now() - before, 1500);
        EXPECT_EQ(zone_state("zoom1_zone"), 1);
    });
}

// The close zone is the view's hinted step only once nothing else is left
// in it, and it never glints.
TEST_F(Location1Test, TheCloseZoneIsHintedOnlyInAnEmptyViewAndNeverGlints)
{
    new_game();
    set_tag("quest.1.zoom1_active", 1);
    build_location1();
    std::multimap<int, std::string> hints;
    quest().collect_hints(hints);
    EXPECT_EQ(hints.count(1), 2u);
    for (const auto& [at, hint] : hints)
        EXPECT_NE(hint, "*zoom1_close") << at;
    QDGetGlintZones glints;
    quest().process(20, &glints);
    Strings glinting;
    for (QuestZone* zone : glints.zones)
        glinting.push_back(zone->name());
    EXPECT_EQ(glinting, (Strings{"breakfast", "photo"}));

    set_tag("quest.1.breakfast.state", 0);
    set_tag("quest.1.tag11", 1);
    set_tag("quest.1.photo.state", 0);
    set_tag("quest.1.tag12", 1);
    quest().collect_hints(hints);
    EXPECT_EQ(hints, (std::multimap<int, std::string>{{1, "*zoom1_close"}}));
    EXPECT_FALSE(quest().is_location_usable(1, 1, false));
}

TEST_F(Location1Test, EachZoneShowsItsCursorForWhatIsHeld)
{
    struct Case {
        const char* zone;
        const char* held;
        const char* cursor;
    };
    const Case main_view[] = {
        {"zoom1_zone", "", "zoom"},          {"zoom1_zone", "wood", "action"}, {"troll", "", "action"},
        {"troll", "tambourine", "mission"},  {"troll", "breakfast", "action"}, {"stick1", "", "take"},
        {"stick2", "wood", "action"},        {"pass10", "", "mission_move"},   {"pass10", "map", "action"},
        {"snowheap", "", "mission"},         {"snowheap", "wood", "action"},
    };
    const Case closeup[] = {
        {"zoom1_close", "", "default"}, {"zoom1_close", "wood", "action"}, {"breakfast", "", "take"},
        {"photo", "", "take"},          {"photo", "map", "action"},
    };
    new_game();
    for (const char* thing : {"wood", "tambourine", "breakfast", "map"})
        give(thing);
    // The bag uncovered, the troll gone and the way to the catacombs open.
    set_tag("quest.1.zoom1_aviable", 1);
    set_tag("quest.1.pass10.state", 2);
    set_tag("quest.way1to10", 1);
    quest().mark_location_visited(1);
    auto check = [&](const Case& c) {
        SCOPED_TRACE(std::string(c.zone) + " holding '" + c.held + "'");
        quest().select_thing(StrCache(c.held));
        point(c.zone);
        EXPECT_STREQ(quest().context().cursor.c_str(), c.cursor);
    };
    build_location1();
    for (const Case& c : main_view)
        check(c);
    // The catacombs once visited are a plain move.
    quest().mark_location_visited(10);
    check({"pass10", "", "move"});

    // Leaving closes the close-up: it is opened anew for the next build.
    quest().on_location_leave();
    set_tag("quest.1.zoom1_active", 1);
    build_location1();
    for (const Case& c : closeup)
        check(c);
}

// The bag's zone follows its own close-up's tag, found by its full name,
// and not another location's tag of the same short name.
TEST_F(Location1Test, TheBagZoneFollowsItsOwnCloseUpTagOnly)
{
    new_game();
    set_tag("quest.1.zoom1_aviable", 1);
    build_location1();
    ASSERT_EQ(zone_state("zoom1_zone"), 2);
    set_tag("quest.1.zoom1_zone.state", 1);
    QuestTag other("quest.2", "zoom1_active", 0);
    quest().set_tag(other, 1);
    EXPECT_EQ(zone_state("zoom1_zone"), 1);
    QuestTag same_name("quest.1", "zoom1_active", 0);
    quest().set_tag(same_name, 1);
    EXPECT_EQ(zone_state("zoom1_zone"), 2);
}

// The close-up's things are named by their descriptions in the game data.
TEST_F(Location1Test, TheBagsThingsAreCaptionedByTheirDescriptions)
{
    new_game();
    set_tag("quest.1.zoom1_active", 1);
    build_location1();
    for (const char* zone : {"breakfast", "photo"}) {
        point(zone);
        EXPECT_EQ(quest().pointed_caption(), std::string("the ") + zone);
    }
    point("zoom1_close");
    EXPECT_EQ(quest().pointed_caption(), "{#zones.close}");
}

// An event of the queries reaches the zones but no trigger.
TEST_F(Location1Test, APointerQueryTakesNothing)
{
    new_game();
    build_location1();
    point("stick1");
    QDGetPointedZone query(StrCache("default"), quest().context().point);
    quest().process(19, &query);
    EXPECT_EQ(count_of("wood"), 0);
    EXPECT_EQ(zone_state("stick1"), 2);
    EXPECT_EQ(tag("quest.1.tag0"), 0);
}

// The passage opened by the win stays open on a later build only while the
// catacombs can be entered.
TEST_F(Location1Test, TheOpenPassageIsCheckedAgainOnEachBuild)
{
    new_game();
    set_tag("quest.1.pass10.state", 2);
    build_location1();
    EXPECT_EQ(zone_state("pass10"), 1) << "the way to 10 is closed";

    set_tag("quest.1.pass10.state", 2);
    set_tag("quest.way1to10", 1);
    quest().mark_location_visited(1);
    build_location1();
    EXPECT_EQ(zone_state("pass10"), 2);
}

} // namespace
} // namespace testing
} // namespace vek
