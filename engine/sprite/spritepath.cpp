/*
 * Builds path animations and edits state conditions for sprites. animate_sprite_along_curves puts
 * the sprite at the first curve's start and sets the sprite's own timer period from the summed arc
 * length and the speed. It then fills a cubic spline position controller with keys, each timed by
 * its arc-length share of the whole path. The condition helpers rewrite the sprite's state mask
 * and value through a SpriteLogic's variable layout. make_wrapper_sprite hands a sprite's inherit
 * flags to a new sprite.
 */
#include "sprite/spritepath.h"

#include "sprite/controllers/sckspline.h"
#include "sprite/sprite.h"
#include "sprite/spritelogic.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace vek {

void animate_sprite_along_curves(Sprite* sprite, const std::vector<CubicBezier>& curves, float speed, int min_ms,
                                 SpriteTimer::CoeffLaw law, float step, std::set<float>* segment_ends)
{
    if (!sprite || curves.empty() || !sprite->timer() || !(speed > 0) || !std::isfinite(speed))
        return;
    sprite->set_position(curves.front().p0);

    float total = 0;
    for (const CubicBezier& curve : curves)
        total += curve.length();

    SpriteTimer* timer = sprite->timer();
    // Example: curves totalling 300 units at speed 100 take 3 s, but with min_ms 5000 the max
    // gives 5 s, so the period becomes 5000.
    const float seconds = std::max(min_ms * 0.001f, total / speed);
    // Paths longer than the timer can count run in its longest period.
    const float ms = std::trunc(seconds * 1000);
    timer->set_period(ms < static_cast<float>(INT_MAX) ? static_cast<int>(ms) : INT_MAX);
    timer->set_coeff_law(law);

    SharedPtr<SCKSpline> controller(new SCKSpline);
    controller->set_spline_type(static_cast<int>(SCKSpline::SplineType::cubic));
    controller->set_property(SP_POSITION);

    if (segment_ends)
        segment_ends->clear();
    // One segment per curve for a step that cannot divide it.
    const bool stepped = step > 0 && std::isfinite(step);
    float cumulative = 0;
    for (const CubicBezier& curve : curves) {
        const float length = curve.length();
        // Example: a 25-unit curve with step 10 rounds to 3 segments and 4 keys; a 2-unit curve
        // rounds to 0, is raised to 1, and keeps its two end keys.
        const int count = stepped ? std::max(static_cast<int>(std::round(length / step)), 1) : 1;
        float t = 0;
        for (int i = 0; i <= count; ++i) {
            // At i 0 the key time equals the previous curve's last key time, since both stand at
            // the same cumulative length.
            const float along = static_cast<float>(i) / static_cast<float>(count);
            // A path of no length has every key at its start.
            t = total > 0 ? std::clamp((along * length + cumulative) / total, 0.0f, 1.0f) : 0.0f;
            const Vector2<float> point = curve.point_at(along);
            controller->set_key(t, VectorD<float>{point.x, point.y}, -1);
        }
        // Here t holds this curve's last key time, where the curve ends on the path.
        if (segment_ends)
            segment_ends->insert(t);
        cumulative += length;
    }
    sprite->add_controller(controller);
}

bool condition_uses_variable(const Sprite& sprite, const SpriteLogic& logic, int index)
{
    return (logic.variables()[static_cast<std::size_t>(index)].mask() & sprite.state_mask()) != 0;
}

void clear_condition_below(Sprite& sprite, const SpriteLogic& logic)
{
    // The end bit is taken modulo 32: a multiple of 32 gives no bits and leaves the condition
    // unchanged, and 35 works as 3.
    const int bits = logic.end_bit() % 32;
    const int low = bits > 0 ? bit_field_mask(bits, 0) : 0;
    sprite.set_state_condition(sprite.state_mask() & ~low, sprite.state_value() & ~low);
}

void translate_condition(Sprite& sprite, const SpriteLogic& to, const SpriteLogic& from)
{
    int mask = 0;
    int value = 0;
    for (const SpriteLogic::Variable& variable : to.variables()) {
        const int index = from.find_variable(variable.name);
        if (index < 0)
            continue;
        const SpriteLogic::Variable& old = from.variables()[static_cast<std::size_t>(index)];
        if ((old.mask() & ~sprite.state_mask()) != 0)
            continue;
        // A narrower variable in the new layout keeps its neighbours' bits.
        value |= bit_field_place(old.value_in(sprite.state_value()), variable.offset) & variable.mask();
        mask |= variable.mask();
    }
    // The old mask and value are replaced whole, so variables missing from `from` or only partly
    // tested drop out of the condition.
    sprite.set_state_condition(mask, value);
}

SharedPtr<Sprite> make_wrapper_sprite(Sprite& sprite)
{
    SharedPtr<Sprite> wrapper(new Sprite);
    wrapper->add_inherit(sprite.inherit());
    // The flags are copied to the wrapper before the transformation bit is set, so the wrapper
    // gets the sprite's earlier flags.
    sprite.set_inherit_bits(IF_TRANSFORMATION, IF_TRANSFORMATION);
    return wrapper;
}

} // namespace vek
