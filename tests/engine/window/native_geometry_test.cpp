// A real window whose size the window system decides: without a window
// manager full screen is never granted, and a grant can come late. The
// picture and the pointer follow the window as it is.
#include "window/winapi_sdl.h"

#include "mainframe/appapi.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <utility>

// After the test framework: Xlib's macros (None, Bool) would break it.
#include <SDL.h>
#include <SDL_syswm.h>

namespace vek {
namespace {

// The game's window: its base size fitted with bands.
APIWindow::Settings game_window()
{
    APIWindow::Settings s;
    s.size = {1024, 768};
    s.user_sizing = vek::Window::proportional;
    s.caption = "Quorvale";
    return s;
}

SDL_SysWMinfo x11_info(api::NativeWindow* native)
{
    SDL_SysWMinfo info{};
    SDL_VERSION(&info.version);
    SDL_Window* sdl = SDL_GetWindowFromID(api::window_id(native));
    if (!sdl || !SDL_GetWindowWMInfo(sdl, &info) || info.subsystem != SDL_SYSWM_X11)
        info.info.x11 = {};
    return info;
}

// The X window behind a native window.
::Window x11_window(api::NativeWindow* native)
{
    return x11_info(native).info.x11.window;
}

// SDL's own connection to the server, which the window's calls go through.
::Display* x11_display(api::NativeWindow* native)
{
    return x11_info(native).info.x11.display;
}

// The requests a call sends to the server on SDL's connection.
template <class Call>
unsigned long requests_of(::Display* display, Call call)
{
    const unsigned long before = XNextRequest(display);
    call();
    return XNextRequest(display) - before;
}

Vector2<int> server_size(::Display* display, ::Window window)
{
    XWindowAttributes attributes{};
    XGetWindowAttributes(display, window, &attributes);
    return {attributes.width, attributes.height};
}

// Reads what the server sent until the window took the size; bounded by
// the number of reads, not by time.
bool pump_until(APIWindow& window, const Vector2<int>& size)
{
    for (int i = 0; i < 2000 && window.size() != size; ++i) {
        SDL_PumpEvents();
        pump_events();
        if (window.size() != size)
            SDL_Delay(1);
    }
    return window.size() == size;
}

TEST(NativeGeometry, PictureAndPointerFollowTheWindowTheSystemGrants)
{
    ::Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    SharedPtr<APIWindow> window(new APIWindow(game_window()));
    window->init();
    const ::Window handle = x11_window(window->native());
    ASSERT_NE(handle, 0u);
    int changed = 0;
    window->m_on_layout_changed.connect([&] { ++changed; }, &changed);

    // Asked for full screen, with no window manager to grant it: the window
    // keeps its size, and so do the picture and the pointer.
    window->set_fullscreen(true);
    SDL_PumpEvents();
    pump_events();
    EXPECT_TRUE(window->is_fullscreen());
    EXPECT_EQ(server_size(display, handle), (Vector2<int>{1024, 768}));
    EXPECT_EQ(window->size(), (Vector2<int>{1024, 768}));
    EXPECT_EQ(window->layout_viewport(), (Rect<int>{0, 0, 1024, 768}));
    EXPECT_EQ(window->layout_to_client({1024, 768}), (Vector2<int>{1024, 768}));
    EXPECT_EQ(window->client_to_layout({600, 700}), (Vector2<float>{600, 700}));
    EXPECT_EQ(changed, 1);

    // The screen's size granted later, as a window manager does: SDL took
    // that size for granted at once and reports no change; the window takes
    // it when the server shows the grown window.
    XMoveResizeWindow(display, handle, 0, 0, 1600, 1200);
    XSync(display, False);
    EXPECT_TRUE(pump_until(*window, {1600, 1200}));
    EXPECT_EQ(changed, 2);
    EXPECT_EQ(window->layout_viewport(), (Rect<int>{0, 0, 1600, 1200}));
    EXPECT_EQ(window->layout_to_client({1024, 768}), (Vector2<int>{1600, 1200}));
    EXPECT_EQ(window->client_to_layout({800, 600}), (Vector2<float>{512, 384}));

    // A size of another shape: bands, and the pointer in the bands' frame.
    XMoveResizeWindow(display, handle, 0, 0, 1600, 1000);
    XSync(display, False);
    EXPECT_TRUE(pump_until(*window, {1600, 1000}));
    EXPECT_EQ(changed, 3);
    const Rect<int> viewport = window->layout_viewport();
    EXPECT_EQ(viewport.height, 1000);
    EXPECT_EQ(viewport.width, 1333);
    EXPECT_NEAR(viewport.x, (1600 - viewport.width) / 2, 1);
    // The viewport is whole pixels; the transform keeps the fraction.
    const Vector2<int> corner = window->layout_to_client({0, 0});
    EXPECT_NEAR(corner.x, viewport.x, 1);
    EXPECT_EQ(corner.y, 0);

    window->m_on_layout_changed.disconnect(&changed);
    window->shutdown();
    XCloseDisplay(display);
}

// The pointer poll runs 100 times a second: it and the pointer's readings
// ask the server nothing beyond what SDL asks for the pointer itself.
TEST(NativeGeometry, ThePointersReadingsAskTheServerNothingOfTheirOwn)
{
    SharedPtr<APIWindow> window(new APIWindow(game_window()));
    window->init();
    api::NativeWindow* native = window->native();
    ::Display* display = x11_display(native);
    ASSERT_NE(display, nullptr);
    SDL_PumpEvents();
    pump_events();
    const auto sdl_own = [&] {
        int x = 0, y = 0;
        SDL_GetGlobalMouseState(&x, &y);
    };
    const std::pair<const char*, std::function<void()>> calls[] = {
        {"the poll", [&] { api::poll_window_pointer(native); }},
        {"inside or not", [&] { api::is_pointer_over_window(native); }},
        {"the window's pointer position", [&] { window->pointer_position(); }},
        {"screen to client", [&] { api::screen_to_client(native, {10, 10}); }},
        {"the content rectangle", [&] { api::window_rect(native, true); }},
    };
    // A still pointer, as at a still screen: the poll has posted its
    // crossing, and SDL keeps the position it read.
    for (const auto& call : calls)
        call.second();
    const unsigned long own = requests_of(display, sdl_own);
    for (const auto& call : calls) {
        const auto ten = [&] {
            for (int i = 0; i < 10; ++i)
                call.second();
        };
        EXPECT_LE(requests_of(display, ten), 10 * own) << call.first;
    }
    window->shutdown();
}

// The kept rectangle follows the window as the server moves and sizes it,
// and the poll finds the pointer where the window now is.
TEST(NativeGeometry, TheKeptRectangleFollowsTheServersWindow)
{
    ::Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    SharedPtr<APIWindow> window(new APIWindow(game_window()));
    window->init();
    api::NativeWindow* native = window->native();
    const ::Window handle = x11_window(native);
    ASSERT_NE(handle, 0u);
    // What the server says of the new window is read first: an exposure
    // read late would find the window moved and hide a move that is missed.
    XSync(x11_display(native), False);
    SDL_PumpEvents();
    pump_events();
    EXPECT_EQ(api::window_rect(native, true), (Rect<int>{288, 216, 1024, 768}));
    struct Case {
        const char* what;
        Rect<int> placed;
        Vector2<int> inside, outside;
    };
    const Case cases[] = {
        {"moved", {20, 30, 1024, 768}, {25, 35}, {1100, 900}},
        {"grown", {20, 30, 1500, 1100}, {1400, 1000}, {10, 10}},
        {"moved and shrunk", {600, 500, 800, 600}, {620, 520}, {590, 1150}},
    };
    for (const Case& c : cases) {
        XMoveResizeWindow(display, handle, c.placed.x, c.placed.y, c.placed.width, c.placed.height);
        XSync(display, False);
        // Bounded by the number of reads, not by time.
        for (int i = 0; i < 2000 && api::window_rect(native, true) != c.placed; ++i) {
            SDL_PumpEvents();
            pump_events();
            if (api::window_rect(native, true) != c.placed)
                SDL_Delay(1);
        }
        EXPECT_EQ(api::window_rect(native, true), c.placed) << c.what;
        for (const auto& [point, inside] : {std::make_pair(c.inside, true), std::make_pair(c.outside, false)}) {
            SDL_WarpMouseGlobal(point.x, point.y);
            SDL_PumpEvents();
            api::poll_window_pointer(native);
            EXPECT_EQ(window->is_pointer_inside(), inside) << c.what << " at " << point.x << ", " << point.y;
            EXPECT_EQ(api::mouse_client_position(native), (point - Vector2<int>{c.placed.x, c.placed.y})) << c.what;
        }
    }
    window->shutdown();
    XCloseDisplay(display);
}

} // namespace
} // namespace vek
