// The intro frame: its lifetime, its closing fade (as long as the fade-in
// had run when the picture is skipped early), and the keys it swallows.
#include "loaderror.h"
#include "shelltest.h"

#include "UI/framemanager.h"
#include "UI/introframe.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace vek {
namespace {

class IntroFrameTest : public testing::ShellFixture {
protected:
    IntroFrameTest()
    {
        add("introtest { manager : frame_manager { sx 0 sy 0 sx_snap relative sy_snap relative }\n"
            "  below : frame { } intro : intro_frame { appear_time 300 } }");
        manager.load_skin(SkinPath("introtest.manager"));
        root->attach(&manager);
        below->load_skin(SkinPath("introtest.below"));
        intro->load_skin(SkinPath("introtest.intro"));
        manager.push(below, LinearSpline<float, Color>());
        pass(10);
    }
    ~IntroFrameTest() override { root->detach(&manager); }

    // Pushed as the shell pushes it: fading in over its appear time, taking
    // input meanwhile.
    void push_intro()
    {
        LinearSpline<float, Color> fade = fade_spline_black(0, intro->appear_time());
        fade.set_blocks_input(false);
        pushed_at = now();
        manager.push(intro, fade);
    }
    // The last key of the running fade, in ms; -1 without a fade.
    int fade_length() const
    {
        if (manager.fade_start() == -1 || manager.fade().keys().empty())
            return -1;
        return static_cast<int>(manager.fade().keys().rbegin()->first * 1000.0f + 0.5f);
    }

    FrameManager manager{Control::empty_initer().self()};
    SharedPtr<Frame> below{new Frame(Control::empty_initer().self())};
    SharedPtr<IntroFrame> intro{new IntroFrame(Control::empty_initer().self())};
    std::int64_t pushed_at = 0;
};

TEST_F(IntroFrameTest, ReadsItsAppearTime)
{
    EXPECT_EQ(intro->appear_time(), 300);
    EXPECT_EQ(intro->lifetime(), 1300);
    EXPECT_EQ(intro->fade_out_time(), 300);
    add("introbare : frame { }\n"
        "introlong : intro_frame { appear_time 2147483647 }");
    EXPECT_EQ(testing::load_error<IntroFrame>("introbare"), "node 'introbare.appear_time' not found");
    // A lifetime past the int range stays at its end.
    IntroFrame longest(Control::independent_initer(SkinPath("introlong")).self());
    EXPECT_EQ(longest.lifetime(), INT_MAX);
}

TEST_F(IntroFrameTest, LeftAloneItClosesAfterItsLifetimeFadingOut)
{
    push_intro();
    EXPECT_EQ(fade_length(), 300);
    pass(1290);
    EXPECT_EQ(manager.top(), intro.get());
    pass(10);
    EXPECT_EQ(manager.top(), below.get());
    EXPECT_EQ(manager.fade_start(), pushed_at + 1300);
    EXPECT_EQ(fade_length(), 300);
    const auto& keys = manager.fade().keys();
    EXPECT_EQ(keys.begin()->second, Color(1, 1, 1, 1));
    EXPECT_EQ(keys.rbegin()->second, Color(0, 0, 0, 0));
}

TEST_F(IntroFrameTest, APressDuringTheFadeInFadesOutAsLongAsItHadRun)
{
    push_intro();
    pass(100);
    ASSERT_EQ(manager.top(), intro.get());
    ASSERT_NE(manager.fade_start(), -1) << "still fading in";
    EXPECT_TRUE(intro->on_key(key_mouse_left, state_down));
    EXPECT_EQ(manager.top(), below.get());
    EXPECT_EQ(manager.fade_start(), now());
    EXPECT_EQ(fade_length(), 100);
    // Its lifetime task went with it.
    pass(2000);
    EXPECT_EQ(manager.top(), below.get());
    EXPECT_TRUE(reports().empty());
}

TEST_F(IntroFrameTest, APressAtThePushClosesItWithoutAFadeOfItsOwn)
{
    push_intro();
    EXPECT_TRUE(intro->on_key(key_escape, state_down));
    EXPECT_EQ(manager.top(), below.get());
    // The fade-in goes on over the frame below.
    EXPECT_EQ(manager.fade_start(), pushed_at);
    EXPECT_EQ(fade_length(), 300);
}

TEST_F(IntroFrameTest, EveryKeyIsSwallowedAndOnlyAPressCloses)
{
    push_intro();
    pass(400);
    for (Key key : {key_mouse_left, key_mouse_right, key_escape, Key(65)}) {
        for (KeyState state : {state_up, state_double_click}) {
            EXPECT_TRUE(intro->on_key(key, state));
            EXPECT_EQ(manager.top(), intro.get());
        }
    }
    // Routed from the window: the frame is under the pointer.
    window->m_on_pointer_move.emit(Vector2<float>(500, 300));
    pump();
    window->m_on_key.emit(key_mouse_left, state_down);
    pump();
    EXPECT_EQ(manager.top(), below.get());
    EXPECT_EQ(fade_length(), 300);

    // Closing again, with the frame gone, takes nothing else away.
    intro->close();
    EXPECT_EQ(manager.top(), below.get());
}

} // namespace
} // namespace vek
