// A real window on a virtual X server: SDL events pushed by hand come out
// of the window's signals as the messages of one key press, click or
// window event.
#include "window/winapi_sdl.h"
#include "window/windowprofile.h"

#include "mainframe/appapi.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace vek {
namespace {

// The caption is fixed, and full screen is off unless asked for.
APIWindow::Settings settings(Vector2<int> size, Window::UserSizing sizing, bool fullscreen = false)
{
    APIWindow::Settings s;
    s.size = size;
    s.user_sizing = sizing;
    s.fullscreen = fullscreen;
    s.caption = "Quorvale";
    return s;
}

// Opens a real APIWindow and writes each signal it posts as a line in m_record, so a case compares
// lines such as "key 70 0" (key 70, state 0) against what is expected.
class NativeWindow : public ::testing::Test {
protected:
    void open(const APIWindow::Settings& s)
    {
        m_window = SharedPtr<APIWindow>(new APIWindow(s));
        m_window->init();
        ASSERT_NE(m_window->native(), nullptr);
        m_id = api::window_id(m_window->native());
        Window& w = *m_window;
        // A press is written with state 0 and a release with state 1, as the cases expect.
        w.m_on_key.connect([this](Key key, KeyState state) { note("key", key, state); }, this);
        w.m_on_char.connect([this](unsigned char c) { note("char", c); }, this);
        w.m_on_command.connect([this](WindowCommand command) { note("command", command); }, this);
        w.m_on_scroll.connect([this](int delta) { note("scroll", delta); }, this);
        w.m_on_close.connect([this] { note("closed"); }, this);
        w.m_on_exposed.connect([this] { note("exposed"); }, this);
        // What the system sends about the new window is not under test.
        settle();
    }

    // FitRuleAndModeChanges calls this by hand between cases. Clearing m_window makes a later call
    // do nothing.
    void TearDown() override
    {
        if (m_window)
            m_window->shutdown();
        m_window = SharedPtr<APIWindow>();
    }

    // SDL_PumpEvents takes in what the system sent, and pump_events hands it to the window.
    // Clearing the record drops whatever that posted.
    void settle()
    {
        SDL_PumpEvents();
        pump_events();
        m_record.clear();
    }

    // -1000 marks an argument as not given: note("key", 70, 0) writes "key 70 0", while
    // note("closed") writes "closed". An argument that is itself -1000 is left out.
    void note(const char* what, int a = -1000, int b = -1000)
    {
        std::string line = what;
        if (a != -1000)
            line += " " + std::to_string(a);
        if (b != -1000)
            line += " " + std::to_string(b);
        m_record.push_back(line);
    }

    void push_key(Uint32 type, SDL_Scancode scancode, SDL_Keycode sym, bool repeat = false, Uint16 mod = 0)
    {
        SDL_Event event{};
        event.type = type;
        event.key.windowID = m_id;
        // The state follows the type, as in an event SDL makes itself.
        event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        event.key.repeat = repeat ? 1 : 0;
        event.key.keysym.scancode = scancode;
        event.key.keysym.sym = sym;
        event.key.keysym.mod = mod;
        ASSERT_EQ(SDL_PushEvent(&event), 1);
    }

    void push_text(const char* text, Uint32 id = 0)
    {
        SDL_Event event{};
        event.type = SDL_TEXTINPUT;
        event.text.windowID = id ? id : m_id;
        // The event starts zeroed and at most one byte less than the buffer is copied, so
        // over-long text is cut but still ends in a zero.
        std::strncpy(event.text.text, text, sizeof(event.text.text) - 1);
        ASSERT_EQ(SDL_PushEvent(&event), 1);
    }

    void push_button(Uint32 type, Uint8 button)
    {
        SDL_Event event{};
        event.type = type;
        event.button.windowID = m_id;
        event.button.button = button;
        ASSERT_EQ(SDL_PushEvent(&event), 1);
    }

    void push_wheel(float y)
    {
        SDL_Event event{};
        event.type = SDL_MOUSEWHEEL;
        event.wheel.windowID = m_id;
        // The whole-number field is cut towards zero. Where SDL has preciseY, it keeps the
        // fraction that the half and small wheel cases depend on.
        event.wheel.y = static_cast<Sint32>(y);
#if SDL_VERSION_ATLEAST(2, 0, 18)
        event.wheel.preciseY = y;
#endif
        ASSERT_EQ(SDL_PushEvent(&event), 1);
    }

    void push_window_event(Uint8 what, Uint32 id = 0)
    {
        SDL_Event event{};
        event.type = SDL_WINDOWEVENT;
        // An id of 0 means this window. Any other id lets a case check that another window's
        // events are ignored.
        event.window.windowID = id ? id : m_id;
        event.window.event = what;
        ASSERT_EQ(SDL_PushEvent(&event), 1);
    }

    SharedPtr<APIWindow> m_window;
    Uint32 m_id = 0;
    std::vector<std::string> m_record;
};

using Lines = std::vector<std::string>;

TEST_F(NativeWindow, KeyPressesPostKeyThenCharactersThenTheChord)
{
    open(settings({1024, 768}, Window::proportional));
    struct Case {
        const char* what;
        SDL_Scancode alt;  // held during the press; SDL_SCANCODE_UNKNOWN for none
        Uint16 mod;        // the modifiers the press carries
        SDL_Scancode scancode;
        SDL_Keycode sym;
        const char* text;  // null: no text event
        bool release;
        Lines expected;
    };
    // Command 2 follows only alt+F: alt held on the keyboard, or carried only in the event's
    // modifiers. Control or another letter gives none. The chord comes after the key and its
    // characters.
    const Case cases[] = {
        {"alt+F", SDL_SCANCODE_LALT, 0, SDL_SCANCODE_F, SDLK_f, "f", false,
         {"key 70 0", "char 102", "command 2"}},
        {"right alt+F", SDL_SCANCODE_RALT, 0, SDL_SCANCODE_F, SDLK_f, "f", false,
         {"key 70 0", "char 102", "command 2"}},
        {"alt+F, then its release", SDL_SCANCODE_LALT, 0, SDL_SCANCODE_F, SDLK_f, "f", true,
         {"key 70 0", "char 102", "command 2", "key 70 1"}},
        {"alt+F that gives no text", SDL_SCANCODE_LALT, 0, SDL_SCANCODE_F, SDLK_f, nullptr, false,
         {"key 70 0", "command 2"}},
        {"F alone", SDL_SCANCODE_UNKNOWN, 0, SDL_SCANCODE_F, SDLK_f, "f", false, {"key 70 0", "char 102"}},
        {"control+F", SDL_SCANCODE_LCTRL, 0, SDL_SCANCODE_F, SDLK_f, "f", false, {"key 70 0", "char 102"}},
        {"alt+F read after Alt was let go", SDL_SCANCODE_UNKNOWN, KMOD_LALT, SDL_SCANCODE_F, SDLK_f, "f", false,
         {"key 70 0", "char 102", "command 2"}},
        {"alt+G", SDL_SCANCODE_LALT, 0, SDL_SCANCODE_G, SDLK_g, "g", false, {"key 71 0", "char 103"}},
        {"backspace", SDL_SCANCODE_UNKNOWN, 0, SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE, nullptr, true,
         {"key 8 0", "char 8", "key 8 1"}},
        {"enter", SDL_SCANCODE_UNKNOWN, 0, SDL_SCANCODE_RETURN, SDLK_RETURN, nullptr, false,
         {"key 13 0", "char 13"}},
        {"pad enter", SDL_SCANCODE_UNKNOWN, 0, SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, nullptr, false,
         {"key 0 0", "char 13"}},
        {"tab", SDL_SCANCODE_UNKNOWN, 0, SDL_SCANCODE_TAB, SDLK_TAB, nullptr, false, {"key 9 0", "char 9"}},
        {"escape", SDL_SCANCODE_UNKNOWN, 0, SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, nullptr, false,
         {"key 27 0", "char 27"}},
        {"forward delete has no character", SDL_SCANCODE_UNKNOWN, 0, SDL_SCANCODE_DELETE, SDLK_DELETE,
         nullptr, false, {"key 46 0"}},
        {"a key without a Mac code", SDL_SCANCODE_UNKNOWN, 0, SDL_SCANCODE_F15, SDLK_F15, nullptr, false,
         {"key 0 0"}},
        {"two characters", SDL_SCANCODE_UNKNOWN, 0, SDL_SCANCODE_A, SDLK_a, "ab", false,
         {"key 65 0", "char 97", "char 98"}},
        {"a character outside the code page", SDL_SCANCODE_UNKNOWN, 0, SDL_SCANCODE_A, SDLK_a,
         "\xd0\x96", false, {"key 65 0"}},
        {"one convertible of two", SDL_SCANCODE_UNKNOWN, 0, SDL_SCANCODE_A, SDLK_a, "\xd0\x96z", false,
         {"key 65 0", "char 122"}},
    };
    for (const Case& c : cases) {
        // The keyboard keeps the keys held while the queued events are read, since key_is_down
        // reads it and not the events.
        api::ManualKeyboard keyboard;
        if (c.alt != SDL_SCANCODE_UNKNOWN)
            keyboard.press(c.alt);
        keyboard.press(c.scancode);
        push_key(SDL_KEYDOWN, c.scancode, c.sym, false, c.mod);
        if (c.text)
            push_text(c.text);
        if (c.release)
            push_key(SDL_KEYUP, c.scancode, c.sym);
        // All of a case's events are queued first and read in one pass, as they would come in one
        // frame.
        pump_events();
        EXPECT_EQ(m_record, c.expected) << c.what;
        m_record.clear();
    }
}

TEST_F(NativeWindow, RepeatsPostTheKeyAgainAndTheChordWaitsForItsOwnText)
{
    open(settings({1024, 768}, Window::proportional));
    api::ManualKeyboard keyboard;
    keyboard.press(SDL_SCANCODE_LALT);
    keyboard.press(SDL_SCANCODE_F);
    push_key(SDL_KEYDOWN, SDL_SCANCODE_F, SDLK_f);
    // The repeat comes before any text, so the first press posts its command at once without
    // characters, and the text then belongs to the repeat.
    push_key(SDL_KEYDOWN, SDL_SCANCODE_F, SDLK_f, true);
    push_text("f");
    pump_events();
    // The first press has no text of its own: its chord comes before the
    // repeat.
    EXPECT_EQ(m_record, (Lines{"key 70 0", "command 2", "key 70 0", "char 102", "command 2"}));
}

TEST_F(NativeWindow, ButtonsWheelAndWindowEvents)
{
    open(settings({1024, 768}, Window::proportional));
    // The wheel scales to 120 a notch: 0.5 gives 60, and -0.01 gives -1.2, cut to -1. Side buttons
    // post nothing. The close button posts command 1. Events with another window's id post
    // nothing.
    const std::vector<std::pair<const char*, std::pair<std::function<void()>, Lines>>> cases = {
        {"left", {[&] { push_button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT); push_button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT); },
                  {"key 1 0", "key 1 1"}}},
        {"right", {[&] { push_button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT); push_button(SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT); },
                   {"key 2 0", "key 2 1"}}},
        {"middle", {[&] { push_button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_MIDDLE); push_button(SDL_MOUSEBUTTONUP, SDL_BUTTON_MIDDLE); },
                    {"key 4 0", "key 4 1"}}},
        {"side buttons", {[&] { push_button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_X1); push_button(SDL_MOUSEBUTTONUP, SDL_BUTTON_X2); },
                          {}}},
        {"wheel a notch", {[&] { push_wheel(1); }, {"scroll 120"}}},
        {"wheel a half", {[&] { push_wheel(0.5f); }, {"scroll 60"}}},
        {"wheel back a little truncates towards zero", {[&] { push_wheel(-0.01f); }, {"scroll -1"}}},
        {"wheel two back", {[&] { push_wheel(-2); }, {"scroll -240"}}},
        {"close button", {[&] { push_window_event(SDL_WINDOWEVENT_CLOSE); }, {"command 1"}}},
        {"an exposure", {[&] { push_window_event(SDL_WINDOWEVENT_EXPOSED); }, {"exposed"}}},
        {"another window's events", {[&] { push_window_event(SDL_WINDOWEVENT_CLOSE, m_id + 100); push_text("x", m_id + 100); },
                                     {}}},
    };
    for (const auto& c : cases) {
        c.second.first();
        pump_events();
        EXPECT_EQ(m_record, c.second.second) << c.first;
        m_record.clear();
    }
    // The close button only asks.
    EXPECT_TRUE(api::is_window_visible(m_window->native()));
}

TEST_F(NativeWindow, FocusMakesTheWindowActive)
{
    open(settings({1024, 768}, Window::proportional));
    std::vector<bool> changes;
    m_window->m_on_active.connect([&](bool on) { changes.push_back(on); }, &changes);
    push_window_event(SDL_WINDOWEVENT_FOCUS_LOST);
    pump_events();
    EXPECT_FALSE(m_window->is_active());
    push_window_event(SDL_WINDOWEVENT_FOCUS_GAINED);
    pump_events();
    EXPECT_TRUE(m_window->is_active());
    ASSERT_GE(changes.size(), 2u);
    // Only the last two changes are compared, since the count may be higher.
    EXPECT_EQ((std::vector<bool>(changes.end() - 2, changes.end())), (std::vector<bool>{false, true}));
    m_window->m_on_active.disconnect(&changes);
}

TEST_F(NativeWindow, ShuttingDownClosesTheWindow)
{
    open(settings({1024, 768}, Window::proportional));
    m_window->shutdown();
    // Shutting down posts the close once and lets go of the native window.
    EXPECT_EQ(m_record, (Lines{"closed"}));
    EXPECT_EQ(m_window->native(), nullptr);
}

TEST_F(NativeWindow, FitRuleAndModeChanges)
{
    // The cases depend on the virtual screen being 1600 by 1200.
    const Rect<int> screen = api::screen_rect();
    ASSERT_EQ(screen.width, 1600);
    ASSERT_EQ(screen.height, 1200);
    struct Case {
        const char* what;
        APIWindow::Settings settings;
        bool fullscreen;
        Vector2<int> size;
    };
    // A base as wide or as high as the screen opens full screen at the screen's size, and so does
    // a request for it. A flexible window stays windowed at its base size even when that base
    // fills the screen.
    const Case cases[] = {
        {"a base that fits stays windowed", settings({1024, 768}, Window::proportional), false, {1024, 768}},
        {"as wide as the screen", settings({1600, 900}, Window::fixed), true, {1600, 1200}},
        {"as high as the screen", settings({800, 1200}, Window::proportional), true, {1600, 1200}},
        {"flexible is never tested", settings({1600, 1200}, Window::flexible), false, {1600, 1200}},
        {"asked for full screen", settings({1024, 768}, Window::proportional, true), true, {1600, 1200}},
    };
    for (const Case& c : cases) {
        open(c.settings);
        EXPECT_EQ(m_window->is_fullscreen(), c.fullscreen) << c.what;
        EXPECT_EQ(m_window->size(), c.size) << c.what;
        // Closed by hand so the next case opens a window of its own.
        TearDown();
    }
}

TEST_F(NativeWindow, BackToWindowedRestoresTheWindowedRectangle)
{
    open(settings({1024, 768}, Window::proportional));
    // Centred on the screen: (1600 - 1024) / 2 = 288 and (1200 - 768) / 2 = 216.
    EXPECT_EQ(m_window->windowed_position(), (Vector2<int>{288, 216}));
    int changed = 0;
    m_window->m_on_layout_changed.connect([&] { ++changed; }, &changed);
    m_window->set_fullscreen(false);
    // Asking for the mode already in force posts no change.
    EXPECT_EQ(changed, 0);
    // No window manager grants full screen here: the window keeps its size.
    m_window->set_fullscreen(true);
    EXPECT_EQ(m_window->size(), (Vector2<int>{1024, 768}));
    EXPECT_EQ(m_window->layout_viewport(), (Rect<int>{0, 0, 1024, 768}));
    m_window->set_fullscreen(false);
    // Each real switch posts one change, even though the size never moved.
    EXPECT_EQ(changed, 2);
    EXPECT_EQ(m_window->size(), (Vector2<int>{1024, 768}));
    // The server's answers are read before the content rectangle is checked.
    SDL_PumpEvents();
    const Rect<int> area = api::window_rect(m_window->native(), true);
    EXPECT_EQ(area.width, 1024);
    EXPECT_EQ(area.height, 768);
    m_window->m_on_layout_changed.disconnect(&changed);
}

TEST_F(NativeWindow, PollingPostsEnterAndLeaveOnce)
{
    open(settings({1024, 768}, Window::proportional));
    std::vector<std::string> seen;
    m_window->m_on_pointer_enter.connect([&] { seen.push_back("enter"); }, &seen);
    m_window->m_on_pointer_leave.connect([&] { seen.push_back("leave"); }, &seen);
    // Wherever the pointer starts, it starts outside.
    SDL_WarpMouseGlobal(5, 5);
    SDL_PumpEvents();
    api::poll_window_pointer(m_window->native());
    seen.clear();

    SDL_WarpMouseGlobal(800, 600);
    SDL_PumpEvents();
    api::poll_window_pointer(m_window->native());
    // A second poll at the same place posts nothing again.
    api::poll_window_pointer(m_window->native());
    EXPECT_TRUE(m_window->is_pointer_inside());

    SDL_WarpMouseGlobal(5, 5);
    SDL_PumpEvents();
    api::poll_window_pointer(m_window->native());
    api::poll_window_pointer(m_window->native());
    EXPECT_FALSE(m_window->is_pointer_inside());

    // Captured, the pointer is inside wherever it is.
    m_window->capture_pointer();
    api::poll_window_pointer(m_window->native());
    EXPECT_TRUE(m_window->is_pointer_inside());
    m_window->release_pointer();
    api::poll_window_pointer(m_window->native());
    EXPECT_FALSE(m_window->is_pointer_inside());

    // Each crossing posts once, including the two caused by capture and release.
    EXPECT_EQ(seen, (Lines{"enter", "leave", "enter", "leave"}));
    m_window->m_on_pointer_enter.disconnect(&seen);
    m_window->m_on_pointer_leave.disconnect(&seen);
}

// A press without a motion before it (remote desktops, synthetic input)
// still acts where it happened: the pointer moves there first, once.
TEST_F(NativeWindow, APressMovesThePointerToWhereItHappened)
{
    open(settings({1024, 768}, Window::proportional));
    const Rect<int> area = api::window_rect(m_window->native(), true);
    // The pointer starts inside, and its state is read before the move signal is connected.
    SDL_WarpMouseGlobal(area.x + 10, area.y + 10);
    SDL_PumpEvents();
    api::poll_window_pointer(m_window->native());
    pump_events();
    std::vector<Vector2<float>> moves;
    m_window->m_on_pointer_move.connect([&](Vector2<float> at) { moves.push_back(at); }, &moves);
    m_record.clear();
    const auto press = [&](Uint32 type, int x, int y) {
        SDL_Event event{};
        event.type = type;
        event.button.windowID = m_id;
        event.button.button = SDL_BUTTON_LEFT;
        event.button.x = x;
        event.button.y = y;
        ASSERT_EQ(SDL_PushEvent(&event), 1);
    };
    press(SDL_MOUSEBUTTONDOWN, 300, 200);
    press(SDL_MOUSEBUTTONUP, 300, 200);
    pump_events();
    // One move, to the press's client point turned into layout units. The release at the same
    // place adds no move.
    EXPECT_EQ(moves, (std::vector<Vector2<float>>{m_window->client_to_layout({300, 200})}));
    EXPECT_EQ(m_record, (Lines{"key 1 0", "key 1 1"}));
    m_window->m_on_pointer_move.disconnect(&moves);
}

// The UI's switch changes nothing: characters keep coming for the root's
// listeners.
TEST_F(NativeWindow, TextInputStaysOnWhateverTheSwitchSays)
{
    open(settings({1024, 768}, Window::proportional));
    // Text input is already on once the window is open.
    EXPECT_TRUE(SDL_IsTextInputActive());
    m_window->set_text_input(false);
    EXPECT_TRUE(SDL_IsTextInputActive());
    m_window->set_text_input(true);
    EXPECT_TRUE(SDL_IsTextInputActive());
}

TEST_F(NativeWindow, AProfilePutsTheWindowIntoItsMode)
{
    open(settings({1024, 768}, Window::proportional));
    int changed = 0;
    m_window->m_on_layout_changed.connect([&] { ++changed; }, &changed);
    struct Case {
        const char* what;
        unsigned char stored;
        bool fullscreen;
        int changes;
    };
    // A new profile's stored value means full screen. The same mode again posts nothing, and a
    // windowed profile posts the second change.
    const Case cases[] = {
        {"a new profile is full screen", WindowProfile().m_fullscreen, true, 1},
        {"the same mode again changes nothing", 1, true, 1},
        {"a windowed profile", 0, false, 2},
    };
    for (const Case& c : cases) {
        WindowProfile profile;
        profile.m_fullscreen = c.stored;
        profile.apply(m_window.get());
        EXPECT_EQ(m_window->is_fullscreen(), c.fullscreen) << c.what;
        EXPECT_EQ(changed, c.changes) << c.what;
    }
    m_window->m_on_layout_changed.disconnect(&changed);
}

} // namespace
} // namespace vek
