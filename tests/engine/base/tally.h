// Counts the live test objects that hold one, so that a test can tell that
// what it made, copied or read was freed, once. A member, so that an object
// whose constructor throws uncounts itself.
#pragma once

namespace vek {
namespace testing {

struct Tally {
    Tally() { ++live; }
    Tally(const Tally&) { ++live; }
    Tally& operator=(const Tally&) = default;
    ~Tally() { --live; }
    static inline int live = 0;
};

} // namespace testing
} // namespace vek
