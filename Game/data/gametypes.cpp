// Registers the game's enums, declares "dataweight" and queues the game's
// skin documents, all from static initialisers in this order. Skins, map
// files and profiles store these words and values: they must not change.
#include "Game/data/gametypes.h"

#include "skin/skin.h"

#include "mainframe/config.h"

#include "base/log.h"
#include "base/textio.h"
#include "base/typedesc.h"

namespace vek {

// Defaults to "fullweight", and "lightweight" and "fullweight" are its two options.
const ConfigVar config_dataweight("dataweight", "fullweight");
const ConfigOption config_dataweight_lightweight(config_dataweight, "lightweight");
const ConfigOption config_dataweight_fullweight(config_dataweight, "fullweight");

namespace {

using rtti::register_enum;

// The field's own document first, then the game's, in the order their
// sections build on one another.
const char* const k_documents[] = {
    "game/field.sdt",
    "skin/game/controls.sdt",
    "skin/game/game.sdt",
    "skin/game/dialogs.sdt",
    "skin/game/panels.sdt",
    "skin/game/items.sdt",
    "skin/game/effects.sdt",
    "skin/game/talks.sdt",
    "skin/game/missions.sdt",
    "skin/game/frames.sdt",
    "skin/game/playframe.sdt",
    "skin/game/gameframe.sdt",
    "skin/game/cursors.sdt",
    "skin/game/mapframe.sdt",
    "skin/game/locationframe.sdt",
    "skin/game/things.sdt",
    "skin/game/tasks.sdt",
    "skin/game/sounds.sdt",
};

struct Documents {
    Documents()
    {
        // Each document is queued in the array's order to the game's skin init slot.
        for (const char* document : k_documents)
            register_skin_init(SkinInitSlot::game, skin_attach_deferred(document));
    }
};
// A namespace-scope object, so the documents are queued during static initialisation.
const Documents s_documents;

struct GametypesRegistration {
    GametypesRegistration()
    {
        // Only the fail (4) and win (5) states have words.
        register_enum<GameState>({{4, "fail"}, {5, "win"}});
        register_enum<GameRules>({{0, "normal"}, {1, "trail"}, {2, "fight"}});
        // These numbers index m_kinds and are tested by powerup_levels, which swaps the clock for
        // relaxed (0).
        register_enum<GameKind>({{0, "relaxed"}, {1, "normal"}});
        // The numbers are the indexes of m_powerups and must stay below k_powerup_count.
        register_enum<Powerup>({{0, "hammer"},
                                {1, "clock"},
                                {2, "bomb"},
                                {3, "nippers"},
                                {4, "shocker"},
                                {5, "frog"},
                                {6, "relax_clock"}});
        // "none" has -1, outside the zero-based kinds.
        register_enum<CargoType>({{-1, "none"}, {0, "gold"}, {1, "powerup"}, {2, "attack"}, {3, "heal"}, {4, "mana"}});
        // "none" (-1) has no slot; read_spells throws for it.
        register_enum<SpellType>({{-1, "none"}, {0, "aura"}});
    }
};
const GametypesRegistration s_gametypes_registration;

template <class E>
TStream& read_word(TStream& stream, E& value)
{
    // Starts from the value already held and writes back the number read_enum leaves.
    int number = static_cast<int>(value);
    rtti::forms::read_enum(stream, type_of<E>(), number);
    value = static_cast<E>(number);
    return stream;
}

template <class E>
TStream& write_word(TStream& stream, E value)
{
    rtti::forms::write_enum(stream, type_of<E>(), static_cast<int>(value));
    return stream;
}

// Right, down, left, up: y grows down the screen.
constexpr Vector2<int> k_directions[4] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
constexpr float k_gametypes_quarter_turn = 1.5707964f;

int gametypes_sign(int n)
{
    return (n > 0) - (n < 0);
}

} // namespace

TStream& operator>>(TStream& stream, GameState& value) { return read_word(stream, value); }
TStream& operator<<(TStream& stream, GameState value) { return write_word(stream, value); }
TStream& operator>>(TStream& stream, GameRules& value) { return read_word(stream, value); }
TStream& operator<<(TStream& stream, GameRules value) { return write_word(stream, value); }
TStream& operator>>(TStream& stream, GameKind& value) { return read_word(stream, value); }
TStream& operator<<(TStream& stream, GameKind value) { return write_word(stream, value); }
TStream& operator>>(TStream& stream, Powerup& value) { return read_word(stream, value); }
TStream& operator<<(TStream& stream, Powerup value) { return write_word(stream, value); }
TStream& read_cargo_type_text(TStream& stream, CargoType& value) { return read_word(stream, value); }
TStream& operator<<(TStream& stream, CargoType value) { return write_word(stream, value); }
TStream& read_spell_type_text(TStream& stream, SpellType& value) { return read_word(stream, value); }
TStream& operator<<(TStream& stream, SpellType value) { return write_word(stream, value); }

Vector2<int> direction_vector(int index)
{
    // C++ % keeps the sign, so -1 % 4 is -1, lifted to 3 (up); 5 reduces to 1 (down).
    int reduced = index % 4;
    if (reduced < 0)
        reduced += 4;
    return k_directions[reduced];
}

float direction_angle(int index)
{
    // No wrap: index 4 gives four times the constant, not zero.
    return static_cast<float>(index) * k_gametypes_quarter_turn;
}

int direction_of(const Vector2<int>& v)
{
    // Reduces the vector to a unit step: (3, 0) becomes (1, 0), direction 0; a diagonal such as
    // (2, -5) or a zero vector matches none.
    const Vector2<int> signs(gametypes_sign(v.x), gametypes_sign(v.y));
    for (int i = 0; i < 4; ++i)
        if (k_directions[i] == signs)
            return i;
    // Callers go on with direction 0; the log keeps the trace.
    report_assertion("Game/types", 60, "Invalid vector.");
    return 0;
}

void game_types_anchor() {}

} // namespace vek
