// An integer that follows its target with a delay, so that a shown number
// counts up or down to a new value instead of jumping. The owner calls
// `update` with the wanted value every frame and shows `m_current`.
#pragma once

#include <cstdint>

namespace vek {

class TardyCounter {
public:
    // The longest approach and the time per unit of difference both.
    explicit TardyCounter(int time);
    TardyCounter(int max_time, int unit_time);
    virtual ~TardyCounter() = default;

    // Shows the value at once.
    void set(int value);
    void update(int target);

    int m_current = 0;
    int m_target = 0;

private:
    // Wide: a difference of two ints may pass the int range.
    std::int64_t m_delta = 0;
    int m_max_time;
    int m_unit_time;
    // Program clock milliseconds, not cut to 32 bits.
    std::int64_t m_last = -1;
};

} // namespace vek
