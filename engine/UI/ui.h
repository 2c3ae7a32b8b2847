// The UI service: the root of the control tree, the window's input routed to
// the controls (pointed, pressed, focused, capturing and listening ones),
// the timers controls create, dragging a control with the pointer, and the
// 10 ms passes that run the timers and draw the tree.
#pragma once

#include "Math/vector2.h"

#include "window/key.h"

#include "res/reshandle.h"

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
class Cursor;
class RootControl;
class SkinPath;
class Sprite;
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
    Artist* artist() const { return m_artist; }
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
    // Only under the mouse control.
    void set_hardware_cursor(bool on);
    bool hardware_cursor() const { return m_hardware_cursor; }
    void set_cursor_shown(bool shown);
    bool cursor_shown() const { return m_cursor_shown; }
    const SharedPtr<Sprite>& cursor_sprite() const { return m_cursor_sprite; }
    // Holds the software cursor; drawn over the tree in window coordinates.
    Sprite* cursor_host() const { return m_cursor_host.get(); }

    // Touches in window coordinates, by id.
    struct Touch {
        Vector2<int> start;
        Vector2<int> current;
        // Has had its chance to start a gesture.
        bool moved;
    };
    void touch_down(int id, const Vector2<int>& position);
    void touch_moved(int id, const Vector2<int>& position);
    void touch_up(int id);
    // 0 none, 1 drag, 2 pinch.
    int gesture() const { return m_gesture; }
    const std::map<int, Touch>& touches() const { return m_touches; }

    // The next drawing pass clears the whole frame, as the process's first
    // one does.
    static void reset_first_frame();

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
    // The next drawing pass presents its frame even when nothing changed.
    void repaint();
    void on_pointer_down(int id, const Vector2<float>& position);
    void on_pointer_up(int id);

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
    void set_software_cursor(const SharedPtr<Sprite>& sprite);
    // The window's current pointer as a window point.
    Vector2<int> window_pointer() const;
    // The touch mode's part of a button; false when the button goes no
    // further.
    bool touch_key(Key key, KeyState state);
    void touch_pointer_move(const Vector2<int>& p);
    void draw_background();
    void draw_cursor();

    SharedPtr<Window> m_window;
    SharedPtr<RootControl> m_root;
    Artist* m_artist = nullptr;
    bool m_drawing = true;
    bool m_cursor_shown = true;
    bool m_hardware_cursor = false;
    SharedPtr<Sprite> m_cursor_sprite;
    SharedPtr<Sprite> m_cursor_host;
    // Holds the cursor the window shows while it shows it.
    ResHandle<Cursor> m_window_cursor;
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
    int m_gesture = 0;
    std::map<int, Touch> m_touches;
    int m_gesture_threshold = 16;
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
