// The location's scene: entering over a fresh copy with the one-shot
// sounds held back while it runs ahead, the quest's events around it, the
// click rules of both controls, zone centres and the scene's values.
#include "screenfixture.h"

#include "Game/screens/location.h"

#include "../../engine/sprite/controllers/controllerrigs.h"

#include "sprite/soundsprite.h"
#include "sprite/spritetimer.h"

#include "mainframe/config.h"
#include "window/key.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace vek {
namespace testing {
namespace {

// Notes every update it receives; added to a scene already copied.
class ProbeSprite : public Sprite {
public:
    void update(const SpriteTick& tick) override
    {
        clocks.push_back(tick.value);
        Sprite::update(tick);
    }
    std::vector<int> clocks;
};

class LocationTest : public ScreenFixture {
protected:
    LocationTest()
    {
        sound_sprite_anchor();
        global_config().set("control", "mouse");
        // Every event the quest sends, with the silence count of the moment.
        quest().scripts()[0] = [this](Quest&, const std::string&, int, int, QuestContext& c, int event,
                                      QuestData* record) {
            if (event == 0 || event == 9 || event == 19)
                return;
            // What drops the thing is the location's, not the quest's.
            if (event == 6 && record)
                static_cast<QDMouseClick*>(record)->keep_selection = true;
            const int clock = c.location && location ? location->clock() : -1;
            seen.push_back(std::to_string(event) + ":" + std::to_string(sound_sprite_silence) + "@" +
                           std::to_string(clock) + (c.held_thing.empty() ? "" : "+held"));
            if (event == throw_on)
                throw std::runtime_error("script fault");
        };
    }
    ~LocationTest() override
    {
        global_config().set("control", "mouse");
        sound_sprite_silence = 0;
        if (location && quest().context().location)
            quest().on_location_leave();
        quest().scripts()[0] = nullptr;
    }

    // A scene whose one child runs a timer of the period.
    SharedPtr<Sprite> scene(int period, SpriteTimer::Cyclic cyclic = SpriteTimer::Cyclic::none)
    {
        SharedPtr<Sprite> root(new Sprite);
        SharedPtr<Sprite> child(new Sprite);
        child->set_timer(make_timer(period, cyclic));
        root->add_child(child);
        return root;
    }
    ProbeSprite& probe()
    {
        SharedPtr<ProbeSprite> out(new ProbeSprite);
        location->scene()->add_child(out);
        return *out;
    }
    void enter(const SharedPtr<Sprite>& pristine)
    {
        location.reset(new LocationScene(8));
        location->enter_scene(*pristine);
    }

    std::unique_ptr<LocationScene> location;
    std::vector<std::string> seen;
    int throw_on = -1;
};

TEST_F(LocationTest, EnteringBuildsSilentlyRunsAheadThenEnters)
{
    quest().select_thing(StrCache("battery"));
    ASSERT_FALSE(quest().context().held_thing.empty());
    const SharedPtr<Sprite> pristine = scene(600);
    enter(pristine);
    // The held thing is gone before the build; the build runs silenced;
    // the scene has settled when the location is entered, at the first
    // step that sees its animation over.
    EXPECT_EQ(seen, (std::vector<std::string>{"3:1@0", "4:0@650"}));
    EXPECT_EQ(sound_sprite_silence, 0);
    EXPECT_EQ(location->index(), 8);

    // Each visit starts from the untouched scene.
    const Sprite* first = location->scene().get();
    EXPECT_NE(first, pristine.get());
    LocationScene again(8);
    again.enter_scene(*pristine);
    EXPECT_NE(again.scene().get(), first);
    EXPECT_EQ(again.clock(), 650);

    seen.clear();
    quest().select_thing(StrCache("battery"));
    location->leave();
    EXPECT_EQ(seen, (std::vector<std::string>{"5:0@650"}));
    EXPECT_EQ(quest().context().location, nullptr);
}

TEST_F(LocationTest, AScreenDestroyedWithoutLeavingTakesItsRecordFromTheQuest)
{
    enter(scene(600));
    std::unique_ptr<LocationScene> left = std::move(location);
    enter(scene(600));
    // A scene already left goes: the quest keeps the one built since.
    left.reset();
    ASSERT_NE(quest().context().location, nullptr);
    EXPECT_EQ(quest().context().location->scene, location->scene());

    // The current one goes unleft: the next event finds no location
    // rather than the freed record.
    location.reset();
    EXPECT_EQ(quest().context().location, nullptr);
    EXPECT_FALSE(quest().is_current_location(8));
    seen.clear();
    quest().on_click();
    EXPECT_EQ(seen, (std::vector<std::string>{"6:0@-1"}));
}

TEST_F(LocationTest, FastForwardStepsExactlyUntilFinishedOrPastTheEnd)
{
    struct Case {
        const char* name;
        int period;
        int ms;
        int clock_after;
        int updates;
    };
    // Entering ends at 10000 for an endless scene; from there:
    const std::vector<Case> cases{
        {"an animation of 600 ms ends the run ahead at once", 600, 0, 650, 1},
        {"0 ms: one update at the clock", 100000, 0, 10000, 1},
        {"120 ms: up to the first step past it", 100000, 120, 10150, 4},
        {"an animation ending at 10075 stops early", 10075, 10000, 10100, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        enter(scene(c.period));
        if (c.period == 600) {
            EXPECT_EQ(location->clock(), 650);
            continue;
        }
        // One update at the start and 200 steps of 50 ms at most.
        EXPECT_EQ(location->clock(), 10000);
        ProbeSprite& count = probe();
        location->fast_forward(c.ms);
        EXPECT_EQ(location->clock(), c.clock_after);
        EXPECT_EQ(static_cast<int>(count.clocks.size()), c.updates);
        EXPECT_EQ(sound_sprite_silence, 0);
    }
}

TEST_F(LocationTest, AdvancePassesTheAbsoluteClock)
{
    // Running ahead stops at 10000, before the animation's end at 10045;
    // two steps of 30 reach past it only as absolute times.
    enter(scene(10045));
    ASSERT_EQ(location->clock(), 10000);
    location->advance(30);
    EXPECT_FALSE(location->scene()->is_finished());
    location->advance(30);
    EXPECT_EQ(location->clock(), 10060);
    EXPECT_TRUE(location->scene()->is_finished());
}

TEST_F(LocationTest, OneShotSoundsStaySilentWhileEnteringAndLoopsPlay)
{
    const SharedPtr<Sprite> pristine = scene(600);
    for (bool loop : {false, true}) {
        SharedPtr<SoundSprite> sound(new SoundSprite);
        sound->set_name(StrCache(loop ? "loop" : "once"));
        sound->set_sample(ResHandle<Sample>(ResID("sound/greet.ogg", 0)));
        sound->set_loop(loop);
        pristine->add_child(sound);
    }
    enter(pristine);
    auto sounding = [&](const char* name) {
        auto* s = dynamic_cast<SoundSprite*>(location->scene()->find(StrCache(name), false));
        return s && s->sound().is_active();
    };
    EXPECT_FALSE(sounding("once"));
    EXPECT_TRUE(sounding("loop"));
}

TEST_F(LocationTest, AScriptThrowingWhileEnteringLeavesSoundsAudible)
{
    for (int event : {3, 4}) {
        SCOPED_TRACE(event);
        throw_on = event;
        EXPECT_THROW(enter(scene(600)), std::runtime_error);
        EXPECT_EQ(sound_sprite_silence, 0);
    }
}

TEST_F(LocationTest, ARoomTheGameDataLacksBuildsNothing)
{
    LocationScene missing(12345);
    EXPECT_ANY_THROW(missing.enter());
    EXPECT_EQ(missing.scene(), nullptr);
    EXPECT_TRUE(seen.empty());
    EXPECT_EQ(sound_sprite_silence, 0);
}

TEST_F(LocationTest, ClickRulesOfMouseAndTouch)
{
    struct Step {
        Key key;
        KeyState state;
    };
    struct Case {
        const char* name;
        const char* control;
        bool held;
        std::vector<Step> steps;
        int clicks;
        bool still_held;
        bool pressed;
    };
    const Step left_down{key_mouse_left, state_down}, left_up{key_mouse_left, state_up},
        left_double{key_mouse_left, state_double_click}, right_down{key_mouse_right, state_down},
        right_up{key_mouse_right, state_up};
    const std::vector<Case> cases{
        {"mouse: a press clicks and keeps the thing", "mouse", true, {left_down}, 1, true, false},
        {"mouse: a double click clicks once", "mouse", false, {left_down, left_up, left_double, left_up}, 1, false, false},
        {"mouse: a release alone does nothing", "mouse", true, {left_up}, 0, true, false},
        {"mouse: right press drops", "mouse", true, {right_down}, 0, false, false},
        {"mouse: right press with nothing held", "mouse", false, {right_down, right_up}, 0, false, false},
        {"mouse: right release keeps", "mouse", true, {right_up}, 0, true, false},
        {"touch: press and release click and drop", "touch", true, {left_down, left_up}, 1, false, false},
        {"touch: a press alone does nothing", "touch", true, {left_down}, 0, true, true},
        {"touch: release of a dragged thing clicks", "touch", true, {left_up}, 1, false, false},
        {"touch: release with nothing pressed or held", "touch", false, {left_up}, 0, false, false},
        {"touch: the flag clears on release", "touch", false, {left_down, left_up, left_up}, 1, false, false},
        {"touch: right button and double clicks", "touch", true, {right_down, right_up, left_double}, 0, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        enter(scene(600));
        global_config().set("control", c.control);
        quest().unselect_thing();
        if (c.held)
            quest().select_thing(StrCache("battery"));
        seen.clear();
        for (const Step& s : c.steps)
            location->click(s.key, s.state);
        EXPECT_EQ(static_cast<int>(seen.size()), c.clicks);
        for (const std::string& e : seen)
            EXPECT_EQ(e.substr(0, 2), "6:");
        EXPECT_EQ(!quest().context().held_thing.empty(), c.still_held);
        EXPECT_EQ(location->pressed(), c.pressed);
    }
}

TEST_F(LocationTest, ZoneCentresAndTheScenesValues)
{
    const SharedPtr<Sprite> pristine = scene(600);
    SharedPtr<Sprite> door = scene_sprite("door", 100, 40, 20, 10);
    door->set_state_condition(1, 1);
    pristine->add_child(door);
    enter(pristine);

    Vector2<float> at{-7, -7};
    EXPECT_TRUE(location->zone_center(StrCache("door"), at));
    EXPECT_EQ(at, (Vector2<float>{110, 45}));
    at = {-7, -7};
    EXPECT_FALSE(location->zone_center(StrCache("window"), at));
    EXPECT_EQ(at, (Vector2<float>{-7, -7}));

    struct Case {
        const char* name;
        bool found;
        const char* value;
    };
    auto check = [&](const Case& c) {
        SCOPED_TRACE(c.name);
        std::string value = "kept";
        EXPECT_EQ(location->get_data(c.name, value), c.found);
        EXPECT_EQ(value, c.value);
        // The scene's texts ask the same.
        value = "kept";
        EXPECT_EQ(location->scene()->resolve(c.name, value), c.found);
        EXPECT_EQ(value, c.value);
    };
    for (const Case& c : {Case{"title", false, "kept"}, Case{"cost_p2", true, "_ _"}})
        check(c);
    // With the store open, the price of a line not on sale is blank rather
    // than the text's unresolved name.
    m_profile.m_tags["quest.store_task1_t"] = 1;
    for (const Case& c : {Case{"title", false, "kept"}, Case{"cost_p9", true, ""}})
        check(c);
}

} // namespace
} // namespace testing
} // namespace vek
