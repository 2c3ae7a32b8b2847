// What the resting board offers: every swap that makes a match with the
// worth of what it would destroy, best first. The list gives the idle
// player a hint, the enemy of a fight its move, and the swap its bad-move
// check; a board without any move is shaken and one token hit by force.
#include "Game/data/gamehost.h"
#include "Game/field/field.h"
#include "Game/pieces/cell.h"
#include "Game/pieces/token.h"

#include "sprite/sprite.h"
#include "sprite/spriterandom.h"

#include "skin/skinpath.h"
#include "skin/skinreaders.h"

#include "Math/intround.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace vek {

namespace {

// A move at least this good frees ice, plates, gloom or a block, or leads
// the Trail head: hints prefer them.
const int k_good_move = 1000;
const int k_stalemate_hits = 5;
const int k_stalemate_delay = 1500;
const float k_stalemate_shake = 2.0f;
const float k_analysis_max_shake = 3.0f;
const int k_analysis_fight_long_match = 4;

// An index of 0 .. count - 1 from one draw.
int draw_index(int count)
{
    return static_cast<int>(static_cast<long long>(sprite_random() % 32768) * count / 32768);
}

} // namespace

Rect<int> Field::snapshot_tokens()
{
    const Rect<int> active = active_rect();
    m_token_grid.resize(active.width, active.height);
    for (int j = 0; j < active.height; ++j) {
        for (int i = 0; i < active.width; ++i) {
            const Cell* cell = cell_at(Vector2<int>(active.x + i, active.y + j));
            m_token_grid.set_token(Vector2<int>(i, j), cell ? cell->token() : nullptr);
        }
    }
    return active;
}

void Field::analyse()
{
    const int state = static_cast<int>(m_state);
    if (state > k_state_waiting)
        return;
    const Rect<int> active = snapshot_tokens();
    {
        // The board does not change while it is analysed: the tokens' keys
        // are taken once for the check and the search.
        const TokenGrid::KeyedScan scan(m_token_grid);
        // A run still stands: the board is not at rest yet.
        if (m_token_grid.find_matches(TokenGrid::MatchCallback()))
            return;
        m_explosions.cascade = 0;
        if (m_rules == GameRules::trail) {
            const Token* h = head();
            if (h && h->moving())
                return;
        }
        if (m_bad_move_state > 0) {
            m_bad_move_state = 0;
            const bool ahead = m_rules == GameRules::fight && m_player.current >= m_enemy.current;
            if (!ahead) {
                if (GameHost* game = GameHost::current())
                    game->show_talk(m_bad_talk, false);
                ++m_analysis_count;
            }
        }

        m_moves.clear();
        // No run stands, so each trial is scored from the worth of the
        // tokens and the runs beside its two cells.
        fill_worth(active, m_worth);
        m_token_grid.find_moves_worth(
            [this](const TokenGrid::Move& m, int score) { m_moves.push_back(Move{m.x1, m.y1, m.x2, m.y2, score}); },
            m_worth);
    }
    std::sort(m_moves.begin(), m_moves.end(), [](const Move& a, const Move& b) { return a.score > b.score; });
    for (Move& move : m_moves) {
        move.x1 += active.x;
        move.x2 += active.x;
        move.y1 += active.y;
        move.y2 += active.y;
    }
    if (m_moves.empty()) {
        break_stalemate();
        return;
    }
    if (m_rules == GameRules::fight && m_selection == 6) {
        // The move has been resolved: the turn passes to the other side.
        set_state(static_cast<GameState>(state == k_state_waiting ? k_state_playing : k_state_waiting));
        set_selection(0);
        Fighter& moved = static_cast<int>(m_state) == k_state_waiting ? m_player : m_enemy;
        if (moved.shield > 0)
            --moved.shield;
    }
    // Also after the enemy's extra move: it moves again.
    if (m_rules == GameRules::fight && static_cast<int>(m_state) == k_state_waiting)
        schedule_enemy_move();
    m_hint_time = m_clock;
}

void Field::break_stalemate()
{
    // By value, then in row order among equal values.
    std::vector<std::pair<int, Vector2<int>>> candidates;
    for_each_cell_in(active_rect(), [&](const Vector2<int>& p) {
        const Token* token = cell_at(p)->token();
        if (token && token->is_breakable())
            candidates.emplace_back(match_value(p, 1), p);
    });
    if (candidates.empty())
        return;
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const std::pair<int, Vector2<int>>& a, const std::pair<int, Vector2<int>>& b) {
                         return a.first < b.first;
                     });
    if (candidates.back().first > 0)
        candidates.erase(std::remove_if(candidates.begin(), candidates.end(),
                                        [](const std::pair<int, Vector2<int>>& c) { return c.first <= 0; }),
                         candidates.end());
    const Vector2<int> chosen = candidates[static_cast<std::size_t>(draw_index(static_cast<int>(candidates.size())))].second;
    if (GameHost* game = GameHost::current())
        game->play_sound(StrCache("earthquake"));
    m_shake = std::min(k_analysis_max_shake, m_shake + k_stalemate_shake);
    add_rotated_effect(SkinPath("effects.stalemate_hit"), cell_to_point(chosen), 0.0f, 0);
    add_task([this, chosen] { hit_cell(chosen, k_stalemate_hits, 1); }, k_stalemate_delay);
}

const Field::Move& Field::choose_move(int iq) const
{
    const int size = static_cast<int>(m_moves.size());
    if (m_rules != GameRules::fight) {
        int good = size;
        if (m_moves.front().score >= k_good_move) {
            good = 0;
            while (good < size && m_moves[static_cast<std::size_t>(good)].score >= k_good_move)
                ++good;
        }
        return m_moves[static_cast<std::size_t>(draw_index(good))];
    }
    // t is 1 at IQ 0, where every move is as likely, and grows without
    // bound toward IQ 100, where the best moves are all but certain.
    const double pi = std::acos(-1.0);
    const double a = std::min(0.99999, std::max(0.5, iq / 200.0 + 0.5));
    const double t = std::tan(a * pi / 2);
    const double r = (sprite_random() % 32768) / 32768.0;
    const double d = std::min(1.0, std::max(0.0, r / ((1 - t) * r + t)));
    return m_moves[static_cast<std::size_t>(round_int((size - 1) * d))];
}

void Field::show_hint()
{
    const Move& m = choose_move(75);
    read_skin_value(SkinPath(m.y1 == m.y2 ? "effects.advice_h" : "effects.advice_v"), m_hint_arrow);
    if (m_hint_arrow) {
        m_hint_arrow->set_position(Vector2<float>((m.x1 * k_cell_size + m.x2 * k_cell_size) / 2,
                                                  (m.y1 * k_cell_size + m.y2 * k_cell_size) / 2));
        add_effect(m_hint_arrow, 0);
    }
    m_hint_time = m_clock;
}

void Field::check_bad_move(const Vector2<int>& first, const Vector2<int>& second)
{
    if (m_bad_move == -1 || m_bad_talk.empty() || m_analysis_count > 1 ||
        static_cast<int>(m_state) != k_state_playing)
        return;
    for (const Move& m : m_moves) {
        const Vector2<int> a(m.x1, m.y1);
        const Vector2<int> b(m.x2, m.y2);
        if (!((a == first && b == second) || (a == second && b == first)))
            continue;
        if (m.score != -1 && m.score <= m_bad_move && m_moves.front().score > m_bad_move)
            m_bad_move_state = m_bad_move + 1;
        return;
    }
}

} // namespace vek
