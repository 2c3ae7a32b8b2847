/*
 * Drives the Mainframe scheduler singleton on a manual clock. Tasks are added with an interval,
 * flags and an owner, and each step runs the one task that is due first, advancing the clock when
 * it is allowed to wait. Periodic tasks are rescheduled from their actual start, one-shot and
 * deferred tasks run once, and removing an owner's tasks runs its pending deferred ones at once.
 * run, run_while and run_for loop over step until quit, their condition or their end time, and
 * they may nest inside a running task. The fixture creates the instance, then destroys it and
 * clears the static pause test afterwards.
 */
#include "mainframe/mainframe.h"

#include "base/platform.h"

#include <boost/function.hpp>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace vek {
namespace {

using MainframeTrace = std::vector<std::string>;

// Every test drives the scheduler on a manual clock: waits advance it, and
// nothing sleeps.
class MainframeTest : public ::testing::Test {
protected:
    // Members are initialised before the body runs, so the clock already reads start_ms when the
    // scheduler is created; the long-run tests start near the 32-bit limits this way.
    explicit MainframeTest(std::uint64_t start_ms = 0) : clock(start_ms) { Mainframe::create(); }
    ~MainframeTest() override
    {
        Mainframe::destroy();
        // The pause test is static and outlives the instance, so clearing it here keeps it from
        // reaching the next test.
        Mainframe::set_pause_test(nullptr);
    }

    Mainframe& mainframe() { return *Mainframe::instance(); }

    // A task function that records its name and the clock.
    Mainframe::TaskFunction record(const std::string& name)
    {
        // The clock is read when the task runs, so each entry shows the time the step had reached.
        return [this, name] { trace.push_back(name + "@" + std::to_string(api::time_ms())); };
    }

    // Each step(true) waits for the next due task by advancing the clock and runs that one task.
    void steps(int count)
    {
        for (int i = 0; i < count; ++i)
            mainframe().step(true);
    }

    api::ManualClock clock;
    MainframeTrace trace;
};

struct TaskSpec {
    const char* name;
    std::uint64_t added_at;
    int interval_ms;
    int flags;
};

struct OrderCase {
    const char* name;
    std::vector<TaskSpec> tasks;
    std::uint64_t start_at;
    int steps;
    MainframeTrace expected;
};

TEST_F(MainframeTest, StepRunsTasksInDueOrder)
{
    // A task's due time is its add time plus its interval, and ties go to the earlier task in the
    // list: with A every 30 and B every 10, B runs at 10 and 20, then A before B at 30. A late
    // periodic task runs at once and is next due one interval after that start: 35, then 45, not
    // 40. An interval-0 task is always due, so it runs every step at the same clock time.
    const std::vector<OrderCase> cases = {
        {"equal due times: the earlier in the list first",
         {{"A", 0, 10, TASK_PERIODIC}, {"B", 0, 10, TASK_PERIODIC}},
         0, 4, {"A@10", "B@10", "A@20", "B@20"}},
        {"smallest due time first",
         {{"A", 0, 30, TASK_PERIODIC}, {"B", 0, 10, TASK_PERIODIC}},
         0, 4, {"B@10", "B@20", "A@30", "B@30"}},
        {"interval 0 beats a long overdue task",
         {{"late", 0, 10, TASK_PERIODIC}, {"zero", 0, 0, TASK_PERIODIC}},
         500, 3, {"zero@500", "zero@500", "zero@500"}},
        {"the first interval-0 task starves the ones behind it",
         {{"Z1", 0, 0, TASK_PERIODIC}, {"Z2", 0, 0, TASK_PERIODIC}},
         0, 2, {"Z1@0", "Z1@0"}},
        {"one-shot tasks run once",
         {{"once", 0, 0, TASK_ONCE}, {"tick", 0, 10, TASK_PERIODIC}, {"later", 0, 25, TASK_DEFERRED}},
         0, 4, {"once@0", "tick@10", "tick@20", "later@25"}},
        {"a late periodic task counts from its actual start, without catching up",
         {{"A", 0, 10, TASK_PERIODIC}},
         35, 2, {"A@35", "A@45"}},
        {"due times count from insertion",
         {{"early", 0, 50, TASK_PERIODIC}, {"new", 20, 10, TASK_PERIODIC}},
         20, 3, {"new@30", "new@40", "early@50"}},
        {"flags 2 are one-shot too",
         {{"two", 0, 5, 2}, {"tick", 0, 10, TASK_PERIODIC}},
         0, 3, {"two@5", "tick@10", "tick@20"}},
    };
    for (const OrderCase& c : cases) {
        // Each case gets a fresh scheduler but shares the clock, which clock.set moves for every
        // case.
        Mainframe::destroy();
        Mainframe::create();
        trace.clear();
        for (const TaskSpec& task : c.tasks) {
            // Setting the clock before each add fixes the time from which that task's due time
            // counts.
            clock.set(task.added_at);
            mainframe().add_task(record(task.name), task.interval_ms, task.flags);
        }
        clock.set(c.start_at);
        steps(c.steps);
        EXPECT_EQ(trace, c.expected) << c.name;
    }
}

TEST_F(MainframeTest, TasksAddedWhileATaskRunsGoToTheFront)
{
    // Added outside a step: appended. Added by a task: before the task that
    // was first when it started, in the order added.
    mainframe().add_task([this] {
        // Tasks added here are placed before B, the task that was first when A started, and they
        // keep their own order.
        trace.push_back("A");
        mainframe().add_task([this] { trace.push_back("C"); }, 0, TASK_ONCE);
        mainframe().add_task([this] { trace.push_back("D"); }, 0, TASK_ONCE);
    }, 0, TASK_ONCE);
    mainframe().add_task([this] { trace.push_back("B"); }, 0, TASK_ONCE);
    mainframe().run();
    EXPECT_EQ(trace, (MainframeTrace{"A", "C", "D", "B"}));
}

TEST_F(MainframeTest, StepWithoutWaitReportsTheTimeUntilDue)
{
    clock.set(100);
    mainframe().add_task(record("A"), 40, TASK_PERIODIC);
    // step(false) runs nothing and leaves the clock alone, returning the time until the next due
    // task. A is due at 140, so the result is 40 at 100 and 10 at 130.
    EXPECT_EQ(mainframe().step(false), 40);
    clock.set(130);
    EXPECT_EQ(mainframe().step(false), 10);
    EXPECT_TRUE(trace.empty());
    EXPECT_EQ(api::time_ms(), 130u);

    // Waiting moves the clock from 130 to 140 and returns 0; slept_ms reports those 10 ms.
    EXPECT_EQ(mainframe().step(true), 0);
    EXPECT_EQ(trace, MainframeTrace{"A@140"});
    EXPECT_EQ(mainframe().slept_ms(), 10);
}

TEST_F(MainframeTest, NoWaitOrAPausedApplicationRunsATaskBeforeItIsDue)
{
    mainframe().add_task(record("A"), 40, TASK_PERIODIC);
    mainframe().set_no_wait(true);
    // With no_wait, the task runs at 0 although it is due at 40, and its next due time then counts
    // from 0.
    mainframe().step(true);
    mainframe().set_no_wait(false);

    // A pause test that answers true has the same effect. Once it answers false with no_wait off,
    // the step waits the full 40 ms.
    Mainframe::set_pause_test([] { return true; });
    mainframe().step(true);
    Mainframe::set_pause_test([] { return false; });
    mainframe().step(true);
    EXPECT_EQ(trace, (MainframeTrace{"A@0", "A@0", "A@40"}));
    EXPECT_EQ(mainframe().slept_ms(), 40);
}

TEST_F(MainframeTest, AStillPictureWaitsForTheTaskDespiteNoWaitButNotWhenPaused)
{
    mainframe().add_task(record("A"), 40, TASK_PERIODIC);
    mainframe().set_no_wait(true);
    // still makes the step wait despite no_wait, so A runs at 40.
    mainframe().set_still(true);
    mainframe().step(true);
    EXPECT_EQ(mainframe().slept_ms(), 40);

    Mainframe::set_pause_test([] { return true; });
    // While paused, the step runs at once even with still set. With still off, no_wait also runs
    // at once, so the clock never passes 40.
    mainframe().step(true);
    Mainframe::set_pause_test([] { return false; });
    mainframe().set_still(false);
    mainframe().step(true);
    EXPECT_EQ(trace, (MainframeTrace{"A@40", "A@40", "A@40"}));
    EXPECT_EQ(mainframe().slept_ms(), 40);
}

TEST_F(MainframeTest, RemoveTasksRunsOnlyPendingDeferredCalls)
{
    int owner = 0;
    int other = 0;
    mainframe().add_task(record("once"), 0, TASK_ONCE, &owner);
    mainframe().add_task(record("deferred"), 50, TASK_DEFERRED, &owner);
    mainframe().add_task(record("periodic"), 10, TASK_PERIODIC, &owner);
    mainframe().add_task(record("other"), 20, TASK_DEFERRED, &other);

    // A null owner removes nothing. Removing owner drops its once and periodic tasks without
    // running them, and runs its deferred task immediately, at 0 instead of 50; the other owner's
    // task is untouched.
    mainframe().remove_tasks(nullptr);
    mainframe().remove_tasks(&owner);
    EXPECT_EQ(trace, MainframeTrace{"deferred@0"});

    // run then waits for the remaining deferred task and ends once no task is left.
    mainframe().run();
    EXPECT_EQ(trace, (MainframeTrace{"deferred@0", "other@20"}));
}

TEST_F(MainframeTest, AutomaticOwnersAreDistinctAndRemovable)
{
    // Without an owner argument, add_task returns a fresh non-null owner that differs per task, so
    // one task can be removed by it; with an owner, it returns that pointer.
    const void* first = mainframe().add_task(record("first"), 10, TASK_PERIODIC);
    const void* second = mainframe().add_task(record("second"), 10, TASK_PERIODIC);
    int object = 0;
    EXPECT_NE(first, nullptr);
    EXPECT_NE(first, second);
    EXPECT_NE(first, &object);
    EXPECT_EQ(mainframe().add_task(record("mine"), 10, TASK_ONCE, &object), &object);

    mainframe().remove_tasks(first);
    mainframe().remove_tasks(&object);
    steps(2);
    EXPECT_EQ(trace, (MainframeTrace{"second@10", "second@20"}));
}

TEST_F(MainframeTest, RunEndsWhenQuitOrWhenNoTaskIsLeft)
{
    mainframe().run();
    EXPECT_FALSE(mainframe().is_running());

    mainframe().add_task(record("A"), 10, TASK_PERIODIC);
    // Quitting before run keeps run from stepping at all, and step_if_running likewise runs
    // nothing and returns 0.
    mainframe().quit();
    mainframe().run();
    EXPECT_TRUE(trace.empty());
    EXPECT_EQ(mainframe().step_if_running(true), 0);
    EXPECT_TRUE(trace.empty());

    // A task that quits ends the run after its own return; the others stay.
    mainframe().cancel_quit();
    // Due at 25, after A has run at 10 and 20. quit does not unwind the task: its remaining lines
    // run, and the loop ends after it returns.
    mainframe().add_task([this] {
        trace.push_back("quitter");
        mainframe().quit();
        trace.push_back("after quit");
    }, 25, TASK_PERIODIC);
    mainframe().run();
    EXPECT_EQ(trace, (MainframeTrace{"A@10", "A@20", "quitter", "after quit"}));
    EXPECT_TRUE(mainframe().is_quitting());
    EXPECT_FALSE(mainframe().is_running());
    // cancel_quit makes the scheduler report running again, because A's periodic task is still
    // queued.
    mainframe().cancel_quit();
    EXPECT_TRUE(mainframe().is_running());

    // One-shot tasks only: the run ends when the last one has run.
    Mainframe::destroy();
    Mainframe::create();
    mainframe().add_task(record("B"), 5, TASK_ONCE);
    mainframe().run();
    EXPECT_FALSE(mainframe().is_running());
}

TEST_F(MainframeTest, NestedLoopsRunTheSameSchedulerUntilTheirConditionEnds)
{
    bool dialog_closed = false;
    // Due at 5, this task opens a nested loop over the same tasks, so draw keeps running at 10 and
    // 20. close is added from inside a running task and so goes to the front, which lets it run
    // before draw when both fall due at 30.
    mainframe().add_task([&] {
        trace.push_back("modal opens@" + std::to_string(api::time_ms()));
        mainframe().add_task([&] {
            trace.push_back("close@" + std::to_string(api::time_ms()));
            dialog_closed = true;
        }, 25, TASK_ONCE);
        mainframe().run_while([&] { return !dialog_closed; });
        trace.push_back("modal closed@" + std::to_string(api::time_ms()));
        // quit then ends the outer run, so the draw due at 30 never runs.
        mainframe().quit();
    }, 5, TASK_ONCE);
    mainframe().add_task(record("draw"), 10, TASK_PERIODIC);
    mainframe().run();
    EXPECT_EQ(trace, (MainframeTrace{"modal opens@5", "draw@10", "draw@20", "close@30", "modal closed@30"}));
}

TEST_F(MainframeTest, RunForRunsUntilTheClockReachesItsEnd)
{
    mainframe().add_task(record("draw"), 10, TASK_PERIODIC);
    // The run stops once the clock reaches 50, after running the draw that falls due exactly then.
    mainframe().run_for(50);
    EXPECT_EQ(trace, (MainframeTrace{"draw@10", "draw@20", "draw@30", "draw@40", "draw@50"}));
}

TEST_F(MainframeTest, RunWhileTestsQuitAndTasksBeforeTheCondition)
{
    int asked = 0;
    auto condition = [&asked] {
        ++asked;
        return false;
    };
    // With no tasks, run_while returns before asking its condition.
    mainframe().run_while(condition);
    EXPECT_EQ(asked, 0);

    mainframe().add_task(record("A"), 10, TASK_PERIODIC);
    mainframe().quit();
    // Quitting stops run_while before the condition is consulted, so even an empty condition is
    // never called.
    mainframe().run_while(condition);
    mainframe().run_while(Mainframe::Condition());
    EXPECT_EQ(asked, 0);

    mainframe().cancel_quit();
    // With a task queued and no quit, the condition is asked once before any step, and false ends
    // the loop. An empty condition throws boost::bad_function_call from that same call.
    mainframe().run_while(condition);
    EXPECT_EQ(asked, 1);
    EXPECT_THROW(mainframe().run_while(Mainframe::Condition()), boost::bad_function_call);
}

TEST_F(MainframeTest, ExceptionsFromATaskLeaveTheStep)
{
    int owner = 0;
    mainframe().add_task([] { throw std::runtime_error("task failed"); }, 10, TASK_PERIODIC, &owner);
    // The exception passes out of step unchanged.
    EXPECT_THROW(mainframe().step(true), std::runtime_error);
    // The task stays and can still be removed.
    mainframe().remove_tasks(&owner);
    // With the failing task removed, no task is left, so the scheduler no longer reports running.
    EXPECT_FALSE(mainframe().is_running());
}

// Past 24.8 days the low 32 bits of the clock turn negative, and past 49.7
// days they wrap: the order must not change.
class MainframeLongRunTest : public MainframeTest,
                             public ::testing::WithParamInterface<std::uint64_t> {
protected:
    MainframeLongRunTest() : MainframeTest(GetParam()) {}
};

TEST_P(MainframeLongRunTest, OrderHoldsAcrossThe32BitLimits)
{
    const std::uint64_t start = GetParam();
    mainframe().add_task(record("slow"), 100, TASK_PERIODIC);
    mainframe().add_task(record("fast"), 10, TASK_PERIODIC);
    steps(2);
    EXPECT_EQ(trace, (MainframeTrace{"fast@" + std::to_string(start + 10), "fast@" + std::to_string(start + 20)}));
}

// Each start lies 16 ms below 2^31, 2^32 or 2^33, so fast's runs at +10 and +20 fall on either
// side of the limit, while slow is not due until +100.
INSTANTIATE_TEST_SUITE_P(Clock, MainframeLongRunTest,
                         ::testing::Values(0x7FFFFFF0u, 0xFFFFFFF0u, 0x1FFFFFFF0ull));

TEST_F(MainframeTest, APeriodicTaskMayRemoveItsOwnOwnersTasks)
{
    int owner = 0;
    // Sixty-four characters exceed a typical small-string buffer, so the captured copy's text
    // lives in memory owned by the task function.
    const std::string message(64, 'm');
    mainframe().add_task([this, &owner, message] {
        // Removing its own owner runs the deferred task at once, at 10, while this periodic task
        // runs to its end and is gone afterwards; other then runs at 15 and 30.
        mainframe().remove_tasks(&owner);
        // Its function must still be alive here.
        trace.push_back(message.substr(0, 3));
    }, 10, TASK_PERIODIC, &owner);
    mainframe().add_task(record("deferred"), 40, TASK_DEFERRED, &owner);
    mainframe().add_task(record("other"), 15, TASK_PERIODIC);
    steps(3);
    EXPECT_EQ(trace, (MainframeTrace{"deferred@10", "mmm", "other@15", "other@30"}));
}

TEST_F(MainframeTest, APeriodicTaskRunningANestedLoopMayBeRemovedInside)
{
    int owner = 0;
    const std::string message(64, 'n');
    mainframe().add_task([this, &owner, message] {
        trace.push_back("outer");
        // Due at 15, inside the nested run_for(20), which lasts until the clock reaches 30; it
        // removes the outer task while that task is still running.
        mainframe().add_task([this, &owner] { mainframe().remove_tasks(&owner); }, 5, TASK_ONCE);
        mainframe().run_for(20);
        trace.push_back(message.substr(0, 3));
    }, 10, TASK_PERIODIC, &owner);
    mainframe().add_task(record("tick"), 10, TASK_PERIODIC);
    steps(1);
    EXPECT_EQ(trace, (MainframeTrace{"outer", "tick@10", "tick@20", "tick@30", "nnn"}));
    // The outer task is gone, so the next step runs tick at 40.
    steps(1);
    EXPECT_EQ(trace.back(), "tick@40");
}

TEST_F(MainframeTest, DeferredCallsMayChangeTheListWhileTheirOwnerIsRemoved)
{
    int owner = 0;
    int other = 0;
    mainframe().add_task([&] {
        trace.push_back("first");
        // Removes the owner's remaining tasks from inside the removal.
        mainframe().remove_tasks(&owner);
    }, 10, TASK_DEFERRED, &owner);
    mainframe().add_task([&] {
        trace.push_back("second");
        mainframe().add_task(record("added for owner"), 0, TASK_DEFERRED, &owner);
        mainframe().add_task(record("added for other"), 5, TASK_ONCE, &other);
        mainframe().remove_tasks(&other);
    }, 20, TASK_DEFERRED, &owner);
    mainframe().add_task(record("other's"), 30, TASK_DEFERRED, &other);
    mainframe().add_task(record("third"), 30, TASK_DEFERRED, &owner);

    // The removal runs the owner's deferred tasks in due order, and none of them twice. first
    // removes the same owner again from inside. second adds a deferred task for owner, which this
    // removal runs last. second also adds a one-shot task for other, which its removal of other
    // drops while running the other owner's deferred task at once. Nothing is left afterwards.
    mainframe().remove_tasks(&owner);
    EXPECT_EQ(trace, (MainframeTrace{"first", "second", "other's@0", "third@0", "added for owner@0"}));
    EXPECT_FALSE(mainframe().is_running());
}

} // namespace
} // namespace vek
