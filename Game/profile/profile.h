// One player's saved game: the engine's settings of the player and the
// game's progress (quest tags, rooms, knapsack, tasks, gold, power-ups and
// their charges, token kinds, talks shown, difficulty, an unfinished board).
// The whole game works on the current one.
#pragma once

#include "Game/data/gametypes.h"

#include "UI/shellprofile.h"

#include "base/signal.h"
#include "base/strcache.h"

#include <array>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace vek {

class GameData;
struct KindData;
struct PowerupLevelData;

class Profile : public StaticProfile<Profile, ShellProfile> {
public:
    // The power-ups a player can own, hammer to frog.
    static constexpr int k_powerups = 6;
    // The version written; 10 and 11 lack the later fields.
    static constexpr int k_version = 12;
    static constexpr int k_oldest_version = 10;

    struct PowerupState {
        // 0: not owned.
        int level = 0;
        float charge = 0.0f;
    };
    struct ThingEntry {
        // Empty: a free slot.
        StrCache thing;
        int count = 0;
    };

    // The shell's defaults, with the effects, music and ambient groups at
    // the game's own volumes.
    Profile();

    void write(BStream& stream) const override;
    // Containers are emptied before their entries; fields an older version
    // lacks keep what they held.
    void read(BStream& stream) override;
    // The shell's settings first, then this becomes the current profile.
    void activate() override;

    // What names game data the data lacks is read as a new game would hold
    // it, each change logged: a room of a started game as the start room,
    // outside any location (also a room that is no location while inside
    // one); a visited location forgotten; a thing's slot freed; a power-up
    // level beyond its table as the highest, below 0 as not owned. A file
    // saved when the game data differed, or damaged in one field, must
    // still play. True when anything changed.
    bool fit_game_data(const GameData& data);

    // An absent tag is inserted with the default.
    int get_tag(const std::string& name, int default_value);
    void set_tag(const std::string& name, int value);

    bool has_task(const StrCache& task) const;
    void add_task(const StrCache& task);
    void remove_task(const StrCache& task);

    // -1 when absent.
    int find_thing(const StrCache& thing) const;
    // Grows the knapsack with free slots up to the index.
    ThingEntry& thing_slot(unsigned index);
    int thing_count(const StrCache& thing) const;
    // The number of entries when none is free.
    int free_thing_slot() const;
    // A thing of several components counts once all are held; a thing the
    // game data lacks throws its error.
    bool has_thing(const StrCache& thing) const;

    void add_cargo(CargoType type, int amount);
    // Only kind 0 (gold) has a counter: other kinds are ignored and count 0.
    void add_cargo_count(int kind, int amount);
    int cargo_count(int kind) const;
    bool has_cargo_count(int kind, int amount) const;
    // Never below 0; a negative amount adds, up to the end of int.
    void take_cargo_count(int kind, int amount);
    void add_gold(int amount);
    void spend_gold(int amount);
    bool has_gold(int amount) const;

    bool has_powerup(int powerup) const;
    const PowerupLevelData& powerup_level_data(int powerup) const;
    bool powerup_charged(int powerup) const;
    void clear_powerup_charge(int powerup);
    // Clamped to 0 .. the charge needed; tells only of a change.
    void add_powerup_charge(Powerup powerup, int amount);
    // Among the owned power-ups not charged; -1 when there is none.
    int random_uncharged_powerup() const;

    bool is_game_started() const { return m_started; }
    const KindData& kind() const;
    // Clears the progress of a game already started first.
    void new_game();
    // The progress only: kind, room, hint, visits, difficulty and settings stay.
    void clear_progress();

    std::set<StrCache> m_shown_talks;
    GameKind m_kind = GameKind::normal;
    bool m_started = false;
    std::map<std::string, int> m_tags;
    // Set by the first new game.
    int m_room = 0;
    bool m_in_location = false;
    int m_hint_charge = 0;
    int m_rate = 100;
    int m_enemy_health = 100;
    int m_player_health = 100;
    std::vector<std::uint8_t> m_saved_game;
    std::map<int, std::uint8_t> m_visited;
    std::array<PowerupState, k_powerups> m_powerups{};
    int m_gold = 0;
    std::set<StrCache> m_tokens;
    std::vector<ThingEntry> m_things;
    std::vector<StrCache> m_tasks;
    bool m_reserved = false;
    // A copy starts without connections.
    Signal<void(Powerup, float)> m_charge_changed;
    Signal<void(Powerup, int)> m_level_changed;

private:
    // The charge needed at the power-up's current level.
    float needed_charge(int powerup) const;
    bool uncharged(int powerup) const;
    int uncharged_count() const;
    // A level the tables lack reads as their highest, one below 0 as not
    // owned; true when one changed.
    bool clamp_powerup_levels(const GameData& data);
};

} // namespace vek
