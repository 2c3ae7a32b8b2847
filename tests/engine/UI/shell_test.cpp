// The shell: its start and stop, the run task, pause and resume from the
// window's activation and the application's pause signal (each counted
// once), pause handlers, idle modes, window commands and the logo pictures.
#include "shelltest.h"

#include "../base/errorcapture.h"

#include "UI/introframe.h"
#include "UI/shell.h"
#include "UI/shellprofile.h"

#include "mainframe/application.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vek {
namespace {

using testing::Trace;

// Built before start() in the tests that emit its pause signal, which the shell treats as the
// application pausing.
class TestApplication : public Application {
public:
    TestApplication() : Application("Maker", "Test", Version{1, 0, 0}) {}
};

// Writes its flow to the trace instead of playing music.
class TracedShell : public Shell {
public:
    TracedShell(Trace& trace, SharedPtr<Window> window, SharedPtr<UI> ui)
        : Shell(SkinPath("shelltest.shell"), std::move(window), std::move(ui)), m_trace(trace)
    {
    }
    // The flow only leaves a trace entry, so tests can see whether and when it ran without playing
    // music.
    void run() override { m_trace.push_back("run"); }
    // Traced, then passed to the base so the loop still starts quitting.
    void quit() override
    {
        m_trace.push_back("quit");
        Shell::quit();
    }

private:
    Trace& m_trace;
};

// The intro frame's sprite, with an empty texture.
const char* const k_image_sprite =
    "\"class vek::ImageSprite\" { state_mask 0 state_value 0 position \"(0, 0)\" pivot \"(0, 0)\"\n"
    "  size \"(32, 32)\" rotation 0 scale \"(1, 1)\" depth 0 color \"(1, 1, 1)\" shape rectangle\n"
    "  clickability childs blend_type 0 tex_adress 0 inherit 40 texture \"\" placement full\n"
    "  tbegin \"(0, 0)\" tsize \"(1, 1)\" secondary_texture \"\" secondary_placement full\n"
    "  secondary_tbegin \"(0, 0)\" secondary_tsize \"(1, 1)\" }";

class ShellTest : public testing::ShellFixture {
protected:
    ShellTest()
    {
        // The shell node the fixture builds from. A node without title_music fails construction
        // (see AMissingNodeFailsTheConstruction).
        add(std::string("shelltest { shell { title_music \"music/title.wav\"\n"
                        "  frame_manager : frame_manager { sx 0 sy 0 sx_snap relative sy_snap relative }\n"
                        "  black_frame : frame { sx 0 sy 0 sx_snap relative sy_snap relative }\n"
                        "  intro_frame : intro_frame { appear_time 300 sprite ") +
            k_image_sprite + " } } }");
    }

    // Registered, which starts it.
    void start(bool active = true)
    {
        // Set before the shell exists, so its start sees the window already active or inactive.
        window->activate(active);
        // Ownership passes to the service registry through the SharedPtr; the fixture's pointer
        // does not own the shell.
        shell = new TracedShell(m_trace, SharedPtr<Window>(window), SharedPtr<UI>(ui));
        Mainframe::instance()->register_service(SharedPtr<Service>(shell));
    }
    // The first step runs the flow, which quits the loop; the tests go on.
    void run_flow()
    {
        pump();
        Mainframe::instance()->cancel_quit();
    }
    // The hider sits on the root while paused and has no parent otherwise.
    bool hidden_by_hider() const { return shell->hider().parent() == root; }
    // Whether the scheduler sleeps until a task is due: a step with a task
    // due in 50 ms either waits for it (the clock moves) or runs it now.
    bool loop_sleeps()
    {
        // Running pending work first leaves the 50 ms task as the only one this step can wait on.
        pump();
        const void* owner = Mainframe::instance()->add_task([] {}, 50, TASK_ONCE);
        const std::int64_t before = now();
        Mainframe::instance()->step(true);
        // Drops the task in case the step ran without it.
        Mainframe::instance()->remove_tasks(owner);
        return now() != before;
    }

    Shell* shell = nullptr;
};

TEST_F(ShellTest, StartsItsPartsAndQueuesTheFlow)
{
    // Set before start so the check below shows start replaced it.
    audio->set_group_volume(1.0f, 0);
    start();
    EXPECT_EQ(Shell::instance(), shell);
    EXPECT_EQ(shell->frame_manager().parent(), root);
    EXPECT_EQ(shell->debug_dialog().parent(), root);
    EXPECT_EQ(shell->console_dialog().parent(), root);
    // The shell is active here, so the hider is not shown.
    EXPECT_EQ(shell->hider().parent(), nullptr);
    EXPECT_EQ(shell->frame_manager().skin_path().dotted(), "shelltest.shell.frame_manager");
    EXPECT_EQ(shell->hider().skin_path().dotted(), "controls.hider");
    // Start leaves group 0 at 0.75 and groups 1 and 2 at 0.4.
    EXPECT_FLOAT_EQ(audio->group_volume(0), 0.75f);
    EXPECT_FLOAT_EQ(audio->group_volume(1), 0.4f);
    EXPECT_FLOAT_EQ(audio->group_volume(2), 0.4f);
    EXPECT_EQ(shell->title_music().id().m_name.str(), "music/title.wav");

    // The flow runs in the first step and its end quits the loop.
    EXPECT_TRUE(m_trace.empty());
    Mainframe::instance()->step(false);
    EXPECT_EQ(m_trace, (Trace{"run"}));
    EXPECT_TRUE(Mainframe::instance()->is_quitting());
}

TEST_F(ShellTest, APlainShellPlaysItsTitleMusic)
{
    // A plain Shell from the same node, so run() here is the real one, which plays the title music
    // at volume 1.0.
    Shell* plain = init_shell_service(SkinPath("shelltest.shell"), SharedPtr<Window>(window), SharedPtr<UI>(ui));
    ASSERT_TRUE(plain);
    plain->run();
    MusicTrack playing;
    audio->current_music(playing);
    EXPECT_EQ(playing.sample.id().m_name.str(), "music/title.wav");
    EXPECT_FLOAT_EQ(playing.volume, 1.0f);
    shutdown_shell_service();
    // Shutdown clears the instance.
    EXPECT_EQ(Shell::instance(), nullptr);
}

TEST_F(ShellTest, StartsPausedUnderAnInactiveWindow)
{
    start(false);
    EXPECT_TRUE(hidden_by_hider());
    // An inactive start counts as one pause holding one idle request, with the hider on the root.
    EXPECT_EQ(shell->pause_count(), 1);
    EXPECT_EQ(shell->idle_requests(), 1);
    window->activate(true);
    EXPECT_FALSE(hidden_by_hider());
    EXPECT_EQ(shell->pause_count(), 0);
    EXPECT_EQ(shell->idle_requests(), 0);
    // Activation drops the pause and brings the mixer back to 10000.
    EXPECT_EQ(mixer_volume(), 10000);
}

// A window the system has not activated since the start pauses the shell,
// but only what the player does (leaving the window, the application's
// pause) counts as the player gone.
TEST_F(ShellTest, OnlyThePlayersPausesCountAsThePlayerGone)
{
    TestApplication application;
    start(false);
    struct Step {
        const char* what;
        std::function<void()> act;
        bool paused;
        bool by_player;
    } const steps[] = {
        {"started inactive", [] {}, true, false},
        {"told inactive again", [&] { window->activate(false); }, true, false},
        {"application paused", [&] { application.m_paused_signal.emit(true); }, true, true},
        {"application resumed", [&] { application.m_paused_signal.emit(false); }, true, false},
        {"activated", [&] { window->activate(true); }, false, false},
        {"left", [&] { window->activate(false); }, true, true},
        {"back", [&] { window->activate(true); }, false, false},
        {"left again", [&] { window->activate(false); }, true, true},
    };
    for (const Step& step : steps) {
        step.act();
        EXPECT_EQ(shell->paused(), step.paused) << step.what;
        EXPECT_EQ(shell->paused_by_player(), step.by_player) << step.what;
    }
    // No error was reported along the way.
    EXPECT_TRUE(reports().empty());
}

TEST_F(ShellTest, WindowAndApplicationPauseEachCountOnce)
{
    TestApplication application;
    start();
    run_flow();
    struct Step {
        const char* what;
        std::function<void()> act;
        int pauses;
        int volume;
    } const steps[] = {
        {"deactivated", [&] { window->activate(false); }, 1, 0},
        {"deactivated again", [&] { window->activate(false); }, 1, 0},
        {"application paused", [&] { application.m_paused_signal.emit(true); }, 2, 0},
        {"application paused again", [&] { application.m_paused_signal.emit(true); }, 2, 0},
        {"activated", [&] { window->activate(true); }, 1, 10000},
        {"activated again", [&] { window->activate(true); }, 1, 10000},
        {"application resumed", [&] { application.m_paused_signal.emit(false); }, 0, 10000},
        {"application resumed again", [&] { application.m_paused_signal.emit(false); }, 0, 10000},
        {"application paused alone", [&] { application.m_paused_signal.emit(true); }, 1, 10000},
        {"deactivated meanwhile", [&] { window->activate(false); }, 2, 0},
        {"application resumed first", [&] { application.m_paused_signal.emit(false); }, 1, 0},
        {"activated last", [&] { window->activate(true); }, 0, 10000},
    };
    for (const Step& step : steps) {
        step.act();
        EXPECT_EQ(shell->pause_count(), step.pauses) << step.what;
        EXPECT_EQ(hidden_by_hider(), step.pauses > 0) << step.what;
        // Any pause count above zero holds exactly one idle request and shows the hider.
        EXPECT_EQ(shell->idle_requests(), step.pauses > 0 ? 1 : 0) << step.what;
        EXPECT_EQ(mixer_volume(), step.volume) << step.what;
    }
    EXPECT_TRUE(reports().empty());
}

TEST_F(ShellTest, PauseHandlersRunLastAddedFirstUntilOneSaysNo)
{
    TestApplication application;
    start();
    run_flow();
    // Each handler records its name, the direction and the pause count it sees, then returns its
    // fixed answer.
    const auto handler = [this](const std::string& name, bool answer) {
        return [this, name, answer](bool paused) {
            m_trace.push_back(name + (paused ? " paused" : " resumed") + " at " +
                              std::to_string(shell->pause_count()));
            return answer;
        };
    };
    m_trace.clear();
    shell->push_pause_handler(handler("first", true));
    shell->push_pause_handler(handler("second", false));
    shell->push_pause_handler(handler("third", true));
    // Handlers run after the count changes (1 here), newest first: third, then second, whose false
    // stops the chain before first.
    application.m_paused_signal.emit(true);
    EXPECT_EQ(m_trace, (Trace{"third paused at 1", "second paused at 1"}));
    m_trace.clear();
    // Pops third and second, so only first hears the resume, by then at count 0.
    shell->pop_pause_handler();
    shell->pop_pause_handler();
    application.m_paused_signal.emit(false);
    EXPECT_EQ(m_trace, (Trace{"first resumed at 0"}));
    shell->pop_pause_handler();
    shell->pop_pause_handler();
}

TEST_F(ShellTest, IdleModesDecideWhetherTheLoopSleeps)
{
    start();
    // Every frame presented, as on a screen that moves: a still one lets
    // the loop sleep whatever the mode.
    artist.set_skip_unchanged(false);
    run_flow();
    // Mode 0 sleeps; mode 1 sleeps only while some idle request is held.
    EXPECT_TRUE(loop_sleeps());
    shell->set_idle_mode(1);
    EXPECT_FALSE(loop_sleeps());
    // A pause holds an idle request.
    window->activate(false);
    // Deactivation's pause adds an idle request, so mode 1 sleeps.
    EXPECT_TRUE(loop_sleeps());
    shell->begin_idle();
    window->activate(true);
    // The request from begin_idle outlasts the pause's, so the loop still sleeps after activation.
    EXPECT_TRUE(loop_sleeps());
    shell->end_idle();
    EXPECT_FALSE(loop_sleeps());
    // Mode 2 does not sleep even with begin_idle held.
    shell->set_idle_mode(2);
    shell->begin_idle();
    EXPECT_FALSE(loop_sleeps());
    // An unknown mode leaves the flag alone.
    shell->set_idle_mode(7);
    EXPECT_FALSE(loop_sleeps());
    shell->end_idle();
    // Dropping the request and returning to mode 0 restores sleeping.
    shell->set_idle_mode(0);
    EXPECT_TRUE(loop_sleeps());
}

TEST_F(ShellTest, WindowCommandsRunInALaterStep)
{
    start();
    run_flow();
    // The selected profile receives the window setting each toggle writes.
    ShellProfile profile;
    profile.m_window.m_fullscreen = 0;
    ProfileBase::select(&profile);
    EXPECT_FALSE(window->is_fullscreen());

    window->command(command_toggle_fullscreen);
    EXPECT_FALSE(window->is_fullscreen()) << "deferred";
    pump();
    EXPECT_TRUE(window->is_fullscreen());
    // The profile mirrors the new state: 1 for fullscreen, 0 after the next toggle.
    EXPECT_EQ(profile.m_window.m_fullscreen, 1);
    window->command(command_toggle_fullscreen);
    pump();
    EXPECT_FALSE(window->is_fullscreen());
    EXPECT_EQ(profile.m_window.m_fullscreen, 0);

    // An unknown command does nothing: no quit entry and no quitting.
    window->command(7);
    pump();
    EXPECT_EQ(m_trace, (Trace{"run"}));
    EXPECT_FALSE(Mainframe::instance()->is_quitting());
    window->command(command_close);
    pump();
    // command_close reaches quit only in the next step, which traces it.
    EXPECT_EQ(m_trace, (Trace{"run", "quit"}));
    EXPECT_TRUE(Mainframe::instance()->is_quitting());
}

TEST_F(ShellTest, ClosingTheWindowQuitsAtOnce)
{
    start();
    run_flow();
    // Unlike command_close, closing the window starts quitting with no step in between.
    window->close();
    EXPECT_TRUE(Mainframe::instance()->is_quitting());
}

TEST_F(ShellTest, StopTakesItsPartsAwayAndHearsNoMore)
{
    TestApplication application;
    start(false);
    run_flow();
    // Keeps the shell alive past shutdown so its state can still be read.
    const SharedPtr<Shell> keep(shell);
    shutdown_shell_service();
    EXPECT_EQ(shell->frame_manager().parent(), nullptr);
    EXPECT_EQ(shell->debug_dialog().parent(), nullptr);
    EXPECT_EQ(shell->console_dialog().parent(), nullptr);
    EXPECT_EQ(shell->hider().parent(), nullptr);
    // The inactive start's pause stays counted after stop.
    EXPECT_EQ(shell->pause_count(), 1) << "stop leaves the count as it was";
    shell = nullptr;
    // Shell::instance still gives the held shell after shutdown.
    EXPECT_EQ(Shell::instance(), keep.get()) << "the shell lives on while held";
    // None of these reach the stopped shell: the close command leaves the loop running.
    window->activate(true);
    application.m_paused_signal.emit(true);
    window->command(command_close);
    pump();
    EXPECT_FALSE(Mainframe::instance()->is_quitting());
}

TEST_F(ShellTest, AShellStoppedBeforeTheLoopRunsIsNotRun)
{
    start();
    // Stopping before any step also drops the queued flow, so run is never traced.
    shutdown_shell_service();
    shell = nullptr;
    pump();
    EXPECT_TRUE(m_trace.empty());
    EXPECT_FALSE(Mainframe::instance()->is_quitting());
}

TEST_F(ShellTest, AMissingNodeFailsTheConstruction)
{
    add("broken { frame_manager : frame_manager { } }");
    EXPECT_EQ(testing::message_of<errors::NodeNotFound>([&] {
                  Shell broken(SkinPath("broken"), SharedPtr<Window>(window), SharedPtr<UI>(ui));
              }),
              "node 'broken.title_music' not found");
    EXPECT_EQ(Shell::instance(), nullptr);
}

// --- Logo pictures.

class ShowLogoTest : public ShellTest {
protected:
    ShowLogoTest()
    {
        // Each logo test starts with the flow already run and the trace empty.
        start();
        run_flow();
        m_trace.clear();
    }

    // The pictures the texture loader made, in order.
    std::vector<std::string> shown() const { return texture_loader->created; }
    // Counts Texture records still held by Res; 0 means each picture was released.
    int pictures_kept()
    {
        int count = 0;
        Res::instance()->for_each_record(type_of<Texture>(), [&](const ResDesc&, ResRecord*) { ++count; });
        return count;
    }
};

TEST_F(ShowLogoTest, CountZeroWithoutPicturesShowsTheBlackFrameFor200ms)
{
    const std::int64_t before = now();
    shell->show_logo(FilePath("logo/"), "logo", 0);
    // With count 0 and no logo1 the black frame alone shows for 200 ms, less than 300 in all, and
    // no picture is loaded.
    EXPECT_GE(now() - before, 200);
    EXPECT_LT(now() - before, 300);
    EXPECT_TRUE(shown().empty());
    EXPECT_EQ(shell->frame_manager().top(), nullptr);
    EXPECT_TRUE(reports().empty());
}

TEST_F(ShowLogoTest, NumbersUpDownOrUntilTheFirstMissingOne)
{
    // Gaps on purpose: logo 2 and splash 3 are missing.
    put_pictures("logo/logo", {1, 3});
    put_pictures("fsdata/splash", {1, 2});
    struct Case {
        const char* dir;
        const char* prefix;
        int count;
        std::vector<std::string> shown;
    } const cases[] = {
        {"logo/", "logo", 3, {"logo/logo1.jpg", "logo/logo3.jpg"}},
        {"logo/", "logo", 0, {"logo/logo1.jpg"}},
        {"fsdata/", "splash", 0, {"fsdata/splash1.jpg", "fsdata/splash2.jpg"}},
        {"fsdata/", "splash", -2, {"fsdata/splash2.jpg", "fsdata/splash1.jpg"}},
        {"logo/", "logo", -3, {"logo/logo3.jpg", "logo/logo1.jpg"}},
    };
    for (const Case& c : cases) {
        texture_loader->created.clear();
        const std::int64_t before = now();
        shell->show_logo(FilePath(c.dir), c.prefix, c.count);
        EXPECT_EQ(shown(), c.shown) << c.prefix << " " << c.count;
        // Each picture lives 1300 ms after its push and fades out in 300.
        EXPECT_GE(now() - before, 200 + 1600 * std::int64_t(c.shown.size())) << c.prefix << " " << c.count;
        EXPECT_EQ(pictures_kept(), 0) << "dropped after each";
        EXPECT_EQ(shell->frame_manager().top(), nullptr);
    }
    EXPECT_TRUE(reports().empty());
}

} // namespace
} // namespace vek
