/*
 * Four small visual controllers. Beam puts the owner at one named sprite and turns and stretches
 * it to reach another. Shake drifts the owner's position and rotation toward random targets at a
 * rate set by amplitude and period, and counts what it has added so undo_fleeting can take exactly
 * that back. Splash scales and turns the owner along its recent movement. Status hides the owner
 * outside a window of coefficients and kills it once the timer runs past its period. Shake and
 * Splash answer editor float properties through shared tables and describe_property.
 */
#include "sprite/controllers/fxcontrollers.h"

#include "sprite/spritetypes.h"

#include "sprite/sprite.h"
#include "sprite/spriterandom.h"

#include "base/bstream.h"
#include "base/typedesc.h"
#include "skin/skinreaders.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace vek {

namespace {

constexpr int k_beam_version = 0;
// Version 1 adds the roll amplitude.
constexpr int k_shake_version = 1;
constexpr int k_splash_version = 0;
// 2^-15: a draw of 0..32767 as a fraction.
constexpr float k_fxcontrollers_draw_scale = 1.0f / 32768.0f;
constexpr double k_two_pi_wide = 6.2831854820251465;
constexpr float k_fxcontrollers_two_pi = 6.2831855f;
constexpr float k_fxcontrollers_pi = 3.1415927f;
// A splash steps at most this often.
constexpr int k_splash_step_ms = 20;

// A fraction in [0, 1) from a draw of 0 to 32767.
float fxcontrollers_draw()
{
    return static_cast<float>(sprite_random()) * k_fxcontrollers_draw_scale;
}

// v kept within ±h.
float clamp_half(float v, float h)
{
    // Example with h 2: 3 gives 2, -5 gives -2, and 1 stays 1.
    return v >= 0 ? std::min(h, v) : -std::min(h, -v);
}

// v moved toward `target` by at most s.
float step_toward(float v, float target, float s)
{
    const float d = target - v;
    // Example with s 0.25 from 0: target 1 gives 0.25, and target -0.1 gives -0.1 without
    // overshooting.
    return d >= 0 ? v + std::min(s, d) : v - std::min(s, -d);
}

// The angle brought into [-π, π].
float wrap_angle(float angle)
{
    // The double remainder keeps the sign of the angle. Example: 4 stays 4 after fmod, is above π,
    // and becomes about -2.283; 7 becomes about 0.717.
    float h = static_cast<float>(std::fmod(static_cast<double>(angle), k_two_pi_wide));
    if (h > k_fxcontrollers_pi)
        h -= k_fxcontrollers_two_pi;
    else if (h < -k_fxcontrollers_pi)
        h += k_fxcontrollers_two_pi;
    return h;
}

// An editor property of one of these controllers: floats only.
struct FxcontrollersPropertyInfo {
    // Matched against the id passed to property; count is the number of floats in one value, two
    // for the shift.
    int id;
    const char* name;
    int count;
};

template <std::size_t N>
const FxcontrollersPropertyInfo* fxcontrollers_find_property(const FxcontrollersPropertyInfo (&table)[N], int id)
{
    for (const FxcontrollersPropertyInfo& info : table)
        if (info.id == id)
            return &info;
    return nullptr;
}

// Answers the operations every property of the table shares; false for get
// and set, which the class answers itself, and for ids the table lacks.
template <std::size_t N>
bool describe_property(const FxcontrollersPropertyInfo (&table)[N], unsigned operation, int id, void* data)
{
    // After listing every id it returns false, so the caller still handles the request itself.
    if (operation == PropertyOwner::op_list && id == PropertyOwner::k_all) {
        for (const FxcontrollersPropertyInfo& info : table)
            static_cast<std::vector<int>*>(data)->push_back(info.id);
        return false;
    }
    const FxcontrollersPropertyInfo* info = fxcontrollers_find_property(table, id);
    if (!info)
        return false;
    switch (operation) {
    case PropertyOwner::op_type: *static_cast<Type*>(data) = type_of<float>(); return true;
    case PropertyOwner::op_name: *static_cast<std::string*>(data) = info->name; return true;
    case PropertyOwner::op_count: *static_cast<int*>(data) = info->count; return true;
    case PropertyOwner::op_list: static_cast<std::vector<int>*>(data)->push_back(id); return true;
    // Every property in a table reports this attribute as true.
    case PropertyOwner::op_attribute: *static_cast<bool*>(data) = true; return true;
    default: return false;
    }
}

const FxcontrollersPropertyInfo k_shake_properties[] = {
    {ShakeController::SP_SHAKE_PERIOD, "Shake Period", 1},
    {ShakeController::SP_SHAKE_SHIFT, "Shake Shift", 2},
    {ShakeController::SP_SHAKE_ROLL, "Shake Roll", 1},
};

const FxcontrollersPropertyInfo k_splash_properties[] = {
    {SplashController::SP_NORMAL_SPEED, "Normal Speed", 1},
    {SplashController::SP_SPLASH_SMOOTHNESS, "Splash Smoothness", 1},
};

} // namespace

// --- BeamController.

BeamController::BeamController(const BeamController& other)
    : SpriteController(other), m_from_name(other.m_from_name), m_to_name(other.m_to_name)
{
}

BeamController::~BeamController() = default;

void BeamController::set_from_name(const StrCache& name)
{
    if (m_from_name != name)
        m_from_name = name;
}

void BeamController::set_to_name(const StrCache& name)
{
    if (m_to_name != name)
        m_to_name = name;
}

void BeamController::start()
{
    SpriteController::start();
    // The endpoints are found again on each start and kept as weak pointers, so an endpoint that
    // is gone locks to nothing.
    m_from_sprite.reset();
    m_to_sprite.reset();
    Sprite* owner = sprite();
    if (!owner)
        return;
    if (Sprite* from = owner->find_near(m_from_name, true))
        m_from_sprite = WeakPtr<Sprite>(from);
    if (Sprite* to = owner->find_near(m_to_name, true))
        m_to_sprite = WeakPtr<Sprite>(to);
}

void BeamController::update(const SpriteTick& tick)
{
    SpriteController::update(tick);
    Sprite* owner = sprite();
    const SharedPtr<Sprite> from = m_from_sprite.lock();
    if (!owner || !from)
        return;
    // The position follows the start even when the end cannot be found; rotation and size then
    // stay as they were.
    const Vector2<float> a = from->world_position();
    owner->set_position(a);
    const SharedPtr<Sprite> to = m_to_sprite.lock();
    if (!to)
        return;
    const Vector2<float> d = to->world_position() - a;
    owner->set_rotation(std::atan2(d.y, d.x));
    // With the pivot at the beam's start the sprite reaches exactly to B.
    owner->set_size({2 * owner->pivot().x + std::sqrt(d.x * d.x + d.y * d.y), owner->size().y});
}

void BeamController::write(BStream& stream) const
{
    write_version(stream, k_beam_version);
    SpriteController::write(stream);
    stream.write_strcache(m_from_name);
    stream.write_strcache(m_to_name);
}

void BeamController::read(BStream& stream)
{
    stream.read_version(k_beam_version, k_beam_version);
    SpriteController::read(stream);
    m_from_name = stream.read_strcache();
    m_to_name = stream.read_strcache();
}

// --- ShakeController.

void ShakeController::new_shift_target()
{
    // y is drawn first.
    const float ry = fxcontrollers_draw();
    // Example with amplitude y 10: a draw of 0.25 gives 2.5 - 5 = -2.5, and targets lie in [-5,
    // 5).
    m_shift_target.y = ry * m_shift_amplitude.y - m_shift_amplitude.y / 2;
    const float rx = fxcontrollers_draw();
    m_shift_target.x = rx * m_shift_amplitude.x - m_shift_amplitude.x / 2;
}

void ShakeController::new_roll_target()
{
    m_roll_target = fxcontrollers_draw() * m_roll_amplitude - m_roll_amplitude / 2;
}

void ShakeController::start()
{
    SpriteController::start();
    m_applied_shift = {0, 0};
    m_shift_target = {0, 0};
    m_roll_target = 0;
    m_applied_roll = 0;
    new_shift_target();
    new_roll_target();
}

void ShakeController::update(const SpriteTick& tick)
{
    SpriteController::update(tick);
    SpriteTimer* timer = find_timer();
    Sprite* owner = sprite();
    if (!timer || !owner)
        return;
    // Timer deltas and the period are both in milliseconds and are turned into seconds here.
    const float seconds = timer->delta() * 0.001f;
    const float period = m_period * 0.001f;

    const Vector2<float> half = m_shift_amplitude / 2;
    // Targets are clamped again on each update, since a property change may have shrunk the
    // amplitude.
    m_shift_target = {clamp_half(m_shift_target.x, half.x), clamp_half(m_shift_target.y, half.y)};
    const auto axis = [&](float applied, float target, float amplitude, float h) {
        // The step lets one amplitude be crossed in one period. Example: amplitude 10, period 500
        // ms and a 50 ms delta give a step of 1.
        return clamp_half(step_toward(applied, target, amplitude / period * seconds), h);
    };
    const Vector2<float> shift(axis(m_applied_shift.x, m_shift_target.x, m_shift_amplitude.x, half.x),
                               axis(m_applied_shift.y, m_shift_target.y, m_shift_amplitude.y, half.y));
    // No movement means the target has been reached, so a new one is drawn; otherwise only the
    // change is added, and position changes from elsewhere are kept.
    if (shift == m_applied_shift) {
        new_shift_target();
    } else {
        owner->set_position(owner->position() + (shift - m_applied_shift));
        m_applied_shift = shift;
    }

    const float roll_half = m_roll_amplitude / 2;
    m_roll_target = clamp_half(m_roll_target, roll_half);
    // Wrapping makes the roll turn the shorter way toward its target.
    const float h = wrap_angle(m_roll_target - m_applied_roll);
    const float step = seconds * m_roll_amplitude / period;
    // The same rate rule as the shift, and the result stays within half the roll amplitude.
    const float roll = clamp_half(m_applied_roll + (h >= 0 ? std::min(step, h) : -std::min(step, -h)), roll_half);
    if (roll == m_applied_roll) {
        new_roll_target();
    } else {
        owner->set_rotation(owner->rotation() + (roll - m_applied_roll));
        m_applied_roll = roll;
    }
}

void ShakeController::undo_fleeting()
{
    if (Sprite* owner = sprite()) {
        // Only the shift and roll this controller added are taken back, and other changes stay.
        owner->set_position(owner->position() - m_applied_shift);
        owner->set_rotation(owner->rotation() - m_applied_roll);
    }
    m_applied_shift = {0, 0};
    m_applied_roll = 0;
}

int ShakeController::property(unsigned operation, int id, void* data)
{
    if (describe_property(k_shake_properties, operation, id, data))
        return 0;
    // Ids outside the table, and operations other than get and set, go to the base class.
    if (!fxcontrollers_find_property(k_shake_properties, id) || (operation != op_get && operation != op_set))
        return SpriteController::property(operation, id, data);
    auto* values = static_cast<float*>(data);
    if (operation == op_get) {
        switch (id) {
        // Stored in milliseconds and shown in seconds.
        case SP_SHAKE_PERIOD: values[0] = m_period * 0.001f; break;
        case SP_SHAKE_SHIFT: values[0] = m_shift_amplitude.x; values[1] = m_shift_amplitude.y; break;
        case SP_SHAKE_ROLL: values[0] = m_roll_amplitude; break;
        }
        return 0;
    }
    switch (id) {
    case SP_SHAKE_PERIOD: {
        // Taken in single precision and truncated; at least 10 ms (also for
        // no number), at most the int range.
        const float ms = values[0] * 1000;
        // Example: 0.005 s gives 5 ms and so 10; 0.25 s gives 250; no number fails the test and
        // also gives 10.
        if (!(ms >= 10))
            m_period = 10;
        else
            m_period = ms < 2147483520.0f ? static_cast<int>(ms) : 2147483520;
        break;
    }
    // Negative shift amplitudes become 0, while the roll amplitude is taken as given.
    case SP_SHAKE_SHIFT: m_shift_amplitude = {std::max(0.0f, values[0]), std::max(0.0f, values[1])}; break;
    case SP_SHAKE_ROLL: m_roll_amplitude = values[0]; break;
    }
    return 0;
}

void ShakeController::write(BStream& stream) const
{
    write_version(stream, k_shake_version);
    SpriteController::write(stream);
    stream.write_int(m_period);
    stream.write_float(m_shift_amplitude.x);
    stream.write_float(m_shift_amplitude.y);
    stream.write_float(m_roll_amplitude);
}

void ShakeController::read(BStream& stream)
{
    const int version = stream.read_version(k_shake_version, 0);
    SpriteController::read(stream);
    m_period = stream.read_int();
    m_shift_amplitude.x = stream.read_float();
    m_shift_amplitude.y = stream.read_float();
    // A version 0 stream has no roll amplitude, so the field keeps its current value.
    if (version >= 1)
        m_roll_amplitude = stream.read_float();
}

void ShakeController::read_skin(const SkinPath& path)
{
    SpriteController::read_skin(path);
    SkinPath at(path);
    // The skin period is stored as milliseconds directly, without the 10 ms floor of the property.
    read_skin_key(at, StrCache("period"), m_period);
    read_skin_key(at, StrCache("shift_amplitude"), m_shift_amplitude);
    read_skin_key(at, StrCache("roll_amplitude"), m_roll_amplitude);
}

// --- SplashController.

void SplashController::start()
{
    if (Sprite* owner = sprite())
        m_last_position = owner->world_position();
    // The clock is measured from 0, so the first apply steps once the timer value is above 20.
    m_last_time = 0;
    SpriteController::start();
}

void SplashController::apply()
{
    SpriteTimer* timer = find_timer();
    Sprite* owner = sprite();
    if (!timer || !owner)
        return;
    const Vector2<float> p = owner->world_position();
    const int t = timer->last_value();
    // Wide: clock values may lie anywhere in the int range.
    const long long elapsed = static_cast<long long>(t) - m_last_time;
    // An apply within 20 ms of the last step does nothing and keeps the old position and time, so
    // the next step measures the whole gap.
    if (elapsed <= k_splash_step_ms)
        return;
    const Vector2<float> d = p - m_last_position;
    // At a normal speed of 0 or less the stretch would be no number.
    if (m_normal_speed > 0) {
        // Speed against normal speed. Example: 2 units moved in 40 ms is 50 per second, so normal
        // speed 100 gives q 0.5; scale 1 with smoothness 0.5 gives 0.75, raised to 1.
        const float q = std::sqrt(d.x * d.x + d.y * d.y) / (static_cast<float>(elapsed) * 0.001f) / m_normal_speed;
        const float sx = owner->scale().x + (q - owner->scale().x) * m_smoothness;
        owner->set_scale({std::max(1.0f, sx), 1});
        if (d.x != 0 || d.y != 0) {
            // Turns by a part of the wrapped difference toward the direction of movement; without
            // movement the rotation stays.
            const float w = wrap_angle(std::atan2(d.y, d.x) - owner->rotation());
            owner->set_rotation(owner->rotation() + w * m_smoothness);
        }
    }
    // Recorded even when normal speed is not positive, so the next step measures from here.
    m_last_position = p;
    m_last_time = t;
}

int SplashController::property(unsigned operation, int id, void* data)
{
    if (describe_property(k_splash_properties, operation, id, data))
        return 0;
    if (!fxcontrollers_find_property(k_splash_properties, id) || (operation != op_get && operation != op_set))
        return SpriteController::property(operation, id, data);
    // Any table id other than normal speed selects the smoothness.
    float& field = id == SP_NORMAL_SPEED ? m_normal_speed : m_smoothness;
    auto* value = static_cast<float*>(data);
    if (operation == op_get)
        *value = field;
    else
        field = *value;
    return 0;
}

void SplashController::write(BStream& stream) const
{
    write_version(stream, k_splash_version);
    SpriteController::write(stream);
    stream.write_float(m_normal_speed);
    stream.write_float(m_smoothness);
}

void SplashController::read(BStream& stream)
{
    stream.read_version(k_splash_version, k_splash_version);
    SpriteController::read(stream);
    m_normal_speed = stream.read_float();
    m_smoothness = stream.read_float();
}

// --- StatusController.

void StatusController::read_skin(const SkinPath& path)
{
    SpriteController::read_skin(path);
    SkinPath at(path);
    read_skin_key(at, StrCache("start_time_coeff"), m_start_time_coeff);
    read_skin_key(at, StrCache("end_time_coeff"), m_end_time_coeff);
}

void StatusController::update(const SpriteTick& tick)
{
    SpriteController::update(tick);
    SpriteTimer* timer = find_timer();
    Sprite* owner = sprite();
    if (!timer || !owner)
        return;
    // Killing does not end this update, and the hidden state is still set.
    if (timer->position() > timer->period())
        owner->kill();
    const float c = timer->coefficient();
    // An undefined coefficient counts as outside.
    owner->set_hidden(!(c >= m_start_time_coeff && c <= m_end_time_coeff));
}

void fx_controllers_anchor()
{
    sprite_types_anchor();
}

} // namespace vek
