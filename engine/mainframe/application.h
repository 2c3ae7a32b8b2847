// The one application object: the program's identity and its three phases,
// start, run and shutdown, with the engine's own set-up and teardown.
#pragma once

#include "base/signal.h"

#include <string>

namespace vek {

class TStream;

struct Version {
    int major = 0;
    int minor = 0;
    int build = 0;

    // The version with the increments added to minor and build.
    Version advanced(int minor_increment, int build_increment) const
    {
        return Version{major, minor + minor_increment, build + build_increment};
    }
    // "major.minor.build".
    std::string text() const;
};

TStream& operator<<(TStream& stream, const Version& version);

class Application {
public:
    Application(const std::string& company, const std::string& title, const Version& version);
    virtual ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    static Application* instance();

    // The phases, in this order; run and shutdown do nothing once it failed.
    void start();
    void run();
    void shutdown();

    // Languages, configuration, random seed and the Mainframe.
    virtual void on_init();
    // Destroys the Mainframe.
    virtual void on_done();
    // 1 quit request, 2 deactivated, 3 activated.
    virtual void on_system_event(const int& kind);
    // Fatal error: report, emergency shutdown, message box. The last resort:
    // it throws nothing, whatever fails on the way.
    virtual void on_error(const std::string& text);

    const std::string& company() const { return m_company; }
    const std::string& title() const { return m_title; }
    const Version& version() const { return m_version; }
    bool paused() const { return m_paused; }
    // The exit code: 1 once the application failed.
    int failed() const { return m_failed; }

    // Raised with true on deactivation, false on activation.
    Signal<void(bool)> m_paused_signal;

private:
    template <class Phase>
    void guarded(Phase phase);

    std::string m_company;
    std::string m_title;
    Version m_version;
    bool m_paused = false;
    int m_failed = 0;
};

// The "application" log channel.
TStream& application_log();

} // namespace vek
