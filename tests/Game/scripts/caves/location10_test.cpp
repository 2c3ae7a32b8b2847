// Location 10, the catacombs, played through the quest: the entry, the
// ladder's story that ends the caves' run, the rope, the grapnel and the
// rope grapnel on the ladder, the staff and mission 1000, the mushrooms,
// the passages and their cursors.
#include "cavesfixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace vek {
namespace testing {
namespace {

using Strings = std::vector<std::string>;

class Location10Test : public CavesFixture {
protected:
    // Starts a new game, applies the given tags before location 10 is built so that the build
    // reads them, enters, then empties the talk and sound logs so that each check sees only what
    // its own steps produce.
    void start(const std::map<std::string, int>& set_before = {})
    {
        new_game();
        for (const auto& [key, value] : set_before)
            set(key, value);
        enter10();
        take_said();
        take_sounds();
    }
};

// Runs inside play because the steps wait on talks, sounds and missions in turn; the state reached
// by each step feeds the next.
TEST_F(Location10Test, TheWholeChainFromEntryToBothPassages)
{
    play([&] {
        new_game();
        // The task is added before the entry so that the check below shows the entry removing it
        // and raising quest.way8to_store.
        quest().add_task(StrCache("catacombs"));
        enter10();
        EXPECT_FALSE(has_task("catacombs"));
        EXPECT_EQ(tag("quest.way8to_store"), 1);

        // The ladder's story, once.
        click("broken_ladder");
        // The first click tells the story, sets ledder_remains to 1, adds the grapnel task and
        // raises quest.grapnel to 1; the click at 48 only gets the plain answer.
        EXPECT_EQ(take_said(), Strings{"loc10_leadder_story"});
        EXPECT_EQ(state("ledder_remains"), 1);
        EXPECT_TRUE(has_task("grapnel"));
        EXPECT_EQ(tag("quest.grapnel"), 1);
        click("broken_ladder");
        EXPECT_EQ(take_said(), Strings{"loc10_broken_ladder"});

        // Rope and grapnel used alone on the ladder only talk, and both stay in the knapsack.
        hold("rope", 1);
        use("rope", "broken_ladder");
        EXPECT_EQ(take_said(), Strings{"loc10_use_rope_leadder"});
        hold("grapnel", 1);
        use("grapnel", "broken_ladder");
        EXPECT_EQ(take_said(), Strings{"loc10_use_grapnel_leadder"});
        EXPECT_EQ(count_of("rope"), 1) << "neither is used up alone";

        // Selecting the rope and then clicking the grapnel in the knapsack joins them into
        // ropegrapnel; take_sounds at 62 drops the joining's sounds so that only thrust_wood is
        // checked next.
        quest().select_thing(StrCache("rope"));
        quest().on_thing_click(StrCache("grapnel"), 0, true);
        EXPECT_EQ(take_said(), Strings{"common_ropegrapnel"});
        take_sounds();
        // The rope grapnel is used up and opens the way to 19: the grapnel task goes, pass19
        // reaches 2, and the tag, scene variable, map variable and connection all follow.
        use("ropegrapnel", "broken_ladder");
        EXPECT_EQ(count_of("ropegrapnel"), 0);
        EXPECT_EQ(take_sounds(), Strings{"thrust_wood"});
        EXPECT_FALSE(has_task("grapnel"));
        EXPECT_EQ(state("broken_ladder"), 1);
        EXPECT_EQ(state("ledder_remains"), 1);
        EXPECT_EQ(state("pass19"), 2);
        EXPECT_EQ(tag("quest.10.rope_thrown"), 1);
        EXPECT_EQ(scene_var("cat_rope"), 1);
        EXPECT_EQ(tag("quest.way10to19"), 1);
        EXPECT_EQ(tag("quest.castle_back_f"), 1);
        EXPECT_EQ(map_var("castle_back_f"), 1) << "the map follows the tag at once";
        EXPECT_TRUE(connected(10, 19));

        // The staff starts the morok's mission on every use until it is won.
        hold("staff", 1);
        // A loss (result 4) keeps the staff, leaves pass11 at 1 and tag13 at 0, so the second use
        // at 85 starts mission 1000 again.
        use("staff", "morok_zone");
        EXPECT_EQ(missions, std::vector<int>{1000});
        finish_mission(1000, 4);
        EXPECT_EQ(count_of("staff"), 1);
        EXPECT_EQ(tag("quest.10.tag13"), 0);
        EXPECT_EQ(state("pass11"), 1);
        use("staff", "morok_zone");
        EXPECT_EQ(missions, (std::vector<int>{1000, 1000}));
        take_sounds();
        // A win (result 5) takes the staff, opens the way to 11, shows the morok, turns mushroom4
        // into one mushrooms thing with a take_thing sound, and sets pass11 to 2.
        finish_mission(1000, 5);
        EXPECT_EQ(count_of("staff"), 0);
        EXPECT_EQ(tag("quest.way10to11"), 1);
        EXPECT_EQ(tag("quest.10.morok"), 1);
        EXPECT_EQ(scene_var("morok"), 1);
        EXPECT_EQ(state("morok_zone"), 1);
        EXPECT_EQ(state("mushroom4"), 0);
        EXPECT_EQ(count_of("mushrooms"), 1);
        EXPECT_EQ(take_sounds(), Strings{"take_thing"});
        EXPECT_EQ(state("pass11"), 2);
        EXPECT_EQ(tag("quest.10.tag13"), 1);

        // With both passages at 2, each click moves, in click order.
        click("pass11");
        click("pass19");
        EXPECT_EQ(moves, (std::vector<int>{11, 19}));
    });
}

// The story's click is all the caves do with it: no later step hears it.
TEST_F(Location10Test, TheLaddersStoryIsToldOnceFromEitherZone)
{
    // Each zone gets a fresh start; the story raises tag8 and leaves tag9 at 0, and the next click
    // on broken_ladder gets the plain answer whichever zone told the story.
    for (const char* zone : {"broken_ladder", "ledder_remains"}) {
        SCOPED_TRACE(zone);
        start();
        click(zone);
        EXPECT_EQ(take_said(), Strings{"loc10_leadder_story"});
        EXPECT_EQ(tag("quest.10.tag8"), 1);
        EXPECT_EQ(tag("quest.10.tag9"), 0);
        click("broken_ladder");
        EXPECT_EQ(take_said(), Strings{"loc10_broken_ladder"});
    }
}

// The task is added once and the grapnel's tag only raised from 0,
// whichever comes first, the rope or the story.
TEST_F(Location10Test, TheRopeBeforeTheStoryAddsNothingTwice)
{
    // Starting with grapnel 0, the rope raises it to 1; starting with 2, it stays at 2. In both
    // cases exactly one grapnel task is added.
    for (int grapnel : {0, 2}) {
        SCOPED_TRACE(grapnel);
        start({{"quest.grapnel", grapnel}});
        hold("rope", 1);
        use("rope", "broken_ladder");
        EXPECT_EQ(take_said(), Strings{"loc10_use_rope_leadder"});
        EXPECT_EQ(tag("quest.grapnel"), grapnel == 0 ? 1 : grapnel);
        EXPECT_EQ(tasks(), Strings{"grapnel"});
        set("quest.grapnel", grapnel == 0 ? 0 : grapnel);
        // The tag was just set back to its starting value, so the story meets the same tag that
        // the rope did. The task list still holds a single grapnel, and the tag ends as it did
        // after the rope.
        click("broken_ladder");
        EXPECT_EQ(take_said(), Strings{"loc10_leadder_story"});
        EXPECT_EQ(tasks(), Strings{"grapnel"});
        EXPECT_EQ(tag("quest.grapnel"), grapnel == 0 ? 1 : grapnel);
    }
}

TEST_F(Location10Test, EveryEntryRemovesTheCatacombsTask)
{
    start();
    EXPECT_EQ(tag("quest.10.tag6"), 1);
    const Strings hints = hints_at(10);
    EXPECT_EQ(std::count(hints.begin(), hints.end(), "m"), 0) << "the entry is done";
    quest().add_task(StrCache("catacombs"));
    set("quest.way8to_store", 0);
    // After quest.way8to_store is zeroed and the task re-added, a second entry removes the task
    // and raises the tag again, so this happens on every entry, not only the first.
    leave();
    enter10();
    EXPECT_FALSE(has_task("catacombs"));
    EXPECT_EQ(tag("quest.way8to_store"), 1);
}

TEST_F(Location10Test, EachMushroomIsPickedOnce)
{
    // mushroom4 is left out because the morok's win gives it. Each of the others yields one
    // mushrooms thing with a take_thing sound and drops to 0, while mushroom4 stays at 1.
    for (const char* zone : {"mushroom1", "mushroom2", "mushroom3", "mushroom5"}) {
        SCOPED_TRACE(zone);
        start();
        click(zone);
        EXPECT_EQ(take_sounds(), Strings{"take_thing"});
        EXPECT_EQ(state(zone), 0);
        EXPECT_EQ(count_of("mushrooms"), 1);
        EXPECT_EQ(state("mushroom4"), 1) << "the fourth comes with the mission";
    }
}

TEST_F(Location10Test, CursorsOverTheZones)
{
    struct Case {
        std::map<std::string, int> set;
        const char* zone;
        const char* held;
        const char* cursor;
    };
    // Both ways open and both passages stored at 2, so either passage is live after the build.
    const std::map<std::string, int> open = {{"quest.way10to11", 1},      {"quest.way10to19", 1},
                                             {"quest.10.pass11.state", 2}, {"quest.10.pass19.state", 2}};
    std::map<std::string, int> seen = open;
    seen["visited11"] = 1;
    const Case cases[] = {
        // Room 11 has a mission of its own, room 19 none.
        {open, "pass11", "", "mission_move"},
        {seen, "pass11", "", "move"},
        {open, "pass19", "", "move"},
        {open, "pass11", "staff", "action"},
        {{}, "mushroom1", "", "take"},
        {{}, "mushroom5", "staff", "action"},
        {{}, "morok_zone", "staff", "mission"},
        {{}, "morok_zone", "rope", "action"},
        {{}, "morok_zone", "", "action"},
        {{}, "broken_ladder", "", "action"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.zone) + " holding " + c.held);
        new_game();
        // visited11 is a marker in the case's map, not a tag: it is skipped here and becomes
        // m_profile.m_visited[11] after enter10.
        for (const auto& [key, value] : c.set)
            if (key != "visited11")
                set(key, value);
        enter10();
        // Seen after the build, which would otherwise close the way to a
        // location that has nothing left to do.
        if (c.set.count("visited11"))
            m_profile.m_visited[11] = 1;
        // Staff and rope are both in the knapsack in every case; cursor_over's held argument picks
        // which is on the pointer, and "" means an empty hand.
        hold("staff", 1);
        hold("rope", 1);
        EXPECT_EQ(cursor_over(c.zone, c.held), c.cursor);
    }
}

// An open passage stays open only while its target can be entered.
TEST_F(Location10Test, ThePassagesStateOnEachBuild)
{
    struct Case {
        int stored;
        int way;
        int built;
    };
    // Each case is stored, way, built. Only a stored 2 with a closed way drops, to 1; for example
    // {2, 0, 1}. Stored 1 and 0 build as they are.
    const Case cases[] = {{2, 1, 2}, {2, 0, 1}, {1, 1, 1}, {0, 1, 0}};
    // The same table runs for both passages, each with its own way tag and quest.10.<zone>.state.
    for (const auto& [zone, way] :
         {std::pair<std::string, std::string>{"pass11", "quest.way10to11"}, {"pass19", "quest.way10to19"}}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(zone + " " + std::to_string(c.stored) + " way " + std::to_string(c.way));
            start({{"quest.10." + zone + ".state", c.stored}, {way, c.way}});
            EXPECT_EQ(state(zone), c.built);
        }
    }
}

// Hinted until the target is seen, never counted.
TEST_F(Location10Test, APassageIsHintedUntilItsTargetIsVisited)
{
    start({{"quest.way10to11", 1}, {"quest.10.pass11.state", 2}});
    const auto passage_hinted = [&] {
        const Strings hints = hints_at(10);
        return std::count(hints.begin(), hints.end(), "*pass11") == 1;
    };
    // The click moves to 11 but leaves completion unchanged; the "*pass11" hint stays until
    // m_visited[11] is set, and clicks still move afterwards.
    const auto before = completion();
    EXPECT_TRUE(passage_hinted());
    click("pass11");
    EXPECT_EQ(moves, std::vector<int>{11});
    EXPECT_EQ(completion(), before);
    EXPECT_TRUE(passage_hinted()) << "still unseen";
    m_profile.m_visited[11] = 1;
    EXPECT_FALSE(passage_hinted());
    click("pass11");
    EXPECT_EQ(moves, (std::vector<int>{11, 11})) << "every click goes";
}

// The win reaches the block wherever the player is.
TEST_F(Location10Test, TheMoroksMissionWonFromAnotherLocation)
{
    // The staff is held while location 19 is entered; winning 1000 there still gives the mushroom,
    // takes the staff, and sets the pass11 tag and the way.
    play([&] {
        new_game();
        hold("staff", 1);
        enter(19, std::vector<std::string>{"door"});
        finish_mission(1000, 5);
        EXPECT_EQ(count_of("mushrooms"), 1);
        EXPECT_EQ(count_of("staff"), 0);
        EXPECT_EQ(tag("quest.10.pass11.state"), 2);
        EXPECT_EQ(tag("quest.way10to11"), 1);
    });
}

TEST_F(Location10Test, ThePassageAndTheMorokNeverGlint)
{
    start();
    // hintable_zones lists the names that can glint: pass11 and morok_zone are absent, while
    // broken_ladder appears once.
    const Strings names = hintable_zones();
    EXPECT_EQ(std::count(names.begin(), names.end(), "pass11"), 0);
    EXPECT_EQ(std::count(names.begin(), names.end(), "morok_zone"), 0);
    EXPECT_EQ(std::count(names.begin(), names.end(), "broken_ladder"), 1);
}

} // namespace
} // namespace testing
} // namespace vek
