/*
 * Keeps the one Application in a file-scope pointer: the constructor sets it and installs the
 * Mainframe's pause test, and the destructor clears both only if it is still the registered
 * object. start, run and shutdown each run their work inside guarded, which turns any exception
 * into on_error. on_error sets m_failed, so the later run and shutdown are skipped. start itself
 * always runs. on_init loads default.cfg into the global configuration, settles it, seeds rand and
 * creates the Mainframe that run drives and on_done destroys.
 */
#include "mainframe/application.h"

#include "mainframe/config.h"
#include "mainframe/mainframe.h"
#include "mainframe/selectors.h"

#include "base/filepath.h"
#include "base/filebuffer.h"
#include "base/files.h"
#include "base/log.h"
#include "base/platform.h"
#include "base/textio.h"

#include <cstdio>
#include <cstdlib>
#include <exception>

namespace vek {

namespace {

Application* g_application = nullptr;

// The error handler is the last resort: what it calls may fail (a log whose
// file cannot be opened, a listener of the console hub), and it goes on.
template <class F>
void guard(F call) noexcept
{
    // Swallows every exception, so one report that fails in on_error does not stop the ones after
    // it.
    try {
        call();
    } catch (...) {
    }
}

} // namespace

std::string Version::text() const
{
    // For example {1, 2, 30} gives "1.2.30".
    return std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(build);
}

TStream& operator<<(TStream& stream, const Version& version)
{
    return stream << version.text().c_str();
}

TStream& application_log()
{
    return log_channel("application");
}

Application::Application(const std::string& company, const std::string& title, const Version& version)
    : m_company(company), m_title(title), m_version(version)
{
    g_application = this;
    // The test reads the pointer at each call, so it follows the current application and answers
    // false when there is none.
    Mainframe::set_pause_test([] { return g_application && g_application->paused(); });
}

Application::~Application()
{
    // A later Application may have taken the pointer; only the registered one clears it and the
    // pause test.
    if (g_application == this) {
        g_application = nullptr;
        Mainframe::set_pause_test(nullptr);
    }
}

Application* Application::instance()
{
    return g_application;
}

template <class Phase>
void Application::guarded(Phase phase)
{
    // A std::exception passes its message on; anything else is reported as "unknown error". Either
    // way the phase stops at the throw.
    try {
        phase();
    } catch (const std::exception& e) {
        on_error(e.what());
    } catch (...) {
        on_error("unknown error");
    }
}

void Application::start()
{
    guarded([this] {
        application_log() << "Starting " << m_title.c_str() << "..." << t_io::endl;
        on_init();
        application_log() << "Started done." << t_io::endl << t_io::endl;
    });
}

void Application::run()
{
    if (m_failed)
        return;
    guarded([] {
        application_log() << "Running..." << t_io::endl;
        if (Mainframe* mainframe = Mainframe::instance())
            mainframe->run();
        application_log() << "Completed done." << t_io::endl << t_io::endl;
    });
}

void Application::shutdown()
{
    if (m_failed)
        return;
    guarded([this] {
        application_log() << "Shuting down..." << t_io::endl;
        on_done();
        application_log() << "Shutdown done." << t_io::endl;
    });
}

void Application::on_init()
{
    TStream& log = application_log();

    // The user's languages, in the user's order, as the values of "language".
    set_config_languages(api::preferred_languages());

    log << "Version " << m_version << t_io::endl;
    // The folder the entry set for saves, not the base it was made under.
    log << "Personal dir " << FilePath::verbatim(api::personal_dir()) << t_io::endl;

    const FilePath config_path("default.cfg");
    // Without the file, the values already set, such as ConfigVar defaults and languages, are
    // still settled and dumped below.
    if (api::file_access(config_path, 4)) {
        log << "Application configuration file " << config_path << "." << t_io::endl;
        FileBuffer file(4, config_path);
        TStream text(&file);
        global_config().read(text);
    } else {
        log << "No configuration file found." << t_io::endl;
    }
    // From here each variable holds exactly one value, so later matching sees decided settings.
    global_config().settle();
    log << "Configuration ";
    global_config().dump(log);
    log << t_io::endl;

    const long long seed = current_time();
    log << "Random seed is " << std::to_string(seed).c_str() << t_io::endl;
    // The conversion to unsigned keeps the low bits of the time.
    std::srand(static_cast<unsigned>(seed));

    Mainframe::create();
}

void Application::on_done()
{
    Mainframe::destroy();
}

void Application::on_system_event(const int& kind)
{
    switch (kind) {
    case 1:
        if (Mainframe* mainframe = Mainframe::instance())
            mainframe->quit();
        break;
    case 2:
        // Pausing sets the flag before the signal and resuming clears it after, so listeners see
        // paused() true in both cases.
        m_paused = true;
        m_paused_signal.emit(true);
        break;
    case 3:
        m_paused_signal.emit(false);
        m_paused = false;
        break;
    default:
        break;
    }
}

void Application::on_error(const std::string& text)
{
    // Set first, so that the exit code is 1 and the later phases are skipped whatever happens
    // below.
    m_failed = 1;
    guard([&] { log_error() << text.c_str() << t_io::endl; });
    guard([&] { application_log() << "Failed! Problem: " << text.c_str() << t_io::endl; });
    // The log channels may have no file: say it where a user can see it too.
    std::fprintf(stderr, "Failed! Problem: %s\n", text.c_str());
    if (Mainframe::instance()) {
        // Stays false if unregister_all or destroy throws. That exception is swallowed and only
        // the outcome is logged.
        bool completed = false;
        try {
            Mainframe::instance()->unregister_all();
            Mainframe::destroy();
            completed = true;
        } catch (...) {
        }
        guard([&] {
            application_log() << (completed ? "Emergency shutdown completed." : "Emergency shutdown failed.")
                              << t_io::endl;
        });
    }
    guard([&] { api::message_box("Application error: " + text + "\r\nPlease contact support."); });
}

} // namespace vek
