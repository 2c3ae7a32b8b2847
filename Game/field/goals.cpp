// Goals, progress and the end of a game: how far a mission has come, the
// state it should be in, the objects' say on the half-way point and on the
// end, the forced win, and the time limit with its bonus.
#include "Game/data/gamedata.h"
#include "Game/data/gamehost.h"
#include "Game/field/field.h"
#include "Game/pieces/item.h"
#include "Game/pieces/token.h"
#include "Game/pieces/trailhead.h"
#include "Game/profile/profile.h"
#include "Game/quest/quest.h"

#include <algorithm>
#include <climits>

namespace vek {

namespace {

// Without a player (tools, benchmarks) the game is a normal one at rate 100.
GameKind player_kind()
{
    const Profile* profile = Profile::current();
    return profile ? profile->m_kind : GameKind::normal;
}

int player_rate()
{
    const Profile* profile = Profile::current();
    return profile ? profile->m_rate : 100;
}

int goals_clamp_int(long long value)
{
    return static_cast<int>(std::min<long long>(INT_MAX, std::max<long long>(INT_MIN, value)));
}

long long rated_limit(int mission_time, int rate)
{
    return std::min<long long>(static_cast<long long>(mission_time) * rate / 100, Field::k_max_time);
}

// What is left of a goal as a share of 100, truncated toward zero.
long long goal_term(int left, int start)
{
    return 100 - static_cast<long long>(left) * 100 / start;
}

} // namespace

TrailHead* Field::trail_head() const
{
    Token* token = head();
    if (!token || token->is_dead())
        return nullptr;
    return dynamic_cast<TrailHead*>(token);
}

long long Field::time_left() const
{
    return rated_limit(m_mission_time, player_rate()) + m_bonus_time - static_cast<long long>(m_elapsed);
}

int Field::time_limit(bool raw) const
{
    const long long limit =
        raw ? std::min<long long>(m_mission_time, k_max_time) : rated_limit(m_mission_time, player_rate());
    return goals_clamp_int(limit + m_bonus_time);
}

int Field::add_bonus_time(int ms)
{
    const long long left = time_left();
    // Never below 0: a bonus does not take time away.
    const long long room = left < 0 ? k_max_time : std::max<long long>(0, k_max_time - left);
    m_bonus_time = goals_clamp_int(m_bonus_time + std::min<long long>(ms, room));
    return ms;
}

bool Field::time_running_out() const
{
    if (static_cast<int>(m_state) > k_state_waiting || m_rules == GameRules::fight ||
        player_kind() == GameKind::relaxed)
        return false;
    return time_left() <= k_alert_time;
}

int Field::board_progress() const
{
    const int goals[4][2] = {
        {count_plate_layers(), m_plates_total},
        {count_gloom_cells(), m_gloom_total},
        {m_blocks_left, m_blocks_total},
        {count_liana_cells(), m_lianas_total},
    };
    long long sum = 0;
    int count = 0;
    for (const auto& goal : goals) {
        if (goal[1] <= 0)
            continue;
        sum += goal_term(goal[0], goal[1]);
        ++count;
    }
    if (count == 0)
        return 100;
    return static_cast<int>(std::min<long long>(100, std::max<long long>(0, sum / count)));
}

int Field::progress() const
{
    switch (m_rules) {
    case GameRules::fight:
        // An enemy without health has nothing left to lose.
        if (m_enemy.health <= 0)
            return 100;
        return static_cast<int>(
            std::min<long long>(100, std::max<long long>(0, goal_term(m_enemy.current, m_enemy.health))));
    case GameRules::trail: {
        const TrailHead* head = trail_head();
        // Before the train stands there is no way travelled.
        if (!head)
            return 0;
        // A head placed on the road's last cell has nowhere left to go.
        if (head->road_length() <= 0)
            return 100;
        return goals_clamp_int(static_cast<long long>(head->driven()) * 100 / head->road_length());
    }
    case GameRules::normal:
        return board_progress();
    }
    return 100;
}

GameState Field::outcome() const
{
    const int state = static_cast<int>(m_state);
    if (state >= k_state_fail || m_board_changed || m_board_changed_before)
        return m_state;
    if (m_rules == GameRules::fight) {
        // Both at 0 at once: the player's health is looked at first.
        if (m_player.current < 1)
            return GameState::fail;
        if (m_enemy.current < 1)
            return GameState::win;
        return m_state;
    }
    if (m_rules == GameRules::trail) {
        const Token* token = head();
        const TrailHead* head = trail_head();
        if (head && head->at_road_end() && !token->moving())
            return GameState::win;
    } else if (m_rules == GameRules::normal) {
        if (m_demons_destroyed >= m_demons_limit && m_blocks_left <= 0 && count_plate_layers() == 0 &&
            count_liana_cells() == 0 && count_gloom_cells() == 0)
            return GameState::win;
    } else {
        return m_state;
    }
    if (player_kind() != GameKind::relaxed && time_left() <= 0)
        return GameState::fail;
    return m_state;
}

void Field::check_goals()
{
    if (!m_half_way_reached && progress() >= k_half_way) {
        m_half_way_reached = true;
        for_each_object([](Item* object) { object->on_half_way(); });
        m_half_way.emit();
    }
    GameState state = outcome();
    if (state == m_state)
        return;
    // One variable through every hook: a prize on the board turns a win
    // back into play, and the objects after it see that.
    for_each_object([&state](Item* object) { object->adjust_state(state, state); });
    set_state(state);
}

void Field::force_win()
{
    if (static_cast<int>(m_state) > k_state_waiting)
        return;
    if (GameData* data = GameData::instance()) {
        const TalkBlock quiet;
        Quest& quest = data->quest();
        for (int i = 0; i < prize_count(); ++i)
            if (!quest.is_prize_collected(m_map_id, i))
                quest.collect_prize(m_map_id, i);
    }
    flush_objects();
    set_state(GameState::win);
}

} // namespace vek
