/*
 * Tests the touch gestures the UI offers to the pointed control. GestureControl writes its begin,
 * end, drag and pinch calls to its own trace and answers begin from a per-kind table. The Touches
 * fixture attaches a pad and moves the pointer over it so the pad becomes the pointed control. It
 * then feeds touch downs and lifts through the signal window and moves through ui->touch_moved.
 * took drains the pad's trace so each step is checked on its own. MouseTouches restarts the UI
 * under the touch control, where mouse buttons stand in for touches and a ManualKeyboard holds
 * Control.
 */
#include "uitest.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace vek {
namespace {

using testing::InputControl;
using testing::Trace;

// SDL's scancodes of the Control keys.
constexpr int k_left_ctrl = 224;
constexpr int k_right_ctrl = 228;

std::string point(const Vector2<int>& p)
{
    // Formats a point as "x,y", the form that both the trace lines and the expected traces use.
    return std::to_string(p.x) + "," + std::to_string(p.y);
}

// Writes its gestures to the trace; accepts the kinds it is told to.
class GestureControl : public InputControl {
public:
    using InputControl::InputControl;

    bool gesture_begin(int kind) override
    {
        trace.push_back("begin " + std::to_string(kind));
        // The table has one entry each for kinds 0, 1 and 2, the kinds seen here: 1 for one touch,
        // 2 for two, 0 for three.
        return accept[kind];
    }
    void gesture_end(int kind) override { trace.push_back("end " + std::to_string(kind)); }
    void gesture_drag(const Vector2<int>& delta) override { trace.push_back("drag " + point(delta)); }
    void gesture_pinch(const Vector2<int>& centre, const Vector2<int>& shift, float scale, float angle) override
    {
        char text[96];
        // snprintf never writes past the 96 bytes; a longer line would be cut short instead.
        std::snprintf(text, sizeof text, "pinch %s %s %.4f %.4f", point(centre).c_str(), point(shift).c_str(),
                      double(scale), double(angle));
        trace.push_back(text);
    }

    bool accept[3] = {true, true, true};
    Trace trace;
};

// The pad (50, 50, 900 x 600) under the pointer takes every gesture.
class Touches : public testing::UITest {
protected:
    Touches()
    {
        root->attach(&pad);
        // The pointer is moved onto the pad first because gestures are offered only to the pointed
        // control.
        move(500, 300);
    }
    ~Touches() override { stop(); }

    void down(int id, int x, int y)
    {
        window->m_on_pointer_down.emit(id, Vector2<float>(float(x), float(y)));
        pump();
    }
    void up(int id)
    {
        // The lift carries position (0, 0), so only the id decides which touch ends.
        window->m_on_pointer_up.emit(id, Vector2<float>(0, 0));
        pump();
    }
    Trace took()
    {
        Trace out;
        // The swap empties the pad's trace, so the next took returns only what happened after this
        // call.
        out.swap(pad.trace);
        return out;
    }

    GestureControl pad{m_trace, "pad", RectI(50, 50, 900, 600)};
};

TEST_F(Touches, ATouchOffersADragFromSixteenPixelsOn)
{
    struct Case {
        Vector2<int> to;
        bool asked;
    } const cases[] = {
        {{115, 100}, false}, {{85, 100}, false}, {{109, 113}, false}, {{100, 85}, false},
        {{116, 100}, true},  {{100, 84}, true},   {{84, 100}, true},   {{110, 113}, true},
    };
    // The threshold is a distance, not a per-axis limit. (109, 113) is 9 and 13 away, 250 squared,
    // under 256, so nothing is asked. (110, 113) gives 269, so a drag begins, and its first step
    // is the whole offset.
    for (const Case& c : cases) {
        down(1, 100, 100);
        ui->touch_moved(1, c.to);
        const Trace expected = c.asked ? Trace{"begin 1", "drag " + point(Vector2<int>(c.to.x - 100, c.to.y - 100))} : Trace{};
        EXPECT_EQ(took(), expected) << point(c.to);
        up(1);
        // This drops the end call that the lift produced, so the next case starts with an empty
        // trace.
        took();
    }
}

TEST_F(Touches, ADragGivesEachStepAndEndsWhenTheTouchLifts)
{
    down(1, 100, 100);
    ui->touch_moved(1, {116, 100});
    ui->touch_moved(1, {120, 105});
    ui->touch_moved(1, {120, 105});
    up(1);
    // Each drag is the step from the previous position; a repeated position still reports drag
    // 0,0.
    EXPECT_EQ(took(), (Trace{"begin 1", "drag 16,0", "drag 4,5", "drag 0,0", "end 1"}));
    EXPECT_EQ(ui->gesture(), 0);
    // Lifting the last touch resets the gesture to 0 and forgets the touch.
    EXPECT_TRUE(ui->touches().empty());
}

TEST_F(Touches, ADeclinedTouchNeverAsksAgain)
{
    pad.accept[1] = false;
    down(1, 100, 100);
    ui->touch_moved(1, {100, 116});
    ui->touch_moved(1, {100, 300});
    ui->touch_moved(1, {100, 100});
    ui->touch_moved(1, {400, 100});
    // Once the pad declines, later moves of the same touch ask nothing, even far past the
    // threshold, but its position is still tracked.
    EXPECT_EQ(took(), (Trace{"begin 1"}));
    EXPECT_EQ(ui->touches().at(1).current, Vector2<int>(400, 100));
    // A new touch of the same id asks again.
    down(1, 0, 0);
    ui->touch_moved(1, {0, 20});
    EXPECT_EQ(took(), (Trace{"begin 1"}));
}

TEST_F(Touches, TheNumberOfTouchesHeldChoosesTheKind)
{
    down(1, 100, 100);
    down(2, 200, 100);
    down(3, 300, 100);
    // Three touches held make the gesture asked for kind 0.
    ui->touch_moved(3, {300, 200});
    // Kind 0 accepted starts nothing.
    EXPECT_EQ(took(), (Trace{"begin 0"}));
    EXPECT_EQ(ui->gesture(), 0);
    up(3);
    // With touch 3 lifted, two touches remain, so moving touch 1 past the threshold asks for kind
    // 2.
    ui->touch_moved(1, {100, 50});
    EXPECT_EQ(took().front(), "begin 2");
    EXPECT_EQ(ui->gesture(), 2);
}

TEST_F(Touches, APinchReportsCentreShiftScaleAndAngle)
{
    struct Case {
        Vector2<int> a, b;
        int moving;
        Vector2<int> to;
        const char* pinch;
    } const cases[] = {
        // Centre (150, 100) is (100, 50) in the pad.
        {{100, 100}, {200, 100}, 2, {300, 100}, "pinch 100,50 50,0 2.0000 0.0000"},
        {{100, 100}, {200, 100}, 2, {100, 200}, "pinch 100,50 -50,50 1.0000 1.5708"},
        // Centres divide toward zero: (-3 + 0) / 2 is -1.
        {{-4, 0}, {1, 0}, 2, {21, 0}, "pinch -51,-50 9,0 5.0000 0.0000"},
        // Two touches on one spot: scale 1.
        {{100, 100}, {100, 100}, 2, {100, 130}, "pinch 50,50 0,15 1.0000 1.5708"},
    };
    // In the first case touch 2 moves from 200 to 300. The distance doubles from 100 to 200,
    // giving scale 2. The centre moves from (150, 100) to (200, 100), a shift of 50,0, and the old
    // centre is reported relative to the pad.
    for (const Case& c : cases) {
        down(1, c.a.x, c.a.y);
        down(2, c.b.x, c.b.y);
        // In the second case touch 2 swings to (100, 200). The distance stays 100, so the scale is
        // 1, and the line turns a quarter turn, 1.5708 radians.
        ui->touch_moved(c.moving, c.to);
        EXPECT_EQ(took(), (Trace{"begin 2", c.pinch})) << c.pinch;
        up(1);
        up(2);
        // The first lift ends the pinch; the second lift adds no further call.
        EXPECT_EQ(took(), (Trace{"end 2"}));
    }
}

TEST_F(Touches, AThirdTouchMovingInAPinchChangesNothing)
{
    down(1, 100, 100);
    down(2, 200, 100);
    ui->touch_moved(2, {220, 100});
    // Touch 2 moving to (220, 100) began the pinch; that begin and its first pinch are dropped
    // here.
    took();
    down(3, 500, 500);
    // The third touch's move still reports a pinch built from touches 1 and 2 only. Their centre
    // (160, 100) is (110, 50) in the pad, with no shift, scale change or turn.
    ui->touch_moved(3, {600, 600});
    EXPECT_EQ(took(), (Trace{"pinch 110,50 0,0 1.0000 0.0000"}));
    // Lifting any touch ends the gesture.
    up(3);
    EXPECT_EQ(took(), (Trace{"end 2"}));
    // After the gesture ends, moving a touch that is still held offers nothing new.
    ui->touch_moved(2, {260, 100});
    EXPECT_EQ(took(), Trace{});
}

TEST_F(Touches, WithoutAPointedControlNoGestureStartsAndARunningOneEndsUnheard)
{
    down(1, 100, 100);
    ui->touch_moved(1, {130, 100});
    took();
    // Leaving the window clears the pointed control, and the cancel then ends the drag with no end
    // call reaching the pad.
    window->m_on_pointer_leave.emit();
    pump();
    ASSERT_EQ(ui->pointed(), nullptr);
    window->m_on_pointer_cancel.emit(1);
    pump();
    EXPECT_EQ(ui->gesture(), 0);
    down(1, 100, 100);
    ui->touch_moved(1, {200, 100});
    // With nothing pointed, a move past the threshold begins no gesture, but the touch still
    // tracks its position.
    EXPECT_EQ(took(), Trace{});
    EXPECT_EQ(ui->touches().at(1).current, Vector2<int>(200, 100));
}

// Under the touch control the mouse stands in: the left button is touch 1,
// the right touch 2, and Control held moves them all.
class MouseTouches : public Touches {
protected:
    MouseTouches()
    {
        // The base fixture's UI is stopped and rebuilt after the control setting becomes touch,
        // and the pad is attached to the new root.
        stop();
        global_config().set("control", "touch");
        ui = init_ui_service(SkinPath("uitest.ui"), SharedPtr<Window>(window), &artist);
        root = ui->root();
        root->attach(&pad);
        // Each key event is recorded as "key state" to show which buttons still reach the UI as
        // keys.
        ui->key_event.connect([this](Key k, KeyState s) { keys.push_back(std::to_string(int(k)) + " " + std::to_string(int(s))); }, this);
    }
    ~MouseTouches() override
    {
        // The handler can only be disconnected from a live UI, so a null ui is skipped.
        if (ui)
            ui->key_event.disconnect(this);
        stop();
    }

    void press(Key k, int x, int y)
    {
        // The window's pointer is set to the same spot the move reports, so both sources agree.
        window->pointer = Vector2<int>(x, y);
        move(float(x), float(y));
        key(k, state_down);
    }

    api::ManualKeyboard keyboard;
    Trace keys;
};

TEST_F(MouseTouches, TheButtonsAreTouchesAndOnlyTheLeftGoesOn)
{
    press(key_mouse_left, 100, 100);
    press(key_mouse_right, 300, 100);
    press(key_mouse_middle, 300, 100);
    ASSERT_EQ(ui->touches().size(), 2u);
    EXPECT_EQ(ui->touches().at(1).start, Vector2<int>(100, 100));
    EXPECT_EQ(ui->touches().at(2).start, Vector2<int>(300, 100));
    // Only the left button's down reaches key_event, as key 1 state 0. The right button became
    // touch 2, and the middle button is neither a touch nor a key.
    EXPECT_EQ(keys, (Trace{"1 0"}));
    key(key_mouse_right, state_up);
    key(key_mouse_left, state_up);
    EXPECT_TRUE(ui->touches().empty());
    EXPECT_EQ(keys, (Trace{"1 0", "1 1"}));
}

TEST_F(MouseTouches, MovingPinchesAroundTheSecondTouchUnlessControlIsHeld)
{
    press(key_mouse_right, 300, 100);
    press(key_mouse_left, 100, 100);
    took();
    move(80, 100);
    // Without Control, only touch 1 follows the pointer. The distance grows from 200 to 220,
    // giving scale 1.1, and the centre (200, 100), which is (150, 50) in the pad, shifts 10 left.
    EXPECT_EQ(took(), (Trace{"begin 2", "pinch 150,50 -10,0 1.1000 0.0000"}));
    EXPECT_EQ(ui->touches().at(2).current, Vector2<int>(300, 100));

    // Each touch moves in turn: the shifts add up to the motion and the
    // scales and angles cancel.
    keyboard.press(k_right_ctrl);
    move(90, 110);
    // Touch 1 moves first from (80, 100), so the first pinch starts from the centre (190, 100),
    // which is (140, 50) in the pad. Touch 2 then follows by the same (10, 10).
    EXPECT_EQ(took(), (Trace{"pinch 140,50 5,5 0.9556 -0.0476", "pinch 145,55 5,5 1.0464 0.0476"}));
    EXPECT_EQ(ui->touches().at(1).current, Vector2<int>(90, 110));
    EXPECT_EQ(ui->touches().at(2).current, Vector2<int>(310, 110));
}

TEST_F(MouseTouches, ControlWithOneTouchMovesOnlyIt)
{
    // With only one touch held, Control moves just that touch, so a move past the threshold is a
    // plain drag of kind 1.
    keyboard.press(k_left_ctrl);
    press(key_mouse_left, 100, 100);
    move(100, 130);
    EXPECT_EQ(took(), (Trace{"begin 1", "drag 0,30"}));
}

} // namespace
} // namespace vek
