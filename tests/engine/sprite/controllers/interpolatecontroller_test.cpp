// The interpolating controllers: each kind's property along the coefficient,
// the start moved at random at each start, spin by the tick's time, shifts
// that remember what they applied, the skin form and the registered names.
#include "../../base/binaryform.h"
#include "../../skin/skintest.h"
#include "../scripteddraws.h"

#include "sprite/controllers/interpolatecontroller.h"
#include "sprite/sprite.h"

#include "base/clone.h"
#include "skin/skinreaders.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace vek {
namespace interpolate_test {

using testing::ScriptedDraws;

// A sprite with its own timer and one controller.
template <class C>
struct Rig {
    // Builds a timer with the given period (1000 ms by default) and cyclic mode, hands it to the
    // sprite, and only then attaches the controller, so the controller is ticked under that timer
    // from the first tick.
    explicit Rig(int period = 1000, SpriteTimer::Cyclic cyclic = SpriteTimer::Cyclic::none)
    {
        auto* timer = new SpriteTimer;
        timer->set_period(period);
        timer->set_cyclic(cyclic);
        sprite->set_timer(timer);
        sprite->add_controller(controller);
    }
    // Takes an absolute clock time, not a step, so successive calls must pass growing values such
    // as 0, 250, 1000.
    void at(int ms) { sprite->tick({-1, ms}); }

    SharedPtr<Sprite> sprite{new Sprite};
    SharedPtr<C> controller{new C};
};

// One point of a run: a clock time and the components the property must read exactly at that time.
struct Step {
    int ms;
    std::vector<float> property;
};

// Each reader flattens one sprite property into floats, so expect_steps can compare every kind
// with a single vector equality.
std::vector<float> alpha_of(const Sprite& s)
{
    return {s.color().a};
}
std::vector<float> scale_of(const Sprite& s)
{
    return {s.scale().x, s.scale().y};
}
std::vector<float> color_of(const Sprite& s)
{
    return {s.color().r, s.color().g, s.color().b, s.color().a};
}
std::vector<float> position_of(const Sprite& s)
{
    return {s.position().x, s.position().y};
}

// Uses one fresh rig per call, so the steps accumulate on the same sprite and timer in the order
// given. The prepare hook runs before the first tick, so it sets what the controller starts from.
// EXPECT_EQ on floats means each expected value must be the exact result, such as 0.75 or 0.25.
template <class C, class T>
void expect_steps(const T& start, const T& end, std::function<std::vector<float>(const Sprite&)> property,
                  std::initializer_list<Step> steps, std::function<void(Sprite&)> prepare = nullptr)
{
    Rig<C> rig;
    rig.controller->set_start_value(start);
    rig.controller->set_end_value(end);
    if (prepare)
        prepare(*rig.sprite);
    for (const Step& step : steps) {
        rig.at(step.ms);
        // The failure message names the controller's registered type and the clock time of the
        // step that failed.
        EXPECT_EQ(property(*rig.sprite), step.property) << type_of<C>().name().c_str() << " at " << step.ms;
    }
}

TEST(InterpolateController, EachKindAlongTheCoefficient)
{
    // With the 1000 ms period the coefficient at 250 ms is 0.25, so alpha is 1 + (0 − 1) × 0.25 =
    // 0.75. At 1500 ms, past the period with no cycling, the value stays at the end, 0.
    expect_steps<AlphaController>(1.0f, 0.0f, alpha_of, {{0, {1}}, {250, {0.75f}}, {1000, {0}}, {1500, {0}}});
    expect_steps<ScaleController>(1.0f, 3.0f, scale_of, {{0, {1, 1}}, {500, {2, 2}}, {1000, {3, 3}}});
    // A scale that interpolates to zero shows as 0.001 on both axes, so the sprite's scale never
    // reaches exactly zero.
    expect_steps<ScaleController>(0.0f, 0.0f, scale_of, {{0, {0.001f, 0.001f}}});
    // Every channel moves on its own: at 500 ms half of (1, 0.5, 0, 1) gives (0.5, 0.25, 0, 0.5).
    expect_steps<ColorController>(Color(0, 0, 0, 0), Color(1, 0.5f, 0, 1), color_of,
                                  {{0, {0, 0, 0, 0}}, {500, {0.5f, 0.25f, 0, 0.5f}}});
    // Color3 keeps the sprite's alpha; the four-component kind overwrites it.
    const auto half_transparent = [](Sprite& s) { s.set_alpha(0.5f); };
    expect_steps<Color3Controller>(Color3(0, 0, 0), Color3(1, 0.5f, 0), color_of,
                                   {{0, {0, 0, 0, 0.5f}}, {500, {0.5f, 0.25f, 0, 0.5f}}}, half_transparent);
    // Even with equal start and end, the four-component kind writes alpha 1 over the 0.5 set by
    // the hook.
    expect_steps<ColorController>(Color(1, 1, 1, 1), Color(1, 1, 1, 1), color_of, {{0, {1, 1, 1, 1}}},
                                  half_transparent);
    // The shift adds its offset to the position the hook set, not to the origin: x is 10 + 50 = 60
    // at 500 ms and 110 at the end, while y stays 20.
    expect_steps<ShiftController>(Vector2<float>(0, 0), Vector2<float>(100, 0), position_of,
                                  {{0, {10, 20}}, {500, {60, 20}}, {1000, {110, 20}}},
                                  [](Sprite& s) { s.set_position({10, 20}); });
}

// The sprite has no timer, so the ticks apply nothing and alpha keeps its value of 1 instead of
// becoming 0.25.
TEST(InterpolateController, NothingWithoutATimer)
{
    SharedPtr<Sprite> sprite(new Sprite);
    SharedPtr<AlphaController> controller(new AlphaController);
    controller->set_start_value(0.25f);
    controller->set_end_value(0.25f);
    sprite->add_controller(controller);
    sprite->tick({-1, 0});
    sprite->tick({-1, 500});
    EXPECT_EQ(sprite->color().a, 1.0f);
}

// Both flags set, yet the value still follows the coefficient: 0 to 1 at 500 ms of 1000 gives 0.5.
// Hiding and restarting afterwards leaves that value in place.
TEST(InterpolateController, MomentaryAndFleetingChangeNothing)
{
    Rig<AlphaController> rig;
    rig.controller->set_momentary(true);
    rig.controller->set_fleeting(true);
    rig.controller->set_start_value(0);
    rig.controller->set_end_value(1);
    rig.at(0);
    rig.at(500);
    EXPECT_EQ(rig.sprite->color().a, 0.5f) << "applied on every tick";
    rig.sprite->set_hidden(true);
    rig.sprite->restart(true);
    EXPECT_EQ(rig.sprite->color().a, 0.5f) << "nothing undone on stop";
}

// Start and end are both pi, so the speed stays constant and the law shaping the coefficient
// cannot change the result. Ticks every 100 ms up to 500 ms add up to half a second: pi × 0.5 = pi
// / 2.
TEST(InterpolateController, SpinTurnsBySpeedTimesTheTicksTime)
{
    // Half a turn per second whatever the law: the speed is the same at
    // every coefficient.
    for (auto law : {SpriteTimer::CoeffLaw::linear, SpriteTimer::CoeffLaw::cos}) {
        Rig<SpinController> rig(1000, SpriteTimer::Cyclic::loop);
        rig.sprite->timer()->set_coeff_law(law);
        rig.controller->set_start_value(3.1415927f);
        rig.controller->set_end_value(3.1415927f);
        for (int ms = 0; ms <= 500; ms += 100)
            rig.at(ms);
        EXPECT_NEAR(rig.sprite->rotation(), 3.1415927f / 2, 1e-5);
    }
    // The coefficient shapes the speed: from 0 to 2 rad/s over a second.
    Rig<SpinController> rig;
    rig.controller->set_start_value(0);
    rig.controller->set_end_value(2);
    rig.at(0);
    rig.at(500);
    EXPECT_NEAR(rig.sprite->rotation(), 1 * 0.5f, 1e-6);
}

// At 1000 ms the full offset of 100 is on the position. After restart(true) the tick at 2000 ms is
// back at coefficient 0, so the controller takes off the 100 it remembers and the sprite returns
// to 0. At 2500 ms the remembered offset is 50.
TEST(InterpolateController, ShiftRemembersWhatItAppliedAcrossRestarts)
{
    Rig<ShiftController> rig;
    rig.controller->set_start_value({0, 0});
    rig.controller->set_end_value({100, 0});
    rig.at(0);
    rig.at(1000);
    EXPECT_EQ(rig.sprite->position(), Vector2<float>(100, 0));
    rig.sprite->restart(true);
    rig.at(2000);
    EXPECT_EQ(rig.sprite->position(), Vector2<float>(0, 0)) << "back by the way it went";
    rig.at(2500);
    EXPECT_EQ(rig.sprite->position(), Vector2<float>(50, 0));
    EXPECT_EQ(rig.controller->last_applied(), Vector2<float>(50, 0));

    // A copy keeps the settings but starts with nothing applied, (0, 0), instead of the original's
    // 50.
    ShiftController copy(*rig.controller);
    EXPECT_EQ(copy.last_applied(), Vector2<float>(0, 0));
    EXPECT_EQ(copy.end_value(), Vector2<float>(100, 0));
}

// The rig's first tick starts everything; each case restarts the controller
// with scripted draws.
TEST(InterpolateController, VariationMovesTheStartAtEachStart)
{
    // One start attempt: the variation, the draws the start must consume, and the moved start
    // expected.
    struct Case {
        float variation;
        std::vector<int> draws;
        float current_start;
    };
    // Start 10 and end 20. Variation 0, and a variation too small to matter, take no draw and keep
    // 10. As the expected values show, a draw of 16384 moves the start by half of variation × (end
    // − start): 10 + 1 × 10 × 0.5 = 15, then 12.5 for variation 0.5 and 5 for variation −1.
    const Case cases[] = {
        {0, {}, 10},
        {1e-8f, {}, 10},
        {1, {16384}, 15},
        {0.5f, {16384}, 12.5f},
        {-1, {16384}, 5},
    };
    for (const Case& c : cases) {
        Rig<ScaleController> rig;
        rig.controller->set_start_value(10);
        rig.controller->set_end_value(20);
        rig.controller->set_variation(c.variation);
        rig.at(0);
        ScriptedDraws draws(c.draws);
        rig.controller->start();
        // Every scripted draw must be used up, so a kind that drew more or fewer times than listed
        // fails here.
        EXPECT_EQ(draws.left(), 0u) << c.variation;
        EXPECT_EQ(rig.controller->current_start(), c.current_start) << c.variation;
        EXPECT_EQ(rig.controller->end_value(), 20) << "the end never moves";
    }

    // One draw for both components of a shift.
    Rig<ShiftController> shift;
    shift.controller->set_end_value({10, 20});
    shift.controller->set_variation(1);
    shift.at(0);
    ScriptedDraws draws({8192});
    shift.controller->start();
    // The single draw of 8192 moves both components by a quarter of (10, 20) from the default
    // start of zero, giving (2.5, 5).
    EXPECT_EQ(shift.controller->current_start(), Vector2<float>(2.5f, 5));
}

// Colours take one draw per channel in r, g, b, a order. 8192 moves a quarter, 16384 half and
// 24576 three quarters of the 0-to-1 span. The three-channel kind takes three draws.
TEST(InterpolateController, ColoursDrawOnceForEachComponent)
{
    Rig<ColorController> rig;
    rig.controller->set_end_value(Color(1, 1, 1, 1));
    rig.controller->set_variation(1);
    rig.at(0);
    {
        ScriptedDraws draws({0, 8192, 16384, 24576});
        rig.controller->start();
        const Color& c = rig.controller->current_start();
        EXPECT_EQ(std::vector<float>({c.r, c.g, c.b, c.a}), (std::vector<float>{0, 0.25f, 0.5f, 0.75f}));
    }

    Rig<Color3Controller> rgb;
    rgb.controller->set_end_value(Color3(1, 1, 1));
    rgb.controller->set_variation(1);
    rgb.at(0);
    ScriptedDraws draws({24576, 16384, 8192});
    rgb.controller->start();
    const Color3& c = rgb.controller->current_start();
    EXPECT_EQ(std::vector<float>({c.r, c.g, c.b}), (std::vector<float>{0.75f, 0.5f, 0.25f}));
}

// The interpolated values and the variation never reach the binary form: an AlphaController writes
// the same bytes as a plain controller with the same flag. Reading those bytes back gives zeros
// for everything except the momentary flag.
TEST(InterpolateController, TheBinaryFormIsTheControllersOnly)
{
    AlphaController written;
    written.set_start_value(0.25f);
    written.set_end_value(0.75f);
    written.set_variation(0.5f);
    written.set_momentary(true);
    SpriteController plain;
    plain.set_momentary(true);
    EXPECT_EQ(testing::binary_form(written), testing::binary_form(plain));

    AlphaController read;
    testing::read_binary(read, testing::binary_form(written));
    EXPECT_TRUE(read.momentary());
    EXPECT_EQ(read.variation(), 0);
    EXPECT_EQ(read.start_value(), 0);
    EXPECT_EQ(read.end_value(), 0);
}

// Cloning through the base pointer keeps the dynamic kind, and with it the values and the
// variation.
TEST(InterpolateController, CopiesKeepTheirSettings)
{
    ColorController original;
    original.set_start_value(Color(0.5f, 0, 0, 1));
    original.set_end_value(Color(1, 1, 0, 1));
    original.set_variation(0.25f);
    SharedPtr<SpriteController> copy(clone<SpriteController>(&original));
    auto* colour = dynamic_cast<ColorController*>(copy.get());
    ASSERT_NE(colour, nullptr);
    EXPECT_EQ(colour->start_value(), original.start_value());
    EXPECT_EQ(colour->end_value(), original.end_value());
    EXPECT_EQ(colour->variation(), 0.25f);
}

using InterpolateSkin = testing::SkinTest;

// The controller keys every node in the skin carries before its own values. The trailing space
// lets a kind's keys be appended directly.
const char k_base_keys[] = "state_mask 0 state_value 0 momentary false fleeting true variation 0.5 ";

// Builds one skin with a node per kind. "short" has no end_value, so reading it must throw
// NodeNotFound.
TEST_F(InterpolateSkin, EachKindReadsItsValues)
{
    add(std::string("alpha { ") + k_base_keys + "start_value 0.25 end_value 1 }\n" + "spin { " + k_base_keys +
        "start_value 3.5 end_value -1 }\n" + "colour { " + k_base_keys +
        "start_value \"(1, 0.5, 0)\" end_value \"(0, 0, 1, 0.5)\" }\n" + "rgb { " + k_base_keys +
        "start_value \"(1, 0.5, 0)\" end_value \"(0, 0, 1)\" }\n" + "shift { " + k_base_keys +
        "start_value \"(3, 4)\" end_value \"(-1, 2)\" }\n" + "short { " + k_base_keys + "start_value 1 }");

    SpinController spin;
    spin.read_skin(SkinPath("spin"));
    EXPECT_EQ(spin.start_value(), 3.5f) << "radians per second as written";
    EXPECT_EQ(spin.end_value(), -1.0f);
    EXPECT_EQ(spin.variation(), 0.5f);
    // Reading sets the current start to the written start without applying the 0.5 variation.
    EXPECT_EQ(spin.current_start(), 3.5f);
    EXPECT_TRUE(spin.fleeting());

    AlphaController alpha;
    alpha.read_skin(SkinPath("alpha"));
    EXPECT_EQ(alpha.start_value(), 0.25f);

    ColorController colour;
    colour.read_skin(SkinPath("colour"));
    // A colour written with three components reads with alpha 1.
    EXPECT_EQ(colour.start_value(), Color(1, 0.5f, 0, 1)) << "alpha 1 when omitted";
    EXPECT_EQ(colour.end_value(), Color(0, 0, 1, 0.5f));

    Color3Controller rgb;
    rgb.read_skin(SkinPath("rgb"));
    EXPECT_EQ(std::vector<float>({rgb.start_value().r, rgb.start_value().g, rgb.start_value().b}),
              (std::vector<float>{1, 0.5f, 0}));

    ShiftController shift;
    shift.read_skin(SkinPath("shift"));
    EXPECT_EQ(shift.start_value(), Vector2<float>(3, 4));
    EXPECT_EQ(shift.current_start(), Vector2<float>(3, 4));

    AlphaController incomplete;
    EXPECT_THROW(incomplete.read_skin(SkinPath("short")), errors::NodeNotFound);
}

// The anchor is called before any lookup. Each name must resolve to a registered class that is a
// kind of both SpriteController and SpriteBase.
TEST(InterpolateTypes, KindsAreRegisteredUnderTheirNames)
{
    interpolate_controllers_anchor();
    for (const char* name : {"vek::AlphaController", "vek::ScaleController", "vek::SpinController",
                             "vek::ColorController", "vek::Color3Controller", "vek::ShiftController"}) {
        const Type type = TypeRegistry::type_by_name(name);
        ASSERT_NE(TypeRegistry::find_class(type), nullptr) << name;
        EXPECT_TRUE(TypeRegistry::is_kind_of(type, type_of<SpriteController>())) << name;
        EXPECT_TRUE(TypeRegistry::is_kind_of(type, type_of<SpriteBase>())) << name;
    }
}

} // namespace interpolate_test
} // namespace vek
