// The platform window on SDL: one native window with an OpenGL surface,
// switched between windowed and full-screen mode, whose events become
// window messages that its handler fans out to the window's signals.
#pragma once

#include "window/window.h"

#include <boost/function.hpp>

#include <string>

union SDL_Event;

namespace vek {

namespace api {

struct NativeCursor;
struct NativeWindow;

// Fields a kind does not use are 0.
struct WindowMessage {
    int kind = 0;
    int a = 0;
    int b = 0;
    int c = 0;
};

enum WindowMessageKind : int {
    message_closed = 1,
    message_activated = 2,
    message_deactivated = 3,
    message_resized = 4,
    message_command = 5,
    message_key = 6,
    message_char = 7,
    message_scroll = 8,
    message_pointer_move = 9,
    message_pointer_enter = 10,
    message_pointer_leave = 11,
    message_pointer_down = 12,
    message_pointer_up = 13,
    message_pointer_cancel = 14,
    message_exposed = 15,
};

using WindowHandler = boost::function<void(const WindowMessage&)>;

// Rectangles are in screen pixels from the top left of the main screen;
// a content rectangle is the client area, a frame one includes the
// borders. Null when the window cannot be made.
NativeWindow* create_window(const WindowHandler& handler, bool fullscreen,
                            const std::string& caption, const Rect<int>& rect,
                            bool rect_is_content);
void set_window_fullscreen(NativeWindow* window, bool on);
void set_window_rect(NativeWindow* window, bool content, const Rect<int>& rect);
// As the window system last told it, without asking it again: kept from
// its configure, exposure and size events and the changes made here.
Rect<int> window_rect(NativeWindow* window, bool content);
// Asks the window system for the content rectangle now and keeps it.
Rect<int> read_window_rect(NativeWindow* window);
Rect<int> screen_rect();
Vector2<int> mouse_position();
Vector2<int> screen_to_client(NativeWindow* window, const Vector2<int>& point);
Vector2<int> mouse_client_position(NativeWindow* window);
bool is_pointer_over_window(NativeWindow* window);
// Posts enter or leave when the pointer crossed the client area's edge
// since the last poll, and shows or hides the cursor over it.
void poll_window_pointer(NativeWindow* window);
bool is_window_pointed(NativeWindow* window);
void set_capture_window(NativeWindow* window);
void show_window(NativeWindow* window, bool visible);
bool is_window_visible(NativeWindow* window);
// Posts the closed message, then the window and its handler are gone.
void close_window(NativeWindow* window);
// Null hides the system cursor over the client area.
void set_window_cursor(NativeWindow* window, const NativeCursor* cursor);
void apply_window_cursor(NativeWindow* window);
// The window's messages go nowhere from now on.
void clear_window_handler(NativeWindow* window);
// SDL's id of the window, for events made by hand.
unsigned window_id(NativeWindow* window);

// Hands one event to the window it belongs to; null ends a run of events.
void dispatch_window_event(const SDL_Event* event);

} // namespace api

namespace errors {
VEK_ERROR(WindowFailedToCreate, Window, "window failed to create");
} // namespace errors

class APIWindow : public Window {
public:
    // What the skin node gives.
    struct Settings {
        Vector2<int> size;
        UserSizing user_sizing = flexible;
        bool fullscreen = false;
        std::string caption;
    };

    explicit APIWindow(const Settings& settings);
    // The window's keys under the node, then "fullscreen" and "caption";
    // the caption's macros are expanded, a name standing for itself.
    explicit APIWindow(const SkinPath& node);
    // Takes over a native window made elsewhere: the keys under "window",
    // the native window's caption, windowed at its content rectangle.
    explicit APIWindow(api::NativeWindow* existing);
    ~APIWindow() override;

    void init() override;
    void shutdown() override;

    void set_cursor(Cursor* cursor) override;
    Vector2<int> pointer_position() override;
    // Not available on this platform.
    void set_pointer_position(const Vector2<int>& position) override;
    void capture_pointer() override;
    void release_pointer() override;
    // Text input stays on: characters always come, as on the original
    // platform.
    void set_text_input(bool on) override;
    void show(bool visible) override;
    bool is_visible() override;
    bool is_active() override { return m_active; }
    bool is_pointer_inside() override { return m_pointer_inside; }

    bool is_fullscreen() const { return m_fullscreen; }
    const std::string& caption() const { return m_caption; }
    const Vector2<int>& windowed_position() const { return m_windowed_position; }
    api::NativeWindow* native() const { return m_native; }

    // Equal values do nothing; others go through the mode change.
    void set_fullscreen(bool on);

    void handle_message(const api::WindowMessage& message);

protected:
    void fit_mode() override;
    void apply_mode() override;
    void save_windowed_position() override;

private:
    // Centred on the main screen.
    void center();
    void create();
    void destroy();
    void adopt();
    // Lets go of the native window without closing it.
    void drop();
    void add_poll_task();
    void remove_poll_task();
    void on_resize();
    // Takes the native window's content size and the transform with it;
    // true when the size changed.
    bool take_native_size();
    void poll_pointer();

    api::NativeWindow* m_native = nullptr;
    std::string m_caption;
    bool m_fullscreen = false;
    Vector2<int> m_windowed_position;
    bool m_active = false;
    bool m_pointer_inside = false;
    const void* m_poll_task = nullptr;
    bool m_adopted = false;

    friend void shutdown_window_service(APIWindow* window, bool drop_native);
};

// Checks the Mainframe, the resource and the skin services, then creates,
// registers and initialises the window.
APIWindow* init_api_window_service(const APIWindow::Settings& settings);
APIWindow* init_api_window_service(const SkinPath& node);
APIWindow* init_api_window_service(api::NativeWindow* existing);

// With `drop_native` the native window is let go, not closed, before the
// service is unregistered.
void shutdown_window_service(APIWindow* window, bool drop_native);

} // namespace vek
