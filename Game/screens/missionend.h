// The rules that close a match-3 game: the gold paid for the time left, the
// player's time rate following the share of the time used, and the rival's
// health after a lost fight.
#pragma once

#include "Game/data/gametypes.h"

#include <cstdint>

namespace vek {

class Field;
struct KindData;

// The field's clock when the game ended, in ms.
struct EndTimes {
    // The field's clock at this moment.
    static EndTimes of(const Field& field);

    // With the player's rate, plus the bonus time.
    std::int64_t rated_limit = 0;
    // Without the rate, plus the bonus time.
    std::int64_t raw_limit = 0;
    std::int64_t bonus_time = 0;
    std::int64_t elapsed = 0;

    // The time the mission allowed with the rate, without the bonus.
    std::int64_t plain_limit() const { return rated_limit - bonus_time; }
    std::int64_t remaining() const { return rated_limit - elapsed; }
};

struct MissionEnd {
    // Every wait of the ending runs in slices this long, so that a skip, a
    // quit or the effect's end stops it soon.
    static constexpr int k_slice_ms = 50;
    // The clock runs down this much per slice while the bonus gold counts.
    static constexpr int k_countdown_ms = 5000;
    static constexpr int k_fail_pause_ms = 1000;
    // After a win that pays no time bonus.
    static constexpr int k_plain_win_pause_ms = 1500;
    static constexpr int k_bonus_pause_ms = 500;
    static constexpr int k_enemy_health_step = 10;
    static constexpr int k_min_enemy_health_rate = 30;

    // A limit or norm of 0 or less leaves nothing to measure the time used
    // against: such a game pays no time bonus and keeps the rate.
    static bool measurable(const EndTimes& times, const KindData& kind);
    // The gold for the time left: a fixed sum for a relaxed player, else one
    // coin per two seconds left at a rate of 100, scaled by the rate.
    static std::int64_t time_bonus(const KindData& kind_data, GameKind kind, int relaxed_bonus,
                                   const EndTimes& times);
    // The rate after a game that is not a fight.
    static int adapted_rate(int rate, GameState result, const EndTimes& times, const KindData& kind);
    // A lost fight weakens the next rival, down to a floor it never lowers
    // past.
    static int enemy_health_rate(int rate, GameState result);
    // How far the clock runs down in one slice of the count-down.
    static int countdown_step(std::int64_t remaining);
};

} // namespace vek
