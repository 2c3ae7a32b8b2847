// The UI service: the root of the control tree, the window's input routed to
// the controls (pointed, pressed, focused, capturing and listening ones),
// the timers controls create, dragging a control with the pointer, and the
// 10 ms passes that run the timers and draw the tree.
#pragma once

#include "Math/vector2.h"

#include "window/key.h"

#include "mainframe/service.h"

#include "base/sharedobject.h"
#include "base/signal.h"

#include <cstdint>
#include <functional>
#include <map>
#include <utility>
#include <vector>

namespace vek {

class Artist;
class Control;
class RootControl;
class SkinPath;
class Window;

class UI : public Service {
public:
    // Called with the elapsed time; false ends the timer.
    using TimerCallback = std::function<bool(int)>;

    // The node's "hw_cursor" (only under the mouse control), "dblclick_time"
    // and the root's node "root_control".
    UI(const SkinPath& node, SharedPtr<Window> window, Artist* artist);
    ~UI() override;

    // With the new pointed control, possibly null.
    Signal<void(Control*)> pointed_changed;
    // Every key and button the UI receives, before routing.
    Signal<void(Key, KeyState)> key_event;

    // Lays the root out, connects the window's input and adds the passes.
    void init() override;
    void shutdown() override;

    // A control joined or left the tree under the root.
    virtual void control_attached(Control* control);
    virtual void control_detached(Control* control);

    RootControl* root() const { return m_root.get(); }
    Window* window() const { return m_window.get(); }
    // Window coordinates.
    const Vector2<int>& pointer_position() const { return m_pointer; }
    int frame_time() const { return m_frame_time; }
    // Null without a root.
    Control* hit_test(const Vector2<int>& point);

    Control* focus() const { return m_focus; }
    void set_focus(Control* control);

    Control* pointed() const { return m_pointed; }
    // Decides again which control is under the pointer.
    void update_pointed();
    void set_pointed(Control* control);

    // Mode 0 confines pointing to the control's subtree; 1 sends all
    // pointer input to it.
    void capture_mouse(Control* control, int mode);
    void release_mouse(Control* control);
    // Null when nothing holds the mouse.
    Control* capture_top() const { return m_captures.empty() ? nullptr : m_captures.back().first; }
    // Some capture entry holds the pointer exclusively.
    bool exclusive_capture() const;

    // Mode 1 asks for text input.
    void add_key_listener(Control* control, int mode);
    void remove_key_listener(Control* control);
    void request_text_input(Control* control);
    bool text_input_requested() const;

    void create_timer(Control* control, int period_ms, TimerCallback callback);
    void kill_timers(Control* control);

    void start_drag(SharedPtr<Control> control, const Vector2<int>& offset);
    void end_drag();

    // Shows the pointed control's cursor.
    void update_cursor();

protected:
    // No window, artist nor root: only the tree's notifications and the
    // routing state, as the controls see it.
    UI();

    // The window's input, each handled in its own Mainframe step.
    void on_pointer_move(const Vector2<float>& position);
    void on_pointer_leave();
    void on_pointer_enter();
    void on_scroll(int delta);
    void on_key(Key key, KeyState state);
    void on_char(unsigned char ch);
    void on_layout_changed();

    void timer_pass();
    void draw_pass();

    struct Listener {
        Control* control;
        int mode;
        // Tells an entry from a later one of the same control.
        std::uint64_t serial;
    };

    struct Timer {
        int period;
        std::int64_t elapsed;
        TimerCallback callback;
        bool cancelled;
        // The pass count when it was made: the pass under way leaves it.
        std::uint64_t born;
    };

    // Calls `deliver` with each shown and enabled listener, top down, until
    // it answers true. Entries removed meanwhile are passed over.
    template <class F>
    void broadcast(F deliver);
    void reset_double_click();
    void release_root();
    Vector2<int> to_local(const Control* control, const Vector2<int>& point) const;
    Vector2<int> to_parent(const Control* control, const Vector2<int>& point) const;

    SharedPtr<Window> m_window;
    SharedPtr<RootControl> m_root;
    Artist* m_artist = nullptr;
    bool m_drawing = true;
    bool m_cursor_shown = true;
    bool m_hardware_cursor = false;
    int m_dblclick_time = 0;
    SharedPtr<Control> m_dragged;
    Vector2<int> m_drag_offset{0, 0};
    Control* m_pointed = nullptr;
    Vector2<int> m_pointer{0, 0};
    Control* m_focus = nullptr;
    std::int64_t m_last_press_time = 0;
    Key m_last_press_key = static_cast<Key>(0);
    // (control, mode); the top is the last entry.
    std::vector<std::pair<Control*, int>> m_captures;
    std::vector<Listener> m_listeners;
    std::uint64_t m_listener_serial = 0;
    // Changes whenever the listener stack does.
    std::uint64_t m_listener_version = 0;
    // Copies of the listener stack, one per broadcast under way, kept for
    // their capacity.
    std::vector<std::vector<Listener>> m_broadcasts;
    int m_broadcast_depth = 0;
    std::int64_t m_timer_time = 0;
    std::int64_t m_draw_time = 0;
    int m_frame_time = 0;
    std::multimap<Control*, Timer> m_timers;
    std::uint64_t m_timer_passes = 0;
    // Timer passes under way; records go only when the outermost ends.
    int m_timer_depth = 0;
    const void* m_timer_task = nullptr;
    const void* m_draw_task = nullptr;
    bool m_started = false;
};

// Creates the UI service from its skin node and registers it, which starts
// it. Throws when the Mainframe, the resource or the skin service is missing.
UI* init_ui_service(const SkinPath& node, SharedPtr<Window> window, Artist* artist);
// Unregisters the service, which stops it.
void shutdown_ui_service(UI* ui);

} // namespace vek
