// The button: hot keys, the key-listener registration that follows
// attachment, the click sound heard before the handlers run, double clicks,
// the skin form and the registry.
#include "loaderror.h"
#include "uiaudiotest.h"

#include "UI/button.h"
#include "UI/helpdialog.h"
#include "UI/uitypes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace vek {
namespace {

using testing::InputControl;
using testing::Trace;

// Writes its keys and clicks to the trace; loaded from the path after it is
// built, and detached when it goes.
class TracedButton : public Button {
public:
    // The skin is loaded in the constructor body, so the keys, help and sound come from the given
    // node. The click handler is tagged with this so the destructor can remove it.
    TracedButton(Trace& trace, const char* path) : m_trace(trace)
    {
        load_skin(SkinPath(path));
        clicked.connect([this] { m_trace.push_back("click"); }, this);
    }
    // Removing its own handler and detaching itself lets a test leave the button attached to root
    // when it goes out of scope.
    ~TracedButton() override
    {
        clicked.disconnect(this);
        detach_self();
    }
    // Records each key before the base class handles it, as "key <code> <state>", for example "key
    // 13 0" for enter down. The trace then shows the button's view of a key before any click or
    // listener below.
    bool on_key(Key key, KeyState state) override
    {
        m_trace.push_back("key " + std::to_string(int(key)) + " " + std::to_string(int(state)));
        return Button::on_key(key, state);
    }

private:
    Trace& m_trace;
};

class ButtonTest : public testing::UIAudioTest {
protected:
    ButtonTest()
    {
        ui_types_anchor();
        // ok has enter as its hot key and a click sound; silent has enter and space but no sound;
        // plain has neither. Every button covers 100..180 × 100..124, so the mouse point (120,
        // 110) lies on it.
        add("buttons {\n"
            "  ok : button { x 100 y 100 sx 80 sy 24 keys \"{ key_enter }\" click_sound \"sfx/click.ogg\" }\n"
            "  silent : button { x 100 y 100 sx 80 sy 24 keys \"{key_enter key_space}\" }\n"
            "  plain : button { x 100 y 100 sx 80 sy 24 }\n"
            "}\n");
    }
    ~ButtonTest() override { stop(); }

    // A one-shot task due after the milliseconds; its id.
    static const void* later(int ms, std::function<void()> function)
    {
        return Mainframe::instance()->add_task(function, ms, TASK_ONCE);
    }
    // Runs f, which may start a nested loop; a loop that does not end
    // within 10 s of clock time is ended by the quit flag.
    template <class F>
    void guarded(F f)
    {
        // The watchdog is removed once f returns, so it cannot fire in a later test. If it did
        // fire, is_quitting makes that a failure, and cancel_quit clears the flag either way.
        const void* watchdog = later(10000, [] { Mainframe::instance()->quit(); });
        f();
        Mainframe::instance()->remove_tasks(watchdog);
        EXPECT_FALSE(Mainframe::instance()->is_quitting());
        Mainframe::instance()->cancel_quit();
    }

    // Counts only the "click" entries, because the trace also holds key entries.
    int clicks() const { return static_cast<int>(std::count(m_trace.begin(), m_trace.end(), "click")); }
};

TEST_F(ButtonTest, AHotKeyClicksOnItsDownEventAndIsNotPassedOn)
{
    // Listens for keys and is attached before the button, so it shows which key events the button
    // passes on.
    InputControl below(m_trace, "below", RectI(0, 0, 10, 10));
    root->attach(&below);
    below.add_key_listener(0);
    TracedButton ok(m_trace, "buttons.ok");
    root->attach(&ok);
    m_trace.clear();

    // Enter down is ok's hot key: the button takes it and clicks, so below never sees it.
    key(key_enter, state_down);
    EXPECT_EQ(m_trace, (Trace{"key 13 0", "click"}));
    m_trace.clear();
    // A hot key's up event, and space, which is not a hot key for ok, reach below after the button
    // has seen them.
    key(key_enter, state_up);
    EXPECT_EQ(m_trace, (Trace{"key 13 1", "below key 13 1"}));
    m_trace.clear();
    key(key_space, state_down);
    EXPECT_EQ(m_trace, (Trace{"key 32 0", "below key 32 0"}));
    root->detach(&below);
}

TEST_F(ButtonTest, OnlyAnAttachedButtonWithKeysListens)
{
    struct Case {
        const char* what;
        const char* path;
        // Attached, then this many times detached and attached again.
        int reattached;
        bool attached_at_end;
        Trace trace;
    } const cases[] = {
        {"with keys", "buttons.silent", 0, true, {"key 32 0", "click"}},
        {"attached again, listening once", "buttons.silent", 2, true, {"key 32 0", "click"}},
        {"detached", "buttons.silent", 0, false, {}},
        {"without keys", "buttons.plain", 0, true, {}},
    };
    for (const Case& c : cases) {
        TracedButton button(m_trace, c.path);
        root->attach(&button);
        // Detaching and attaching again must not register a second listener: one space press must
        // still give one key entry and one click.
        for (int i = 0; i < c.reattached; ++i) {
            root->detach(&button);
            root->attach(&button);
        }
        // A detached button hears nothing, not even its own key entry.
        if (!c.attached_at_end)
            root->detach(&button);
        m_trace.clear();
        key(key_space, state_down);
        EXPECT_EQ(m_trace, c.trace) << c.what;
    }
}

TEST_F(ButtonTest, TheClickSoundIsHeardBeforeTheHandlersRunAndAMissingOneStillClicks)
{
    struct Case {
        const char* path;
        bool mouse;
        bool heard;
    } const cases[] = {
        {"buttons.ok", false, true},
        {"buttons.ok", true, true},
        {"buttons.silent", false, false},
        {"buttons.silent", true, false},
    };
    for (const Case& c : cases) {
        TracedButton button(m_trace, c.path);
        root->attach(&button);
        std::vector<bool> heard;
        // A second handler records whether a sound is playing when the click handlers run. It is
        // tagged with the fixture and removed after each case.
        button.clicked.connect([&] { heard.push_back(sounding()); }, this);
        if (c.mouse) {
            move(120, 110);
            click();
        } else {
            key(key_enter, state_down);
        }
        EXPECT_EQ(heard, std::vector<bool>{c.heard}) << c.path << (c.mouse ? " by mouse" : " by key");
        button.clicked.disconnect(this);
        // Stopping the mixer keeps ok's sound from one case reaching the check of the next.
        audio->mixer().stop();
        // The next press is no double click.
        pass(1000);
    }
}

TEST_F(ButtonTest, AFastSecondClickIsADoubleClickAndDoesNotClick)
{
    TracedButton button(m_trace, "buttons.plain");
    root->attach(&button);
    move(120, 110);
    m_trace.clear();
    // A click 100 ms after the first is a double click and gives no click; after 400 ms more, a
    // press counts as a single click again.
    click();
    pass(100);
    click();
    EXPECT_EQ(clicks(), 1);
    pass(400);
    click();
    EXPECT_EQ(clicks(), 2);
}

TEST_F(ButtonTest, ARightClickRunsTheHelpOnTheRootUntilAReleaseReachesIt)
{
    add("helped { tip : button { x 100 y 100 sx 80 sy 24 help \"Press it\" } }");
    struct Case {
        const char* path;
        Key release;
        // The help text seen while the nested loop ran; none when none ran.
        std::vector<std::string> shown;
    } const cases[] = {
        {"buttons.plain", key_mouse_right, {}},
        {"helped.tip", key_mouse_right, {"Press it"}},
        {"helped.tip", key_space, {"Press it"}},
    };
    for (const Case& c : cases) {
        TracedButton button(m_trace, c.path);
        root->attach(&button);
        move(120, 110);
        std::vector<std::string> shown;
        // Runs inside the nested help loop that a right press starts. It records the help dialog
        // under the pointer if that dialog sits on root. It then emits a key release, which ends
        // the loop whether the key is the right button or space.
        const void* task = later(50, [&] {
            auto* help = dynamic_cast<HelpDialog*>(ui->pointed());
            shown.push_back(help && help->parent() == root ? help->reference().text() : "no help");
            window->m_on_key.emit(c.release, state_up);
        });
        const std::uint64_t before = m_clock.now();
        guarded([&] { key(key_mouse_right, state_down); });
        EXPECT_EQ(shown, c.shown) << c.path;
        // The clock passes the 50 ms mark only if the nested loop ran until the task fired. plain
        // has no help, so its right press returns at once.
        EXPECT_EQ(m_clock.now() >= before + 50, !c.shown.empty()) << c.path;
        // When the help ends, the pointer is back on the button, and a right press never clicks.
        EXPECT_EQ(ui->pointed(), &button) << c.path;
        // Removes the task in the case where it never ran, which is plain.
        Mainframe::instance()->remove_tasks(task);
        EXPECT_EQ(clicks(), 0);
    }
}

TEST_F(ButtonTest, AButtonDestroyedByATimerWhileItsHelpRunsIsNotTouchedAgain)
{
    add("helped { tip : button { x 100 y 100 sx 80 sy 24 help \"Press it\" } }");
    std::unique_ptr<TracedButton> button(new TracedButton(m_trace, "helped.tip"));
    root->attach(button.get());
    InputControl killer(m_trace, "killer", RectI(0, 0, 1, 1));
    root->attach(&killer);
    move(120, 110);
    // The killer's timer destroys the button at 30 ms, while the button's help loop is running;
    // the release at 60 ms then ends the loop. The test expects nothing of the destroyed button to
    // be used afterwards, and the pointer to fall back to root.
    killer.create_timer(30, [&](int) {
        button.reset();
        return false;
    });
    later(60, [this] { window->m_on_key.emit(key_space, state_up); });
    guarded([&] { key(key_mouse_right, state_down); });
    EXPECT_EQ(button, nullptr);
    EXPECT_EQ(ui->pointed(), root);
    root->detach(&killer);
}

TEST_F(ButtonTest, LoadingNeedsEveryKeyAndKnownKeyNames)
{
    // Each control node leaves out one of the three keys a button reads, and unknown names a key
    // the Key enum lacks. The load error names the missing node path or the bad value.
    add("bad {\n"
        "  no_keys : control { help \"\" click_sound \"\" }\n"
        "  no_help : control { keys \"{}\" click_sound \"\" }\n"
        "  no_sound : control { keys \"{}\" help \"\" }\n"
        "  unknown : button { keys \"{ key_enter key_nothing }\" }\n"
        "}\n");
    struct Case {
        const char* path;
        const char* message;
    } const cases[] = {
        {"bad.no_keys", "node 'bad.no_keys.keys' not found"},
        {"bad.no_help", "node 'bad.no_help.help' not found"},
        {"bad.no_sound", "node 'bad.no_sound.click_sound' not found"},
        {"bad.unknown", "enum \"vek::Key\" value interpretation \"key_nothing\" not found"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(testing::load_error<Button>(c.path), c.message);
}

TEST_F(ButtonTest, TheSkinFormGivesKeysHelpAndSoundOverTheShippedBase)
{
    add("more {\n"
        "  both : button { keys \"{ key_space key_enter key_space }\" help \"Press me\" click_sound \"sfx/click.ogg\" }\n"
        "  empty : button { keys \"{ }\" }\n"
        "}\n");
    // independent_initer builds the button straight from the node, with no parent. keys() is a
    // std::set, so the repeated space appears once.
    Button both(Control::independent_initer(SkinPath("more.both")).self());
    EXPECT_EQ(both.keys(), (std::set<Key>{key_enter, key_space}));
    EXPECT_EQ(both.help(), "Press me");
    EXPECT_EQ(both.click_sound().id().m_name.str(), "sfx/click.ogg");
    // An empty key list, and help and click_sound left out of a button node, give empty values.
    // The bad.* controls above fail on the same absences.
    Button empty(Control::independent_initer(SkinPath("more.empty")).self());
    EXPECT_TRUE(empty.keys().empty());
    EXPECT_TRUE(empty.help().empty());
    EXPECT_TRUE(empty.click_sound().id().m_name.str().empty());
}

TEST_F(ButtonTest, AClassValueBuildsAButtonThroughTheRegistry)
{
    // The value names the class vek::Button, so read_skin_value builds a Button through the
    // registry from the same node. The button takes that node's skin path and has no parent.
    add("made { widget \"class vek::Button\" : button { keys \"{ key_space }\" help hi } }");
    SharedPtr<Control> control;
    read_skin_value(SkinPath("made.widget"), control);
    auto* button = dynamic_cast<Button*>(control.get());
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->keys(), std::set<Key>{key_space});
    EXPECT_EQ(button->help(), "hi");
    EXPECT_EQ(button->skin_path().dotted(), "made.widget");
    EXPECT_EQ(button->parent(), nullptr);
}

} // namespace
} // namespace vek
