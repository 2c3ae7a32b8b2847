// The story driver's own faults, on small walkthroughs of the shipped game
// and small texts.
#include "storydriver.h"

#include "Game/screens/mapframe.h"
#include "Game/service/game.h"

#include "skin/dictionary.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace vek {
namespace story {
namespace {

// record_diff lists each base line missing from the actual text as "-N: line", numbered in the
// base, and then each actual line not in the base as "+N: line", numbered in the actual text. When
// nothing matches, all four removals come first and the one addition after them.
TEST(StoryRecord, ADifferenceShowsOnlyTheLinesThatDiffer)
{
    const std::string base = "step 1\n  tag a = 1\nstep 2\n  purse 10\n";
    struct Case {
        const char* name;
        std::string actual;
        std::string diff;
    } cases[] = {
        {"equal", base, ""},
        {"one line changed", "step 1\n  tag a = 2\nstep 2\n  purse 10\n", "-2:   tag a = 1\n+2:   tag a = 2\n"},
        {"one line more", "step 1\n  tag a = 1\n  talk t: hi\nstep 2\n  purse 10\n", "+3:   talk t: hi\n"},
        {"one line less", "step 1\n  tag a = 1\nstep 2\n", "-4:   purse 10\n"},
        {"all new", "x\n", "-1: step 1\n-2:   tag a = 1\n-3: step 2\n-4:   purse 10\n+1: x\n"},
    };
    // The case's name is streamed so that a failing case can be told apart.
    for (const Case& c : cases)
        EXPECT_EQ(record_diff(base, c.actual), c.diff) << c.name;
}

TEST(StoryWalkthrough, LinesBecomeStepsAndAMalformedLineIsNamed)
{
    // The fields are action|room|zone|thing|?|?|reply|name|area. The ninth field, area, must be
    // present even when empty, as the second line shows.
    const std::vector<Step> steps = read_walkthrough("use|7|ice|pick|||0|pick on ice|outside\n"
                                                     "reply|0|||||2|step 2|\n");
    ASSERT_EQ(steps.size(), 2u);
    EXPECT_EQ(steps[0].action, "use");
    EXPECT_EQ(steps[0].room, 7);
    EXPECT_EQ(steps[0].zone, "ice");
    EXPECT_EQ(steps[0].thing, "pick");
    EXPECT_EQ(steps[0].name, "pick on ice");
    EXPECT_EQ(steps[0].area, "outside");
    EXPECT_EQ(steps[1].reply, 2);
    EXPECT_EQ(steps[1].area, "");

    // The first text has only eight fields. The second is well formed on its first line but has
    // "x" as the room on its second, so the error must come from a later line too.
    for (const char* text : {"open|1|||||0|no area\n", "click|1|a||||0|n|outside\nopen|x|||||0|n|outside\n"})
        try {
            read_walkthrough(text);
            // Reached only when read_walkthrough did not throw.
            ADD_FAILURE() << text;
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find("walkthrough line"), std::string::npos) << e.what();
        }
}

TEST(StoryWalkthrough, TheBotsGoldIsItsNormalGameWithTheBonus)
{
    // Only the normal row counts, with its gold plus its bonus: m2 gives 305 + 62 = 367 and m700
    // gives 135 + 121 = 256. The relaxed row and the header line add nothing.
    const std::map<std::string, int> gold = read_bake_gold("// map kind seed moves time_ms gold bonus\n"
                                                           "m2 relaxed 1 41 115800 500 100\n"
                                                           "m2 normal 2 20 54880 305 62\n"
                                                           "m700 normal 1 20 56680 135 121\n");
    EXPECT_EQ(gold, (std::map<std::string, int>{{"m2", 367}, {"m700", 256}}));
}

// A few steps of the shipped game from a new profile; each case ends in
// the failure it names.
TEST(StoryDriver, AFaultyStepStopsTheStoryNamingTheStepAndWhy)
{
    struct Case {
        const char* name;
        const char* walkthrough;
        const char* failure;
    } cases[] = {
        {"a step without effect",
         "open|1|||||0|glacier|outside\nclick|1|troll||||0|troll|outside\nclick|1|troll||||0|troll again|outside\n"
         "click|1|troll||||0|troll thrice|outside\n",
         "the step changed nothing; step 4 \"troll thrice\" at location 1; last talk: common_click_mountain_spirit"},
        {"a take that gives no thing", "open|1|||||0|glacier|outside\ntake|1|troll||||0|troll|outside\n",
         "the take gave nothing: no thing, token or gold; step 2 \"troll\" at location 1"},
        {"a purchase beyond the purse", "buy|0||||powerup2|0|sandglass|\n",
         "gold short: powerup2 costs 100, the purse holds 0; step 1 \"sandglass\""},
        {"a room no link reaches", "open|5|||||0|far room|outside\n",
         "room 5 cannot be reached from room 8: no open link; step 1 \"far room\" at the map"},
    };
    // Each case runs on a fresh Driver, so no state carries over from the case before.
    for (const Case& c : cases) {
        Options options;
        options.rebuild_at_area_end = false;
        // These walkthroughs are a step or four long, so the run is not expected to reach the
        // game's end.
        options.expect_end = false;
        Driver driver(read_walkthrough(c.walkthrough), options);
        const Result result = driver.run();
        // A substring match: the full failure may carry more than the case's text.
        EXPECT_NE(result.failure.find(c.failure), std::string::npos) << c.name << ": " << result.failure;
    }
}

// The map's completion plate: pointed at in the shipped game, the game's
// tooltip tells how much of the game is done; beside it, on the map where
// no room is, nothing shows.
TEST(StoryDriver, TheMapsProgressPlateTellsTheCompletionWhenPointedAt)
{
    Options options;
    options.rebuild_at_area_end = false;
    options.expect_end = false;
    // Stays null until the Driver exists. after_step reads it only during run.run(), which starts
    // after it is set.
    Driver* driver = nullptr;
    int steps = 0;
    std::string on_plate = "(not looked at)";
    std::string beside = "(not looked at)";
    // What the plate should tell then.
    std::string told = "(not on the map)";
    // Called after each step. The count picks the second step, "leave room 7", when the map is on
    // top again.
    options.after_step = [&] {
        // Back on the map after the second step.
        if (++steps != 2)
            return;
        auto* map = dynamic_cast<MapFrame*>(Game::instance()->frame_manager().top());
        ASSERT_NE(map, nullptr) << "not on the map";
        const std::wstring* completed = dictionary_word(L"rooms.completed");
        ASSERT_NE(completed, nullptr);
        // Built from the map's own progress and the dictionary word, e.g. progress 3 gives "3% "
        // followed by the word.
        told = std::to_string(map->progress()) + "% " + std::string(completed->begin(), completed->end());
        // The plate's middle, as the map's own sprite lays it out.
        on_plate = driver->tooltip_at(Vector2<int>(84, 40));
        // A point with no room under it, which must give an empty tooltip.
        beside = driver->tooltip_at(Vector2<int>(560, 400));
    };
    Driver run(read_walkthrough("open|7|||||0|open room 7|outside\nleave|7|||||0|leave room 7|outside\n"), options);
    driver = &run;
    const Result result = run.run();
    // The walkthrough's record is printed when the run failed, to show where it stopped.
    ASSERT_EQ(result.failure, "") << result.record;
    EXPECT_EQ(on_plate, told);
    EXPECT_EQ(beside, "");
}

} // namespace
} // namespace story
} // namespace vek
