#include "base/coroutine.h"

#include "base/log.h"

#include <new>
#include <utility>

namespace vek {

Coroutine* Coroutine::s_current = nullptr;
api::ContextId Coroutine::s_main = 0;

Coroutine::Coroutine(Body body, int stack_size) : m_body(std::move(body)), m_stack_size(stack_size) {}

Coroutine::Coroutine(const Coroutine& other) : m_body(other.m_body), m_stack_size(other.m_stack_size) {}

Coroutine::~Coroutine()
{
    try {
        stop();
    } catch (...) {
        // A destructor cannot report it; the context is freed regardless.
    }
    free_context();
}

void Coroutine::free_context()
{
    if (m_context != 0 && s_current != this) {
        api::destroy_context(m_context);
        m_context = 0;
        m_caller = nullptr;
        m_state = DEAD;
    }
}

void Coroutine::resume()
{
    if (s_current == this)
        return;
    if (m_state == NEW) {
        if (!m_body) {
            m_state = DEAD;
            return;
        }
        // A size of 0 or a negative one would reach the platform as a huge
        // unsigned request; neither can hold a stack.
        if (m_stack_size > 0) {
            try {
                m_context = api::create_context(&Coroutine::entry, static_cast<std::size_t>(m_stack_size), this);
            } catch (const std::bad_alloc&) {
                m_context = 0;
            }
        }
        if (m_context == 0) {
            raise(errors::OutOfStackSpace());
            return;
        }
        m_state = RUNNING;
    }
    if (m_state != RUNNING && m_state != STOPPING)
        return;
    if (!s_current)
        s_main = api::current_context();
    m_caller = s_current;
    s_current = this;
    if (!api::switch_context(m_context)) {
        s_current = m_caller;
        m_caller = nullptr;
        // Never entered, so nothing is left on its stack to unwind.
        free_context();
        raise(errors::OutOfStackSpace());
        return;
    }
    if (m_state == FINISHED)
        free_context();
}

void Coroutine::yield()
{
    yield_to(nullptr);
}

void Coroutine::yield_to(Coroutine* other)
{
    Coroutine* self = s_current;
    if (!self)
        return;
    if (!other || other->m_state == DEAD) {
        s_current = nullptr;
        api::switch_context(s_main);
    } else {
        other->resume();
    }
    if (self->m_state == STOPPING)
        throw Terminate();
}

void Coroutine::yield_back()
{
    if (Coroutine* self = s_current)
        yield_to(self->m_caller);
}

void Coroutine::stop()
{
    if (m_state == FINISHED) {
        free_context();
        return;
    }
    if (m_state != RUNNING && m_state != STOPPING)
        return;
    m_state = STOPPING;
    if (s_current != this)
        resume();
}

void Coroutine::reset()
{
    stop();
    free_context();
    m_state = NEW;
}

void Coroutine::reset(Body body, int stack_size)
{
    reset();
    m_body = std::move(body);
    m_stack_size = stack_size;
}

void Coroutine::entry(void* raw)
{
    Coroutine* self = static_cast<Coroutine*>(raw);
    try {
        self->m_body();
    } catch (...) {
        // Terminate or any other error ends the body; nothing leaves the stack.
    }
    self->m_state = FINISHED;
    Coroutine* caller = self->m_caller;
    if (caller && caller->m_state != DEAD) {
        // Switched to directly rather than resumed, so that the caller keeps
        // its own caller instead of this coroutine, which is about to go.
        s_current = caller;
        api::switch_context(caller->m_context);
    } else {
        s_current = nullptr;
        api::switch_context(s_main);
    }
    report_assertion(__FILE__, __LINE__, "Unreachable point reached.");
}

} // namespace vek
