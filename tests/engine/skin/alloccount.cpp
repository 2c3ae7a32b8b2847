/*
 * Replaces the global operator new and delete so that each allocation on a thread is reported to
 * the innermost live AllocationCounter of that thread. Counters nest through a thread-local
 * pointer that each constructor sets and each destructor restores. All memory goes through malloc
 * and free.
 */
#include "alloccount.h"

#include <cstdlib>
#include <new>

namespace vek {
namespace testing {

namespace {

// The innermost live counter of this thread, or null when nothing is counting.
thread_local AllocationCounter* t_counter = nullptr;

void* allocate(std::size_t size) noexcept
{
    if (t_counter)
        t_counter->add(size);
    // A zero-byte request asks for one byte, so that a successful allocation still returns a
    // non-null pointer.
    return std::malloc(size ? size : 1);
}

} // namespace

// Remembers the counter it hides so that the destructor can bring it back; counters must therefore
// end in the reverse order of their creation.
AllocationCounter::AllocationCounter() : m_outer(t_counter)
{
    t_counter = this;
}

AllocationCounter::~AllocationCounter()
{
    t_counter = m_outer;
}

void AllocationCounter::add(std::size_t size)
{
    ++m_count;
    m_bytes += size;
}

} // namespace testing
} // namespace vek

// Every plain form is replaced, so that memory taken by one form and given
// back by another always meets malloc and free.
void* operator new(std::size_t size)
{
    if (void* p = vek::testing::allocate(size))
        return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size)
{
    return operator new(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    return vek::testing::allocate(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    return vek::testing::allocate(size);
}
void operator delete(void* p) noexcept
{
    std::free(p);
}
void operator delete[](void* p) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept
{
    std::free(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept
{
    std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept
{
    std::free(p);
}
