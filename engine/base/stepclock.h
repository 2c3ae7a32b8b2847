// A pausable animation time fed with readings of the millisecond clock, or
// with known steps. Time stamps are 64-bit: the platform clock is, and an
// int of milliseconds would stop the clock after 24.8 days of running.
#pragma once

#include <cstdint>

namespace vek {

class StepClock {
public:
    using Ms = std::int64_t;

    explicit StepClock(Ms now = 0) : m_last(now) {}

    // Keeps the pause, the mark, the step limit and the quantum.
    void restart(Ms now);
    void pause() { m_paused = true; }
    void resume() { m_paused = false; }
    void set_mark() { m_mark = m_elapsed; }
    // 0 or less: no limit.
    void set_max_step(Ms ms) { m_max_step = ms; }
    // 0 or less: every millisecond counts.
    void set_quantum(Ms ms) { m_quantum = ms; }

    // Counts the time since the last tick unless paused; returns the increase
    // of the elapsed time. A clock that stands still or goes back counts
    // nothing and keeps its stamp.
    Ms tick(Ms now);
    // Counts dt as if that much time had passed; dt < 1 does nothing.
    void advance(Ms dt);

    bool paused() const { return m_paused; }
    Ms elapsed() const { return m_elapsed; }
    Ms last() const { return m_last; }
    Ms remainder() const { return m_remainder; }
    Ms mark() const { return m_mark; }
    Ms max_step() const { return m_max_step; }
    Ms quantum() const { return m_quantum; }

private:
    void count(Ms dt);

    bool m_paused = false;
    Ms m_elapsed = 0;
    Ms m_last;
    Ms m_remainder = 0;
    Ms m_mark = 0;
    Ms m_max_step = 0;
    Ms m_quantum = 0;
};

} // namespace vek
