// An integer value control: a track with a pin whose place along it shows
// the value between a minimum and a maximum. A click on the track jumps to
// the clicked value; the pin follows the pointer while it is dragged.
#pragma once

#include "UI/control.h"

#include "Math/vector2.h"

#include "base/signal.h"

namespace vek {

class Slider;

// The draggable pin; it holds the mouse while the left button is down on it.
class SliderPin : public Control {
public:
    SliderPin(ControlIniter& initer, Slider* slider);

    void on_mouse_move(const Vector2<int>& local) override;
    bool on_key(Key key, KeyState state) override;

private:
    Slider* m_slider;
};

class Slider : public Control {
public:
    enum class Direction : int { horizontal = 0, vertical = 1 };

    explicit Slider(ControlIniter& initer);
    ~Slider() override;

    // A change by the user; true when final, false during a pin drag.
    Signal<void(bool)> m_changed;

    // Neither emits: the caller knows what it set.
    void set_range(int min, int max);
    void set_value(int value);

    int value() const { return m_value; }
    int min_value() const { return m_min_value; }
    int max_value() const { return m_max_value; }
    Direction direction() const { return m_direction; }
    int border() const { return m_border; }
    const SliderPin& pin() const { return m_pin; }
    SliderPin& pin() { return m_pin; }

    void on_click() override;
    void on_resize() override;
    void load() override;

private:
    friend class SliderPin;
    int extent() const;
    int clamped(int value) const;
    void place_pin();
    // The value under a local point; emits when it differs from the value.
    void take_point(const Vector2<int>& point);

    int m_min_value = 0;
    int m_max_value = 100;
    int m_value = 100;
    Direction m_direction = Direction::horizontal;
    int m_border = 16;
    SliderPin m_pin;
};

void slider_anchor();

} // namespace vek
