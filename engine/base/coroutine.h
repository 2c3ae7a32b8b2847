// A function run on a stack of its own that suspends itself and is continued
// later, cooperatively, on the main thread.
#pragma once

#include "base/exceptions.h"
#include "base/platform.h"

#include <functional>

namespace vek {

namespace errors {
VEK_ERROR(OutOfStackSpace, Coroutine, "unable to start fiber, out of stack space");
}

class Coroutine {
public:
    using Body = std::function<void()>;

    enum State { NEW = 0, RUNNING = 1, STOPPING = 2, FINISHED = 3, DEAD = 4 };

    // Thrown at a stopping coroutine's next return from a yield, to unwind it.
    class Terminate {};

    Coroutine() = default;
    // The stack must hold at least the platform's minimum (32 KiB); a smaller
    // one raises errors::OutOfStackSpace on the first resume.
    Coroutine(Body body, int stack_size);
    // A new coroutine with the same body and stack size.
    Coroutine(const Coroutine& other);
    Coroutine& operator=(const Coroutine&) = delete;
    ~Coroutine();

    // Starts or continues it; returns when it yields or ends.
    void resume();
    // From inside a coroutine: to the main context, to another coroutine, or
    // to the one that resumed this one (a dead or missing target means the
    // main context). Each throws Terminate on return once the coroutine is
    // stopping.
    static void yield();
    static void yield_to(Coroutine* other);
    static void yield_back();
    // Frees a finished coroutine; unwinds a suspended one before returning.
    void stop();
    void reset();
    void reset(Body body, int stack_size);

    int state() const { return m_state; }
    static Coroutine* current() { return s_current; }

private:
    static void entry(void* self);
    void free_context();

    Body m_body;
    int m_stack_size = 0;
    int m_state = NEW;
    api::ContextId m_context = 0;
    Coroutine* m_caller = nullptr;

    static Coroutine* s_current;
    static api::ContextId s_main;
};

} // namespace vek
