// The rules that close a match-3 game: the rate following the share of the
// time used within its limits, the time bonus in 64 bits, the rival's health
// after a lost fight and the count-down of the clock; and none of them
// dividing by a limit or norm of nothing.
#include "Game/screens/missionend.h"

#include "Game/data/gamerecords.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace vek {
namespace {

KindData kind_with(int min_rate, int max_rate, int norm_timing)
{
    KindData kind;
    kind.min_rate = min_rate;
    kind.max_rate = max_rate;
    kind.norm_timing = norm_timing;
    return kind;
}

EndTimes times_with(std::int64_t rated_limit, std::int64_t raw_limit, std::int64_t bonus_time, std::int64_t elapsed)
{
    EndTimes times;
    times.rated_limit = rated_limit;
    times.raw_limit = raw_limit;
    times.bonus_time = bonus_time;
    times.elapsed = elapsed;
    return times;
}

TEST(MissionEndRate, FollowsTheShareOfTimeUsedWithinItsLimits)
{
    const KindData open = kind_with(10, 1000, 50);
    struct Case {
        const char* label;
        int rate;
        GameState result;
        EndTimes times;
        KindData kind;
        int expected;
    } cases[] = {
        // t = 3000, t2 = 60, target 86: the step is held to a tenth.
        {"quick win", 100, GameState::win, times_with(100000, 100000, 0, 30000), open, 90},
        // t2 = 150, target 116.
        {"slow win", 100, GameState::win, times_with(100000, 100000, 0, 75000), open, 110},
        {"fail", 100, GameState::fail, times_with(100000, 100000, 0, 100000), open, 110},
        // t2 = 100, target (100 + 200) / 3 = 100.
        {"win at the norm", 100, GameState::win, times_with(100000, 100000, 0, 50000), open, 100},
        // t2 = 80 at rate 150: target (120 + 300) / 3 = 140, within 15.
        {"small step kept", 150, GameState::win, times_with(150000, 100000, 0, 60000), open, 140},
        // Time past the limit counts as the whole of it.
        {"overrun", 100, GameState::win, times_with(100000, 100000, 0, 250000), open, 110},
        // The bonus time is no part of the time allowed: 30000 of 100000.
        {"bonus left out", 100, GameState::win, times_with(130000, 130000, 30000, 30000), open, 90},
        {"win above the most", 100, GameState::win, times_with(100000, 100000, 0, 75000), kind_with(10, 105, 50), 105},
        {"win below the least", 100, GameState::win, times_with(100000, 100000, 0, 30000), kind_with(95, 1000, 50), 95},
        {"fail above the most", 100, GameState::fail, times_with(100000, 100000, 0, 100000), kind_with(10, 104, 50), 104},
        // A fail is capped from above only.
        {"fail below the least", 50, GameState::fail, times_with(100000, 100000, 0, 100000), kind_with(90, 1000, 50), 55},
        // Nothing to measure against: the rate stays.
        {"no mission time", 100, GameState::win, times_with(0, 0, 0, 0), open, 100},
        {"only bonus time", 100, GameState::win, times_with(20000, 20000, 20000, 10000), open, 100},
        {"negative limit", 100, GameState::fail, times_with(-5, -5, 0, 0), open, 100},
        {"no norm", 100, GameState::win, times_with(100000, 100000, 0, 30000), kind_with(10, 1000, 0), 100},
        {"negative norm", 100, GameState::fail, times_with(100000, 100000, 0, 30000), kind_with(10, 1000, -50), 100},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MissionEnd::adapted_rate(c.rate, c.result, c.times, c.kind), c.expected) << c.label;
}

TEST(MissionEndRate, ALostFightWeakensTheNextRivalDownToAFloor)
{
    struct Case {
        int rate;
        GameState result;
        int expected;
    } cases[] = {
        {100, GameState::fail, 90}, {35, GameState::fail, 30}, {30, GameState::fail, 30},
        // A floor does not raise a rate that is already below it.
        {20, GameState::fail, 20},  {100, GameState::win, 100}, {30, GameState::win, 30},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MissionEnd::enemy_health_rate(c.rate, c.result), c.expected)
            << c.rate << (c.result == GameState::win ? " won" : " lost");
}

TEST(MissionEndBonus, PaysTheTimeLeftOrTheRelaxedSum)
{
    const KindData norm = kind_with(10, 1000, 50);
    struct Case {
        const char* label;
        KindData kind_data;
        GameKind kind;
        int relaxed_bonus;
        EndTimes times;
        std::int64_t expected;
    } cases[] = {
        // One coin per two seconds left at a rate of 100.
        {"rate 100", norm, GameKind::normal, 25, times_with(100000, 100000, 0, 40000), 30},
        {"odd seconds truncate", norm, GameKind::normal, 25, times_with(100000, 100000, 0, 40001), 29},
        // A rate of 150 stretches the clock but not the pay.
        {"rate 150", norm, GameKind::normal, 25, times_with(150000, 100000, 0, 0), 50},
        {"no time left", norm, GameKind::normal, 25, times_with(100000, 100000, 0, 100000), 0},
        {"overrun", norm, GameKind::normal, 25, times_with(100000, 100000, 0, 180000), 0},
        // The product passes 32 bits long before the quotient does.
        {"longest clock", norm, GameKind::normal, 25, times_with(1200000, 1200000, 600000, 0), 600},
        {"relaxed", norm, GameKind::relaxed, 25, times_with(100000, 100000, 0, 40000), 25},
        {"relaxed overrun", norm, GameKind::relaxed, 25, times_with(100000, 100000, 0, 180000), 25},
        {"no mission time", norm, GameKind::normal, 25, times_with(0, 0, 0, 0), 0},
        {"only bonus time", norm, GameKind::normal, 25, times_with(20000, 20000, 20000, 0), 0},
        {"no norm", kind_with(10, 1000, 0), GameKind::normal, 25, times_with(100000, 100000, 0, 0), 0},
        {"relaxed without norm", kind_with(10, 1000, 0), GameKind::relaxed, 25, times_with(100000, 100000, 0, 0), 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MissionEnd::time_bonus(c.kind_data, c.kind, c.relaxed_bonus, c.times), c.expected) << c.label;
}

TEST(MissionEndCountdown, RunsTheClockDownInStepsOfAtMostFiveSeconds)
{
    struct Case {
        std::int64_t remaining;
        int expected;
    } cases[] = {
        {12000, 5000}, {5000, 5000}, {3000, 3000}, {0, 0}, {-700, 0},
        {std::numeric_limits<std::int64_t>::max(), 5000},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MissionEnd::countdown_step(c.remaining), c.expected) << c.remaining;
}

} // namespace
} // namespace vek
