// The service that runs an application on the UI toolkit: it owns the frame
// manager, the console and debug dialogs and the hider, starts the
// application's flow in the first step of the main loop and quits the loop
// when that flow returns, follows the window's activation (pause, resume,
// mute) and its commands, and shows logo pictures. The game's service
// derives from it and supplies the flow.
#pragma once

#include "UI/consoledialog.h"
#include "UI/control.h"
#include "UI/debugdialog.h"
#include "UI/framemanager.h"

#include "audio/sample.h"

#include "window/key.h"

#include "res/reshandle.h"

#include "skin/skinpath.h"

#include "mainframe/service.h"

#include "base/filepath.h"
#include "base/sharedobject.h"

#include <functional>
#include <string>
#include <vector>

namespace vek {

class UI;
class Window;

class Shell : public Service {
public:
    // Told whether the application is paused; false stops the older ones
    // from being asked.
    using PauseHandler = std::function<bool(bool)>;

    // Reads "title_music" under the node and loads the dialogs and the
    // hider from their own nodes; "frame_manager" is loaded at the start.
    Shell(const SkinPath& node, SharedPtr<Window> window, SharedPtr<UI> ui);
    ~Shell() override;
    Shell(const Shell&) = delete;
    Shell& operator=(const Shell&) = delete;

    // The one shell; null before it is made and after it is gone.
    static Shell* instance();

    // Registration starts the shell and unregistering stops it.
    void init() final { start(); }
    void shutdown() final { stop(); }

    // A derived shell calls these first (start) or last (stop).
    virtual void start();
    virtual void stop();
    // The application's flow; a plain shell plays its title music.
    virtual void run();
    // 1 quits, 2 toggles full screen into the current profile.
    virtual void window_command(WindowCommand command);
    virtual void quit();

    // Nested; the first pause holds an idle request and shows the hider.
    void pause();
    void resume();
    bool paused() const { return m_pause_count > 0; }
    // Paused for something the player did: a window the system has not
    // activated yet since the start is no sign of the player gone.
    bool paused_by_player() const { return m_pause_count > (m_awaiting_activation ? 1 : 0); }
    int pause_count() const { return m_pause_count; }

    // Nested requests to let the main loop sleep.
    void begin_idle();
    void end_idle();
    // 0 the loop sleeps, 1 it does not while no idle request is held, 2 it
    // never does.
    void set_idle_mode(int mode);
    void update_idle();
    int idle_mode() const { return m_idle_mode; }
    int idle_requests() const { return m_idle_requests; }

    void push_pause_handler(const PauseHandler& handler);
    void pop_pause_handler();

    // Pictures dir + prefix + number + ".jpg" over a black frame: 1 to
    // count; from 1 up to the first missing one for 0; -count down to 1
    // for a negative count.
    void show_logo(const FilePath& dir, const std::string& prefix, int count);

    const SkinPath& node() const { return m_node; }
    Window* window() const { return m_window.get(); }
    UI* ui() const { return m_ui.get(); }
    FrameManager& frame_manager() { return m_frame_manager; }
    DebugDialog& debug_dialog() { return m_debug_dialog; }
    ConsoleDialog& console_dialog() { return m_console_dialog; }
    Control& hider() { return m_hider; }
    const ResHandle<Sample>& title_music() const { return m_title_music; }

protected:
    // The window's active signal: mute, then pause or resume.
    void on_active(bool active);
    // The application's paused signal: pause or resume, then the handlers.
    void on_application_paused(bool paused);

private:
    SkinPath m_node;
    SharedPtr<Window> m_window;
    SharedPtr<UI> m_ui;
    FrameManager m_frame_manager;
    DebugDialog m_debug_dialog;
    ConsoleDialog m_console_dialog;
    ResHandle<Sample> m_title_music;
    std::vector<PauseHandler> m_pause_handlers;
    int m_idle_requests = 0;
    int m_pause_count = 0;
    Control m_hider;
    int m_idle_mode = 0;
    // Each source pauses once however often it repeats itself.
    bool m_window_inactive = false;
    bool m_application_paused = false;
    // Started with an inactive window that the system has not activated
    // since.
    bool m_awaiting_activation = false;
};

// Creates a shell and registers it with the Mainframe, which starts it.
Shell* init_shell_service(const SkinPath& node, SharedPtr<Window> window, SharedPtr<UI> ui);
// Unregisters the current shell, which stops it.
void shutdown_shell_service();

} // namespace vek
