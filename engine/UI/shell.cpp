/*
 * Runs the application's frame stack, its dialogs and a pause hider on the UI's root for as long
 * as it is registered as a service. Starting attaches them, hooks the window and application
 * signals and queues the flow. Stopping detaches them in reverse order. Pauses and idle requests
 * are counters: only their first and last steps change the hider or the main loop's wait mode.
 */
#include "UI/shell.h"

#include "UI/introframe.h"
#include "UI/rootcontrol.h"
#include "UI/shellprofile.h"
#include "UI/ui.h"

#include "audio/audio.h"

#include "window/winapi_sdl.h"
#include "window/window.h"

#include "Art/texture.h"

#include "res/res.h"

#include "skin/skin.h"
#include "skin/skinreaders.h"

#include "mainframe/application.h"
#include "mainframe/mainframe.h"

#include "base/files.h"
#include "base/log.h"

#include <string>

namespace vek {

namespace {

// The last shell made. A destructor clears it only if it still points at that shell.
Shell* s_shell = nullptr;

// A picture that does not load is skipped, not raised.
struct SkipMissingPicture : SimpleExceptionInterceptor<errors::ResourceFailedToLoad> {
    int handle(const errors::ResourceFailedToLoad&) override { return 2; }
};

} // namespace

Shell::Shell(const SkinPath& node, SharedPtr<Window> window, SharedPtr<UI> ui)
    : Service("shell"), m_node(node), m_window(std::move(window)), m_ui(std::move(ui)),
      m_frame_manager(Control::empty_initer().self()), m_debug_dialog(Control::empty_initer().self()),
      m_console_dialog(Control::empty_initer().self()), m_hider(Control::empty_initer().self())
{
    m_debug_dialog.load_skin(SkinPath("sui.debug_dialog"));
    m_console_dialog.load_skin(SkinPath("sui.console_dialog"));
    m_hider.load_skin(SkinPath("controls.hider"));
    SkinPath at(m_node);
    read_skin_key(at, StrCache("title_music"), m_title_music);
    s_shell = this;
}

Shell::~Shell()
{
    if (s_shell == this)
        s_shell = nullptr;
}

Shell* Shell::instance()
{
    return s_shell;
}

void Shell::start()
{
    update_idle();
    m_ui->set_hardware_cursor(true);
    m_ui->set_cursor_shown(false);
    if (Audio* audio = Audio::instance()) {
        audio->set_group_volume(0.75f, 0);
        audio->set_group_volume(0.4f, 1);
        audio->set_group_volume(0.4f, 2);
    }
    const std::string personal = api::personal_dir();
    if (!personal.empty())
        api::make_dirs(FilePath(personal));
    m_frame_manager.load_skin(m_node.join_name(StrCache("frame_manager")));
    m_ui->root()->attach(&m_frame_manager);

    m_window->m_on_active.connect([this](bool active) { on_active(active); }, this);
    m_window->m_on_command.connect_deferred([this](WindowCommand command) { window_command(command); }, this);
    if (Application* application = Application::instance())
        application->m_paused_signal.connect([this](bool paused) { on_application_paused(paused); }, this);

    m_ui->root()->attach(&m_debug_dialog);
    m_ui->root()->attach(&m_console_dialog);

    // Starting with an inactive window counts one pause and marks it as awaiting activation, so
    // paused_by_player does not count that pause.
    if (!m_window->is_active()) {
        m_window_inactive = true;
        m_awaiting_activation = true;
        pause();
    }

    // Left queued by stop: a shell that is gone by then is not run.
    const WeakPtr<Shell> self(this);
    // The flow runs in a later step of the main loop, and the loop quits as soon as the flow
    // returns.
    Mainframe::instance()->add_task(
        [self] {
            if (!self.valid())
                return;
            self.get()->run();
            if (Mainframe* mainframe = Mainframe::instance())
                mainframe->quit();
        },
        0, TASK_DEFERRED);
    // This is connected with no owner, so the disconnects by this in stop leave it in place.
    m_window->m_on_close.connect(
        [] {
            if (Mainframe* mainframe = Mainframe::instance())
                mainframe->quit();
        },
        nullptr);
}

void Shell::stop()
{
    // The hider has a parent only while paused; the rest is detached in the reverse of start's
    // order.
    if (m_hider.parent())
        m_hider.detach_self();
    m_console_dialog.detach_self();
    m_debug_dialog.detach_self();
    if (Application* application = Application::instance())
        application->m_paused_signal.disconnect(this);
    m_window->m_on_command.disconnect(this);
    m_window->m_on_active.disconnect(this);
    m_frame_manager.detach_self();
}

void Shell::run()
{
    if (Audio* audio = Audio::instance())
        audio->play_music(m_title_music, 1.0f, 0, make_music_fade(0, 0));
}

void Shell::window_command(WindowCommand command)
{
    switch (command) {
    case command_close:
        quit();
        break;
    case command_toggle_fullscreen:
        // Only an API window can toggle. The profile stores the state read back after the toggle,
        // not the state that was asked for.
        if (APIWindow* window = dynamic_cast<APIWindow*>(m_window.get())) {
            window->set_fullscreen(!window->is_fullscreen());
            if (ShellProfile* profile = ShellProfile::current())
                profile->m_window.m_fullscreen = window->is_fullscreen() ? 1 : 0;
        }
        break;
    default:
        break;
    }
}

void Shell::quit()
{
    if (Mainframe* mainframe = Mainframe::instance())
        mainframe->quit();
}

void Shell::on_active(bool active)
{
    // A repeated deactivation at the start tells nothing new.
    if (m_window_inactive == !active)
        return;
    // Any real change ends the wait for the first activation, so later pauses all count as the
    // player's.
    m_awaiting_activation = false;
    m_window_inactive = !active;
    if (Audio* audio = Audio::instance())
        audio->set_muted(!active);
    if (active)
        resume();
    else
        pause();
}

void Shell::on_application_paused(bool paused)
{
    if (m_application_paused == paused)
        return;
    m_application_paused = paused;
    if (paused)
        pause();
    else
        resume();
    // A copy: a handler may push or pop handlers.
    const std::vector<PauseHandler> handlers = m_pause_handlers;
    // The newest handler goes first; one that returns false keeps the older ones from being told.
    for (auto it = handlers.rbegin(); it != handlers.rend(); ++it)
        if (!(*it)(paused))
            break;
}

void Shell::pause()
{
    // Only the step from 0 to 1 takes an idle request and shows the hider. Pausing twice and
    // resuming once leaves both in place.
    if (m_pause_count++ != 0)
        return;
    begin_idle();
    m_ui->root()->attach(&m_hider);
}

void Shell::resume()
{
    // An unbalanced resume is reported and ignored, so the count never drops below zero.
    if (m_pause_count <= 0) {
        report_assertion("engine/UI/shell", __LINE__, "Shell resumed while not paused.");
        return;
    }
    if (--m_pause_count != 0)
        return;
    m_hider.detach_self();
    end_idle();
}

void Shell::begin_idle()
{
    // Only the first request and the last release reach update_idle; requests in between change
    // just the count.
    if (m_idle_requests++ == 0)
        update_idle();
}

void Shell::end_idle()
{
    // Going from 1 to 0 releases the last request.
    if (m_idle_requests-- == 1)
        update_idle();
}

void Shell::set_idle_mode(int mode)
{
    if (mode == m_idle_mode)
        return;
    m_idle_mode = mode;
    update_idle();
}

void Shell::update_idle()
{
    Mainframe* mainframe = Mainframe::instance();
    if (!mainframe)
        return;
    switch (m_idle_mode) {
    case 0:
        mainframe->set_no_wait(false);
        break;
    case 1:
        // In mode 1 with no request held, the loop runs without waiting. A held request, such as
        // the one a pause takes, lets it wait.
        mainframe->set_no_wait(m_idle_requests == 0);
        break;
    case 2:
        mainframe->set_no_wait(true);
        break;
    default:
        break;
    }
}

void Shell::push_pause_handler(const PauseHandler& handler)
{
    m_pause_handlers.push_back(handler);
}

void Shell::pop_pause_handler()
{
    if (!m_pause_handlers.empty())
        m_pause_handlers.pop_back();
}

void Shell::show_logo(const FilePath& dir, const std::string& prefix, int count)
{
    Mainframe* mainframe = Mainframe::instance();
    SharedPtr<Frame> black(new Frame(Control::empty_initer().self()));
    black->load_skin(m_node.join_name(StrCache("black_frame")));
    m_frame_manager.push(black, LinearSpline<float, Color>());
    if (mainframe)
        mainframe->run_for(200);

    // A count of 3 shows 1, 2, 3. A count of -3 shows 3, 2, 1. A count of 0 starts at 1 with no
    // upper bound and stops at the first picture missing.
    const int first = count < 0 ? -count : 1;
    const int step = count < 0 ? -1 : 1;
    for (int number = first; count <= 0 ? number >= 1 : number <= count; number += step) {
        SkipMissingPicture skip;
        ResHandle<Texture> picture(
            ResID((dir + FilePath(prefix) + FilePath(std::to_string(number)) + FilePath(".jpg")).str(), 0));
        picture.load();
        ResRecord* record = picture.record();
        // A missing picture is skipped when the count is fixed, but ends the run when the count is
        // 0.
        if (!record) {
            if (count == 0)
                break;
            continue;
        }
        SharedPtr<IntroFrame> intro(new IntroFrame(Control::empty_initer().self()));
        intro->load_skin(m_node.join_name(StrCache("intro_frame")));
        intro->set_picture(picture);
        // The intro fades in from black over its appear time, and input still reaches it during
        // the fade.
        LinearSpline<float, Color> fade = fade_spline_black(0, intro->appear_time());
        fade.set_blocks_input(false);
        m_frame_manager.run_modal(intro, fade);
        m_frame_manager.wait_fade();
        // The intro is released before the picture's record is dropped from the resources.
        intro = nullptr;
        if (Res* res = Res::instance())
            res->drop(res_record_filter(record));
    }
    m_frame_manager.pop(nullptr, LinearSpline<float, Color>());
}

Shell* init_shell_service(const SkinPath& node, SharedPtr<Window> window, SharedPtr<UI> ui)
{
    // Returns null when the service may not start, and makes no shell.
    if (!can_start_service("shell"))
        return nullptr;
    Shell* shell = new Shell(node, std::move(window), std::move(ui));
    Mainframe::instance()->register_service(SharedPtr<Service>(shell));
    return shell;
}

void shutdown_shell_service()
{
    Shell* shell = Shell::instance();
    Mainframe* mainframe = Mainframe::instance();
    if (shell && mainframe)
        mainframe->unregister_service(SharedPtr<Service>(shell));
}

} // namespace vek
