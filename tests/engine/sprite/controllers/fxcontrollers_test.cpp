// The beam, shake, splash and status controllers on real timers: the beam
// between two named sprites, the shake's draws, steps and clamps and its
// return when fleeting, the splash's stretch and turn at most every 20 ms,
// the status window and kill; editor properties and both forms.
#include "../../base/binaryform.h"
#include "controllerrigs.h"
#include "../../base/errorcapture.h"
#include "../../base/logcapture.h"
#include "../../skin/skintest.h"
#include "../scripteddraws.h"

#include "sprite/controllers/animationcontroller.h"
#include "sprite/controllers/effectcontroller.h"
#include "sprite/controllers/eventcontroller.h"
#include "sprite/controllers/fxcontrollers.h"
#include "sprite/controllers/sckmap.h"
#include "sprite/sprite.h"

#include "skin/skinreaders.h"

#include "base/typedesc.h"
#include "base/typeregistry.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace vek {
namespace fxcontrollers_test {

using ::testing::HasSubstr;
using testing::binary_form;
using testing::message_of;
using testing::read_binary;
using Bytes = std::vector<char>;
using V2 = Vector2<float>;

// Tolerance for positions, scales and angles built up over several ticks.
constexpr float k_eps = 1e-4f;

// A sprite with the given name and position; the beam controller finds sprites by these names.
SharedPtr<Sprite> named(const char* name, V2 position = {0, 0})
{
    SharedPtr<Sprite> out(new Sprite);
    out->set_name(StrCache(name));
    out->set_position(position);
    return out;
}

SpriteTimer* timer(int period, SpriteTimer::Cyclic cyclic = SpriteTimer::Cyclic::none)
{
    return testing::make_timer(period, cyclic);
}

// --- Beam.

// A root with a timer holding "a" at (0, 0), "b" at (30, 40) and the beam.
struct BeamRig {
    // The beam starts at (-9, -9) with pivot (0, 5) and a 10 by 10 size, so a test can tell its
    // placement came from the controller. All sprites sit under the one root whose timer drives
    // each tick.
    BeamRig()
    {
        fx_controllers_anchor();
        root->set_timer(timer(1000));
        root->add_child(a);
        root->add_child(b);
        root->add_child(beam);
        beam->set_pivot({0, 5});
        beam->set_size({10, 10});
        controller->set_from_name(StrCache("a"));
        controller->set_to_name(StrCache("b"));
        beam->add_controller(controller);
    }
    void at(int ms) { root->tick({-1, ms}); }

    SharedPtr<Sprite> root = named("root");
    SharedPtr<Sprite> a = named("a");
    SharedPtr<Sprite> b = named("b", {30, 40});
    SharedPtr<Sprite> beam = named("beam", {-9, -9});
    SharedPtr<BeamController> controller{new BeamController};
};

TEST(BeamController, LaysTheSpriteFromOneSpriteToTheOther)
{
    BeamRig rig;
    rig.at(0);
    // From (0, 0) to (30, 40), the beam sits at "a", turns by atan2(40, 30) and stretches to the
    // 3-4-5 length 50, keeping its height of 10.
    EXPECT_EQ(rig.beam->position(), V2(0, 0));
    EXPECT_FLOAT_EQ(rig.beam->rotation(), std::atan2(40.0f, 30.0f));
    EXPECT_FLOAT_EQ(rig.beam->size().x, 50);
    EXPECT_EQ(rig.beam->size().y, 10);
    EXPECT_EQ(rig.controller->from_sprite(), rig.a.get());

    // The target gone: the beam follows its start and keeps the rest.
    rig.root->remove_child(rig.b.get());
    rig.b = nullptr;
    rig.a->set_position({5, 5});
    rig.at(100);
    // The beam still moves to the new place of "a", keeping the old angle and length.
    EXPECT_EQ(rig.beam->position(), V2(5, 5));
    EXPECT_FLOAT_EQ(rig.beam->rotation(), std::atan2(40.0f, 30.0f));
    EXPECT_FLOAT_EQ(rig.beam->size().x, 50);

    // The start gone too: nothing moves.
    rig.root->remove_child(rig.a.get());
    rig.a = nullptr;
    rig.at(200);
    EXPECT_EQ(rig.beam->position(), V2(5, 5));
}

TEST(BeamController, FindsOnlyActiveSpritesAndOnlyAtStart)
{
    BeamRig rig;
    // "b" waits for a state it does not have.
    rig.b->set_state_condition(1, 1);
    rig.at(0);
    // An inactive "b" is not taken, so the beam keeps its own angle 0 and width 10.
    EXPECT_EQ(rig.controller->to_sprite(), nullptr);
    EXPECT_EQ(rig.beam->rotation(), 0.0f);
    EXPECT_EQ(rig.beam->size().x, 10.0f);

    rig.b->set_state_condition(0, 0);
    rig.at(100);
    EXPECT_EQ(rig.controller->to_sprite(), nullptr) << "looked up again only at a restart";
    // Making "b" active is not enough on its own; after restart(true) the lookup happens again and
    // the beam reaches length 50.
    rig.beam->restart(true);
    rig.at(200);
    EXPECT_EQ(rig.controller->to_sprite(), rig.b.get());
    EXPECT_FLOAT_EQ(rig.beam->size().x, 50);
}

TEST(BeamController, CopiesTakeTheNamesOnly)
{
    BeamRig rig;
    rig.at(0);
    // Only the names are copied; the found sprites are not.
    BeamController copy(*rig.controller);
    EXPECT_STREQ(copy.from_name().c_str(), "a");
    EXPECT_STREQ(copy.to_name().c_str(), "b");
    EXPECT_EQ(copy.from_sprite(), nullptr);
    EXPECT_EQ(copy.to_sprite(), nullptr);
}

TEST(BeamControllerForm, NamesTravel)
{
    BeamController written;
    written.set_from_name(StrCache("gun"));
    written.set_to_name(StrCache("target"));
    BeamController read;
    read_binary(read, binary_form(written));
    EXPECT_STREQ(read.from_name().c_str(), "gun");
    EXPECT_STREQ(read.to_name().c_str(), "target");
    testing::expect_form_failures(written, 1);
}

// --- Shake.

struct ShakeRig {
    ShakeRig()
    {
        fx_controllers_anchor();
        sprite->set_timer(timer(1000));
        sprite->add_controller(controller);
    }
    void at(int ms) { sprite->tick({-1, ms}); }

    // The sprite sits at (100, 100), the point the shake moves around.
    SharedPtr<Sprite> sprite = named("s", {100, 100});
    SharedPtr<ShakeController> controller{new ShakeController};
};

TEST(ShakeController, DrawsYThenXStepsByThePeriodAndTurnsTheShortWay)
{
    // The timer's own draw first. Start: y 0, x 2.5, roll ~0.5. First tick (no time): new shift target
    // (y -2, x 2.5), new roll target 0. At 10 ms a new roll target -0.25; at
    // 50 ms the roll target is reached and another is drawn.
    testing::ScriptedDraws draws({0, 16384, 24576, 32767, 0, 24576, 16384, 8192, 16384});
    ShakeRig rig;
    rig.controller->set_shift_amplitude({10, 4});
    rig.controller->set_roll_amplitude(1);
    // From 0 to 40 ms x gains 0.1 per ms and y loses 0.04 per ms, each in proportion to its
    // amplitude of 10 and 4. x stops at its target 102.5 after 25 ms, while y runs on to its
    // target 98 at 50 ms.
    const struct {
        int ms;
        V2 position;
        float rotation;
    } steps[] = {
        {0, {100, 100}, 0},
        {10, {101, 99.6f}, 0},
        {20, {102, 99.2f}, -0.1f},
        {40, {102.5f, 98.4f}, -0.25f},
        {50, {102.5f, 98}, -0.25f},
    };
    for (const auto& step : steps) {
        rig.at(step.ms);
        EXPECT_NEAR(rig.sprite->position().x, step.position.x, k_eps) << step.ms;
        EXPECT_NEAR(rig.sprite->position().y, step.position.y, k_eps) << step.ms;
        EXPECT_NEAR(rig.sprite->rotation(), step.rotation, k_eps) << step.ms;
    }
    // All nine scripted draws were used.
    EXPECT_EQ(draws.left(), 0u);

    // Fleeting: stopping puts the sprite back.
    rig.controller->set_fleeting(true);
    rig.sprite->remove_controller(rig.controller.get());
    EXPECT_NEAR(rig.sprite->position().x, 100, k_eps);
    EXPECT_NEAR(rig.sprite->position().y, 100, k_eps);
    EXPECT_NEAR(rig.sprite->rotation(), 0, k_eps);
    EXPECT_EQ(rig.controller->applied_shift(), V2(0, 0));
}

TEST(ShakeController, StaysInsideItsBoxAndReturnsWhenFleeting)
{
    ShakeRig rig;
    // A zero y amplitude and no roll keep y and the rotation fixed while x wanders.
    rig.controller->set_shift_amplitude({10, 0});
    rig.controller->set_fleeting(true);
    float low = 100;
    float high = 100;
    // Ticks every 7 ms for three seconds; x must stay within half the amplitude, 5, on each side
    // of 100.
    for (int ms = 0; ms <= 3000; ms += 7) {
        rig.at(ms);
        low = std::min(low, rig.sprite->position().x);
        high = std::max(high, rig.sprite->position().x);
        ASSERT_EQ(rig.sprite->position().y, 100.0f) << ms;
        ASSERT_EQ(rig.sprite->rotation(), 0.0f) << ms;
    }
    EXPECT_GE(low, 95.0f);
    EXPECT_LE(high, 105.0f);
    EXPECT_LT(low, high) << "it moved";
    // Fleeting is set, so removal returns x to 100.
    rig.sprite->remove_controller(rig.controller.get());
    EXPECT_NEAR(rig.sprite->position().x, 100, k_eps);
}

TEST(ShakeController, PeriodOfZeroFromDataStillGivesFinitePlaces)
{
    // The editor keeps periods at 10 ms or more; stored data need not.
    for (int period : {0, -5}) {
        SCOPED_TRACE(period);
        ShakeRig rig;
        rig.controller->set_period(period);
        rig.controller->set_shift_amplitude({10, 0});
        rig.controller->set_roll_amplitude(1);
        // 0 and 10 each appear twice, so some ticks see no time pass. Every place must stay finite
        // and within half its amplitude, and the roll within half its amplitude.
        for (int ms : {0, 0, 10, 10, 20, 50}) {
            rig.at(ms);
            ASSERT_TRUE(std::isfinite(rig.sprite->position().x)) << ms;
            ASSERT_TRUE(std::isfinite(rig.sprite->position().y)) << ms;
            ASSERT_TRUE(std::isfinite(rig.sprite->rotation())) << ms;
            EXPECT_LE(std::abs(rig.sprite->position().x - 100), 5.0f) << ms;
            EXPECT_LE(std::abs(rig.sprite->rotation()), 0.5f) << ms;
        }
    }
}

TEST(ShakeController, EditorProperties)
{
    ShakeController shake;
    std::vector<int> ids;
    shake.collect_ids(ids);
    // The ids in order: period, shift, roll.
    EXPECT_EQ(ids, (std::vector<int>{10000, 10001, 10002}));
    const struct {
        int id;
        const char* name;
        int count;
    } described[] = {{10000, "Shake Period", 1}, {10001, "Shake Shift", 2}, {10002, "Shake Roll", 1}};
    for (const auto& d : described) {
        std::string name;
        shake.property(PropertyOwner::op_name, d.id, &name);
        EXPECT_EQ(name, d.name);
        EXPECT_EQ(shake.element_count(d.id), d.count) << d.name;
        EXPECT_EQ(shake.element_type(d.id), type_of<float>()) << d.name;
        EXPECT_TRUE(shake.attribute(d.id)) << d.name;
    }

    const struct {
        int id;
        std::vector<float> set;
        std::vector<float> get;
    } values[] = {
        {10000, {0.25f}, {0.25f}},
        {10000, {0.004f}, {0.01f}},
        {10000, {-3}, {0.01f}},
        {10000, {std::nanf("")}, {0.01f}},
        {10001, {-1, 3}, {0, 3}},
        {10002, {-2}, {-2}},
    };
    for (const auto& v : values) {
        std::vector<float> in = v.set;
        shake.property(PropertyOwner::op_set, v.id, in.data());
        std::vector<float> out(v.get.size());
        shake.property(PropertyOwner::op_get, v.id, out.data());
        EXPECT_THAT(out, ::testing::Pointwise(::testing::FloatEq(), v.get)) << v.id << " set " << v.set[0];
    }
    // After the last set (NaN), the stored period is 10 ms.
    EXPECT_EQ(shake.period(), 10);

    testing::LogCapture log;
    float unused = 0;
    // An id outside the three logs "Property not found.".
    shake.property(PropertyOwner::op_get, 10003, &unused);
    EXPECT_EQ(log.lines().front(), "Property not found.");
}

TEST(ShakeControllerForm, VersionOneCarriesTheRollVersionZeroLeavesIt)
{
    ShakeController written;
    written.set_period(250);
    written.set_shift_amplitude({3, 4});
    written.set_roll_amplitude(0.5f);
    ShakeController read;
    read_binary(read, binary_form(written));
    EXPECT_EQ(read.period(), 250);
    EXPECT_EQ(read.shift_amplitude(), V2(3, 4));
    EXPECT_EQ(read.roll_amplitude(), 0.5f);

    Bytes old = binary_form(written);
    // The old form is made by dropping the last four bytes, the roll, and setting the first byte,
    // the version, to 0.
    old.resize(old.size() - 4);
    old[0] = 0;
    ShakeController older;
    older.set_roll_amplitude(0.125f);
    read_binary(older, old);
    EXPECT_EQ(older.shift_amplitude(), V2(3, 4));
    // Reading version zero takes the shift but leaves the roll the reader already had, 0.125.
    EXPECT_EQ(older.roll_amplitude(), 0.125f);
    testing::expect_form_failures(written, 2);
}

// --- Splash.

struct SplashRig {
    SplashRig()
    {
        fx_controllers_anchor();
        // A 10 s timer, far beyond the times these tests tick to.
        root->set_timer(timer(10000));
        root->add_child(sprite);
        controller->set_smoothness(1);
        sprite->add_controller(controller);
    }
    void at(int ms, V2 position)
    {
        // The position is set before the tick, so the controller sees the motion made since its
        // last update.
        sprite->set_position(position);
        root->tick({-1, ms});
    }

    SharedPtr<Sprite> root = named("root", {50, 50});
    SharedPtr<Sprite> sprite = named("s");
    SharedPtr<SplashController> controller{new SplashController};
};

TEST(SplashController, StretchesAlongTheMotionAtMostEvery20Ms)
{
    const float up = 1.5707964f;
    struct Step {
        int ms;
        V2 position;
        float scale;
        float rotation;
    };
    struct Case {
        const char* name;
        float smoothness;
        float normal_speed;
        std::vector<Step> steps;
    };
    // First case: 9 units in 30 ms is 300 units per second, three times the normal speed of 100.
    // Scale x becomes 3 and the rotation points up, π/2, along +y. At 60 ms there is no motion, so
    // scale returns to 1 while the rotation stays up.
    const Case cases[] = {
        {"300 units per second, at once",
         1,
         100,
         {{0, {0, 0}, 1, 0}, {30, {0, 9}, 3, up}, {60, {0, 9}, 1, up}}},
        {"ticks closer than 20 ms wait",
         1,
         100,
         {{0, {0, 0}, 1, 0}, {20, {0, 6}, 1, 0}, {30, {0, 9}, 3, up}, {45, {0, 30}, 3, up}, {51, {0, 15.3f}, 3, up}}},
        {"smoothly",
         0.25f,
         100,
         {{0, {0, 0}, 1, 0}, {30, {9, 0}, 1.5f, 0}, {60, {9, 0}, 1.125f, 0}, {90, {9, 0}, 1, 0}, {120, {9, -9}, 1.5f, -0.3926991f}}},
        {"no normal speed leaves scale and rotation alone", 1, 0, {{0, {0, 0}, 1, 0}, {30, {0, 9}, 1, 0}}},
    };
    // Each case starts a fresh rig, so no earlier motion or update time carries over.
    for (const Case& c : cases) {
        SplashRig rig;
        rig.controller->set_smoothness(c.smoothness);
        rig.controller->set_normal_speed(c.normal_speed);
        for (const Step& step : c.steps) {
            rig.at(step.ms, step.position);
            EXPECT_NEAR(rig.sprite->scale().x, step.scale, k_eps) << c.name << " at " << step.ms;
            // Only scale x stretches; y stays 1 in every step.
            EXPECT_EQ(rig.sprite->scale().y, 1.0f) << c.name << " at " << step.ms;
            EXPECT_NEAR(rig.sprite->rotation(), step.rotation, k_eps) << c.name << " at " << step.ms;
        }
    }
}

TEST(SplashController, TurnsTheShortWayRound)
{
    SplashRig rig;
    rig.sprite->set_rotation(3.0f);
    rig.at(0, {0, 0});
    // Heading -3.0: the way through π is 0.283 long.
    rig.at(30, {-9.899925f, -1.4112f});
    // The result lies above π rather than being folded back to -3.0.
    EXPECT_NEAR(rig.sprite->rotation(), 3.2831855f, 1e-3f);
}

TEST(SplashController, EditorPropertiesAndForm)
{
    SplashController splash;
    std::vector<int> ids;
    splash.collect_ids(ids);
    EXPECT_EQ(ids, (std::vector<int>{11000, 11001}));
    std::string name;
    splash.property(PropertyOwner::op_name, 11001, &name);
    EXPECT_EQ(name, "Splash Smoothness");
    float value = -5;
    splash.property(PropertyOwner::op_set, 11000, &value);
    // A negative normal speed is kept as given.
    EXPECT_EQ(splash.normal_speed(), -5.0f) << "stored unchanged";
    value = 0;
    splash.property(PropertyOwner::op_get, 11001, &value);
    // The default smoothness reads back as 0.25.
    EXPECT_EQ(value, 0.25f);

    splash.set_smoothness(0.5f);
    SplashController read;
    read_binary(read, binary_form(splash));
    EXPECT_EQ(read.normal_speed(), -5.0f);
    EXPECT_EQ(read.smoothness(), 0.5f);
    testing::expect_form_failures(splash, 1);
}

// --- Status.

TEST(StatusController, ShowsTheSpriteInsideTheWindowAndKillsItAfterThePeriod)
{
    fx_controllers_anchor();
    struct Case {
        const char* name;
        SpriteTimer::Cyclic cyclic;
        std::vector<std::pair<int, int>> steps; // ms, hidden (2: dead)
    };
    // One shot, with a window from 0.25 to 0.75 of a 1000 ms period: the sprite is shown from 250
    // through 750 inclusive, hidden outside that, and dead (2) once past 1000. In the loop the
    // coefficient wraps, so 1499 is inside, 1900 is outside, and the sprite never dies.
    const Case cases[] = {
        {"one shot",
         SpriteTimer::Cyclic::none,
         {{0, 1}, {249, 1}, {250, 0}, {750, 0}, {751, 1}, {1000, 1}, {1001, 2}, {1100, 2}}},
        {"a loop is never past its period", SpriteTimer::Cyclic::loop, {{0, 1}, {500, 0}, {1499, 0}, {1900, 1}, {2999, 1}}},
    };
    for (const Case& c : cases) {
        SharedPtr<Sprite> sprite = named("s");
        sprite->set_timer(timer(1000, c.cyclic));
        SharedPtr<StatusController> controller(new StatusController);
        controller->set_start_time_coeff(0.25f);
        controller->set_end_time_coeff(0.75f);
        sprite->add_controller(controller);
        for (const auto& step : c.steps) {
            sprite->tick({-1, step.first});
            // hidden() is compared directly with 0, 1 or 2 from the table.
            EXPECT_EQ(sprite->hidden(), step.second) << c.name << " at " << step.first;
        }
    }
}

// --- Skin forms and registration.

using FxSkin = testing::SkinTest;

TEST_F(FxSkin, ShakeAndStatusReadTheirKeys)
{
    const std::string base = "state_mask 0 state_value 0 momentary false fleeting false";
    // "noroll" lacks roll_amplitude and "noend" lacks end_time_coeff, so each must throw
    // NodeNotFound.
    add("shake { " + base + " period 40 shift_amplitude \"(3, 4)\" roll_amplitude 0.5 }\n" + "status { " + base +
        " start_time_coeff 0.1 end_time_coeff 0.9 }\n" + "noroll { " + base + " period 40 shift_amplitude \"(3, 4)\" }\n" +
        "noend { " + base + " start_time_coeff 0.1 }");
    ShakeController shake;
    shake.read_skin(SkinPath("shake"));
    EXPECT_EQ(shake.period(), 40);
    EXPECT_EQ(shake.shift_amplitude(), V2(3, 4));
    EXPECT_EQ(shake.roll_amplitude(), 0.5f);
    StatusController status;
    status.read_skin(SkinPath("status"));
    EXPECT_EQ(status.start_time_coeff(), 0.1f);
    EXPECT_EQ(status.end_time_coeff(), 0.9f);
    EXPECT_THROW(shake.read_skin(SkinPath("noroll")), errors::NodeNotFound);
    EXPECT_THROW(status.read_skin(SkinPath("noend")), errors::NodeNotFound);
}

TEST_F(FxSkin, SpritesReadTheNewControllersByClassName)
{
    sck_map_anchor();
    event_controller_anchor();
    effect_controller_anchor();
    animation_controllers_anchor();
    fx_controllers_anchor();
    // Every controller node takes the base fields from "ctl" through ": ..ctl". The nine
    // controller nodes follow the sprite's own fields in the order checked below.
    add("ctl { state_mask 0 state_value 0 momentary 0 fleeting 0 }\n"
        "blinker \"class vek::Sprite\" { state_mask 0 state_value 0 position \"(0, 0)\" pivot \"(0, 0)\"\n"
        "  size \"(8, 8)\" rotation 0 scale \"(1, 1)\" depth 0 color \"(1, 1, 1)\" shape rectangle\n"
        "  clickability childs blend_type 0 tex_adress 0 inherit 32\n"
        "  timer { parameter -1 period 1000 cyclic none coeff_law linear random_start 0 period_spread 0 }\n"
        "  steps <controller> \"vek::SCKMap\" : ..ctl { property 1021 map \"{0, float {0.25} 0.5, float {0.75}}\" }\n"
        "  window <controller> \"vek::StatusController\" : ..ctl { start_time_coeff 0.1 end_time_coeff 0.9 }\n"
        "  marks <controller> \"vek::EventController\" : ..ctl { event_name mark events \"{0.5, 1}\" }\n"
        "  burst <controller> \"vek::EffectController\" : ..ctl { effect_time 0.5 effect fx.spr manner child }\n"
        "  fade <controller> \"vek::AlphaKey3Controller\" : ..ctl { value0 0 value1 1 value2 0 }\n"
        "  frames <controller> \"vek::AnimationController\" : ..ctl { start 1 count 4 secondary 0 }\n"
        "  shake <controller> \"vek::ShakeController\" : ..ctl { period 100 shift_amplitude \"(0, 0)\"\n"
        "    roll_amplitude 0 }\n"
        "  beam <controller> \"vek::BeamController\" : ..ctl { }\n"
        "  splash <controller> \"vek::SplashController\" : ..ctl { } }");
    Sprite* read = nullptr;
    read_skin_value(SkinPath("blinker"), read);
    SharedPtr<Sprite> sprite(read);
    ASSERT_NE(sprite, nullptr);
    // All nine controllers are attached, in the order the skin lists them, each under its
    // registered class name.
    EXPECT_EQ(sprite->attached_count(), 9);
    std::vector<std::string> kinds;
    sprite->for_each_attached([&kinds](SpriteBase* node) { kinds.push_back(dynamic_type_of(node).name().c_str()); });
    EXPECT_EQ(kinds, (std::vector<std::string>{"vek::SCKMap", "vek::StatusController", "vek::EventController",
                                               "vek::EffectController", "vek::AlphaKey3Controller",
                                               "vek::AnimationController", "vek::ShakeController",
                                               "vek::BeamController", "vek::SplashController"}));
}

TEST(FxTypes, AllFourAreRegisteredControllers)
{
    fx_controllers_anchor();
    // Each name must be registered and be a kind of SpriteController.
    for (const char* name : {"vek::BeamController", "vek::ShakeController", "vek::SplashController", "vek::StatusController"}) {
        const Type type = TypeRegistry::type_by_name(name);
        EXPECT_NE(TypeRegistry::find_class(type), nullptr) << name;
        EXPECT_TRUE(TypeRegistry::is_kind_of(type, type_of<SpriteController>())) << name;
    }
}

} // namespace fxcontrollers_test
} // namespace vek
