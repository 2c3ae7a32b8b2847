// The particle emitter: at a steady rate it copies a prototype sprite to a
// random point of its own area, sets the copy moving (and spinning) with
// random settings, and hands it to the nearest sprite above that collects
// particles. It draws nothing itself, and it is the default attractor of
// its particles.
#pragma once

#include "sprite/particletarget.h"
#include "sprite/sprite.h"

#include <cstdint>

namespace vek {

class MoveController;

// Property ids.
enum : int {
    SP_EMISSION = 3000,
    SP_SPEED = 3010,
    SP_SPEED_SPREAD = 3011,
    SP_SPIN = 3015,
    SP_SPIN_SPREAD = 3016,
    SP_GRAVITY = 3020,
    SP_GRAVITY_SPREAD = 3021,
    SP_RADIAL_ACC = 3030,
    SP_RADIAL_ACC_SPREAD = 3031,
    SP_TANGENTIAL_ACC = 3040,
    SP_TANGENTIAL_ACC_SPREAD = 3041,
    SP_DIRECTION = 3050,
    SP_DIRECTION_SPREAD = 3051,
    SP_ORIENTATION = 3060,
    SP_ORIENTATION_SPREAD = 3061,
};

class EmitterSprite : public Sprite, public ParticleTarget {
public:
    EmitterSprite() = default;
    // Every setting and a deep copy of the prototype; no target, no pending
    // time, a target handle of its own.
    EmitterSprite(const EmitterSprite& other);
    ~EmitterSprite() override;

    void write(BStream& stream) const override;
    void read(BStream& stream) override;
    void drop_temporary() override;
    void update(const SpriteTick& tick) override;
    void start() override;
    void collect_resources(const Collector& collector) override;
    void read_skin(const SkinPath& path) override;
    int property(unsigned operation, int id, void* data) override;

    int new_parameter() override { return 0; }
    Vector2<float> point(int) override { return world_position(); }

    // A negative, NaN or infinite rate is 0. Pending time is cut to one
    // period, so a change of rate never releases a burst.
    void set_emission(float per_second);
    float get_emission() const { return emission; }
    void set_particle(const SharedPtr<Sprite>& prototype);
    const SharedPtr<Sprite>& get_particle() const { return particle; }
    void set_target(const ParticleTarget::Ref& target) { m_target = target; }
    void set_start_speed(float min, float max)
    {
        start_speed_min = min;
        start_speed_max = max;
    }
    void set_start_speed(float value) { set_start_speed(value, value); }
    void set_gravity(float min, float max)
    {
        gravity_min = min;
        gravity_max = max;
    }
    void set_gravity(float value) { set_gravity(value, value); }
    void set_direction(float radians, bool relative)
    {
        direction = radians;
        direction_relative = relative;
    }
    void set_spread(float radians) { spread = radians; }

    // The settings without setters of their own (binary data and editors).
    void set_limit(bool limited, int limit)
    {
        m_limited = limited;
        m_limit = limit;
    }
    void set_orientation(float radians, float spread_radians, bool relative)
    {
        m_orientation = radians;
        m_orientation_spread = spread_radians;
        m_orientation_relative = relative;
    }
    void set_spin(float radians_per_second, float spread_radians)
    {
        m_spin = radians_per_second;
        m_spin_spread = spread_radians;
    }
    void set_outline(bool only, float width)
    {
        m_outline_only = only;
        m_outline_width = width;
    }
    void set_emit_mode(int mode) { m_emit_mode = mode; }

    std::int64_t pending_us() const { return m_pending_us; }
    int emitted() const { return m_emitted; }
    int emit_mode() const { return m_emit_mode; }
    // The period of a rate in microseconds, truncated; 0 for a rate above a
    // million; saturated where a tiny rate would overflow.
    static std::int64_t period_of(float per_second);

    float emission = 10.0f;
    float start_speed_min = 0;
    float start_speed_max = 0;
    float gravity_min = 0;
    float gravity_max = 0;
    float radial_acceleration_min = 0;
    float radial_acceleration_max = 0;
    float tangential_acceleration_min = 0;
    float tangential_acceleration_max = 0;
    int attraction_period = -1;
    float direction = 0;
    bool direction_relative = false;
    float spread = 0;
    SharedPtr<Sprite> particle;

protected:
    void for_each_below(const Visitor& function) override;

private:
    void attempt(const SpriteTick& tick);
    void spawn(const SharedPtr<Sprite>& particle, const SpriteTick& tick);
    Sprite* acceptor();
    int group_key();

    bool m_limited = false;
    int m_limit = 1;
    float m_orientation = 0;
    float m_orientation_spread = 0;
    bool m_orientation_relative = true;
    float m_spin = 0;
    float m_spin_spread = 0;
    bool m_outline_only = false;
    float m_outline_width = 16.0f;
    int m_emit_mode = 0;
    ParticleTarget::Ref m_target;
    std::int64_t m_pending_us = 0;
    int m_emitted = 0;
    // The group of this prototype's particles; 0 until first needed.
    int m_group_key = 0;
};

void emitter_sprite_anchor();

} // namespace vek
