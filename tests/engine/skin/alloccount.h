// Counts the allocations that this thread makes through the global operator
// new while a counter lives (the replaced operators are in alloccount.cpp).
#pragma once

#include <cstddef>

namespace vek {
namespace testing {

class AllocationCounter {
public:
    AllocationCounter();
    ~AllocationCounter();
    AllocationCounter(const AllocationCounter&) = delete;
    AllocationCounter& operator=(const AllocationCounter&) = delete;

    int count() const { return m_count; }
    // What those allocations asked for, all together.
    std::size_t bytes() const { return m_bytes; }

    void add(std::size_t size);

private:
    int m_count = 0;
    std::size_t m_bytes = 0;
    // The enclosing counter, which counts again once this one ends.
    AllocationCounter* m_outer;
};

} // namespace testing
} // namespace vek
