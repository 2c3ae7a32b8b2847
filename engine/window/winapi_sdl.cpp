/*
 * Connects the engine's window service to SDL. In the api part, each open window is a NativeWindow
 * found by its SDL window id. The pump hook passes every SDL event to dispatch_window_event, which
 * translates it into WindowMessage values posted synchronously to that window's handler. The other
 * functions create, show, place, size and close windows, poll the pointer and apply cursors.
 * APIWindow owns one NativeWindow, turns its messages into signals, logs mode changes, and keeps
 * m_size at the rectangle the window system reports; the Alt+F toggle command is held back to
 * follow the characters of the same press.
 */
#include "window/winapi_sdl.h"

#include "window/cursor.h"
#include "window/geometry_x11.h"

#include "base/encoding.h"
#include "base/log.h"
#include "base/platform.h"
#include "base/platform_sdl.h"
#include "base/textio.h"
#include "mainframe/appapi.h"
#include "mainframe/application.h"
#include "mainframe/mainframe.h"
#include "res/res.h"
#include "skin/skin.h"
#include "skin/skinreaders.h"
#include "skin/textpreprocessor.h"

#include <SDL.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace vek {

namespace api {

// One record per window from create_window. The caller owns it and ends it with close_window,
// which deletes it; its SDL side may go earlier, through lose_window.
struct NativeWindow {
    // Null once SDL stopped under the window: it is closed as before, only
    // without SDL.
    SDL_Window* sdl = nullptr;
    // Keeps video running while the window is open.
    SdlUse video;
    // Called synchronously by post for every message; a cleared handler drops them.
    WindowHandler handler;
    // 1 in full-screen mode, 0 windowed.
    unsigned style = 0;
    std::string caption;
    // Null hides the system cursor over the client area.
    const NativeCursor* cursor = nullptr;
    // The last result of the inside test in poll_window_pointer. Pointer moves are posted, and
    // cursors applied, only while it is set.
    bool pointed = false;
    // Client position of the last pointer move posted.
    Vector2<int> moved_to{-1, -1};
    bool active = false;
    // The full-screen chord waits for the characters of its key press,
    // which SDL sends as an event of their own.
    bool chord_pending = false;
    // The content rectangle as the window system last gave it, read again
    // on its configure, exposure and size events and after each change made
    // here: the pointer poll runs 100 times a second, and asking the server
    // costs two round trips.
    Rect<int> content;
};

namespace {

// Maps SDL window ids to records. create_window adds entries and lose_window erases them, so
// events for a lost window find nothing.
std::map<Uint32, NativeWindow*>& windows()
{
    static std::map<Uint32, NativeWindow*> s_windows;
    return s_windows;
}

// Reads as pointed over wherever the pointer is; cleared when its window loses SDL.
NativeWindow* g_capture_window = nullptr;

// The meaning of a, b and c depends on the kind: a pointer move carries x and y, and a key carries
// its Key and KeyState.
void post(NativeWindow* window, int kind, int a = 0, int b = 0, int c = 0)
{
    if (window && window->handler)
        window->handler(WindowMessage{kind, a, b, c});
}

NativeWindow* find_window(Uint32 id)
{
    const auto it = windows().find(id);
    return it == windows().end() ? nullptr : it->second;
}

void flush_chord(NativeWindow* window)
{
    // The flag is cleared before posting, so a handler that dispatches again cannot post the same
    // toggle twice.
    if (window && window->chord_pending) {
        window->chord_pending = false;
        post(window, message_command, command_toggle_fullscreen);
    }
}

void flush_chords()
{
    // Copied: a handler may close windows.
    std::vector<NativeWindow*> pending;
    for (const auto& entry : windows())
        if (entry.second->chord_pending)
            pending.push_back(entry.second);
    for (NativeWindow* window : pending)
        flush_chord(window);
}

// Open, and SDL has not stopped under it.
bool live(const NativeWindow* window)
{
    return window && window->sdl;
}

// A window whose SDL side went: SDL's window and what was made for it are
// let go now, while video still runs.
void lose_window(NativeWindow* window)
{
    if (g_capture_window == window)
        g_capture_window = nullptr;
    // The id is read before SDL_DestroyWindow, after which it is gone.
    windows().erase(SDL_GetWindowID(window->sdl));
    SDL_DestroyWindow(window->sdl);
    window->sdl = nullptr;
    window->pointed = false;
    // Frees the system arrow's SDL cursor while video still runs; show_native_cursor makes it
    // again on its next use.
    release_native_cursors();
}

int mouse_button_key(Uint8 button)
{
    switch (button) {
    case SDL_BUTTON_LEFT:
        return key_mouse_left;
    case SDL_BUTTON_RIGHT:
        return key_mouse_right;
    case SDL_BUTTON_MIDDLE:
        return key_mouse_middle;
    // Other buttons give key_none, which translate drops.
    default:
        return key_none;
    }
}

// The characters the original platform gave with these keys, which SDL
// never sends as text.
int control_character(SDL_Keycode sym)
{
    switch (sym) {
    case SDLK_BACKSPACE:
        return 8;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
        return 13;
    case SDLK_TAB:
        return 9;
    case SDLK_ESCAPE:
        return 27;
    default:
        return -1;
    }
}

Key key_of(const SDL_Keysym& keysym)
{
    // A scancode without a Mac code gives -1, which mac_to_key turns into key_none.
    return mac_to_key(scancode_to_mac(keysym.scancode));
}

void post_characters(NativeWindow* window, const char* text)
{
    // Each UTF-8 character becomes one byte of the current locale, and characters the locale
    // cannot encode are dropped. A delete character (127) is posted as backspace (8).
    std::wstring wide;
    utf8_to_wide(text, wide);
    for (const wchar_t c : wide) {
        if (c == 127) {
            post(window, message_char, 8);
            continue;
        }
        char byte = 0;
        if (locale_wide_char_to_byte(c, &byte, nullptr))
            post(window, message_char, static_cast<unsigned char>(byte));
    }
}

void translate_window_event(NativeWindow* window, const SDL_WindowEvent& event)
{
    switch (event.event) {
    // Shown, moved and resized post nothing: only the kept rectangle is refreshed for window_rect
    // and the pointer test.
    case SDL_WINDOWEVENT_SHOWN:
    case SDL_WINDOWEVENT_MOVED:
    case SDL_WINDOWEVENT_RESIZED:
        read_window_rect(window);
        break;
    case SDL_WINDOWEVENT_CLOSE:
        // The window stays open; the program decides.
        post(window, message_command, command_close);
        break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        window->active = true;
        post(window, message_activated);
        break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
        window->active = false;
        post(window, message_deactivated);
        break;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
        read_window_rect(window);
        post(window, message_resized);
        break;
    case SDL_WINDOWEVENT_EXPOSED:
        // A late grant of the size SDL already believes in comes only as an
        // exposure.
        read_window_rect(window);
        post(window, message_exposed);
        break;
    default:
        break;
    }
}

void translate(NativeWindow* window, const SDL_Event& event)
{
    switch (event.type) {
    case SDL_WINDOWEVENT:
        translate_window_event(window, event.window);
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        // A press acts where it happened: some servers (remote desktops,
        // synthetic input) send no motion before it.
        if (window->pointed && (event.button.x != window->moved_to.x || event.button.y != window->moved_to.y)) {
            window->moved_to = {event.button.x, event.button.y};
            post(window, message_pointer_move, event.button.x, event.button.y);
        }
        // Buttons go out as message_key with the mouse Key, down or up; other buttons post only
        // the catch-up move.
        if (const int key = mouse_button_key(event.button.button))
            post(window, message_key, key,
                 event.type == SDL_MOUSEBUTTONDOWN ? state_down : state_up);
        break;
    case SDL_MOUSEWHEEL: {
        float y = static_cast<float>(event.wheel.y);
#if SDL_VERSION_ATLEAST(2, 0, 18)
        y = event.wheel.preciseY;
#endif
        // One wheel notch is 120: y 1 gives 120, and a precise y of 0.5 gives 60, truncated toward
        // zero.
        post(window, message_scroll, static_cast<int>(y * 120.0f));
        break;
    }
    case SDL_MOUSEMOTION:
        if (window->pointed) {
            window->moved_to = {event.motion.x, event.motion.y};
            post(window, message_pointer_move, event.motion.x, event.motion.y);
        }
        break;
    case SDL_KEYDOWN: {
        // For Alt+F this only sets chord_pending. dispatch_window_event posts the toggle after the
        // press's text input, or before the next other event.
        const Key key = key_of(event.key.keysym);
        post(window, message_key, key, state_down);
        const int character = control_character(event.key.keysym.sym);
        if (character >= 0)
            post(window, message_char, character);
        // The press carries the modifiers it was made with: read late (a busy
        // frame, a quick hand), the keyboard may already have let Alt go.
        if (key == key_f && ((event.key.keysym.mod & KMOD_ALT) || key_is_down(key_alt)))
            window->chord_pending = true;
        break;
    }
    case SDL_KEYUP:
        post(window, message_key, key_of(event.key.keysym), state_up);
        break;
    case SDL_TEXTINPUT:
        post_characters(window, event.text.text);
        break;
    default:
        break;
    }
}

Uint32 event_window_id(const SDL_Event& event)
{
    switch (event.type) {
    case SDL_WINDOWEVENT:
        return event.window.windowID;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        return event.button.windowID;
    case SDL_MOUSEWHEEL:
        return event.wheel.windowID;
    case SDL_MOUSEMOTION:
        return event.motion.windowID;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        return event.key.windowID;
    case SDL_TEXTINPUT:
        return event.text.windowID;
    default:
        // Other event types give 0, no window's id, so they only flush chords.
        return 0;
    }
}

// Must run before SDL_CreateWindow, as SDL applies these attributes to windows made afterwards.
// They ask for 8 bits per colour, double buffering, and no depth, stencil or accumulation buffer.
void set_gl_attributes()
{
    // On X11 the visual is chosen when the window is made.
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_ACCUM_RED_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_ACCUM_GREEN_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_ACCUM_BLUE_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_ACCUM_ALPHA_SIZE, 0);
    // The renderer draws with the fixed-function pipeline.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
}

void pump_hook(const SDL_Event* event)
{
    dispatch_window_event(event);
}

struct Installer {
    // Installed by a static object when this unit is initialised.
    Installer() { set_window_event_handler(&pump_hook); }
};

const Installer s_installer;

} // namespace

void dispatch_window_event(const SDL_Event* event)
{
    // A null event flushes any pending chord and does nothing else.
    if (!event) {
        flush_chords();
        return;
    }
    NativeWindow* window = find_window(event_window_id(*event));
    // A chord's characters come next or not at all.
    if (event->type != SDL_TEXTINPUT)
        flush_chords();
    if (!window)
        return;
    translate(window, *event);
    // Example: Alt+F sets the chord on key down, and the following text input posts the 'f'
    // character and then the toggle. A mouse event arriving first would flush the toggle before
    // being translated itself.
    if (event->type == SDL_TEXTINPUT)
        flush_chord(window);
}

NativeWindow* create_window(const WindowHandler& handler, bool fullscreen,
                            const std::string& caption, const Rect<int>& rect,
                            bool rect_is_content)
{
    auto made = std::make_unique<NativeWindow>();
    NativeWindow* window = made.get();
    // Fails without video, and the unique_ptr then frees the record. The callback is how SDL
    // stopping reaches this window: lose_window lets go of its SDL side and leaves the record for
    // close_window.
    if (!window->video.start(sdl_video, [window] { lose_window(window); }))
        return nullptr;
    set_gl_attributes();
    // Made hidden, with at least 1 by 1 pixels: a zero or negative size from the caller becomes 1.
    SDL_Window* sdl = SDL_CreateWindow(caption.c_str(), rect.x, rect.y, rect.width > 0 ? rect.width : 1,
                                       rect.height > 0 ? rect.height : 1,
                                       SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!sdl)
        return nullptr;
    window->sdl = sdl;
    window->handler = handler;
    window->caption = caption;
    window->cursor = arrow_cursor();
    // Registered before showing, so the events that showing causes find the window.
    windows()[SDL_GetWindowID(sdl)] = window;
    // Characters reach the key listeners whatever the UI asks: the root
    // listens for them all the time.
    SDL_StartTextInput();
    // Shown, then made full screen, then placed. set_window_rect skips placement in full screen,
    // and each step reads the rectangle again.
    show_window(window, true);
    set_window_fullscreen(window, fullscreen);
    set_window_rect(window, rect_is_content, rect);
    // Ownership passes to the caller.
    return made.release();
}

void set_window_fullscreen(NativeWindow* window, bool on)
{
    if (!live(window))
        return;
    if (on) {
        // Desktop full screen keeps the display mode and covers the screen; the title is set again
        // on leaving it.
        SDL_SetWindowFullscreen(window->sdl, SDL_WINDOW_FULLSCREEN_DESKTOP);
        window->style = 1;
    } else {
        SDL_SetWindowFullscreen(window->sdl, 0);
        SDL_SetWindowTitle(window->sdl, window->caption.c_str());
        window->style = 0;
    }
    read_window_rect(window);
}

void set_window_rect(NativeWindow* window, bool content, const Rect<int>& rect)
{
    if (!live(window))
        return;
    Rect<int> area = rect;
    if (!content) {
        int top = 0, left = 0, bottom = 0, right = 0;
        SDL_GetWindowBordersSize(window->sdl, &top, &left, &bottom, &right);
        // Example: an outer rect of (100, 100, 820, 630) with borders top 30, left 10, bottom 0
        // and right 10 gives content (110, 130, 800, 600).
        area = {rect.x + left, rect.y + top, rect.width - left - right, rect.height - top - bottom};
    }
    // Full screen covers the display whatever the rectangle.
    if (window->style == 1)
        return;
    SDL_SetWindowSize(window->sdl, area.width > 0 ? area.width : 1, area.height > 0 ? area.height : 1);
    SDL_SetWindowPosition(window->sdl, area.x, area.y);
    read_window_rect(window);
}

Rect<int> read_window_rect(NativeWindow* window)
{
    if (!live(window))
        return {};
    // Written in place: the kept rectangle becomes whatever this read returns.
    Rect<int>& area = window->content;
    // Uses X11's own geometry first; elsewhere, or when that fails, SDL's position and size.
    if (!native_content_rect(window->sdl, area)) {
        SDL_GetWindowPosition(window->sdl, &area.x, &area.y);
        SDL_GetWindowSize(window->sdl, &area.width, &area.height);
    }
    return area;
}

Rect<int> window_rect(NativeWindow* window, bool content)
{
    if (!live(window))
        return {};
    // Taken from the kept rectangle only; the outer rectangle grows it by SDL's borders, each
    // starting at 0.
    Rect<int> area = window->content;
    if (!content) {
        int top = 0, left = 0, bottom = 0, right = 0;
        SDL_GetWindowBordersSize(window->sdl, &top, &left, &bottom, &right);
        area = {area.x - left, area.y - top, area.width + left + right, area.height + top + bottom};
    }
    return area;
}

Rect<int> screen_rect()
{
    SDL_Rect bounds{};
    // Uses display 0 only. Without video or its bounds, the result is the current display mode's
    // size at the origin.
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0 || SDL_GetDisplayBounds(0, &bounds) != 0) {
        DisplayMode mode;
        current_display_mode(mode);
        return {0, 0, mode.width, mode.height};
    }
    return {bounds.x, bounds.y, bounds.w, bounds.h};
}

Vector2<int> mouse_position()
{
    Vector2<int> point;
    // Global screen coordinates, the same frame as the content rectangle.
    SDL_GetGlobalMouseState(&point.x, &point.y);
    return point;
}

Vector2<int> screen_to_client(NativeWindow* window, const Vector2<int>& point)
{
    const Rect<int> area = window_rect(window, true);
    return {point.x - area.x, point.y - area.y};
}

Vector2<int> mouse_client_position(NativeWindow* window)
{
    return screen_to_client(window, mouse_position());
}

bool is_pointer_over_window(NativeWindow* window)
{
    if (!live(window))
        return false;
    if (window == g_capture_window)
        return true;
    if (!is_window_visible(window))
        return false;
    const Rect<int> area = window_rect(window, true);
    const Vector2<int> mouse = mouse_position();
    // Half-open: with content (100, 100, 800, 600), x 899 is inside and x 900 is outside.
    return area.x <= mouse.x && mouse.x < area.x + area.width && area.y <= mouse.y &&
           mouse.y < area.y + area.height;
}

void poll_window_pointer(NativeWindow* window)
{
    if (!live(window))
        return;
    const bool inside = is_pointer_over_window(window);
    // Acts only on a change, so each crossing posts one enter or one leave.
    if (inside == window->pointed)
        return;
    window->pointed = inside;
    if (inside) {
        apply_window_cursor(window);
        post(window, message_pointer_enter);
    } else {
        // SDL's cursor is global, so leaving puts back the shown default cursor that a hidden or
        // set cursor replaced.
        SDL_ShowCursor(SDL_ENABLE);
        SDL_SetCursor(SDL_GetDefaultCursor());
        post(window, message_pointer_leave);
    }
}

bool is_window_pointed(NativeWindow* window)
{
    return window && window->pointed;
}

void set_capture_window(NativeWindow* window)
{
    // A window whose SDL side is gone cannot capture; null releases capture.
    if (window && !window->sdl)
        return;
    g_capture_window = window;
    // Also keeps the button and motion events coming while the pointer is
    // outside; a driver without capture leaves only the inside test.
    SDL_CaptureMouse(window ? SDL_TRUE : SDL_FALSE);
}

void show_window(NativeWindow* window, bool visible)
{
    if (!live(window))
        return;
    if (visible) {
        SDL_ShowWindow(window->sdl);
        // SDL_RaiseWindow also gives the window input focus.
        SDL_RaiseWindow(window->sdl);
    } else {
        SDL_HideWindow(window->sdl);
    }
    read_window_rect(window);
}

bool is_window_visible(NativeWindow* window)
{
    if (!live(window))
        return false;
    const Uint32 flags = SDL_GetWindowFlags(window->sdl);
    return (flags & SDL_WINDOW_SHOWN) != 0 && (flags & (SDL_WINDOW_HIDDEN | SDL_WINDOW_MINIMIZED)) == 0;
}

void close_window(NativeWindow* window)
{
    if (!window)
        return;
    // Posted first, while the handler is set and the SDL window still exists.
    post(window, message_closed);
    if (window->sdl) {
        if (g_capture_window == window)
            set_capture_window(nullptr);
        lose_window(window);
    }
    // Its hold on video goes with it.
    delete window;
}

void set_window_cursor(NativeWindow* window, const NativeCursor* cursor)
{
    // Setting the same cursor again does nothing. A cursor set while the pointer is outside is
    // applied by poll_window_pointer on the next enter.
    if (!window || window->cursor == cursor)
        return;
    window->cursor = cursor;
    if (window->pointed)
        apply_window_cursor(window);
}

void apply_window_cursor(NativeWindow* window)
{
    if (!live(window))
        return;
    if (window->cursor) {
        // Every cursor of this platform is the arrow.
        show_native_cursor(window->cursor);
        SDL_ShowCursor(SDL_ENABLE);
    } else {
        // A null cursor hides the pointer; visibility is global in SDL, and poll_window_pointer
        // shows it again on leave.
        SDL_ShowCursor(SDL_DISABLE);
    }
}

void clear_window_handler(NativeWindow* window)
{
    // Later posts to this window are dropped.
    if (window)
        window->handler.clear();
}

unsigned window_id(NativeWindow* window)
{
    return live(window) ? SDL_GetWindowID(window->sdl) : 0;
}

} // namespace api

namespace {

void write_rect(TStream& stream, const Vector2<int>& position, const Vector2<int>& size)
{
    // Example output: ((560,240), (800,600)).
    stream << "((" << position.x << "," << position.y << "), (" << size.x << "," << size.y << "))";
}

} // namespace

APIWindow::APIWindow(const Settings& settings)
    : Window(settings.size, settings.user_sizing), m_caption(settings.caption),
      m_fullscreen(settings.fullscreen)
{
    // Centred on the display: a 1920 by 1080 screen and an 800 by 600 size give (560, 240).
    center();
}

APIWindow::APIWindow(const SkinPath& node) : Window(node)
{
    static const StrCache k_fullscreen("fullscreen");
    static const StrCache k_caption("caption");
    SkinPath path(node);
    read_skin_key(path, k_fullscreen, m_fullscreen);
    std::string caption;
    read_skin_key(path, k_caption, caption);
    std::wstring expanded;
    // Each macro expands to its own name, and the result is stored as UTF-8.
    preprocess_text(caption, expanded, [](const std::string& name, std::string& value) {
        value = name;
        return true;
    });
    api::wide_to_utf8(expanded, m_caption);
    center();
}

APIWindow::APIWindow(api::NativeWindow* existing) : Window(SkinPath("window"))
{
    m_native = existing;
    m_adopted = true;
    m_fullscreen = false;
    if (existing)
        m_caption = existing->caption;
    // Size and position come from the record's kept content rectangle, and the adopted window
    // starts windowed.
    const Rect<int> area = api::window_rect(existing, true);
    m_size = {area.width, area.height};
    m_windowed_position = {area.x, area.y};
}

void APIWindow::center()
{
    const Rect<int> screen = api::screen_rect();
    m_windowed_position = {(screen.width - m_size.x) / 2, (screen.height - m_size.y) / 2};
}

APIWindow::~APIWindow()
{
    // The native window goes with the object unless shutdown or drop already let it go.
    if (m_native)
        destroy();
}

void APIWindow::init()
{
    Window::init();
    if (m_adopted)
        adopt();
    else
        create();
    // After create no poll has run yet, so this stays false until the first enter; adopt polls
    // once first.
    m_pointer_inside = api::is_window_pointed(m_native);
}

void APIWindow::shutdown()
{
    if (m_native)
        destroy();
}

void APIWindow::set_cursor(Cursor* cursor)
{
    // No Cursor means the arrow; a Cursor with a null handle hides the pointer.
    api::set_window_cursor(m_native, cursor ? cursor->m_handle : api::arrow_cursor());
}

Vector2<int> APIWindow::pointer_position()
{
    return round_half_away(client_to_layout(api::mouse_client_position(m_native)));
}

void APIWindow::set_pointer_position(const Vector2<int>&)
{
    report_assertion("engine/window/winapi_sdl", __LINE__, "Unimplemented code reached.");
}

void APIWindow::capture_pointer()
{
    api::set_capture_window(m_native);
}

void APIWindow::release_pointer()
{
    api::set_capture_window(nullptr);
}

// SDL's text input stays on (see api::create_window).
void APIWindow::set_text_input(bool) {}

void APIWindow::show(bool visible)
{
    api::show_window(m_native, visible);
}

bool APIWindow::is_visible()
{
    const Application* application = Application::instance();
    return api::is_window_visible(m_native) && !(application && application->paused());
}

void APIWindow::set_fullscreen(bool on)
{
    if (on == m_fullscreen)
        return;
    // Saved before the flag changes, since save_windowed_position does nothing in full screen.
    save_windowed_position();
    m_fullscreen = on;
    mode_changed();
}

void APIWindow::fit_mode()
{
    // Flexible sizing keeps m_size as it is; other modes take either the screen size or the base
    // size.
    if (m_user_sizing != flexible) {
        const Rect<int> screen = api::screen_rect();
        // Example: a base size of 1920 by 1080 on a 1920 by 1080 screen does not fit, since the
        // test is >=, and forces full screen.
        if (!m_fullscreen && (m_base_size.x >= screen.width || m_base_size.y >= screen.height)) {
            m_fullscreen = true;
            log() << "Failed to set windowed mode. Screen region to small." << t_io::endl;
        }
        if (m_fullscreen) {
            api::DisplayMode current;
            api::current_display_mode(current);
            std::vector<api::DisplayMode> modes;
            api::display_modes(modes);
            bool listed = false;
            for (const api::DisplayMode& mode : modes)
                listed = listed || (mode.width == current.width && mode.height == current.height &&
                                    mode.bits_per_pixel == current.bits_per_pixel);
            // Full screen is kept only if the current display mode, compared by size and depth, is
            // among the listed modes.
            if (!listed)
                m_fullscreen = false;
        }
        m_size = m_fullscreen ? Vector2<int>(screen.width, screen.height) : m_base_size;
    }
    update_transform();
}

void APIWindow::apply_mode()
{
    if (m_fullscreen) {
        api::set_window_fullscreen(m_native, true);
        api::set_window_rect(m_native, true, api::screen_rect());
        log() << "Mode chaged: fullscreen." << t_io::endl;
    } else {
        api::set_window_fullscreen(m_native, false);
        api::set_window_rect(m_native, true,
                             {m_windowed_position.x, m_windowed_position.y, m_size.x, m_size.y});
        TStream& stream = log();
        stream << "Mode changed: windowed ";
        write_rect(stream, m_windowed_position, m_size);
        stream << "." << t_io::endl;
    }
    // Re-reads the granted rectangle after either change.
    take_native_size();
}

void APIWindow::save_windowed_position()
{
    if (m_fullscreen || !m_native)
        return;
    // Taken from the kept content rectangle, matching apply_mode, which places the window by its
    // content.
    const Rect<int> area = api::window_rect(m_native, true);
    m_windowed_position = {area.x, area.y};
}

void APIWindow::create()
{
    const Rect<int> rect = m_fullscreen
                               ? api::screen_rect()
                               : Rect<int>(m_windowed_position.x, m_windowed_position.y, m_size.x, m_size.y);
    // The handler captures this, so the record must be closed or its handler cleared before this
    // object goes, as destroy and drop do.
    m_native = api::create_window([this](const api::WindowMessage& message) { handle_message(message); },
                                  m_fullscreen, m_caption, rect, true);
    if (!m_native) {
        // On failure, no log line, cursor registration or poll task follows.
        raise(errors::WindowFailedToCreate());
        return;
    }
    TStream& stream = log();
    if (m_fullscreen) {
        stream << "Created: fullscreen." << t_io::endl;
    } else {
        stream << "Created: windowed ";
        write_rect(stream, m_windowed_position, m_size);
        stream << "." << t_io::endl;
    }
    take_native_size();
    register_cursors();
    add_poll_task();
}

void APIWindow::add_poll_task()
{
    if (Mainframe* mainframe = Mainframe::instance())
        m_poll_task = mainframe->add_task([this] { poll_pointer(); }, 10, TASK_PERIODIC);
}

void APIWindow::remove_poll_task()
{
    if (Mainframe* mainframe = Mainframe::instance())
        mainframe->remove_tasks(m_poll_task);
    m_poll_task = nullptr;
}

void APIWindow::adopt()
{
    // No handler is installed for a window made elsewhere on this platform.
    report_assertion("engine/window/winapi_sdl", __LINE__, "Unimplemented code reached.");
    log() << "Subclassed." << t_io::endl;
    add_poll_task();
    // Polled at once so that init's read of the pointer state is current.
    poll_pointer();
}

void APIWindow::drop()
{
    remove_poll_task();
    // Nothing can release an SDL window without closing it; it stays open
    // for its maker.
    report_assertion("engine/window/winapi_sdl", __LINE__, "Unimplemented code reached.");
    // A window this object made would go on calling it after it is gone;
    // one taken over keeps its maker's handler.
    if (!m_adopted)
        api::clear_window_handler(m_native);
    // The record is forgotten, not closed, so the destructor and shutdown leave it alone.
    m_native = nullptr;
    log() << "Dropped." << t_io::endl;
}

void APIWindow::destroy()
{
    // The task goes first, so the periodic poll never reaches the deleted record.
    remove_poll_task();
    api::NativeWindow* native = m_native;
    // close_window posts message_closed, so m_on_close is emitted before the record is deleted.
    api::close_window(native);
    m_native = nullptr;
    log() << "Destroyed." << t_io::endl;
}

void APIWindow::on_resize()
{
    // Layout listeners hear only of real size changes.
    if (take_native_size())
        m_on_layout_changed.emit();
}

// The window system may grant a mode late, partly or not at all (full
// screen without a window manager): drawing and the pointer follow the
// window as it is, in both modes, never the size that was asked for.
bool APIWindow::take_native_size()
{
    if (!m_native)
        return false;
    // The window system's word asked anew, not the kept rectangle: what is
    // drawn must fit the window as it is, and this runs only on resizes,
    // exposures and mode changes.
    const Rect<int> area = api::read_window_rect(m_native);
    // Example: with m_size 800 by 600, a read of 800 by 600 or of 0 by 0 changes nothing and
    // returns false, while 1024 by 768 becomes m_size.
    if (area.width <= 0 || area.height <= 0 || (area.width == m_size.x && area.height == m_size.y))
        return false;
    m_size = {area.width, area.height};
    update_transform();
    return true;
}

void APIWindow::poll_pointer()
{
    if (m_native)
        api::poll_window_pointer(m_native);
}

void APIWindow::handle_message(const api::WindowMessage& message)
{
    switch (message.kind) {
    case api::message_closed:
        m_on_close.emit();
        break;
    case api::message_activated:
        m_active = true;
        m_on_active.emit(true);
        break;
    case api::message_deactivated:
        m_active = false;
        m_on_active.emit(false);
        break;
    case api::message_resized:
        on_resize();
        break;
    case api::message_exposed:
        // A late grant of the size SDL already believes in comes only as an
        // exposure of the grown window.
        on_resize();
        m_on_exposed.emit();
        break;
    case api::message_command:
        m_on_command.emit(static_cast<WindowCommand>(message.a));
        break;
    case api::message_key:
        m_on_key.emit(static_cast<Key>(message.a), static_cast<KeyState>(message.b));
        break;
    case api::message_char:
        // Only the low byte reaches listeners; post_characters sends locale bytes and control
        // characters.
        m_on_char.emit(static_cast<unsigned char>(message.a & 0xFF));
        break;
    case api::message_scroll:
        m_on_scroll.emit(message.a);
        break;
    case api::message_pointer_move:
        m_on_pointer_move.emit(client_to_layout({message.a, message.b}));
        break;
    // Enter sets the flag before its signal and leave clears it after, so listeners of both see
    // the pointer inside.
    case api::message_pointer_enter:
        m_pointer_inside = true;
        m_on_pointer_enter.emit();
        break;
    case api::message_pointer_leave:
        m_on_pointer_leave.emit();
        m_pointer_inside = false;
        break;
    case api::message_pointer_down:
        m_on_pointer_down.emit(message.a, client_to_layout({message.b, message.c}));
        break;
    case api::message_pointer_up:
        m_on_pointer_up.emit(message.a, client_to_layout({message.b, message.c}));
        break;
    case api::message_pointer_cancel:
        m_on_pointer_cancel.emit(message.a);
        break;
    default:
        break;
    }
}

namespace {

template <class From>
APIWindow* start_api_window(const From& from)
{
    // Needs the resource and skin services; without them no window is made and the result is null.
    // Once registered, the mainframe holds the window through its SharedPtr.
    if (!can_start_service("api_window", {{Res::instance(), "res"}, {Skin::instance(), "skin"}}))
        return nullptr;
    APIWindow* window = new APIWindow(from);
    Mainframe::instance()->register_service(SharedPtr<Service>(window));
    return window;
}

} // namespace

APIWindow* init_api_window_service(const APIWindow::Settings& settings)
{
    return start_api_window(settings);
}

APIWindow* init_api_window_service(const SkinPath& node)
{
    return start_api_window(node);
}

APIWindow* init_api_window_service(api::NativeWindow* existing)
{
    return start_api_window(existing);
}

void shutdown_window_service(APIWindow* window, bool drop_native)
{
    // With drop_native the native window is let go first, so shutdown and the destructor find no
    // record to close.
    if (window && drop_native && window->m_native)
        window->drop();
    shutdown_window_service(static_cast<Window*>(window));
}

} // namespace vek
