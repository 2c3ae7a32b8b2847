// Point-mass motion of a sprite: a velocity, a constant acceleration and
// forces relative to a particle target (a radial push or pull, a tangential
// swirl, a first-order approach to its point); and a constant turn. Every
// particle of an emitter carries one of each kind it needs.
#pragma once

#include "sprite/particletarget.h"
#include "sprite/spritecontroller.h"

#include "Math/vector2.h"

namespace vek {

class MoveController : public SpriteController {
public:
    MoveController() = default;
    MoveController(const MoveController& other) = default;

    void update(const SpriteTick& tick) override;
    void read_skin(const SkinPath& path) override;

    void set_speed(const Vector2<float>& value) { speed = value; }
    void set_acceleration(const Vector2<float>& value) { acceleration = value; }
    void set_radial_acceleration(float value) { m_radial_acceleration = value; }
    void set_tangential_acceleration(float value) { m_tangential_acceleration = value; }
    void set_approach_time(int ms) { m_approach_time = ms; }
    void set_target(const ParticleTarget::Ref& target, int parameter)
    {
        m_target = target;
        m_target_parameter = parameter;
    }

    float radial_acceleration() const { return m_radial_acceleration; }
    float tangential_acceleration() const { return m_tangential_acceleration; }
    int approach_time() const { return m_approach_time; }
    const ParticleTarget::Ref& target() const { return m_target; }
    int target_parameter() const { return m_target_parameter; }

    Vector2<float> speed{0, 0};
    Vector2<float> acceleration{0, 0};

private:
    ParticleTarget::Ref m_target;
    int m_target_parameter = 0;
    float m_radial_acceleration = 0;
    float m_tangential_acceleration = 0;
    int m_approach_time = -1;
};

class TurnController : public SpriteController {
public:
    TurnController() = default;
    TurnController(const TurnController& other) = default;

    void update(const SpriteTick& tick) override;

    // Radians per second.
    void set_speed(float radians) { m_turn_speed = radians; }
    float turn_speed() const { return m_turn_speed; }

private:
    float m_turn_speed = 0;
};

// Registers both controllers; units that create them by name call it.
void move_controllers_anchor();

} // namespace vek
