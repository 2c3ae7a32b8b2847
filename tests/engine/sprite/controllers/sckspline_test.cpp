// The spline property controller: the property along the curve, copies that
// share a spline until one changes its keys, random factors, additive and
// aspiring runs, one-component controllers, the key interface, the binary
// versions, the skin form and the registered names.
#include "../../base/binaryform.h"
#include "../../base/errorcapture.h"
#include "byteparts.h"
#include "../scripteddraws.h"
#include "../../base/logcapture.h"
#include "../../skin/skintest.h"

#include "sprite/controllers/interpolatecontroller.h"
#include "sprite/controllers/sckspline.h"
#include "sprite/sprite.h"
#include "sprite/spriterandom.h"

#include "Math/cubicspline.h"
#include "Math/curvespline.h"
#include "Math/linearspline.h"
#include "Math/smartspline.h"

#include "base/bstream.h"
#include "base/clone.h"
#include "base/membuffer.h"
#include "base/ptrio.h"
#include "skin/skinreaders.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace vek {
namespace sckspline_test {

using ::testing::HasSubstr;
using testing::binary_form;
using testing::message_of;
using testing::read_binary;
using testing::i32;
using testing::join;
using testing::f32;
using testing::ScriptedDraws;
using Bytes = std::vector<char>;
using VD = VectorD<float>;

// Tests a spline controller that evaluates a curve of VectorD<float> keys on each timer tick and
// writes the result into one sprite property, or one element of it. Copies of a controller share
// one spline object until a copy changes its keys; then that copy takes its own, while a spline
// held only once is changed in place. A run may scale the curve by random start and finish
// factors, add the curve's change to the property instead of setting it, or glide from the
// property onto the curve over an aspiration time. Rig gives the sprite a timer of a chosen
// period, so a tick at t ms reads key time t/period. Further cases cover the key interface, older
// and broken binary forms, skin text and registered names.
std::vector<float> elements(const VD& v)
{
    return std::vector<float>(v.begin(), v.end());
}

// Copies a float TypedArray into a vector. A wrong element type is recorded as a failure, but the
// copy still goes ahead.
std::vector<float> floats_of(const TypedArray& array)
{
    EXPECT_EQ(array.element_type(), type_of<float>());
    const auto* f = static_cast<const float*>(array.data());
    return std::vector<float>(f, f + array.size());
}

// A sprite with its own timer and a spline controller on one property.
struct Rig {
    // The period defaults to 1000 ms. The aspiration tests pass 4000, so their 1000 ms glide ends
    // early in the run.
    explicit Rig(int property, int period = 1000)
    {
        auto* timer = new SpriteTimer;
        timer->set_period(period);
        sprite->set_timer(timer);
        controller->set_property(property);
        sprite->add_controller(controller);
    }
    void at(int ms) { sprite->tick({-1, ms}); }

    SharedPtr<Sprite> sprite{new Sprite};
    SharedPtr<SCKSpline> controller{new SCKSpline};
};

TEST(SCKSpline, DrivesThePropertyAlongTheCurve)
{
    Rig rig(SP_POSITION);
    rig.controller->set_key(0, VD{0, 0}, -1);
    rig.controller->set_key(1, VD{100, 50}, -1);
    const struct {
        int ms;
        Vector2<float> position;
    } steps[] = {{0, {0, 0}}, {500, {50, 25}}, {1000, {100, 50}}, {1500, {100, 50}}};
    // Halfway through the two linear keys, 500 ms gives (50, 25). Past 1000 ms the curve holds its
    // last key.
    for (const auto& step : steps) {
        rig.at(step.ms);
        EXPECT_EQ(rig.sprite->position(), step.position) << step.ms;
    }
}

TEST(SCKSpline, EachKindOfSplineDrivesTheProperty)
{
    // Keys 0 -> 0, 0.5 -> 1, 1 -> 4: the tangent kinds give 0.625 at 0.25,
    // the others go straight.
    const float expected[] = {0.5f, 0.625f, 0.5f, 0.625f};
    // Each number is set and read back as the same int. Kinds 1 and 3 expect 0.625, and 0 and 2
    // expect the straight 0.5. The tick at 0 comes first, so that 250 ms is a quarter into the
    // run.
    for (int type = 0; type <= 3; ++type) {
        Rig rig(SP_ROTATION);
        rig.controller->set_spline_type(type);
        EXPECT_EQ(static_cast<int>(rig.controller->spline_type()), type);
        rig.controller->set_key(0, VD{0}, -1);
        rig.controller->set_key(0.5f, VD{1}, -1);
        rig.controller->set_key(1, VD{4}, -1);
        rig.at(0);
        rig.at(250);
        EXPECT_FLOAT_EQ(rig.sprite->rotation(), expected[type]) << type;
    }
}

// No keys: two ticks leave (7, 8). Keys but no timer: the tick also leaves it.
TEST(SCKSpline, AnEmptySplineOrNoTimerWritesNothing)
{
    Rig empty(SP_POSITION);
    empty.sprite->set_position({7, 8});
    empty.at(0);
    empty.at(500);
    EXPECT_EQ(empty.sprite->position(), Vector2<float>(7, 8));

    SharedPtr<Sprite> untimed(new Sprite);
    SharedPtr<SCKSpline> controller(new SCKSpline);
    controller->set_property(SP_POSITION);
    controller->set_key(0, VD{1, 2}, -1);
    untimed->add_controller(controller);
    untimed->set_position({7, 8});
    untimed->tick({-1, 0});
    EXPECT_EQ(untimed->position(), Vector2<float>(7, 8));
}

// A one-element key writes x only. A five-element key on alpha writes its first element, and red
// keeps 1.
TEST(SCKSpline, ValuesShorterThanThePropertyLeaveTheRestLongerOnesAreCut)
{
    Rig shorter(SP_POSITION);
    shorter.sprite->set_position({7, 8});
    shorter.controller->set_key(0, VD{3}, -1);
    shorter.at(0);
    EXPECT_EQ(shorter.sprite->position(), Vector2<float>(3, 8));

    Rig longer(SP_ALPHA);
    longer.controller->set_key(0, VD{0.25f, 9, 9, 9, 9}, -1);
    longer.at(0);
    EXPECT_EQ(longer.sprite->color().a, 0.25f);
    EXPECT_EQ(longer.sprite->color().r, 1.0f);
}

// Blend and visibility take a zero key. Afterwards the sprite is still visible and render_state is
// still 0.
TEST(SCKSpline, PropertiesThatHoldNoNumbersAreLeftAlone)
{
    for (int property : {SP_BLEND, SP_VISIBLE}) {
        Rig rig(property);
        rig.controller->set_key(0, VD{0}, -1);
        rig.at(0);
        EXPECT_TRUE(rig.sprite->visible()) << property;
        EXPECT_EQ(rig.sprite->render_state(), 0) << property;
    }
}

// Element 1 follows the one-element curve from 0 to 100, reaching 25 at 250 ms. x stays 7.
TEST(SCKSpline, AOneComponentControllerDrivesOnlyItsElement)
{
    Rig rig(SP_POSITION);
    rig.controller->set_component(1);
    rig.sprite->set_position({7, 8});
    rig.controller->set_key(0, VD{0}, -1);
    rig.controller->set_key(1, VD{100}, -1);
    rig.at(0);
    rig.at(250);
    EXPECT_EQ(rig.sprite->position(), Vector2<float>(7, 25));

    // A component the property does not have writes nothing, nor takes
    // anything back.
    for (int component : {1, 3, -2, -100000}) {
        // Alpha has a single element, so 1 and 3 lie beyond it and -2 and -100000 name none.
        // Additive mode is on, so any write would move alpha off 1 and revert_additive would have
        // something to undo.
        Rig beyond(SP_ALPHA);
        beyond.controller->set_component(component);
        beyond.controller->set_additive(true);
        beyond.controller->set_key(0, VD{-0.5f}, -1);
        beyond.at(0);
        beyond.controller->revert_additive();
        EXPECT_EQ(beyond.sprite->color().a, 1.0f) << component;
    }
}

// --- Copies.

TEST(SCKSpline, CopiesShareTheSplineUntilOneChangesItsKeys)
{
    // Each change runs on a copy that first shares the original's spline. Afterwards the copy
    // holds another spline, and the original still has its keys at 0 and 1.
    const struct {
        const char* what;
        void (*change)(SCKSpline&);
    } changes[] = {
        {"set_key", [](SCKSpline& c) { c.set_key(0.5f, VD{9}, -1); }},
        {"set_key of a KeyValue",
         [](SCKSpline& c) {
             const float v = 9;
             TypedArray a;
             a.assign_raw(type_of<float>(), &v, 1);
             c.set_key(0.5f, KeyValue(a, -1));
         }},
        {"remove_key", [](SCKSpline& c) { c.remove_key(0); }},
        {"clear_keys", [](SCKSpline& c) { c.clear_keys(); }},
        {"move_key", [](SCKSpline& c) { c.move_key(0, 0.25f); }},
    };
    for (const auto& change : changes) {
        SCKSpline original;
        original.set_key(0, VD{1}, -1);
        original.set_key(1, VD{2}, -1);
        SCKSpline copy(original);
        EXPECT_EQ(copy.spline(), original.spline()) << change.what;
        change.change(copy);
        EXPECT_NE(copy.spline(), original.spline()) << change.what;
        std::set<float> times;
        original.key_times(times);
        EXPECT_EQ(times, (std::set<float>{0, 1})) << change.what;
    }

    // A spline held once is changed in place.
    SCKSpline alone;
    // A fresh controller already has a spline, and adding a key keeps that same object.
    const auto* spline = alone.spline().get();
    alone.set_key(0, VD{1}, -1);
    EXPECT_EQ(alone.spline().get(), spline);
}

TEST(SCKSpline, CopiesOfASpriteTreeShareTheSplineAndStartTheirOwnRuns)
{
    Rig rig(SP_POSITION);
    rig.controller->set_additive(true);
    rig.controller->set_key(0, VD{1, 1}, -1);
    rig.at(0);
    ASSERT_FALSE(rig.controller->last_value().empty());

    // The tick at 0 gave the additive run a last value. The cloned tree shares the spline but
    // starts without one, and keeps the additive setting.
    SharedPtr<Sprite> copy(clone<Sprite>(rig.sprite.get()));
    SCKSpline* copied = nullptr;
    // The copy has one attached node here, and it must come back as an SCKSpline.
    copy->for_each_attached([&](SpriteBase* node) { copied = dynamic_cast<SCKSpline*>(node); });
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(copied->spline(), rig.controller->spline());
    EXPECT_TRUE(copied->last_value().empty());
    EXPECT_TRUE(copied->additive());
}

// --- Spline kinds.

TEST(SCKSpline, ChangingTheKindKeepsTimesAndValues)
{
    // Under kind 2 (curve), key 1 gets weight 0.2. Switching to cubic keeps times and values, but
    // the exported weights are -1. Switching back gives both keys 0.5.
    SCKSpline controller;
    controller.set_key(0, VD{1, 2}, -1);
    controller.set_key(1, VD{3, 4}, -1);
    controller.set_spline_type(2);
    controller.set_key(1, VD{3, 4}, 0.2f);

    controller.set_spline_type(1);
    EXPECT_EQ(controller.spline_type(), SCKSpline::SplineType::cubic);
    std::map<float, KeyValue> keys;
    controller.export_keys(keys);
    ASSERT_EQ(keys.size(), 2u);
    EXPECT_EQ(floats_of(keys[0].value), (std::vector<float>{1, 2}));
    EXPECT_EQ(floats_of(keys[1].value), (std::vector<float>{3, 4}));
    EXPECT_EQ(keys[1].weight, -1);

    controller.set_spline_type(2);
    controller.export_keys(keys);
    EXPECT_EQ(keys[0].weight, 0.5f);
    EXPECT_EQ(keys[1].weight, 0.5f) << "the weight 0.2 of the earlier curve is gone";
}

// Only the copy is switched to smart, and it gets a new spline with the same keys. The original
// keeps its linear spline and its key.
TEST(SCKSpline, ReplacingTheKindLeavesTheOldSplineWithItsOtherHolders)
{
    SCKSpline original;
    original.set_key(0, VD{1}, -1);
    SCKSpline copy(original);
    copy.set_spline_type(3);
    EXPECT_EQ(copy.spline_type(), SCKSpline::SplineType::smart);
    EXPECT_EQ(original.spline_type(), SCKSpline::SplineType::linear);
    EXPECT_TRUE(original.has_keys());
    EXPECT_TRUE(copy.has_keys());
}

// Kinds 4 and -1 are unknown. Each is logged, and both the spline object and the 0.2 weight stay.
TEST(SCKSpline, UnknownKindsAreReportedAndChangeNothing)
{
    testing::LogCapture log;
    SCKSpline controller;
    controller.set_spline_type(2);
    controller.set_key(0, VD{1}, 0.2f);
    const auto* spline = controller.spline().get();
    controller.set_spline_type(4);
    controller.set_spline_type(-1);
    EXPECT_EQ(controller.spline().get(), spline);
    std::map<float, KeyValue> keys;
    controller.export_keys(keys);
    EXPECT_EQ(keys[0].weight, 0.2f);

    // No spline at all.
    controller.set_spline(SharedPtr<SCKSpline::Curve>(new CubicSpline<float, VD>));
    // set_spline takes a given spline, and its kind is read from it.
    EXPECT_EQ(controller.spline_type(), SCKSpline::SplineType::cubic);
    // A null spline reads as linear and is logged too, so the log holds three reports.
    controller.set_spline(nullptr);
    EXPECT_EQ(controller.spline_type(), SCKSpline::SplineType::linear);
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"Unreachable point reached.", "  File engine/Art/sckspline, line 125.",
                                                     "Unreachable point reached.", "  File engine/Art/sckspline, line 125.",
                                                     "Unreachable point reached.", "  File engine/Art/sckspline, line 96."}));
}

// The local subclass has no registry entry, so the copy cannot make its own spline when set_key
// asks for one, and set_key throws TypeNotFound. With HandleAll taking the error once, the copy
// goes on sharing the original spline.
TEST(SCKSpline, ASplineTheRegistryCannotCopyFailsOrStaysShared)
{
    struct Unregistered : LinearSpline<float, VD> {};
    SCKSpline original;
    original.set_spline(SharedPtr<SCKSpline::Curve>(new Unregistered));
    SCKSpline copy(original);
    EXPECT_THROW(copy.set_key(0, VD{1}, -1), errors::TypeNotFound);
    testing::HandleAll handle;
    copy.set_key(0, VD{1}, -1);
    EXPECT_EQ(copy.spline(), original.spline());
    EXPECT_EQ(handle.handled, 1);
}

// After set_spline(nullptr) the controller has no keys and nearest_key gives -1. set_key then
// builds a spline to hold the key.
TEST(SCKSpline, AControllerWithoutASplineTakesKeysIntoANewOne)
{
    SCKSpline controller;
    controller.set_spline(nullptr);
    EXPECT_FALSE(controller.has_keys());
    EXPECT_EQ(controller.nearest_key(0.5f), -1);
    controller.set_key(0.5f, VD{1}, -1);
    EXPECT_TRUE(controller.has_keys());
}

// --- Random factors.

// The rig's first tick starts the timer and the controller; each test then
// restarts the controller with scripted draws.
TEST(SCKSpline, AComponentBelowMinusOneDrivesNothing)
{
    // Stored data may hold any component; below -1 none is named.
    for (bool additive : {false, true}) {
        // With component -2, neither the plain nor the additive runs, nor the run after the
        // restart, may change (7, 8).
        Rig rig(SP_POSITION);
        rig.controller->set_component(-2);
        rig.controller->set_additive(additive);
        rig.controller->set_key(0, VD{1}, -1);
        rig.controller->set_key(1, VD{5}, -1);
        rig.sprite->set_position({7, 8});
        rig.at(0);
        rig.at(500);
        rig.sprite->restart(true);
        rig.at(600);
        EXPECT_EQ(rig.sprite->position(), Vector2<float>(7, 8)) << additive;
    }
}

TEST(SCKSpline, ChaosDrawsStartThenFinishOnceEachWhenProportional)
{
    Rig rig(SP_POSITION);
    rig.controller->set_start_chaos(0.5f);
    rig.controller->set_finish_chaos(0.25f);
    rig.controller->set_key(0, VD{10, 20}, -1);
    rig.at(0);
    // start() takes exactly the two scripted draws, one factor for start and one for finish,
    // applied to every element. Start factor 0.5 scales (10, 20) to (5, 10). At 500 ms the factor
    // is halfway to the finish factor 1.0, which is 0.75, giving (7.5, 15). At 1000 ms the key
    // comes through whole.
    ScriptedDraws draws({0, 16384});
    rig.controller->start();
    EXPECT_EQ(draws.taken(), 2u);
    EXPECT_EQ(elements(rig.controller->start_factors()), (std::vector<float>{0.5f, 0.5f}));
    EXPECT_EQ(elements(rig.controller->finish_factors()), (std::vector<float>{1.0f, 1.0f}));
    EXPECT_EQ(rig.sprite->position(), Vector2<float>(5, 10));
    rig.at(500);
    EXPECT_EQ(rig.sprite->position(), Vector2<float>(7.5f, 15));
    rig.at(1000);
    EXPECT_EQ(rig.sprite->position(), Vector2<float>(10, 20));
}

TEST(SCKSpline, ChaosDrawsEveryElementWhenNotProportional)
{
    Rig rig(SP_POSITION);
    rig.controller->set_proportional(false);
    rig.controller->set_start_chaos(0.5f);
    rig.controller->set_finish_chaos(0.25f);
    rig.controller->set_key(0, VD{10, 20}, -1);
    rig.at(0);
    ScriptedDraws draws({0, 16384, 8192, 24576});
    rig.controller->start();
    EXPECT_EQ(draws.taken(), 4u);
    EXPECT_EQ(elements(rig.controller->start_factors()), (std::vector<float>{0.5f, 1.0f}));
    EXPECT_EQ(elements(rig.controller->finish_factors()), (std::vector<float>{0.875f, 1.125f}));
    EXPECT_EQ(rig.sprite->position(), Vector2<float>(5, 20));
}

// Without chaos no draw is taken, and the key is written as it is. The start factors still hold
// one entry per element, two here.
TEST(SCKSpline, WithoutChaosNothingIsDrawnOrScaled)
{
    Rig rig(SP_POSITION);
    rig.controller->set_key(0, VD{10, 20}, -1);
    rig.at(0);
    ScriptedDraws draws;
    rig.controller->start();
    EXPECT_EQ(draws.taken(), 0u);
    EXPECT_EQ(rig.sprite->position(), Vector2<float>(10, 20));
    EXPECT_EQ(rig.controller->start_factors().size(), 2u);
}

// A one-element key on component 1 is scaled by the first start factor, 0.5, giving y = 5. x is
// not driven and keeps the default 0.
TEST(SCKSpline, AOneComponentControllerUsesTheFirstFactor)
{
    Rig rig(SP_POSITION);
    rig.controller->set_component(1);
    rig.controller->set_start_chaos(0.5f);
    rig.controller->set_finish_chaos(0.5f);
    rig.controller->set_key(0, VD{10}, -1);
    rig.at(0);
    ScriptedDraws draws({0, 0});
    rig.controller->start();
    EXPECT_EQ(rig.sprite->position(), Vector2<float>(0, 5));
}

// --- Additive and aspiring runs.

TEST(SCKSpline, AdditiveAddsTheCurvesChangeAndARestartTakesItBack)
{
    // Additive on x: the curve's change since its start is added, giving 100 + 10 at 500 ms and
    // 100 + 12 at 1000 ms. The restart subtracts the run's 12. The new run starts at 2000 ms and
    // adds 10 half a period in.
    Rig rig(SP_POSITION);
    rig.controller->set_component(0);
    rig.controller->set_additive(true);
    rig.sprite->set_position({100, 3});
    rig.controller->set_key(0, VD{0}, -1);
    rig.controller->set_key(0.5f, VD{10}, -1);
    rig.controller->set_key(1, VD{12}, -1);
    const struct {
        int ms;
        float x;
    } steps[] = {{0, 100}, {500, 110}, {1000, 112}};
    for (const auto& step : steps) {
        rig.at(step.ms);
        EXPECT_EQ(rig.sprite->position(), Vector2<float>(step.x, 3)) << step.ms;
    }
    rig.sprite->restart(true);
    rig.at(2000);
    EXPECT_EQ(rig.sprite->position(), Vector2<float>(100, 3)) << "the first run's 12 taken back";
    rig.at(2500);
    EXPECT_EQ(rig.sprite->position(), Vector2<float>(110, 3));

    // Takes back the 10 added by the current run and clears last_value.
    rig.controller->revert_additive();
    EXPECT_EQ(rig.sprite->position(), Vector2<float>(100, 3));
    EXPECT_TRUE(rig.controller->last_value().empty());
}

// On every component the first tick adds the whole key (10, 20). The 1000 ms tick adds the change
// since then, 2 and 10, giving (112, 230).
TEST(SCKSpline, AdditiveOnEveryComponentAddsTheWholeValueFirst)
{
    Rig rig(SP_POSITION);
    rig.controller->set_additive(true);
    rig.sprite->set_position({100, 200});
    rig.controller->set_key(0, VD{10, 20}, -1);
    rig.controller->set_key(1, VD{12, 30}, -1);
    rig.at(0);
    EXPECT_EQ(rig.sprite->position(), Vector2<float>(110, 220));
    rig.at(1000);
    EXPECT_EQ(rig.sprite->position(), Vector2<float>(112, 230));
}

// With aspiration 1000 on a 4000 ms period, the property blends from 40 toward the curve's 100
// over the first 1000 ms. From then on it sits on the curve.
TEST(SCKSpline, AspirationGlidesFromThePropertyOntoTheCurve)
{
    Rig rig(SP_POSITION, 4000);
    rig.controller->set_aspiration(1000);
    rig.sprite->set_position({40, 0});
    rig.controller->set_key(0, VD{100, 0}, -1);
    rig.at(0);
    EXPECT_EQ(rig.sprite->position(), Vector2<float>(40, 0)) << "k is 0 at the start";
    rig.at(500);
    // E = -1, P = 0, D = -0.5: k = sqrt(0.75).
    EXPECT_NEAR(rig.sprite->position().x, 40 + 60 * std::sqrt(0.75f), 1e-4);
    rig.at(1000);
    EXPECT_EQ(rig.sprite->position(), Vector2<float>(100, 0));
    rig.at(1500);
    EXPECT_EQ(rig.sprite->position(), Vector2<float>(100, 0));
}

TEST(SCKSpline, AspirationOnAClockThatGoesBackStaysOnTheWay)
{
    // Back before the timer's start, and back below the last update.
    for (int back : {500, 1200}) {
        // The first tick at 1000 ms starts the run, so 1300 is 300 ms into the glide. 500 lies
        // before that start, and 1200 lies before the last update. Either way x must stay between
        // 40 and 100 and never fall below the value already reached.
        Rig rig(SP_POSITION, 4000);
        rig.controller->set_aspiration(1000);
        rig.sprite->set_position({40, 0});
        rig.controller->set_key(0, VD{100, 0}, -1);
        rig.at(1000);
        rig.at(1300);
        const float reached = rig.sprite->position().x;
        rig.at(back);
        const float x = rig.sprite->position().x;
        EXPECT_TRUE(x >= 40 && x <= 100) << back << ": " << x;
        EXPECT_GE(x, reached) << back;
    }
}

// --- The key interface.

TEST(SCKSpline, KeyInterface)
{
    SCKSpline controller;
    // Empty: no keys, nearest_key gives -1, and key_value yields an empty array.
    EXPECT_FALSE(controller.has_keys());
    EXPECT_EQ(controller.nearest_key(0.3f), -1);
    TypedArray value;
    controller.key_value(0.5f, value);
    EXPECT_EQ(value.size(), 0u);

    const float pair[] = {0, 0};
    TypedArray start;
    start.assign_raw(type_of<float>(), pair, 2);
    // Keys may come as a float TypedArray or as a VectorD.
    controller.set_key(0, KeyValue(start, -1));
    controller.set_key(1, VD{10, 4}, -1);
    EXPECT_TRUE(controller.has_keys());
    // Halfway between (0, 0) and (10, 4).
    controller.key_value(0.5f, value);
    EXPECT_EQ(floats_of(value), (std::vector<float>{5, 2})) << "the curve's value, not a key's";
    // 0.5 is a tie between 0 and 1, and it goes to the earlier key.
    EXPECT_EQ(controller.nearest_key(0.5f), 0);
    EXPECT_EQ(controller.nearest_key(0.6f), 1);
    std::set<float> times{7};
    controller.key_times(times);
    EXPECT_EQ(times, (std::set<float>{0, 1, 7}));
    // Moving key 1 to the free time 0.75 succeeds. Moving key 0 onto the taken 0.75 is refused and
    // returns the old time 0.
    EXPECT_EQ(controller.move_key(1, 0.75f), 0.75f);
    EXPECT_EQ(controller.move_key(0, 0.75f), 0);

    // Values of another element type are no curve values.
    const int ints[] = {3};
    TypedArray other;
    other.assign_raw(type_of<int>(), ints, 1);
    // An int value at 0.5 adds no key. Afterwards the times are the moved key's 0 and 0.75; the 7
    // is gone only because the set was cleared.
    controller.set_key(0.5f, KeyValue(other, -1));
    times.clear();
    controller.key_times(times);
    EXPECT_EQ(times, (std::set<float>{0, 0.75f}));
}

// Under kind 2 the first key gets the default weight 0.5. Key 1, set with 0.25 and then again with
// -1, keeps its 0.25.
TEST(SCKSpline, CurveWeightsTravelThroughTheKeyInterface)
{
    SCKSpline controller;
    controller.set_spline_type(2);
    const float one = 1;
    TypedArray value;
    value.assign_raw(type_of<float>(), &one, 1);
    controller.set_key(0, KeyValue(value, -1));
    controller.set_key(1, KeyValue(value, 0.25f));
    controller.set_key(1, KeyValue(value, -1));
    std::map<float, KeyValue> keys;
    controller.export_keys(keys);
    EXPECT_EQ(keys[0].weight, 0.5f);
    EXPECT_EQ(keys[1].weight, 0.25f) << "a negative weight keeps the key's";
}

// Component copies keep the property and the chaos but get a spline of their own, with the second
// element of each key. Key 1's weight comes out as 0.5, not the 0.25 it was given.
TEST(SCKSpline, ComponentCopiesDriveOneElement)
{
    Rig rig(SP_POSITION);
    rig.controller->set_spline_type(2);
    rig.controller->set_key(0, VD{1, 2}, -1);
    rig.controller->set_key(1, VD{3, 4}, 0.25f);
    rig.controller->set_start_chaos(0.5f);

    EXPECT_EQ(rig.controller->component(-1), nullptr);
    EXPECT_EQ(rig.controller->component(2), nullptr);
    auto y = dynamic_pointer_cast<SCKSpline>(rig.controller->component(1));
    ASSERT_NE(y, nullptr);
    EXPECT_EQ(y->component(), 1);
    EXPECT_EQ(y->property(), SP_POSITION);
    EXPECT_EQ(y->start_chaos(), 0.5f);
    EXPECT_EQ(y->parent(), nullptr) << "the attached node is not copied";
    EXPECT_NE(y->spline(), rig.controller->spline());
    std::map<float, KeyValue> keys;
    y->export_keys(keys);
    EXPECT_EQ(floats_of(keys[0].value), std::vector<float>{2});
    EXPECT_EQ(floats_of(keys[1].value), std::vector<float>{4});
    EXPECT_EQ(keys[1].weight, 0.5f);
    rig.controller->export_keys(keys);
    EXPECT_EQ(floats_of(keys[1].value), (std::vector<float>{3, 4})) << "the original keeps its keys";

    // A controller of one component splits into itself.
    rig.sprite->add_controller(y);
    // y is attached to a sprite before it is split. component(0) gives a copy still on element 1,
    // and any other index gives null.
    auto again = dynamic_pointer_cast<SCKSpline>(y->component(0));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->component(), 1);
    EXPECT_EQ(y->component(1), nullptr);
}

// --- Binary form.




// What the property controller base writes.
Bytes property_part(int property)
{
    // Calling SCProperty::write directly writes only the base part, so the older forms below can
    // be built by hand around it.
    SCKSpline plain;
    plain.set_property(property);
    MemBuffer buffer(Buffer::CREATE | Buffer::WRITE);
    BStream stream(&buffer);
    plain.SCProperty::write(stream);
    return Bytes(buffer.data(), buffer.data() + buffer.size());
}

TEST(SCKSplineForm, RoundTripKeepsSettingsKindAndKeys)
{
    SCKSpline written;
    written.set_property(SP_SCALE);
    written.set_spline_type(2);
    written.set_key(0, VD{1, 2}, 0.25f);
    written.set_key(1, VD{3, 4}, -1);
    written.set_start_chaos(0.5f);
    written.set_finish_chaos(0.75f);
    written.set_proportional(false);
    written.set_additive(true);
    written.set_aspiration(300);

    // Every setting, the curve kind and key 0's weight 0.25 must come back.
    SCKSpline read;
    read_binary(read, binary_form(written));
    EXPECT_EQ(read.property(), SP_SCALE);
    EXPECT_EQ(read.spline_type(), SCKSpline::SplineType::curve);
    std::map<float, KeyValue> keys;
    read.export_keys(keys);
    EXPECT_EQ(floats_of(keys[0].value), (std::vector<float>{1, 2}));
    EXPECT_EQ(keys[0].weight, 0.25f);
    EXPECT_EQ(read.start_chaos(), 0.5f);
    EXPECT_EQ(read.finish_chaos(), 0.75f);
    EXPECT_FALSE(read.proportional());
    EXPECT_TRUE(read.additive());
    EXPECT_EQ(read.aspiration(), 300);
}

TEST(SCKSplineForm, ControllersThatShareASplineStillShareItAfterReading)
{
    SharedPtr<SCKSpline> a(new SCKSpline);
    a->set_key(0, VD{1}, -1);
    SharedPtr<SCKSpline> b(new SCKSpline(*a));
    // write_shared and read_shared keep a and b sharing one spline after reading. A key set on rb
    // then separates them, as with any copy.
    MemBuffer buffer(Buffer::CREATE | Buffer::WRITE | Buffer::READ);
    {
        BStream stream(&buffer);
        stream.write_shared(a);
        stream.write_shared(b);
    }
    MemBuffer in(Buffer::READ, buffer.data(), buffer.size());
    BStream stream(&in);
    SharedPtr<SCKSpline> ra;
    SharedPtr<SCKSpline> rb;
    stream.read_shared(ra);
    stream.read_shared(rb);
    ASSERT_TRUE(ra && rb);
    EXPECT_EQ(ra->spline(), rb->spline());
    rb->set_key(1, VD{2}, -1);
    EXPECT_NE(ra->spline(), rb->spline());
}

TEST(SCKSplineForm, OlderVersionsReadTheirFields)
{
    // Keys of a linear spline in place of the reference: one key 0.5 -> (7).
    const Bytes keys = join({i32(1), f32(0.5f), i32(1), f32(7)});
    // Start chaos 0.5, finish chaos 0.25, and a zero byte that reads back as proportional false.
    const Bytes chaos = join({f32(0.5f), f32(0.25f), {0}});
    struct Case {
        int version;
        Bytes tail;
        float start_chaos;
        bool proportional;
        bool additive;
    };
    // Each form is a version byte, the base part, then that version's fields. Version 2 adds a
    // byte 1 that reads back as additive.
    const Case cases[] = {
        {0, keys, 0, true, false},
        {1, join({keys, chaos}), 0.5f, false, false},
        {2, join({keys, chaos, {1}}), 0.5f, false, true},
    };
    // read starts on kind 2, yet every old version reads back linear. key_value(0) gives 7 from
    // the one key at 0.5.
    for (const Case& c : cases) {
        SCKSpline read;
        read.set_spline_type(2);
        read_binary(read, join({{static_cast<char>(c.version)}, property_part(SP_ALPHA), c.tail}));
        EXPECT_EQ(read.property(), SP_ALPHA) << c.version;
        EXPECT_EQ(read.spline_type(), SCKSpline::SplineType::linear) << c.version;
        TypedArray value;
        read.key_value(0, value);
        EXPECT_EQ(floats_of(value), std::vector<float>{7}) << c.version;
        EXPECT_EQ(read.start_chaos(), c.start_chaos) << c.version;
        EXPECT_EQ(read.proportional(), c.proportional) << c.version;
        EXPECT_EQ(read.additive(), c.additive) << c.version;
        EXPECT_EQ(read.aspiration(), 0) << c.version;
    }

    // Version 3: the reference and every field but the aspiration.
    SCKSpline written;
    written.set_key(0, VD{7}, -1);
    written.set_additive(true);
    Bytes three = binary_form(written);
    // Drops the last four bytes and marks the form as version 3.
    three.resize(three.size() - 4);
    three[0] = 3;
    SCKSpline read;
    read.set_aspiration(55);
    read_binary(read, three);
    EXPECT_TRUE(read.additive());
    EXPECT_EQ(read.aspiration(), 55) << "absent fields keep their values";
    EXPECT_TRUE(read.has_keys());
}

TEST(SCKSplineForm, BadVersionsAndShortDataFail)
{
    SCKSpline written;
    written.set_key(0, VD{7}, -1);
    Bytes bytes = binary_form(written);
    bytes[0] = 5;
    SCKSpline read;
    EXPECT_THAT(message_of<errors::InvalidVersion>([&] { read_binary(read, bytes); }), HasSubstr("invalid version 5"));
    bytes[0] = 4;
    // With the version byte at 4, every shorter prefix, the empty one included, must fail with an
    // end-of-buffer error.
    for (std::size_t length = 0; length < bytes.size(); ++length) {
        SCKSpline shorter;
        EXPECT_THAT(message_of<errors::Structure>([&] { read_binary(shorter, Bytes(bytes.begin(), bytes.begin() + length)); }),
                    HasSubstr("unexpected end of buffer"))
            << length;
    }
}

// --- Skin form and registration.

using SCKSplineSkin = testing::SkinTest;

// Shared settings for the nodes below. Property 1000 reads as SP_POSITION, and every setting
// differs from the default so that reading it shows.
const char k_controller_keys[] = "state_mask 0 state_value 0 momentary false fleeting false property 1000"
                                 " start_chaos 0.5 finish_chaos 0.25 proportional false additive true aspiration 40";

TEST_F(SCKSplineSkin, ReadsSettingsAndALinearSpline)
{
    // In the spline text, time and value pairs are separated by commas.
    add(std::string("moves { ") + k_controller_keys + " spline_type linear spline \"{0, {0 0} 1, {10 5}}\" }");
    SCKSpline controller;
    controller.read_skin(SkinPath("moves"));
    EXPECT_EQ(controller.property(), SP_POSITION);
    EXPECT_EQ(controller.start_chaos(), 0.5f);
    EXPECT_EQ(controller.finish_chaos(), 0.25f);
    EXPECT_FALSE(controller.proportional());
    EXPECT_TRUE(controller.additive());
    EXPECT_EQ(controller.aspiration(), 40);
    std::map<float, KeyValue> keys;
    controller.export_keys(keys);
    ASSERT_EQ(keys.size(), 2u);
    EXPECT_EQ(floats_of(keys[1].value), (std::vector<float>{10, 5}));
}

TEST_F(SCKSplineSkin, OtherKindsHaveNoTextAndMissingKeysFail)
{
    testing::LogCapture log;
    add(std::string("cubic { ") + k_controller_keys + " spline_type cubic spline \"{0, {0 0}}\" }\n" +
        "smart { " + k_controller_keys + " spline_type smart spline \"{}\" }\n" + "short { " + k_controller_keys +
        " spline_type linear }");
    // The cubic text is not read: no keys, one log report. smart has no name in the enum and
    // throws. A node without a spline entry throws NodeNotFound.
    SCKSpline controller;
    controller.read_skin(SkinPath("cubic"));
    EXPECT_EQ(controller.spline_type(), SCKSpline::SplineType::cubic);
    EXPECT_FALSE(controller.has_keys());
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"Unimplemented code reached.", "  File engine/math/cubicspline, line 229."}));
    EXPECT_THROW(controller.read_skin(SkinPath("smart")), errors::EnumValueInterpretationNotFound);
    EXPECT_THROW(controller.read_skin(SkinPath("short")), errors::NodeNotFound);
}

TEST_F(SCKSplineSkin, ControllersFromOnePrototypeNeverSeeEachOthersKeys)
{
    add(std::string("holder { a \"class vek::SCKSpline\" { ") + k_controller_keys +
        " spline_type linear spline \"{0, {1 1}}\" } }");
    SharedPtr<SpriteBase> first;
    SharedPtr<SpriteBase> second;
    read_skin_value(SkinPath("holder.a"), first);
    read_skin_value(SkinPath("holder.a"), second);
    auto* a = dynamic_cast<SCKSpline*>(first.get());
    auto* b = dynamic_cast<SCKSpline*>(second.get());
    ASSERT_TRUE(a && b);
    // Two reads of one node share one spline. A key set on a gives a its own spline, so b still
    // has only key 0.
    EXPECT_EQ(a->spline(), b->spline());
    a->set_key(1, VD{2, 2}, -1);
    std::set<float> times;
    b->key_times(times);
    EXPECT_EQ(times, std::set<float>{0});
}

TEST_F(SCKSplineSkin, SpritesReadTheirAnimationControllersByClassName)
{
    add("ctl { state_mask 0 state_value 0 momentary 0 fleeting 0 }\n"
        "walker \"class vek::Sprite\" { state_mask 0 state_value 0 position \"(0, 0)\" pivot \"(0, 0)\"\n"
        "  size \"(8, 8)\" rotation 0 scale \"(1, 1)\" depth 0 color \"(1, 1, 1)\" shape rectangle\n"
        "  clickability childs blend_type 0 tex_adress 0 inherit 32\n"
        "  timer { parameter -1 period 1000 cyclic none coeff_law linear random_start 0 period_spread 0 }\n"
        "  move <controller> \"vek::SCKSpline\" : ..ctl { property 1000 start_chaos 0 finish_chaos 0\n"
        "    proportional 1 additive 0 aspiration 0 spline_type linear spline \"{0, {0 0} 1, {10 5}}\" }\n"
        "  fade <controller> \"vek::AlphaController\" : ..ctl { start_value 1 end_value 0 variation 0 } }");
    Sprite* read = nullptr;
    read_skin_value(SkinPath("walker"), read);
    SharedPtr<Sprite> sprite(read);
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->attached_count(), 2);
    sprite->tick({-1, 0});
    sprite->tick({-1, 500});
    // Both controllers are read by class name on top of ctl. At 500 ms the spline is halfway to
    // (10, 5), and the fade is halfway from 1 to 0.
    EXPECT_EQ(sprite->position(), Vector2<float>(5, 2.5f));
    EXPECT_EQ(sprite->color().a, 0.5f);
}

TEST(SCKSplineTypes, ClassesKindsAndNamesAreRegistered)
{
    sck_spline_anchor();
    for (const char* name : {"vek::SCKSpline", "vek::LinearSpline<float,vek::VectorD<float>>",
                             "vek::CubicSpline<float,vek::VectorD<float>>", "vek::CurveSpline<float,vek::VectorD<float>>",
                             "vek::SmartSpline<float,vek::VectorD<float>>"})
        EXPECT_NE(TypeRegistry::find_class(TypeRegistry::type_by_name(name)), nullptr) << name;
    EXPECT_TRUE(TypeRegistry::is_kind_of(type_of<SCKSpline>(), type_of<SpriteBase>()));
    EXPECT_TRUE(TypeRegistry::is_kind_of(type_of<SCKSpline>(), type_of<KeyController>()));
    EXPECT_THROW(rtti::AbstractClassDesc<KeyController>::instance()->size(), errors::TypeIsAbstract);

    // The enum maps curve to 2 and 1 to cubic. It has no name for 3 and no value for smart.
    // KeyController is abstract, so it cannot give a size.
    EXPECT_STREQ(type_of<SCKSpline::SplineType>().name().c_str(), "vek::SCKSpline::SplineType");
    rtti::EnumBase* types = TypeRegistry::find_enum(type_of<SCKSpline::SplineType>());
    ASSERT_NE(types, nullptr);
    EXPECT_EQ(types->value_of("curve"), 2);
    EXPECT_EQ(types->name_of(1), "cubic");
    EXPECT_THROW(types->name_of(3), errors::EnumValueNotFound);
    EXPECT_THROW(types->value_of("smart"), errors::EnumValueInterpretationNotFound);

    // A spline copied by its dynamic class keeps kind and keys.
    SCKSpline controller;
    controller.set_spline_type(1);
    controller.set_key(0, VD{1}, -1);
    SCKSpline copy(controller);
    // Gives the copy a spline of its own, with the same kind and keys.
    copy.own_spline();
    EXPECT_NE(copy.spline(), controller.spline());
    EXPECT_EQ(copy.spline_type(), SCKSpline::SplineType::cubic);
    EXPECT_TRUE(copy.has_keys());
}

} // namespace sckspline_test
} // namespace vek
