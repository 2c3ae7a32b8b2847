// The staged loading's filters over resource names and the light-weight
// stage table, as tables of names; the progress filters over a quest and
// rooms given by the test.
#include "Game/service/staging.h"

#include "../../engine/base/logcapture.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace vek {
namespace {

// Checks the staged loading's pure filters over resource names, the stage plan each stage and
// story number give, and the progress filters. NameCase pairs a resource name with the answer a
// filter should give, and several table tests loop over it. The progress tests build
// ProgressFilters over a FakeLocations whose fields a test may change between calls. A LogCapture
// gathers the error lines so the once-per-folder report can be counted.
struct NameCase {
    const char* name;
    bool expected;
};

TEST(StagingFilters, StoryResourcesAreTheScenesFolder)
{
    // Only names under "data/story/0/" count for scene 0: another scene's folder, the bare folder,
    // a name without the "data/" start and the look-alike "storyboard" are all rejected.
    const NameCase story0[] = {
        {"data/story/0/slide.png", true},
        {"data/story/1/slide.png", false},
        {"data/story/", false},
        {"story/0/slide.png", false},
        {"data/storyboard/0.png", false},
    };
    for (const NameCase& c : story0)
        EXPECT_EQ(is_story_resource(c.name, 0), c.expected) << c.name;
    // The scene number picks the folder, so scene 1 takes its own.
    EXPECT_TRUE(is_story_resource("data/story/1/a.png", 1));
}

TEST(StagingFilters, StartupLeavesOutTheGameFolders)
{
    const NameCase cases[] = {
        {"data/iface/title/back.png", true},
        {"data/iface/dialogs/ok.png", true},
        {"data/iface/ui/frame.png", true},
        {"data/music/title.ogg", true},
        {"data/sound/ui/click.ogg", true},
        {"data/fonts/sans14.fnb", true},
        {"skin/main/dic.xml", true},
        {"data/cursors/take.cur", false},
        {"data/effects/coin.spr", false},
        {"data/field/gems/red.png", false},
        {"data/map/map.png", false},
        {"data/locations/loc2/scene.spr", false},
        {"data/talks/shaman.png", false},
        {"data/iface/match/panel.png", false},
        {"data/iface/quest/panel.png", false},
        {"data/story/0/slide.png", false},
        // By the start of the name, not by folders.
        {"data/mapping/a.png", false},
    };
    for (const NameCase& c : cases)
        EXPECT_EQ(is_startup_resource(c.name), c.expected) << c.name;
}

TEST(StagingFilters, LoadScreenPicturesAreItsFolder)
{
    // The folder must match with its slash: "data/iface/loader.png" shares the leading characters
    // "data/iface/load" and is still rejected.
    EXPECT_TRUE(is_load_screen_resource("data/iface/load/back.png"));
    EXPECT_FALSE(is_load_screen_resource("data/iface/loader.png"));
    EXPECT_FALSE(is_load_screen_resource("iface/load/back.png"));
}

TEST(StagingFilters, LocationNumbersAreTheDigitsAfterLoc)
{
    const std::string prefix = "data/locations/loc";
    // The second argument is where the digits start, here just past "loc", so "12/scene.spr" reads
    // as 12.
    EXPECT_EQ(location_number(prefix + "12/scene.spr", prefix.size()), 12);
    EXPECT_EQ(location_number(prefix + "2/scene.spr", prefix.size()), 2);
    // Zero is a real location, distinct from the -1 returned when no digit stands at the offset, a
    // letter comes first, or the name ends there.
    EXPECT_EQ(location_number(prefix + "0/scene.spr", prefix.size()), 0);
    EXPECT_EQ(location_number(prefix + "/scene.spr", prefix.size()), -1);
    EXPECT_EQ(location_number(prefix + "x3/scene.spr", prefix.size()), -1);
    EXPECT_EQ(location_number(prefix, prefix.size()), -1);
}

// Which classes take each name: the first rule that applies decides.
TEST(StagingFilters, EachNameBelongsToTheClassOfItsFirstRule)
{
    struct Case {
        const char* name;
        int classes;
    };
    // Scenes numbered 2 and up take both story bits, as rows "2" and "10" show.
    const int story = SM_STORY0 | SM_STORY1;
    const Case cases[] = {
        {"data/music/title.ogg", 0},
        {"data/cursors/take.cur", 0},
        {"data/iface/bonuses/b.png", 0},
        {"data/iface/logo/logo1.jpg", 0},
        {"data/iface/load/back.png", 0},
        {"data/talks/shaman.png", 0},
        {"data/sound/quest/door.ogg", SM_LOCATION},
        {"data/sound/ambient/wind.ogg", SM_LOCATION},
        {"data/locations/loc12/scene.spr", SM_LOCATION},
        {"data/field/trail/step.png", SM_TRAIL},
        {"data/field/gems/red.png", SM_MATCH},
        {"data/effects/coin.spr", SM_MATCH},
        {"data/iface/match/panel.png", SM_MATCH},
        {"data/sound/match/swap.ogg", SM_MATCH},
        {"data/iface/title/back.png", SM_TITLE},
        {"data/iface/dialogs/ok.png", SM_TITLE},
        {"data/map/map.png", SM_MAP},
        {"data/story/0/slide.png", SM_STORY0},
        {"data/story/1/slide.png", SM_STORY1},
        {"data/story/2/slide.png", story},
        {"data/story/10/slide.png", story},
        {"data/iface/ui/frame.png", SM_COMMON},
        {"data/sound/ui/click.ogg", SM_COMMON},
        {"data/things/key.png", SM_COMMON},
        // Without the leading "data/" the same rules apply.
        {"map/map.png", SM_MAP},
        {"skin/main/dic.xml", SM_COMMON},
    };
    // Each name is asked under every single-bit mask with location -1, which takes any location
    // number. A name of class 0 must therefore fail all eight bits, and a later-scene story name
    // must pass both story bits.
    const int all_bits[] = {SM_COMMON, SM_TITLE, SM_STORY0, SM_STORY1, SM_MAP, SM_LOCATION, SM_TRAIL, SM_MATCH};
    for (const Case& c : cases)
        for (const int bit : all_bits)
            EXPECT_EQ(is_stage_resource(c.name, StageMask{bit, -1}), (c.classes & bit) != 0)
                << c.name << " bit " << bit;
}

TEST(StagingFilters, AnEmptyMaskTakesNothing)
{
    // With no bits set, nothing is taken, even when a location number is given.
    EXPECT_FALSE(is_stage_resource("data/iface/ui/frame.png", StageMask{0, -1}));
    EXPECT_FALSE(is_stage_resource("data/locations/loc2/a.png", StageMask{0, 2}));
}

TEST(StagingFilters, OneLocationTakesItsOwnFolderOnly)
{
    // With a number set, SM_LOCATION takes only the folder whose digits equal it. "loc20" starts
    // like "loc2" but reads as 20 and is left out.
    const StageMask loc2{SM_LOCATION, 2};
    const StageMask loc12{SM_LOCATION, 12};
    const NameCase for_loc2[] = {
        {"data/locations/loc2/scene.spr", true},
        {"data/locations/loc12/scene.spr", false},
        {"data/locations/loc20/scene.spr", false},
        {"data/locations/loc/scene.spr", false},
        // The location sounds load on first use.
        {"data/sound/quest/door.ogg", false},
        {"data/sound/ambient/wind.ogg", false},
    };
    for (const NameCase& c : for_loc2)
        EXPECT_EQ(is_stage_resource(c.name, loc2), c.expected) << c.name;
    EXPECT_TRUE(is_stage_resource("data/locations/loc12/scene.spr", loc12));
    EXPECT_TRUE(is_stage_resource("locations/loc12/scene.spr", loc12));
    // A location number alone takes nothing; the mask also needs the SM_LOCATION bit.
    EXPECT_FALSE(is_stage_resource("data/locations/loc2/scene.spr", StageMask{SM_MAP | SM_MATCH, 2}));
}

TEST(StagingFilters, StagePlans)
{
    struct Case {
        int stage;
        int story;
        int load;
        int location;
        int drop;
        bool quick;
    };
    // Stages 7 and up load one location, numbered stage minus 7: stage 9 gives location 2 and
    // stage 19 gives 12. Stage 2 loads a story bit only when a story is set. An unknown stage such
    // as -1 yields an empty plan. In every row the drop mask keeps location -1.
    const Case cases[] = {
        {0, -1, 0, -1, 0, false},
        {1, -1, 3, -1, 0, false},
        {2, -1, 0, -1, 0, false},
        {2, 0, SM_STORY0, -1, 194, false},
        {2, 1, SM_STORY1, -1, 194, false},
        {3, -1, 288, -1, 218, false},
        {4, -1, SM_MAP, -1, 218, true},
        {5, -1, SM_TITLE, -1, 216, false},
        {6, -1, 0, -1, 0, false},
        {7, -1, SM_LOCATION, 0, 218, true},
        {8, -1, SM_LOCATION, 1, 218, true},
        {9, -1, SM_LOCATION, 2, 218, true},
        {19, -1, SM_LOCATION, 12, 218, true},
        {-1, -1, 0, -1, 0, false},
    };
    for (const Case& c : cases) {
        const StagePlan plan = stage_plan(c.stage, c.story);
        EXPECT_EQ(plan.load.bits, c.load) << c.stage;
        EXPECT_EQ(plan.load.location, c.location) << c.stage;
        EXPECT_EQ(plan.drop.bits, c.drop) << c.stage;
        EXPECT_EQ(plan.drop.location, -1) << c.stage;
        EXPECT_EQ(plan.quick, c.quick) << c.stage;
    }
}

// Rooms 2 (level 1), 3 (level 2) and 12 (level 3); the test says which are
// usable and whether the quest has started.
class FakeLocations : public LocationState {
public:
    // The test sets whether the quest has started; the filters read it on each call.
    bool quest_started() const override { return started; }
    // Only rooms in usable_rooms count, so room 3 has a level but is never usable.
    bool usable(int location) const override { return usable_rooms.count(location) != 0; }
    // For an unknown room this returns false and leaves level as it was; otherwise it writes the
    // room's level and returns true.
    bool room_level(int location, int& level) const override
    {
        const auto room = levels.find(location);
        if (room == levels.end())
            return false;
        level = room->second;
        return true;
    }

    bool started = true;
    std::set<int> usable_rooms{2, 12};
    std::map<int, int> levels{{2, 1}, {3, 2}, {12, 3}};
};

class ProgressFiltersTest : public ::testing::Test {
protected:
    FakeLocations state;
    // Declared after state, so state is built first. Later changes to state change the answers, as
    // the tests at the ends of the following cases rely on.
    ProgressFilters filters{state};
    testing::LogCapture errors;
};

TEST_F(ProgressFiltersTest, BeforeTheBaseTheGameFoldersLoad)
{
    const NameCase cases[] = {
        {"data/cursors/take.cur", true},
        {"data/effects/coin.spr", true},
        {"data/field/gems/red.png", true},
        {"data/map/map.png", true},
        {"data/talks/shaman.png", true},
        {"data/iface/match/panel.png", true},
        {"data/iface/quest/panel.png", true},
        {"data/iface/title/back.png", false},
        {"data/story/0/slide.png", false},
    };
    for (const NameCase& c : cases) {
        // Before the base is loaded, the game's folders match whatever the level range. Once the
        // base is loaded, the same names match no range.
        EXPECT_EQ(filters.is_progress(c.name, false, 0, 0), c.expected) << c.name;
        EXPECT_FALSE(filters.is_progress(c.name, true, 0, 3)) << c.name;
    }
}

TEST_F(ProgressFiltersTest, UsableLocationsLoadWithinTheLevels)
{
    struct Case {
        const char* name;
        int from;
        int to;
        bool expected;
    };
    // A usable room matches when its level lies above from and at most to. Loc2, at level 1,
    // matches 0..1 but not 1..3. Loc12, at level 3, matches 0..3 and 2..3 but not 0..2.
    const Case cases[] = {
        {"data/locations/loc2/scene.spr", 0, 1, true},
        {"data/locations/loc2/scene.spr", 1, 3, false},
        {"data/locations/loc12/scene.spr", 0, 3, true},
        {"data/locations/loc12/scene.spr", 0, 2, false},
        {"data/locations/loc12/scene.spr", 2, 3, true},
        // Not usable.
        {"data/locations/loc3/scene.spr", 0, 3, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(filters.is_progress(c.name, true, c.from, c.to), c.expected) << c.name << " " << c.from;
    // Before the quest starts, no location matches, even a usable room inside the range.
    state.started = false;
    EXPECT_FALSE(filters.is_progress("data/locations/loc2/scene.spr", true, 0, 3));
}

TEST_F(ProgressFiltersTest, StaleAreTheStoryAndTheLocationsLeftBehind)
{
    // The story folders and unusable rooms are stale; usable rooms and the map are not.
    const NameCase cases[] = {
        {"data/story/0/slide.png", true},
        {"data/story/1/slide.png", true},
        {"data/locations/loc3/scene.spr", true},
        {"data/locations/loc2/scene.spr", false},
        {"data/locations/loc12/scene.spr", false},
        {"data/map/map.png", false},
    };
    for (const NameCase& c : cases)
        EXPECT_EQ(filters.is_stale(c.name), c.expected) << c.name;
    // Once the quest is marked not started, locations are never stale, but story pictures still
    // are.
    state.started = false;
    EXPECT_FALSE(filters.is_stale("data/locations/loc3/scene.spr")) << "nothing drops before the quest starts";
    EXPECT_TRUE(filters.is_stale("data/story/0/slide.png"));
}

// A folder without a number or a room is left alone and told once, however
// many files it holds and however often the filters ask.
TEST_F(ProgressFiltersTest, AFolderWithoutARoomMatchesNeitherAndIsReportedOnce)
{
    // Room 40 is usable but has no entry in levels, so room_level fails for it. "loc" and "locx"
    // carry no number at all.
    state.usable_rooms = {2, 12, 40};
    const char* const names[] = {
        "data/locations/loc40/scene.spr", "data/locations/loc40/zone.png", "data/locations/loc/scene.spr",
        "data/locations/locx/scene.spr",
    };
    // The second pass asks the same names again, so any extra report would show up in the counts
    // below.
    for (int pass = 0; pass < 2; ++pass)
        for (const char* name : names) {
            EXPECT_FALSE(filters.is_progress(name, true, 0, 10)) << name;
            EXPECT_FALSE(filters.is_stale(name)) << name;
        }
    // Each folder is kept once, without its file name: loc40's two files give one entry.
    EXPECT_EQ(filters.reported(), (std::set<std::string>{"data/locations/loc", "data/locations/loc40",
                                                         "data/locations/locx"}));
    int reports = 0;
    for (const std::string& line : errors.lines())
        reports += line.find("names no room") != std::string::npos;
    // Three error lines, one per folder in the set above, despite eight files asked twice each.
    EXPECT_EQ(reports, 3);
}

} // namespace
} // namespace vek
