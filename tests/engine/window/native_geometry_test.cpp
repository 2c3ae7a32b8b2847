// A real window whose size the window system decides: without a window
// manager full screen is never granted, and a grant can come late. The
// picture and the pointer follow the window as it is.
#include "window/winapi_sdl.h"

#include "mainframe/appapi.h"

#include <gtest/gtest.h>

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

// The X window behind a native window.
::Window x11_window(api::NativeWindow* native)
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    SDL_Window* sdl = SDL_GetWindowFromID(api::window_id(native));
    if (!sdl || !SDL_GetWindowWMInfo(sdl, &info) || info.subsystem != SDL_SYSWM_X11)
        return 0;
    return info.info.x11.window;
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

} // namespace
} // namespace vek
