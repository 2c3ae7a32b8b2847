// A scrollable viewport: one content sprite, the fragment, clipped to the
// client rectangle and shifted by the scroll offset, with two scroll bars
// that show only while the content is larger than the client area. The
// middle button drags the content; the wheel scrolls it vertically.
#pragma once

#include "UI/control.h"
#include "UI/slider.h"

#include "sprite/sprite.h"

#include "Math/rect.h"
#include "Math/vector2.h"

namespace vek {

class ClipBox : public Control {
public:
    explicit ClipBox(ControlIniter& initer);
    ~ClipBox() override;

    // The content point shown at the client area's top-left corner.
    const Vector2<int>& scroll() const { return m_scroll; }
    RectI client_rect() const;
    Vector2<int> content_to_local(const Vector2<int>& point) const;
    Vector2<int> local_to_content(const Vector2<int>& point) const;
    // The fragment's size rounded; (0, 0) without one.
    Vector2<int> content_size() const;
    Vector2<int> max_scroll() const;

    // Clamped into 0 .. max_scroll.
    void set_scroll(const Vector2<int>& target);
    // Placed at (0, 0); the bars follow at the next resize or content size.
    void set_fragment(SharedPtr<Sprite> fragment);
    const SharedPtr<Sprite>& fragment() const { return m_fragment; }
    void set_content_size(const Vector2<int>& size);
    // Clamps the scroll, then sets the bars' ranges and values without
    // their signals.
    void update_scrollbars();

    Slider& hor_scroll() { return m_hor_scroll; }
    Slider& vert_scroll() { return m_vert_scroll; }
    bool dragging() const { return m_dragging; }

    void draw(Artist& artist) override;
    void on_mouse_move(const Vector2<int>& local) override;
    void on_mouse_wheel(int delta) override;
    bool on_key(Key key, KeyState state) override;
    void on_resize() override;
    void load() override;

private:
    static void update_bar(Slider& bar, int max, int value);

    Vector2<int> m_scroll{0, 0};
    int m_ub = 0;
    int m_bb = 0;
    int m_lb = 0;
    int m_rb = 0;
    bool m_dragging = false;
    Vector2<int> m_drag_point{0, 0};
    SharedPtr<Sprite> m_fragment;
    Slider m_hor_scroll;
    Slider m_vert_scroll;
};

} // namespace vek
