// The number of objects of a class alive now, kept by a member of the
// class: a test can tell that what a screen made went with the screen.
#pragma once

#include <atomic>

namespace vek {

class LiveCount {
public:
    explicit LiveCount(std::atomic<int>& count) : m_count(&count) { ++*m_count; }
    // A copy is one object more, of the same class.
    LiveCount(const LiveCount& other) : m_count(other.m_count) { ++*m_count; }
    LiveCount& operator=(const LiveCount&) { return *this; }
    ~LiveCount() { --*m_count; }

private:
    std::atomic<int>* m_count;
};

} // namespace vek
