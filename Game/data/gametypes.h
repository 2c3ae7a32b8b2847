// The vocabulary every game unit shares: the game's enums, known to the type
// registry by name, the four grid directions, the "dataweight" option and
// the game's skin documents, queued for the skin service's start.
#pragma once

#include "Math/vector2.h"

namespace vek {

class TStream;
class ConfigVar;
class ConfigOption;

// The state of a match-3 field; only the ends of a game have words.
enum class GameState : int { fail = 4, win = 5 };
// The rules of a match-3 game, stored in its map file.
enum class GameRules : int { normal = 0, trail = 1, fight = 2 };
// The game mode of a player profile.
enum class GameKind : int { relaxed = 0, normal = 1 };
enum class Powerup : int { hammer = 0, clock = 1, bomb = 2, nippers = 3, shocker = 4, frog = 5, relax_clock = 6 };
// What a cargo token gives when it is collected.
enum class CargoType : int { none = -1, gold = 0, powerup = 1, attack = 2, heal = 3, mana = 4 };
enum class SpellType : int { none = -1, aura = 0 };

constexpr int k_powerup_count = 7;

// Their type keys are the engine's type_of<GameState>() and so on.

// A word, or the content of a quoted string, read as the enum's value; the
// writers write the value's word without quotes.
TStream& operator>>(TStream& stream, GameState& value);
TStream& operator<<(TStream& stream, GameState value);
TStream& operator>>(TStream& stream, GameRules& value);
TStream& operator<<(TStream& stream, GameRules value);
TStream& operator>>(TStream& stream, GameKind& value);
TStream& operator<<(TStream& stream, GameKind value);
TStream& operator>>(TStream& stream, Powerup& value);
TStream& operator<<(TStream& stream, Powerup value);
TStream& read_cargo_type_text(TStream& stream, CargoType& value);
TStream& operator<<(TStream& stream, CargoType value);
TStream& read_spell_type_text(TStream& stream, SpellType& value);
TStream& operator<<(TStream& stream, SpellType value);

// Directions: 0 right (1, 0), 1 down (0, 1), 2 left (-1, 0), 3 up (0, -1);
// any index is taken modulo 4.
Vector2<int> direction_vector(int index);
// index times pi/2 in single precision; the index is not reduced.
float direction_angle(int index);
// The direction whose vector has the signs of v; a diagonal or (0, 0) is
// reported and gives 0.
int direction_of(const Vector2<int>& v);

// "dataweight": "fullweight" (the default) or "lightweight".
extern const ConfigVar config_dataweight;
extern const ConfigOption config_dataweight_lightweight;
extern const ConfigOption config_dataweight_fullweight;

// Keeps this unit, and so its registrations, in every program that links a
// game unit; does nothing.
void game_types_anchor();

namespace detail {
// Every unit that includes this header calls the anchor while it initialises.
struct GameTypesAnchor {
    GameTypesAnchor() { game_types_anchor(); }
};
static const GameTypesAnchor s_game_types_anchor;
} // namespace detail

} // namespace vek
