// The event controller on real timers: keys fired once as the coefficient
// passes them, across loop wraps and ping-pong turns, in ascending time also
// on the way down, nothing for the stretch a random start skips; the logic's
// variable set before its signal; the key interface and both forms.
#include "../../base/binaryform.h"
#include "controllerrigs.h"
#include "../../base/errorcapture.h"
#include "../../skin/skintest.h"
#include "byteparts.h"
#include "../scripteddraws.h"

#include "sprite/controllers/eventcontroller.h"
#include "sprite/sprite.h"
#include "sprite/spritelogic.h"

#include "base/clone.h"
#include "base/typedesc.h"
#include "base/typeregistry.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vek {
namespace eventcontroller_test {

using ::testing::HasSubstr;
using testing::binary_form;
using testing::message_of;
using testing::read_binary;
using Bytes = std::vector<char>;
using Fired = std::vector<int>;

// A sprite with a logic and its own 1000 ms timer, an event controller on
// it, and the values of the events the logic announced since the last look.
struct Rig {
    // Settings go on the timer and keys go on the controller before the controller is added. Its
    // first tick therefore already sees a 1000 ms period, where the coefficient is ms / 1000 (600
    // ms gives 0.6) until a loop or a turn folds it back.
    explicit Rig(std::vector<std::pair<float, int>> keys, SpriteTimer::Cyclic cyclic = SpriteTimer::Cyclic::none)
    {
        event_controller_anchor();
        timer->set_period(1000);
        timer->set_cyclic(cyclic);
        sprite->set_timer(timer);
        // Every event must come from this sprite under the name "hit", which the controller is
        // given below. An event that arrives otherwise fails inside this listener rather than at a
        // test's own expectations. The rig itself is passed as the connection's second argument.
        sprite->get_logic().events.connect(
            [this](SpriteLogic::Event e) {
                EXPECT_EQ(e.sprite, sprite.get());
                EXPECT_STREQ(e.name.c_str(), "hit");
                fired.push_back(e.value);
            },
            this);
        controller->set_event_name(StrCache("hit"));
        for (const auto& key : keys)
            controller->set_event(key.first, key.second);
        sprite->add_controller(controller);
    }
    // The events fired by the tick at `ms`.
    Fired at(int ms)
    {
        // Cleared first so the result holds only this tick's events, in the order they fired.
        fired.clear();
        // The first field is the parameter a waiting timer needs; -1 starts no such timer, and the
        // rig's timer sets no parameter.
        sprite->tick({-1, ms});
        return fired;
    }

    // Given to the sprite in the constructor. The rig keeps the pointer so a test can change the
    // timer afterwards, as the random-start test does.
    SpriteTimer* timer = new SpriteTimer;
    SharedPtr<Sprite> sprite{new Sprite};
    SharedPtr<EventController> controller{new EventController};
    Fired fired;
};

struct Step {
    int ms;
    Fired fired;
};

// Steps share one rig and run in order, because each tick's events depend on where the previous
// tick left the crossing. The message names the case and the time of a failing step.
void run(Rig& rig, const std::vector<Step>& steps, const char* name)
{
    for (const Step& step : steps)
        EXPECT_EQ(rig.at(step.ms), step.fired) << name << " at " << step.ms;
}

TEST(EventController, FiresEachKeyOnceAsTheCoefficientPassesIt)
{
    using C = SpriteTimer::Cyclic;
    struct Case {
        const char* name;
        C cyclic;
        std::vector<std::pair<float, int>> keys;
        std::vector<Step> steps;
    };
    // In the loop case the key at 0.5 fires at 600, at 1500 (coefficient exactly 0.5, so landing
    // on a key counts) and at 2600 (0.6 after the wrap at 2000). In the first ping-pong case the
    // tick from 900 to 1200 rises to 1 and falls back to 0.8. It passes 0.95 twice and 0.85 once,
    // yet each fires once and they come out as {85, 95}.
    const Case cases[] = {
        {"one shot: first apply, the end, then nothing",
         C::none,
         {{0, 1}, {1, 2}},
         {{0, {1}}, {500, {}}, {1000, {2}}, {1500, {}}, {2000, {}}}},
        {"loop: once per cycle",
         C::loop,
         {{0.5f, 5}},
         {{0, {}}, {300, {}}, {600, {5}}, {900, {}}, {1200, {}}, {1500, {5}}, {1700, {}}, {2100, {}}, {2600, {5}}}},
        {"loop wrap: above the last and at or below the new coefficient, ascending",
         C::loop,
         {{0.05f, 1}, {0.1f, 2}, {0.5f, 3}, {0.9f, 4}, {0.95f, 5}},
         {{0, {}}, {400, {1, 2}}, {900, {3, 4}}, {1100, {1, 2, 5}}}},
        {"ping-pong turn at 1 within a tick, then down",
         C::pingpong,
         {{0.5f, 5}, {0.85f, 85}, {0.95f, 95}},
         {{0, {}}, {400, {}}, {900, {5, 85}}, {1200, {85, 95}}, {1300, {}}, {1500, {5}}}},
        {"two keys in one tick on the way down fire ascending",
         C::pingpong,
         {{0.3f, 3}, {0.4f, 4}},
         {{0, {}}, {500, {3, 4}}, {1000, {}}, {1500, {}}, {1800, {3, 4}}}},
        {"ping-pong turn at 0 within a tick, then up",
         C::pingpong,
         {{0.05f, 5}, {0.15f, 15}},
         {{0, {}}, {400, {5, 15}}, {800, {}}, {1000, {}}, {1400, {}}, {1800, {}}, {1900, {15}}, {2150, {5, 15}}, {2300, {}}}},
    };
    // Each case gets a fresh rig, so no crossing state leaks between cases. In the last case the
    // tick from 1900 to 2150 falls from 0.1 to 0 and rises to 0.15, passing 0.05 twice, yet fires
    // 5 and 15 once each.
    for (const Case& c : cases) {
        Rig rig(c.keys, c.cyclic);
        run(rig, c.steps, c.name);
    }
}

TEST(EventController, ARandomStartFiresNothingForTheSkippedStretch)
{
    // The period spread's draw, then the start offset: half the period.
    testing::ScriptedDraws draws({0, 16384});
    // The keys at 0 and 0.25 lie in the stretch the half-period offset skips, so the first tick
    // (coefficient 0.5) fires nothing. At 100 the coefficient is 0.6, and at 300 it is 0.8,
    // passing only the key at 0.75.
    Rig rig({{0, 1}, {0.25f, 2}, {0.75f, 3}});
    rig.timer->set_random_start(true);
    run(rig, {{0, {}}, {100, {}}, {300, {3}}}, "random start");
    // Both scripted draws were used, no more and no fewer.
    EXPECT_EQ(draws.left(), 0u);
}

TEST(EventController, TheLogicsVariableIsSetBeforeItsSignal)
{
    Rig rig({{0.5f, 2}});
    SpriteLogic::Variable variable;
    // The variable shares the event's name; the handler below reads it back when the signal
    // arrives.
    variable.name = StrCache("hit");
    variable.width = 2;
    rig.sprite->get_logic().add_variable(variable);
    int seen = -1;
    rig.sprite->get_logic().events.connect([&](SpriteLogic::Event) { seen = rig.sprite->get_var(StrCache("hit")); },
                                           &seen);
    rig.at(0);
    // The key at 0.5 is not reached at coefficient 0, so the handler has not run yet.
    EXPECT_EQ(seen, -1);
    rig.at(600);
    // By the time the signal reaches the handler, the variable already holds the event's value 2.
    EXPECT_EQ(seen, 2);
}

TEST(EventController, WithoutLogicOrAStartedTimerTheCrossingStateStays)
{
    event_controller_anchor();
    // No logic anywhere above.
    SharedPtr<Sprite> sprite(new Sprite);
    auto* timer = new SpriteTimer;
    timer->set_period(1000);
    sprite->set_timer(timer);
    SharedPtr<EventController> controller(new EventController);
    controller->set_event(0.5f, 1);
    sprite->add_controller(controller);
    sprite->tick({-1, 0});
    sprite->tick({-1, 600});
    // With no logic on the sprite, the controller leaves its crossing at k_none_yet even though
    // the tick passed the key.
    EXPECT_EQ(controller->crossing().last(), KeyCrossing::k_none_yet);

    // A logic above the sprite, but the timer waits for a parameter.
    SharedPtr<Sprite> root(new Sprite);
    Fired fired;
    root->get_logic().events.connect([&](SpriteLogic::Event e) { fired.push_back(e.value); }, &fired);
    SharedPtr<Sprite> child(new Sprite);
    auto* waiting = new SpriteTimer;
    // This timer waits for parameter 7, so the root's tick with -1 leaves it unstarted and the key
    // at 0 does not fire.
    waiting->set_parameter(7);
    child->set_timer(waiting);
    SharedPtr<EventController> idle(new EventController);
    idle->set_event(0, 1);
    child->add_controller(idle);
    root->add_child(child);
    root->tick({-1, 0});
    EXPECT_EQ(idle->crossing().last(), KeyCrossing::k_none_yet);
    EXPECT_TRUE(fired.empty());
    // Events rise to the nearest logic above.
    child->tick({7, 0});
    // The child has no logic of its own; its first started tick fires the key at 0, and the root's
    // logic receives it.
    EXPECT_EQ(fired, Fired{1});
}

TEST(EventController, ClearingKeysAlsoForgetsWhereTheTimerWas)
{
    Rig rig({{0.5f, 1}});
    rig.at(0);
    rig.at(600);
    EXPECT_NE(rig.controller->crossing().last(), KeyCrossing::k_none_yet);
    // A tick has passed the key, so the state is set; clear_keys resets both the last coefficient
    // and the direction, besides removing the keys.
    rig.controller->clear_keys();
    EXPECT_EQ(rig.controller->crossing().last(), KeyCrossing::k_none_yet);
    EXPECT_FALSE(rig.controller->crossing().backward());
    EXPECT_FALSE(rig.controller->has_keys());
}

TEST(EventController, HandlersMayChangeTheKeysWhileEventsFire)
{
    Rig rig({{0.1f, 1}, {0.2f, 2}, {0.3f, 3}});
    // The handler clears the keys on the first event. The other two still fire because the keys to
    // fire were taken when the tick began.
    rig.sprite->get_logic().events.connect([&](SpriteLogic::Event) { rig.controller->clear_keys(); }, &rig.fired);
    rig.at(0);
    EXPECT_EQ(rig.at(500), (Fired{1, 2, 3})) << "the keys crossed when the tick began";
    EXPECT_FALSE(rig.controller->has_keys());
}

std::vector<int> ints_of(const TypedArray& array)
{
    // A wrong element type fails the test, but the copy is still made.
    EXPECT_EQ(array.element_type(), type_of<int>());
    const auto* i = static_cast<const int*>(array.data());
    return std::vector<int>(i, i + array.size());
}

TEST(EventController, KeyInterface)
{
    EventController controller;
    EXPECT_EQ(controller.value_type(), type_of<int>());
    // With no keys, nearest_key answers -1.
    EXPECT_EQ(controller.nearest_key(0.5f), -1.0f);

    TypedArray value;
    const int seven = 7;
    value.assign_raw(type_of<int>(), &seven, 1);
    controller.set_key(0.2f, KeyValue(value, 0.5f));
    const float nine = 9.75f;
    value.assign_raw(type_of<float>(), &nine, 1);
    // A float value is truncated, so 9.75 gives 9. The empty KeyValue at 0.8 adds no key, and the
    // weights passed here are not kept.
    controller.set_key(0.6f, KeyValue(value, -1));
    controller.set_key(0.8f, KeyValue());
    EXPECT_EQ(controller.events(), (EventController::Events{{0.2f, 7}, {0.6f, 9}}))
        << "floats are truncated; an empty value sets nothing";

    // 0.4 picks the key at 0.2, while 0.41 picks the one at 0.6.
    EXPECT_EQ(controller.nearest_key(0.4f), 0.2f);
    EXPECT_EQ(controller.nearest_key(0.41f), 0.6f);
    // At 0.5 the value read is 9, the value of the key at 0.6.
    controller.key_value(0.5f, value);
    EXPECT_EQ(ints_of(value), std::vector<int>{9});

    std::map<float, KeyValue> out;
    out[3] = KeyValue();
    // The entry placed at 3 is gone afterwards, since export_keys replaces the map's contents. The
    // key set with weight 0.5 is exported with weight -1.
    controller.export_keys(out);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(ints_of(out[0.2f].value), std::vector<int>{7});
    EXPECT_EQ(out[0.2f].weight, -1.0f);

    // Moving onto an existing key's time replaces that key, leaving one key with value 7 at 0.6.
    // Moving a time that holds no key returns it unchanged and adds nothing.
    EXPECT_EQ(controller.move_key(0.2f, 0.6f), 0.6f);
    EXPECT_EQ(controller.events(), (EventController::Events{{0.6f, 7}}));
    EXPECT_EQ(controller.move_key(0.3f, 0.9f), 0.3f);
    EXPECT_EQ(controller.move_key(0.6f, 0.6f), 0.6f);
    std::set<float> times{1};
    // key_times adds to the set, so the 1 already there stays.
    controller.key_times(times);
    EXPECT_EQ(times, (std::set<float>{0.6f, 1}));
    controller.remove_key(0.6f);
    EXPECT_FALSE(controller.has_keys());
}

TEST(EventController, CopiesTakeNameAndKeysButStartTheirCrossingAfresh)
{
    Rig rig({{0.5f, 1}});
    rig.at(0);
    rig.at(600);
    // The copy keeps the name and keys but starts with no crossing, so its first tick behaves like
    // a new controller's.
    EventController copy(*rig.controller);
    EXPECT_STREQ(copy.event_name().c_str(), "hit");
    EXPECT_EQ(copy.events(), rig.controller->events());
    EXPECT_EQ(copy.crossing().last(), KeyCrossing::k_none_yet);
}

// --- Forms.

TEST(EventControllerForm, RoundTripAndFailures)
{
    EventController written;
    written.set_event_name(StrCache("land"));
    written.set_event(0.25f, 3);
    written.set_event(1, -4);
    EventController read;
    // This key is dropped by the read; the result equals only the written keys.
    read.set_event(0.5f, 9);
    read_binary(read, binary_form(written));
    EXPECT_STREQ(read.event_name().c_str(), "land");
    EXPECT_EQ(read.events(), written.events()) << "reading replaces the keys";

    testing::expect_form_failures(written, 1);
    // A count beyond the data fails before making keys.
    Bytes huge = binary_form(EventController());
    // The last four bytes of an empty controller's form are replaced by a 32-bit count of
    // 0x7fffffff, which the remaining data cannot hold, so the read must throw.
    huge.resize(huge.size() - 4);
    huge = testing::join({huge, testing::i32(0x7fffffff)});
    EventController big;
    EXPECT_ANY_THROW(read_binary(big, huge));
}

using EventControllerSkin = testing::SkinTest;

// The base controller fields that every skin node below carries.
const char k_keys[] = "state_mask 0 state_value 0 momentary false fleeting false";

TEST_F(EventControllerSkin, ReadsNameAndEvents)
{
    // In "ok" the events are time-value pairs separated by commas: 0 gives 1, 0.5 gives 0x10 and
    // then 2, and 1 gives -3. The later 0.5 pair replaces the earlier one, leaving three keys.
    add(std::string("ok { ") + k_keys + " event_name land events \"{0, 1 0.5, 0x10 0.5, 2 1, -3}\" }\n" +
        "noname { " + k_keys + " events \"{}\" }\n" + "noevents { " + k_keys + " event_name x }\n" + "comma { " +
        k_keys + " event_name x events \"{0 1}\" }");
    EventController controller;
    controller.read_skin(SkinPath("ok"));
    EXPECT_STREQ(controller.event_name().c_str(), "land");
    EXPECT_EQ(controller.events(), (EventController::Events{{0, 1}, {0.5f, 2}, {1, -3}}));
    // A missing event_name or events node throws NodeNotFound, and "comma", a pair with no
    // separating comma, throws as well.
    EXPECT_THROW(controller.read_skin(SkinPath("noname")), errors::NodeNotFound);
    EXPECT_THROW(controller.read_skin(SkinPath("noevents")), errors::NodeNotFound);
    EXPECT_ANY_THROW(controller.read_skin(SkinPath("comma")));
}

TEST(EventControllerTypes, RegisteredAsAKeyController)
{
    event_controller_anchor();
    // The class is found by name in the registry, and it is a kind of KeyController but not of
    // SCProperty.
    EXPECT_NE(TypeRegistry::find_class(TypeRegistry::type_by_name("vek::EventController")), nullptr);
    EXPECT_TRUE(TypeRegistry::is_kind_of(type_of<EventController>(), type_of<KeyController>()));
    EXPECT_FALSE(TypeRegistry::is_kind_of(type_of<EventController>(), type_of<SCProperty>()));
}

} // namespace eventcontroller_test
} // namespace vek
