// The worth of destroying one token, which the trial swaps of the match
// finder add up. The part that needs the Trail head comes with it.
#include "Game/field/field.h"

#include "Game/pieces/block.h"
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

int Field::match_value(const Vector2<int>& at, int match_length, Token* token) const
{
    const Cell* cell = cell_at(at);
    if (!cell)
        return 0;
    if (!token)
        token = cell->token();
    if (!token || !token->is_breakable())
        return 0;
    switch (m_rules) {
    case GameRules::fight: {
        // The extra move, and what the token would do to a fighter.
        int value = match_length < k_matchvalue_fight_long_match ? 0 : k_fight_value;
        if (const auto* cargo = dynamic_cast<const Cargo*>(token)) {
            const CargoType type = cargo->type();
            if (type == CargoType::attack || type == CargoType::heal || type == CargoType::mana)
                // A skin may give any count.
                value = static_cast<int>(std::min<long long>(INT_MAX, static_cast<long long>(value) + cargo->count()));
        }
        return value;
    }
    case GameRules::trail:
        return cell->ice() != 0 ? k_trail_ice : 0;
    case GameRules::normal: {
        int value = k_normal_base;
        if (cell->ice() == 0)
            value -= k_normal_no_ice;
        if (cell->plate() == 0)
            value -= k_normal_no_plate;
        for (int direction = 0; direction < 4; ++direction) {
            const Cell* neighbour = cell_at(at + direction_vector(direction));
            if (neighbour && neighbour->gloom())
                value += k_gloomy_neighbour;
        }
        for (Vector2<int> p = at - m_gravity; const Cell* above = cell_at(p); p -= m_gravity) {
            if (dynamic_cast<const Block*>(above->token())) {
                value += k_under_block;
                break;
            }
        }
        return value;
    }
    }
    return 0;
}

} // namespace vek
