// Counts the allocations that this thread makes through the global operator
// new while a counter lives (the replaced operators are in alloccount.cpp).
#pragma once

namespace vek {
namespace testing {

class AllocationCounter {
public:
    AllocationCounter();
    ~AllocationCounter();
    AllocationCounter(const AllocationCounter&) = delete;
    AllocationCounter& operator=(const AllocationCounter&) = delete;

    int count() const { return m_count; }

private:
    int m_count = 0;
    // The enclosing counter, which counts again once this one ends.
    int* m_outer;
};

} // namespace testing
} // namespace vek
