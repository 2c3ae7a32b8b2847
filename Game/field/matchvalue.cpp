// The worth of destroying one token, which the trial swaps of the match
// finder add up. The part that needs the Trail head comes with it.
#include "Game/field/field.h"

#include "Game/pieces/cargo.h"
#include "Game/pieces/cell.h"
#include "Game/pieces/token.h"

#include <algorithm>
#include <climits>

namespace vek {

namespace {

constexpr int k_normal_base = 3000;
constexpr int k_normal_no_ice = 1000;
constexpr int k_normal_no_plate = 2000;
constexpr int k_gloomy_neighbour = 500;
// Clearing under a block brings it down.
constexpr int k_under_block = 5000;
constexpr int k_matchvalue_fight_long_match = 4;
constexpr int k_fight_value = 3;
constexpr int k_trail_ice = 1000;

} // namespace

int Field::cell_worth(const Vector2<int>& at, const Cell& cell, bool under_block) const
{
    switch (m_rules) {
    case GameRules::fight:
        return 0;
    case GameRules::trail:
        return cell.ice() != 0 ? k_trail_ice : 0;
    case GameRules::normal: {
        int value = k_normal_base;
        if (cell.ice() == 0)
            value -= k_normal_no_ice;
        if (cell.plate() == 0)
            value -= k_normal_no_plate;
        static const Vector2<int> sides[4] = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}};
        for (const Vector2<int>& side : sides) {
            const Cell* neighbour = cell_at(at + side);
            if (neighbour && neighbour->gloom())
                value += k_gloomy_neighbour;
        }
        return under_block ? value + k_under_block : value;
    }
    }
    return 0;
}

long long Field::token_worth(const Token& token) const
{
    // What the token would do to a fighter; a skin may give any count.
    if (m_rules != GameRules::fight)
        return 0;
    if (const auto* cargo = dynamic_cast<const Cargo*>(&token)) {
        const CargoType type = cargo->type();
        if (type == CargoType::attack || type == CargoType::heal || type == CargoType::mana)
            return cargo->count();
    }
    return 0;
}

int Field::match_value(const Vector2<int>& at, int match_length, Token* token) const
{
    const Cell* cell = cell_at(at);
    if (!cell)
        return 0;
    if (!token)
        token = cell->token();
    if (!token || !token->is_breakable())
        return 0;
    bool under_block = false;
    if (m_rules == GameRules::normal) {
        for (Vector2<int> p = at - m_gravity; const Cell* above = cell_at(p); p -= m_gravity) {
            const Token* piece = above->token();
            if (piece && piece->is_block()) {
                under_block = true;
                break;
            }
        }
    }
    // The extra move of a long match in a fight.
    const int long_bonus =
        m_rules == GameRules::fight && match_length >= k_matchvalue_fight_long_match ? k_fight_value : 0;
    return static_cast<int>(
        std::min<long long>(INT_MAX, static_cast<long long>(cell_worth(at, *cell, under_block)) + long_bonus +
                                         token_worth(*token)));
}

void Field::fill_worth(const Rect<int>& active, TokenGrid::Worth& worth)
{
    const std::size_t entries = static_cast<std::size_t>(active.width) * static_cast<std::size_t>(active.height);
    worth.at.assign(entries, -1);
    worth.token.assign(entries, -1);
    worth.long_match = m_rules == GameRules::fight ? k_matchvalue_fight_long_match : INT_MAX;
    worth.long_bonus = m_rules == GameRules::fight ? k_fight_value : 0;
    // Whether a block stands on each cell or up the gravity from it,
    // through cells of the map: 0 not known yet, 1 no, 2 yes.
    m_block_up.assign(static_cast<std::size_t>(m_cells.width) * static_cast<std::size_t>(m_cells.height), 0);
    const auto block_up = [this](Vector2<int> p) {
        // Walks up to a cell already known, a block or the map's end, then
        // marks the cells walked with what it found.
        const Vector2<int> from = p;
        char found = 1;
        for (const Cell* cell; (cell = cell_at(p)) != nullptr; p -= m_gravity) {
            const char known = m_block_up[static_cast<std::size_t>(p.y * m_cells.width + p.x)];
            if (known != 0) {
                found = known;
                break;
            }
            const Token* piece = cell->token();
            if (piece && piece->is_block()) {
                found = 2;
                break;
            }
            if (m_gravity == Vector2<int>(0, 0))
                break;
        }
        for (Vector2<int> q = from; !(q == p) && cell_at(q); q -= m_gravity)
            m_block_up[static_cast<std::size_t>(q.y * m_cells.width + q.x)] = found;
        return found == 2;
    };
    std::size_t i = 0;
    for (int j = 0; j < active.height; ++j) {
        for (int k = 0; k < active.width; ++k, ++i) {
            const Cell* home = cell_at(Vector2<int>(active.x + k, active.y + j));
            const Token* token = home ? home->token() : nullptr;
            if (!token)
                continue;
            if (token->is_breakable() && token->field())
                worth.token[i] = token_worth(*token);
            // A token is worth what its own cell gives; a swapped one is
            // scored on the other's cell.
            const Vector2<int>& at = token->cell();
            if (const Cell* cell = cell_at(at)) {
                const bool under_block = m_rules == GameRules::normal && block_up(at - m_gravity);
                worth.at[i] = cell_worth(at, *cell, under_block);
            }
        }
    }
}

} // namespace vek
