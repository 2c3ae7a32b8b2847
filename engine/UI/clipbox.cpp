/*
 * Implements the scrollable viewport: the fragment is drawn under a scissor of the client
 * rectangle, shifted by the borders minus the scroll offset. update_scrollbars is the one place
 * that clamps m_scroll and writes the bars' ranges, visibility and values; set_scroll, content
 * size changes and resizes all lead to it. A bar's change reaches set_scroll through a deferred
 * handler owned by the clip box, and middle-button drags and wheel turns call set_scroll directly.
 */
#include "UI/clipbox.h"

#include "Art/artist.h"

#include "Math/intround.h"

#include "skin/skinreaders.h"

#include "mainframe/mainframe.h"

#include "base/platform.h"

#include <algorithm>

namespace vek {

namespace {

// Added in double, so the int sum itself cannot overflow; trunc_int turns the result back into an
// int, and difference works the same way.
Vector2<int> sum(const Vector2<int>& a, const Vector2<int>& b)
{
    return {trunc_int(double(a.x) + b.x), trunc_int(double(a.y) + b.y)};
}

Vector2<int> difference(const Vector2<int>& a, const Vector2<int>& b)
{
    return {trunc_int(double(a.x) - b.x), trunc_int(double(a.y) - b.y)};
}

} // namespace

// Both bars are children built from the skin keys hor_scroll and vert_scroll; each handler ignores
// the signal's bool and keeps the other axis of the current scroll.
ClipBox::ClipBox(ControlIniter& initer)
    : Control(initer), m_hor_scroll(child_initer(StrCache("hor_scroll")).self()),
      m_vert_scroll(child_initer(StrCache("vert_scroll")).self())
{
    // Deferred: a bar's handler may run while the bar is inside its own
    // input handling.
    m_hor_scroll.m_changed.connect_deferred(
        [this](bool) { set_scroll(Vector2<int>(m_hor_scroll.value(), m_scroll.y)); }, this);
    m_vert_scroll.m_changed.connect_deferred(
        [this](bool) { set_scroll(Vector2<int>(m_scroll.x, m_vert_scroll.value())); }, this);
}

ClipBox::~ClipBox()
{
    m_hor_scroll.m_changed.disconnect(this);
    m_vert_scroll.m_changed.disconnect(this);
    // Pending bar moves run now, while the clip box is whole.
    if (Mainframe* mainframe = Mainframe::instance())
        mainframe->remove_tasks(this);
    // The bars are members destroyed after this body; leaving the tree here, while the clip box is
    // still whole, means their own destructors find no parent to detach from.
    m_hor_scroll.detach_self();
    m_vert_scroll.detach_self();
}

// The size minus the four borders: a 200 by 100 box with lb = rb = 10, ub = 5 and bb = 15 gives a
// client area of 180 by 80 at (10, 5).
RectI ClipBox::client_rect() const
{
    return RectI(m_lb, m_ub, trunc_int(double(m_width) - m_lb - m_rb), trunc_int(double(m_height) - m_ub - m_bb));
}

// Adds the top-left borders and takes away the scroll: content (50, 40) with borders (10, 5) and
// scroll (20, 0) is local (40, 45); local_to_content undoes it.
Vector2<int> ClipBox::content_to_local(const Vector2<int>& point) const
{
    return difference(sum(point, Vector2<int>(m_lb, m_ub)), m_scroll);
}

Vector2<int> ClipBox::local_to_content(const Vector2<int>& point) const
{
    return difference(sum(point, m_scroll), Vector2<int>(m_lb, m_ub));
}

Vector2<int> ClipBox::content_size() const
{
    return m_fragment ? m_fragment->int_size() : Vector2<int>(0, 0);
}

// How far the content reaches past the client area, never below 0: content 500 high in a client
// area 80 high allows a vertical scroll of 420.
Vector2<int> ClipBox::max_scroll() const
{
    const Vector2<int> content = content_size();
    const RectI client = client_rect();
    return {std::max(0, trunc_int(double(content.x) - client.width)),
            std::max(0, trunc_int(double(content.y) - client.height))};
}

void ClipBox::set_scroll(const Vector2<int>& target)
{
    if (target == m_scroll)
        return;
    // Stored unclamped; update_scrollbars clamps it right away.
    m_scroll = target;
    update_scrollbars();
}

void ClipBox::set_fragment(SharedPtr<Sprite> fragment)
{
    m_fragment = fragment;
    if (m_fragment)
        m_fragment->set_position_int(Vector2<int>(0, 0));
}

void ClipBox::set_content_size(const Vector2<int>& size)
{
    // A no-op without a fragment or when the size is unchanged, so the bars are recomputed only on
    // a real change.
    if (!m_fragment || m_fragment->int_size() == size)
        return;
    m_fragment->set_size_int(size);
    update_scrollbars();
}

void ClipBox::update_bar(Slider& bar, int max, int value)
{
    bar.set_range(0, max);
    // A bar shows only while its axis can scroll, that is while the content is larger than the
    // client area.
    bar.set_shown(max != 0);
    bar.set_value(value);
}

void ClipBox::update_scrollbars()
{
    // A smaller maximum (a larger client area, a smaller content) takes the
    // scroll along.
    const Vector2<int> most = max_scroll();
    // The lower bound is applied last, so a negative target ends at 0.
    m_scroll.x = std::max(0, std::min(m_scroll.x, most.x));
    m_scroll.y = std::max(0, std::min(m_scroll.y, most.y));
    update_bar(m_hor_scroll, most.x, m_scroll.x);
    update_bar(m_vert_scroll, most.y, m_scroll.y);
}

void ClipBox::draw(Artist& artist)
{
    Control::draw(artist);
    if (!m_fragment)
        return;
    // Scissor first, then the translate, popped in reverse order; the translate puts content (0,
    // 0) at the client corner minus the scroll.
    artist.push_scissor_int(client_rect());
    artist.push_translate(difference(Vector2<int>(m_lb, m_ub), m_scroll));
    // Nothing else ticks the fragment: it is in no sprite tree.
    SpriteTick tick;
    // Parameter -1 and the current time in milliseconds, the same tick Control::draw gives its own
    // sprite.
    tick.parameter = -1;
    tick.value = static_cast<int>(api::time_ms());
    m_fragment->tick(tick);
    m_fragment->draw(artist);
    artist.pop_transform();
    artist.pop_scissor();
}

bool ClipBox::on_key(Key key, KeyState state)
{
    // Only the middle button is taken here; every middle-button event, in any state, is reported
    // handled.
    if (key != key_mouse_middle)
        return Control::on_key(key, state);
    if (state == state_down) {
        // Captured so the drag keeps getting moves outside the box; the start point is in local
        // coordinates.
        capture_mouse(1);
        m_dragging = true;
        m_drag_point = pointer_position();
    } else if (state == state_up && m_dragging) {
        m_dragging = false;
        release_mouse();
    }
    return true;
}

void ClipBox::on_mouse_move(const Vector2<int>& local)
{
    if (!m_dragging)
        return;
    // The content follows the pointer.
    set_scroll(difference(sum(m_drag_point, m_scroll), local));
    m_drag_point = local;
}

void ClipBox::on_mouse_wheel(int delta)
{
    // Integer division toward zero: a delta of 120 scrolls up by 10 pixels, -120 down by 10, and
    // any delta from -11 to 11 does nothing.
    set_scroll(Vector2<int>(m_scroll.x, trunc_int(double(m_scroll.y) + delta / -12)));
}

void ClipBox::on_resize()
{
    // Control's resize lays out the children first; the bars then follow the new client area,
    // which may lower the maximum and pull the scroll back.
    Control::on_resize();
    update_scrollbars();
}

void ClipBox::load()
{
    Control::load();
    SkinPath at(skin_path());
    read_skin_key(at, StrCache("ub"), m_ub);
    read_skin_key(at, StrCache("bb"), m_bb);
    read_skin_key(at, StrCache("lb"), m_lb);
    read_skin_key(at, StrCache("rb"), m_rb);
    SharedPtr<Sprite> fragment;
    read_skin_key(at, StrCache("fragment"), fragment);
    // A skin without a fragment keeps the one already set.
    if (fragment)
        set_fragment(fragment);
}

} // namespace vek
