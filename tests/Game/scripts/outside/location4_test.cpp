// Location 4 as the player meets it: the greeting, the wood, the frozen
// climber's game and his matches, the strange stone and its spirit with the
// counters it shares with location 2's, the fight and the grapnel it frees,
// and the cursors the block puts on its zones.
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

class Location4Test : public OutsideFixture {
protected:
    // Reads a zone state of location 4. In these tests 2 is a zone that answers, 1 one left inert,
    // and 0 one that is gone, like a stick or the grapnel once taken.
    int zone4(const char* zone) { return zone_state(4, zone); }
};

TEST_F(Location4Test, TheMainChainFromTheEntryToTheGrapnelTaken)
{
    // The chain runs through play() and reads now() around the timed steps. Bare said() and
    // heard() calls drop earlier output, so each later check sees only what the step in between
    // produced.
    play([&] {
        new_game();
        // The global snow tag is set before the entry, so the build shows the snow; the scene
        // variable checks it.
        set_tag("quest.global_snow", 1);
        enter_location4();
        EXPECT_EQ(scene_var("snow"), 1);
        EXPECT_EQ(said(), Strings{"loc4_enter"});
        // Leaving and entering again shows that the greeting is spoken on the first entry only.
        quest().on_location_leave();
        enter_location4();
        EXPECT_EQ(said(), Strings{}) << "the greeting comes once";

        // One click takes each stick. Its zone drops to 0, the wood count rises by one, and one of
        // quest.4.tag1 to tag4 is booked, so four sticks give four wood and four tags.
        for (const char* stick : {"stick1", "stick2", "stick3", "stick4"}) {
            click(stick);
            EXPECT_EQ(zone4(stick), 0) << stick;
        }
        EXPECT_EQ(count_of("wood"), 4);
        for (int n = 1; n <= 4; ++n)
            EXPECT_EQ(tag("quest.4.tag" + std::to_string(n)), 1) << n;

        // The frozen climber: his game lost changes nothing, won it gives
        // the matches and leaves what is left of him to talk about.
        click("man_frozed");
        EXPECT_EQ(said(), Strings{"loc4_click_man_frozed"});
        // `missions` records each game started; the first click on the body starts 400.
        EXPECT_EQ(missions, std::vector<int>{400});
        // A result of 4 is the lost game. The body stays at 2, no matches are given, and tag6
        // stays unset.
        quest().on_mission_complete(400, 4);
        EXPECT_EQ(zone4("man_frozed"), 2);
        EXPECT_EQ(count_of("matches"), 0);
        EXPECT_EQ(tag("quest.4.tag6"), 0);
        // The second click starts 400 again, so missions later reads 400, 400, 401. The bare calls
        // drop that click's talk and sounds.
        click("man_frozed");
        said();
        heard();
        // The clock is read before the win, so the pauses before the pick and the matches are
        // measured together: at least 1200.
        const std::int64_t opened = now();
        // A result of 5 is the won game. It hands over the matches, books the man tag and tag6,
        // makes the body inert and shows man_opened.
        quest().on_mission_complete(400, 5);
        EXPECT_GE(now() - opened, 1200) << "the pauses before the finds";
        EXPECT_EQ(said(), (Strings{"loc4_use_man_frozed_pick", "loc4_take_matches"}));
        EXPECT_EQ(heard(), (Strings{"inspect_bag", "take_thing"}));
        EXPECT_EQ(count_of("matches"), 1);
        EXPECT_EQ(tag("quest.4.man"), 1);
        EXPECT_EQ(scene_var("man"), 1);
        EXPECT_EQ(zone4("man_frozed"), 1);
        EXPECT_EQ(zone4("man_opened"), 2);
        EXPECT_EQ(tag("quest.4.tag6"), 1);
        click("man_opened");
        EXPECT_EQ(said(), Strings{"loc4_click_man_opened"});

        // The stone, then the spirit that comes out of it.
        click("stone");
        EXPECT_EQ(said(), Strings{"loc4_click_stone"});
        // The sup is given only now, so the stone above was just clicked and remarked on.
        give("sup");
        const std::int64_t poured = now();
        // Pouring takes at least 4000. It speaks the common first-stone remark and then location
        // 4's own. It makes the stone inert, shows the troll at 2 and sets the map mark stone_4_f.
        use("sup", "stone");
        EXPECT_GE(now() - poured, 4000);
        EXPECT_EQ(said(), (Strings{"common_stone_mountain_spirit_met", "loc4_mountain_spirit_met"}));
        EXPECT_EQ(tag("quest.4.demon"), 1);
        EXPECT_EQ(scene_var("demon"), 1);
        EXPECT_EQ(map_var("stone_4_f"), 1);
        EXPECT_EQ(zone4("stone"), 1);
        EXPECT_EQ(zone4("troll"), 2);
        click("troll");
        EXPECT_EQ(said(), Strings{"common_click_mountain_spirit"});

        give("tambourine");
        // The tambourine on the spirit starts mission 401, appended after the two runs of 400.
        use("tambourine", "troll");
        EXPECT_EQ(said(), Strings{"common_use_tambourine_mountain_spirit"});
        EXPECT_EQ(missions, (std::vector<int>{400, 400, 401}));
        // The lost fight leaves the troll at 2 and leaves tag11 unset.
        quest().on_mission_complete(401, 4);
        EXPECT_EQ(said(), Strings{"common_fight_mountain_spirit_fail"});
        EXPECT_EQ(zone4("troll"), 2);
        EXPECT_EQ(tag("quest.4.tag11"), 0);
        EXPECT_EQ(tag("quest.4.tag12"), 1) << "the lost fight's remark is booked, uncounted";
        // The fight is played again and its talk dropped, so only the win's remark is checked.
        use("tambourine", "troll");
        said();
        const std::int64_t won = now();
        // The win takes at least 2300. It makes the troll and man_opened inert, raises the demon
        // tag to 2, books tag11 and shows the grapnel.
        quest().on_mission_complete(401, 5);
        EXPECT_GE(now() - won, 2300);
        EXPECT_EQ(said(), Strings{"loc4_win"});
        EXPECT_EQ(zone4("troll"), 1);
        EXPECT_EQ(zone4("man_opened"), 1);
        EXPECT_EQ(tag("quest.4.demon"), 2);
        EXPECT_EQ(tag("quest.4.tag11"), 1);
        EXPECT_EQ(zone4("grapnel"), 2);

        // An empty held string means nothing is in hand.
        EXPECT_EQ(cursor_over("grapnel", ""), "take");
        // Sounds are dropped first, so only the take sound of the grapnel is heard.
        heard();
        click("grapnel");
        EXPECT_EQ(heard(), Strings{"take_thing"});
        EXPECT_EQ(said(), Strings{"loc4_take_grapnel"});
        EXPECT_EQ(count_of("grapnel"), 1);
        EXPECT_EQ(zone4("grapnel"), 0);
        // Taking the grapnel sets quest.grapnel to 2 and books tag0.
        EXPECT_EQ(tag("quest.grapnel"), 2);
        EXPECT_EQ(tag("quest.4.tag0"), 1);
    });
}

// The two strange stones and their spirits, in either order: the second
// stone takes the sup and ends the task, the second spirit the
// tambourine; only the first stone greets, location 4's own talk comes
// every time.
TEST_F(Location4Test, TheSharedStoneAndSpiritCountersInBothOrders)
{
    struct Case {
        const char* name;
        int first;
        int second;
    };
    // Each case gives the location whose stone and spirit come first and the one that comes
    // second.
    const Case cases[] = {{"location 2 first", 2, 4}, {"location 4 first", 4, 2}};
    // Entering drops the greeting, so later said() checks hold only the stone's talk.
    const auto enter = [&](int location) {
        if (location == 2)
            enter_location2();
        else
            enter_location4();
        said();
    };
    // The expected talk for a stone. For example, (2, true) gives only the common remark and (4,
    // false) only location 4's remark.
    const auto mine = [](int location, bool first) {
        Strings talks;
        if (first)
            talks.push_back("common_stone_mountain_spirit_met");
        if (location == 4)
            talks.push_back("loc4_mountain_spirit_met");
        return talks;
    };
    play([&] {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            new_game();
            // The task is added by hand, so the test can check that only the second stone removes
            // it.
            quest().add_task(StrCache("spirit_stones"));
            // A single sup and tambourine serve both locations. The first stone and spirit leave
            // them held (count 1); the second ones take them (count 0).
            give("sup");
            give("tambourine");

            enter(c.first);
            use("sup", "stone");
            EXPECT_EQ(said(), mine(c.first, true));
            EXPECT_EQ(count_of("sup"), 1);
            EXPECT_TRUE(has_task("spirit_stones"));
            use("tambourine", "troll");
            // Location 2's spirit fight is mission 200 and location 4's is 401; a result of 5 wins
            // it.
            quest().on_mission_complete(c.first == 2 ? 200 : 401, 5);
            EXPECT_EQ(count_of("tambourine"), 1);
            quest().on_location_leave();

            enter(c.second);
            use("sup", "stone");
            EXPECT_EQ(said(), mine(c.second, false));
            EXPECT_EQ(count_of("sup"), 0);
            EXPECT_FALSE(has_task("spirit_stones"));
            use("tambourine", "troll");
            quest().on_mission_complete(c.second == 2 ? 200 : 401, 5);
            EXPECT_EQ(count_of("tambourine"), 0);
            // Whichever order is played, both shared counters reach 2 and both map marks are set.
            EXPECT_EQ(tag("quest.open_spirit_stones_count"), 2);
            EXPECT_EQ(tag("quest.dispel_spirit_stones_count"), 2);
            EXPECT_EQ(map_var("stone_2_f"), 1);
            EXPECT_EQ(map_var("stone_4_f"), 1);
            quest().on_location_leave();
        }
    });
}

TEST_F(Location4Test, EachZoneShowsItsCursorForWhatIsHeld)
{
    struct Case {
        const char* zone;
        const char* held;
        const char* cursor;
    };
    const Case cases[] = {
        {"grapnel", "", "take"},       {"grapnel", "wood", "action"},      {"stone", "", "action"},
        {"troll", "", "action"},       {"troll", "tambourine", "mission"}, {"troll", "sup", "action"},
        {"man_frozed", "", "mission"}, {"man_frozed", "wood", "action"},   {"man_opened", "", "action"},
        {"stick4", "", "take"},        {"stick4", "sup", "action"},
    };
    // The location is only built, not entered, and nothing here runs through play().
    new_game();
    for (const char* thing : {"wood", "tambourine", "sup"})
        give(thing);
    // Grapnel, troll and man_opened are set to state 2 through their state tags, so the cursor can
    // be checked on them without playing the chain.
    for (const char* zone : {"grapnel", "troll", "man_opened"})
        set_tag(std::string("quest.4.") + zone + ".state", 2);
    build_location4();
    // Each case gives a zone, the thing held and the cursor expected. For example, the troll shows
    // "mission" only with the tambourine, and "action" with the sup.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.zone) + " holding '" + c.held + "'");
        EXPECT_EQ(cursor_over(c.zone, c.held), c.cursor);
    }
}

// What is left of the climber only talks: it never glints, while the body
// before its game does.
TEST_F(Location4Test, TheOpenedBodyNeverGlints)
{
    new_game();
    // man_opened is set to 2 so it is on show. Its absence from the glints then comes from the
    // zone itself, not from being hidden.
    set_tag("quest.4.man_opened.state", 2);
    build_location4();
    QDGetGlintZones glints;
    // Processing with a QDGetGlintZones request fills glints.zones with the zones that glint.
    quest().process(20, &glints);
    std::vector<std::string> names;
    for (QuestZone* zone : glints.zones)
        names.push_back(zone->name());
    // The counts require no man_opened entry and exactly one man_frozed entry.
    EXPECT_EQ(std::count(names.begin(), names.end(), "man_opened"), 0);
    EXPECT_EQ(std::count(names.begin(), names.end(), "man_frozed"), 1);
}

// The snow of the place follows the global tag at each build: gone after
// mission 6's win.
TEST_F(Location4Test, TheSnowAndItsStormFollowTheGlobalTagAtTheBuild)
{
    const std::string storm = "sound/ambient/mountain_snowstorm.ogg";
    new_game();
    set_tag("quest.global_snow", 1);
    build_location4();
    EXPECT_EQ(scene_var("snow"), 1);
    EXPECT_EQ(quest().context().ambient.id().m_name, storm);
    quest().on_location_leave();
    // A won mission 6 clears the global snow tag. The next build then shows no snow and a
    // different ambient sound.
    quest().on_mission_complete(6, 5);
    EXPECT_EQ(tag("quest.global_snow"), 0);
    build_location4();
    EXPECT_EQ(scene_var("snow"), 0);
    EXPECT_NE(quest().context().ambient.id().m_name, storm);
}

} // namespace
} // namespace testing
} // namespace vek
