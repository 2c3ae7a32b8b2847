// The UI service as the controls see it: the tree's pointer, focus, pointed
// control and mouse-capture stack, and the notifications a control sends
// when it joins or leaves the tree. Input routing, timers, cursors and the
// drawing pass build on this.
#pragma once

#include "Math/vector2.h"

#include "mainframe/service.h"

#include <utility>
#include <vector>

namespace vek {

class Control;

class UI : public Service {
public:
    UI();

    // A control joined or left the tree under the root.
    virtual void control_attached(Control* control);
    virtual void control_detached(Control* control);

    // Decides again which control is under the pointer.
    void update_pointed();
    // Shows the pointed control's cursor.
    void update_cursor();

    // Window coordinates.
    const Vector2<int>& pointer_position() const { return m_pointer; }
    Control* focus() const { return m_focus; }
    Control* pointed() const { return m_pointed; }
    // Null when nothing holds the mouse.
    Control* capture_top() const { return m_captures.empty() ? nullptr : m_captures.back().first; }

protected:
    Control* m_pointed = nullptr;
    Vector2<int> m_pointer{0, 0};
    Control* m_focus = nullptr;
    // (control, mode); the top is the last entry.
    std::vector<std::pair<Control*, int>> m_captures;
};

} // namespace vek
