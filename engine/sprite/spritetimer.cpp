/*
 * Runs a sprite timer. On the first value for its parameter, update starts the run, fixing an
 * effective period drawn within the spread and a start time; each later call moves current to
 * previous and recomputes the coefficient. position folds elapsed time by the cyclic mode, and law
 * maps it through the start offset into 0..1 along the chosen curve. Changing the period, cyclic
 * mode, parameter or owner calls reset, and for a parameter timer reset replays the value its
 * owner's logic holds. When a stream is older than a field, read leaves that field at its current
 * value.
 */
#include "sprite/spritetimer.h"

#include "sprite/spritebase.h"
#include "sprite/spritelogic.h"
#include "sprite/spriterandom.h"
#include "base/bstream.h"
#include "skin/skinreaders.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>

namespace vek {

namespace {

// Streams of version 1 and up carry the period spread, 2 and up the start offset, and 3 and up the
// parameter.
constexpr int k_spritetimer_version = 3;

int clamp_to_int(std::int64_t value)
{
    return static_cast<int>(std::clamp<std::int64_t>(value, INT_MIN, INT_MAX));
}

} // namespace

SpriteTimer::SpriteTimer()
{
    reset();
}

SpriteTimer::SpriteTimer(const SpriteTimer& other)
    : BinaryIO(other), IntrusivePolymorph(other), SkinIO(other), m_parameter(other.m_parameter),
      m_period(other.m_period), m_period_spread(other.m_period_spread), m_cyclic(other.m_cyclic),
      m_coeff_law(other.m_coeff_law), m_start_offset(other.m_start_offset),
      m_random_start(other.m_random_start), m_owner(other.m_owner), m_started(other.m_started),
      m_effective_period(other.m_effective_period), m_coefficient(other.m_coefficient),
      m_start_time(other.m_start_time), m_current_time(other.m_current_time),
      m_previous_time(other.m_previous_time)
{
}

void SpriteTimer::write(BStream& stream) const
{
    write_version(stream, k_spritetimer_version);
    stream.write_int(m_period);
    stream.write_int(static_cast<int>(m_cyclic));
    stream.write_int(static_cast<int>(m_coeff_law));
    stream.write_bool(m_random_start);
    stream.write_int(m_period_spread);
    stream.write_int(m_start_offset);
    stream.write_int(m_parameter);
}

void SpriteTimer::read(BStream& stream)
{
    const int version = stream.read_version(k_spritetimer_version, 0);
    m_period = stream.read_int();
    m_cyclic = static_cast<Cyclic>(stream.read_int());
    m_coeff_law = static_cast<CoeffLaw>(stream.read_int());
    m_random_start = stream.read_bool();
    if (version >= 1)
        m_period_spread = stream.read_int();
    if (version >= 2)
        m_start_offset = stream.read_int();
    if (version >= 3)
        m_parameter = stream.read_int();
}

void SpriteTimer::read_skin(const SkinPath& path)
{
    SkinPath at(path);
    read_skin_key(at, StrCache("parameter"), m_parameter);
    // Stored as written: only set_period keeps it at 1 or more.
    read_skin_key(at, StrCache("period"), m_period);
    read_skin_key(at, StrCache("cyclic"), m_cyclic);
    read_skin_key(at, StrCache("coeff_law"), m_coeff_law);
    skin_read_child_bool(at, StrCache("random_start"), m_random_start);
    read_skin_key(at, StrCache("period_spread"), m_period_spread);
}

void SpriteTimer::update(int parameter, int value)
{
    if (parameter != m_parameter)
        return;
    if (!m_started) {
        // Drawn even without a spread, so that the draws keep their order.
        const std::int64_t r = sprite_random();
        // Example: period 1000 and spread 200 with draw 16384 give 1000 + 100 - 100 = 1000, and
        // draw 0 gives 900. The 64-bit arithmetic runs before the clamp to int.
        const std::int64_t chosen =
            std::int64_t(m_period) + r * m_period_spread / 32768 - m_period_spread / 2;
        // A result below 1 becomes 1, so the effective period stays positive.
        m_effective_period = clamp_to_int(std::max<std::int64_t>(1, chosen));
        if (m_parameter == -1) {
            m_start_time = static_cast<std::uint32_t>(value);
            if (m_random_start) {
                const std::int64_t r2 = sprite_random();
                // Moving the start back by up to one period starts the run at a random point: draw
                // 16384 with period 1000 moves it back 500 ms. The unsigned subtraction wraps like
                // the clock.
                m_start_time -= static_cast<std::uint32_t>(r2 * m_period / 32768);
            }
        } else {
            // A parameter timer measures from zero, so its elapsed time is the parameter value
            // itself.
            m_start_time = 0;
        }
        m_previous_time = m_start_time;
        m_started = true;
    } else {
        m_previous_time = m_current_time;
    }
    m_current_time = static_cast<std::uint32_t>(value);
    m_coefficient = law(position());
}

void SpriteTimer::reset()
{
    m_started = false;
    m_effective_period = -1;
    m_start_time = m_current_time = m_previous_time = 0;
    m_coefficient = 0;
    // A parameter timer always stands at its parameter's value.
    if (m_parameter != -1 && m_owner) {
        if (SpriteLogic* logic = m_owner->logic()) {
            const int index = logic->find_parameter_by_id(m_parameter);
            if (index >= 0)
                update(m_parameter, logic->parameters()[index].value);
        }
    }
}

void SpriteTimer::set_period(int ms)
{
    m_period = std::max(ms, 1);
    reset();
}

void SpriteTimer::set_cyclic(Cyclic cyclic)
{
    if (cyclic == m_cyclic)
        return;
    m_cyclic = cyclic;
    reset();
}

void SpriteTimer::set_parameter(int parameter)
{
    if (parameter == m_parameter)
        return;
    m_parameter = parameter;
    reset();
}

void SpriteTimer::set_owner(SpriteBase* owner)
{
    if (owner == m_owner)
        return;
    m_owner = owner;
    reset();
}

int SpriteTimer::elapsed() const
{
    // The subtraction is unsigned before the cast, so a clock that wrapped from 0xFFFFFFF0 to 0x10
    // still gives 32.
    return m_started ? static_cast<int>(m_current_time - m_start_time) : 0;
}

int SpriteTimer::delta() const
{
    return m_started ? static_cast<int>(m_current_time - m_previous_time) : 0;
}

int SpriteTimer::last_value() const
{
    return m_started ? static_cast<int>(m_current_time) : 0;
}

int SpriteTimer::position() const
{
    if (!m_started)
        return 0;
    const int e = elapsed();
    const int p = effective_period();
    switch (m_cyclic) {
    case Cyclic::none:
        return e;
    case Cyclic::loop:
        return e % p;
    case Cyclic::pingpong:
        // Example with period 100: elapsed 30 gives 30, elapsed 130 gives 70 on the way back, and
        // elapsed 230 gives 30 again.
        return (e / p) % 2 != 0 ? p - e % p : e % p;
    }
    return e;
}

bool SpriteTimer::is_finished() const
{
    return m_started && effective_period() < position();
}

float SpriteTimer::coefficient() const
{
    return m_started ? m_coefficient : law(0);
}

int SpriteTimer::effective_period() const
{
    return m_effective_period >= 1 ? m_effective_period : m_period;
}

float SpriteTimer::fraction_at(int position) const
{
    // Example: period 1000 with start offset 200 maps position 600 to 400 / 800 = 0.5; positions
    // up to 200 give 0.
    const std::int64_t span = std::int64_t(effective_period()) - m_start_offset;
    const std::int64_t from_offset = std::int64_t(position) - m_start_offset;
    // No span to rise over: the coefficient jumps at the offset.
    if (span <= 0)
        return from_offset >= 0 ? 1.0f : 0.0f;
    const float t = static_cast<float>(from_offset) / static_cast<float>(span);
    return std::clamp(t, 0.0f, 1.0f);
}

float SpriteTimer::law(int position) const
{
    const float t = fraction_at(position);
    switch (m_coeff_law) {
    case CoeffLaw::linear:
        return t;
    case CoeffLaw::cos: {
        const double pi = 3.1415927f;
        // Eases from 0 to 1: t 0 gives cos(pi) = -1 and so 0, t 0.5 gives 0.5, and t 1 gives 1.
        return static_cast<float>(std::cos(double(t) * pi + pi) * 0.5 + 0.5);
    }
    case CoeffLaw::sin:
        return std::sin(t * 1.5707964f);
    case CoeffLaw::fullsin:
        return std::sin(t * 6.2831855f) * 0.5f + 0.5f;
    case CoeffLaw::random:
        return static_cast<float>(sprite_random()) / 32768.0f;
    case CoeffLaw::reverse:
        return 1.0f - t;
    case CoeffLaw::linear_swing:
        // Rises from 0.5 at t 0 to 1 at t 0.25, falls to 0 at t 0.75, and returns to 0.5 at t 1.
        return std::fabs(1.0f - std::fabs(0.5f - 2.0f * t));
    }
    return t;
}

void SpriteTimer::finish_in(int ms)
{
    // Only the base period changes, with no reset; while m_effective_period is 1 or more,
    // effective_period keeps returning it.
    m_period = clamp_to_int(std::int64_t(ms) + position());
}

int SpriteTimer::time_at(float fraction) const
{
    const std::int64_t span = std::int64_t(effective_period()) - m_start_offset;
    // The inverse of fraction_at: period 1000, offset 200 and fraction 0.5 give 200 + 400 = 600.
    return clamp_to_int(m_start_offset + std::llround(double(span) * fraction));
}

} // namespace vek
