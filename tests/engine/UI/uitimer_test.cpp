#include "uitest.h"

#include <gtest/gtest.h>

namespace vek {
namespace {

using testing::InputControl;

class Timers : public testing::UITest {
protected:
    Timers() { root->attach(&a); }
    ~Timers() override { stop(); }

    InputControl a{m_trace, "a", RectI(0, 0, 10, 10)};
};

TEST_F(Timers, EachPeriodBoundaryCrossedIsOneCall)
{
    struct Case {
        const char* what;
        int period;
        std::vector<int> passes;
        // The answers of the calls in order; true after the list ends.
        std::vector<bool> answers;
        bool kill_first;
        std::vector<int> calls;
    } const cases[] = {
        {"a pass 250 ms late", 100, {250}, {}, false, {100, 200}},
        {"false stops the second call", 100, {250, 250}, {false}, false, {100}},
        {"short passes add up", 100, {40, 40, 40, 40, 40}, {}, false, {100, 200}},
        {"period 0 is called every pass", 0, {10, 10, 15}, {}, false, {10, 20, 35}},
        {"period 0 ended by false", 0, {10, 10}, {false}, false, {10}},
        {"killed before the pass", 100, {250}, {}, true, {}},
    };
    for (const Case& c : cases) {
        // Starts right after a pass.
        pass(10);
        std::vector<int> calls;
        a.create_timer(c.period, [&calls, &c](int elapsed) {
            calls.push_back(elapsed);
            return calls.size() > c.answers.size() || c.answers[calls.size() - 1];
        });
        if (c.kill_first)
            a.kill_timers();
        for (int ms : c.passes)
            pass(ms);
        EXPECT_EQ(calls, c.calls) << c.what;
        a.kill_timers();
        pass(10);
    }
}

// It starts with the time since the last pass, and the next pass adds its
// whole step.
TEST_F(Timers, ANewTimerStartsWithTheTimeSinceTheLastPass)
{
    pass(10);
    m_clock.advance(5);
    std::vector<int> calls;
    a.create_timer(0, [&calls](int elapsed) { return calls.push_back(elapsed), true; });
    pass(5);
    EXPECT_EQ(calls, (std::vector<int>{15}));
}

TEST_F(Timers, ANestedLoopInACallbackCountsNoTimeTwiceAndErasesNothingUnderThePass)
{
    pass(10);
    std::vector<int> nester, recorder, ender, born;
    a.create_timer(0, [&](int elapsed) {
        nester.push_back(elapsed);
        if (nester.size() == 1) {
            // A modal loop: the passes go on inside the callback.
            a.create_timer(0, [&born](int e) { return born.push_back(e), true; });
            pass(10);
        }
        return true;
    });
    a.create_timer(0, [&recorder](int elapsed) { return recorder.push_back(elapsed), true; });
    a.create_timer(0, [&ender](int elapsed) { return ender.push_back(elapsed), false; });
    pass(10);
    EXPECT_EQ(nester, (std::vector<int>{10, 20}));
    // Inside first, then the rest of the outer pass: 20 ms in all.
    EXPECT_EQ(recorder, (std::vector<int>{10, 20}));
    EXPECT_EQ(ender, (std::vector<int>{10}));
    // Made inside the outer pass's callback: the nested pass counts it.
    EXPECT_EQ(born, (std::vector<int>{10}));
    pass(10);
    EXPECT_EQ(recorder, (std::vector<int>{10, 20, 30}));
    EXPECT_EQ(ender.size(), 1u);
    EXPECT_EQ(born, (std::vector<int>{10, 20}));
}

TEST_F(Timers, InvalidTimersAreReportedAndIgnored)
{
    ui->create_timer(nullptr, 10, [](int) { return true; });
    ui->create_timer(&a, -1, [](int) { return true; });
    ui->create_timer(&a, 10, nullptr);
    EXPECT_EQ(logged("Invalid timer. Ignored."), 3);
    pass(100);
}

} // namespace
} // namespace vek
