// The tardy counter: the approach's pace and cap, the time its whole units
// took carried to the next call, new targets, jumps, long pauses and zero
// times.
#include "UI/tardycounter.h"

#include "base/platform.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

namespace vek {
namespace {

struct TardyCounterTest : ::testing::Test {
    // Sets the target, then calls at each time after it (ms) and notes what
    // the counter shows.
    std::vector<int> run(TardyCounter& counter, int target, const std::vector<int>& times)
    {
        const std::uint64_t start = clock.now();
        counter.update(target);
        std::vector<int> shown;
        for (int t : times) {
            clock.set(start + std::uint64_t(t));
            counter.update(target);
            shown.push_back(counter.m_current);
        }
        return shown;
    }

    api::ManualClock clock{5000};
};

TEST_F(TardyCounterTest, ApproachesAtTheUnitPaceCappedAtTheMaximumTime)
{
    struct Case {
        const char* name;
        int from, target;
        std::vector<int> times, shown;
    };
    const Case cases[] = {
        // 5 units of 100 ms: 500 ms; 250 ms are worth 2.5 units.
        {"five up", 0, 5, {250, 500}, {2, 5}},
        {"five down", 5, 0, {250, 500}, {3, 0}},
        // 100 units would take 10 s: capped at 2 s.
        {"a hundred capped", 0, 100, {1000, 1999, 2000}, {50, 99, 100}},
        {"never past the target", 0, 5, {100000}, {5}},
        {"no time yet", 0, 5, {0, 99}, {0, 0}},
        {"a clock going back steps nothing", 0, 5, {-100, 100}, {0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TardyCounter counter(2000, 100);
        counter.set(c.from);
        EXPECT_EQ(run(counter, c.target, c.times), c.shown);
        EXPECT_EQ(counter.m_target, c.target);
    }
}

TEST_F(TardyCounterTest, DenseCallsLoseNoTimeAndEndWithSparseOnes)
{
    TardyCounter dense(2000, 100);
    TardyCounter sparse(2000, 100);
    const std::uint64_t start = clock.now();
    dense.update(7);
    sparse.update(7);
    // Every 30 ms, less than a unit's time; the sparse one every 350 ms.
    for (int t = 30; t <= 800; t += 30) {
        clock.set(start + std::uint64_t(t));
        dense.update(7);
        if (t % 350 < 30)
            sparse.update(7);
        // Each has taken the whole units its time is worth.
        EXPECT_EQ(dense.m_current, std::min(7, t / 100)) << t;
    }
    // Both there at 700 ms, not later.
    clock.set(start + 700);
    sparse.update(7);
    EXPECT_EQ(sparse.m_current, 7);
    EXPECT_EQ(dense.m_current, 7);
}

TEST_F(TardyCounterTest, NewTargetRestartsFromTheShownValue)
{
    TardyCounter counter(2000, 100);
    EXPECT_EQ(run(counter, 10, {300}), std::vector<int>{3});
    // From 3 to 1: two units down, 200 ms.
    EXPECT_EQ(run(counter, 1, {0, 100, 200}), (std::vector<int>{3, 2, 1}));
}

TEST_F(TardyCounterTest, SetJumpsAndTheSameTargetThenDoesNothing)
{
    TardyCounter counter(2000, 100);
    run(counter, 10, {300});
    counter.set(42);
    EXPECT_EQ(counter.m_current, 42);
    EXPECT_EQ(counter.m_target, 42);
    clock.advance(5000);
    counter.update(42);
    EXPECT_EQ(counter.m_current, 42);
}

TEST_F(TardyCounterTest, LongPausesStayInRange)
{
    // Ten minutes times a difference of a million passes 32 bits.
    TardyCounter counter(2000, 100);
    EXPECT_EQ(run(counter, 1000000, {10 * 60 * 1000}), std::vector<int>{1000000});
    EXPECT_EQ(run(counter, -1000000, {1000}), std::vector<int>{0});
    // The widest difference there is, both ways.
    counter.set(INT_MIN);
    EXPECT_EQ(run(counter, INT_MAX, {1000, 2000}), (std::vector<int>{-1, INT_MAX}));
    EXPECT_EQ(run(counter, INT_MIN, {1000, 2000}), (std::vector<int>{0, INT_MIN}));
    // A clock past 32 bits of milliseconds.
    clock.set(std::uint64_t(1) << 33);
    EXPECT_EQ(run(counter, 0, {1000, 2000}), (std::vector<int>{-1073741824, 0}));
}

TEST_F(TardyCounterTest, ZeroTimesJumpToTheTargetAtTheNextCall)
{
    struct Case {
        const char* name;
        int max_time, unit_time;
    };
    const Case cases[] = {{"both zero", 0, 0}, {"no unit time", 2000, 0}, {"no maximum", 0, 100},
                          {"negative", -5, 100}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TardyCounter counter(c.max_time, c.unit_time);
        counter.update(9);
        EXPECT_EQ(counter.m_current, 0);
        counter.update(9);
        EXPECT_EQ(counter.m_current, 9);
    }
    TardyCounter single(0);
    EXPECT_EQ(run(single, -4, {0}), std::vector<int>{-4});
}

} // namespace
} // namespace vek
