// The duel of a fight: the enemy's move once the board rests in its turn,
// and what the flying attacks, heals and mana do to a fighter when they
// reach its picture.
#include "Game/field/field.h"

#include "Game/data/gamedata.h"

#include "sprite/sprite.h"

#include "skin/skinpath.h"
#include "skin/skinreaders.h"

#include <algorithm>
#include <climits>

namespace vek {

namespace {

// The enemy seems to think before it moves.
const int k_enemy_delay = 1000;

int fight_clamp_int(long long value)
{
    return static_cast<int>(std::max<long long>(INT_MIN, std::min<long long>(INT_MAX, value)));
}

} // namespace

Field::Fighter* Field::fighter(int index)
{
    if (index == 0)
        return &m_player;
    if (index == 1)
        return &m_enemy;
    return nullptr;
}

void Field::schedule_enemy_move()
{
    // A second rest in the same turn (a stalemate broken, the board moved
    // again) must not make the enemy move twice.
    if (m_enemy_move_pending)
        return;
    m_enemy_move_pending = add_task(
        [this] {
            m_enemy_move_pending = false;
            enemy_move();
        },
        k_enemy_delay);
}

void Field::enemy_move()
{
    // The turn may have ended, a move be resolving or the board have run
    // out of moves since the task was queued.
    if (static_cast<int>(m_state) != k_state_waiting || m_selection != 0 || m_moves.empty())
        return;
    const Move move = choose_move(m_enemy.iq);
    swap(Vector2<int>(move.x1, move.y1), Vector2<int>(move.x2, move.y2), false);
    set_selection(6);
}

void Field::fight_hit(int index, int amount, const Vector2<float>& point)
{
    Fighter* target = fighter(index);
    if (static_cast<int>(m_state) > k_state_waiting || !target)
        return;
    if (amount > 0 && target->shield > 0) {
        play_game_sound("shield_reflect");
        if (Sprite* sprite = target->sprite.get()) {
            static const StrCache s_shield("shield");
            static const StrCache s_idle("idle");
            static const StrCache s_reflect("reflect");
            const StrCache shown = sprite->get_var_name(s_shield);
            // Through idle, so that a reflection under way starts again.
            if (shown == s_reflect)
                sprite->set_var_by_name(s_shield, s_idle);
            if (shown == s_idle || shown == s_reflect)
                sprite->set_var_by_name(s_shield, s_reflect);
        }
        // From the shielded side, so that it flies at the attacker; from
        // nobody when the attacker's own shield would only send it back.
        deliver_cargo(static_cast<int>(CargoType::attack), amount, point, fighter(1 - index)->shield < 1 ? index : -1);
        return;
    }
    if (target->sprite) {
        SharedPtr<Sprite> effect;
        read_skin_value(SkinPath(amount > 0 ? "effects.rival_hit" : "effects.rival_heal"), effect);
        if (effect) {
            effect->set_temporary(true);
            target->sprite->merge_from(effect);
        }
    }
    target->current = fight_clamp_int(std::max<long long>(0, static_cast<long long>(target->current) - amount));
}

void Field::add_mana(int index, int amount)
{
    Fighter* target = fighter(index);
    if (static_cast<int>(m_state) > k_state_waiting || !target || target->spell == SpellType::none)
        return;
    const GameData* data = GameData::instance();
    const int spell = static_cast<int>(target->spell);
    if (!data || spell < 0 || spell >= k_spell_count)
        return;
    const SpellData& record = data->m_spells[static_cast<std::size_t>(spell)];
    target->mana = fight_clamp_int(static_cast<long long>(target->mana) + amount);
    if (target->mana < record.mana)
        return;
    target->mana = 0;
    if (target->spell == SpellType::aura)
        target->shield = fight_clamp_int(static_cast<long long>(target->shield) + record.param1);
}

} // namespace vek
