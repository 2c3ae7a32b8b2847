// Location 13, the moth cave, played through the quest: the entry, the
// flying moths grabbed at by hand and caught with the net until the net is
// used up, the ground moths, the stone pile's mission 1300, the zone under
// the pointer at the click, the cursors and what counts.
#include "cavesfixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace vek {
namespace testing {
namespace {

using Strings = std::vector<std::string>;

class Location13Test : public CavesFixture {
protected:
    void enter13()
    {
        m_profile.m_visited[13] = 1;
        enter(13, location13_zones(), {"stone_cover"});
    }
    // Entered before: the first entry's talk waits, which only play can.
    void start(const std::map<std::string, int>& set_before = {})
    {
        new_game();
        set("quest.13.tag3", 1);
        for (const auto& [key, value] : set_before)
            set(key, value);
        enter13();
        take_said();
        take_sounds();
    }
    int state13(const std::string& zone) const { return tag("quest.13." + zone + ".state"); }
    std::string held() { return quest().context().held_thing.c_str(); }
    // The zone's sprite moved to the spot, as a flying moth moves.
    void move_zone(const std::string& zone, const Vector2<float>& centre)
    {
        location.scene->find(StrCache(zone.c_str()), false)->set_position({centre.x - 45.0f, centre.y - 30.0f});
    }
    void net_on(const std::string& zone)
    {
        quest().select_thing(StrCache("butterflynet"));
        if (zone.empty())
            quest().on_mouse_move({5000.0f, 5000.0f});
        else
            point(zone);
        quest().on_click();
    }
};

TEST_F(Location13Test, FromTheEntryToFourMothsCaughtAndTheNetGone)
{
    play([&] {
        new_game();
        enter13();
        EXPECT_EQ(take_said(), Strings{"loc13_enter"});
        leave();
        enter13();
        EXPECT_EQ(take_said(), Strings{}) << "said on the first entry only";

        click("moth1");
        EXPECT_EQ(take_said(), Strings{"loc13_click_flying_moth"});
        EXPECT_EQ(state13("moth1"), 2) << "the moth flies on";

        hold("butterflynet", 1);
        int caught = 0;
        for (const char* moth : {"moth3", "moth1", "moth4", "moth2"}) {
            SCOPED_TRACE(moth);
            ++caught;
            take_sounds();
            net_on(moth);
            EXPECT_EQ(take_sounds(), (Strings{"butterfly_net", "butterfly_net", "take_thing"}));
            EXPECT_EQ(take_said(), Strings{"loc13_use_butterflynet_moth"});
            EXPECT_EQ(state13(moth), 0);
            EXPECT_EQ(count_of("moths"), caught);
            EXPECT_EQ(tag("quest.13.moth_catch_count"), caught);
            EXPECT_EQ(held(), caught < 4 ? "butterflynet" : "");
            EXPECT_EQ(count_of("butterflynet"), caught < 4 ? 1 : 0);
        }

        // The ground moths still come by hand.
        click("moth_ground");
        click("moth_ground2");
        EXPECT_EQ(count_of("moths"), 6);
        EXPECT_EQ(state13("moth_ground"), 0);

        // The stone pile: a lost mission starts again, a won one gives the
        // fourth mushroom.
        click("stone_cover_zone");
        finish_mission(1300, 4);
        EXPECT_EQ(state13("stone_cover_zone"), 2);
        EXPECT_EQ(tag("quest.13.tag4"), 0);
        click("stone_cover_zone");
        EXPECT_EQ(missions, (std::vector<int>{1300, 1300}));
        take_sounds();
        finish_mission(1300, 5);
        EXPECT_EQ(take_sounds(), Strings{"take_thing"});
        EXPECT_EQ(state13("stone_cover_zone"), 1);
        EXPECT_EQ(scene_var("stone_cover"), 1);
        EXPECT_EQ(state13("mushroom4"), 0);
        EXPECT_EQ(count_of("mushrooms"), 1);
        EXPECT_EQ(tag("quest.13.tag4"), 1);
    });
}

// Over all four flying moths together: two misses raise the count, every
// later grab gets the second answer.
TEST_F(Location13Test, BareHandGrabsAtTheFlyingMoths)
{
    struct Grab {
        const char* moth;
        const char* talk;
        int count;
    };
    const Grab grabs[] = {
        {"moth2", "loc13_click_flying_moth", 1},  {"moth4", "loc13_click_flying_moth", 2},
        {"moth1", "loc13_click_flying_moth2", 2}, {"moth3", "loc13_click_flying_moth2", 2},
        {"moth2", "loc13_click_flying_moth2", 2},
    };
    start();
    for (const Grab& g : grabs) {
        SCOPED_TRACE(g.moth);
        click(g.moth);
        EXPECT_EQ(take_said(), Strings{g.talk});
        EXPECT_EQ(tag("quest.13.fail_catch_count"), g.count);
        EXPECT_EQ(state13(g.moth), 2);
        EXPECT_EQ(count_of("moths"), 0);
    }
}

// The net on every kind of place: what sounds, what is said, whether the
// net stays on the pointer or in the knapsack, and the count.
TEST_F(Location13Test, TheNetOnEachZone)
{
    struct Case {
        const char* zone;
        int caught_before;
        Strings sounds;
        Strings talks;
        int moths;
        bool kept;
        bool net_left;
        int caught_after;
        // Where the moths fly in from: "centre" as one moth from the zone's
        // centre, "zone" from the zone's own sprite.
        const char* from;
    };
    const Strings catch_sounds = {"butterfly_net", "butterfly_net", "take_thing"};
    const Strings catch_talk = {"loc13_use_butterflynet_moth"};
    const Case cases[] = {
        {"moth1", 0, catch_sounds, catch_talk, 1, true, true, 1, "centre"},
        {"moth3", 2, catch_sounds, catch_talk, 1, true, true, 3, "centre"},
        // The fourth flying moth, whichever it is, uses the net up.
        {"moth2", 3, catch_sounds, catch_talk, 1, false, false, 4, "centre"},
        {"moth_ground", 3, catch_sounds, catch_talk, 1, true, true, 3, "zone"},
        {"moth_ground2", 0, catch_sounds, catch_talk, 1, true, true, 0, "zone"},
        // Only the net's swish: handled, so no bad-use talk, and dropped.
        {"mushroom1", 0, {"butterfly_net"}, {}, 0, false, true, 0, ""},
        {"stone_cover_zone", 0, {"butterfly_net"}, {}, 0, false, true, 0, ""},
        {"", 0, {"butterfly_net"}, {}, 0, false, true, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("net on ") + c.zone + " after " + std::to_string(c.caught_before));
        start({{"quest.13.moth_catch_count", c.caught_before}});
        hold("butterflynet", 1);
        std::string source;
        quest().m_thing_given.connect(
            [&](StrCache thing, unsigned long, SharedPtr<Sprite> from) {
                if (!from)
                    source = "none";
                else if (from.get() == location.scene->find(StrCache(c.zone), false))
                    source = "zone";
                else if (from->hidden() && from->position() == m_centres.at(c.zone))
                    source = "centre";
                EXPECT_EQ(thing, StrCache("moths"));
            },
            this);
        net_on(c.zone);
        quest().m_thing_given.disconnect(this);
        EXPECT_EQ(source, c.from);
        EXPECT_EQ(take_sounds(), c.sounds);
        EXPECT_EQ(take_said(), c.talks);
        EXPECT_EQ(count_of("moths"), c.moths);
        EXPECT_EQ(held(), c.kept ? "butterflynet" : "");
        EXPECT_EQ(count_of("butterflynet"), c.net_left ? 1 : 0);
        EXPECT_EQ(tag("quest.13.moth_catch_count"), c.caught_after);
        EXPECT_EQ(tag("quest.13.tag11"), 1);
    }
}

// The mushrooms' steps take the zone pointed before the click; the later
// steps the one under the pointer when the click comes.
TEST_F(Location13Test, ThePointedZoneBeforeAndAfterTheClick)
{
    struct Case {
        const char* pointed;
        const char* arrived;
        const char* held;
        Strings talks;
        int mushrooms;
        int moths;
    };
    const Case cases[] = {
        // The mushroom is picked and the moth grabbed at in one click.
        {"mushroom1", "moth1", "", {"loc13_click_flying_moth"}, 1, 0},
        {"moth_ground", "moth2", "butterflynet", {"loc13_use_butterflynet_moth"}, 0, 1},
        {"moth2", "moth_ground", "", {}, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.pointed) + " then " + c.arrived);
        start();
        hold("butterflynet", 1);
        if (*c.held)
            quest().select_thing(StrCache(c.held));
        point(c.pointed);
        const Vector2<float> spot = m_centres.at(c.pointed);
        move_zone(c.pointed, {-1000.0f, -1000.0f});
        move_zone(c.arrived, spot);
        quest().on_click();
        EXPECT_EQ(take_said(), c.talks);
        EXPECT_EQ(count_of("mushrooms"), c.mushrooms);
        EXPECT_EQ(count_of("moths"), c.moths);
        ASSERT_NE(quest().context().pointed_zone, nullptr);
        EXPECT_EQ(quest().context().pointed_zone->name(), c.arrived);
    }
}

// The ground moths are pending, and so make the location usable, only
// while they lie there.
TEST_F(Location13Test, AGroundMothIsPendingOnlyWhileItsZoneIsActive)
{
    struct Case {
        int ground_state;
        bool usable;
    };
    const Case cases[] = {{2, true}, {1, false}, {0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ground_state);
        std::map<std::string, int> set_before;
        for (int n = 0; n <= 17; ++n)
            set_before["quest.13.tag" + std::to_string(n)] = 1;
        set_before["quest.13.tag9"] = 0;
        set_before["quest.13.tag16"] = 0;
        set_before["quest.13.moth_ground.state"] = c.ground_state;
        start(set_before);
        EXPECT_EQ(quest().is_location_usable(13, -1, false), c.usable);
        hold("butterflynet", 1);
        const Strings hints = hints_at(13);
        EXPECT_EQ(std::count(hints.begin(), hints.end(), "*moth_ground"), c.usable ? 1 : 0);
        EXPECT_EQ(std::count(hints.begin(), hints.end(), "!butterflynet *moth_ground"), c.usable ? 1 : 0);
    }
}

// Of the block's steps only the mushrooms, the stone pile and the four
// flying moths' catches count.
TEST_F(Location13Test, EightStepsCount)
{
    start();
    const auto before = completion();
    for (int n = 0; n <= 17; ++n)
        set("quest.13.tag" + std::to_string(n), 1);
    const auto after = completion();
    EXPECT_EQ(after.first, before.first);
    EXPECT_EQ(after.second - before.second, 8);
    for (int n : {3, 5, 9, 11, 16}) {
        SCOPED_TRACE(n);
        set("quest.13.tag" + std::to_string(n), 0);
        EXPECT_EQ(completion(), after) << "uncounted";
    }
    set("quest.13.tag12", 0);
    EXPECT_EQ(completion().second, after.second - 1);
}

TEST_F(Location13Test, TheStonePileWonFromAnotherLocation)
{
    play([&] {
        start();
        leave();
        enter(19, std::vector<std::string>{"door"});
        finish_mission(1300, 5);
        EXPECT_EQ(count_of("mushrooms"), 1);
        EXPECT_EQ(tag("quest.13.stone_cover"), 1);
        EXPECT_EQ(state13("mushroom4"), 0);
        EXPECT_EQ(state13("stone_cover_zone"), 1);
    });
}

TEST_F(Location13Test, CursorsAndGlints)
{
    struct Case {
        const char* zone;
        const char* held;
        const char* cursor;
    };
    const Case cases[] = {
        {"mushroom2", "", "take"},
        {"stone_cover_zone", "", "mission"},
        {"stone_cover_zone", "butterflynet", "action"},
        {"moth1", "", "take"},
        {"moth4", "butterflynet", "action"},
        {"moth_ground2", "", "take"},
    };
    start();
    hold("butterflynet", 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.zone) + " holding " + c.held);
        EXPECT_EQ(cursor_over(c.zone, c.held), c.cursor);
    }

    // Only the net takes the flying moths: they never glint.
    std::vector<QuestZone*> zones;
    quest().collect_zones(zones);
    Strings hintable;
    for (QuestZone* zone : zones)
        if (zone->prefix() == "quest.13" && zone->hintable())
            hintable.push_back(zone->name());
    EXPECT_EQ(hintable, (Strings{"mushroom1", "mushroom2", "mushroom3", "mushroom4", "stone_cover_zone",
                                 "moth_ground", "moth_ground2"}));
}

} // namespace
} // namespace testing
} // namespace vek
