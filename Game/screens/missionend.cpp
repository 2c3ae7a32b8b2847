/*
 * Pure rules for ending a mission, computed from an EndTimes snapshot of the field's clock, which
 * EndTimes::of takes in a single step.
 */
#include "Game/screens/missionend.h"

#include "Game/data/gamerecords.h"
#include "Game/field/field.h"

#include <algorithm>
#include <cstdlib>

namespace vek {

EndTimes EndTimes::of(const Field& field)
{
    EndTimes times;
    times.rated_limit = field.time_limit(false);
    times.raw_limit = field.time_limit(true);
    times.bonus_time = field.bonus_time();
    times.elapsed = field.elapsed();
    return times;
}

bool MissionEnd::measurable(const EndTimes& times, const KindData& kind)
{
    return times.plain_limit() > 0 && times.rated_limit > 0 && kind.norm_timing > 0;
}

std::int64_t MissionEnd::time_bonus(const KindData& kind_data, GameKind kind, int relaxed_bonus,
                                    const EndTimes& times)
{
    if (!measurable(times, kind_data))
        return 0;
    if (kind == GameKind::relaxed)
        return relaxed_bonus;
    // For example, with 20000 ms remaining and raw and rated limits both 120000, the bonus is
    // 20000 * 120000 / 2000 / 120000 = 10 coins; time overrun counts as 0.
    return std::max<std::int64_t>(times.remaining(), 0) * times.raw_limit / 2000 / times.rated_limit;
}

int MissionEnd::adapted_rate(int rate, GameState result, const EndTimes& times, const KindData& kind)
{
    if (!measurable(times, kind))
        return rate;
    // A lost game raises the rate by a tenth, capped at the kind's maximum.
    if (result != GameState::win)
        return std::min(rate + rate / 10, kind.max_rate);
    const std::int64_t plain = times.plain_limit();
    // The share of the allowed time used, in hundredths of a percent.
    const std::int64_t used = std::min(times.elapsed, plain) * 10000 / plain;
    // For example, with rate 100, norm 100 and half the time used (5000), the target is (50 + 200)
    // / 3 = 83; the step of 10 clamps the change to -10, giving 90.
    const std::int64_t target = (used / kind.norm_timing * rate / 100 + 2 * std::int64_t(rate)) / 3;
    const std::int64_t step = std::abs(rate / 10);
    const std::int64_t delta = std::clamp<std::int64_t>(target - rate, -step, step);
    const int adapted = static_cast<int>(rate + delta);
    return std::max(std::min(adapted, kind.max_rate), kind.min_rate);
}

int MissionEnd::enemy_health_rate(int rate, GameState result)
{
    if (result == GameState::win || rate <= k_min_enemy_health_rate)
        return rate;
    return std::max(rate - k_enemy_health_step, k_min_enemy_health_rate);
}

int MissionEnd::countdown_step(std::int64_t remaining)
{
    return static_cast<int>(std::clamp<std::int64_t>(remaining, 0, k_countdown_ms));
}

} // namespace vek
