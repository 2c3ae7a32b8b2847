// The tint fade and the slide: values at given pass times, their two end
// tests, detached controls and durations without length.
#include "uitest.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace vek {
namespace {

using testing::InputControl;

// All three colours are fully opaque or fully clear white except k_red, whose g of 0 tells whether
// a set colour survived a pass.
const Color k_opaque(1, 1, 1, 1);
const Color k_clear(1, 1, 1, 0);
const Color k_red(1, 0, 0, 1);

class Animations : public testing::UITest {
protected:
    // The control is attached in the fixture because only attached controls may create the timers
    // animations use.
    Animations()
    {
        root->attach(&control);
        // A new timer counts from the last pass: start right after one.
        pass(10);
    }
    ~Animations() override
    {
        control.detach_self();
        stop();
    }

    Control control;
};

TEST_F(Animations, AFadeFollowsAQuarterSineAndEndsExactlyOnTime)
{
    // With false the call returns at once, so alpha is still the start value.
    control.animate_color(k_opaque, k_clear, 1000, false);
    EXPECT_EQ(control.color().a, 1.0f);
    struct Step {
        int ms;
        float alpha;
    } const steps[] = {
        // 1 - sin(t / 1000 * pi / 2)
        {100, 0.843566f},
        {400, 0.292893f},
        {400, 0.0123117f},
        {90, 0.000123f},
    };
    int t = 0;
    for (const Step& step : steps) {
        pass(step.ms);
        t += step.ms;
        EXPECT_NEAR(control.color().a, step.alpha, 2e-6f) << t;
        EXPECT_EQ(control.color().r, 1.0f) << t;
    }
    // Summed time reaches 1000, the full duration, so alpha is exactly 0.
    pass(10);
    EXPECT_EQ(control.color().a, 0.0f);
    // The fade stopped on that pass.
    control.set_color(k_red);
    // g staying 0 shows no fade step overwrote the colour the test set.
    pass(10);
    EXPECT_EQ(control.color().g, 0.0f);
}

TEST_F(Animations, AFadeOfADetachedControlDoesNothingAtAll)
{
    Control detached;
    detached.set_color(k_red);
    // With the wait flag set on a detached control, the clock does not move, so no loop ran. The
    // colour keeps the red set before, and nothing about being unattached is logged.
    const std::uint64_t before = m_clock.now();
    detached.animate_color(k_opaque, k_clear, 500, true);
    EXPECT_EQ(detached.color().g, 0.0f);
    EXPECT_EQ(detached.color().a, 1.0f);
    EXPECT_EQ(m_clock.now(), before);
    EXPECT_EQ(logged("Unattached"), 0);
}

TEST_F(Animations, AWaitingFadeRunsTheLoopForItsDuration)
{
    std::vector<float> seen;
    InputControl watcher(m_trace, "w", RectI(0, 0, 1, 1));
    root->attach(&watcher);
    // A timer with period 0 samples the fading alpha on each pass while animate_color blocks.
    watcher.create_timer(0, [&](int) {
        seen.push_back(control.color().a);
        return true;
    });
    const std::uint64_t before = m_clock.now();
    control.animate_color(k_opaque, k_clear, 200, true);
    // The blocking call returned only after at least the full 200 ms had passed.
    EXPECT_GE(m_clock.now(), before + 200);
    ASSERT_GE(seen.size(), 10u);
    // Seen fading while the caller waited.
    EXPECT_LT(seen[seen.size() / 2], 1.0f);
    EXPECT_GT(seen[seen.size() / 2], 0.0f);
    root->detach(&watcher);
}

TEST_F(Animations, ASlideNeverOvershootsAndCutsTowardZero)
{
    // The positions fit an easing of sin(sqrt(t / ms) * pi / 2).
    control.animate_position(Vector2<int>(0, 0), Vector2<int>(10, -10), 1000);
    EXPECT_EQ(control.position(), Vector2<int>(0, 0));
    // sin(sqrt(0.06) * pi / 2) = 0.3754: (3.754, -3.754).
    pass(60);
    // 3.754 and -3.754 are cut toward zero, so y keeps mirroring x.
    EXPECT_EQ(control.position(), Vector2<int>(3, -3));
    int last = 3;
    // The eased value only rises, so x never decreases and never passes the end value of 10.
    for (int t = 60; t < 1000; t += 10) {
        pass(10);
        const Vector2<int> at = control.position();
        EXPECT_EQ(at.y, -at.x) << t;
        EXPECT_GE(at.x, last) << t;
        EXPECT_LE(at.x, 10) << t;
        last = at.x;
    }
    EXPECT_EQ(control.position(), Vector2<int>(10, -10));
    // At t = ms the formula set the end and the slide goes on for one pass.
    control.set_position(Vector2<int>(5, 5));
    pass(10);
    // The extra pass put the end value back over the test's position.
    EXPECT_EQ(control.position(), Vector2<int>(10, -10));
    control.set_position(Vector2<int>(5, 5));
    pass(10);
    // This time the set position stands, so the slide is over.
    EXPECT_EQ(control.position(), Vector2<int>(5, 5));
}

TEST_F(Animations, WithoutADurationBothEndOnTheFirstPass)
{
    // A zero and a negative duration behave alike: the start is set at once and the end on the
    // next pass.
    for (int ms : {0, -5}) {
        control.animate_position(Vector2<int>(7, 7), Vector2<int>(-20, 40), ms);
        control.animate_color(k_opaque, k_red, ms, false);
        EXPECT_EQ(control.position(), Vector2<int>(7, 7)) << ms;
        EXPECT_EQ(control.color().g, 1.0f) << ms;
        pass(10);
        EXPECT_EQ(control.position(), Vector2<int>(-20, 40)) << ms;
        EXPECT_EQ(control.color().g, 0.0f) << ms;
        control.set_position(Vector2<int>(1, 1));
        control.set_color(k_opaque);
        pass(10);
        EXPECT_EQ(control.position(), Vector2<int>(1, 1)) << ms;
        EXPECT_EQ(control.color().g, 1.0f) << ms;
    }
}

TEST_F(Animations, AnUnattachedSlideSetsItsStartAndItsTimerIsRefused)
{
    Control detached;
    // A detached control still gets its start position. Its timer is refused and logged once, so
    // no later pass moves it.
    detached.animate_position(Vector2<int>(12, -4), Vector2<int>(0, 0), 100);
    EXPECT_EQ(detached.position(), Vector2<int>(12, -4));
    EXPECT_EQ(logged("Unattached controls cannot create timers."), 1);
    pass(200);
    EXPECT_EQ(detached.position(), Vector2<int>(12, -4));
}

} // namespace
} // namespace vek
