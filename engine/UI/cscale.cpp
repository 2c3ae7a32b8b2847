/*
 * Keeps two frame sprites and a label in step with the gauge's numbers: the three setters and a
 * resize recompute them through update_bars, while load reads the skin's frame, colours, scale,
 * orientation and label, and draw only paints what the last update left. Both bars share one
 * colour.
 */
#include "UI/cscale.h"

#include "Math/intround.h"

#include "skin/skinreaders.h"

#include <algorithm>
#include <cstdint>
#include <string>

namespace vek {

CScale::CScale(ControlIniter& initer) : Control(initer) {}

void CScale::set_max_value(int max_value)
{
    m_max_value = max_value;
    update_bars();
}

void CScale::set_values(int total, int value)
{
    m_total = total;
    m_value = value;
    update_bars();
}

void CScale::set_full(int value)
{
    m_total = value;
    m_value = value;
    update_bars();
}

void CScale::update_bars()
{
    if (m_max_value < 1 || m_total < 1)
        return;
    const RectI r = local_rect();
    // The extent along the measuring axis: the height of a vertical scale, else the width.
    const std::int64_t a = m_vertical ? r.height : r.width;
    // Wide products: an extent times a value passes the int range early.
    const int value_extent = trunc_int(double(a * std::min(m_value, m_max_value) / m_max_value));
    const int total_extent = trunc_int(double(a * std::min(m_total, m_max_value) / m_max_value));
    // Vertical bars grow up from the bottom edge, their top being the bottom minus the extent;
    // horizontal bars grow right from the left edge.
    const auto place = [&](FrameSprite& frame, int extent) {
        if (m_vertical)
            frame.set_rect_int(r.x, trunc_int(double(r.y) + r.height - extent), r.width, extent);
        else
            frame.set_rect_int(r.x, r.y, extent, r.height);
    };
    place(m_full_frame, total_extent);
    place(m_value_frame, value_extent);
    // The label stands on the bottom edge of a vertical scale.
    if (m_vertical)
        m_debug_label.set_rect_int(r.x, trunc_int(double(r.y) + r.height - r.width - 1),
                                   trunc_int(2.0 * r.width), r.width);
    else
        m_debug_label.set_rect_int(r.x, r.y, r.width, r.height);
    m_debug_label.set_text(std::to_string(m_value));

    // Past the total the colour runs on beyond the full one.
    const float t = float(m_value) / float(m_total);
    const Color& e = m_empty_color;
    const Color& f = m_full_color;
    const Color color{e.r + (f.r - e.r) * t, e.g + (f.g - e.g) * t, e.b + (f.b - e.b) * t, e.a + (f.a - e.a) * t};
    m_full_frame.set_color(color);
    m_value_frame.set_color(color);
}

void CScale::draw(Artist& artist)
{
    Control::draw(artist);
    // The same guard as update_bars: here nothing of the gauge is drawn, though the sprites keep
    // whatever an earlier update gave them.
    if (m_max_value < 1 || m_total < 1)
        return;
    // The value bar is skipped at zero or below, and the total's frame once the value reaches the
    // total; the value bar goes down first.
    if (m_value > 0)
        m_value_frame.draw(artist);
    if (m_value < m_total)
        m_full_frame.draw(artist);
    if (m_debug_mode)
        m_debug_label.draw(artist);
}

void CScale::on_resize()
{
    Control::on_resize();
    update_bars();
}

// The bars are not recomputed here: the loaded values show at the next setter call or resize.
void CScale::load()
{
    Control::load();
    SkinPath at(skin_path());
    read_skin_key(at, StrCache("full_frame"), m_full_frame);
    read_skin_key(at, StrCache("empty_color"), m_empty_color);
    read_skin_key(at, StrCache("full_color"), m_full_color);
    read_skin_key(at, StrCache("max_value"), m_max_value);
    read_skin_key(at, StrCache("vertical"), m_vertical);
    read_skin_key(at, StrCache("debug_mode"), m_debug_mode);
    read_skin_key(at, StrCache("debug_label"), m_debug_label);
}

} // namespace vek
