/*
 * Shows a wrapped caption for one control beside the pointer and hides it when the UI points
 * elsewhere. show sizes the canvas around the text. While the tooltip is attached, a UI signal
 * hides it once the pointed control stops being the target, and each window pointer move calls
 * place, which tries four corners around the pointer. The connections made on attach are cut on
 * detach and in the destructor.
 */
#include "UI/tooltip.h"

#include "UI/ui.h"

#include "sprite/canvassprite.h"
#include "sprite/textsprite.h"

#include "window/window.h"

#include "skin/skinreaders.h"

#include "mainframe/mainframe.h"

#include "base/log.h"

#include <algorithm>
#include <cstdint>

namespace vek {

Tooltip::Tooltip(ControlIniter& initer) : Control(initer) {}

Tooltip::~Tooltip()
{
    disconnect();
    // A placement still pending runs now, while the tooltip is whole.
    if (Mainframe* mainframe = Mainframe::instance())
        mainframe->remove_tasks(this);
}

void Tooltip::show(const std::string& text, Control* target)
{
    // Both parts are looked up on every show. A sprite that lacks either one is reported and the
    // tooltip is hidden.
    Sprite* const found_canvas = m_sprite ? m_sprite->find(StrCache("canvas"), false) : nullptr;
    Sprite* const found_caption = m_sprite ? m_sprite->find(StrCache("caption"), false) : nullptr;
    auto* const canvas = dynamic_cast<CanvasSprite*>(found_canvas);
    auto* const caption = dynamic_cast<TextSprite*>(found_caption);
    if (!canvas || !caption) {
        report_assertion("engine/UI/tooltip", __LINE__, "Tooltip sprite has no canvas or no caption.");
        hide();
        return;
    }
    m_target = target;
    set_hidden(false);
    caption->set_text(text);
    // The wrap width less what the nine-patch's drawn margins take beyond
    // the parts the text may overlap.
    int l = 0, r = 0, t = 0, b = 0;
    canvas->content_insets(l, r, t, b);
    // Example: max_length 100 with insets of 8 and 8 wraps at 84. The width never drops below 1.
    const std::int64_t width = std::int64_t(m_max_length) - l - r;
    caption->fit_to_text(float(std::max<std::int64_t>(width, 1)), m_aspect);
    canvas->set_content_size(caption->size());
    // The control takes the fitted canvas's size, and place then uses that size.
    set_size(canvas->int_size());
}

void Tooltip::hide()
{
    set_hidden(true);
    m_target = nullptr;
}

void Tooltip::place(const Vector2<int>& position)
{
    if (!m_ui || !m_ui->window())
        return;
    Vector2<int> p = position;
    // The window point is turned into the parent's space, where set_position works.
    if (const Control* parent = live_parent())
        parent->screen_to_local(p);
    const Vector2<int> screen = m_ui->window()->layout_size();
    const std::int64_t w = sx;
    const std::int64_t h = sy;
    // Right and above first, then left and above, right and below, left
    // and below.
    const int directions[4][2] = {{1, -1}, {-1, -1}, {1, 1}, {-1, 1}};
    for (const auto& d : directions) {
        const std::int64_t cx = p.x + d[0] * std::int64_t(m_shift.x);
        const std::int64_t cy = p.y + d[1] * std::int64_t(m_shift.y);
        // Example: pointer (500,300), shift (10,10) and size 120 by 40 give a first try at left
        // 510, top 250.
        const std::int64_t left = d[0] > 0 ? cx : cx - w;
        const std::int64_t top = d[1] > 0 ? cy : cy - h;
        if (left >= 0 && top >= 0 && left + w <= screen.x && top + h <= screen.y) {
            set_position(Vector2<int>(static_cast<int>(left), static_cast<int>(top)));
            return;
        }
    }
}

void Tooltip::on_attached()
{
    Control::on_attached();
    if (!m_ui)
        return;
    // m_ui is copied so that disconnect later cuts the connection from the UI it was made on.
    m_tracked_ui = m_ui;
    m_tracked_ui->pointed_changed.connect(
        [this](Control* pointed) {
            if (m_target && pointed != m_target)
                hide();
        },
        this);
    m_window = m_ui->window();
    if (m_window)
        m_window->m_on_pointer_move.connect_deferred(
            [this](Vector2<float> position) { place(round_half_away(position)); }, this);
}

void Tooltip::on_detach()
{
    disconnect();
    Control::on_detach();
}

void Tooltip::disconnect()
{
    if (m_tracked_ui)
        m_tracked_ui->pointed_changed.disconnect(this);
    if (m_window)
        m_window->m_on_pointer_move.disconnect(this);
    // Nulled so that a second call, from detach and then the destructor, does nothing.
    m_tracked_ui = nullptr;
    m_window = nullptr;
}

void Tooltip::load()
{
    Control::load();
    SkinPath at(skin_path());
    read_skin_key(at, StrCache("max_length"), m_max_length);
    read_skin_key(at, StrCache("aspect"), m_aspect);
    read_skin_key(at, StrCache("shift"), m_shift);
}

} // namespace vek
