// The zoom frame over the play screens' fixture: the mapping of points between the
// screen and the scene, pinches and drags with their limits and the damping
// at the edges, the targets a released gesture glides to and the glide on
// application time, the buttons the scene gets under touch and mouse
// control, the resting finger, the returns to rest, the zoom limits read
// from the skin, and the transform the scene is drawn with.
#include "zoomframetest.h"

#include "../../engine/UI/loaderror.h"

#include "Game/service/game.h"

#include "UI/framemanager.h"

#include "sprite/canvassprite.h"
#include "sprite/textsprite.h"

#include "mainframe/config.h"

#include "window/key.h"

#include "base/platform.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace vek {
namespace {

using testing::ZoomProbe;

// The frame covers the 1024 x 768 window; this is its middle.
const Vector2<int> k_middle(512, 384);

// Each test first calls push, which lays a ZoomProbe over the game's frames; the fixture gives the
// tests the window's pointer and left button, a released pinch about a point, and a check of zoom
// and offset together.
class ZoomFrameTest : public testing::ScreenFixture {
protected:
    // The game's flow is run to its end and 2000 ms are passed here, so every test starts with no
    // game frame in the way and with input reaching the frames.
    ZoomFrameTest()
    {
        // The game's flow is over before the frame is pushed.
        run_flow_with(nullptr);
        // Its last fade ends, and the frames take input again.
        pass(2000);
    }
    // Some tests pop the frame themselves, so it is popped only while the frame manager still
    // holds it; the last pump lets the pop finish before the fixture is torn down.
    ~ZoomFrameTest() override
    {
        // With no push there is no screen, and a popped frame must not be popped twice.
        if (screen && game && game->frame_manager().contains(screen.get()))
            game->frame_manager().pop(screen.get(), LinearSpline<float, Color>());
        pump();
    }

    // The frame on top of the game's frames, with the limits given.
    void push(const std::string& limits = testing::usual_limits())
    {
        // The node is added under "zoomtest" on every push, so a test may push once with limits of
        // its own instead of the usual ones.
        Skin::instance()->add_text(SkinPath("zoomtest"), testing::zoom_frame_node("frame", limits));
        screen = SharedPtr<ZoomProbe>(new ZoomProbe(Control::independent_initer(SkinPath("zoomtest.frame")).self()));
        // A push with an empty fade; the pump after it lays the frame out, and the size check
        // holds because the node's relative snap with sx 0 and sy 0 makes the frame cover the 1024
        // x 768 window.
        game->frame_manager().push(screen, LinearSpline<float, Color>());
        pump();
        ASSERT_EQ(screen->size(), Vector2<int>(1024, 768));
    }

    // Tests that need touch control call this before push, and the setting holds for the rest of
    // the test.
    void touch_control() { global_config().set("control", "touch"); }

    // The pointer to a window point, the left button pressed or released there.
    void point_at(const Vector2<int>& p)
    {
        // The move goes through the window's signal, as a real pointer would, and the pump
        // delivers it before the test reads anything back.
        window->m_on_pointer_move.emit(Vector2<float>(float(p.x), float(p.y)));
        pump();
    }
    void button(KeyState state)
    {
        // Only the left button goes through the window; tests of other keys call on_key on the
        // frame directly.
        window->m_on_key.emit(key_mouse_left, state);
        pump();
    }

    // A pinch from rest to the zoom, about the point, then released.
    void zoom_about(const Vector2<int>& centre, float scale)
    {
        // Kind 2 is the pinch, the only kind accepted at rest; with no shift the pinch zooms about
        // the centre, and ending it starts a glide whenever the zoom lies outside the stable
        // limits, as it does at 3.
        ASSERT_TRUE(screen->gesture_begin(2));
        screen->gesture_pinch(centre, Vector2<int>(0, 0), scale, 0.0f);
        screen->gesture_end(2);
    }

    SharedPtr<ZoomProbe> screen;
};

// EXPECT_FLOAT_EQ allows a few units in the last place, so values reached by float arithmetic
// still match their exact targets.
void expect_view(const ZoomFrame& frame, float zoom, const Vector2<float>& offset, const std::string& what)
{
    EXPECT_FLOAT_EQ(frame.zoom(), zoom) << what;
    EXPECT_FLOAT_EQ(frame.offset().x, offset.x) << what;
    EXPECT_FLOAT_EQ(frame.offset().y, offset.y) << what;
}

// Screen = scene · zoom + offset, rounded half away from zero: at zoom 2, 2.25 gives 4.5, which
// rounds to 5, and -4.5 rounds to -5; at zoom 0.5 with offset 256, -513 gives -0.5, which rounds
// to -1, while -512.8 gives -0.4, which rounds to 0.
TEST_F(ZoomFrameTest, ScenePointsRoundHalfAwayFromZeroOnTheScreen)
{
    push();
    struct Case {
        float zoom;
        Vector2<float> offset;
        Vector2<float> scene;
        Vector2<int> screen;
    } const cases[] = {
        {1.0f, {0, 0}, {0.5f, -0.5f}, {1, -1}},
        {1.0f, {0, 0}, {0.49f, -0.49f}, {0, 0}},
        {1.0f, {0, 0}, {0.0f, -0.0f}, {0, 0}},
        {2.0f, {0, 0}, {2.25f, -2.25f}, {5, -5}},
        {1.5f, {-3, 4}, {1.0f, -1.0f}, {-2, 3}},
        {2.0f, {-512, -384}, {512, 384}, {512, 384}},
        {0.5f, {256, 192}, {-513, 1}, {-1, 193}},
        {0.5f, {256, 192}, {-512.8f, 1}, {0, 193}},
    };
    for (const Case& c : cases) {
        screen->set_view(c.zoom, c.offset);
        const std::string what = "zoom " + std::to_string(c.zoom) + " at " + std::to_string(c.scene.x) + "," +
                                 std::to_string(c.scene.y);
        EXPECT_EQ(screen->scene_to_screen(c.scene), c.screen) << what;
    }
    screen->set_view(2.0f, {-10, 6});
    // The inverse is not rounded: ((0, 0) - (-10, 6)) / 2 = (5, -3), and ((-1, 7) - (-10, 6)) / 2
    // = (4.5, 0.5).
    EXPECT_EQ(screen->screen_to_scene({0, 0}), Vector2<float>(5.0f, -3.0f));
    EXPECT_EQ(screen->screen_to_scene({-1, 7}), Vector2<float>(4.5f, 0.5f));
}

TEST_F(ZoomFrameTest, APinchZoomsWithinTheEdgeLimitsKeepingThePointUnderTheFingers)
{
    push();
    struct Case {
        const char* what;
        Vector2<int> centre;
        Vector2<int> shift;
        float scale;
        float zoom;
        Vector2<float> offset;
    } const cases[] = {
        {"doubling at the middle", k_middle, {0, 0}, 2.0f, 2.0f, {-512, -384}},
        {"doubling off the middle", {100, 50}, {0, 0}, 2.0f, 2.0f, {-100, -50}},
        {"beyond the edge maximum", k_middle, {0, 0}, 5.0f, 3.0f, {-1024, -768}},
        {"below the edge minimum", k_middle, {0, 0}, 0.1f, 0.5f, {256, 192}},
        {"kept to the nearest pixel", {3, 3}, {0, 0}, 1.5f, 1.5f, {-2, -2}},
        {"with the fingers moving", k_middle, {10, -6}, 2.0f, 2.0f, {-502, -390}},
    };
    for (const Case& c : cases) {
        screen->reset_zoom();
        // This is the scene point under the fingers before the pinch; afterwards it must lie under
        // the moved fingers, and the frame's centre must follow the pinch's centre.
        const Vector2<float> under = screen->screen_to_scene(c.centre);
        screen->gesture_pinch(c.centre, c.shift, c.scale, 0.7f);
        expect_view(*screen, c.zoom, c.offset, c.what);
        EXPECT_EQ(screen->scene_to_screen(under), c.centre + c.shift) << c.what;
        EXPECT_EQ(screen->center(), c.centre) << c.what;
    }
}

// A gap is uncovered frame between a scene edge and the frame's edge. At zoom 2 with x offset 88
// there are 88 px of gap at the left; with offset -1100 the right edge sits at -1100 + 2048 = 948,
// so 76 px are open at the right. A shift that widens such a gap is halved towards zero (10 gives
// 5, 7 gives 3), and one that closes it goes at full speed; in the last case x closes by the full
// 9 while y widens by 4.
TEST_F(ZoomFrameTest, AShiftThatWidensAGapAtAnEdgeGoesAtHalfSpeed)
{
    push();
    // At zoom 2 the scene is 2048 x 1536 on the 1024 x 768 frame.
    struct Case {
        const char* what;
        Vector2<float> offset;
        Vector2<int> shift;
        Vector2<float> after;
    } const cases[] = {
        {"no gap", {-512, -384}, {10, -10}, {-502, -394}},
        {"widening a gap at the left", {88, -384}, {10, 0}, {93, -384}},
        {"closing a gap at the left", {88, -384}, {-10, 0}, {78, -384}},
        {"an odd shift, halved towards zero", {88, -384}, {7, 0}, {91, -384}},
        {"widening a gap at the right", {-1100, -384}, {-10, 0}, {-1105, -384}},
        {"closing a gap at the right", {-1100, -384}, {10, 0}, {-1090, -384}},
        {"widening a gap at the top", {-512, 50}, {0, 10}, {-512, 55}},
        {"widening a gap at the bottom", {-512, -900}, {0, -8}, {-512, -904}},
        {"gaps on both axes", {88, 50}, {-9, 9}, {79, 54}},
    };
    for (const Case& c : cases) {
        screen->set_view(2.0f, c.offset);
        // At a scale of 1 the pinch only shifts the view.
        screen->gesture_pinch(k_middle, c.shift, 1.0f, 0.0f);
        expect_view(*screen, 2.0f, c.after, c.what);
    }
}

// At zoom 1 a drag (kind 1) is refused and a pinch (kind 2) is taken; when zoomed, a drag is
// taken, and kinds 0 and 3 are never taken; the capture and the gesturing flag follow the answer.
TEST_F(ZoomFrameTest, OnlyAPinchStartsAtRestAndEveryGestureCapturesTheMouse)
{
    push();
    struct Case {
        const char* what;
        float zoom;
        int kind;
        bool taken;
    } const cases[] = {
        {"a drag at rest", 1.0f, 1, false},
        {"a pinch at rest", 1.0f, 2, true},
        {"a drag zoomed", 2.0f, 1, true},
        {"no gesture", 2.0f, 0, false},
        {"an unknown kind", 2.0f, 3, false},
    };
    for (const Case& c : cases) {
        screen->reset_zoom();
        screen->set_view(c.zoom, Vector2<float>(0, 0));
        // The centre is set to (0, 0) first, so a centre of (511, 383) afterwards shows that
        // beginning the gesture set it.
        screen->set_center({0, 0});
        EXPECT_EQ(screen->gesture_begin(c.kind), c.taken) << c.what;
        EXPECT_EQ(screen->has_mouse_capture(), c.taken) << c.what;
        EXPECT_EQ(screen->is_gesturing(), c.taken) << c.what;
        if (!c.taken)
            continue;
        // The frame's centre, in whole pixels.
        EXPECT_EQ(screen->center(), Vector2<int>(511, 383)) << c.what;
        screen->gesture_end(c.kind);
        EXPECT_FALSE(screen->has_mouse_capture()) << c.what;
        EXPECT_FALSE(screen->is_gesturing()) << c.what;
    }
}

// A drag's centre is the pointer's position, and the shift adds to the offset: (-512 + 15, -384 -
// 4) = (-497, -388).
TEST_F(ZoomFrameTest, ADragMovesTheSceneAboutThePointer)
{
    push();
    point_at({300, 200});
    screen->set_view(2.0f, {-512, -384});
    ASSERT_TRUE(screen->gesture_begin(1));
    screen->gesture_drag({15, -4});
    EXPECT_EQ(screen->center(), Vector2<int>(300, 200));
    expect_view(*screen, 2.0f, {-497, -388}, "dragged");
}

// The gesture is begun before the view is forced, so ending it judges the forced view, and the
// view itself does not move at the release. A gap is closed by moving the scene edge to the frame
// edge: 0 at the left, 1024 - 2048 = -1024 at the right, and 768 - 1536 = -768 at the bottom. A
// zoom beyond 2 or below 1 targets that limit and keeps the point under the centre: at zoom 3 with
// offset -1024, (512 + 1024) / 3 = 512, so the target offset is 512 - 512 · 2 = -512; off the
// middle, the centre (100, 50) targets (-100, -50).
TEST_F(ZoomFrameTest, AReleasedGestureSettlesInsideTheStableLimitsAndTheFrame)
{
    push();
    struct Case {
        const char* what;
        int kind;
        float zoom;
        Vector2<float> offset;
        Vector2<int> centre;
        bool glides;
        float target_zoom;
        Vector2<float> target;
    } const cases[] = {
        {"inside the limits and covering", 2, 2.0f, {-512, -384}, k_middle, false, 0, {0, 0}},
        {"a gap at the left", 1, 2.0f, {88, -384}, k_middle, true, 2.0f, {0, -384}},
        {"a gap at the right", 1, 2.0f, {-1100, -384}, k_middle, true, 2.0f, {-1024, -384}},
        {"a gap at the top", 1, 2.0f, {-512, 50}, k_middle, true, 2.0f, {-512, 0}},
        {"a gap at the bottom", 1, 2.0f, {-512, -900}, k_middle, true, 2.0f, {-512, -768}},
        {"beyond the stable maximum", 2, 3.0f, {-1024, -768}, k_middle, true, 2.0f, {-512, -384}},
        {"beyond the stable maximum at a corner", 2, 3.0f, {0, 0}, {0, 0}, true, 2.0f, {0, 0}},
        {"beyond the stable maximum off the middle", 2, 3.0f, {-200, -100}, {100, 50}, true, 2.0f, {-100, -50}},
        {"below the stable minimum", 2, 0.5f, {256, 192}, k_middle, true, 1.0f, {0, 0}},
        {"at rest after a shift", 2, 1.0f, {10, -4}, k_middle, true, 1.0f, {0, 0}},
    };
    for (const Case& c : cases) {
        screen->reset_zoom();
        ASSERT_TRUE(screen->gesture_begin(2)) << c.what;
        screen->set_view(c.zoom, c.offset);
        screen->set_center(c.centre);
        // Ending with kind 1 or kind 2 ends the gesture begun as a pinch the same way.
        screen->gesture_end(c.kind);
        EXPECT_FALSE(screen->has_mouse_capture()) << c.what;
        EXPECT_EQ(screen->is_gliding(), c.glides) << c.what;
        expect_view(*screen, c.zoom, c.offset, std::string(c.what) + ", before the glide");
        if (!c.glides)
            continue;
        EXPECT_FLOAT_EQ(screen->target_zoom(), c.target_zoom) << c.what;
        EXPECT_EQ(screen->target_offset(), c.target) << c.what;
    }
}

// Ends of kinds 0 and 3 leave the pinch going and the mouse captured, and start no glide even at
// zoom 3, which lies outside the stable limits.
TEST_F(ZoomFrameTest, OtherKindsOfGestureEndChangeNothing)
{
    push();
    ASSERT_TRUE(screen->gesture_begin(2));
    screen->set_view(3.0f, {0, 0});
    screen->gesture_end(0);
    screen->gesture_end(3);
    EXPECT_TRUE(screen->is_gesturing());
    EXPECT_TRUE(screen->has_mouse_capture());
    EXPECT_FALSE(screen->is_gliding());
}

// The glide runs linearly over the 500 ms stabilization time from (3, -1024) to (2, -512): after
// 100 ms, a fifth of the way, the zoom is 3 - 0.2 = 2.8 and the x offset is -1024 + 0.2 · 512 =
// -921.6; after 490 ms it is 2.02 and -522.24; from 500 ms on it rests on the target and stops
// gliding.
TEST_F(ZoomFrameTest, TheViewGlidesLinearlyOnDrawnApplicationTime)
{
    push();
    // Zoom 3 about the middle, released: back to 2 about the same point.
    zoom_about(k_middle, 3.0f);
    ASSERT_TRUE(screen->is_gliding());
    struct Step {
        int after_ms;
        float zoom;
        Vector2<float> offset;
        bool gliding;
    } const steps[] = {
        {0, 3.0f, {-1024, -768}, true},
        {100, 2.8f, {-921.6f, -691.2f}, true},
        {250, 2.5f, {-768, -576}, true},
        {490, 2.02f, {-522.24f, -391.68f}, true},
        {500, 2.0f, {-512, -384}, false},
        {700, 2.0f, {-512, -384}, false},
    };
    const std::int64_t released = now();
    for (const Step& s : steps) {
        // Each step's time counts from the release, so only the difference from the current time
        // is passed.
        pass(int(released + s.after_ms - now()));
        // Only a drawing advances the glide, so each step draws before reading the view.
        screen->draw(artist);
        const std::string what = std::to_string(s.after_ms) + " ms after the release";
        EXPECT_NEAR(screen->zoom(), s.zoom, 1e-4f) << what;
        EXPECT_NEAR(screen->offset().x, s.offset.x, 0.05f) << what;
        EXPECT_NEAR(screen->offset().y, s.offset.y, 0.05f) << what;
        EXPECT_EQ(screen->is_gliding(), s.gliding) << what;
    }
    // Ends exactly on the target.
    expect_view(*screen, 2.0f, {-512, -384}, "after the glide");
    // At the end the scene's middle is back under the frame's middle.
    EXPECT_EQ(screen->scene_to_screen({512, 384}), k_middle);
}

// m_clock.advance moves only the clock, so the zoom stays at 3 until a drawing takes the whole 250
// ms at once: 3 - 250 / 500 = 2.5.
TEST_F(ZoomFrameTest, TheGlideCountsTimeOnlyWhenTheFrameIsDrawn)
{
    push();
    zoom_about(k_middle, 3.0f);
    // No drawing pass for 250 ms: the view stands, then the first drawing
    // catches up with the time that passed.
    m_clock.advance(250);
    EXPECT_FLOAT_EQ(screen->zoom(), 3.0f);
    screen->draw(artist);
    EXPECT_NEAR(screen->zoom(), 2.5f, 1e-4f);
}

// The view is zoomed mid-glide, so a drag (kind 1) is accepted, and it stops the glide; 300 ms
// more of time and a drawing leave the view where it stood.
TEST_F(ZoomFrameTest, ANewGestureStopsTheGlideWhereTheViewStands)
{
    push();
    zoom_about(k_middle, 3.0f);
    pass(250);
    screen->draw(artist);
    const float zoom = screen->zoom();
    const Vector2<float> offset = screen->offset();
    ASSERT_TRUE(screen->gesture_begin(1));
    EXPECT_FALSE(screen->is_gliding());
    pass(300);
    screen->draw(artist);
    expect_view(*screen, zoom, offset, "held by the gesture");
}

// With every limit at 1 the pinch's scale of 2 clamps to 1 and only the shift (20, 10) applies; at
// release that shift leaves gaps, the scene glides back to rest over 500 ms, and a drag is then
// refused.
TEST_F(ZoomFrameTest, WithAllLimitsAtOneAPinchOnlyShiftsAndTheSceneGlidesBack)
{
    push("edge_max_zoom 1 stable_max_zoom 1 stable_min_zoom 1 edge_min_zoom 1 stabilization_time 500");
    ASSERT_TRUE(screen->gesture_begin(2));
    screen->gesture_pinch(k_middle, {20, 10}, 2.0f, 0.0f);
    expect_view(*screen, 1.0f, {20, 10}, "pinched");
    screen->gesture_end(2);
    pass(500);
    screen->draw(artist);
    EXPECT_TRUE(screen->is_at_rest());
    EXPECT_FALSE(screen->gesture_begin(1)) << "a drag at rest";
}

// The probe records the artist's transform each time the scene is drawn; at rest that is the
// default matrix, and under zoom 2 with offset (-50, -30) the point (100, 100) lands at (200 - 50,
// 200 - 30) = (150, 170).
TEST_F(ZoomFrameTest, AtRestTheSceneIsDrawnAsItIsZoomedThroughTheView)
{
    push();
    screen->scenes.clear();
    screen->draw(artist);
    ASSERT_EQ(screen->scenes.size(), 1u);
    EXPECT_EQ(screen->scenes[0], Matrix3());

    screen->set_view(2.0f, {-50, -30});
    screen->scenes.clear();
    const Matrix3 before = artist.transform();
    screen->draw(artist);
    ASSERT_EQ(screen->scenes.size(), 1u);
    EXPECT_EQ(testing::transformed(screen->scenes[0], {0, 0}), Vector2<float>(-50, -30));
    EXPECT_EQ(testing::transformed(screen->scenes[0], {100, 100}), Vector2<float>(150, 170));
    // draw must restore the artist's transform afterwards, or later drawing would inherit the
    // zoom.
    EXPECT_EQ(artist.transform(), before) << "the transform is given back";
}

// Under touch control the press is held back, and at the release the scene gets the press and then
// the release, as the probe writes key and state.
TEST_F(ZoomFrameTest, UnderTouchControlATapReachesTheSceneAtItsRelease)
{
    touch_control();
    push();
    point_at({400, 300});
    button(state_down);
    EXPECT_TRUE(screen->clicks.empty()) << "nothing at the press";
    button(state_up);
    EXPECT_EQ(screen->clicks, (std::vector<std::string>{"1 0", "1 1"}));
}

// At rest a moved press is refused as a drag, so the scene gets the press and the release; zoomed,
// the same movement is a pan and the scene gets nothing.
TEST_F(ZoomFrameTest, UnderTouchControlAPanOrPinchIsNoTap)
{
    touch_control();
    push();
    struct Case {
        const char* what;
        float zoom;
        std::vector<std::string> clicks;
    } const cases[] = {
        // Refused at rest: the press stays a press for the scene.
        {"a press moved at rest", 1.0f, {"1 0", "1 1"}},
        {"a pan when zoomed", 2.0f, {}},
    };
    for (const Case& c : cases) {
        screen->reset_zoom();
        screen->set_view(c.zoom, {0, 0});
        screen->clicks.clear();
        point_at({400, 300});
        button(state_down);
        point_at({460, 300});
        button(state_up);
        EXPECT_EQ(screen->clicks, c.clicks) << c.what;
        EXPECT_FALSE(screen->is_gesturing()) << c.what;
    }
    // A pinch between press and release.
    screen->clicks.clear();
    point_at({400, 300});
    button(state_down);
    ASSERT_TRUE(screen->gesture_begin(2));
    screen->gesture_end(2);
    button(state_up);
    EXPECT_TRUE(screen->clicks.empty());
}

// The frame is pushed once and the control mode changes per case; on_key is called directly, and
// each key with each state reaches the scene unchanged and at once, except the touch-control left
// button.
TEST_F(ZoomFrameTest, OtherButtonsAndMouseControlReachTheSceneAtOnce)
{
    struct Case {
        const char* what;
        bool touch;
        Key key;
        KeyState state;
    } const cases[] = {
        {"mouse, left press", false, key_mouse_left, state_down},
        {"mouse, left release", false, key_mouse_left, state_up},
        {"mouse, double click", false, key_mouse_left, state_double_click},
        {"touch, right press", true, key_mouse_right, state_down},
        {"touch, right release", true, key_mouse_right, state_up},
        {"touch, a key", true, static_cast<Key>(77), state_down},
    };
    push();
    for (const Case& c : cases) {
        global_config().set("control", c.touch ? "touch" : "mouse");
        screen->clicks.clear();
        screen->on_key(c.key, c.state);
        EXPECT_EQ(screen->clicks, (std::vector<std::string>{std::to_string(int(c.key)) + " " +
                                                            std::to_string(int(c.state))}))
            << c.what;
    }
    // A double click under touch control sends nothing.
    global_config().set("control", "touch");
    screen->clicks.clear();
    // Under touch control a left double click is dropped, not passed on.
    screen->on_key(key_mouse_left, state_double_click);
    EXPECT_TRUE(screen->clicks.empty());
}

// Under mouse control the press reached the scene at once, so the release after a drag is passed
// on as well and the pair stays whole.
TEST_F(ZoomFrameTest, UnderMouseControlTheReleaseAfterADragStillReachesTheScene)
{
    push();
    point_at({400, 300});
    button(state_down);
    screen->set_view(2.0f, {-512, -384});
    ASSERT_TRUE(screen->gesture_begin(1));
    screen->gesture_drag({5, 5});
    screen->gesture_end(1);
    button(state_up);
    EXPECT_EQ(screen->clicks, (std::vector<std::string>{"1 0", "1 1"}));
}

// Under touch control a pressed finger counts as ready only after resting 400 ms; releasing it or
// leaving the frame ends that readiness.
TEST_F(ZoomFrameTest, UnderTouchControlAFingerIsReadyAfterResting400Ms)
{
    touch_control();
    push();
    point_at({400, 300});
    EXPECT_FALSE(screen->is_touch_ready()) << "no finger";
    button(state_down);
    struct Step {
        int after_ms;
        bool ready;
    } const steps[] = {{0, false}, {390, false}, {400, true}, {1000, true}};
    const std::int64_t pressed = now();
    for (const Step& s : steps) {
        // m_clock.set takes an absolute time counted from the press, so each step stands apart
        // from the steps before it.
        m_clock.set(std::uint64_t(pressed + s.after_ms));
        EXPECT_EQ(screen->is_touch_ready(), s.ready) << s.after_ms << " ms after the press";
    }
    button(state_up);
    EXPECT_FALSE(screen->is_touch_ready()) << "released";

    button(state_down);
    pass(400);
    ASSERT_TRUE(screen->is_touch_ready());
    screen->on_unpoint();
    EXPECT_FALSE(screen->is_touch_ready()) << "left the frame";

    // A finger that slides onto the frame has rested already.
    api::ManualKeyboard keyboard;
    // With the button already down when the pointer arrives, on_point treats the finger as rested
    // at once.
    keyboard.press_button(1);
    screen->on_point();
    EXPECT_TRUE(screen->is_touch_ready()) << "slid onto the frame";
}

// Under mouse control, the default here, readiness holds even after the pointer leaves the frame.
TEST_F(ZoomFrameTest, UnderMouseControlThePointerIsAlwaysReady)
{
    push();
    EXPECT_TRUE(screen->is_touch_ready());
    screen->on_unpoint();
    EXPECT_TRUE(screen->is_touch_ready());
}

// The tooltip is given a small sprite tree with a canvas and a caption text sprite and is aimed at
// the frame; each drawing of the frame updates it, so it stays hidden until the finger has rested
// 400 ms and hides again at the release.
TEST_F(ZoomFrameTest, TheGameTooltipOfTheFrameWaitsForARestingFinger)
{
    touch_control();
    push();
    point_at({400, 300});
    // The parts a tooltip shows its text in; the text needs no font here.
    SharedPtr<Sprite> parts(new Sprite);
    SharedPtr<CanvasSprite> canvas(new CanvasSprite);
    canvas->set_name(StrCache("canvas"));
    SharedPtr<TextSprite> caption(new TextSprite);
    caption->set_name(StrCache("caption"));
    canvas->add_child(caption);
    parts->add_child(canvas);
    game->m_tooltip.set_sprite(parts);
    game->m_tooltip.show("caption", screen.get());
    ASSERT_EQ(game->m_tooltip.target(), screen.get());
    screen->draw(artist);
    EXPECT_TRUE(game->m_tooltip.is_hidden()) << "no finger";
    button(state_down);
    pass(400);
    screen->draw(artist);
    EXPECT_FALSE(game->m_tooltip.is_hidden()) << "rested";
    button(state_up);
    screen->draw(artist);
    EXPECT_TRUE(game->m_tooltip.is_hidden()) << "released";
}

// Each case starts from rest with a released zoom of 3, so the frame is gliding when the trigger
// comes; each trigger must stop the glide and return the view to rest at once.
TEST_F(ZoomFrameTest, CoverAHintAndATalkReturnTheViewToRest)
{
    push();
    const std::vector<std::pair<const char*, std::function<void()>>> cases = {
        {"covered",
         [&] {
             // A black frame from the game test skin is pushed over the zoom frame and popped
             // again, with pumps between, so the zoom frame is covered once.
             SharedPtr<Frame> cover(new Frame(Control::independent_initer(SkinPath("gametest.game.black_frame")).self()));
             game->frame_manager().push(cover, LinearSpline<float, Color>());
             pump();
             game->frame_manager().pop(cover.get(), LinearSpline<float, Color>());
             pump();
         }},
        {"a hint", [&] { screen->show_hint_path("?"); }},
        {"a talk starting", [&] { quest().m_talk_starting.emit(); }},
    };
    for (const auto& [what, trigger] : cases) {
        screen->reset_zoom();
        zoom_about(k_middle, 3.0f);
        ASSERT_TRUE(screen->is_gliding()) << what;
        trigger();
        EXPECT_TRUE(screen->is_at_rest()) << what;
        EXPECT_FALSE(screen->is_gliding()) << what;
    }
}

// The probe records whether the view was at rest when show_hint ran; this test expects the zoomed
// view to have been returned to rest before the hint is shown.
TEST_F(ZoomFrameTest, AHintIsShownOnTheSceneAtRest)
{
    push();
    screen->set_view(2.0f, {-512, -384});
    screen->show_hint_path("p(100,200)");
    EXPECT_EQ(screen->hints_at_rest, std::vector<bool>{true});
}

// Once popped from the frame manager, the frame stays zoomed when a talk starts.
TEST_F(ZoomFrameTest, ADetachedFrameNoLongerHearsTalksStart)
{
    push();
    game->frame_manager().pop(screen.get(), LinearSpline<float, Color>());
    pump();
    screen->set_view(2.0f, {-512, -384});
    quest().m_talk_starting.emit();
    EXPECT_FALSE(screen->is_at_rest());
}

// load_error adds the node, reports what loading the frame throws, and removes the node again, so
// every call loads a fresh node.
class ZoomFrameLoad : public testing::ScreenFixture {
protected:
    std::string load_error(const std::string& limits)
    {
        Skin::instance()->add_text(SkinPath("zoomload"), testing::zoom_frame_node("frame", limits));
        const std::string error = testing::load_error<ZoomFrame>("zoomload.frame");
        Skin::instance()->remove_node(SkinPath("zoomload"));
        return error;
    }
};

// Every key is 1 except the one under test; the error must name the key's full skin path and say
// "not above 0", and the usual limits must load without throwing.
TEST_F(ZoomFrameLoad, ZoomLimitsAtOrBelowZeroFailNamingTheKey)
{
    struct Case {
        const char* key;
        const char* value;
    } const cases[] = {
        {"edge_max_zoom", "0"},     {"stable_max_zoom", "-1"}, {"stable_min_zoom", "0"},
        {"edge_min_zoom", "-0.5"},  {"edge_min_zoom", "0"},
    };
    for (const Case& c : cases) {
        std::string limits;
        for (const char* key : {"edge_max_zoom", "stable_max_zoom", "stable_min_zoom", "edge_min_zoom"})
            limits += std::string(key) + " " + (std::string(key) == c.key ? c.value : "1") + " ";
        const std::string error = load_error(limits + "stabilization_time 500");
        const std::string what = std::string(c.key) + " " + c.value;
        EXPECT_NE(error.find("zoomload.frame." + std::string(c.key)), std::string::npos) << what << ": " << error;
        EXPECT_NE(error.find("not above 0"), std::string::npos) << what << ": " << error;
    }
    EXPECT_EQ(load_error(testing::usual_limits()), "(not thrown)");
}

// Each of the five keys is left out in turn, with the others at 1, and the error must name the
// missing key's path.
TEST_F(ZoomFrameLoad, EveryZoomKeyMustBeThere)
{
    const char* const keys[] = {"edge_max_zoom", "stable_max_zoom", "stable_min_zoom", "edge_min_zoom",
                                "stabilization_time"};
    for (const char* missing : keys) {
        std::string limits;
        for (const char* key : keys)
            if (std::string(key) != missing)
                limits += std::string(key) + " 1 ";
        const std::string error = load_error(limits);
        EXPECT_NE(error.find("zoomload.frame." + std::string(missing) + "' not found"), std::string::npos)
            << missing << ": " << error;
    }
}

} // namespace
} // namespace vek
