// Moving a sprite along a chain of curves: the period from length and
// speed, the keys at arc-length times with one time at each join, the
// preconditions and the mends for steps, speeds and lengths that cannot
// time a path; and the edits of a sprite's condition by logic variables.
#include "sprite/controllers/sckspline.h"
#include "sprite/sprite.h"
#include "sprite/spritelogic.h"
#include "sprite/spritepath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <set>
#include <vector>

namespace vek {
namespace spritepath_test {

// A straight curve from a to b with its control points at the thirds, so
// that its points are evenly spaced in t.
CubicBezier line(Vector2<float> a, Vector2<float> b)
{
    // For a = (0, 0) and b = (300, 0), d is (100, 0), so the control points are (0, 0), (100, 0),
    // (200, 0) and (300, 0). A curve from a point to itself has all four points at that point.
    const Vector2<float> d = (b - a) * (1.0f / 3);
    return {a, a + d, a + d * 2, b};
}

// The timer is needed because animate_sprite_along_curves leaves a sprite without one untouched.
SharedPtr<Sprite> timed_sprite()
{
    SharedPtr<Sprite> sprite(new Sprite);
    sprite->set_timer(new SpriteTimer);
    return sprite;
}

SCKSpline* path_controller(Sprite& sprite)
{
    // Each attached node overwrites found, so the result comes from the last node visited. It is
    // null unless that node is an SCKSpline.
    SCKSpline* found = nullptr;
    sprite.for_each_attached([&](SpriteBase* node) { found = dynamic_cast<SCKSpline*>(node); });
    return found;
}

std::map<float, std::vector<float>> keys_of(const SCKSpline& controller)
{
    std::map<float, KeyValue> keys;
    // Keys come back ordered by time. Each value's size is taken as its count of floats, and the
    // two-component position keys below bear that out.
    controller.export_keys(keys);
    std::map<float, std::vector<float>> out;
    for (const auto& key : keys) {
        const auto* f = static_cast<const float*>(key.second.value.data());
        out[key.first] = std::vector<float>(f, f + key.second.value.size());
    }
    return out;
}

TEST(SpritePath, ThePeriodIsTheTimeAtSpeedAndAtLeastTheMinimum)
{
    // Speed is in units per second and the period is in milliseconds, and the line is 300 long. At
    // speed 600 the time is 500 ms, which a minimum of 750 raises and a minimum of 100 leaves
    // alone. At 300 it is 1000 ms and at 0.001 it is 300000000 ms. At 1e-6 the 3e11 ms does not
    // fit an int, so the period is the int maximum.
    const struct {
        float speed;
        int min_ms;
        int period;
    } cases[] = {{600, 750, 750}, {600, 100, 500}, {300, 0, 1000}, {0.001f, 0, 300000000}, {1e-6f, 0, std::numeric_limits<int>::max()}};
    for (const auto& c : cases) {
        auto sprite = timed_sprite();
        animate_sprite_along_curves(sprite.get(), {line({0, 0}, {300, 0})}, c.speed, c.min_ms,
                                    SpriteTimer::CoeffLaw::fullsin, 100, nullptr);
        EXPECT_EQ(sprite->timer()->period(), c.period) << c.speed << " " << c.min_ms;
        EXPECT_EQ(sprite->timer()->coeff_law(), SpriteTimer::CoeffLaw::fullsin);
    }
}

TEST(SpritePath, KeysFallAtArcLengthTimesOnACubicPositionSpline)
{
    auto sprite = timed_sprite();
    // This start position is overwritten, because the call puts the sprite on the first curve's
    // start.
    sprite->set_position({5, 5});
    animate_sprite_along_curves(sprite.get(), {line({0, 0}, {300, 0}), line({300, 0}, {300, 100})}, 400, 0,
                                SpriteTimer::CoeffLaw::linear, 100, nullptr);
    EXPECT_EQ(sprite->position(), Vector2<float>(0, 0));
    SCKSpline* controller = path_controller(*sprite);
    ASSERT_NE(controller, nullptr);
    EXPECT_EQ(controller->property(), SP_POSITION);
    EXPECT_EQ(controller->spline_type(), SCKSpline::SplineType::cubic);
    // The curves are 300 and 100 long, 400 in all, so at speed 400 the period is 1000 ms. A sample
    // at distance s is keyed at s/400: 100 gives 0.25 and the join at 300 gives 0.75.
    const auto keys = keys_of(*controller);
    // Three samples of 100 on the first curve, one on the second; the join
    // is one key.
    const std::vector<float> times = {0, 0.25f, 0.5f, 0.75f, 1};
    const std::vector<std::vector<float>> points = {{0, 0}, {100, 0}, {200, 0}, {300, 0}, {300, 100}};
    ASSERT_EQ(keys.size(), times.size());
    std::size_t i = 0;
    for (const auto& key : keys) {
        EXPECT_NEAR(key.first, times[i], 1e-5) << i;
        ASSERT_EQ(key.second.size(), 2u);
        EXPECT_NEAR(key.second[0], points[i][0], 1e-3) << i;
        EXPECT_NEAR(key.second[1], points[i][1], 1e-3) << i;
        ++i;
    }

    // The sprite's timer carries it from the first point to the last.
    sprite->tick({-1, 0});
    // The first tick only starts the timer, so the sprite sits on the first key. The second tick,
    // one period later, gives the linear law's coefficient 1 and so the last key.
    EXPECT_EQ(sprite->position(), Vector2<float>(0, 0));
    sprite->tick({-1, sprite->timer()->period()});
    EXPECT_NEAR(sprite->position().x, 300, 1e-3);
    EXPECT_NEAR(sprite->position().y, 100, 1e-3);
}

TEST(SpritePath, StepsThatCannotDivideACurveGiveOneSegmentPerCurve)
{
    // A step of 1000 is longer than either 300-long curve, and steps of 0, below 0, NaN or
    // infinity cannot divide a curve at all. Each of them keys only the curve ends: 0, the join at
    // 300/600 = 0.5, and 1.
    const float steps[] = {1000, 0, -5, std::numeric_limits<float>::quiet_NaN(),
                           std::numeric_limits<float>::infinity()};
    for (float step : steps) {
        auto sprite = timed_sprite();
        animate_sprite_along_curves(sprite.get(), {line({0, 0}, {300, 0}), line({300, 0}, {600, 0})}, 100, 0,
                                    SpriteTimer::CoeffLaw::linear, step, nullptr);
        SCKSpline* controller = path_controller(*sprite);
        ASSERT_NE(controller, nullptr) << step;
        std::set<float> times;
        controller->key_times(times);
        EXPECT_EQ(times, (std::set<float>{0, 0.5f, 1})) << step;
    }
}

TEST(SpritePath, SegmentEndsRecordWhereEachCurveEnds)
{
    auto sprite = timed_sprite();
    // The 0.125 put in beforehand is gone afterwards, so the call clears the set before adding
    // ends.
    std::set<float> ends{0.125f};
    animate_sprite_along_curves(sprite.get(),
                                {line({0, 0}, {100, 0}), line({100, 0}, {200, 0}), line({200, 0}, {400, 0})}, 100,
                                0, SpriteTimer::CoeffLaw::linear, 30, &ends);
    // The lengths 100, 100 and 200 make 400, so the ends at 100, 200 and 400 give 0.25, 0.5 and 1.
    // The step of 30 does not change them.
    EXPECT_EQ(ends, (std::set<float>{0.25f, 0.5f, 1.0f}));
}

TEST(SpritePath, APathOfNoLengthKeysEverythingAtItsStart)
{
    auto sprite = timed_sprite();
    std::set<float> ends;
    animate_sprite_along_curves(sprite.get(), {line({7, 8}, {7, 8}), line({7, 8}, {7, 8})}, 100, 250,
                                SpriteTimer::CoeffLaw::linear, 10, &ends);
    // At zero length the time at speed is 0 ms, so the minimum of 250 sets the period.
    EXPECT_EQ(sprite->timer()->period(), 250);
    // Both curves end at distance 0, and the set holds that one time.
    EXPECT_EQ(ends, std::set<float>{0});
    SCKSpline* controller = path_controller(*sprite);
    ASSERT_NE(controller, nullptr);
    // A single key remains, at time 0 with the point (7, 8).
    EXPECT_EQ(keys_of(*controller), (std::map<float, std::vector<float>>{{0, {7, 8}}}));
    sprite->tick({-1, 0});
    sprite->tick({-1, 100});
    EXPECT_EQ(sprite->position(), Vector2<float>(7, 8));
}

TEST(SpritePath, NothingHappensWhenAPreconditionFails)
{
    const std::vector<CubicBezier> path = {line({0, 0}, {100, 0})};
    // A null sprite has nothing to check beyond the call returning.
    animate_sprite_along_curves(nullptr, path, 100, 0, SpriteTimer::CoeffLaw::linear, 10, nullptr);

    SharedPtr<Sprite> untimed(new Sprite);
    untimed->set_position({5, 6});
    animate_sprite_along_curves(untimed.get(), path, 100, 0, SpriteTimer::CoeffLaw::linear, 10, nullptr);
    EXPECT_EQ(untimed->position(), Vector2<float>(5, 6));
    EXPECT_EQ(untimed->attached_count(), 0);

    // None of these speeds can time the path. The sprite keeps its position, gets no controller,
    // and its timer keeps the default period of 1000. Unlike a successful call, the ends set is
    // not cleared.
    const float speeds[] = {0, -1, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()};
    for (float speed : speeds) {
        auto sprite = timed_sprite();
        sprite->set_position({5, 6});
        std::set<float> ends{0.5f};
        animate_sprite_along_curves(sprite.get(), path, speed, 0, SpriteTimer::CoeffLaw::cos, 10, &ends);
        EXPECT_EQ(sprite->position(), Vector2<float>(5, 6)) << speed;
        EXPECT_EQ(sprite->attached_count(), 0) << speed;
        EXPECT_EQ(sprite->timer()->period(), 1000) << speed;
        EXPECT_EQ(ends, std::set<float>{0.5f}) << speed;
    }
    auto sprite = timed_sprite();
    animate_sprite_along_curves(sprite.get(), {}, 100, 0, SpriteTimer::CoeffLaw::linear, 10, nullptr);
    EXPECT_EQ(sprite->attached_count(), 0);
}

// --- Conditions.

SpriteLogic logic_of(int base_bit, std::initializer_list<std::pair<const char*, int>> variables)
{
    // Variables take consecutive bits in the order added, starting at the base bit. From 0, widths
    // 2, 3 and 1 take bits 0-1, 2-4 and 5.
    SpriteLogic logic;
    logic.set_base_bit(base_bit);
    for (const auto& v : variables) {
        SpriteLogic::Variable variable;
        variable.name = StrCache(v.first);
        variable.width = v.second;
        logic.add_variable(variable);
    }
    return logic;
}

TEST(SpriteCondition, ClearBelowTheLogicsEndBit)
{
    // The logic ends at base bit plus total width, and the bits below that end are cleared from
    // both mask and value. Base 4 with width 3 ends at bit 7, so 0x7fff loses bits 0-6 and becomes
    // 0x7f80. An end at 0 clears nothing, and an end at 15 clears the whole mask.
    const struct {
        int base_bit;
        int width;
        int mask_after;
    } cases[] = {{4, 3, 0x7f80}, {0, 0, 0x7fff}, {30, 2, 0x7fff}, {0, 15, 0}};
    for (const auto& c : cases) {
        Sprite sprite;
        sprite.set_state_condition(0x7fff, 0x5555);
        clear_condition_below(sprite, logic_of(c.base_bit, {{"v", c.width}}));
        EXPECT_EQ(sprite.state_mask(), c.mask_after) << c.base_bit << "+" << c.width;
        EXPECT_EQ(sprite.state_value(), 0x5555 & c.mask_after) << c.base_bit << "+" << c.width;
    }
}

TEST(SpriteCondition, UsesVariableWhenTheMasksShareABit)
{
    // a covers mask 0x3 and b covers mask 0x1c. Bit 2 of the condition lies only in b, so only
    // variable index 1 is used.
    const SpriteLogic logic = logic_of(0, {{"a", 2}, {"b", 3}});
    Sprite sprite;
    sprite.set_state_condition(0x4, 0x4);
    EXPECT_FALSE(condition_uses_variable(sprite, logic, 0));
    EXPECT_TRUE(condition_uses_variable(sprite, logic, 1));
}

TEST(SpriteCondition, TranslateKeepsTheFullyTestedVariablesOfBothLayouts)
{
    // From: a at bits 0-1, b at 2-4, c at 5. To: c at 0, b at 1-3, d at 4.
    const SpriteLogic from = logic_of(0, {{"a", 2}, {"b", 3}, {"c", 1}});
    const SpriteLogic to = logic_of(0, {{"c", 1}, {"b", 3}, {"d", 1}});
    Sprite sprite;
    // b fully tested with 5, c tested with 1, a only half tested.
    sprite.set_state_condition(0x3d, (5 << 2) | (1 << 5) | 1);
    translate_condition(sprite, to, from);
    // Only b and c are fully tested and present in both layouts. c's value 1 moves to bit 0 and
    // b's 5 to bits 1-3, giving mask 0xf and value 11. a is dropped, and d, which the old layout
    // lacks, stays untested.
    EXPECT_EQ(sprite.state_mask(), 0xf);
    EXPECT_EQ(sprite.state_value(), 1 | (5 << 1));

    // A narrower variable keeps the value to its own bits.
    const SpriteLogic narrow = logic_of(0, {{"b", 1}, {"c", 1}});
    // b is fully tested with 6, binary 110. The narrow layout gives b only bit 0, so it keeps 6's
    // low bit, which is 0. c is untested, so the mask holds only bit 0.
    sprite.set_state_condition(0x1c, 6 << 2);
    translate_condition(sprite, narrow, from);
    EXPECT_EQ(sprite.state_mask(), 0x1);
    EXPECT_EQ(sprite.state_value(), 0);
}

TEST(SpriteCondition, AWrapperTakesTheInheritFlags)
{
    Sprite sprite;
    sprite.set_inherit_bits(-1, IF_COLOR | IF_RECT);
    SharedPtr<Sprite> wrapper = make_wrapper_sprite(sprite);
    // The wrapper's flags are IF_DEFAULT plus the wrapped sprite's flags, and the wrapped sprite
    // gains IF_TRANSFORMATION.
    EXPECT_EQ(wrapper->inherit(), IF_DEFAULT | IF_COLOR | IF_RECT);
    EXPECT_EQ(sprite.inherit(), IF_COLOR | IF_RECT | IF_TRANSFORMATION);
}

} // namespace spritepath_test
} // namespace vek
