// Lianas that grow over the board while the player is slow, the ban and
// power-up timers, and the fighters' shields.
#include "Game/field/field.h"

#include "Game/data/gamedata.h"
#include "Game/pieces/cell.h"
#include "Game/pieces/token.h"
#include "Game/profile/profile.h"

#include "sprite/controllers/sckspline.h"
#include "sprite/sprite.h"
#include "sprite/spriterandom.h"
#include "sprite/spritetimer.h"

#include <climits>
#include <map>
#include <utility>
#include <vector>

namespace vek {

namespace {

// A new liana slides in from its neighbour over this long.
const int k_liana_slide_time = 250;

} // namespace

// Gives [0, count) from a 15-bit draw: with count 3, a draw of 20000 gives 60000 / 32768, which is
// 1.
std::size_t Field::random_index(std::size_t count)
{
    return static_cast<std::size_t>(static_cast<long long>(sprite_random() % 32768) *
                                    static_cast<long long>(count) / 32768);
}

void Field::grow_lianas(int dt)
{
    // A growing limit of -1 means no limit.
    const bool below_limit = m_growing_limit == -1 || m_lianas_grown < m_growing_limit;
    if (m_next_growth != -1 && since(m_next_growth) >= 0 && static_cast<int>(m_state) == k_state_playing &&
        below_limit) {
        grow_liana();
        m_next_growth = -1;
    }
    // Without a profile, schedule_growth leaves the timer at -1, so it is tried again on every
    // call.
    if (m_next_growth == -1)
        schedule_growth();

    if (m_banned_time > 0) {
        m_banned_time -= dt;
        // When the ban runs out, its kind is cleared as well.
        if (m_banned_time <= 0) {
            m_banned_time = 0;
            m_banned_kind = StrCache();
        }
    }
    // Power-up time counts down to 0 and never below.
    if (m_powerup_time != 0)
        m_powerup_time = m_powerup_time > dt ? m_powerup_time - dt : 0;
    update_shields();
}

void Field::grow_liana()
{
    // Ordered by row, then column; a cell reached from several lianas
    // keeps every direction it was reached in.
    std::map<std::pair<int, int>, std::vector<int>> candidates;
    long long cells = 0;
    long long lianas = 0;
    // Counts every active cell, and collects each liana's orthogonal neighbour that has no ice and
    // holds a token whose kind is not -1.
    for_each_cell_in(active_rect(), [&](const Vector2<int>& p) {
        ++cells;
        if (cell_at(p)->ice() != Cell::k_liana)
            return;
        ++lianas;
        for (int d = 0; d < 4; ++d) {
            const Vector2<int> n = p + direction_vector(d);
            const Cell* next = cell_at(n);
            if (next && next->ice() == 0 && next->token() && next->token()->kind() != -1)
                candidates[{n.y, n.x}].push_back(d);
        }
    });
    // Growth stops at the share limit: with 100 cells and a share of 20, it stops at 20 lianas.
    if (lianas >= cells * m_growing_share / 100 || candidates.empty())
        return;
    // The cell is picked uniformly, however many lianas reach it; the direction is then picked
    // among those recorded for it.
    auto chosen = candidates.begin();
    std::advance(chosen, static_cast<std::ptrdiff_t>(random_index(candidates.size())));
    const Vector2<int> p(chosen->first.second, chosen->first.first);
    Cell* cell = cell_at(p);
    cell->set_ice(Cell::k_liana);
    // A saved field may hold any count.
    m_lianas_grown += m_lianas_grown < INT_MAX ? 1 : 0;
    play_game_sound("liana_grow");
    const std::vector<int>& directions = chosen->second;
    const int d = directions[random_index(directions.size())];
    if (Sprite* ice = cell->ice_sprite()) {
        const Vector2<float> end = ice->position();
        const Vector2<int> from = direction_vector(d);
        // The slide starts one cell back along d, on the liana it grew from, and ends at the new
        // cell.
        const Vector2<float> start =
            end - Vector2<float>(static_cast<float>(from.x), static_cast<float>(from.y)) * k_cell_size;
        SharedPtr<SCKSpline> slide(new SCKSpline);
        slide->set_property(SP_POSITION);
        slide->set_key(0.0f, VectorD<float>{start.x, start.y}, -1);
        slide->set_key(1.0f, VectorD<float>{end.x, end.y}, -1);
        auto* timer = new SpriteTimer;
        timer->set_period(k_liana_slide_time);
        timer->set_cyclic(SpriteTimer::Cyclic::none);
        slide->set_timer(timer);
        slide->set_temporary(true);
        ice->add_controller(slide);
    }
    // Marks the board changed, so that match_step analyses it again once it settles.
    m_board_changed = true;
}

void Field::schedule_growth()
{
    const Profile* profile = Profile::current();
    // Without a player there is no game kind to scale the growth by.
    if (!profile)
        return;
    // The delay is uniform in [h, 3h), where h is half the scaled time: a growing time of 10000
    // with a growth of 100 gives h 5000 and a delay from 5000 to just under 15000.
    const long long h = static_cast<long long>(m_growing_time) * profile->kind().liana_growth / 200;
    const long long ahead = h + static_cast<long long>(sprite_random() % 32768) * 2 * h / 32768;
    m_next_growth = clock_after(ahead);
}

void Field::update_shields()
{
    static const StrCache s_shield("shield");
    static const StrCache s_idle("idle");
    static const StrCache s_off("off");
    static const StrCache s_disappear("disappear");
    static const StrCache s_appear("appear");
    for (Fighter* fighter : {&m_player, &m_enemy}) {
        Sprite* sprite = fighter->sprite.get();
        if (!sprite)
            continue;
        const StrCache shown = sprite->get_var_name(s_shield);
        // Only idle and off react: idle with no shield starts disappearing, and off with a shield
        // appears with a sound. Other states are left alone, so a running transition is not
        // restarted on each tick.
        if (shown == s_idle && fighter->shield < 1) {
            sprite->set_var_by_name(s_shield, s_disappear);
        } else if (shown == s_off && fighter->shield > 0) {
            play_game_sound("shield_appear");
            sprite->set_var_by_name(s_shield, s_appear);
        }
    }
}

} // namespace vek
