/*
 * Checks Signal's deferred connections, whose slots run as Mainframe tasks on a later step instead
 * of during emit. The fixture creates and destroys the Mainframe around each test and owns the
 * signal, a trace and an int whose address serves as the owner of connections and tasks. note
 * builds a slot that appends its label with the emitted text and number, so the trace shows which
 * slot ran, in what order and with which arguments. The tests cover copying of arguments, removing
 * an owner's tasks, connections without an owner, and emits made when no Mainframe exists.
 */
#include "base/signal.h"

#include "mainframe/mainframe.h"

#include "base/platform.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vek {
namespace {

using SignalDeferredTrace = std::vector<std::string>;

class DeferredSignalTest : public ::testing::Test {
protected:
    DeferredSignalTest() { Mainframe::create(); }
    ~DeferredSignalTest() override { Mainframe::destroy(); }

    Mainframe& mainframe() { return *Mainframe::instance(); }

    // The name is captured by value, so the slot stays valid after the caller's string is gone.
    auto note(const std::string& name)
    {
        return [this, name](std::string text, int number) {
            trace.push_back(name + " " + text + " " + std::to_string(number));
        };
    }

    api::ManualClock clock;
    SignalDeferredTrace trace;
    Signal<void(std::string, int)> signal;
    // Only the address of owner is used, as a key for connections and tasks.
    int owner = 0;
};

TEST_F(DeferredSignalTest, AnEmitRunsOnALaterStepWithTheArgumentsOfTheEmit)
{
    signal.connect(note("instant"), &owner);
    signal.connect_deferred(note("deferred"), &owner);
    std::string text = "first";
    signal.emit(text, 1);
    // The deferred call keeps a copy of "first", so changing text after the emit does not reach
    // it, as the later trace shows.
    text = "changed";
    signal.emit("second", 2);
    // Right after the emits only the instant slot has run.
    EXPECT_EQ(trace, (SignalDeferredTrace{"instant first 1", "instant second 2"}));

    mainframe().run();
    EXPECT_EQ(trace, (SignalDeferredTrace{"instant first 1", "instant second 2", "deferred first 1",
                            "deferred second 2"}));
    // Once run has drained the queued calls, the Mainframe is no longer running.
    EXPECT_FALSE(mainframe().is_running());
}

TEST_F(DeferredSignalTest, PendingCallsRunWhenTheOwnerRemovesItsTasks)
{
    int other = 0;
    signal.connect_deferred(note("mine"), &owner);
    signal.connect_deferred(note("other's"), &other);
    signal.emit("x", 7);

    // remove_tasks runs the owner's pending call at once instead of dropping it; the call of the
    // other owner waits for run.
    mainframe().remove_tasks(&owner);
    EXPECT_EQ(trace, SignalDeferredTrace{"mine x 7"});
    mainframe().run();
    EXPECT_EQ(trace, (SignalDeferredTrace{"mine x 7", "other's x 7"}));
}

TEST_F(DeferredSignalTest, AConnectionWithoutOwnerGetsAnAutomaticOne)
{
    signal.connect_deferred(note("anonymous"), nullptr);
    signal.emit("y", 3);
    // With a null owner the emit still queues a task, which puts the Mainframe in a running state
    // until step executes it.
    EXPECT_TRUE(mainframe().is_running());
    mainframe().step(true);
    EXPECT_EQ(trace, SignalDeferredTrace{"anonymous y 3"});
}

TEST_F(DeferredSignalTest, AfterTheMainframeIsGoneDeferredEmitsAreDropped)
{
    signal.connect_deferred(note("late"), &owner);
    Mainframe::destroy();
    // With no Mainframe the deferred call is not queued anywhere, and the new Mainframe starts
    // with no task from it.
    signal.emit("z", 0);
    EXPECT_TRUE(trace.empty());
    Mainframe::create();
    EXPECT_FALSE(mainframe().is_running());
}

} // namespace
} // namespace vek
