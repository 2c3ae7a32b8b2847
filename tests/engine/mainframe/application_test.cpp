/*
 * Tests the application's life cycle of start, run and shutdown, using a TestApplication that
 * registers two recording services and can be made to throw in its init or done phase. Each test
 * runs in a fresh temporary folder, with the language variables cleared, message boxes captured by
 * a hook, and the global configuration saved and put back. The checks compare the application log
 * channel's phase lines, the order in which services start and stop, and the message box text
 * after a failure. Other tests cover the start log, the language picked from the environment and
 * the configuration, pause and quit system events, and version text.
 */
#include "mainframe/application.h"

#include "mainframe/config.h"
#include "mainframe/mainframe.h"
#include "mainframe/service.h"

#include "base/filepath.h"
#include "base/files.h"
#include "base/platform.h"

#include "../base/logcapture.h"
#include "../base/tempdir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace vek {
namespace {

using Lines = std::vector<std::string>;

// Records the order in which services start and stop.
struct RecordingService : Service {
    // The service writes into its application's events list, so one list records the init and
    // shutdown order of every service.
    RecordingService(const std::string& name, Lines* events) : Service(name), events(events) {}
    void init() override { events->push_back("init " + name()); }
    void shutdown() override { events->push_back("shutdown " + name()); }
    Lines* events;
};

// An application whose phases can be made to fail.
struct TestApplication : Application {
    TestApplication() : Application("Maker", "Test", Version{1, 2, 3}) {}

    void on_init() override
    {
        // The base on_init runs first and the services are registered after it, so a throwing
        // fail_init fires with both services already registered.
        Application::on_init();
        for (const char* name : {"first", "second"})
            Mainframe::instance()->register_service(SharedPtr<Service>(new RecordingService(name, &events)));
        if (fail_init)
            fail_init();
        if (quit_at_once)
            Mainframe::instance()->add_task([] { Mainframe::instance()->quit(); }, 0, TASK_ONCE);
    }
    void on_done() override
    {
        // fail_done throws before unregister_all, so the services are still registered when
        // shutdown fails and are stopped by the emergency shutdown instead.
        if (fail_done)
            fail_done();
        Mainframe::instance()->unregister_all();
        Application::on_done();
    }

    std::function<void()> fail_init;
    std::function<void()> fail_done;
    bool quit_at_once = true;
    Lines events;
};

// Runs each test in a fresh resources folder, with the message box captured
// and the user's language environment fixed.
class ApplicationTest : public ::testing::Test {
protected:
    ApplicationTest()
    {
        // The language variables are saved and then cleared, so language picking sees only what a
        // test sets. The destructor restores each value or unsets the variable.
        for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
            const char* value = std::getenv(name);
            saved_env.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
            unsetenv(name);
        }
        // Message boxes go into boxes instead of being shown. The previous hook is put back in the
        // destructor.
        previous_hook = api::set_message_box_hook([this](const std::string& text) { boxes.push_back(text); });
        // Starting settles the global configuration: put it back afterwards.
        saved_config.assign(global_config());
        // Each test works in its own empty folder, and this is where tests write default.cfg.
        EXPECT_EQ(chdir(folder.path().c_str()), 0);
    }
    ~ApplicationTest() override
    {
        api::set_message_box_hook(previous_hook);
        global_config().assign(saved_config);
        for (const auto& [name, value] : saved_env) {
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
        }
        // A failing test can leave the Mainframe alive, and destroying it here keeps it out of the
        // next test.
        if (Mainframe::instance())
            Mainframe::destroy();
    }

    // The application channel's lines that start with one of the given texts.
    static Lines picked(const testing::LogCapture& log, const Lines& starts)
    {
        Lines out;
        // Lines come out in log order, and a line is kept once for each start text it begins with.
        for (const std::string& line : log.lines())
            for (const std::string& start : starts)
                if (line.compare(0, start.size(), start) == 0)
                    out.push_back(line);
        return out;
    }

    testing::WorkingDirGuard working_dir;
    testing::TempDir folder;
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_env;
    api::MessageBoxHook previous_hook;
    Config saved_config;
    Lines boxes;
};

// The opening words of the phase lines, written exactly as the application logs them.
const Lines k_phase_lines = {"Starting", "Started", "Running", "Completed", "Shuting", "Shutdown",
                             "Failed", "Emergency", "No configuration", "Application configuration"};

// The log names the folder saves go to, which the entry made under the
// base folder for application data.
TEST_F(ApplicationTest, TheStartLogNamesThePersonalFolderInUse)
{
    const std::string before = api::personal_dir();
    const FilePath personal = FilePath::verbatim(folder / "data/quorvale test/");
    ASSERT_TRUE(api::set_personal_dir(personal));
    testing::LogCapture log("application");
    {
        TestApplication app;
        app.start();
        app.shutdown();
    }
    // The personal folder is put back so later tests see the one they started with.
    api::set_personal_dir(FilePath::verbatim(before));
    // Exactly one Personal dir line is logged, and it names the folder that was set, in quotes.
    EXPECT_EQ(picked(log, {"Personal dir "}), Lines{"Personal dir \"" + folder.path() + "data/quorvale test/\""});
}

TEST_F(ApplicationTest, PhasesInOrder)
{
    // With default.cfg present, the log names the file instead of reporting that no configuration
    // file was found.
    folder.put("default.cfg", "SET build TO release\n");
    testing::LogCapture log("application");
    TestApplication app;
    EXPECT_EQ(Application::instance(), &app);
    app.start();
    app.run();
    app.shutdown();
    EXPECT_EQ(app.failed(), 0);
    // shutdown destroys the Mainframe.
    EXPECT_EQ(Mainframe::instance(), nullptr);
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(picked(log, k_phase_lines),
              (Lines{"Starting Test...", "Application configuration file \"default.cfg\".", "Started done.",
                     "Running...", "Completed done.", "Shuting down...", "Shutdown done."}));
    EXPECT_EQ(picked(log, {"Version"}), Lines{"Version 1.2.3"});
    EXPECT_EQ(picked(log, {"Random seed is "}).size(), 1u);
    // Services start in the order they were registered and stop in reverse order.
    EXPECT_EQ(app.events, (Lines{"init first", "init second", "shutdown second", "shutdown first"}));
}

TEST_F(ApplicationTest, FailureInEachPhase)
{
    struct Case {
        const char* name;
        std::function<void(TestApplication&)> arrange;
        const char* problem;
        Lines phases;
    };
    const Case cases[] = {
        {"init after the base",
         [](TestApplication& app) { app.fail_init = [] { throw std::runtime_error("boom"); }; },
         "boom",
         {"Starting Test...", "No configuration file found.", "Failed! Problem: boom",
          "Emergency shutdown completed."}},
        {"a non-standard value in run",
         [](TestApplication& app) {
             // The task throws inside run, and a thrown value that is not an exception is reported
             // as unknown error.
             app.fail_init = [] { Mainframe::instance()->add_task([] { throw 42; }, 0, TASK_ONCE); };
         },
         "unknown error",
         {"Starting Test...", "No configuration file found.", "Started done.", "Running...",
          "Failed! Problem: unknown error", "Emergency shutdown completed."}},
        {"shutdown",
         [](TestApplication& app) { app.fail_done = [] { throw std::runtime_error("late"); }; },
         "late",
         {"Starting Test...", "No configuration file found.", "Started done.", "Running...",
          "Completed done.", "Shuting down...", "Failed! Problem: late", "Emergency shutdown completed."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        boxes.clear();
        testing::LogCapture log("application");
        TestApplication app;
        c.arrange(app);
        app.start();
        app.run();
        app.shutdown();
        EXPECT_EQ(app.failed(), 1);
        EXPECT_EQ(Mainframe::instance(), nullptr);
        EXPECT_EQ(picked(log, k_phase_lines), c.phases);
        // The emergency shutdown stopped the services, last first.
        EXPECT_EQ(app.events, (Lines{"init first", "init second", "shutdown second", "shutdown first"}));
        // Each failure shows exactly one box: a fixed prefix, the problem text, then a support
        // line after a carriage return and line feed.
        EXPECT_EQ(boxes, Lines{std::string("Application error: ") + c.problem + "\r\nPlease contact support."});
    }
}

TEST_F(ApplicationTest, BrokenConfigurationFailsTheStart)
{
    // An unfinished SET followed by an unterminated quote makes the configuration fail to parse.
    folder.put("default.cfg", "SET build TO\n\"open");
    TestApplication app;
    app.start();
    EXPECT_EQ(app.failed(), 1);
    ASSERT_EQ(boxes.size(), 1u);
    // The box text begins with the parser's syntax error message.
    EXPECT_EQ(boxes[0].find("Application error: syntax error "), 0u);
    // Nothing was registered: the Mainframe is made after the configuration.
    EXPECT_TRUE(app.events.empty());
}

TEST_F(ApplicationTest, LogsThatCannotBeWrittenDoNotStopTheErrorHandler)
{
    // Folders stand where the log files would be opened.
    struct Case {
        const char* label;
        Lines blocked;
        bool fail_init;
        Lines application_lines;
    };
    const Case cases[] = {
        {"no log opens", {"application.log", "error.log"}, false, {}},
        {"the error log does not open", {"error.log"}, true,
         {"Failed! Problem: boom", "Emergency shutdown completed."}},
    };
    for (const Case& c : cases) {
        testing::TempDir logs;
        // A folder with a log file's name stops that file from opening, so the error handler runs
        // with no logs at all, or with only the application log.
        for (const std::string& name : c.blocked)
            logs.make_folder(name);
        ASSERT_TRUE(set_log_dir(logs.path(), true)) << c.label;
        boxes.clear();
        {
            TestApplication app;
            if (c.fail_init)
                app.fail_init = [] { throw std::runtime_error("boom"); };
            // start handles the failure itself, so no exception escapes it even when the logs are
            // blocked.
            EXPECT_NO_THROW(app.start()) << c.label;
            EXPECT_EQ(app.failed(), 1) << c.label;
            EXPECT_EQ(Mainframe::instance(), nullptr) << c.label;
            ASSERT_EQ(boxes.size(), 1u) << c.label;
            EXPECT_EQ(boxes[0].rfind("Application error: ", 0), 0u) << c.label;
        }
        close_logs();
        Lines lines;
        // When application.log is blocked it is a folder, so nothing is read and the expected list
        // is empty.
        std::istringstream in(std::filesystem::is_regular_file(logs / "application.log")
                                  ? testing::read_all(logs / "application.log")
                                  : std::string());
        for (std::string line; std::getline(in, line);)
            for (const char* start : {"Failed", "Emergency"})
                if (line.rfind(start, 0) == 0)
                    lines.push_back(line.substr(0, line.size() - 1));
        EXPECT_EQ(lines, c.application_lines) << c.label;
    }
}

TEST_F(ApplicationTest, LanguagesNarrowedByTheConfiguration)
{
    struct Case {
        const char* language_env;
        const char* config;
        const char* expected;
    };
    // LANGUAGE lists choices in order of preference. With eng and ger on offer, ru:en gets eng
    // through en, de:en gets ger through de, and el, which matches neither, ends at eng. With no
    // configuration, el gives neutral and fr_CA.UTF-8 gives fre.
    const Case cases[] = {
        {"ru:en", "SELECT language FROM { eng ger }", "eng"},
        {"de:en", "SELECT language FROM { eng ger }", "ger"},
        {"el", "SELECT language FROM { eng ger }", "eng"},
        {"el", nullptr, "neutral"},
        {"fr_CA.UTF-8", nullptr, "fre"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language_env);
        setenv("LANGUAGE", c.language_env, 1);
        // The folder carries over from one case to the next, so default.cfg is written or removed
        // for each case.
        if (c.config)
            folder.put("default.cfg", c.config);
        else
            std::remove((folder / "default.cfg").c_str());
        TestApplication app;
        app.start();
        EXPECT_EQ(app.failed(), 0);
        // start settles the chosen language into global_config.
        EXPECT_STREQ(global_config().get("language").c_str(), c.expected);
        app.run();
        app.shutdown();
    }
}

TEST_F(ApplicationTest, SystemEvents)
{
    TestApplication app;
    std::vector<std::pair<bool, bool>> seen; // (signal value, paused while raised)
    // Each time the signal is raised, the handler records the signal's value and what paused()
    // returns at that moment.
    app.m_paused_signal.connect([&](bool paused) { seen.emplace_back(paused, app.paused()); }, this);
    // Event 2 pauses, event 3 resumes and event 7 changes nothing.
    app.on_system_event(2);
    EXPECT_TRUE(app.paused());
    app.on_system_event(3);
    EXPECT_FALSE(app.paused());
    app.on_system_event(7);
    // Both signals see paused() as true, so pausing sets the state before raising the signal, and
    // resuming raises it before clearing the state.
    EXPECT_EQ(seen, (std::vector<std::pair<bool, bool>>{{true, true}, {false, true}}));
    app.m_paused_signal.disconnect(this);

    // A quit request ends the loop after the current task.
    app.quit_at_once = false;
    app.start();
    int runs = 0;
    // With the quit task turned off, the loop keeps running until this periodic task sends event 1
    // on its third run.
    Mainframe::instance()->add_task([&] {
        if (++runs == 3)
            app.on_system_event(1);
    }, 0, TASK_PERIODIC);
    app.run();
    // The task ran exactly three times, so the quit request stopped the loop before a fourth run.
    EXPECT_EQ(runs, 3);
    app.shutdown();
    EXPECT_EQ(app.failed(), 0);
}

TEST(Version, TextAndAdvance)
{
    EXPECT_EQ((Version{1, 6, 0}).text(), "1.6.0");
    // advanced(2, 5) takes 1.6.0 to 1.8.5.
    EXPECT_EQ((Version{1, 6, 0}).advanced(2, 5).text(), "1.8.5");
}

} // namespace
} // namespace vek
