// The number-display control: holds the integer values to show, bounded by
// its display slots. Nothing creates slots nor draws the values yet: only
// its sprite shows, and every non-empty list of values is refused.
#pragma once

#include "UI/control.h"

#include <vector>

namespace vek {

class Ciphers : public Control {
public:
    explicit Ciphers(ControlIniter& initer);

    // More values than slots are refused with a report; the old ones stay.
    void set_values(const std::vector<int>& values);
    const std::vector<int>& values() const { return m_values; }

private:
    // A place for one value.
    struct Slot {
        int x = 0;
        int y = 0;
    };

    std::vector<Slot> m_slots;
    std::vector<int> m_values;
};

} // namespace vek
