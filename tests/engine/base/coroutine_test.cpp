/*
 * Tests a stackful coroutine type. Each test builds a Coroutine from a body and a stack size,
 * drives it with resume from the main context, and checks the body's trace, its state and
 * Coroutine::current(). Inside the body, control goes back out through yield, yield_back or
 * yield_to. Calling stop, calling reset or destroying the coroutine unwinds a suspended body,
 * which the Guard objects record in the trace. Errors raised by resume are checked by message
 * through message_of, or counted with HandleAll.
 */
#include "base/coroutine.h"

#include "errorcapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vek {
namespace {

// 128 KiB per body, well above the 32 KiB floor probed below; every test that expects its body to
// run uses this size.
constexpr int k_stack = 128 * 1024;

using CoroutineTrace = std::vector<std::string>;

// Records its end, so that unwinding shows in the trace.
struct Guard {
    // Held by reference, so the trace must outlive the guard; the destructor appends name plus "
    // unwound" whenever its scope ends, including during unwinding.
    CoroutineTrace& trace;
    std::string name;
    ~Guard() { trace.push_back(name + " unwound"); }
};

TEST(Coroutine, RunsOnItsOwnStackAndYields)
{
    CoroutineTrace trace;
    // __builtin_frame_address(0) is a GCC/Clang builtin giving the current function's frame; it is
    // compared below with the body's frame.
    const char* main_frame = reinterpret_cast<const char*>(__builtin_frame_address(0));
    const char* body_frame = nullptr;
    Coroutine co(
        [&] {
            body_frame = reinterpret_cast<const char*>(__builtin_frame_address(0));
            // co is captured by reference and is already fully built here, because the body first
            // runs on resume, not in the constructor.
            EXPECT_EQ(Coroutine::current(), &co);
            trace.push_back("a");
            Coroutine::yield();
            trace.push_back("b");
            Coroutine::yield();
            trace.push_back("c");
        },
        k_stack);
    // Construction alone does not enter the body, so the trace is still empty until the first
    // resume.
    EXPECT_EQ(co.state(), Coroutine::NEW);
    co.resume();
    EXPECT_EQ(trace, (CoroutineTrace{"a"}));
    // A body suspended at yield still reads as RUNNING, and current() is null again because
    // control is back in the main context.
    EXPECT_EQ(co.state(), Coroutine::RUNNING);
    EXPECT_EQ(Coroutine::current(), nullptr);
    // Not a frame below ours on this thread's stack.
    const auto distance = body_frame > main_frame ? body_frame - main_frame : main_frame - body_frame;
    // The threshold is 1 << 20 = 1,048,576 bytes, eight times k_stack.
    EXPECT_GT(distance, 1 << 20);
    co.resume();
    EXPECT_EQ(trace, (CoroutineTrace{"a", "b"}));
    co.resume();
    EXPECT_EQ(trace, (CoroutineTrace{"a", "b", "c"}));
    EXPECT_EQ(co.state(), Coroutine::DEAD);
    // Resuming a DEAD coroutine does nothing, so the trace stays at three entries.
    co.resume();
    EXPECT_EQ(trace.size(), 3u);
}

TEST(Coroutine, EmptyBodyIsDeadAtOnce)
{
    // A default-built coroutine has no body, and neither does one given an empty Body; both become
    // DEAD on their first resume instead of failing.
    Coroutine co;
    co.resume();
    EXPECT_EQ(co.state(), Coroutine::DEAD);
    Coroutine empty(Coroutine::Body(), k_stack);
    empty.resume();
    EXPECT_EQ(empty.state(), Coroutine::DEAD);
}

// The platform refuses stacks under 32 KiB; a negative size must not reach
// it as a huge unsigned one.
TEST(Coroutine, TooSmallAStackIsOutOfStackSpace)
{
    // Each size below 32 * 1024 = 32768, zero and negatives included, must raise OutOfStackSpace
    // on resume before the body runs, and must leave current() null.
    for (int size : {0, -1, -65536, 1024, 32 * 1024 - 1}) {
        bool ran = false;
        Coroutine co([&] { ran = true; }, size);
        EXPECT_EQ(testing::message_of<errors::OutOfStackSpace>([&] { co.resume(); }),
                  "unable to start fiber, out of stack space")
            << size;
        EXPECT_FALSE(ran) << size;
        EXPECT_EQ(Coroutine::current(), nullptr) << size;
    }
    // The error's group is read from a default-built instance, apart from any resume.
    errors::OutOfStackSpace error;
    EXPECT_EQ(error.group_path(), "vek.coroutine");

    // Handled, the resume returns without running anything.
    testing::HandleAll handle;
    bool ran = false;
    Coroutine co([&] { ran = true; }, 0);
    co.resume();
    EXPECT_EQ(handle.handled, 1);
    EXPECT_FALSE(ran);
    // Exactly 32 * 1024 bytes is accepted and the body runs, so the lower bound is inclusive.
    Coroutine minimum([&] { ran = true; }, 32 * 1024);
    minimum.resume();
    EXPECT_TRUE(ran);
}

TEST(Coroutine, StopUnwindsASuspendedBody)
{
    CoroutineTrace trace;
    Coroutine co(
        [&] {
            Guard outer{trace, "outer"};
            {
                Guard inner{trace, "inner"};
                Coroutine::yield();
                trace.push_back("not reached");
            }
        },
        k_stack);
    // The body is stopped at the yield inside both guards, so nothing has been traced yet.
    co.resume();
    EXPECT_TRUE(trace.empty());
    // stop unwinds from the yield point: inner's destructor runs before outer's, and "not reached"
    // is never appended.
    co.stop();
    EXPECT_EQ(trace, (CoroutineTrace{"inner unwound", "outer unwound"}));
    EXPECT_EQ(co.state(), Coroutine::DEAD);
    // A second stop on a DEAD coroutine leaves it DEAD and traces nothing.
    co.stop();
    EXPECT_EQ(co.state(), Coroutine::DEAD);
}

TEST(Coroutine, DestructorUnwindsToo)
{
    CoroutineTrace trace;
    {
        Coroutine co(
            [&] {
                Guard guard{trace, "body"};
                // The body never returns, so only the destruction of co at the end of the block
                // can end it; the two resumes leave it suspended.
                for (;;)
                    Coroutine::yield();
            },
            k_stack);
        co.resume();
        co.resume();
    }
    EXPECT_EQ(trace, (CoroutineTrace{"body unwound"}));
}

TEST(Coroutine, AnErrorInTheBodyEndsItQuietly)
{
    CoroutineTrace trace;
    Coroutine co(
        [&] {
            Guard guard{trace, "body"};
            Coroutine::yield();
            // The throw happens on the coroutine's own stack during the second resume; the guard
            // unwinds, and resume itself returns without the error.
            throw errors::OutOfStackSpace();
        },
        k_stack);
    co.resume();
    EXPECT_NO_THROW(co.resume());
    EXPECT_EQ(trace, (CoroutineTrace{"body unwound"}));
    EXPECT_EQ(co.state(), Coroutine::DEAD);
}

TEST(Coroutine, StoppingItselfUnwindsAtItsNextYield)
{
    CoroutineTrace trace;
    Coroutine* self = nullptr;
    Coroutine co(
        [&] {
            Guard guard{trace, "body"};
            // Stopping itself does not unwind at once: "stopping" is still appended, and the state
            // stays STOPPING until the body reaches its next yield.
            self->stop();
            trace.push_back("stopping");
            Coroutine::yield();
            trace.push_back("not reached");
        },
        k_stack);
    self = &co;
    co.resume();
    EXPECT_EQ(trace, (CoroutineTrace{"stopping"}));
    EXPECT_EQ(co.state(), Coroutine::STOPPING);
    // This resume enters the pending yield, which unwinds the body instead of returning into it.
    co.resume();
    EXPECT_EQ(trace, (CoroutineTrace{"stopping", "body unwound"}));
    EXPECT_EQ(co.state(), Coroutine::DEAD);
}

TEST(Coroutine, YieldToAndBack)
{
    CoroutineTrace trace;
    Coroutine second(
        [&] {
            trace.push_back("second 1");
            Coroutine::yield_back();
            trace.push_back("second 2");
            Coroutine::yield();
            trace.push_back("second 3");
        },
        k_stack);
    Coroutine first(
        [&] {
            trace.push_back("first 1");
            // yield_to switches straight into second; second's yield_back then returns here, to
            // first, and not to the main context.
            Coroutine::yield_to(&second);
            trace.push_back("first 2");
            Coroutine::yield_to(&second);
            trace.push_back("first 3");
            Coroutine::yield_back();
            trace.push_back("first 4");
        },
        k_stack);

    first.resume();
    // second yielded back to first, which went on to resume second again,
    // which yielded to the main context.
    EXPECT_EQ(trace, (CoroutineTrace{"first 1", "second 1", "first 2", "second 2"}));
    EXPECT_EQ(Coroutine::current(), nullptr);

    // Resumed from the main context, second ends and returns there.
    second.resume();
    EXPECT_EQ(second.state(), Coroutine::DEAD);
    EXPECT_EQ(trace.back(), "second 3");
    // first is still suspended at its second yield_to, which second left by a plain yield to the
    // main context.
    EXPECT_EQ(first.state(), Coroutine::RUNNING);

    // first yields back to its caller, the main context.
    first.resume();
    EXPECT_EQ(trace.back(), "first 3");
    EXPECT_EQ(Coroutine::current(), nullptr);
    first.resume();
    EXPECT_EQ(trace.back(), "first 4");
    EXPECT_EQ(first.state(), Coroutine::DEAD);
}

// A coroutine that ends goes back to the coroutine that resumed it.
TEST(Coroutine, AnEndedCoroutineReturnsToItsCaller)
{
    CoroutineTrace trace;
    Coroutine inner([&] { trace.push_back("inner"); }, k_stack);
    Coroutine outer(
        [&] {
            inner.resume();
            trace.push_back("outer after inner");
            // After the nested resume returns, current() points at outer again.
            EXPECT_EQ(Coroutine::current(), &outer);
            EXPECT_EQ(inner.state(), Coroutine::DEAD);
        },
        k_stack);
    outer.resume();
    EXPECT_EQ(trace, (CoroutineTrace{"inner", "outer after inner"}));
    EXPECT_EQ(outer.state(), Coroutine::DEAD);
}

TEST(Coroutine, CopyAndReset)
{
    int runs = 0;
    Coroutine co([&] { ++runs; }, k_stack);
    co.resume();
    EXPECT_EQ(runs, 1);
    // Copying takes the body but not the progress: the copy is NEW even though co is DEAD.
    Coroutine copy(co);
    EXPECT_EQ(copy.state(), Coroutine::NEW);
    copy.resume();
    EXPECT_EQ(runs, 2);

    // reset with no arguments keeps the body and returns to NEW, so the same body runs again.
    co.reset();
    EXPECT_EQ(co.state(), Coroutine::NEW);
    co.resume();
    EXPECT_EQ(runs, 3);

    CoroutineTrace trace;
    Coroutine suspended(
        [&] {
            Guard guard{trace, "old"};
            Coroutine::yield();
        },
        k_stack);
    suspended.resume();
    // reset with a new body first unwinds the suspended old body, then installs the new one in the
    // NEW state.
    suspended.reset([&] { trace.push_back("new"); }, k_stack);
    EXPECT_EQ(trace, (CoroutineTrace{"old unwound"}));
    EXPECT_EQ(suspended.state(), Coroutine::NEW);
    suspended.resume();
    EXPECT_EQ(trace, (CoroutineTrace{"old unwound", "new"}));
}

TEST(Coroutine, YieldOutsideACoroutineDoesNothing)
{
    // With no coroutine running, yield and yield_back return at once without throwing.
    EXPECT_NO_THROW(Coroutine::yield());
    EXPECT_NO_THROW(Coroutine::yield_back());
    EXPECT_EQ(Coroutine::current(), nullptr);
}

} // namespace
} // namespace vek
