/*
 * Tests starting and stopping the window service over SDL. It covers which services must run
 * first, the settings and cursors a started window has, and starting again after a shutdown or
 * after SDL itself stopped. It also covers using a window whose SDL is gone, and taking over and
 * letting go of a native window made outside the service. Each test builds its prerequisites with
 * a Services object, which changes into the resources folder, starts the mainframe, resource and
 * skin services in that order, and undoes this when it goes out of scope. Windows are started by
 * init_api_window_service and stopped by shutdown_window_service, whose second argument lets the
 * native window go instead of closing it.
 */
#include "window/cursor.h"
#include "window/winapi_sdl.h"

#include "mainframe/mainframe.h"
#include "res/res.h"
#include "res/resid.h"
#include "skin/skin.h"

#include "base/platform.h"
#include "base/platform_sdl.h"
#include "base/type.h"

#include "../base/errorcapture.h"
#include "../base/logcapture.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

#include <unistd.h>

#include <string>

namespace vek {
namespace {

// A 640 by 480 proportional window, small enough to be centered on the 1600 by 1200 screen the
// restart test measures.
APIWindow::Settings small_window()
{
    APIWindow::Settings settings;
    settings.size = {640, 480};
    settings.user_sizing = Window::proportional;
    settings.caption = "Quorvale";
    return settings;
}

// Starts the services below the window, up to `level`, in the shipped
// resources folder, and stops them again.
class Services {
public:
    // Each level includes the ones below it: 1 creates the mainframe, 2 adds the resource service,
    // 3 the skin service, so level 0 only changes the folder. The folder is changed before any
    // service starts, so the services start in the shipped resources folder.
    explicit Services(int level)
    {
        char here[4096];
        m_folder = ::getcwd(here, sizeof(here)) ? here : "";
        EXPECT_EQ(::chdir(VEK_RESOURCES), 0);
        if (level >= 1)
            Mainframe::create();
        if (level >= 2)
            init_res_service(0);
        if (level >= 3)
            init_skin_service();
    }
    ~Services()
    {
        // Level 0 made no mainframe, so there is nothing to unregister or destroy; otherwise the
        // registered services are unregistered before the mainframe is destroyed.
        if (Mainframe::instance()) {
            Mainframe::instance()->unregister_all();
            Mainframe::destroy();
        }
        // The folder is restored last, after the services that ran in it are gone.
        EXPECT_EQ(::chdir(m_folder.c_str()), 0);
    }

private:
    std::string m_folder;
};

TEST(WindowServiceStart, NeedsTheMainframeThenResourcesThenSkins)
{
    struct Case {
        int level;
        const char* message;
    };
    const Case cases[] = {
        {0, "mainframe not inited for initialization of service \"api_window\""},
        {1, "master service \"res\" not inited for initialization of service \"api_window\""},
        {2, "master service \"skin\" not inited for initialization of service \"api_window\""},
    };
    // The form that takes over a native window checks the same, first.
    const std::function<APIWindow*()> starts[] = {
        [] { return init_api_window_service(small_window()); },
        [] { return init_api_window_service(static_cast<api::NativeWindow*>(nullptr)); },
    };
    // Each start form is tried at each level, and each level lacks just the next prerequisite, so
    // the message must name that one: level 1 has the mainframe but no res, for example.
    for (const auto& start : starts) {
        for (const Case& c : cases) {
            // Built and torn down per case, so each level starts from a destroyed mainframe.
            Services services(c.level);
            // The substring check lets the message carry more text than the expected part.
            const std::string message = testing::message_of<Exception>([&] { start(); });
            EXPECT_NE(message.find(c.message), std::string::npos) << c.level << ": " << message;
        }
    }
}

TEST(NativeWindowService, StartsFromTheShippedSkinWithTheReadyCursorsAndStopsOnShutdown)
{
    Services services(3);
    // The skin node gives the caption, the sizing and a 1024 by 768 size, which is also the base
    // size because the sizing is proportional.
    APIWindow* window = init_api_window_service(SkinPath("quorvale.window"));
    ASSERT_NE(window, nullptr);
    ASSERT_NE(window->native(), nullptr);
    EXPECT_EQ(window->name(), "window");
    EXPECT_EQ(window->caption(), "Quorvale");
    EXPECT_EQ(window->user_sizing(), Window::proportional);
    EXPECT_EQ(window->base_size(), (Vector2<int>{1024, 768}));
    EXPECT_EQ(window->size(), (Vector2<int>{1024, 768}));
    EXPECT_FALSE(window->is_fullscreen());

    struct Case {
        const char* name;
        const api::NativeCursor* handle;
    };
    // After the start both cursors are found as resources: the empty cursor with no native handle
    // and the default one with SDL's arrow.
    const Case cases[] = {{"empty.cur", nullptr}, {"default.cur", api::arrow_cursor()}};
    for (const Case& c : cases) {
        const SharedPtr<ResRecord> record =
            Res::instance()->find_record(ResDesc(type_of<Cursor>(), ResID(c.name, 0)));
        ASSERT_TRUE(record) << c.name;
        // The record holds the resource through a base pointer; a failed cast means the record is
        // of another type.
        const Cursor* cursor = dynamic_cast<const Cursor*>(record->m_resource.get());
        ASSERT_NE(cursor, nullptr) << c.name;
        EXPECT_EQ(cursor->m_handle, c.handle) << c.name;
    }

    bool closed = false;
    // &closed is the connection's key; the flag shows whether the shutdown emitted m_on_close.
    window->m_on_close.connect([&] { closed = true; }, &closed);
    shutdown_window_service(window);
    EXPECT_TRUE(closed);
}

TEST(NativeWindowService, StartsAgainAfterItsShutdownAndAfterSdlStopped)
{
    // The second pass also stops SDL after the shutdown, so the next start has to bring SDL up
    // again.
    for (const bool stop_sdl : {false, true}) {
        Services services(3);
        APIWindow* window = init_api_window_service(small_window());
        ASSERT_NE(window, nullptr);
        shutdown_window_service(window);
        if (stop_sdl)
            api::quit_sdl();
        // The screen is measured again, so the fit rule keeps the window.
        EXPECT_EQ(api::screen_rect(), (Rect<int>{0, 0, 1600, 1200})) << stop_sdl;
        window = init_api_window_service(small_window());
        ASSERT_NE(window, nullptr);
        ASSERT_NE(window->native(), nullptr) << stop_sdl;
        EXPECT_FALSE(window->is_fullscreen()) << stop_sdl;
        EXPECT_EQ(window->size(), (Vector2<int>{640, 480})) << stop_sdl;
        // Centered on the measured screen: ((1600 - 640) / 2, (1200 - 480) / 2) gives (480, 360).
        EXPECT_EQ(window->windowed_position(), (Vector2<int>{480, 360})) << stop_sdl;
        EXPECT_TRUE(api::is_window_visible(window->native())) << stop_sdl;
        // Shut down in each pass so the next pass starts with no window.
        shutdown_window_service(window);
    }
}

TEST(NativeWindowService, SdlStoppingUnderAnOpenWindowLeavesNothingOfItsToUse)
{
    Services services(3);
    APIWindow* window = init_api_window_service(small_window());
    ASSERT_NE(window, nullptr);
    // The arrow SDL made for the window goes with SDL's video.
    const api::NativeCursor* arrow = system_arrow_cursor()->m_handle;
    api::show_native_cursor(arrow);
    // The arrow must be a cursor of its own, not SDL's default, so the same check after the
    // restart means something.
    ASSERT_NE(SDL_GetCursor(), SDL_GetDefaultCursor());
    bool closed = false;
    window->m_on_close.connect([&] { closed = true; }, &closed);

    api::quit_sdl();
    // Cleared here so the check at the end sees only errors set by the calls below, made after SDL
    // stopped.
    SDL_ClearError();
    // The window is still the service's to use and close, without SDL.
    window->capture_pointer();
    window->release_pointer();
    window->show(true);
    // With SDL's video gone the window cannot be shown, so it reports itself hidden even after
    // show(true).
    EXPECT_FALSE(window->is_visible());
    window->set_cursor(system_arrow_cursor());
    shutdown_window_service(window);
    EXPECT_TRUE(closed);
    // None of the calls on the stopped window, nor the shutdown, may have set an SDL error.
    EXPECT_STREQ(SDL_GetError(), "");

    // Started again, SDL makes the arrow anew.
    window = init_api_window_service(small_window());
    ASSERT_NE(window, nullptr);
    api::show_native_cursor(arrow);
    EXPECT_NE(SDL_GetCursor(), SDL_GetDefaultCursor());
    shutdown_window_service(window);
}

// Number of lines exactly equal to line; used to count log and console messages.
int count(const std::vector<std::string>& lines, const std::string& line)
{
    return static_cast<int>(std::count(lines.begin(), lines.end(), line));
}

TEST(NativeWindowService, TakesOverAWindowMadeElsewhereAndLetsItGoOpen)
{
    testing::LogCapture errors;
    std::vector<std::string> said;
    // Keeps only the lines said on the window channel, so the Subclassed, Dropped and Destroyed
    // counts see nothing else.
    const int listener = ConsoleHub::add_listener([&](const std::string& channel, const std::string& line) {
        if (channel == "window")
            said.push_back(line);
    });
    Services services(3);
    api::NativeWindow* native =
        api::create_window(api::WindowHandler(), false, "Made elsewhere", {100, 80, 800, 600}, true);
    ASSERT_NE(native, nullptr);
    // Taken before the take-over; the service must keep this position as the windowed position.
    const Rect<int> area = api::window_rect(native, true);

    APIWindow* window = init_api_window_service(native);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->native(), native);
    EXPECT_EQ(window->name(), "window");
    EXPECT_EQ(window->caption(), "Made elsewhere");
    EXPECT_FALSE(window->is_fullscreen());
    EXPECT_EQ(window->windowed_position(), (Vector2<int>{area.x, area.y}));
    // Taking over reports one unimplemented-code error, and the window channel says once that the
    // window was subclassed.
    EXPECT_EQ(count(errors.lines(), "Unimplemented code reached."), 1);
    EXPECT_EQ(count(said, "Subclassed."), 1);
    // Taken over, not made again.
    EXPECT_TRUE(std::none_of(said.begin(), said.end(),
                             [](const std::string& line) { return line.rfind("Created", 0) == 0; }));

    bool closed = false;
    window->m_on_close.connect([&] { closed = true; }, &closed);
    // true lets the native window go instead of destroying it, and this reports a second
    // unimplemented-code error.
    shutdown_window_service(window, true);
    EXPECT_EQ(count(errors.lines(), "Unimplemented code reached."), 2);
    EXPECT_EQ(count(said, "Dropped."), 1);
    EXPECT_EQ(count(said, "Destroyed."), 0);
    // Still there for its maker, who closes it.
    EXPECT_FALSE(closed);
    // A nonzero id shows the native window still exists after the service let it go.
    EXPECT_NE(api::window_id(native), 0u);
    EXPECT_TRUE(api::is_window_visible(native));
    api::close_window(native);
    // Removed before said goes out of scope, since the listener captures it by reference.
    ConsoleHub::remove_listener(listener);
}

TEST(NativeWindowService, TheDroppingShutdownOfAnOwnWindowLeavesItOpenToo)
{
    testing::LogCapture errors;
    Services services(3);
    APIWindow* window = init_api_window_service(small_window());
    ASSERT_NE(window, nullptr);
    api::NativeWindow* native = window->native();
    ASSERT_NE(native, nullptr);
    // A window the service made itself reports no unimplemented-code error when started, unlike a
    // taken-over one.
    EXPECT_EQ(count(errors.lines(), "Unimplemented code reached."), 0);
    shutdown_window_service(window, true);
    // Letting it go still reports one such error; the window stays visible and the test must close
    // it.
    EXPECT_EQ(count(errors.lines(), "Unimplemented code reached."), 1);
    EXPECT_TRUE(api::is_window_visible(native));
    api::close_window(native);
}

} // namespace
} // namespace vek
