/*
 * Implements the interpolating controllers. On each update the controller takes its timer's
 * coefficient, mixes the run's start with the end value, and applies the result to one property of
 * the sprite. read_skin fills the start, end and variation and resets the run's start. start then
 * either keeps the plain start or moves it toward the end by a random share. The colour kinds draw
 * once per channel and the other kinds draw once for all components. The template is instantiated
 * here for its four value types.
 */
#include "sprite/controllers/interpolatecontroller.h"

#include "sprite/spritetypes.h"

#include "sprite/sprite.h"
#include "sprite/spriterandom.h"

#include "base/typedesc.h"
#include "skin/skinreaders.h"

#include <cmath>
#include <cstddef>

namespace vek {

namespace {

// Below this the variation counts as none.
constexpr float k_no_variation = 1.1920929e-7f;
// 2^-15: a draw of 0..32767 as a fraction.
constexpr float k_interpolatecontroller_draw_scale = 1.0f / 32768.0f;

// One draw of sprite_random scaled into [0, 1); a draw of 16384 gives 0.5.
float interpolatecontroller_draw()
{
    return static_cast<float>(sprite_random()) * k_interpolatecontroller_draw_scale;
}

// a + (b - a) × c, component by component.
float mix(float a, float b, float c)
{
    return a + (b - a) * c;
}
Vector2<float> mix(const Vector2<float>& a, const Vector2<float>& b, float c)
{
    return {mix(a.x, b.x, c), mix(a.y, b.y, c)};
}
Color mix(const Color& a, const Color& b, float c)
{
    return {mix(a.r, b.r, c), mix(a.g, b.g, c), mix(a.b, b.b, c), mix(a.a, b.a, c)};
}
Color3 mix(const Color3& a, const Color3& b, float c)
{
    return {mix(a.r, b.r, c), mix(a.g, b.g, c), mix(a.b, b.b, c)};
}

// Each channel moved by its own draw, in the order given.
template <class C, std::size_t N>
C drawn_per_channel(const C& start, const C& end, float variation, float C::*const (&channels)[N])
{
    C out = start;
    // The channels are taken in array order, so which draw lands on which channel is fixed for a
    // given random sequence.
    for (float C::*channel : channels)
        out.*channel = mix(start.*channel, end.*channel, interpolatecontroller_draw() * variation);
    return out;
}

} // namespace

template <class T>
InterpolateController<T>::~InterpolateController() = default;

template <class T>
void InterpolateController<T>::read_skin(const SkinPath& path)
{
    SpriteController::read_skin(path);
    SkinPath at(path);
    read_skin_key(at, StrCache("start_value"), m_start_value);
    read_skin_key(at, StrCache("end_value"), m_end_value);
    read_skin_key(at, StrCache("variation"), m_variation);
    // Until the first start, a run begins at the plain start value.
    m_current_start = m_start_value;
}

template <class T>
void InterpolateController<T>::start()
{
    SpriteController::start();
    // With no variation no draw is taken, so the shared random sequence is not advanced.
    if (std::fabs(m_variation) < k_no_variation)
        m_current_start = m_start_value;
    else
        randomize_start();
}

template <class T>
void InterpolateController<T>::randomize_start()
{
    const float r = interpolatecontroller_draw();
    // With start 0, end 10, variation 0.5 and a draw of 0.5, the run starts at 0 + 10 × 0.25 =
    // 2.5.
    m_current_start = mix(m_start_value, m_end_value, r * m_variation);
}

template <class T>
void InterpolateController<T>::update(const SpriteTick& tick)
{
    SpriteController::update(tick);
    // Without a timer there is no coefficient, and the property is left as it is.
    SpriteTimer* timer = find_timer();
    if (!timer)
        return;
    // Coefficient 0 applies the run's start and 1 applies the end value; 0.5 lands halfway between
    // them.
    apply_value(mix(m_current_start, m_end_value, timer->coefficient()), timer);
}

// These explicit instantiations match the extern declarations in the header, so the member
// definitions are compiled only here.
template class InterpolateController<float>;
template class InterpolateController<Vector2<float>>;
template class InterpolateController<Color>;
template class InterpolateController<Color3>;

void AlphaController::apply_value(const float& value, SpriteTimer*)
{
    if (Sprite* owner = sprite())
        owner->set_alpha(value);
}

void ScaleController::apply_value(const float& value, SpriteTimer*)
{
    if (Sprite* owner = sprite())
        owner->set_scale_uniform(value);
}

void SpinController::apply_value(const float& value, SpriteTimer* timer)
{
    // The timer is the one update found, so it is not null here. At 3 rad/s and a 20 ms tick the
    // sprite turns 0.06 rad.
    if (Sprite* owner = sprite())
        owner->rotate_by(value * (timer->delta() * 0.001f));
}

void ColorController::randomize_start()
{
    static float Color::*const channels[] = {&Color::r, &Color::g, &Color::b, &Color::a};
    set_current_start(drawn_per_channel(start_value(), end_value(), variation(), channels));
}

void ColorController::apply_value(const Color& value, SpriteTimer*)
{
    if (Sprite* owner = sprite())
        owner->set_color(value);
}

void Color3Controller::randomize_start()
{
    static float Color3::*const channels[] = {&Color3::r, &Color3::g, &Color3::b};
    set_current_start(drawn_per_channel(start_value(), end_value(), variation(), channels));
}

void Color3Controller::apply_value(const Color3& value, SpriteTimer*)
{
    if (Sprite* owner = sprite())
        owner->set_color(Color(value.r, value.g, value.b, owner->color().a));
}

ShiftController::ShiftController(const ShiftController& other) : InterpolateController(other) {}

void ShiftController::apply_value(const Vector2<float>& value, SpriteTimer*)
{
    if (Sprite* owner = sprite())
        owner->move_by(value - m_last_applied);
    // Recorded even without a sprite, so the next change is measured from this value.
    m_last_applied = value;
}

void interpolate_controllers_anchor()
{
    // Calling into the sprite types unit keeps it and its registrations linked.
    sprite_types_anchor();
}

} // namespace vek
