// The real program, started in a laid-out install: bin/ beside
// resources/files_mac/, a home of its own and a log folder to read back.
#include "../engine/base/tempdir.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

extern char** environ;

namespace vek {
namespace {

class Install {
public:
    Install()
    {
        // A copy, not a link: the program finds its data from its own real path.
        root.make_folder("bin");
        std::filesystem::copy_file(QUORVALE_EXE, root / "bin/quorvale");
        root.make_folder("resources/files_mac");
        root.make_folder("home");
    }

    // Starts the program; stdout and stderr go to a file. The log folder's
    // name has capitals, as a user's folder may.
    // With a window, the program runs on the test's display (the virtual X
    // server); without, no display is reachable and SDL's dummy driver
    // stands in, so that an error box cannot wait for a click.
    pid_t start(const std::string& log_dir = std::string(), bool with_window = false) const
    {
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e) {
            const std::string entry = *e;
            for (const char* drop : {"HOME=", "XDG_DATA_HOME=", "DISPLAY=", "WAYLAND_DISPLAY=", "QUORVALE_LOG_DIR=", "SDL_VIDEODRIVER="})
                if (entry.rfind(drop, 0) == 0)
                    goto skip;
            if (with_window && entry.rfind("ASAN_OPTIONS=", 0) == 0)
                goto skip;
            env.push_back(entry);
        skip:;
        }
        env.push_back("HOME=" + root / "home");
        env.push_back("QUORVALE_LOG_DIR=" + (log_dir.empty() ? root / "Logs" : log_dir));
        if (with_window) {
            const char* display = std::getenv("DISPLAY");
            env.push_back(std::string("DISPLAY=") + (display ? display : ""));
            env.push_back("SDL_VIDEODRIVER=x11");
            // The system's GL driver keeps the state of its first draws in
            // its own globals and unloads itself when the display closes:
            // the leak check would report them from an unknown module.
            const char* asan = std::getenv("ASAN_OPTIONS");
            env.push_back(std::string("ASAN_OPTIONS=") + (asan ? asan : "") + ":detect_leaks=0");
        } else {
            env.push_back("SDL_VIDEODRIVER=dummy");
        }
        env.push_back("SDL_AUDIODRIVER=dummy");
        std::vector<char*> envp;
        for (std::string& entry : env)
            envp.push_back(entry.data());
        envp.push_back(nullptr);

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        const std::string output = root / "output.txt";
        posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        // The program answers SIGINT even when started from a shell that ignores it.
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        sigset_t defaults;
        sigemptyset(&defaults);
        sigaddset(&defaults, SIGINT);
        sigaddset(&defaults, SIGTERM);
        posix_spawnattr_setsigdefault(&attributes, &defaults);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);

        const std::string program = root / "bin/quorvale";
        char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
        pid_t pid = -1;
        EXPECT_EQ(posix_spawn(&pid, program.c_str(), &actions, &attributes, argv, envp.data()), 0);
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
        return pid;
    }

    // Waits for a line in the application log; false if the program ended first.
    bool wait_for_log(pid_t pid, const std::string& text) const
    {
        // Bounded by the program's own progress, not by a time budget: it
        // either logs the line or exits. The cap only stops a hung program.
        for (int i = 0; i < 60000; ++i) {
            if (application_log().find(text) != std::string::npos)
                return true;
            int status;
            if (waitpid(pid, &status, WNOHANG) == pid)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }

    static int exit_code(pid_t pid)
    {
        int status = 0;
        if (waitpid(pid, &status, 0) != pid)
            return -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

    // The shipped file, as the game is installed with it.
    void ship(const std::string& name) const
    {
        std::filesystem::create_directories(std::filesystem::path(root / ("resources/files_mac/" + name)).parent_path());
        std::filesystem::copy_file(std::string(QUORVALE_RESOURCES) + name, root / ("resources/files_mac/" + name));
    }

    // The documents the skin service attaches at its start: the engine's
    // and the whole of the game's folder.
    void ship_skin_documents() const
    {
        for (const char* name : {"data/skin/window/window.sdt", "data/skin/art/art.sdt", "data/skin/art/sprites.sdt",
                                 "data/skin/gldraw/gldraw.sdt", "data/skin/audio/audio.sdt", "data/skin/ui/ui.sdt",
                                 "data/skin/ui/controls.sdt"})
            ship(name);
        for (const auto& entry :
             std::filesystem::directory_iterator(std::string(QUORVALE_RESOURCES) + "data/skin/game"))
            ship("data/skin/game/" + entry.path().filename().string());
    }

    // What the game's flow needs from its start to the title and the menu.
    void ship_game() const
    {
        root.put("resources/files_mac/default.cfg", "SELECT language FROM { eng ger }\n");
        ship("default.root");
        ship("default.reg");
        ship("skin/main/dic.xml");
        ship_skin_documents();
        ship_folder("baked");
    }

    // A shipped folder whole, as the game is installed with it.
    void ship_folder(const std::string& name) const
    {
        for (const auto& entry :
             std::filesystem::recursive_directory_iterator(std::string(QUORVALE_RESOURCES) + name))
            if (entry.is_regular_file())
                ship(std::filesystem::relative(entry.path(), QUORVALE_RESOURCES).string());
    }

    std::string application_log() const { return testing::read_all(root / "Logs/application.log"); }
    std::string res_log() const { return testing::read_all(root / "Logs/res.log"); }
    std::string window_log() const { return testing::read_all(root / "Logs/window.log"); }
    std::string gldraw_log() const { return testing::read_all(root / "Logs/gldraw.log"); }
    std::string audio_log() const { return testing::read_all(root / "Logs/audio.log"); }
    std::string output() const { return testing::read_all(root / "output.txt"); }

    testing::TempDir root;
};

// The lines of the text that start with one of the given texts.
std::vector<std::string> lines_starting(const std::string& text, const std::vector<std::string>& starts)
{
    std::vector<std::string> out;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        for (const std::string& start : starts)
            if (line.rfind(start, 0) == 0)
                out.push_back(line);
    }
    return out;
}

TEST(Quorvale, RunsUntilInterruptedThenShutsDown)
{
    Install install;
    // The game's flow runs from the first step: logos, loading, the title.
    install.ship_game();
    const pid_t pid = install.start(std::string(), true);
    ASSERT_TRUE(install.wait_for_log(pid, "Running...")) << install.output();
    kill(pid, SIGINT);
    EXPECT_EQ(Install::exit_code(pid), 0) << install.output();
    EXPECT_EQ(lines_starting(install.application_log(), {"Starting", "Version", "Application configuration",
                                                        "Started", "Running", "Completed", "Shuting",
                                                        "Shutdown"}),
              (std::vector<std::string>{"Starting Quorvale...", "Version 1.6.0",
                                        "Application configuration file \"default.cfg\".", "Started done.",
                                        "Running...", "Completed done.", "Shuting down...", "Shutdown done."}));
    // The resource service read the shipped root and its register; at the
    // end the services dropped what they had loaded, as far as the game's
    // flow had got when the interrupt came, and last the skin service the
    // dictionary and its documents: the engine's seven and the game's
    // eighteen.
    const std::vector<std::string> unloads =
        lines_starting(install.res_log(), {"New register file", "Unload complete"});
    int registered = 0;
    std::ifstream shipped_register(QUORVALE_RESOURCES "default.reg");
    for (std::string line; std::getline(shipped_register, line);)
        registered += line.rfind("RES ", 0) == 0;
    ASSERT_GE(unloads.size(), 3u);
    EXPECT_EQ(unloads.front(), "New register file: \"default.reg\", files total: " + std::to_string(registered));
    EXPECT_EQ(std::vector<std::string>(unloads.end() - 2, unloads.end()),
              (std::vector<std::string>{"Unload complete. Dropped 1 files.", "Unload complete. Dropped 25 files."}));
    // The draw service made its context on the game's window without a failure.
    EXPECT_EQ(lines_starting(install.gldraw_log(), {"Initialization", "Shutdown", "!"}),
              (std::vector<std::string>{"Initialization started.", "Initialization done.", "Shutdown started.",
                                        "Shutdown done."}));
    // The sound device opened (SDL's silent driver here) and closed.
    EXPECT_EQ(lines_starting(install.audio_log(), {"BASS", "Bass"}),
              (std::vector<std::string>{"BASS audio system init successful", "Bass audio system shutdown."}));
    // The window of the shipped skin opened centred on the 1600 by 1200
    // screen and closed at the end.
    EXPECT_EQ(lines_starting(install.window_log(), {"Created", "Destroyed"}),
              (std::vector<std::string>{"Created: windowed ((288,216), (1024,768)).", "Destroyed."}));
    // The personal folder was made under the user's data folder, and the
    // game wrote the players' file there as it stopped.
    EXPECT_TRUE(std::filesystem::is_directory(install.root / "home/.local/share/quorvale"));
    EXPECT_TRUE(std::filesystem::is_regular_file(install.root / "home/.local/share/quorvale/game.cfg"));
}

// The screen of the virtual X server the program draws on.
class Screen {
public:
    Screen() : m_display(XOpenDisplay(nullptr))
    {
        // Windows come and go while the tree is walked: a request about one
        // that just went fails, and is only a miss.
        XSetErrorHandler([](::Display*, XErrorEvent*) { return 0; });
    }
    ~Screen()
    {
        if (m_display)
            XCloseDisplay(m_display);
    }
    Screen(const Screen&) = delete;
    Screen& operator=(const Screen&) = delete;

    bool open() const { return m_display != nullptr; }
    ::Display* display() const { return m_display; }

    // A press and release of the left button at a point of the screen, as
    // a player's hand makes them: the pointer comes to rest there first (the
    // game notices a pointer entering its window by polling).
    void click(int x, int y) const
    {
        move(x, y);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        XTestFakeButtonEvent(m_display, 1, True, 0);
        XTestFakeButtonEvent(m_display, 1, False, 0);
        XSync(m_display, False);
    }

    void move(int x, int y) const
    {
        XTestFakeMotionEvent(m_display, -1, x, y, 0);
        XSync(m_display, False);
    }

    // A key, with Alt held when asked.
    void key(KeySym symbol, bool alt = false) const
    {
        const KeyCode code = XKeysymToKeycode(m_display, symbol);
        const KeyCode alt_code = XKeysymToKeycode(m_display, XK_Alt_L);
        if (alt)
            XTestFakeKeyEvent(m_display, alt_code, True, 0);
        XTestFakeKeyEvent(m_display, code, True, 0);
        XTestFakeKeyEvent(m_display, code, False, 0);
        if (alt)
            XTestFakeKeyEvent(m_display, alt_code, False, 0);
        XSync(m_display, False);
    }

    // The colour of a pixel of the screen as 0xRRGGBB.
    unsigned long pixel(int x, int y) const
    {
        XImage* image = XGetImage(m_display, DefaultRootWindow(m_display), x, y, 1, 1, AllPlanes, ZPixmap);
        if (!image)
            return ~0ul;
        const unsigned long value = XGetPixel(image, 0, 0) & 0xffffff;
        XDestroyImage(image);
        return value;
    }

private:
    Display* m_display;
};

// A point of the window and the colours it may show.
struct Spot {
    const char* what;
    int x, y;
    std::vector<unsigned long> colours;
};

// The game's window as the X server has it: its content on the screen.
struct Placed {
    int x = 0, y = 0, width = 0, height = 0;

    // Where a point of the game's 1024 by 768 layout lies on the screen:
    // the layout fitted into the window, with bands where the shapes differ.
    std::pair<int, int> at(int lx, int ly) const
    {
        double w = width, h = height;
        if (h * 1024 < 768.0 * w)
            w = h * 1024 / 768;
        else
            h = w * 768 / 1024;
        const double left = x + width / 2.0 - w / 2, top = y + height / 2.0 - h / 2;
        return {static_cast<int>(left + lx * w / 1024), static_cast<int>(top + ly * h / 768)};
    }
};

bool find_named(::Display* display, ::Window window, const char* name, Placed& placed)
{
    // Compared as bytes: the name may be of type UTF8_STRING, which
    // XFetchName leaves out (SDL's box names itself so).
    XTextProperty title{};
    const bool named = XGetWMName(display, window, &title) && title.value && title.format == 8 &&
                       std::string(reinterpret_cast<const char*>(title.value), title.nitems) == name;
    if (title.value)
        XFree(title.value);
    XWindowAttributes attributes{};
    if (named && XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable) {
        ::Window child = 0;
        XTranslateCoordinates(display, window, attributes.root, 0, 0, &placed.x, &placed.y, &child);
        placed.width = attributes.width;
        placed.height = attributes.height;
        return true;
    }
    ::Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    bool found = false;
    if (XQueryTree(display, window, &root, &parent, &children, &count)) {
        for (unsigned i = 0; i < count && !found; ++i)
            found = find_named(display, children[i], name, placed);
        if (children)
            XFree(children);
    }
    return found;
}

// Waits until the game's window shows every spot, at the layout points
// fitted into the window as it is then; false if the program ended first.
bool wait_for_layout(pid_t pid, const Screen& screen, const std::vector<Spot>& spots, Placed& placed,
                     std::string& seen)
{
    for (int i = 0; i < 6000; ++i) {
        int status;
        if (waitpid(pid, &status, WNOHANG) == pid)
            return false;
        if (find_named(screen.display(), DefaultRootWindow(screen.display()), "Quorvale", placed)) {
            bool all = true;
            seen = "window " + std::to_string(placed.width) + "x" + std::to_string(placed.height) + "; ";
            for (const Spot& spot : spots) {
                const auto [x, y] = placed.at(spot.x, spot.y);
                const unsigned long colour = screen.pixel(x, y);
                char text[64];
                std::snprintf(text, sizeof(text), "%s #%06lx; ", spot.what, colour);
                seen += text;
                all = all && std::find(spot.colours.begin(), spot.colours.end(), colour) != spot.colours.end();
            }
            if (all)
                return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

// The title logo's emblem, a disc below its peaks in the logo's colour
// darkened: where the layout shows it, and its colour.
const std::pair<int, int> k_logo_spot = {332, 174};
constexpr unsigned long k_logo_disc = 0x82682a;

// The title and its menu as a player first sees them, grabbed from the
// screen: the placeholder colours of the skin's pictures where the skin
// places them. Without players the title asks for a first name; with one
// (who plays in a window), its main menu shows its four buttons in a column
// (under the pointer, at the screen's centre, a button is lighter).
TEST(Quorvale, TheTitleAndItsMenuShowWhereTheSkinPlacesThem)
{
    Screen screen;
    ASSERT_TRUE(screen.open()) << "no X display";
    const unsigned long logo = k_logo_disc, button = 0x4a6a9a, pointed = 0x6a8aba;
    struct Case {
        const char* what;
        bool with_player;
        std::vector<Spot> spots;
        // Points where no button stands: the title's backdrop shows there.
        std::vector<std::pair<int, int>> gaps;
    };
    const Case cases[] = {
        {"no players yet: the title and the new player's dialog",
         false,
         {{"logo", k_logo_spot.first, k_logo_spot.second, {logo}}, {"dialog's OK button", 380, 480, {button, pointed}}},
         {{390, 343}}},
        {"a player: the title and the main menu",
         true,
         {{"logo", k_logo_spot.first, k_logo_spot.second, {logo}},
          {"play", 390, 343, {button, pointed}},
          {"options", 390, 413, {button, pointed}},
          {"profiles", 390, 483, {button, pointed}},
          {"exit", 390, 553, {button, pointed}}},
         {{390, 362}, {390, 432}, {360, 343}, {670, 553}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Install install;
        install.ship_game();
        if (c.with_player) {
            install.root.make_folder("home/.local/share/quorvale");
            std::filesystem::copy_file(VEK_TEST_DATA "/game/ada.cfg",
                                       install.root / "home/.local/share/quorvale/game.cfg");
        }
        const pid_t pid = install.start(std::string(), true);
        std::string seen;
        Placed placed;
        const bool shown = wait_for_layout(pid, screen, c.spots, placed, seen);
        EXPECT_TRUE(shown) << seen << "\n" << install.output();
        if (shown)
            for (const auto& [x, y] : c.gaps) {
                const auto [sx, sy] = placed.at(x, y);
                const unsigned long colour = screen.pixel(sx, sy);
                EXPECT_TRUE(colour != button && colour != pointed) << "a button at (" << x << ", " << y << ")";
            }
        // Stopped whatever was seen: a failed case leaves no program running.
        kill(pid, SIGINT);
        EXPECT_EQ(Install::exit_code(pid), 0) << install.output();
        // The logo pictures went before the title, by their numbers from 1:
        // each loaded, and the first number without a picture ended them.
        std::vector<std::string> logos;
        std::istringstream log(install.res_log());
        for (std::string line; std::getline(log, line);)
            if (line.find("\"iface/logo/logo") != std::string::npos)
                logos.push_back(line);
        ASSERT_GE(logos.size(), 2u) << install.res_log();
        for (std::size_t i = 0; i < logos.size(); ++i) {
            const std::string name = "\"iface/logo/logo" + std::to_string(i + 1) + ".jpg\"";
            const std::string ending = i + 1 < logos.size() ? " 0)... OK." : " 0)... failed";
            EXPECT_NE(logos[i].find(name + ending), std::string::npos) << logos[i];
        }
    }
}

// A small window manager from the system's packages, for the cases where
// one grants full screen; gone at the end of the scope.
class WindowManager {
public:
    explicit WindowManager(const Screen& screen)
    {
        const char* display = std::getenv("DISPLAY");
        std::string display_entry = std::string("DISPLAY=") + (display ? display : "");
        std::string home = "HOME=" + m_home.path();
        char* envp[] = {display_entry.data(), home.data(), nullptr};
        char program[] = "openbox";
        char* argv[] = {program, nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        if (posix_spawnp(&m_pid, program, &actions, nullptr, argv, envp) != 0)
            m_pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        // Running once it names itself on the root window.
        const Atom check = XInternAtom(screen.display(), "_NET_SUPPORTING_WM_CHECK", False);
        for (int i = 0; m_pid > 0 && i < 3000 && !m_running; ++i) {
            Atom type = 0;
            int format = 0;
            unsigned long items = 0, left = 0;
            unsigned char* data = nullptr;
            XGetWindowProperty(screen.display(), DefaultRootWindow(screen.display()), check, 0, 1, False,
                               AnyPropertyType, &type, &format, &items, &left, &data);
            m_running = items > 0;
            if (data)
                XFree(data);
            if (!m_running)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    ~WindowManager()
    {
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            waitpid(m_pid, nullptr, 0);
        }
    }
    WindowManager(const WindowManager&) = delete;
    WindowManager& operator=(const WindowManager&) = delete;

    bool running() const { return m_running; }

private:
    testing::TempDir m_home;
    pid_t m_pid = -1;
    bool m_running = false;
};

// Full screen asked for in the three ways a player does (a new player's
// profile, Alt+F, the options' check box), without a window manager (never
// granted: the game plays on in its window) and with one (granted). Either
// way the whole screen is drawn inside the window as it is, and a click on
// a button in its lower third reaches that button.
TEST(Quorvale, FullScreenDrawsAndPointsInsideTheWindowItGets)
{
    Screen screen;
    ASSERT_TRUE(screen.open()) << "no X display";
    const unsigned long logo = k_logo_disc, button = 0x4a6a9a, pointed = 0x6a8aba;
    const std::vector<unsigned long> buttons = {button, pointed};
    const std::vector<Spot> menu = {{"logo", k_logo_spot.first, k_logo_spot.second, {logo}},
                                    {"play", 390, 343, buttons},
                                    {"options", 390, 413, buttons},
                                    {"exit", 390, 553, buttons}};
    // The options dialog: its full screen check box and its OK button.
    const std::pair<int, int> check_box = {269, 207}, options = {390, 413}, ok = {540, 618};
    enum Way { new_player, alt_f, check_box_and_ok };
    const char* const way_names[] = {"a new player", "Alt+F", "the options' check box"};
    for (const bool managed : {false, true})
        for (const Way way : {new_player, alt_f, check_box_and_ok}) {
            SCOPED_TRACE(std::string(way_names[way]) + (managed ? ", with a window manager" : ", no window manager"));
            std::unique_ptr<WindowManager> manager;
            if (managed) {
                manager = std::make_unique<WindowManager>(screen);
                ASSERT_TRUE(manager->running()) << "openbox did not start";
            }
            Install install;
            install.ship_game();
            if (way != new_player) {
                // A player who plays in a window.
                install.root.make_folder("home/.local/share/quorvale");
                std::filesystem::copy_file(VEK_TEST_DATA "/game/ada.cfg",
                                           install.root / "home/.local/share/quorvale/game.cfg");
            }
            const pid_t pid = install.start(std::string(), true);
            Placed placed;
            std::string seen;
            const std::vector<Spot> first =
                way == new_player ? std::vector<Spot>{{"dialog's OK button", 380, 480, buttons}} : menu;
            ASSERT_TRUE(wait_for_layout(pid, screen, first, placed, seen)) << seen << "\n" << install.output();
            const auto click = [&](std::pair<int, int> point) {
                const auto [x, y] = placed.at(point.first, point.second);
                screen.click(x, y);
            };
            // Keys go where the pointer is when nothing manages the focus.
            const auto [cx, cy] = placed.at(512, 700);
            screen.move(cx, cy);
            switch (way) {
            case new_player:
                screen.key(XK_Return);
                break;
            case alt_f:
                screen.key(XK_f, true);
                break;
            case check_box_and_ok:
                click(options);
                ASSERT_TRUE(wait_for_layout(pid, screen, {{"options' OK", ok.first, ok.second, buttons}}, placed,
                                            seen))
                    << seen;
                click(check_box);
                click(ok);
                break;
            }
            // The menu, whole, where the window now is.
            const auto switched = [&] {
                return lines_starting(install.window_log(), {"Mode chaged: fullscreen."}).size() == 1;
            };
            for (int i = 0; i < 3000 && !switched(); ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            EXPECT_TRUE(switched()) << install.window_log();
            EXPECT_TRUE(wait_for_layout(pid, screen, menu, placed, seen)) << seen;
            // The layout's corners are drawn, not bands or the screen behind.
            for (const auto& [lx, ly] : {std::pair<int, int>{4, 4}, {1019, 4}, {4, 763}, {1019, 763}}) {
                const auto [x, y] = placed.at(lx, ly);
                EXPECT_NE(screen.pixel(x, y), 0x000000ul) << "corner (" << lx << ", " << ly << ")";
            }
            if (managed)
                EXPECT_EQ(std::make_pair(placed.width, placed.height), std::make_pair(1600, 1200));
            else
                EXPECT_EQ(std::make_pair(placed.width, placed.height), std::make_pair(1024, 768));
            // A button in the lower third answers a click where it is drawn.
            click(options);
            EXPECT_TRUE(wait_for_layout(pid, screen, {{"options' OK", ok.first, ok.second, buttons}}, placed, seen))
                << seen;
            click(ok);
            EXPECT_TRUE(wait_for_layout(pid, screen, menu, placed, seen)) << "the options stayed open: " << seen;
            kill(pid, SIGINT);
            EXPECT_EQ(Install::exit_code(pid), 0) << install.output();
        }
}

TEST(Quorvale, BrokenConfigurationFails)
{
    Install install;
    install.root.put("resources/files_mac/default.cfg", "SELECT language FROM { eng \"ger");
    const pid_t pid = install.start();
    EXPECT_EQ(Install::exit_code(pid), 1);
    EXPECT_NE(install.output().find("Application error: "), std::string::npos) << install.output();
    EXPECT_EQ(install.application_log().find("Running..."), std::string::npos);
}

TEST(Quorvale, MissingDictionaryFails)
{
    Install install;
    install.ship("default.root");
    install.ship("default.reg");
    install.ship_skin_documents();
    const pid_t pid = install.start();
    EXPECT_EQ(Install::exit_code(pid), 1);
    EXPECT_NE(install.output().find("skin/main/dic.xml"), std::string::npos) << install.output();
    EXPECT_EQ(install.application_log().find("Running..."), std::string::npos);
}

// The error names the root file, also when its damage shows only as the
// first document of the start missing.
TEST(Quorvale, BrokenResourceRootFails)
{
    const std::pair<const char*, const char*> cases[] = {
        {"SOURCE FOLDER \"\"", "FOLDER unknown source type"},
        {"SOURCE FILE \"resourcez/\" LOCALIZED", "window/window.sdt"},
    };
    for (const auto& [root, told] : cases) {
        SCOPED_TRACE(root);
        Install install;
        install.root.put("resources/files_mac/default.root", root);
        const pid_t pid = install.start();
        EXPECT_EQ(Install::exit_code(pid), 1);
        const std::string output = install.output();
        EXPECT_NE(output.find(told), std::string::npos) << output;
        EXPECT_NE(output.find("resources/files_mac/default.root"), std::string::npos) << output;
        EXPECT_EQ(install.application_log().find("Running..."), std::string::npos);
    }
}

TEST(Quorvale, ALogFolderThatCannotBeWrittenIsReportedOnce)
{
    // A failing start is the worst case: the error handler then writes to
    // the logs too. The second folder exists, but a folder stands where the
    // application's log file would be.
    for (const char* folder : {"/proc/quorvale-test/logs", ""}) {
        Install install;
        install.root.put("resources/files_mac/default.cfg", "SELECT language FROM { eng \"ger");
        install.root.make_folder("Blocked/application.log");
        const std::string log_dir = *folder ? folder : install.root / "Blocked";
        const pid_t pid = install.start(log_dir);
        EXPECT_EQ(Install::exit_code(pid), 1) << install.output();
        const std::string output = install.output();
        const std::string note = "log folder " + log_dir + " cannot be written: logs are off";
        const std::size_t first = output.find(note);
        EXPECT_NE(first, std::string::npos) << output;
        EXPECT_EQ(output.find(note, first + 1), std::string::npos) << output;
        EXPECT_NE(output.find("Application error: "), std::string::npos) << output;
    }
}

TEST(Quorvale, MissingResourcesFolderFails)
{
    Install install;
    std::filesystem::remove_all(install.root / "resources");
    const pid_t pid = install.start();
    EXPECT_EQ(Install::exit_code(pid), 1);
    EXPECT_NE(install.output().find("resources folder not found: "), std::string::npos) << install.output();
}

// The error box on the screen: its lines wrapped so that it fits, and the
// program and its box both gone once the program is told to end.
TEST(Quorvale, TheErrorBoxFitsTheScreenAndEndsWithTheProgram)
{
    Screen screen;
    ASSERT_TRUE(screen.open());
    // The error names the broken file by its full path: installed deep,
    // the line is long.
    testing::TempDir deep;
    std::string folder = deep.path();
    for (int i = 0; i < 8; ++i)
        folder += "a-folder-of-the-players-own-choosing/";
    std::filesystem::create_directories(folder);
    const char* temp = std::getenv("TMPDIR");
    const std::string kept_temp = temp ? temp : "";
    setenv("TMPDIR", folder.c_str(), 1);
    std::unique_ptr<Install> made(new Install);
    if (temp)
        setenv("TMPDIR", kept_temp.c_str(), 1);
    else
        unsetenv("TMPDIR");
    const Install& install = *made;
    install.root.put("resources/files_mac/default.root", "SOURCE FOLDER \"\"");
    const pid_t pid = install.start(std::string(), true);
    Placed box;
    bool shown = false;
    for (int i = 0; i < 6000 && !shown; ++i) {
        shown = find_named(screen.display(), DefaultRootWindow(screen.display()), "Debug Message", box);
        if (!shown)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(shown) << install.output();
    const std::vector<std::string> told = lines_starting(install.output(), {"Debug Message: Application error: "});
    ASSERT_EQ(told.size(), 1u) << install.output();
    // On one line, at 8 pixels a letter or more, it would not fit.
    const int screen_width = DisplayWidth(screen.display(), DefaultScreen(screen.display()));
    EXPECT_GT(static_cast<int>(told[0].size()) * 8, screen_width) << told[0];
    EXPECT_GE(box.x, 0);
    EXPECT_LE(box.x + box.width, screen_width);

    kill(pid, SIGTERM);
    int status = 0;
    bool ended = false;
    for (int i = 0; i < 6000 && !ended; ++i) {
        ended = waitpid(pid, &status, WNOHANG) == pid;
        if (!ended)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (!ended) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
    }
    EXPECT_TRUE(ended) << "the program stayed after SIGTERM";
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
    // The box's own process goes with it.
    bool gone = false;
    for (int i = 0; i < 6000 && !gone; ++i) {
        gone = !find_named(screen.display(), DefaultRootWindow(screen.display()), "Debug Message", box);
        if (!gone)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(gone) << "the box stayed on the screen";
}

} // namespace
} // namespace vek
