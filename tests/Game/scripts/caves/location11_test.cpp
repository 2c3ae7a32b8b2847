// Location 11 played through the quest: the stone and the gold nugget, the
// dynamite on the blockage and the way to location 13, the pot, the
// mushrooms, the passage and the cursors.
#include "cavesfixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace vek {
namespace testing {
namespace {

using Strings = std::vector<std::string>;

class Location11Test : public CavesFixture {
protected:
    void enter11()
    {
        // The visit is marked before the build, and the list passed to enter holds every scene
        // variable that these tests later read with scene_var.
        m_profile.m_visited[11] = 1;
        enter(11, location11_zones(), {"stone", "expl", "dynamite", "drip_mode"});
    }
    // Same order as location 10: a new game, the tags, the build, then empty logs.
    void start(const std::map<std::string, int>& set_before = {})
    {
        new_game();
        for (const auto& [key, value] : set_before)
            set(key, value);
        enter11();
        take_said();
        take_sounds();
    }
    // For example, state11("gold") reads quest.11.gold.state.
    int state11(const std::string& zone) const { return tag("quest.11." + zone + ".state"); }

    // The scene's fuse and blast and the way, at the moment, with the
    // milliseconds since start.
    std::string moment(const std::string& what, std::int64_t start)
    {
        // Yields lines such as "explode dynamite 0 expl 1 way 0 @2500": the scene's dynamite and
        // expl values, the way tag, and the milliseconds elapsed since start.
        return what + " dynamite " + std::to_string(scene_var("dynamite")) + " expl " +
               std::to_string(scene_var("expl")) + " way " + std::to_string(tag("quest.way11to13")) + " @" +
               std::to_string(now() - start);
    }
};

TEST_F(Location11Test, FromTheStoneToTheWayToLocationThirteen)
{
    play([&] {
        new_game();
        enter11();
        take_said();
        take_sounds();

        // The nugget lies under the stone: nothing to click yet.
        click("gold");
        EXPECT_TRUE(m_profile.m_tokens.empty());
        // Moving the stone sets stone_t, the scene variable and its own state to 1, and raises
        // gold to 2, so the nugget can now be clicked.
        click("stone");
        EXPECT_EQ(take_sounds(), Strings{"rock_move"});
        EXPECT_EQ(tag("quest.11.stone_t"), 1);
        EXPECT_EQ(scene_var("stone"), 1);
        EXPECT_EQ(state11("stone"), 1);
        EXPECT_EQ(state11("gold"), 2);
        // The nugget goes into m_tokens, not the knapsack, with two new-token talks; gold and
        // gems_glow drop to 0 and tag9 is raised.
        click("gold");
        EXPECT_EQ(m_profile.m_tokens, std::set<StrCache>{StrCache("gold")});
        EXPECT_EQ(take_sounds(), Strings{"take_thing"});
        EXPECT_EQ(take_said(), (Strings{"common_new_token", "common_new_token2"}));
        EXPECT_EQ(state11("gold"), 0);
        EXPECT_EQ(state11("gems_glow"), 0);
        EXPECT_EQ(tag("quest.11.tag9"), 1);

        click("blockage");
        EXPECT_EQ(take_said(), Strings{"loc11_click_blockage"});
        // Another thing on the blockage is no step of the block's.
        hold("pick", 1);
        // A wrong thing gets common_bad_use and leaves the blockage at 2.
        use("pick", "blockage");
        EXPECT_EQ(take_said(), Strings{"common_bad_use"});
        EXPECT_EQ(state11("blockage"), 2);

        std::vector<std::string> timeline;
        const std::int64_t start = now();
        // The talk observer still calls record_talk, so take_said keeps working while the timeline
        // is recorded.
        game->set_talk_observer([&](const StrCache& id, bool wait) {
            timeline.push_back(moment(id.c_str(), start));
            record_talk(wait);
        });
        game->set_sound_observer([&](const StrCache& id) { timeline.push_back(moment(id.c_str(), start)); });
        hold("dynamite", 1);
        use("dynamite", "blockage");
        timeline.push_back(moment("done", start));
        // The fuse shows 500 ms after the select, the blast at 2500 with the fuse cleared, and the
        // way tag is 1 only once use returns at 5500, 3000 ms after the blast.
        EXPECT_EQ(timeline, (Strings{"select_thing dynamite 0 expl 0 way 0 @0",
                                     "loc11_use_dynamite dynamite 1 expl 0 way 0 @500",
                                     "explode dynamite 0 expl 1 way 0 @2500", "done dynamite 0 expl 1 way 1 @5500"}));
        // The dynamite is used up, the blockage drops to 1, pass13 reaches 2, and the map and
        // connection follow.
        EXPECT_EQ(count_of("dynamite"), 0);
        EXPECT_EQ(state11("blockage"), 1);
        EXPECT_EQ(state11("pass13"), 2);
        EXPECT_EQ(map_var("blockage_11_f"), 1);
        EXPECT_TRUE(connected(11, 13));

        click("pass13");
        click("pass13");
        EXPECT_EQ(moves, (std::vector<int>{13, 13})) << "every click goes";
    });
}

TEST_F(Location11Test, ThePotStartsTheDripAndShowsItsDescription)
{
    start();
    // Pointing alone gives the caption; the click takes the pot and sets drip_mode both as a tag
    // and in the scene.
    point("pot");
    EXPECT_EQ(quest().pointed_caption(), "desc of pot");
    click("pot");
    EXPECT_EQ(take_sounds(), Strings{"take_thing"});
    EXPECT_EQ(state11("pot"), 0);
    EXPECT_EQ(count_of("pot"), 1);
    EXPECT_EQ(tag("quest.11.drip_mode"), 1);
    EXPECT_EQ(scene_var("drip_mode"), 1);
}

TEST_F(Location11Test, EachMushroomIsPickedOnce)
{
    for (const char* zone : {"mushroom1", "mushroom2", "mushroom3", "mushroom4", "mushroom5"}) {
        SCOPED_TRACE(zone);
        start();
        click(zone);
        // The second click on a picked mushroom adds nothing: one sound and one mushrooms thing.
        click(zone);
        EXPECT_EQ(take_sounds(), Strings{"take_thing"});
        EXPECT_EQ(state11(zone), 0);
        EXPECT_EQ(count_of("mushrooms"), 1);
    }
}

TEST_F(Location11Test, CursorsOverTheZones)
{
    struct Case {
        std::map<std::string, int> set;
        const char* zone;
        const char* held;
        const char* cursor;
    };
    const std::map<std::string, int> open = {{"quest.way11to13", 1}, {"quest.11.pass13.state", 2}};
    const std::map<std::string, int> nugget = {{"quest.11.gold.state", 2}};
    const Case cases[] = {
        // Room 13 has a mission of its own.
        {open, "pass13", "", "mission_move"},
        {open, "pass13", "dynamite", "action"},
        {nugget, "gold", "", "take"},
        {nugget, "gold", "dynamite", "action"},
        {{}, "pot", "", "take"},
        {{}, "mushroom4", "", "take"},
        {{}, "mushroom4", "dynamite", "action"},
        {{}, "blockage", "dynamite", "action"},
        {{}, "stone", "", "action"},
    };
    // Each case gets a fresh start with its own tags and the dynamite in the knapsack.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.zone) + " holding " + c.held);
        start(c.set);
        hold("dynamite", 1);
        EXPECT_EQ(cursor_over(c.zone, c.held), c.cursor);
    }
    // Seen after the build, which would otherwise close the way to a
    // location that has nothing left to do.
    start(open);
    // Marked after the build, so the open passage gets the plain move cursor instead of
    // mission_move.
    m_profile.m_visited[13] = 1;
    EXPECT_EQ(cursor_over("pass13", ""), "move");
}

// An open passage stays open only while location 13 can be entered.
TEST_F(Location11Test, ThePassagesStateOnEachBuild)
{
    struct Case {
        int stored;
        int way;
        int built;
    };
    // The same stored, way, built table as location 10's, applied to pass13 and quest.way11to13.
    const Case cases[] = {{2, 1, 2}, {2, 0, 1}, {1, 1, 1}, {0, 1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.stored) + " way " + std::to_string(c.way));
        start({{"quest.11.pass13.state", c.stored}, {"quest.way11to13", c.way}});
        EXPECT_EQ(state11("pass13"), c.built);
    }
}

// Hinted until location 13 is seen, never counted, never glinting.
TEST_F(Location11Test, ThePassageIsHintedUntilItsTargetIsVisited)
{
    start({{"quest.way11to13", 1}, {"quest.11.pass13.state", 2}});
    const auto passage_hinted = [&] {
        const Strings hints = hints_at(11);
        return std::count(hints.begin(), hints.end(), "*pass13") == 1;
    };
    const auto before = completion();
    EXPECT_TRUE(passage_hinted());
    click("pass13");
    EXPECT_EQ(completion(), before);
    EXPECT_TRUE(passage_hinted()) << "still unseen";
    m_profile.m_visited[13] = 1;
    EXPECT_FALSE(passage_hinted());

    // Zones are listed as prefix.name; pass13 never glints, while the pot does.
    std::vector<QuestZone*> zones;
    quest().collect_zones(zones);
    std::vector<std::string> hintable;
    for (QuestZone* zone : zones)
        if (zone->hintable())
            hintable.push_back(zone->prefix() + "." + zone->name());
    EXPECT_EQ(std::count(hintable.begin(), hintable.end(), "quest.11.pass13"), 0);
    EXPECT_EQ(std::count(hintable.begin(), hintable.end(), "quest.11.pot"), 1);
}

} // namespace
} // namespace testing
} // namespace vek
