#include "UI/tardycounter.h"

#include "base/platform.h"

#include <algorithm>

namespace vek {

TardyCounter::TardyCounter(int time) : m_max_time(time), m_unit_time(time) {}

TardyCounter::TardyCounter(int max_time, int unit_time) : m_max_time(max_time), m_unit_time(unit_time) {}

void TardyCounter::set(int value)
{
    m_current = value;
    m_target = value;
}

void TardyCounter::update(int target)
{
    const std::int64_t now = static_cast<std::int64_t>(api::time_ms());
    if (target != m_target) {
        m_target = target;
        m_delta = std::int64_t(target) - m_current;
        m_last = now;
        // The first step comes with the next call.
        return;
    }
    if (m_current == m_target)
        return;
    const std::int64_t magnitude = m_delta < 0 ? -m_delta : m_delta;
    const std::int64_t duration = std::min(magnitude * m_unit_time, std::int64_t(m_max_time));
    // No time to take (a zero time setting): there at once.
    if (duration <= 0 || m_delta == 0) {
        m_current = m_target;
        return;
    }
    // Past the whole duration every step ends on the target: the time is
    // cut there, so that the products stay in range after a long pause.
    const std::int64_t elapsed = std::min(std::max(now - m_last, std::int64_t(0)), duration);
    const std::int64_t step = elapsed * m_delta / duration;
    // Only the time the whole units took is used up; the rest carries over.
    const std::int64_t used = duration * step / m_delta;
    m_last += used < 0 ? -used : used;
    const std::int64_t next = m_current + step;
    m_current = static_cast<int>(m_delta < 0 ? std::max(next, std::int64_t(m_target))
                                             : std::min(next, std::int64_t(m_target)));
}

} // namespace vek
