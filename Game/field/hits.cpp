// The match step and what a hit does to a cell: ice first, one level a hit;
// then the token breaks, gloom clears around, and plates lose a layer a hit.
#include "Game/data/gamedata.h"
#include "Game/data/gamehost.h"
#include "Game/field/field.h"
#include "Game/pieces/cell.h"
#include "Game/pieces/token.h"

#include "sprite/sprite.h"
#include "sprite/spriterandom.h"
#include "sprite/textsprite.h"

#include "skin/skinreaders.h"

#include "Math/color.h"

#include "base/clone.h"

namespace vek {

namespace {

// The four orthogonal neighbours whose gloom a hit clears.
const Vector2<int> k_sides[4] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};

// A temporary copy of the sprite at the point, turned by the angle.
SharedPtr<Sprite> placed_copy(const Sprite& source, const Vector2<float>& point, float angle)
{
    // The effect runs on its own clone, placed and turned, while the source sprite keeps its
    // place.
    SharedPtr<Sprite> copy(clone<Sprite>(&source));
    copy->set_position(point);
    copy->set_rotation(angle);
    return copy;
}

} // namespace

// When the skin lacks the sprite at path, no effect is added.
void Field::add_rotated_effect(const SkinPath& path, const Vector2<float>& point, float angle, int layer)
{
    SharedPtr<Sprite> sprite;
    read_skin_value(path, sprite);
    if (!sprite)
        return;
    sprite->set_position(point);
    sprite->set_rotation(angle);
    add_effect(sprite, layer);
}

// Empty text or a missing skin sprite adds nothing; the text is centred on the point, on layer 1.
void Field::add_floating_text(const std::string& text, const Vector2<float>& point, const Color& colour)
{
    if (text.empty())
        return;
    SharedPtr<TextSprite> sprite;
    read_skin_value(SkinPath("effects.floating_text"), sprite);
    if (!sprite)
        return;
    sprite->set_position(point);
    sprite->center_pivot();
    sprite->set_color(colour);
    sprite->set_text(text);
    add_effect(sprite, 1);
}

// Checks the eight cells around c, but not c itself.
bool Field::next_to_top_plate(const Vector2<int>& c) const
{
    for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
            const Cell* near = (dx || dy) ? cell_at(c + Vector2<int>(dx, dy)) : nullptr;
            if (near && near->plate() == Cell::k_top_plate)
                return true;
        }
    }
    return false;
}

// The hits are spent in order: one per ice level, then, if any remain, the token breaks and the
// gloom clears at no cost, and then one hit goes to each plate layer. With 2 hits, ice 1 and plate
// 2, the ice is gone, the token breaks and the plate drops to 1.
void Field::hit_cell(const Vector2<int>& c, int hits, int group_size)
{
    Cell* cell = cell_at(c);
    if (hits <= 0 || !cell)
        return;
    // The value is worked out whenever a bad-move count is pending, but it is only taken off while
    // playing.
    if (m_bad_move_state > 0) {
        const int value = match_value(c, group_size, cell->token());
        if (static_cast<int>(m_state) == k_state_playing)
            m_bad_move_state -= value;
    }
    const Vector2<float> point = cell_to_point(c);
    // In a fight, a group of four or more while the selection is 6 (the lock set after the
    // player's swap) resets it to 0, giving an extra move.
    if (m_rules == GameRules::fight && group_size >= 4 && m_selection == 6) {
        set_selection(0);
        add_floating_text("{#ui.extra_move}", point, Color(0, 1, 1, 1));
        play_game_sound("extra_move");
        if (GameHost* game = GameHost::current())
            if (static_cast<int>(m_state) == k_state_playing)
                game->show_talk(StrCache("m3_fight_4x"), false);
    }
    add_shock_wave(point, 10.0f, 160.0f, 1);

    while (hits > 0 && cell->ice() != 0) {
        const int ice = cell->ice();
        add_chain_explosion(ice);
        // Ice level 3 goes in one hit, playing the liana's own break animation; levels 2 and 1
        // drop one level a hit.
        if (ice == 3) {
            // The liana's own sprite plays its break.
            if (const Sprite* liana = cell->ice_sprite()) {
                SharedPtr<Sprite> copy = placed_copy(*liana, liana->position(), liana->rotation());
                copy->set_state_bits(1, 1);
                add_effect(copy, 0);
            }
            cell->set_ice(0);
        } else {
            add_rotated_effect(SkinPath(ice == 2 ? "effects.double_chain_destroy" : "effects.single_chain_destroy"),
                               point, cell->ice_rotation(), 0);
            cell->set_ice(ice - 1);
        }
        --hits;
    }
    if (hits <= 0)
        return;

    if (Token* token = cell->token()) {
        if (token->is_breakable())
            token->explode(group_size);
    }
    for (const Vector2<int>& side : k_sides) {
        if (Cell* near = cell_at(c + side))
            near->clear_gloom(*this);
    }
    cell->clear_gloom(*this);
    // A cell next to any top plate keeps its plate layers; the token and gloom were already dealt
    // with.
    if (next_to_top_plate(c))
        return;

    const GameData* data = GameData::instance();
    while (hits > 0 && cell->plate() != 0) {
        const int plate = cell->plate();
        add_plate_explosion(plate);
        // A level the game data lacks has no destroy effect.
        const bool known = data && plate >= 0 && static_cast<std::size_t>(plate) < data->m_plates.size();
        if (known) {
            const std::vector<SharedPtr<Sprite>>& effects = data->m_plates[static_cast<std::size_t>(plate)].destroy;
            if (!effects.empty()) {
                // The index lies in [0, size), taken from a 15-bit draw.
                const std::size_t index = effects.size() * static_cast<std::size_t>(sprite_random() % 32768) / 32768;
                if (const Sprite* effect = effects[index].get())
                    add_effect(placed_copy(*effect, point, effect->rotation()), 0);
            }
        }
        // Level 2 drops to 1 and any other level drops straight to 0.
        cell->set_plate(plate == 2 ? 1 : 0);
        --hits;
    }
}

// Each matched token takes one hit; the cascade count grows once per step that finds any match.
void Field::match_step(int dt)
{
    m_elapsed += dt;
    snapshot_tokens();
    const bool found = m_token_grid.find_matches(
        [this](Token* token, int group_size) { hit_cell(token->cell(), 1, group_size); });
    if (found)
        ++m_explosions.cascade;
    settle_swaps();
    // Both flags are read before shift_board_changed. A board that has just settled is analysed,
    // and one that has just started changing turns the hint timer off with -1.
    const bool was_changed = m_board_changed_before;
    const bool changed = m_board_changed;
    if (was_changed && !changed)
        analyse();
    else if (!was_changed && changed)
        m_hint_time = -1;
    shift_board_changed();
    // A hint needs the playing state, an armed timer, the delay passed and at least one known
    // move.
    if (static_cast<int>(m_state) == k_state_playing && m_hint_time != -1 && since(m_hint_time) >= k_hint_delay &&
        !m_moves.empty())
        show_hint();
}

} // namespace vek
