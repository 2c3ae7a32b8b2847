/*
 * A sprite that emits copies of a prototype sprite at a set rate. update adds the timer delta,
 * capped, to a microsecond budget and makes one attempt per emission period. An attempt picks a
 * random point in the emitter's rectangle, keeps it only if hit_test accepts it (and, in outline
 * mode, only if it lies on an edge), then deep-copies the prototype and tags it with a group key.
 * spawn gives each new particle, or in mode 1 each of its children, a move controller set from
 * random draws between min and max settings, and adds it under the nearest acceptor. Property ids
 * expose each min/max pair as a centre and a width.
 */
#include "sprite/emittersprite.h"

#include "sprite/spritetypes.h"

#include "sprite/controllers/movecontroller.h"
#include "sprite/spriterandom.h"
#include "sprite/spritetimer.h"

#include "skin/skinreaders.h"

#include "base/bstream.h"
#include "base/clone.h"
#include "base/log.h"
#include "base/ptrio.h"
#include "base/typedesc.h"

#include <climits>
#include <cmath>
#include <string>
#include <vector>

namespace vek {

namespace {

constexpr int k_emittersprite_version = 3;
// Skin files hold angles in degrees; the fields hold radians.
constexpr float k_emittersprite_degrees_per_radian = 57.29578f;
// Rates with a magnitude below this count as no emission in update.
constexpr float k_emittersprite_epsilon = 1.1920929e-7f;
// An update credits at most this much time, however long the frame was.
constexpr int k_max_credit_ms = 100;
// Group keys of prototypes: far above the small groups data gives sprites,
// never -1 (no group) and never reused within 2^30 prototypes.
constexpr int k_first_group_key = 1 << 30;

// Uniform in [0, 1): the draw of every random setting.
float uniform()
{
    return float(sprite_random()) * (1.0f / 32768.0f);
}

float between(float a, float b)
{
    // Lands between a and b even when a > b. For example, between(2, 6) with a draw of 0.5 gives
    // 4.
    return a + (b - a) * uniform();
}

// A rate that can be used up: negative, NaN and infinite rates are none.
float usable_rate(float per_second)
{
    return std::isfinite(per_second) && per_second > 0 ? per_second : 0;
}

int next_group_key()
{
    // After INT_MAX the keys wrap back to 2^30, so 0, which group_key uses to mean "not assigned
    // yet", is never handed out.
    static int s_next = k_first_group_key;
    const int key = s_next;
    s_next = s_next == INT_MAX ? k_first_group_key : s_next + 1;
    return key;
}

// A deep copy of the prototype. A prototype that a broken file also placed
// in a tree is copied without the tree above it.
SharedPtr<Sprite> copy_prototype(const SharedPtr<Sprite>& prototype)
{
    if (!prototype)
        return {};
    SpriteBase* above = prototype->parent();
    if (!above)
        return SharedPtr<Sprite>(clone(prototype.get()));
    // Excluding the parent keeps clone from copying the tree above the prototype.
    CloneScope scope;
    if (!CloneScope::has_copy(above))
        CloneScope::exclude(above);
    return SharedPtr<Sprite>(clone(prototype.get()));
}

} // namespace

// The prototype is deep-copied rather than shared. The pending time, the emitted count and the
// group key are not copied.
EmitterSprite::EmitterSprite(const EmitterSprite& other)
    : Sprite(other), ParticleTarget(other), emission(other.emission), start_speed_min(other.start_speed_min),
      start_speed_max(other.start_speed_max), gravity_min(other.gravity_min), gravity_max(other.gravity_max),
      radial_acceleration_min(other.radial_acceleration_min),
      radial_acceleration_max(other.radial_acceleration_max),
      tangential_acceleration_min(other.tangential_acceleration_min),
      tangential_acceleration_max(other.tangential_acceleration_max), attraction_period(other.attraction_period),
      direction(other.direction), direction_relative(other.direction_relative), spread(other.spread),
      m_limited(other.m_limited), m_limit(other.m_limit), m_orientation(other.m_orientation),
      m_orientation_spread(other.m_orientation_spread), m_orientation_relative(other.m_orientation_relative),
      m_spin(other.m_spin), m_spin_spread(other.m_spin_spread), m_outline_only(other.m_outline_only),
      m_outline_width(other.m_outline_width), m_emit_mode(other.m_emit_mode)
{
    particle = copy_prototype(other.particle);
}

EmitterSprite::~EmitterSprite() = default;

// Microseconds between emissions; for example, 20 per second gives 50000. A rate that is not
// positive, including NaN, gives 0. The cast would overflow past 2^63, so such periods clamp to
// INT64_MAX.
std::int64_t EmitterSprite::period_of(float per_second)
{
    if (!(per_second > 0))
        return 0;
    const float period = 1.0f / per_second * 1000000.0f;
    // 2^63: a period this long (a rate near 0) stands for never.
    if (!(period < 9.223372e18f))
        return INT64_MAX;
    return static_cast<std::int64_t>(period);
}

void EmitterSprite::set_emission(float per_second)
{
    emission = usable_rate(per_second);
    const std::int64_t period = period_of(emission);
    // Capping the budget at one period keeps a rate change from releasing a burst of stored
    // attempts. For example, a budget of 80000 at a new rate of 20/s drops to 50000. A zero rate
    // clears the budget.
    const std::int64_t most = emission > 0 ? period : 0;
    if (m_pending_us > most)
        m_pending_us = most;
}

void EmitterSprite::set_particle(const SharedPtr<Sprite>& prototype)
{
    // A prototype that is this emitter, one of its ancestors, or a node that reaches it would have
    // the emitter copy itself on every emission.
    if (prototype && (prototype.get() == this || has_ancestor(prototype.get()) || reaches(prototype.get(), this))) {
        report_assertion(__FILE__, __LINE__, "Can't emit a sprite that holds its emitter");
        return;
    }
    particle = prototype;
    // Resetting the key gives copies of the new prototype a fresh group.
    m_group_key = 0;
}

// --- Binary and skin forms.

void EmitterSprite::write(BStream& stream) const
{
    write_version(stream, k_emittersprite_version);
    Sprite::write(stream);
    for (float value : {emission, start_speed_min, start_speed_max, gravity_min, gravity_max,
                        radial_acceleration_min, radial_acceleration_max, tangential_acceleration_min,
                        tangential_acceleration_max})
        stream.write_float(value);
    stream.write_int(attraction_period);
    stream.write_float(direction);
    stream.write_bool(direction_relative);
    stream.write_float(spread);
    stream.write_shared(particle);
    stream.write_float(m_orientation);
    stream.write_float(m_orientation_spread);
    stream.write_bool(m_orientation_relative);
    stream.write_float(m_spin);
    stream.write_float(m_spin_spread);
    stream.write_bool(m_outline_only);
    stream.write_float(m_outline_width);
    stream.write_uint(static_cast<unsigned>(m_emit_mode));
    stream.write_bool(m_limited);
    stream.write_int(m_limit);
}

void EmitterSprite::read(BStream& stream)
{
    const int version = stream.read_version(k_emittersprite_version, 0);
    Sprite::read(stream);
    emission = usable_rate(stream.read_float());
    for (float* field : {&start_speed_min, &start_speed_max, &gravity_min, &gravity_max, &radial_acceleration_min,
                         &radial_acceleration_max, &tangential_acceleration_min, &tangential_acceleration_max})
        *field = stream.read_float();
    attraction_period = stream.read_int();
    direction = stream.read_float();
    direction_relative = stream.read_bool();
    spread = stream.read_float();
    SharedPtr<Sprite> prototype;
    stream.read_shared(prototype);
    // The same cycle check as in set_particle; here it reports a stream error and drops the
    // prototype.
    if (prototype && (prototype.get() == this || has_ancestor(prototype.get()) || reaches(prototype.get(), this))) {
        prototype.reset();
        stream.error("particle prototype holds its emitter");
    }
    particle = prototype;
    m_group_key = 0;
    // Fields added in later versions keep their defaults when the stream is older.
    if (version >= 1) {
        m_orientation = stream.read_float();
        m_orientation_spread = stream.read_float();
        m_orientation_relative = stream.read_bool();
        m_spin = stream.read_float();
        m_spin_spread = stream.read_float();
    }
    if (version >= 2) {
        m_outline_only = stream.read_bool();
        m_outline_width = stream.read_float();
    }
    if (version >= 3) {
        m_emit_mode = static_cast<int>(stream.read_uint());
        m_limited = stream.read_bool();
        m_limit = stream.read_int();
    }
}

void EmitterSprite::read_skin(const SkinPath& path)
{
    Sprite::read_skin(path);
    SkinPath at(path);
    float rate = 0;
    read_skin_key(at, StrCache("emission"), rate);
    emission = usable_rate(rate);
    read_skin_key(at, StrCache("start_speed_min"), start_speed_min);
    read_skin_key(at, StrCache("start_speed_max"), start_speed_max);
    read_skin_key(at, StrCache("gravity_min"), gravity_min);
    read_skin_key(at, StrCache("gravity_max"), gravity_max);
    read_skin_key(at, StrCache("radial_acceleration_min"), radial_acceleration_min);
    read_skin_key(at, StrCache("radial_acceleration_max"), radial_acceleration_max);
    read_skin_key(at, StrCache("tangential_acceleration_min"), tangential_acceleration_min);
    read_skin_key(at, StrCache("tangential_acceleration_max"), tangential_acceleration_max);
    read_skin_key(at, StrCache("attraction_period"), attraction_period);
    float degrees = 0;
    read_skin_key(at, StrCache("direction"), degrees);
    // Direction and spread are converted from degrees to radians.
    direction = degrees / k_emittersprite_degrees_per_radian;
    read_skin_key(at, StrCache("direction_relative"), direction_relative);
    read_skin_key(at, StrCache("spread"), degrees);
    spread = degrees / k_emittersprite_degrees_per_radian;
    SharedPtr<Sprite> prototype;
    read_skin_key(at, StrCache("particle"), prototype);
    particle = prototype;
    // A new prototype means a new group for its copies.
    m_group_key = 0;
}

// --- Node operations.

void EmitterSprite::for_each_below(const Visitor& function)
{
    Sprite::for_each_below(function);
    // The prototype counts as below the emitter, so visits reach it.
    if (particle)
        function(particle.get());
}

void EmitterSprite::drop_temporary()
{
    Sprite::drop_temporary();
    if (particle)
        particle->drop_temporary();
}

void EmitterSprite::collect_resources(const Collector& collector)
{
    Sprite::collect_resources(collector);
    if (particle)
        particle->collect_resources(collector);
}

void EmitterSprite::start()
{
    Sprite::start();
    // Resetting the count makes the limit apply to each run.
    m_pending_us = 0;
    m_emitted = 0;
}

void EmitterSprite::update(const SpriteTick& tick)
{
    Sprite::update(tick);
    const auto at_limit = [this] { return m_limited && m_emitted >= m_limit; };
    // While emission is off, the limit is reached, the emitter is hidden or there is no prototype,
    // no time is credited.
    if (!particle || std::fabs(emission) < k_emittersprite_epsilon || at_limit() || !is_visible(true))
        return;
    const SpriteTimer* timer = find_timer();
    if (!timer)
        return;
    const std::int64_t period = period_of(emission);
    if (period == 0)
        return;
    const int ms = timer->delta();
    // A long frame credits at most 100 ms. For example, a 250 ms frame adds 100000 µs, which at
    // 20/s gives two attempts. Any remainder carries over to the next update.
    m_pending_us += ms <= k_max_credit_ms ? std::int64_t(ms) * 1000 : std::int64_t(k_max_credit_ms) * 1000;
    // A failed attempt uses up its period too.
    while (m_pending_us >= period && !at_limit()) {
        attempt(tick);
        m_pending_us -= period;
    }
}

// --- Emission.

int EmitterSprite::group_key()
{
    if (m_group_key == 0)
        m_group_key = next_group_key();
    return m_group_key;
}

void EmitterSprite::attempt(const SpriteTick& tick)
{
    // The point is uniform over the local rectangle that starts at -pivot and spans size. It is
    // then mapped through the world matrix as x·row0 + y·row1 + row2.
    const float left = -pivot().x;
    const float top = -pivot().y;
    const float y = top + size().y * uniform();
    const float x = left + size().x * uniform();
    const Matrix3& m = world_transform();
    const Vector2<float> at(x * m.m[0][0] + y * m.m[1][0] + m.m[2][0], x * m.m[0][1] + y * m.m[1][1] + m.m[2][1]);
    if (m_outline_only) {
        // Near the outline, one side of the band is inside and the other not.
        const float half = m_outline_width / 2;
        const Vector2<float> across(half, 0);
        const Vector2<float> down(0, half);
        // If each pair of opposite samples agrees, the point is not within half the width of an
        // edge, so the attempt ends.
        if (hit_test(at + across) == hit_test(at - across) && hit_test(at + down) == hit_test(at - down))
            return;
    }
    if (!hit_test(at))
        return;
    const SharedPtr<Sprite> copy = copy_prototype(particle);
    if (!copy)
        return;
    copy->set_group(group_key());
    copy->set_position(at);
    // The count grows only when a copy is made, so the limit counts copies and not attempts. It
    // grows even for an emit mode other than 0 or 1, which spawns nothing.
    ++m_emitted;
    if (m_emit_mode == 0) {
        spawn(copy, tick);
    } else if (m_emit_mode == 1) {
        // Each child leaves the placed copy where it stands in the world.
        while (Sprite* first = copy->first_child()) {
            const SharedPtr<Sprite> child(first);
            const Vector2<float> place = child->world_position();
            copy->remove_child(first);
            // With transform inheritance cleared, the position set next is the child's world
            // position.
            child->set_inherit_bits(IF_TRANSFORMATION, 0);
            child->set_position(place);
            // A child without a timer gets its own copy of the placed copy's timer.
            if (!child->timer() && copy->timer())
                child->set_timer(new SpriteTimer(*copy->timer()));
            spawn(child, tick);
        }
    }
}

void EmitterSprite::spawn(const SharedPtr<Sprite>& p, const SpriteTick& tick)
{
    p->set_temporary(true);
    MoveController* move = nullptr;
    // The first MoveController found on the particle is reused; a new one is added only when there
    // is none.
    p->for_each_attached([&move](SpriteBase* node) {
        if (!move)
            move = dynamic_cast<MoveController*>(node);
    });
    if (!move) {
        const SharedPtr<MoveController> made(new MoveController);
        move = made.get();
        p->add_controller(made);
    }

    float d = direction;
    if (direction_relative) {
        const Matrix3& m = world_transform();
        // In relative mode, the emitter's world rotation, taken from the matrix's first row, is
        // added.
        d += std::atan2(m.m[0][1], m.m[0][0]);
    }
    // spread·(u − 0.5) lies in [−spread/2, spread/2).
    d += spread * (uniform() - 0.5f);
    float o = between(m_orientation - m_orientation_spread / 2, m_orientation + m_orientation_spread / 2);
    if (m_orientation_relative)
        o += d;
    p->set_rotation(o);

    // Without a target that resolves, the particle is steered toward this emitter's handle.
    if (ParticleTarget* target = ParticleTarget::resolve(m_target))
        move->set_target(m_target, target->new_parameter());
    else
        move->set_target(handle(), 0);
    const float s = between(start_speed_min, start_speed_max);
    move->set_speed(Vector2<float>(std::cos(d) * s, std::sin(d) * s));
    // Gravity acts along y only.
    move->set_acceleration(Vector2<float>(0, between(gravity_min, gravity_max)));
    move->set_radial_acceleration(between(radial_acceleration_min, radial_acceleration_max));
    move->set_tangential_acceleration(between(tangential_acceleration_min, tangential_acceleration_max));
    move->set_approach_time(attraction_period);
    // A turn controller is added only when spin or its spread is non-zero.
    if (m_spin != 0 || m_spin_spread != 0) {
        const SharedPtr<TurnController> turn(new TurnController);
        turn->set_speed(between(m_spin - m_spin_spread / 2, m_spin + m_spin_spread / 2));
        p->add_controller(turn);
    }

    // The particle is ticked once with the current tick before it joins the tree.
    p->tick(tick);
    acceptor()->add_child(p);
}

// The nearest of this sprite and its ancestors that has IF_ACCEPTOR; the root when none has it.
Sprite* EmitterSprite::acceptor()
{
    if (inherit() & IF_ACCEPTOR)
        return this;
    for (Sprite* above = parent_sprite(); above; above = above->parent_sprite())
        if (above->inherit() & IF_ACCEPTOR)
            return above;
    return root_sprite();
}

// --- Properties.

int EmitterSprite::property(unsigned operation, int id, void* data)
{
    // How a property shows its fields: one field, or a min/max pair as its
    // centre or its width.
    enum Shape { single, centre, width };
    struct Info {
        int id;
        const char* name;
        Shape shape;
        float EmitterSprite::*min;
        float EmitterSprite::*max;
    };
    using E = EmitterSprite;
    // A centre reads as (min+max)/2 and a width reads as |min−max|. Setting a centre keeps the
    // half-width: min 1 and max 3, set to centre 10, become 9 and 11. Setting a width keeps the
    // middle: the same pair set to width 4 becomes 0 and 4.
    static const Info k_properties[] = {
        {SP_EMISSION, "Emission", single, &E::emission, nullptr},
        {SP_SPEED, "Speed", centre, &E::start_speed_min, &E::start_speed_max},
        {SP_SPEED_SPREAD, "Speed Spread", width, &E::start_speed_min, &E::start_speed_max},
        {SP_SPIN, "Spin", single, &E::m_spin, nullptr},
        {SP_SPIN_SPREAD, "Spin Spread", single, &E::m_spin_spread, nullptr},
        {SP_GRAVITY, "Gravity", centre, &E::gravity_min, &E::gravity_max},
        {SP_GRAVITY_SPREAD, "Gravity Spread", width, &E::gravity_min, &E::gravity_max},
        {SP_ORIENTATION, "Orientation", single, &E::m_orientation, nullptr},
        {SP_ORIENTATION_SPREAD, "Orientation Spread", single, &E::m_orientation_spread, nullptr},
        {SP_RADIAL_ACC, "Radial Acc", centre, &E::radial_acceleration_min, &E::radial_acceleration_max},
        {SP_RADIAL_ACC_SPREAD, "Radial Acc Spread", width, &E::radial_acceleration_min, &E::radial_acceleration_max},
        {SP_TANGENTIAL_ACC, "Tangential Acc", centre, &E::tangential_acceleration_min,
         &E::tangential_acceleration_max},
        {SP_TANGENTIAL_ACC_SPREAD, "Tangential Acc Spread", width, &E::tangential_acceleration_min,
         &E::tangential_acceleration_max},
        {SP_DIRECTION, "Direction", single, &E::direction, nullptr},
        {SP_DIRECTION_SPREAD, "Direction Spread", single, &E::spread, nullptr},
    };
    // Adds this table's ids first, then lets the base list its own.
    if (operation == op_list && id == k_all) {
        auto& ids = *static_cast<std::vector<int>*>(data);
        for (const Info& info : k_properties)
            ids.push_back(info.id);
        return Sprite::property(operation, id, data);
    }
    const Info* info = nullptr;
    for (const Info& each : k_properties)
        if (each.id == id)
            info = &each;
    if (!info)
        return Sprite::property(operation, id, data);
    float& value = *static_cast<float*>(data);
    switch (operation) {
    case op_get:
        switch (info->shape) {
        case single: value = this->*info->min; break;
        case centre: value = (this->*info->min + this->*info->max) / 2; break;
        case width: value = std::fabs(this->*info->min - this->*info->max); break;
        }
        break;
    case op_set: {
        float& min = this->*info->min;
        switch (info->shape) {
        case single:
            // Emission goes through set_emission, so the rate is sanitised and the budget is
            // capped.
            if (id == SP_EMISSION)
                set_emission(value);
            else
                min = value;
            break;
        case centre: {
            float& max = this->*info->max;
            const float half = (max - min) / 2;
            min = value - half;
            max = value + half;
            break;
        }
        case width: {
            float& max = this->*info->max;
            const float middle = (min + max) / 2;
            min = middle - value / 2;
            max = middle + value / 2;
            break;
        }
        }
        break;
    }
    case op_type: *static_cast<Type*>(data) = type_of<float>(); break;
    case op_name: *static_cast<std::string*>(data) = info->name; break;
    // Each property here is a single float.
    case op_count: *static_cast<int*>(data) = 1; break;
    case op_list: static_cast<std::vector<int>*>(data)->push_back(id); break;
    case op_attribute: *static_cast<bool*>(data) = true; break;
    default: return Sprite::property(operation, id, data);
    }
    return 0;
}

void emitter_sprite_anchor()
{
    // Referencing this also pulls in the sprite type registrations through sprite_types_anchor.
    sprite_types_anchor();
}

} // namespace vek
