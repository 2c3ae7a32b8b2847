/*
 * Tests how the UI routes window input to controls. Pointer, key, scroll and char events are
 * queued and handled only on pump. Pointer positions are rounded and hit-tested to pick the
 * pointed control. The tests cover double clicks, focus, the stack of mouse captures, the stack of
 * key listeners, text-input requests, cleanup on detach, dragging, and the drawing pass. The
 * Routing fixture builds a tree of InputControls that each append lines to a shared trace, and
 * only() filters that trace by control name.
 */
#include "uitest.h"

#include <gtest/gtest.h>

namespace vek {
namespace {

using testing::InputControl;
using testing::Trace;

// root > a (100, 100, 200 x 100) > a_child (10, 10, 50 x 50); b (400, 100,
// 100 x 100) beside it.
class Routing : public testing::UITest {
protected:
    // The trace is cleared after attaching, so lines produced while the tree is built do not count
    // in any test.
    Routing()
    {
        a.attach(&a_child);
        root->attach(&a);
        root->attach(&b);
        m_trace.clear();
    }
    ~Routing() override { stop(); }

    // Keeps only the lines that start with the name followed by a space. That way "a" does not
    // pick up lines from "a_child".
    Trace only(const std::string& name) const
    {
        Trace out;
        for (const std::string& line : m_trace)
            if (line.rfind(name + " ", 0) == 0)
                out.push_back(line);
        return out;
    }

    // Absolute areas: a spans x 100 to 300 and y 100 to 200, a_child spans 110 to 160, and b spans
    // x 400 to 500.
    InputControl a{m_trace, "a", RectI(100, 100, 200, 100)};
    InputControl a_child{m_trace, "a_child", RectI(10, 10, 50, 50)};
    InputControl b{m_trace, "b", RectI(400, 100, 100, 100)};
};

TEST_F(Routing, PointerPositionsAreRoundedHalfAwayFromZeroAndPickThePointedControl)
{
    struct Case {
        Vector2<float> at;
        Vector2<int> rounded;
        const char* pointed;
    } const cases[] = {
        {{115.5f, 114.5f}, {116, 115}, "a_child"},
        {{299.4f, 150.0f}, {299, 150}, "a"},
        {{299.5f, 150.0f}, {300, 150}, "root"},
        {{-0.5f, 2.5f}, {-1, 3}, "root"},
        {{450.0f, 150.0f}, {450, 150}, "b"},
    };
    for (const Case& c : cases) {
        move(c.at.x, c.at.y);
        EXPECT_EQ(ui->pointer_position(), c.rounded) << c.pointed;
        EXPECT_EQ(pointed_name(), c.pointed);
    }
}

TEST_F(Routing, InputIsHandledInLaterStepsInArrivalOrder)
{
    // Emitting alone changes nothing: the trace stays empty and the root stays pointed until pump
    // handles the queue.
    window->m_on_pointer_move.emit(Vector2<float>(200, 150));
    window->m_on_key.emit(key_mouse_left, state_down);
    window->m_on_scroll.emit(-120);
    EXPECT_TRUE(m_trace.empty());
    EXPECT_EQ(pointed_name(), "root");
    pump();
    // Positions in the trace are local to a: 200 - 100 and 150 - 100 give 100,50. The press also
    // gives a the focus before the wheel event.
    EXPECT_EQ(m_trace, (Trace{"a point", "a move 100,50", "a key 1 0", "a focus", "a wheel -120"}));
}

TEST_F(Routing, PointerMotionTellsTheOldAndTheNewControl)
{
    move(200, 150);
    move(210, 150);
    move(450, 150);
    // The move to (450, 150) reaches a first, as local 350,50, before a is unpointed and b is
    // pointed.
    EXPECT_EQ(m_trace, (Trace{"a point", "a move 100,50", "a move 110,50", "a move 350,50", "a unpoint", "b point",
                              "b move 50,50"}));
}

TEST_F(Routing, DoubleClicksNeedTheSameButtonInTimeWithoutMotionOrAnotherPointedControl)
{
    // Steps: L/R press the left or right button (and release it), w<ms>
    // waits, m moves within a, p points b and back at a without motion.
    struct Case {
        const char* what;
        std::vector<std::string> steps;
        // The recorded state digits are 0 for a press and 2 for a double click. Releases, which
        // end in 1, are not recorded.
        std::vector<int> press_states;
    } const cases[] = {
        {"quick second press", {"L", "w100", "L"}, {0, 2}},
        {"the limit included", {"L", "w300", "L"}, {0, 2}},
        {"one past the limit", {"L", "w301", "L"}, {0, 0}},
        {"a third press starts over", {"L", "L", "L", "L"}, {0, 2, 0, 2}},
        {"motion between", {"L", "m", "L"}, {0, 0}},
        {"another button", {"L", "R", "L"}, {0, 0, 0}},
        {"the pointed control changed between", {"L", "p", "L"}, {0, 0}},
    };
    for (const Case& c : cases) {
        // Far from any earlier press.
        pass(1000);
        move(200, 150);
        std::vector<int> states;
        for (const std::string& step : c.steps) {
            if (step == "L" || step == "R") {
                const Key button = step == "L" ? key_mouse_left : key_mouse_right;
                m_trace.clear();
                click(button);
                for (const std::string& line : only("a"))
                    if (line.rfind("a key ", 0) == 0 && line.back() != '1')
                        states.push_back(line.back() - '0');
            } else if (step[0] == 'w') {
                m_clock.advance(std::stoull(step.substr(1)));
            } else if (step == "m") {
                // A one-pixel move is enough to break a double click.
                move(201, 150);
            } else if (step == "p") {
                // This changes the pointed control and restores it without any pointer motion.
                ui->set_pointed(&b);
                ui->set_pointed(&a);
            }
        }
        EXPECT_EQ(states, c.press_states) << c.what;
    }
}

TEST_F(Routing, APressOnAHiddenOrDisabledControlReachesOnlyTheKeyEvent)
{
    std::vector<int> events;
    // Each key event is recorded as key * 10 + state. A left press is 1 * 10 + 0 = 10 and its
    // release is 11, so {10, 11} means the UI's key_event saw both. The connection is tied to this
    // fixture and removed at the end.
    ui->key_event.connect([&events](Key k, KeyState s) { events.push_back(int(k) * 10 + int(s)); }, this);
    struct Case {
        const char* what;
        std::function<void(bool)> set;
    } const cases[] = {
        {"disabled", [this](bool on) { a_child.set_disabled(on); }},
        {"parent disabled", [this](bool on) { a.set_disabled(on); }},
        {"hidden but pointed", [this](bool on) { a_child.set_flags(on ? Control::flag_hidden : 0, Control::flag_hidden); }},
    };
    for (const Case& c : cases) {
        move(115, 115);
        ASSERT_EQ(pointed_name(), "a_child") << c.what;
        // Hiding moves the pointer elsewhere; point it back by hand.
        c.set(true);
        ui->set_pointed(&a_child);
        m_trace.clear();
        events.clear();
        click();
        EXPECT_EQ(only("a_child"), Trace{}) << c.what;
        EXPECT_EQ(events, (std::vector<int>{10, 11})) << c.what;
        c.set(false);
    }
    ui->key_event.disconnect(this);
}

TEST_F(Routing, PressAndReleaseClickOnceAndTakeTheFocus)
{
    struct Case {
        const char* what;
        std::vector<Vector2<float>> between;
        Trace expected;
    } const cases[] = {
        {"press and release", {}, {"a key 1 0", "a focus", "a key 1 1", "a click"}},
        {"moved within", {{210, 150}}, {"a key 1 0", "a focus", "a move 110,50", "a key 1 1", "a click"}},
        {"out and back in", {{450, 150}, {200, 150}},
         {"a key 1 0", "a focus", "a move 350,50", "a unpoint", "a point", "a move 100,50", "a key 1 1"}},
    };
    for (const Case& c : cases) {
        move(200, 150);
        ui->set_focus(nullptr);
        m_trace.clear();
        key(key_mouse_left, state_down);
        for (const Vector2<float>& p : c.between)
            move(p.x, p.y);
        key(key_mouse_left, state_up);
        EXPECT_EQ(only("a"), c.expected) << c.what;
    }
}

TEST_F(Routing, OnKeyPressesOnlyEnabledControlsAndCallsTheRightClick)
{
    int right_clicks = 0;
    struct Case {
        const char* what;
        unsigned flags;
        bool with_right_click;
        std::vector<std::pair<Key, KeyState>> keys;
        bool focused;
        int clicks;
        int right;
    } const cases[] = {
        {"left press and release", 0, false, {{key_mouse_left, state_down}, {key_mouse_left, state_up}}, true, 1, 0},
        {"own disable", Control::flag_disabled, false, {{key_mouse_left, state_down}, {key_mouse_left, state_up}},
         false, 0, 0},
        {"inherited disable", Control::flag_disabled_inherited, false,
         {{key_mouse_left, state_down}, {key_mouse_left, state_up}}, false, 0, 0},
        {"double click state", 0, false, {{key_mouse_left, state_double_click}, {key_mouse_left, state_up}}, false, 0,
         0},
        {"release alone", 0, false, {{key_mouse_left, state_up}}, false, 0, 0},
        {"right press without a function", 0, false, {{key_mouse_right, state_down}}, false, 0, 0},
        {"right presses with a function", 0, true,
         {{key_mouse_right, state_down}, {key_mouse_right, state_up}, {key_mouse_right, state_down}}, false, 0, 2},
    };
    for (const Case& c : cases) {
        ui->set_focus(nullptr);
        right_clicks = 0;
        a.set_flags(c.flags, Control::flag_disabled | Control::flag_disabled_inherited);
        // The lambda captures right_clicks by reference, and the counter is reset at the start of
        // each case.
        a.m_right_click = c.with_right_click ? std::function<void()>([&right_clicks] { ++right_clicks; }) : nullptr;
        m_trace.clear();
        for (const auto& k : c.keys)
            EXPECT_FALSE(a.Control::on_key(k.first, k.second)) << c.what;
        EXPECT_EQ(ui->focus() == &a, c.focused) << c.what;
        int clicks = 0;
        for (const std::string& line : m_trace)
            clicks += line == "a click";
        EXPECT_EQ(clicks, c.clicks) << c.what;
        EXPECT_EQ(right_clicks, c.right) << c.what;
    }
    // The disable bits are cleared so that later tests start with a enabled.
    a.set_flags(0, Control::flag_disabled | Control::flag_disabled_inherited);
}

TEST_F(Routing, CaptureModesConfineOrHoldThePointedControl)
{
    struct Case {
        const char* what;
        int mode;
        std::vector<Vector2<float>> moves;
        std::vector<std::string> pointed;
        bool left_window_keeps;
    } const cases[] = {
        {"mode 0 points inside the subtree", 0, {{115, 115}, {200, 150}, {450, 150}, {5, 5}},
         {"a_child", "a", "a", "a"}, false},
        {"mode 1 holds the control anywhere", 1, {{115, 115}, {450, 150}, {5, 5}}, {"a", "a", "a"}, true},
    };
    for (const Case& c : cases) {
        move(200, 150);
        window->calls.clear();
        a.capture_mouse(c.mode);
        EXPECT_TRUE(a.has_mouse_capture()) << c.what;
        for (std::size_t i = 0; i < c.moves.size(); ++i) {
            move(c.moves[i].x, c.moves[i].y);
            EXPECT_EQ(pointed_name(), c.pointed[i]) << c.what << " move " << i;
        }
        // Buttons go to the pointed control wherever the pointer is.
        m_trace.clear();
        click();
        EXPECT_FALSE(only(c.pointed.back()).empty()) << c.what;
        // When the pointer leaves the window, only mode 1 keeps a pointed control.
        window->m_on_pointer_leave.emit();
        pump();
        EXPECT_EQ(ui->pointed() != nullptr, c.left_window_keeps) << c.what;
        window->m_on_pointer_enter.emit();
        pump();
        EXPECT_EQ(pointed_name(), c.pointed.back()) << c.what;
        a.release_mouse();
        // Releasing the capture hit-tests again at the last position, (5, 5), which lands on the
        // root.
        EXPECT_EQ(pointed_name(), "root") << c.what;
        EXPECT_EQ(window->calls, c.mode == 1 ? (std::vector<std::string>{"capture", "release"})
                                             : std::vector<std::string>{})
            << c.what;
    }
}

TEST_F(Routing, TheSystemPointerIsHeldFromTheFirstExclusiveCaptureToTheLast)
{
    // Only the first exclusive capture, mode 1, asks the window to capture. The mode-0 entry of b
    // and b's second exclusive entry add no call.
    a.capture_mouse(1);
    b.capture_mouse(0);
    b.capture_mouse(1);
    EXPECT_EQ(window->calls, (std::vector<std::string>{"capture"}));
    EXPECT_EQ(ui->capture_top(), &b);
    // The topmost entry of a control goes; those above it keep their order.
    a.release_mouse();
    EXPECT_TRUE(ui->exclusive_capture());
    EXPECT_EQ(window->calls, (std::vector<std::string>{"capture"}));
    // This removes b's exclusive entry. No exclusive entry is left, so the window releases, while
    // b's mode-0 entry stays on top.
    b.release_mouse();
    EXPECT_EQ(ui->capture_top(), &b);
    EXPECT_EQ(window->calls, (std::vector<std::string>{"capture", "release"}));
    b.release_mouse();
    EXPECT_EQ(ui->capture_top(), nullptr);
    EXPECT_TRUE(reports().empty());
}

TEST_F(Routing, ReleasingACaptureNeverTakenIsReported)
{
    a.release_mouse();
    // The message is matched exactly as the UI logs it.
    EXPECT_EQ(logged("Control have not mouse capture."), 1);
    EXPECT_TRUE(window->calls.empty());
}

TEST_F(Routing, ARootCaptureInModeZeroTakesThePointAsItIs)
{
    move(450, 150);
    // A mode-0 capture by the root confines hit-testing to the whole tree, so pointing is the same
    // as without the capture.
    root->capture_mouse(0);
    EXPECT_EQ(pointed_name(), "b");
    move(5, 5);
    EXPECT_EQ(pointed_name(), "root");
    root->release_mouse();
}

TEST_F(Routing, KeysGoDownTheListenersUntilOneTakesThem)
{
    // Listeners are walked newest first, so a_child, added last, gets the key before b and then a.
    // The root is not an InputControl and leaves no trace line.
    a.add_key_listener(0);
    b.add_key_listener(0);
    a_child.add_key_listener(0);
    struct Case {
        const char* what;
        std::function<void()> setup;
        Trace expected;
    } const cases[] = {
        {"none takes it: the root gets it last", [] {}, {"a_child key 65 0", "b key 65 0", "a key 65 0"}},
        {"the top takes it", [this] { a_child.key_handler = [] { return true; }; }, {"a_child key 65 0"}},
        {"a hidden and a disabled listener are passed over",
         [this] {
             a_child.key_handler = nullptr;
             b.set_hidden(true);
             a.set_disabled(true);
         },
         {}},
    };
    for (const Case& c : cases) {
        c.setup();
        m_trace.clear();
        key(Key(65), state_down);
        Trace keys;
        for (const std::string& line : m_trace)
            if (line.find(" key ") != std::string::npos)
                keys.push_back(line);
        EXPECT_EQ(keys, c.expected) << c.what;
    }
}

TEST_F(Routing, AListenerRemovingItselfAndAnotherMidWalkEndsNeitherTheWalkNorAnyone)
{
    a.add_key_listener(0);
    b.add_key_listener(0);
    a_child.add_key_listener(0);
    // The walk still goes on to a. b, re-added during the walk, misses key 13 but is newest for
    // the char, so it gets the char before a. a_child gets no char because it removed itself.
    a_child.key_handler = [this] {
        a_child.remove_key_listener();
        b.remove_key_listener();
        // A listener added meanwhile waits for the next key.
        b.add_key_listener(0);
        return false;
    };
    m_trace.clear();
    key(Key(13), state_down);
    window->m_on_char.emit('x');
    pump();
    EXPECT_EQ(m_trace, (Trace{"a_child key 13 0", "a key 13 0", "b char x", "a char x"}));
}

TEST_F(Routing, TextInputIsOnWhileATextListenerIsOnTheStack)
{
    a.add_key_listener(1);
    b.add_key_listener(1);
    a.add_key_listener(0);
    EXPECT_TRUE(ui->text_input_requested());
    // remove_key_listener removes a's newest entry, the mode-0 one. a's mode-1 entry keeps text
    // input on, so the window has seen only one "text on".
    a.remove_key_listener();
    b.remove_key_listener();
    EXPECT_EQ(window->calls, (std::vector<std::string>{"text on"}));
    // request_text_input sends a second "text on". Removing a's last text listener then turns text
    // input off.
    a.request_text_input();
    a.remove_key_listener();
    b.remove_key_listener();
    EXPECT_FALSE(ui->text_input_requested());
    EXPECT_EQ(window->calls, (std::vector<std::string>{"text on", "text on", "text off"}));
}

TEST_F(Routing, DetachingAControlClearsEveryReferenceTheUIHolds)
{
    move(115, 115);
    int calls = 0;
    a_child.set_focus();
    a_child.add_key_listener(1);
    a_child.capture_mouse(1);
    // Returning true presumably keeps the timer running. pass(10) below checks that it never fires
    // once the control is detached.
    a_child.create_timer(0, [&calls](int) { return ++calls, true; });
    ASSERT_TRUE(a_child.is_pointed());
    window->calls.clear();
    // Detaching moves the pointer to a and drops the focus, the capture, the text listener and the
    // timer.
    a.detach(&a_child);
    EXPECT_EQ(pointed_name(), "a");
    EXPECT_EQ(ui->focus(), nullptr);
    EXPECT_EQ(ui->capture_top(), nullptr);
    EXPECT_FALSE(ui->text_input_requested());
    pass(10);
    EXPECT_EQ(calls, 0);
    // The capture and the text input are the control's own to give back.
    EXPECT_TRUE(window->calls.empty());
    m_trace.clear();
    key(Key(65), state_down);
    EXPECT_TRUE(only("a_child").empty());
    // a_child is attached again so that the tree is whole for the fixture's teardown.
    a.attach(&a_child);
}

TEST_F(Routing, AControlAttachedUnderThePointerBecomesPointed)
{
    InputControl inside{m_trace, "inside", RectI(140, 40, 20, 20)};
    InputControl loose{m_trace, "loose", RectI(0, 0, 50, 50)};
    struct Case {
        const char* what;
        Vector2<float> at;
        Control* parent;
        Control* child;
        bool pointer_inside;
        const char* pointed;
    } const cases[] = {
        {"under a pointed control", {250, 150}, &a, &inside, true, "inside"},
        {"under the pointed root", {20, 20}, nullptr, &loose, true, "loose"},
        {"the pointer elsewhere", {600, 600}, nullptr, &loose, true, "root"},
    };
    for (const Case& c : cases) {
        move(c.at.x, c.at.y);
        window->pointer_inside = c.pointer_inside;
        Control* parent = c.parent ? c.parent : root;
        parent->attach(c.child);
        EXPECT_EQ(pointed_name(), c.pointed) << c.what;
        parent->detach(c.child);
    }
    window->pointer_inside = true;
}

TEST_F(Routing, HidingThePointedControlAndDisablingTheFocusedOneMoveOn)
{
    move(115, 115);
    a_child.set_focus();
    // Hiding the pointed, focused control moves the pointer to its parent and clears the focus.
    // Showing it again points it again.
    a_child.set_hidden(true);
    EXPECT_EQ(pointed_name(), "a");
    EXPECT_EQ(ui->focus(), nullptr);
    a_child.set_hidden(false);
    EXPECT_EQ(pointed_name(), "a_child");
    a_child.set_focus();
    // Disabling the parent also clears the focus on a_child.
    a.set_disabled(true);
    EXPECT_EQ(ui->focus(), nullptr);
    a.set_disabled(false);
}

TEST_F(Routing, ARootClickTakesTheFocusForTheRoot)
{
    move(700, 600);
    click();
    EXPECT_EQ(ui->pointed(), root);
    EXPECT_EQ(ui->focus(), root);
    root->set_hidden(true);
    // hit_test returns the root even when the root is hidden.
    EXPECT_EQ(ui->hit_test(Vector2<int>(150, 150)), root);
    root->set_hidden(false);
}

TEST_F(Routing, ADraggedControlFollowsThePointerAndDropsOnTheControlBeneath)
{
    SharedPtr<InputControl> dragged(new InputControl(m_trace, "dragged", RectI(0, 0, 10, 10)));
    move(200, 150);
    // The dragged control is placed at the pointer plus the offset: 200 - 5 and 150 - 5 give (195,
    // 145). It is attached to the root and keeps following the pointer.
    ui->start_drag(SharedPtr<Control>(dragged), Vector2<int>(-5, -5));
    EXPECT_EQ(dragged->parent(), root);
    EXPECT_EQ(dragged->position(), Vector2<int>(195, 145));
    move(450, 150);
    EXPECT_EQ(dragged->position(), Vector2<int>(445, 145));
    EXPECT_EQ(pointed_name(), "b");
    m_trace.clear();
    // The click drops the control onto b. The dragged control is detached, and "b drop" is the
    // last line for b.
    click();
    EXPECT_EQ(dragged->parent(), nullptr);
    EXPECT_EQ(only("b").back(), "b drop");
}

TEST_F(Routing, ALayoutChangeResizesTheRootAtOnce)
{
    window->set_base_size(Vector2<int>(800, 600));
    // The root takes the new size straight away, with no pump or pass in between.
    EXPECT_EQ(root->size(), Vector2<int>(800, 600));
}

TEST_F(Routing, ControlRequestsWithoutAUIDoNothingOrReport)
{
    InputControl loose{m_trace, "loose", RectI(0, 0, 10, 10)};
    loose.create_timer(10, [](int) { return true; });
    loose.kill_timers();
    loose.capture_mouse(1);
    loose.add_key_listener(1);
    loose.set_focus();
    // A control with no UI reads the pointer as (0, 0), every key as up, and itself as not
    // focused.
    EXPECT_EQ(loose.pointer_position(), Vector2<int>(0, 0));
    EXPECT_TRUE(loose.is_key_up(key_mouse_left));
    EXPECT_FALSE(loose.is_focused());
    // The timer message is expected twice among these calls, and none of the requests reaches the
    // window.
    EXPECT_EQ(logged("Unattached controls cannot create timers."), 2);
    EXPECT_TRUE(window->calls.empty());
}

TEST_F(Routing, PointerPositionIsLocalToTheControl)
{
    move(115, 120);
    // a_child's origin is at (110, 110), so (115, 120) is (5, 10) locally.
    EXPECT_EQ(a_child.pointer_position(), Vector2<int>(5, 10));
}

TEST_F(Routing, StoppingRunsNoInputOnADeadUI)
{
    window->m_on_pointer_move.emit(Vector2<float>(200, 150));
    window->m_on_key.emit(key_mouse_left, state_down);
    // Events queued before stop, and the one emitted after it, are expected to run nothing: the
    // later pump and the loop step find no work.
    stop();
    window->m_on_key.emit(key_mouse_left, state_up);
    pump();
    EXPECT_EQ(Mainframe::instance()->step(false), 0);
}

TEST_F(Routing, TheDrawingPassDrawsTheTreeEachTenMilliseconds)
{
    artist.calls.clear();
    pass(10);
    ASSERT_FALSE(artist.calls.empty());
    EXPECT_EQ(artist.calls.front(), "begin");
    EXPECT_EQ(artist.calls.back(), "end");
    pass(25);
    // frame_time reports the length of the last pass, here 25 ms.
    EXPECT_EQ(ui->frame_time(), 25);
}

} // namespace
} // namespace vek
