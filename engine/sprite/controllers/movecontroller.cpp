/*
 * On each tick the move controller advances its velocity, adds the target terms, and moves the
 * sprite. The turn controller rotates the sprite by its speed times the tick. Both return early
 * without a timer, and do nothing without a sprite. The motion step is capped; the turn is not.
 */
#include "sprite/controllers/movecontroller.h"

#include "sprite/spritetypes.h"

#include "sprite/sprite.h"
#include "sprite/spritetimer.h"

#include "skin/skinreaders.h"

#include "base/typedesc.h"

#include <cmath>

namespace vek {

namespace {

constexpr float k_movecontroller_epsilon = 1.1920929e-7f;
// A longer frame advances the motion by this much only.
constexpr int k_max_step_ms = 50;

bool counts(float acceleration)
{
    return std::fabs(acceleration) >= k_movecontroller_epsilon;
}

} // namespace

void MoveController::update(const SpriteTick& tick)
{
    SpriteController::update(tick);
    const SpriteTimer* timer = find_timer();
    if (!timer)
        return;
    Sprite* owner = sprite();
    if (!owner)
        return;
    const int ms = timer->delta();
    // A 120 ms frame moves as a 50 ms one. The velocity is updated before the move uses it.
    const float dt = ms > k_max_step_ms ? float(k_max_step_ms) * 0.001f : float(ms) * 0.001f;
    speed += acceleration * dt;

    Vector2<float> offset(0, 0);
    const bool radial = counts(m_radial_acceleration);
    const bool tangential = counts(m_tangential_acceleration);
    // Approach is on only for a positive time; the default of -1 keeps it off.
    if (m_approach_time > 0 || radial || tangential) {
        if (ParticleTarget* target = ParticleTarget::resolve(m_target)) {
            const Vector2<float> at = target->point(m_target_parameter);
            // d points from the target's point to the sprite, so a positive radial acceleration
            // pushes away and a negative one pulls.
            const Vector2<float> d = owner->world_position() - at;
            const float distance = length(d);
            // On the point itself there is no direction: the terms wait a tick.
            if (distance > 0) {
                const Vector2<float> u = d / distance;
                if (m_approach_time > 0)
                    offset = -d / (float(m_approach_time) * 0.001f);
                if (radial)
                    speed += u * (m_radial_acceleration * dt);
                if (tangential)
                    speed += Vector2<float>(-u.y, u.x) * (m_tangential_acceleration * dt);
            }
        }
    }
    owner->move_by((speed + offset) * dt);
}

void MoveController::read_skin(const SkinPath& path)
{
    SpriteController::read_skin(path);
    SkinPath at(path);
    // Only speed and acceleration come from the skin; the target terms come through the setters.
    read_skin_key(at, StrCache("speed"), speed);
    read_skin_key(at, StrCache("acceleration"), acceleration);
}

void TurnController::update(const SpriteTick& tick)
{
    SpriteController::update(tick);
    const SpriteTimer* timer = find_timer();
    if (!timer)
        return;
    if (Sprite* owner = sprite())
        owner->rotate_by(m_turn_speed * (float(timer->delta()) * 0.001f));
}

void move_controllers_anchor()
{
    sprite_types_anchor();
}

} // namespace vek
