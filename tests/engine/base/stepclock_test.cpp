/*
 * Checks StepClock, which turns absolute millisecond times into counted steps. A tick counts the
 * gap since the last time, clipped to max_step, and when a quantum is set it counts only whole
 * quanta and carries the rest. Pause, advance and restart change what is counted without losing
 * settings, and the millisecond type must go past the range of an int.
 */
#include "base/stepclock.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace vek {
namespace {

// A run of ticks on a clock started at 1000, with its settings.
struct TickCase {
    const char* name;
    StepClock::Ms max_step;
    StepClock::Ms quantum;
    std::vector<StepClock::Ms> ticks;
    // The expected count returned by each tick, matched to ticks by index; last is the final time
    // the clock should hold.
    std::vector<StepClock::Ms> increases;
    StepClock::Ms last;
};

TEST(StepClock, TicksCountWhatTheSettingsAllow)
{
    // In the fourth case, the tick at 1100 is clipped from 100 to 30, which counts 20 and carries
    // 10; the tick at 1200 is clipped to 30, and adding the 10 carried gives 40, which counts 40
    // and carries 0.
    const TickCase cases[] = {
        {"plain; standing still and going back count nothing", 0, 0, {1016, 1016, 1010}, {16, 0, 0}, 1016},
        {"max step drops the rest", 50, 0, {1200, 1210}, {50, 10}, 1210},
        {"quantum carries the rest", 0, 20, {1015, 1030, 1045}, {0, 20, 20}, 1045},
        {"max step before the quantum", 30, 20, {1100, 1200}, {20, 40}, 1200},
        {"non-positive settings mean none", -1, -5, {1007}, {7}, 1007},
    };
    for (const TickCase& c : cases) {
        StepClock clock(1000);
        clock.set_max_step(c.max_step);
        clock.set_quantum(c.quantum);
        StepClock::Ms sum = 0;
        for (std::size_t i = 0; i < c.ticks.size(); ++i) {
            EXPECT_EQ(clock.tick(c.ticks[i]), c.increases[i]) << c.name << " #" << i;
            sum += c.increases[i];
        }
        // elapsed is the sum of all the counted increases.
        EXPECT_EQ(clock.elapsed(), sum) << c.name;
        EXPECT_EQ(clock.last(), c.last) << c.name;
    }
}

TEST(StepClock, QuantumRemainderIsCarried)
{
    StepClock clock(0);
    clock.set_quantum(20);
    // 15 is less than a quantum, so it is all carried; 15 + 15 = 30 counts 20 and carries 10; 10 +
    // 15 = 25 counts 20 and carries 5.
    clock.tick(15);
    EXPECT_EQ(clock.remainder(), 15);
    clock.tick(30);
    EXPECT_EQ(clock.remainder(), 10);
    clock.tick(45);
    EXPECT_EQ(clock.remainder(), 5);
}

TEST(StepClock, PausedTimeIsNotCountedAfterResume)
{
    StepClock clock(1000);
    clock.pause();
    // A paused tick moves last to 1500 but counts nothing, so the 500 gap is never counted later.
    EXPECT_EQ(clock.tick(1500), 0);
    EXPECT_EQ(clock.last(), 1500);
    clock.advance(100);
    EXPECT_EQ(clock.last(), 1600);
    EXPECT_EQ(clock.elapsed(), 0);
    clock.resume();
    // After resuming, only the 10 since 1600 counts.
    EXPECT_EQ(clock.tick(1610), 10);
}

TEST(StepClock, AdvanceIgnoresNonPositiveSteps)
{
    StepClock clock(500);
    for (StepClock::Ms dt : {0, -1, -1000}) {
        clock.advance(dt);
        EXPECT_EQ(clock.elapsed(), 0) << dt;
        EXPECT_EQ(clock.last(), 500) << dt;
    }
    clock.set_max_step(50);
    // The count is clipped to 50, but last moves the full 80.
    clock.advance(80);
    EXPECT_EQ(clock.elapsed(), 50);
    EXPECT_EQ(clock.last(), 580);
}

TEST(StepClock, RestartKeepsSettingsAndMark)
{
    StepClock clock(0);
    clock.set_quantum(10);
    clock.set_max_step(100);
    clock.tick(35);
    // tick(35) with quantum 10 counted 30 and carried 5; the mark records 30 and keeps it through
    // the restart.
    clock.set_mark();
    clock.pause();
    clock.restart(2000);
    EXPECT_EQ(clock.elapsed(), 0);
    EXPECT_EQ(clock.remainder(), 0);
    EXPECT_EQ(clock.last(), 2000);
    EXPECT_EQ(clock.mark(), 30);
    EXPECT_TRUE(clock.paused());
    EXPECT_EQ(clock.quantum(), 10);
    EXPECT_EQ(clock.max_step(), 100);
}

// An int of milliseconds runs out after 24.8 days; the clock must go on.
TEST(StepClock, KeepsCountingPastTheIntRange)
{
    const StepClock::Ms day = 24LL * 60 * 60 * 1000;
    StepClock clock(0);
    clock.tick(24 * day);
    const StepClock::Ms past = 25 * day;
    // 25 days is 2,160,000,000 ms, above INT_MAX; the step from 24 to 25 days still counts exactly
    // one day.
    EXPECT_EQ(clock.tick(past), day);
    EXPECT_EQ(clock.tick(past + 16), 16);
    EXPECT_EQ(clock.elapsed(), past + 16);
}

} // namespace
} // namespace vek
