/*
 * Saves and loads one player's progress through a byte stream and answers the game's questions
 * about it: quest tags, tasks, knapsack things, gold, and power-up levels and charges. write and
 * read walk the same fields in the same order, with the shell's settings right after the version,
 * so any new field must go into both at the same place. Files from version 10 onward are read, and
 * enemy health and the reserved flag are taken only from versions 11 and 12. After a read,
 * power-up levels are clamped to the game data when it exists, and fit_game_data later repairs
 * rooms, visits and things the data lacks. Charge changes are announced through m_charge_changed.
 */
#include "Game/profile/profile.h"

#include "Game/data/gamedata.h"
#include "Game/quest/quest.h"

#include "sprite/spriterandom.h"

#include "base/bstream.h"
#include "base/log.h"
#include "base/textio.h"

#include <algorithm>
#include <limits>

namespace vek {

namespace {

// The file name handed to report_assertion, together with a number, when an impossible case is
// reached.
const char k_profile_report_file[] = "Game/profile";

// Dereferences the instance without a test, so every caller needs the game data to exist, unlike
// read, which tests it.
const GameData& game_data()
{
    return *GameData::instance();
}

// Every count is checked against the bytes left before anything is sized:
// a damaged count must not reserve gigabytes.
unsigned read_count(BStream& stream, unsigned item_size)
{
    return stream.require_left(stream.read_uint(), item_size);
}

void write_strcache_set(BStream& stream, const std::set<StrCache>& values)
{
    stream.write_uint(static_cast<unsigned>(values.size()));
    for (const StrCache& value : values)
        stream.write_strcache(value);
}

void read_strcache_set(BStream& stream, std::set<StrCache>& values)
{
    // Each entry is checked as taking at least 4 bytes; repeated values collapse in the set, so it
    // can end up smaller than the count.
    const unsigned count = read_count(stream, 4);
    values.clear();
    for (unsigned i = 0; i < count; ++i)
        values.insert(stream.read_strcache());
}

} // namespace

Profile::Profile()
{
    // These run after the shell's constructor, so they replace its defaults for indices 0 to 2.
    m_audio.m_volumes[0] = 0.8f;
    m_audio.m_volumes[2] = 0.5f;
    m_audio.m_volumes[1] = 0.35f;
}

void Profile::write(BStream& stream) const
{
    // The version goes first so that read can tell which trailing fields the file holds.
    write_version(stream, k_version);
    ShellProfile::write(stream);
    write_strcache_set(stream, m_shown_talks);
    stream.write_int(static_cast<int>(m_kind));
    stream.write_bool(m_started);
    stream.write_uint(static_cast<unsigned>(m_tags.size()));
    for (const auto& [name, value] : m_tags) {
        stream.write_string(name);
        stream.write_int(value);
    }
    stream.write_int(m_room);
    stream.write_int(m_hint_charge);
    // The unfinished board is written raw after its byte count; an empty one writes nothing more.
    stream.write_uint(static_cast<unsigned>(m_saved_game.size()));
    if (!m_saved_game.empty())
        stream.write(m_saved_game.data(), static_cast<int>(m_saved_game.size()));
    stream.write_bool(m_in_location);
    stream.write_uint(static_cast<unsigned>(m_visited.size()));
    for (const auto& [location, flag] : m_visited) {
        stream.write_int(location);
        stream.write_byte(flag);
    }
    // No count is written: exactly k_powerups entries follow, so changing k_powerups changes the
    // file layout.
    for (const PowerupState& state : m_powerups) {
        stream.write_int(state.level);
        stream.write_float(state.charge);
    }
    stream.write_int(m_gold);
    write_strcache_set(stream, m_tokens);
    stream.write_uint(static_cast<unsigned>(m_things.size()));
    for (const ThingEntry& entry : m_things) {
        stream.write_strcache(entry.thing);
        stream.write_int(entry.count);
    }
    stream.write_strcache_vector(m_tasks);
    stream.write_int(m_rate);
    stream.write_int(m_player_health);
    // Enemy health and the reserved flag stay last, because files of versions 10 and 11 end before
    // them.
    stream.write_int(m_enemy_health);
    stream.write_bool(m_reserved);
}

void Profile::read(BStream& stream)
{
    const int version = read_version(stream, k_version, k_oldest_version);
    ShellProfile::read(stream);
    read_strcache_set(stream, m_shown_talks);

    const int kind = stream.read_int();
    // Only relaxed and normal are accepted; any other value is logged and becomes normal.
    if (kind == static_cast<int>(GameKind::relaxed) || kind == static_cast<int>(GameKind::normal)) {
        m_kind = static_cast<GameKind>(kind);
    } else {
        // The kind indexes the game data's tables.
        log_error() << "profile '" << name() << "': game kind " << kind << " read as normal" << t_io::endl;
        m_kind = GameKind::normal;
    }
    m_started = stream.read_bool();

    // A name's length and the value at the least.
    unsigned count = read_count(stream, 8);
    m_tags.clear();
    for (unsigned i = 0; i < count; ++i) {
        std::string tag = stream.read_string();
        // A name that repeats in the file keeps its last value.
        m_tags[tag] = stream.read_int();
    }
    m_room = stream.read_int();
    m_hint_charge = stream.read_int();

    // One byte per byte of the saved board.
    count = read_count(stream, 1);
    m_saved_game.assign(count, 0);
    if (count > 0)
        stream.read(m_saved_game.data(), static_cast<int>(count));
    m_in_location = stream.read_bool();

    // 5 bytes at the least: an int location and a byte flag.
    count = read_count(stream, 5);
    m_visited.clear();
    for (unsigned i = 0; i < count; ++i) {
        const int location = stream.read_int();
        m_visited[location] = stream.read_byte();
    }
    for (PowerupState& state : m_powerups) {
        state.level = stream.read_int();
        state.charge = stream.read_float();
    }
    m_gold = stream.read_int();
    read_strcache_set(stream, m_tokens);

    count = read_count(stream, 8);
    m_things.clear();
    // The reserve follows the bytes-left check, so a damaged count cannot size the vector beyond
    // what the stream holds.
    m_things.reserve(count);
    for (unsigned i = 0; i < count; ++i) {
        ThingEntry entry;
        entry.thing = stream.read_strcache();
        entry.count = stream.read_int();
        m_things.push_back(entry);
    }
    stream.read_strcache_vector(m_tasks);
    m_rate = stream.read_int();
    m_player_health = stream.read_int();
    // A version 10 file leaves m_enemy_health as it was; any file before 12 leaves m_reserved as
    // it was.
    if (version >= 11)
        m_enemy_health = stream.read_int();
    if (version >= 12)
        m_reserved = stream.read_bool();
    // Without game data the levels are left unclamped here.
    if (const GameData* data = GameData::instance())
        clamp_powerup_levels(*data);
}

bool Profile::clamp_powerup_levels(const GameData& data)
{
    bool changed = false;
    for (int b = 0; b < k_powerups; ++b) {
        PowerupState& state = m_powerups[static_cast<std::size_t>(b)];
        // highest is -1 when the table for this kind is empty; then only negative levels change.
        // Example: four levels give highest 3, so level 7 becomes 3 and level -2 becomes 0.
        const int highest = static_cast<int>(data.powerup_levels(b, m_kind).levels.size()) - 1;
        const int level = state.level < 0 ? 0 : (highest >= 0 && state.level > highest ? highest : state.level);
        if (level == state.level)
            continue;
        log_error() << "profile '" << name() << "': power-up " << b << " level " << state.level << " read as "
                    << level << t_io::endl;
        state.level = level;
        changed = true;
    }
    return changed;
}

bool Profile::fit_game_data(const GameData& data)
{
    bool changed = false;
    // Only a started game has a room worth checking.
    if (m_started) {
        const auto room = data.m_rooms.find(m_room);
        // The start room itself is never fitted twice, even when the game
        // data lacks it.
        if (room == data.m_rooms.end() && (m_room != Quest::start_room || m_in_location)) {
            log_error() << "profile '" << name() << "': room " << m_room << " not in the game data, read as "
                        << Quest::start_room << t_io::endl;
            m_room = Quest::start_room;
            m_in_location = false;
            changed = true;
        } else if (room != data.m_rooms.end() && m_in_location && !room->second.has_sprite()) {
            log_error() << "profile '" << name() << "': room " << m_room << " is no location, read as on the map"
                        << t_io::endl;
            m_in_location = false;
            changed = true;
        }
    }
    for (auto it = m_visited.begin(); it != m_visited.end();) {
        if (data.m_rooms.count(it->first)) {
            ++it;
            continue;
        }
        log_error() << "profile '" << name() << "': visited location " << it->first
                    << " not in the game data, forgotten" << t_io::endl;
        // erase returns the next element, so the walk goes on without skipping one.
        it = m_visited.erase(it);
        changed = true;
    }
    for (ThingEntry& entry : m_things) {
        if (entry.thing.empty() || data.m_things.count(entry.thing))
            continue;
        log_error() << "profile '" << name() << "': thing '" << entry.thing.c_str()
                    << "' not in the game data, dropped" << t_io::endl;
        // The slot is emptied in place rather than removed, so the things after it keep their
        // indices.
        entry = ThingEntry();
        changed = true;
    }
    if (clamp_powerup_levels(data))
        changed = true;
    return changed;
}

void Profile::activate()
{
    StaticProfile::activate();
}

int Profile::get_tag(const std::string& name, int default_value)
{
    // try_emplace builds no node for a name already there: pointing reads
    // tags on every move.
    return m_tags.try_emplace(name, default_value).first->second;
}

void Profile::set_tag(const std::string& name, int value)
{
    m_tags[name] = value;
}

bool Profile::has_task(const StrCache& task) const
{
    return std::find(m_tasks.begin(), m_tasks.end(), task) != m_tasks.end();
}

void Profile::add_task(const StrCache& task)
{
    // Keeps m_tasks free of duplicates.
    if (!has_task(task))
        m_tasks.push_back(task);
}

void Profile::remove_task(const StrCache& task)
{
    m_tasks.erase(std::remove(m_tasks.begin(), m_tasks.end(), task), m_tasks.end());
}

int Profile::find_thing(const StrCache& thing) const
{
    // A linear search in which the first equal entry wins.
    for (std::size_t i = 0; i < m_things.size(); ++i)
        if (m_things[i].thing == thing)
            return static_cast<int>(i);
    return -1;
}

Profile::ThingEntry& Profile::thing_slot(unsigned index)
{
    // Example: with 2 entries, index 5 grows the knapsack to 6, and slots 2 to 4 come out empty
    // and free.
    if (index >= m_things.size())
        m_things.resize(static_cast<std::size_t>(index) + 1);
    return m_things[index];
}

int Profile::thing_count(const StrCache& thing) const
{
    const int index = find_thing(thing);
    return index < 0 ? 0 : m_things[static_cast<std::size_t>(index)].count;
}

int Profile::free_thing_slot() const
{
    // A free slot holds an empty name, so this finds the first one.
    const int index = find_thing(StrCache());
    return index < 0 ? static_cast<int>(m_things.size()) : index;
}

bool Profile::has_thing(const StrCache& thing) const
{
    // The game data is looked up before the knapsack, so an unknown thing reaches that lookup even
    // when it is not held.
    const ThingData& data = game_data().thing(thing);
    const int index = find_thing(thing);
    if (index < 0)
        return false;
    // Example: with 3 components and a count of 2 this is false; with 0 components any held entry
    // counts.
    return data.components == 0 || m_things[static_cast<std::size_t>(index)].count >= data.components;
}

void Profile::add_cargo(CargoType type, int amount)
{
    if (type == CargoType::gold) {
        add_gold(amount);
        return;
    }
    if (type != CargoType::powerup) {
        report_assertion(k_profile_report_file, 149, "Invalid Cargo Type");
        return;
    }
    // Example: amount 10 and two uncharged power-ups needing 2 and 20 more: the first takes min(2,
    // 10/2) = 2, leaving 8, and the second takes min(20, 8/1) = 8.
    int n = uncharged_count();
    float remaining = static_cast<float>(amount);
    // Each gets at most an equal share of what is left and never more than
    // it needs; what one cannot take goes to those after it.
    for (int b = 0; b < k_powerups && n > 0; ++b) {
        if (!uncharged(b))
            continue;
        PowerupState& state = m_powerups[static_cast<std::size_t>(b)];
        const float add = std::min(needed_charge(b) - state.charge, remaining / static_cast<float>(n));
        state.charge += add;
        remaining -= add;
        // Emitted for each uncharged power-up that is visited, even when it receives 0.
        m_charge_changed.emit(static_cast<Powerup>(b), state.charge);
        --n;
    }
}

void Profile::add_cargo_count(int kind, int amount)
{
    // Held at the ends of int: a console command can give any amount.
    if (kind == 0)
        m_gold = static_cast<int>(std::clamp(static_cast<long long>(m_gold) + amount,
                                             static_cast<long long>(std::numeric_limits<int>::min()),
                                             static_cast<long long>(std::numeric_limits<int>::max())));
}

int Profile::cargo_count(int kind) const
{
    // Every kind other than 0 counts 0, so has_cargo_count holds for it only when the amount is 0
    // or less.
    return kind == 0 ? m_gold : 0;
}

bool Profile::has_cargo_count(int kind, int amount) const
{
    return cargo_count(kind) >= amount;
}

void Profile::take_cargo_count(int kind, int amount)
{
    // Worked out wide, as a gift is: gold and amount can each be any int.
    if (kind == 0)
        m_gold = static_cast<int>(std::clamp(static_cast<long long>(m_gold) - amount, 0LL,
                                             static_cast<long long>(std::numeric_limits<int>::max())));
}

void Profile::add_gold(int amount)
{
    add_cargo_count(0, amount);
}

void Profile::spend_gold(int amount)
{
    take_cargo_count(0, amount);
}

bool Profile::has_gold(int amount) const
{
    return has_cargo_count(0, amount);
}

bool Profile::has_powerup(int powerup) const
{
    // at() throws std::out_of_range for a power-up outside 0 to k_powerups - 1.
    return m_powerups.at(static_cast<std::size_t>(powerup)).level > 0;
}

const PowerupLevelData& Profile::powerup_level_data(int powerup) const
{
    // The current level indexes this power-up's level table; level 0, not owned, is looked up too.
    return game_data().powerup_levels(powerup).level(m_powerups.at(static_cast<std::size_t>(powerup)).level);
}

float Profile::needed_charge(int powerup) const
{
    return static_cast<float>(powerup_level_data(powerup).param1);
}

bool Profile::powerup_charged(int powerup) const
{
    const PowerupState& state = m_powerups.at(static_cast<std::size_t>(powerup));
    return state.level >= 1 && state.charge >= needed_charge(powerup);
}

bool Profile::uncharged(int powerup) const
{
    // Unchecked indexing, reached only from loops over 0 to k_powerups - 1.
    return m_powerups[static_cast<std::size_t>(powerup)].level >= 1 && !powerup_charged(powerup);
}

int Profile::uncharged_count() const
{
    int n = 0;
    for (int b = 0; b < k_powerups; ++b)
        if (uncharged(b))
            ++n;
    return n;
}

void Profile::clear_powerup_charge(int powerup)
{
    m_powerups.at(static_cast<std::size_t>(powerup)).charge = 0.0f;
    m_charge_changed.emit(static_cast<Powerup>(powerup), 0.0f);
}

void Profile::add_powerup_charge(Powerup powerup, int amount)
{
    PowerupState& state = m_powerups.at(static_cast<std::size_t>(powerup));
    // Example: needing 10 with charge 7, adding 5 gives 10 and adding -9 gives 0; the signal fires
    // only when the charge moves.
    const float charge =
        std::max(0.0f, std::min(needed_charge(static_cast<int>(powerup)), state.charge + static_cast<float>(amount)));
    if (charge == state.charge)
        return;
    state.charge = charge;
    m_charge_changed.emit(powerup, charge);
}

int Profile::random_uncharged_powerup() const
{
    const int n = uncharged_count();
    if (n <= 0)
        return -1;
    // For a random value from 0 to 32767 this gives k from 1 to n. Example: n = 3 and 20000 give
    // 60000 / 32768 + 1 = 2, the second uncharged power-up.
    int k = n * sprite_random() / 32768 + 1;
    for (int b = 0; b < k_powerups; ++b)
        if (uncharged(b) && --k == 0)
            return b;
    report_assertion(k_profile_report_file, 196, "Unreachable point reached.");
    return -1;
}

const KindData& Profile::kind() const
{
    return game_data().kind(static_cast<int>(m_kind));
}

void Profile::new_game()
{
    // clear_progress resets m_started, which is set again just below.
    if (m_started)
        clear_progress();
    m_started = true;
    m_hint_charge = Quest::max_hint_charge;
    m_visited.clear();
    m_room = Quest::start_room;
    // The quest is reset through the global game data, so it must exist here.
    GameData::instance()->quest().reset();
    m_in_location = false;
    // kind() reads m_kind, so the difficulty must be chosen before a new game starts.
    const KindData& data = kind();
    m_rate = data.initial_rate;
    m_enemy_health = data.initial_health;
    m_player_health = 100;
    m_tokens.clear();
    // The starting set of token kinds, filled into the set that was emptied just above.
    for (const char* token : {"grass", "ice", "rock", "bone", "flyagaric", "coin", "attack", "spade"})
        m_tokens.insert(StrCache(token));
}

void Profile::clear_progress()
{
    // Room, hint charge, visits, kind, rate and health stay as they are; new_game sets these
    // itself.
    m_powerups.fill(PowerupState());
    m_gold = 0;
    m_tokens.clear();
    m_things.clear();
    m_saved_game.clear();
    m_shown_talks.clear();
    m_tasks.clear();
    m_tags.clear();
    m_started = false;
}

} // namespace vek
