#include "UI/slider.h"

#include "Math/intround.h"

#include "skin/skinreaders.h"

#include "mainframe/mainframe.h"


namespace vek {

// --- Pin.

SliderPin::SliderPin(ControlIniter& initer, Slider* slider) : Control(initer), m_slider(slider) {}

void SliderPin::on_mouse_move(const Vector2<int>&)
{
    // Measured on the track, not on the pin, which moves under the pointer.
    if (has_mouse_capture())
        m_slider->take_point(m_slider->pointer_position());
}

bool SliderPin::on_key(Key key, KeyState state)
{
    if (key == key_mouse_left && state == state_down) {
        capture_mouse(1);
    } else if (key == key_mouse_left && state == state_up && has_mouse_capture()) {
        release_mouse();
        m_slider->m_changed.emit(true);
    }
    return Control::on_key(key, state);
}

// --- Slider.

Slider::Slider(ControlIniter& initer) : Control(initer), m_pin(child_initer(StrCache("pin")).self(), this)
{
    clicked.connect_deferred([this] { on_click(); }, this);
}

Slider::~Slider()
{
    clicked.disconnect(this);
    // A click still pending runs now, while the slider is whole.
    if (Mainframe* mainframe = Mainframe::instance())
        mainframe->remove_tasks(this);
    m_pin.detach_self();
}

int Slider::extent() const
{
    return m_direction == Direction::horizontal ? m_width : m_height;
}

int Slider::clamped(int value) const
{
    if (value > m_max_value)
        value = m_max_value;
    if (value < m_min_value)
        value = m_min_value;
    return value;
}

void Slider::set_range(int min, int max)
{
    if (min == m_min_value && max == m_max_value)
        return;
    m_min_value = min;
    m_max_value = max;
    m_value = clamped(m_value);
    place_pin();
}

void Slider::set_value(int value)
{
    value = clamped(value);
    if (value == m_value)
        return;
    m_value = value;
    place_pin();
}

void Slider::place_pin()
{
    // An empty range (a clip box's hidden bar) puts the pin at the start.
    const double range = double(m_max_value) - m_min_value;
    const float t = range == 0 ? 0.0f : float(double(m_value) - m_min_value) / float(range);
    const int track = trunc_int(double(extent()) - 2.0 * m_border);
    const int p = trunc_int(double(m_border) + trunc_int(double(float(track) * t)));
    if (m_direction == Direction::horizontal)
        m_pin.set_position(Vector2<int>(trunc_int(double(p) - m_width / 2), 0));
    else
        m_pin.set_position(Vector2<int>(0, trunc_int(double(p) - m_height / 2)));
}

void Slider::take_point(const Vector2<int>& point)
{
    const int c = m_direction == Direction::horizontal ? point.x : point.y;
    const double track = double(extent()) - 2.0 * m_border;
    // A track no longer than both borders gives the minimum.
    int value = m_min_value;
    if (track > 0) {
        const float along = float(double(c) - m_border) / float(track);
        const float offset = float(double(m_max_value) - m_min_value) * along;
        value = trunc_int(double(m_min_value) + trunc_int(double(offset)));
    }
    if (value == m_value)
        return;
    set_value(value);
    // Also when the clamped value is the old one: the pointer went past an end.
    m_changed.emit(!m_pin.has_mouse_capture());
}

void Slider::on_click()
{
    take_point(pointer_position());
}

void Slider::on_resize()
{
    Control::on_resize();
    place_pin();
}

void Slider::load()
{
    Control::load();
    SkinPath at(skin_path());
    read_skin_key(at, StrCache("min_value"), m_min_value);
    read_skin_key(at, StrCache("max_value"), m_max_value);
    read_skin_key(at, StrCache("direction"), m_direction);
    read_skin_key(at, StrCache("border"), m_border);
    // Not clamped and the pin not moved: it is placed at the next layout.
    m_value = m_min_value;
}

void slider_anchor() {}

} // namespace vek
