// The game's resource stages in the running game: what each light-weight
// stage drops and loads, the loading screen only when something is missing
// and its own pictures dropped after it, the full-weight scheme over the
// story and the player's progress, and the stages doing nothing while the
// game is paused or "dataman" is off.
#include "gameservicetest.h"

#include "Game/data/gamedata.h"
#include "Game/data/gametypes.h"

#include "UI/loadframe.h"

#include "mainframe/config.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace vek {
namespace {

const std::string k_common = "data/iface/ui/frame.jpg";
const std::string k_title = "data/iface/title/back.jpg";
const std::string k_story0 = "data/story/0/a.jpg";
const std::string k_story1 = "data/story/1/a.jpg";
const std::string k_map = "data/map/map.jpg";
const std::string k_loc2 = "data/locations/loc2/a.jpg";
const std::string k_loc12 = "data/locations/loc12/a.jpg";
const std::string k_ambient = "data/sound/ambient/wind.jpg";
const std::string k_trail = "data/field/trail/a.jpg";
const std::string k_match = "data/field/gems/a.jpg";
const std::string k_logo = "data/iface/logo/mark.jpg";
const std::string k_load = "data/iface/load/back.jpg";

using Names = std::set<std::string>;

class LoadStageTest : public testing::GameServiceTest {
protected:
    LoadStageTest()
    {
        register_pictures({k_common, k_title, k_story0, k_story1, k_map, k_loc2, k_loc12, k_ambient, k_trail, k_match,
                           k_logo, k_load});
    }

    void on_loaded(const std::string& name) override
    {
        GameServiceTest::on_loaded(name);
        if (Game* running = Game::instance())
            if (auto* frame = dynamic_cast<LoadFrame*>(running->frame_manager().top())) {
                quick_screens.insert(frame->quick());
                under_screen.insert(name);
            }
    }

    // What the stage drops from everything loaded, and loads from nothing;
    // each time, whether the clock moved (a loading screen ran).
    struct Outcome {
        Names dropped;
        Names loaded;
        bool screen_for_drop;
        bool screen_for_load;
    };
    Outcome stage(int number)
    {
        Outcome outcome;
        load_all_pictures();
        std::int64_t before = now();
        game->load_stage(number);
        outcome.dropped = unloaded_pictures();
        outcome.screen_for_drop = now() != before;
        drop_all_pictures();
        before = now();
        game->load_stage(number);
        outcome.loaded = loaded_pictures();
        outcome.screen_for_load = now() != before;
        return outcome;
    }

    std::set<bool> quick_screens;
    // What loaded under a loading screen.
    Names under_screen;
};

TEST_F(LoadStageTest, LightWeightStagesDropAndLoadTheirClasses)
{
    config_dataweight.set(StrCache("lightweight"));
    const Names places = {k_loc2, k_loc12, k_ambient, k_trail};
    Names but_title = places;
    but_title.insert({k_title, k_story0, k_story1});
    Names story_and_places = places;
    story_and_places.insert({k_story0, k_story1});
    // A location's stage drops every location, its own too, and loads its
    // own again under a loading screen, whose pictures then go.
    Names other_places = but_title;
    other_places.erase(k_loc2);
    other_places.insert(k_load);
    struct Case {
        int stage;
        Names dropped;
        Names loaded;
        bool quick;
        bool screen_for_drop;
    };
    const Case cases[] = {
        {0, {}, {}, false, false},
        {1, {}, {k_common, k_title}, false, false},
        {2, {}, {}, false, false},
        {3, but_title, {k_map, k_match}, false, false},
        {4, but_title, {k_map}, true, false},
        {5, story_and_places, {k_title}, false, false},
        {6, {}, {}, false, false},
        {7, but_title, {}, true, false},
        {8, but_title, {}, true, false},
        {9, other_places, {k_loc2}, true, true},
    };
    run_flow_with([&] {
        for (const Case& c : cases) {
            quick_screens.clear();
            const Outcome outcome = stage(c.stage);
            EXPECT_EQ(outcome.dropped, c.dropped) << c.stage;
            EXPECT_EQ(outcome.loaded, c.loaded) << c.stage;
            EXPECT_EQ(outcome.screen_for_drop, c.screen_for_drop) << c.stage;
            EXPECT_EQ(outcome.screen_for_load, !c.loaded.empty()) << c.stage;
            if (!c.loaded.empty()) {
                EXPECT_EQ(quick_screens, (std::set<bool>{c.quick})) << c.stage;
            }
        }
        // Before a story scene the scene's own pictures come.
        game->m_story = 1;
        const Outcome scene = stage(2);
        EXPECT_EQ(scene.dropped, (Names{k_title, k_loc2, k_loc12, k_ambient, k_trail}));
        EXPECT_EQ(scene.loaded, (Names{k_story1}));
        game->m_story = -1;
    });
}

TEST_F(LoadStageTest, TheLoadingScreensPicturesGoAfterIt)
{
    config_dataweight.set(StrCache("lightweight"));
    run_flow_with([&] {
        drop_all_pictures();
        load_all_pictures();
        Res::instance()->drop([](const Type&, const ResID* id, const ResRecord*) {
            return id && id->m_name.str() == k_loc2;
        });
        game->load_stage(4);
        EXPECT_TRUE(loaded(k_load)) << "no loading screen ran";
        game->load_stage(9);
        EXPECT_TRUE(loaded(k_loc2));
        EXPECT_FALSE(loaded(k_load));
        EXPECT_TRUE(loaded(k_logo)) << "no stage drops the logos";
    });
}

TEST_F(LoadStageTest, LightWeightPlayLoadsAroundTheSceneAndBackToTheTitle)
{
    config_dataweight.set(StrCache("lightweight"));
    Names in_scene;
    Names on_map;
    Names after;
    script_scene([&] { in_scene = loaded_pictures(); });
    script_map([&] {
        on_map = loaded_pictures();
        return StrCache("complete");
    });
    run_flow_with([&] {
        game->play();
        after = loaded_pictures();
    });
    EXPECT_EQ(in_scene, (Names{k_common, k_story0}));
    EXPECT_EQ(on_map, (Names{k_common, k_map, k_match}));
    EXPECT_EQ(after, (Names{k_common, k_title, k_map, k_match}));
}

TEST_F(LoadStageTest, LightWeightPlayEndingInAQuitLoadsNoTitle)
{
    config_dataweight.set(StrCache("lightweight"));
    Names after;
    script_scene(nullptr);
    // The map stays: the window's closing ends it.
    script_map([&] {
        window->close();
        return StrCache("none");
    });
    run_flow_with([&] {
        game->play();
        after = loaded_pictures();
    });
    EXPECT_EQ(after.count(k_title), 0u);
}

// The start loads all but the game's folders; the opening scene its own
// pictures; the map the game's folders. A higher progress drops the story
// and brings the places with steps left up to its level; a lower one loads
// nothing again.
TEST_F(LoadStageTest, FullWeightFollowsTheStoryAndTheProgress)
{
    Names at_title;
    Names in_scene;
    Names on_map;
    Names progressed;
    int level_after_progress = -1;
    int level_after_reset = -1;
    script_scene([&] { in_scene = loaded_pictures(); });
    script_map([&] {
        on_map = loaded_pictures();
        Profile* profile = game->m_profiles.current();
        profile->m_visited[2] = 1;
        game->load_stage(0);
        progressed = loaded_pictures();
        level_after_progress = game->m_loaded_level;
        profile->m_visited.clear();
        game->load_stage(0);
        level_after_reset = game->m_loaded_level;
        return StrCache("complete");
    });
    run_flow_with([&] {
        at_title = loaded_pictures();
        game->play();
    });
    const Names startup = {k_common, k_title, k_ambient, k_logo, k_load};
    EXPECT_EQ(at_title, startup);
    Names scene = startup;
    scene.insert(k_story0);
    EXPECT_EQ(in_scene, scene);
    Names map = scene;
    map.insert({k_map, k_trail, k_match});
    EXPECT_EQ(on_map, map) << "the game's folders; no location before the quest starts";
    Names later = map;
    later.erase(k_story0);
    // Location 2, visited and with steps of the outside script left, comes
    // with the progress.
    later.insert(k_loc2);
    EXPECT_EQ(progressed, later);
    EXPECT_EQ(level_after_progress, 3);
    EXPECT_EQ(level_after_reset, 3);
    EXPECT_TRUE(game->m_base_loaded);
}

TEST_F(LoadStageTest, FullWeightWithAnUnchangedProgressDoesNothing)
{
    std::size_t loads_before = 0;
    std::int64_t before = 0;
    script_map([&] {
        load_all_pictures();
        loads_before = loads.size();
        before = now();
        game->load_stage(0);
        return StrCache("complete");
    });
    run_flow_with([&] {
        game->m_profiles.select("Ada");
        game->m_profiles.current()->new_game();
        game->play();
    });
    EXPECT_EQ(unloaded_pictures(), Names{});
    EXPECT_EQ(loads.size(), loads_before);
    EXPECT_EQ(now(), before);
}

// Whether the system activates the window before the logos end is a race
// at the start: however it ends, the start's stage loads under its loading
// screen as with a window active from the start; a window the player left
// loads nothing.
TEST_F(LoadStageTest, EveryStartTakesTheSameWayToTheTitle)
{
    put_pictures("iface/logo/logo", {1, 2});
    struct Case {
        const char* start;
        bool active;
        // Window messages at these times of the logos, true to activate.
        std::vector<std::pair<int, bool>> messages;
        bool loads;
        bool paused_at_title;
    };
    const Case cases[] = {
        {"active", true, {}, true, false},
        {"activated during the logos", false, {{300, true}}, true, false},
        {"never activated", false, {}, true, true},
        {"told inactive again", false, {{300, false}}, true, true},
        {"active, then left", true, {{300, false}}, false, true},
        {"activated, then left", false, {{200, true}, {300, false}}, false, true},
        {"left, then back", true, {{200, false}, {300, true}}, true, false},
    };
    Names reference;
    for (const Case& c : cases) {
        drop_all_pictures();
        under_screen.clear();
        start_game(c.active);
        for (const auto& message : c.messages) {
            const bool on = message.second;
            Mainframe::instance()->add_task([this, on] { window->activate(on); }, message.first, TASK_ONCE);
        }
        bool paused_at_title = false;
        run_flow_with([&] { paused_at_title = game->paused(); });
        if (reference.empty())
            reference = under_screen;
        EXPECT_EQ(under_screen, c.loads ? reference : Names{}) << c.start;
        EXPECT_EQ(paused_at_title, c.paused_at_title) << c.start << ": the window's pause stands";
        Game::destroy();
        game = nullptr;
        window->activate(false);
    }
    EXPECT_TRUE(reference.count(k_common)) << "the start's stage loads under its screen";
}

TEST_F(LoadStageTest, NothingLoadsOrDropsWhilePausedOrWithoutDataman)
{
    for (const char* weight : {"fullweight", "lightweight"}) {
        config_dataweight.set(StrCache(weight));
        run_flow_with([&] {
            drop_all_pictures();
            window->activate(false);
            ASSERT_TRUE(game->paused());
            game->load_stage(1);
            window->activate(true);
            EXPECT_EQ(loaded_pictures(), Names{}) << weight << ", paused";

            config_dataman.set(StrCache("later"));
            game->load_stage(1);
            EXPECT_EQ(loaded_pictures(), Names{}) << weight << ", dataman off";
            load_all_pictures();
            game->load_stage(9);
            game->m_story = 0;
            game->load_stage(2);
            game->m_story = -1;
            EXPECT_EQ(unloaded_pictures(), Names{}) << weight << ", dataman off";
            config_dataman.set(StrCache("preload"));
        });
        Game::destroy();
        game = nullptr;
    }
}

} // namespace
} // namespace vek
