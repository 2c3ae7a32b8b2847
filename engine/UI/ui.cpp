/*
 * Routes window input to a tree of controls under one root and draws that tree each frame. Window
 * signals feed the pointer, key, char and touch handlers. The pointer picks the pointed control
 * through hit tests and a stack of mouse captures, keyboard keys go to registered listeners, and
 * touches become drag and pinch gestures. Two periodic mainframe tasks run the control timers and
 * the drawing pass. init must come before input and drawing, and shutdown undoes its connections
 * and tasks; controls report attach and detach so that listeners, captures, focus and timers drop
 * them.
 */
#include "UI/ui.h"

#include "UI/control.h"
#include "UI/rootcontrol.h"
#include "UI/uicursor.h"

#include "window/cursor.h"
#include "window/window.h"

#include "Art/artist.h"
#include "sprite/sprite.h"

#include "skin/skin.h"
#include "skin/skinreaders.h"

#include "res/res.h"

#include "mainframe/config.h"
#include "mainframe/mainframe.h"
#include "mainframe/selectors.h"

#include "base/log.h"
#include "base/platform.h"

#include <algorithm>
#include <cmath>

namespace vek {

namespace {

// Program clock in milliseconds, kept 64-bit so that differences taken from it do not wrap.
std::int64_t ui_now_ms()
{
    return static_cast<std::int64_t>(api::time_ms());
}

// True when the global config's control setting holds the mouse value; touch_control below checks
// for the touch value in the same way.
bool mouse_control()
{
    return global_config().get(config_control.name()) == config_control_mouse.value();
}

bool touch_control()
{
    return global_config().get(config_control.name()) == config_control_touch.value();
}

// The process's first drawing pass clears the whole frame.
bool g_first_frame_cleared = false;

const Color k_black(0, 0, 0, 1);
// Half-white square drawn under each touch under touch control.
const Color k_touch_mark(1, 1, 1, 0.5f);

// Mouse buttons are the keys below this one.
constexpr int k_first_keyboard_key = 7;

} // namespace

// A UI made this way has no window, artist or root; only the cursor host and an empty window
// cursor are set up.
UI::UI() : Service("ui"), m_cursor_host(new Sprite), m_window_cursor(ResID()) {}

UI::UI(const SkinPath& node, SharedPtr<Window> window, Artist* artist)
    : Service("ui"), m_window(std::move(window)), m_artist(artist), m_cursor_host(new Sprite),
      m_window_cursor(ResID())
{
    SkinPath at(node);
    // The hardware-cursor choice is read only under mouse control; under touch control the default
    // stays.
    if (mouse_control())
        read_skin_key(at, StrCache("hw_cursor"), m_hardware_cursor);
    read_skin_key(at, StrCache("dblclick_time"), m_dblclick_time);
    // The root is built here and its skin loaded from the node's root_control key, so the tree
    // exists before init places it.
    m_root = SharedPtr<RootControl>(new RootControl(this));
    SkinKeyScope scope(at, StrCache("root_control"));
    m_root->load_skin(at);
}

UI::~UI()
{
    // A control still being dragged is detached without a drop, unlike in end_drag.
    if (m_dragged)
        m_dragged->detach_self();
    m_dragged = nullptr;
    release_root();
}

// Detaching what hangs from the root asks the UI about the pointed control:
// the root is out of reach first.
void UI::release_root()
{
    m_pointed = nullptr;
    m_focus = nullptr;
    // The tree is torn down when this local leaves scope, by which time m_root is already null.
    SharedPtr<RootControl> root = std::move(m_root);
    m_root = nullptr;
}

void UI::init()
{
    Service::init();
    // The root fills the layout area from the top left and becomes the first key listener, in mode
    // 0, so it is asked for keyboard keys after every later listener.
    if (m_root) {
        m_root->x = 0;
        m_root->y = 0;
        if (m_window) {
            m_root->sx = m_window->layout_size().x;
            m_root->sy = m_window->layout_size().y;
        }
        m_root->set_snaps(XSnap::left, YSnap::top, SSnap::absolute, SSnap::absolute);
        add_key_listener(m_root.get(), 0);
    }
    if (m_window) {
        Window& w = *m_window;
        // Input arrives deferred, so the handlers run from the mainframe's task queue and not
        // inside the window's callback; layout and expose below are connected directly.
        w.m_on_pointer_move.connect_deferred([this](Vector2<float> p) { on_pointer_move(p); }, this);
        w.m_on_scroll.connect_deferred([this](int delta) { on_scroll(delta); }, this);
        w.m_on_pointer_leave.connect_deferred([this] { on_pointer_leave(); }, this);
        w.m_on_pointer_enter.connect_deferred([this] { on_pointer_enter(); }, this);
        w.m_on_key.connect_deferred([this](Key key, KeyState state) { on_key(key, state); }, this);
        w.m_on_char.connect_deferred([this](unsigned char ch) { on_char(ch); }, this);
        w.m_on_pointer_down.connect_deferred([this](int id, Vector2<float> p) { on_pointer_down(id, p); },
                                             this);
        w.m_on_pointer_up.connect_deferred([this](int id, Vector2<float>) { on_pointer_up(id); }, this);
        w.m_on_pointer_cancel.connect_deferred([this](int id) { on_pointer_up(id); }, this);
        w.m_on_layout_changed.connect([this] { on_layout_changed(); }, this);
        w.m_on_exposed.connect([this] { repaint(); }, this);
    }
    // Both clocks start now, so the first timer pass and the first frame time measure from init.
    m_timer_time = ui_now_ms();
    m_draw_time = m_timer_time;
    m_frame_time = 0;
    if (Mainframe* mainframe = Mainframe::instance()) {
        // The timer and drawing passes run as two periodic tasks, and their handles let shutdown
        // remove them.
        m_timer_task = mainframe->add_task([this] { timer_pass(); }, 10, TASK_PERIODIC);
        m_draw_task = mainframe->add_task([this] { draw_pass(); }, 10, TASK_PERIODIC);
    }
    // shutdown does nothing unless this flag is set, so a second shutdown returns at once.
    m_started = true;
}

void UI::shutdown()
{
    if (!m_started)
        return;
    m_started = false;
    if (Mainframe* mainframe = Mainframe::instance()) {
        // The still state is cleared, as draw_pass does on each frame, before the draw task is
        // removed.
        mainframe->set_still(false);
        // Input already posted runs now, while the UI still stands.
        mainframe->remove_tasks(this);
        mainframe->remove_tasks(m_draw_task);
        mainframe->remove_tasks(m_timer_task);
    }
    // A drag in progress is dropped on the pointed control, and focus and pointed get their leave
    // callbacks, all before the root goes.
    end_drag();
    set_focus(nullptr);
    set_pointed(nullptr);
    if (m_root)
        remove_key_listener(m_root.get());
    release_root();
    // Every connection init made to the window is cut, matched signal by signal.
    if (m_window) {
        Window& w = *m_window;
        w.m_on_pointer_move.disconnect(this);
        w.m_on_scroll.disconnect(this);
        w.m_on_pointer_leave.disconnect(this);
        w.m_on_pointer_enter.disconnect(this);
        w.m_on_key.disconnect(this);
        w.m_on_char.disconnect(this);
        w.m_on_pointer_down.disconnect(this);
        w.m_on_pointer_up.disconnect(this);
        w.m_on_pointer_cancel.disconnect(this);
        w.m_on_layout_changed.disconnect(this);
        w.m_on_exposed.disconnect(this);
    }
}

// --- Points.

Vector2<int> UI::to_local(const Control* control, const Vector2<int>& point) const
{
    Vector2<int> local = point;
    control->screen_to_local(local);
    return local;
}

// The root has no parent: its space is the window's.
Vector2<int> UI::to_parent(const Control* control, const Vector2<int>& point) const
{
    Vector2<int> local = point;
    // hit_test takes points in the space of the control's parent, so capture tests convert through
    // here.
    if (const Control* parent = control->parent())
        parent->screen_to_local(local);
    return local;
}

Control* UI::hit_test(const Vector2<int>& point)
{
    // Null once the root is gone, as it is after shutdown.
    return m_root ? m_root->hit_test(point) : nullptr;
}

// --- Pointed control.

void UI::update_pointed()
{
    Control* target = nullptr;
    // With no capture the whole tree is tested. An exclusive capture (mode 1 or more) on top of
    // the stack takes the pointer outright. A mode-0 capture limits the test to the capturer's
    // subtree and falls back to the capturer itself when nothing in that subtree is hit.
    if (m_captures.empty()) {
        target = hit_test(m_pointer);
    } else if (m_captures.back().second >= 1) {
        target = m_captures.back().first;
    } else {
        Control* top = m_captures.back().first;
        target = top->hit_test(to_parent(top, m_pointer));
        if (!target)
            target = top;
    }
    set_pointed(target);
}

void UI::set_pointed(Control* control)
{
    if (control == m_pointed)
        return;
    // Any change of pointed control breaks a double click in progress, so both presses must land
    // on one control.
    reset_double_click();
    if (m_pointed)
        m_pointed->on_unpoint();
    m_pointed = control;
    if (control)
        control->on_point();
    // Listeners such as tooltips see the new control after on_unpoint and on_point have run, and
    // the cursor follows last.
    pointed_changed.emit(m_pointed);
    update_cursor();
}

// --- Cursor.

void UI::update_cursor()
{
    // The root's cursor stands in when nothing is pointed.
    const Control* c = m_pointed ? m_pointed : m_root.get();
    // Under touch control the window always shows the system arrow, and only a software cursor can
    // follow the control.
    if (touch_control()) {
        if (m_window)
            m_window->set_cursor(system_arrow_cursor());
        set_software_cursor(m_cursor_shown && !m_hardware_cursor && c ? c->effective_software_cursor() : nullptr);
        return;
    }
    // The control's hardware cursor is used only when the cursor is shown and the hardware cursor
    // is chosen; otherwise the window gets an empty id.
    const bool hardware = m_cursor_shown && m_hardware_cursor;
    if (hardware && c)
        m_window_cursor = c->effective_hardware_cursor();
    else
        m_window_cursor = ResHandle<Cursor>(ResID());
    // The window reads a null cursor as the arrow: "empty.cur" hides it.
    if (m_window_cursor.id().empty())
        m_window_cursor = ResHandle<Cursor>(ResID("empty.cur", 0));
    if (m_window)
        m_window->set_cursor(load_cursor(m_window_cursor));
    // A software cursor is shown only when the cursor is shown and the window is not drawing it.
    if (!m_cursor_shown)
        set_software_cursor(nullptr);
    else if (!hardware)
        set_software_cursor(c ? c->effective_software_cursor() : nullptr);
}

void UI::set_software_cursor(const SharedPtr<Sprite>& sprite)
{
    // The same sprite is left in place, so repeated updates do not add it again. Because the old
    // sprite is removed before a new one is added, the host holds at most one cursor sprite
    // through this method.
    if (sprite == m_cursor_sprite)
        return;
    if (m_cursor_sprite)
        m_cursor_host->remove_child(m_cursor_sprite.get());
    m_cursor_sprite = sprite;
    if (m_cursor_sprite)
        m_cursor_host->add_child(m_cursor_sprite);
}

void UI::set_hardware_cursor(bool on)
{
    // Ignored under touch control, which matches the constructor reading this setting only under
    // mouse control.
    if (!mouse_control() || on == m_hardware_cursor)
        return;
    m_hardware_cursor = on;
    update_cursor();
}

void UI::set_cursor_shown(bool shown)
{
    if (shown == m_cursor_shown)
        return;
    m_cursor_shown = shown;
    update_cursor();
}

void UI::reset_double_click()
{
    // Clears the record of the last press, so the next press counts as a first press.
    m_last_press_time = 0;
    m_last_press_key = static_cast<Key>(0);
}

// --- Input.

void UI::on_pointer_move(const Vector2<float>& position)
{
    const Vector2<int> p = round_half_away(position);
    // Under touch control the move first becomes touch motion and then goes on to the normal
    // pointer handling.
    if (touch_control())
        touch_pointer_move(p);
    m_pointer = p;
    // Any pointer move cancels a pending double click.
    reset_double_click();
    // The dragged control keeps the offset from the pointer that it had when the drag began.
    if (m_dragged)
        m_dragged->set_position(Vector2<int>(m_drag_offset.x + p.x, m_drag_offset.y + p.y));
    // The control pointed before this move hears it in its own coordinates, even if the pointer
    // has left it.
    if (m_pointed)
        m_pointed->on_mouse_move(to_local(m_pointed, p));
    // Under an exclusive capture the pointed control cannot change, so the hit test is skipped.
    if (!m_captures.empty() && m_captures.back().second >= 1)
        return;
    Control* const before = m_pointed;
    update_pointed();
    // A newly pointed control also hears this move, in its own coordinates; the old one already
    // heard it above.
    if (m_pointed && m_pointed != before)
        m_pointed->on_mouse_move(to_local(m_pointed, p));
}

void UI::on_pointer_leave()
{
    // Leaving or entering the window leaves the pointed control alone while a control holds the
    // pointer exclusively.
    if (!exclusive_capture())
        set_pointed(nullptr);
}

void UI::on_pointer_enter()
{
    if (!exclusive_capture())
        update_pointed();
}

void UI::on_scroll(int delta)
{
    if (m_pointed)
        m_pointed->on_mouse_wheel(delta);
}

void UI::on_key(Key key, KeyState state)
{
    // Under touch control, mouse buttons other than the left one become touches and go no further,
    // because touch_key returns false for them.
    if (touch_control() && !touch_key(key, state))
        return;
    // key_event sees every key that gets this far, before any control does.
    key_event.emit(key, state);
    // Keyboard keys go to the key listeners. Mouse buttons go only to the pointed control, and
    // only when it is shown and enabled.
    if (static_cast<int>(key) >= k_first_keyboard_key) {
        broadcast([key, state](Control* control) { return control->on_key(key, state); });
        return;
    }
    if (m_pointed && m_pointed->is_shown() && m_pointed->is_enabled()) {
        if (state != state_down) {
            m_pointed->on_key(key, state);
        } else {
            const std::int64_t now = ui_now_ms();
            // A second press of the same button within m_dblclick_time milliseconds becomes a
            // double click and clears the record, so a third press is a plain one. With 300,
            // presses at 1000 and 1250 give down and then double click, and a press at 1400 gives
            // down.
            if (key == m_last_press_key && now <= m_last_press_time + m_dblclick_time) {
                reset_double_click();
                m_pointed->on_key(key, state_double_click);
            } else {
                m_last_press_time = now;
                m_last_press_key = key;
                m_pointed->on_key(key, state_down);
            }
        }
    }
    // Releasing the left button ends a drag after the pointed control has heard the release, so
    // the drop lands on the control under the pointer.
    if (m_dragged && key == key_mouse_left && state == state_up)
        end_drag();
}

void UI::on_pointer_down(int id, const Vector2<float>& position)
{
    touch_down(id, round_half_away(position));
}

void UI::on_pointer_up(int id)
{
    // A cancelled touch is handled as a lift through the connection init made.
    touch_up(id);
}

void UI::on_char(unsigned char ch)
{
    // Characters go to the key listeners, like keyboard keys.
    broadcast([ch](Control* control) { return control->on_char(ch); });
}

void UI::on_layout_changed()
{
    // The root follows the window's layout size, then the cursor is updated and a repaint
    // requested.
    if (m_root && m_window)
        m_root->set_size(m_window->layout_size());
    update_cursor();
    repaint();
}

void UI::repaint()
{
    if (m_artist)
        m_artist->request_repaint();
}

// Hands an event to the key listeners from the latest added back to the first, skipping disabled
// or hidden ones, until one returns true. The root, added first at init, is asked last.
template <class F>
void UI::broadcast(F deliver)
{
    // Handlers add and remove listeners, and may run nested loops that
    // broadcast again: each level walks its own copy.
    if (static_cast<int>(m_broadcasts.size()) <= m_broadcast_depth)
        m_broadcasts.emplace_back();
    std::vector<Listener>& walk = m_broadcasts[static_cast<std::size_t>(m_broadcast_depth)];
    walk.assign(m_listeners.begin(), m_listeners.end());
    // A changed version means listeners were added or removed during the walk. Each remaining copy
    // is then checked against the live list by serial, so a removed control is skipped, and so is
    // one removed and added again under a new serial.
    const std::uint64_t version = m_listener_version;
    ++m_broadcast_depth;
    // The depth drops again on every way out, including the early return when a control takes the
    // event.
    struct Leave {
        int& depth;
        ~Leave() { --depth; }
    } leave{m_broadcast_depth};
    for (std::size_t i = walk.size(); i-- > 0;) {
        const Listener entry = walk[i];
        if (m_listener_version != version) {
            const bool live = std::any_of(m_listeners.begin(), m_listeners.end(),
                                          [&entry](const Listener& l) { return l.serial == entry.serial; });
            if (!live)
                continue;
        }
        if (!entry.control->is_enabled() || !entry.control->is_shown())
            continue;
        if (deliver(entry.control))
            return;
    }
}

// --- Focus.

void UI::set_focus(Control* control)
{
    // The old control's on_unfocus runs while it is still m_focus; the new control's on_focus runs
    // after the field is set.
    if (control == m_focus)
        return;
    if (m_focus)
        m_focus->on_unfocus();
    m_focus = control;
    if (control)
        control->on_focus();
}

// --- Mouse capture.

bool UI::exclusive_capture() const
{
    // An exclusive entry anywhere in the stack counts, not only one on top.
    return std::any_of(m_captures.begin(), m_captures.end(), [](const auto& e) { return e.second >= 1; });
}

void UI::capture_mouse(Control* control, int mode)
{
    // The window grabs the pointer only for the first exclusive capture, and release_mouse gives
    // it back only when the last exclusive capture goes.
    if (mode >= 1 && !exclusive_capture() && m_window)
        m_window->capture_pointer();
    m_captures.emplace_back(control, mode);
    update_pointed();
}

void UI::release_mouse(Control* control)
{
    // The latest capture of that control is removed, so nested captures by one control unwind one
    // at a time. std::next(found).base() is the forward iterator to the same element.
    const auto found = std::find_if(m_captures.rbegin(), m_captures.rend(),
                                    [control](const auto& e) { return e.first == control; });
    if (found == m_captures.rend()) {
        report_assertion("engine/UI/ui", __LINE__, "Control have not mouse capture.");
        return;
    }
    const bool was_exclusive = exclusive_capture();
    m_captures.erase(std::next(found).base());
    update_pointed();
    if (was_exclusive && !exclusive_capture() && m_window)
        m_window->release_pointer();
}

// --- Key listeners.

bool UI::text_input_requested() const
{
    return std::any_of(m_listeners.begin(), m_listeners.end(), [](const Listener& l) { return l.mode == 1; });
}

void UI::add_key_listener(Control* control, int mode)
{
    // The window's text input turns on with the first mode-1 listener and off when the last mode-1
    // listener is removed.
    if (mode == 1 && !text_input_requested() && m_window)
        m_window->set_text_input(true);
    // Every registration gets a new serial and bumps the version, which is how broadcast detects
    // changes made during a walk.
    m_listeners.push_back(Listener{control, mode, ++m_listener_serial});
    ++m_listener_version;
}

void UI::remove_key_listener(Control* control)
{
    // Only the latest registration of the control is removed.
    const auto found = std::find_if(m_listeners.rbegin(), m_listeners.rend(),
                                    [control](const Listener& l) { return l.control == control; });
    if (found == m_listeners.rend())
        return;
    const int mode = found->mode;
    m_listeners.erase(std::next(found).base());
    ++m_listener_version;
    if (mode == 1 && !text_input_requested() && m_window)
        m_window->set_text_input(false);
}

void UI::request_text_input(Control* control)
{
    // Turns text input on again for a control registered in mode 1; any other control leaves it
    // unchanged.
    for (const Listener& listener : m_listeners)
        if (listener.control == control && listener.mode == 1 && m_window)
            m_window->set_text_input(true);
}

// --- The tree.

void UI::control_attached(Control* control)
{
    // Only a child attached straight under the pointed control, while the pointer is inside the
    // window, takes the pointer at once without waiting for the next move.
    if (!m_pointed || !m_window || !m_window->is_pointer_inside())
        return;
    if (control->parent() != m_pointed)
        return;
    if (Control* hit = m_pointed->hit_test(to_parent(m_pointed, m_pointer)))
        set_pointed(hit);
}

void UI::control_detached(Control* control)
{
    // Every registration of the control goes, and the version changes only if at least one was
    // found.
    const auto listeners_end = std::remove_if(m_listeners.begin(), m_listeners.end(),
                                              [control](const Listener& l) { return l.control == control; });
    if (listeners_end != m_listeners.end()) {
        m_listeners.erase(listeners_end, m_listeners.end());
        ++m_listener_version;
    }
    // All of the control's entries are dropped from the capture stack.
    m_captures.erase(std::remove_if(m_captures.begin(), m_captures.end(),
                                    [control](const auto& e) { return e.first == control; }),
                     m_captures.end());
    if (m_pointed == control)
        update_pointed();
    // Focus is cleared without calling on_unfocus on the leaving control.
    if (m_focus == control)
        m_focus = nullptr;
    // Timers are only marked here; the outermost timer pass erases them.
    kill_timers(control);
}

// --- Timers.

void UI::create_timer(Control* control, int period_ms, TimerCallback callback)
{
    // A null control, a null callback or a negative period is reported and dropped. A period of
    // zero makes a timer that fires on every pass.
    if (!control || !callback || period_ms < 0) {
        report_assertion("engine/UI/ui", __LINE__, "Invalid timer. Ignored.");
        return;
    }
    // born holds the number of passes counted so far. A timer made during a pass has born equal to
    // that pass, so it waits for the next one.
    m_timers.emplace(control, Timer{period_ms, ui_now_ms() - m_timer_time, std::move(callback), false, m_timer_passes});
}

void UI::kill_timers(Control* control)
{
    const auto range = m_timers.equal_range(control);
    // Marked rather than erased, so that a pass walking the map keeps valid iterators.
    for (auto it = range.first; it != range.second; ++it)
        it->second.cancelled = true;
}

void UI::timer_pass()
{
    const std::int64_t now = ui_now_ms();
    // d is the time since the previous pass, shared by every timer in this pass.
    const std::int64_t d = now - m_timer_time;
    // Counted before any callback runs: a nested pass measures from here.
    m_timer_time = now;
    const std::uint64_t pass = ++m_timer_passes;
    ++m_timer_depth;
    for (auto& entry : m_timers) {
        Timer& timer = entry.second;
        if (timer.cancelled || timer.born >= pass)
            continue;
        // A zero-period timer gets its total elapsed time on every pass and stops when its
        // callback returns false.
        if (timer.period == 0) {
            timer.elapsed += d;
            if (!timer.callback(static_cast<int>(timer.elapsed)))
                timer.cancelled = true;
            continue;
        }
        // Other timers advance in slices that end on period boundaries and fire once per boundary
        // crossed. With period 100, elapsed 250 and d 120, the first slice of 50 reaches 300 and
        // fires, and the remaining 70 leave elapsed at 370 without a call.
        std::int64_t remaining = d;
        while (remaining > 0 && !timer.cancelled) {
            const std::int64_t step = timer.period - timer.elapsed % timer.period;
            const std::int64_t taken = std::min(step, remaining);
            timer.elapsed += taken;
            remaining -= taken;
            // After a long pause the callback fires once for each period missed, and a false
            // return stops the rest.
            if (taken == step && !timer.callback(static_cast<int>(timer.elapsed)))
                timer.cancelled = true;
        }
    }
    // Nested passes leave cancelled timers in place; only the outermost pass erases them, once no
    // walk is running.
    if (--m_timer_depth > 0)
        return;
    for (auto it = m_timers.begin(); it != m_timers.end();)
        it = it->second.cancelled ? m_timers.erase(it) : std::next(it);
}

// --- Touches.

Vector2<int> UI::window_pointer() const
{
    // Without a window, the last pointer position seen stands in.
    return m_window ? m_window->pointer_position() : m_pointer;
}

void UI::touch_down(int id, const Vector2<int>& position)
{
    // A new touch starts unmoved, with its start and current position both at the given point; an
    // id that is already down is restarted.
    m_touches[id] = Touch{position, position, false};
}

void UI::touch_up(int id)
{
    m_touches.erase(id);
    // Lifting any touch ends a running gesture, and the pointed control is told which kind it was.
    if (m_gesture == 0)
        return;
    const int gesture = m_gesture;
    m_gesture = 0;
    if (m_pointed)
        m_pointed->gesture_end(gesture);
}

void UI::touch_moved(int id, const Vector2<int>& p)
{
    // A gesture can start only while none is running: a touch that moves at least
    // m_gesture_threshold from where it went down starts one, and dx 6 with dy 8 reaches a
    // threshold of 10 exactly. The kind is 1 with one touch held, 2 with two, and 0 otherwise.
    if (m_gesture == 0 && m_pointed) {
        Touch& touch = m_touches[id];
        const std::int64_t dx = std::int64_t(p.x) - touch.start.x;
        const std::int64_t dy = std::int64_t(p.y) - touch.start.y;
        const std::int64_t threshold = m_gesture_threshold;
        // Each touch gets one try, because moved stays set even when the control declines the
        // gesture.
        if (!touch.moved && dx * dx + dy * dy >= threshold * threshold) {
            touch.moved = true;
            const std::size_t held = m_touches.size();
            const int kind = held == 2 ? 2 : held == 1 ? 1 : 0;
            if (m_pointed->gesture_begin(kind))
                m_gesture = kind;
        }
    }
    // A one-touch gesture reports each move as the change from the touch's last position.
    if (m_gesture == 1) {
        Touch& touch = m_touches[id];
        const Vector2<int> old = touch.current;
        touch.current = p;
        if (m_pointed)
            m_pointed->gesture_drag(Vector2<int>(p.x - old.x, p.y - old.y));
        return;
    }
    // Without a pinch, or with fewer than two touches, the position is only recorded.
    if (m_gesture != 2 || m_touches.size() < 2) {
        m_touches[id].current = p;
        return;
    }
    Touch& moved = m_touches[id];
    // A pinch compares the first two touches by id, read before and after the moved touch is
    // updated; the moved touch may be either of them.
    const Touch& a = m_touches.begin()->second;
    const Touch& b = std::next(m_touches.begin())->second;
    const Vector2<int> a0 = a.current;
    const Vector2<int> b0 = b.current;
    moved.current = p;
    const Vector2<int> a1 = a.current;
    const Vector2<int> b1 = b.current;
    if (!m_pointed)
        return;
    // Example: a at (0,0) and b moving from (10,0) to (20,0) give centres (5,0) and (10,0), a
    // shift of (5,0), scale 2 and angle 0. The centres use integer halves.
    const Vector2<int> old_centre((a0.x + b0.x) / 2, (a0.y + b0.y) / 2);
    const Vector2<int> new_centre((a1.x + b1.x) / 2, (a1.y + b1.y) / 2);
    const float old_dx = float(b0.x - a0.x), old_dy = float(b0.y - a0.y);
    const float new_dx = float(b1.x - a1.x), new_dy = float(b1.y - a1.y);
    const float old_length = std::sqrt(old_dx * old_dx + old_dy * old_dy);
    const float new_length = std::sqrt(new_dx * new_dx + new_dy * new_dy);
    // Two touches on one spot have no span to compare with.
    const float scale = old_length == 0.0f ? 1.0f : new_length / old_length;
    const float angle = std::atan2(new_dy, new_dx) - std::atan2(old_dy, old_dx);
    // The old centre goes to the control in its own coordinates; the centre shift and the angle
    // change in radians are passed as they are.
    m_pointed->gesture_pinch(to_local(m_pointed, old_centre),
                             Vector2<int>(new_centre.x - old_centre.x, new_centre.y - old_centre.y), scale, angle);
}

bool UI::touch_key(Key key, KeyState state)
{
    // Mouse emulation of touches: the left button is touch 1 and the right button touch 2, both at
    // the window's pointer. The left button and keyboard keys go on to normal handling, and any
    // other button stops here.
    if (key == key_mouse_left) {
        if (state == state_down)
            touch_down(1, window_pointer());
        else if (state == state_up)
            touch_up(1);
        return true;
    }
    if (static_cast<int>(key) >= k_first_keyboard_key)
        return true;
    if (key == key_mouse_right) {
        if (state == state_down)
            touch_down(2, window_pointer());
        else if (state == state_up)
            touch_up(2);
    }
    return false;
}

void UI::touch_pointer_move(const Vector2<int>& p)
{
    const auto first = m_touches.find(1);
    if (first == m_touches.end())
        return;
    // With Ctrl held and two or more touches, every touch moves by the offset that brings touch 1
    // to the pointer, so the touches keep their spacing; otherwise the pointer moves touch 1
    // alone.
    if (!key_is_down(key_control) || m_touches.size() < 2) {
        touch_moved(1, p);
        return;
    }
    const Vector2<int> c1 = first->second.current;
    // By id: a gesture's hooks may change the touches under the walk.
    for (auto it = m_touches.begin(); it != m_touches.end();) {
        const int id = it->first;
        const Vector2<int> current = it->second.current;
        touch_moved(id, Vector2<int>(p.x + current.x - c1.x, p.y + current.y - c1.y));
        it = m_touches.upper_bound(id);
    }
}

// --- Drawing.

void UI::reset_first_frame()
{
    // The next draw_background clears the whole frame again.
    g_first_frame_cleared = false;
}

void UI::draw_pass()
{
    // While m_drawing is off the pass does nothing, including measuring the frame time.
    if (!m_drawing)
        return;
    const std::int64_t now = ui_now_ms();
    // m_frame_time is the time since the previous pass that got this far, whether or not that pass
    // drew.
    m_frame_time = static_cast<int>(now - m_draw_time);
    m_draw_time = now;
    Mainframe* mainframe = Mainframe::instance();
    // The still state is cleared first, so it stays cleared when a return below skips the frame.
    if (mainframe)
        mainframe->set_still(false);
    // Nothing is drawn without a root or an artist, or while the window is hidden.
    if (!m_root || !m_artist || (m_window && !m_window->is_visible()))
        return;
    // Read before the scene starts, so the end can tell whether this frame changed the count.
    const int unchanged = m_artist->unchanged_frames();
    if (!m_artist->begin_scene())
        return;
    // With proportional sizing the tree is clipped to the window's base size, so controls do not
    // paint into the bars.
    const bool scissor = m_window && m_window->user_sizing() == Window::proportional;
    if (m_window)
        draw_background();
    if (scissor)
        m_artist->push_scissor(m_window->base_size());
    draw_tree(m_root.get(), *m_artist);
    if (scissor)
        m_artist->pop_scissor();
    // The cursor comes after the tree, so it is drawn over it. Touch marks come after that, each a
    // 32 by 32 square centred on a touch.
    draw_cursor();
    if (touch_control())
        for (const auto& entry : m_touches) {
            const Vector2<int>& at = entry.second.current;
            m_artist->fill_rect_int(RectI(at.x - 16, at.y - 16, 32, 32), k_touch_mark);
        }
    m_artist->end_scene();
    // Nothing presented: the loop may wait for what is due.
    if (mainframe)
        mainframe->set_still(m_artist->unchanged_frames() != unchanged);
}

// Black over what the layout area leaves of the frame; each bar reaches 2
// pixels into the layout area and past the frame's edge.
void UI::draw_background()
{
    // The first pass in the process clears the whole frame, and reset_first_frame arms this again.
    if (!g_first_frame_cleared) {
        m_artist->clear(k_black);
        g_first_frame_cleared = true;
        return;
    }
    const RectF r = m_artist->viewport_rect();
    const float bx = static_cast<float>(m_window->base_size().x);
    const float by = static_cast<float>(m_window->base_size().y);
    // The viewport matches the layout area on an axis when its origin is within 0.1 of zero and
    // its extent within 0.1 of the base size.
    const bool fits_x = std::fabs(r.x) < 0.1f && std::fabs(r.width - bx) < 0.1f;
    const bool fits_y = std::fabs(r.y) < 0.1f && std::fabs(r.height - by) < 0.1f;
    if (fits_x && fits_y)
        return;
    if (fits_x) {
        m_artist->reset_state();
        // Example: r.y of -50, r.height of 700 and a base height of 600 give a top bar from -52
        // down to 2 and a bottom bar from 598 to 652.
        m_artist->fill_rect(RectF(r.x - 2, r.y - 2, r.width + 4, -r.y + 4), k_black);
        m_artist->fill_rect(RectF(-2, by - 2, r.width + 4, r.height + r.y - by + 4), k_black);
    } else if (fits_y) {
        m_artist->reset_state();
        // The same on the other axis: when the heights match, the bars go on the left and right.
        m_artist->fill_rect(RectF(r.x - 2, r.y - 2, -r.x + 4, r.height + 4), k_black);
        m_artist->fill_rect(RectF(bx - 2, -2, r.width + r.x - bx + 4, r.height + 4), k_black);
    } else {
        // When neither axis matches, the whole frame is cleared instead of drawing bars.
        m_artist->clear(k_black);
    }
}

// The software cursor at the pointer, then the host that holds it.
void UI::draw_cursor()
{
    if (m_cursor_sprite) {
        // Hidden whenever the window draws the cursor or nothing is pointed. Under touch control
        // it shows only while the left button is down with the pointer inside the window.
        bool shown = !m_hardware_cursor && m_pointed;
        if (shown && touch_control())
            shown = m_window && m_window->is_pointer_inside() && key_is_down(key_mouse_left);
        if (shown) {
            unsigned mask = 0;
            unsigned flags = 0;
            // The pointed control's view flags set the cursor sprite's state bits.
            m_pointed->view_flags(m_cursor_sprite.get(), mask, flags);
            m_cursor_sprite->set_state_bits(static_cast<int>(mask), static_cast<int>(flags));
            m_cursor_sprite->set_position_int(m_pointer);
        }
        m_cursor_sprite->set_hidden(!shown);
    }
    SpriteTick tick;
    // The host is ticked with the UI timer clock, in milliseconds cut to int.
    tick.parameter = -1;
    tick.value = static_cast<int>(m_timer_time);
    m_cursor_host->tick(tick);
    m_cursor_host->draw(*m_artist);
}

// --- Drag and drop.

void UI::start_drag(SharedPtr<Control> control, const Vector2<int>& offset)
{
    // A drag already running is dropped first, even when the new control is null or there is no
    // root.
    end_drag();
    if (!control || !m_root)
        return;
    m_dragged = std::move(control);
    m_drag_offset = offset;
    // The dragged control floats topmost at offset plus pointer, pinned from the top left with
    // absolute size, and on_pointer_move then moves it by the same offset.
    m_dragged->set_transparency(Control::Transparency::full);
    m_dragged->z_snap = ZSnap::topmost;
    m_dragged->x = offset.x + m_pointer.x;
    m_dragged->y = offset.y + m_pointer.y;
    m_dragged->set_snaps(XSnap::left, YSnap::top, SSnap::absolute, SSnap::absolute);
    m_root->attach(m_dragged.get());
}

void UI::end_drag()
{
    if (!m_dragged)
        return;
    // Kept alive through the drop and the detach.
    SharedPtr<Control> dragged = m_dragged;
    // The pointed control receives the drop before the dragged control leaves the tree. With
    // nothing pointed, the drag simply ends.
    if (m_pointed)
        m_pointed->on_drop(dragged);
    dragged->detach_self();
    m_dragged = nullptr;
}

// --- Start and stop.

UI* init_ui_service(const SkinPath& node, SharedPtr<Window> window, Artist* artist)
{
    // can_start_service is given the res and skin instances; when it refuses, no UI is made and
    // null is returned.
    if (!can_start_service("ui", {{Res::instance(), "res"}, {Skin::instance(), "skin"}}))
        return nullptr;
    UI* ui = new UI(node, std::move(window), artist);
    // The UI is handed to the mainframe in a SharedPtr, and the raw pointer is returned for the
    // later shutdown_ui_service call.
    Mainframe::instance()->register_service(SharedPtr<Service>(ui));
    return ui;
}

void shutdown_ui_service(UI* ui)
{
    if (!ui)
        return;
    // A null pointer is ignored; otherwise the UI is unregistered from the mainframe when one
    // exists.
    if (Mainframe* mainframe = Mainframe::instance())
        mainframe->unregister_service(SharedPtr<Service>(ui));
}

} // namespace vek
