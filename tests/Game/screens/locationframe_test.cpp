// The location screen's life: built with the room's caption, attached
// with the quest's signals and the in-location flag, started from the main
// loop (the scene entered, the profiles saved), left by Escape, the close
// button or a script, once only, and detached with its queued requests run
// before the quest hears that the location is left.
#include "locationframetest.h"

#include "Game/data/gamedata.h"
#include "Game/data/gametypes.h"

#include "UI/ui.h"

#include "res/resloader.h"

#include "base/platform.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

namespace vek {
namespace testing {
namespace {

TEST_F(LocationFrameTest, BuiltWithTheRoomsCaptionAndNothingStartedYet)
{
    make(k_hall);
    EXPECT_EQ(location_frame->target(), -1);
    EXPECT_EQ(location_frame->mission_depth(), 0);
    EXPECT_EQ(location_frame->fade_time(), 250);
    std::string caption;
    EXPECT_TRUE(location_frame->main_panel().caption().get_data("caption", caption));
    EXPECT_EQ(caption, "the hall");
    EXPECT_EQ(location_frame->close_button().parent(), location_frame.get());
    // The power-up panel is built but never shown here; the quest panel
    // comes with the attach.
    EXPECT_EQ(location_frame->powerup_panel().parent(), nullptr);
    EXPECT_EQ(location_frame->quest_panel().parent(), nullptr);
    EXPECT_EQ(location_frame->location().scene(), nullptr);
    EXPECT_TRUE(events.empty());
}

TEST_F(LocationFrameTest, ARoomTheGameDataLacksIsRefusedAtConstruction)
{
    EXPECT_THROW(make(77), errors::RoomNotFound);
    EXPECT_EQ(game->frame_manager().top(), cover.get());
}

TEST_F(LocationFrameTest, AttachingConnectsAndTheStartStepEntersFromTheMainLoop)
{
    m_profile.m_in_location = false;
    make(k_hall);
    game->frame_manager().push(location_frame, LinearSpline<float, Color>());
    // Attached: the flag is set and the panel is in; the scene waits for
    // the main loop.
    EXPECT_TRUE(m_profile.m_in_location);
    EXPECT_EQ(location_frame->quest_panel().parent(), location_frame.get());
    EXPECT_EQ(location_frame->cursor_name(), StrCache("default"));
    EXPECT_EQ(location_frame->location().scene(), nullptr);
    EXPECT_TRUE(events.empty());
    const std::string profiles = game->m_profiles.path();
    ASSERT_FALSE(profiles.empty());
    api::remove_file(profiles);
    pump();
    ASSERT_NE(location_frame->location().scene(), nullptr);
    EXPECT_EQ(events, (std::vector<std::string>{"3", "4"}));
    ASSERT_NE(quest().context().location, nullptr);
    EXPECT_EQ(quest().context().location->id, k_hall);
    EXPECT_TRUE(api::file_exists(profiles));
    // The hall's ambient and music, asked for by the quest while it built
    // the location, reach the frame.
    EXPECT_TRUE(location_frame->has_music());
    EXPECT_EQ(location_frame->music().sample.id().m_name.str(), "music/hall_music.ogg");
    EXPECT_EQ(location_frame->music().position_ms, -2);
}

// The hall's scene made again once a stage has dropped it, as a file
// would be read again.
class HallSceneLoader : public ResLoader {
public:
    SharedPtr<ResRecord> load(ResDesc& desc) override
    {
        if (desc.m_id.m_name.str() != k_hall_scene)
            return SharedPtr<ResRecord>();
        return ResRecord::from_resource(hall_scene());
    }
    bool store(ResRecord*, const ResDesc&) override { return false; }
};

TEST_F(LocationFrameTest, OnlyALightweightGameLoadsTheLocationsOwnStageOnEntry)
{
    SharedPtr<HallSceneLoader> scenes(new HallSceneLoader);
    Res::instance()->add_loader(scenes, type_of<Sprite>());
    // The hall's stage drops every other location's pictures and loads
    // its own; a full-weight game leaves the pictures as they are.
    const std::string hall = "data/locations/loc2/a.jpg";
    const std::string yard = "data/locations/loc3/a.jpg";
    register_pictures({hall, yard});
    struct Case {
        const char* weight;
        std::set<std::string> loaded;
    } cases[] = {{"lightweight", {hall}}, {"fullweight", {yard}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.weight);
        config_dataweight.set(StrCache(c.weight));
        drop_all_pictures();
        Res::instance()->preload(
            [&yard](const Type&, const ResID* id, const ResRecord*) { return id && id->m_name.str() == yard; },
            [](float) { return false; });
        ASSERT_EQ(loaded_pictures(), (std::set<std::string>{yard}));
        enter();
        EXPECT_EQ(loaded_pictures(), c.loaded);
        // The scene came all the same.
        EXPECT_NE(location_frame->location().scene(), nullptr);
        leave();
    }
    Res::instance()->remove_loader(scenes.get());
}

TEST_F(LocationFrameTest, TheAmbientLoopStopsWhenTheQuestAsksForNone)
{
    enter();
    ASSERT_TRUE(location_frame->ambient().is_active());
    const ResHandle<Sample> hall = quest().context().ambient;
    quest().set_ambient(ResHandle<Sample>(k_sample_streamed));
    pump();
    EXPECT_FALSE(location_frame->ambient().is_active());
    // And a sample again plays again.
    quest().set_ambient(hall);
    pump();
    EXPECT_TRUE(location_frame->ambient().is_active());
}

TEST_F(LocationFrameTest, EscapeAndTheCloseButtonLeaveForTheMap)
{
    struct Case {
        const char* label;
        std::function<void()> act;
    } cases[] = {
        {"escape", [this] { key(key_escape); }},
        {"close button",
         [this] {
             location_frame->close_button().clicked.emit();
             pump();
         }},
        {"a script's change to room 3",
         [this] {
             quest().change_location(3);
             pump();
         }},
    };
    const int targets[] = {-1, -1, 3};
    int i = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        events.clear();
        enter();
        ASSERT_TRUE(m_profile.m_in_location);
        // Its release alone does nothing.
        key(key_escape, state_up);
        ASSERT_TRUE(on_stack());
        c.act();
        EXPECT_FALSE(on_stack());
        EXPECT_EQ(location_frame->target(), targets[i++]);
        EXPECT_FALSE(m_profile.m_in_location);
        EXPECT_EQ(game->frame_manager().top(), cover.get());
        EXPECT_EQ(events, (std::vector<std::string>{"3", "4", "5"}));
        EXPECT_EQ(quest().context().location, nullptr);
    }
}

TEST_F(LocationFrameTest, TheLeaveIsTakenWithAHalfSecondCrossfade)
{
    enter();
    key(key_escape);
    ASSERT_TRUE(game->frame_manager().is_fading());
    const std::int64_t begun = game->frame_manager().fade_start();
    walk(400);
    EXPECT_TRUE(game->frame_manager().is_fading());
    walk(200);
    EXPECT_FALSE(game->frame_manager().is_fading());
    EXPECT_GE(now() - begun, 500);
}

TEST_F(LocationFrameTest, EscapeAndAScriptsChangeInOneStepPopOnceAndKeepTheMap)
{
    // Whichever request runs second finds the frame leaving, or already
    // off its stack while its queued requests run at the detach.
    struct Case {
        const char* label;
        bool escape_first;
        int target;
    } cases[] = {{"escape first", true, -1}, {"the script's first", false, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        enter();
        if (c.escape_first)
            window->m_on_key.emit(key_escape, state_down);
        quest().change_location(3);
        if (!c.escape_first)
            window->m_on_key.emit(key_escape, state_down);
        pump();
        EXPECT_FALSE(on_stack());
        EXPECT_EQ(location_frame->target(), c.target);
        ASSERT_TRUE(game->frame_manager().contains(cover.get()));
        EXPECT_EQ(game->frame_manager().top(), cover.get());
        // A request for a frame off its stack changes nothing either.
        location_frame->leave(5);
        EXPECT_EQ(location_frame->target(), c.target);
        EXPECT_EQ(game->frame_manager().top(), cover.get());
    }
}

TEST_F(LocationFrameTest, RequestsQueuedAtTheDetachRunBeforeTheLocationIsLeft)
{
    enter();
    std::vector<std::string> order;
    quest().scripts()[2] = [this, &order](Quest&, const std::string&, int, int, QuestContext&, int event,
                                          QuestData*) {
        if (event == 5)
            order.push_back(location_frame->held_sprite() ? "left, thing shown" : "left, thing not shown");
    };
    quest().select_thing(StrCache("battery"));
    // Queued: the held thing's news; the frame is popped before it runs.
    game->frame_manager().pop(location_frame.get(), LinearSpline<float, Color>());
    EXPECT_NE(location_frame->held_sprite(), nullptr);
    EXPECT_EQ(order, (std::vector<std::string>{"left, thing shown"}));
    // Disconnected: the quest's news no longer reaches the frame.
    quest().select_thing(StrCache("battery"));
    pump();
    quest().m_cursor_changed.emit(StrCache("take"));
    EXPECT_EQ(location_frame->cursor_name(), StrCache("default"));
}

} // namespace
} // namespace testing
} // namespace vek
