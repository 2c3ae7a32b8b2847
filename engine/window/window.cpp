/*
 * Keeps the window's client size, a base layout size and a user-sizing rule, and derives from them
 * a layout-to-client matrix with its inverse and a letterboxed viewport. Construction takes the
 * size and sizing from values or a skin node, then fixes the base size and builds the transform.
 * Changing the base size or sizing saves the windowed position, rebuilds the transform and runs
 * the mode change: fit_mode, apply_mode, after_mode_change, then the layout-changed signal.
 */
#include "window/window.h"

#include "base/log.h"
#include "base/typedesc.h"
#include "mainframe/mainframe.h"
#include "skin/skinreaders.h"

#include <algorithm>

namespace vek {

namespace {

// Registers names for the three sizing values once, at static initialisation, through the constant
// below.
struct WindowTypes {
    WindowTypes()
    {
        rtti::EnumBase* desc = rtti::EnumDesc<Window::UserSizing>::instance();
        desc->set(Window::flexible, "flexible");
        desc->set(Window::fixed, "fixed");
        desc->set(Window::proportional, "proportional");
    }
};

const WindowTypes s_window_types;

// Rounds halves away from zero: 2.5 gives 3, -2.5 gives -3, -1.4 gives -1.
int round_half_away(float value)
{
    return static_cast<int>(value > 0 ? value + 0.5f : value < 0 ? value - 0.5f : value);
}

// Multiplies the row vector (x, y, 1) by m, so row 2 carries the translation.
Vector2<float> transform_point(const Matrix3& m, float x, float y)
{
    return {x * m.m[0][0] + y * m.m[1][0] + m.m[2][0], x * m.m[0][1] + y * m.m[1][1] + m.m[2][1]};
}

// A rule that scales by the base size cannot map onto or from an empty
// area: the layout space is then taken as client pixels.
bool is_degenerate(const Vector2<int>& size, const Vector2<int>& base)
{
    return base.x <= 0 || base.y <= 0 || size.x <= 0 || size.y <= 0;
}

} // namespace

Window::Window(const Vector2<int>& size, UserSizing sizing)
    : Service("window"), m_size(size), m_user_sizing(sizing)
{
    fix_base_size();
}

// Only fixed and proportional pin the base size to the current size; flexible keeps whatever base
// size it had.
void Window::fix_base_size()
{
    if (m_user_sizing != flexible)
        m_base_size = m_size;
    update_transform();
}

Window::Window(const SkinPath& node) : Service("window")
{
    static const StrCache k_size("size");
    static const StrCache k_user_sizing("user_sizing");
    SkinPath path(node);
    read_skin_key(path, k_size, m_size);
    check_size(path.join_name(k_size));
    read_skin_key(path, k_user_sizing, m_user_sizing);
    fix_base_size();
}

void Window::check_size(const SkinPath& key)
{
    // Each side must lie in 1..k_max_side; if raise returns, an out-of-range side is clamped, so 0
    // becomes 1.
    const auto in_range = [](int side) { return side >= 1 && side <= k_max_side; };
    if (in_range(m_size.x) && in_range(m_size.y))
        return;
    std::string document = skin_value_document(key);
    if (document.empty())
        document = "no document";
    raise(errors::WindowSizeOutOfRange(m_size.x, m_size.y, key, document, k_max_side));
    m_size = {std::clamp(m_size.x, 1, k_max_side), std::clamp(m_size.y, 1, k_max_side)};
}

Window::~Window() = default;

void Window::init()
{
    fit_mode();
}

const Vector2<int>& Window::layout_size() const
{
    // Layout space is the base size under fixed and proportional, the client size under flexible.
    return m_user_sizing == fixed || m_user_sizing == proportional ? m_base_size : m_size;
}

Vector2<int> round_half_away(const Vector2<float>& point)
{
    return {round_half_away(point.x), round_half_away(point.y)};
}

Vector2<int> Window::layout_to_client(const Vector2<float>& point) const
{
    return round_half_away(transform_point(m_layout_to_client, point.x, point.y));
}

Vector2<float> Window::client_to_layout(const Vector2<int>& point) const
{
    return transform_point(m_client_to_layout, static_cast<float>(point.x), static_cast<float>(point.y));
}

void Window::update_transform()
{
    const Vector2<int>& size = m_size;
    const Vector2<int>& base = m_base_size;
    Matrix3 transform;
    switch (m_user_sizing) {
    case flexible:
        break;
    case fixed:
        if (is_degenerate(size, base))
            break;
        // Each axis scales on its own: base 800x600 in a 1600x900 client gives 2 and 1.5.
        transform.m[0][0] = static_cast<float>(size.x) / static_cast<float>(base.x);
        transform.m[1][1] = static_cast<float>(size.y) / static_cast<float>(base.y);
        break;
    case proportional: {
        if (is_degenerate(size, base))
            break;
        float w = static_cast<float>(size.x);
        float h = static_cast<float>(size.y);
        // Compares aspect ratios with 64-bit products to avoid overflow. Size 1600x900, base
        // 800x600: 720000 < 960000, so w = 1200, h = 900, both scales 1.5, and the content is
        // centred with x offset 200, y offset 0.
        if (static_cast<long long>(size.y) * base.x < static_cast<long long>(base.y) * size.x)
            w = static_cast<float>(size.y) * static_cast<float>(base.x) / static_cast<float>(base.y);
        else
            h = static_cast<float>(base.y) * static_cast<float>(size.x) / static_cast<float>(base.x);
        transform.m[0][0] = w / static_cast<float>(base.x);
        transform.m[1][1] = h / static_cast<float>(base.y);
        transform.m[2][0] = static_cast<float>(size.x) / 2 - w / 2;
        transform.m[2][1] = static_cast<float>(size.y) / 2 - h / 2;
        break;
    }
    // Unknown sizing keeps the previous transform after reporting.
    default:
        report_assertion("engine/window/window", __LINE__, "Unimplemented code reached.");
        transform = m_layout_to_client;
        break;
    }
    m_layout_to_client = transform;
    // The inverse is rebuilt on every change so client_to_layout always matches layout_to_client.
    m_client_to_layout = m_layout_to_client.inverse();
}

Rect<int> Window::layout_viewport() const
{
    const Vector2<int>& size = m_size;
    const Vector2<int>& base = m_base_size;
    switch (m_user_sizing) {
    case proportional: {
        if (is_degenerate(size, base))
            break;
        // Same letterbox as update_transform but in integers, truncating each half separately;
        // 1600x900 over 800x600 gives {200, 0, 1200, 900}.
        const long long sx = size.x, sy = size.y, bx = base.x, by = base.y;
        long long w = sx;
        long long h = sy;
        if (sy * bx < by * sx)
            w = sy * bx / by;
        else
            h = by * sx / bx;
        return {static_cast<int>(sx / 2 - w / 2), static_cast<int>(sy / 2 - h / 2),
                static_cast<int>(w), static_cast<int>(h)};
    }
    case flexible:
    case fixed:
        break;
    default:
        report_assertion("engine/window/window", __LINE__, "Unimplemented code reached.");
        break;
    }
    // Flexible, fixed and degenerate sizes use the whole client area.
    return {0, 0, size.x, size.y};
}

void Window::mode_changed()
{
    fit_mode();
    apply_mode();
    after_mode_change();
    m_on_layout_changed.emit();
}

void Window::set_base_size(const Vector2<int>& size)
{
    // An equal value returns early, so no mode change or layout signal is emitted.
    if (size == m_base_size)
        return;
    // The windowed position is saved before the sizing changes and the mode change runs.
    save_windowed_position();
    m_base_size = size;
    update_transform();
    mode_changed();
}

void Window::set_user_sizing(UserSizing sizing)
{
    if (sizing == m_user_sizing)
        return;
    save_windowed_position();
    m_user_sizing = sizing;
    update_transform();
    mode_changed();
}

void shutdown_window_service(Window* window)
{
    // A null window, or no Mainframe, does nothing.
    if (!window)
        return;
    if (Mainframe* mainframe = Mainframe::instance())
        mainframe->unregister_service(SharedPtr<Service>(window));
}

} // namespace vek
