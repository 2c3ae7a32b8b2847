/*
 * Turns clock readings and given steps into elapsed time; each step is capped by the step limit,
 * then cut to whole quanta, and the cut part is carried to the next count.
 */
#include "base/stepclock.h"

namespace vek {

void StepClock::restart(Ms now)
{
    m_last = now;
    m_elapsed = 0;
    m_remainder = 0;
}

void StepClock::count(Ms dt)
{
    Ms step = m_max_step > 0 && m_max_step < dt ? m_max_step : dt;
    if (m_quantum > 0) {
        // Quantum 10, remainder 3, step 25: 28 becomes 20, and 8 is carried.
        step += m_remainder;
        m_remainder = step % m_quantum;
        step -= m_remainder;
    }
    m_elapsed += step;
}

StepClock::Ms StepClock::tick(Ms now)
{
    if (now <= m_last)
        return 0;
    const Ms before = m_elapsed;
    if (!m_paused)
        count(now - m_last);
    m_last = now;
    return m_elapsed - before;
}

void StepClock::advance(Ms dt)
{
    if (dt < 1)
        return;
    if (!m_paused)
        count(dt);
    m_last += dt;
}

} // namespace vek
