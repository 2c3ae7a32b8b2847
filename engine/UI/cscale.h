// A bar gauge: a value bar and a frame over a second, larger quantity (the
// total), both measured on a scale of `max_value` units across the
// control's width (its height when vertical), coloured between an empty and
// a full colour by value / total, with an optional label showing the value.
#pragma once

#include "UI/control.h"

#include "sprite/framesprite.h"
#include "sprite/textsprite.h"

#include "Math/color.h"

namespace vek {

class CScale : public Control {
public:
    explicit CScale(ControlIniter& initer);

    void set_max_value(int max_value);
    void set_values(int total, int value);
    // Total and value both.
    void set_full(int value);

    int max_value() const { return m_max_value; }
    int total() const { return m_total; }
    int value() const { return m_value; }
    bool vertical() const { return m_vertical; }
    bool debug_mode() const { return m_debug_mode; }
    const Color& empty_color() const { return m_empty_color; }
    const Color& full_color() const { return m_full_color; }
    FrameSprite& full_frame() { return m_full_frame; }
    FrameSprite& value_frame() { return m_value_frame; }
    TextSprite& debug_label() { return m_debug_label; }

    void draw(Artist& artist) override;
    void on_resize() override;
    void load() override;

private:
    // Nothing without a scale or a total: the bars stay as they were.
    void update_bars();

    FrameSprite m_full_frame;
    Color m_empty_color{1, 0, 0, 1};
    Color m_full_color{0, 1, 1, 1};
    int m_max_value = 100;
    bool m_vertical = false;
    bool m_debug_mode = false;
    TextSprite m_debug_label;
    int m_total = 50;
    int m_value = 45;
    FrameSprite m_value_frame;
};

} // namespace vek
