// The player profile over the game data of tests/data/game/gamedata.sdt:
// its binary record (the bytes of a new one, older versions, damaged
// records), the charge given to the power-ups, and what a new game and a
// cleared progress touch.
#include "../gamedatafixture.h"

#include "Game/profile/profile.h"

#include "Game/data/gamedata.h"

#include "sprite/spriterandom.h"

#include "base/bstream.h"
#include "base/exceptions.h"
#include "base/membuffer.h"

#include "../../engine/base/binaryform.h"
#include "../../engine/base/logcapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <limits>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace vek {
namespace {

// The bomb, which the fixture lacks: level 1 needs 100.
const char k_bomb[] = R"(bomb
{
  hint ""
  level0 <level> { param1 0 param2 0 param3 0 sprite "" effect "" back "" }
  level1 <level> { param1 100 param2 0 param3 0 sprite "" effect "" back "" }
})";

std::vector<char> profile_bytes_of(const std::string& text)
{
    return std::vector<char>(text.begin(), text.end());
}

// Builds the four bytes of `value` lowest byte first, the order the record uses for its 32-bit
// fields; 100 gives 0x64 0 0 0, and 1u << 20 gives 0 0 0x10 0.
std::string le32(unsigned value)
{
    std::string out;
    for (int i = 0; i < 4; ++i)
        out += static_cast<char>((value >> (8 * i)) & 0xff);
    return out;
}

// The error's message, or empty when the read went through.
std::string load(Profile& profile, const std::vector<char>& bytes)
{
    // Any Exception from the read is turned into its message, so a test can compare against "" for
    // a read that went through, or search for a phrase in a refused one.
    try {
        testing::read_binary(profile, bytes);
    } catch (const Exception& error) {
        return error.what();
    }
    return {};
}

// The qualified call runs the ShellProfile base's write alone, bypassing Profile's own, so its
// size is where Profile's fields begin in a record after the version byte.
std::vector<char> shell_form(const Profile& profile)
{
    MemBuffer buffer(Buffer::CREATE | Buffer::WRITE);
    BStream stream(&buffer);
    profile.ShellProfile::write(stream);
    return std::vector<char>(buffer.data(), buffer.data() + buffer.size());
}

// Substring match on each captured log line, stopping at the first hit; no lines gives false.
bool contains(const std::vector<std::string>& lines, const std::string& text)
{
    for (const std::string& line : lines)
        if (line.find(text) != std::string::npos)
            return true;
    return false;
}

// The texts are sorted so the result depends only on the names and not on how the set orders
// StrCache values; {"intro", "grass"} gives "grass intro ".
std::string strcache_set_text(const std::set<StrCache>& values)
{
    std::vector<std::string> texts;
    for (const StrCache& value : values)
        texts.push_back(value.c_str());
    std::sort(texts.begin(), texts.end());
    std::string out;
    for (const std::string& text : texts)
        out += text + " ";
    return out;
}

// Every field as text, by name, to see which ones an operation touched.
std::vector<std::pair<std::string, std::string>> fields_of(const Profile& p)
{
    // Containers are flattened in their own iteration order, tags by key and visited by location,
    // so two profiles with equal contents give equal text.
    std::string tags, visited, powerups, things, tasks;
    for (const auto& [name, value] : p.m_tags)
        tags += name + "=" + std::to_string(value) + " ";
    for (const auto& [location, flag] : p.m_visited)
        visited += std::to_string(location) + "=" + std::to_string(flag) + " ";
    for (const Profile::PowerupState& state : p.m_powerups)
        powerups += std::to_string(state.level) + "/" + std::to_string(state.charge) + " ";
    for (const Profile::ThingEntry& entry : p.m_things)
        things += std::string(entry.thing.c_str()) + "=" + std::to_string(entry.count) + " ";
    for (const StrCache& task : p.m_tasks)
        tasks += std::string(task.c_str()) + " ";
    // The order of this list is fixed, and the last test compares two results entry by entry on
    // the same index. Audio volumes are not listed and are compared on their own where needed.
    return {
        {"shown_talks", strcache_set_text(p.m_shown_talks)},
        {"kind", std::to_string(static_cast<int>(p.m_kind))},
        {"started", std::to_string(p.m_started)},
        {"tags", tags},
        {"room", std::to_string(p.m_room)},
        {"in_location", std::to_string(p.m_in_location)},
        {"hint_charge", std::to_string(p.m_hint_charge)},
        {"rate", std::to_string(p.m_rate)},
        {"enemy_health", std::to_string(p.m_enemy_health)},
        {"player_health", std::to_string(p.m_player_health)},
        {"saved_game", std::string(p.m_saved_game.begin(), p.m_saved_game.end())},
        {"visited", visited},
        {"powerups", powerups},
        {"gold", std::to_string(p.m_gold)},
        {"tokens", strcache_set_text(p.m_tokens)},
        {"things", things},
        {"tasks", tasks},
        {"reserved", std::to_string(p.m_reserved)},
        {"name", p.name()},
        {"fullscreen", std::to_string(p.m_window.m_fullscreen)},
    };
}

// Nothing left at a default: every field differs from a new profile's.
Profile full_profile()
{
    Profile p;
    p.set_name("Ann");
    p.m_window.m_fullscreen = 0;
    p.m_shown_talks = {StrCache("intro"), StrCache("grass")};
    p.m_kind = GameKind::relaxed;
    p.m_started = true;
    p.m_tags = {{"area.b", -3}, {"area.a", 7}};
    p.m_room = 12;
    p.m_in_location = true;
    p.m_hint_charge = 1234;
    p.m_rate = 140;
    p.m_enemy_health = 55;
    p.m_player_health = 77;
    p.m_saved_game = {'b', 'o', 'a', 'r', 'd'};
    p.m_visited = {{8, 1}, {3, 0}};
    p.m_powerups[0] = {1, 12.5f};
    p.m_powerups[5] = {2, 3.0f};
    p.m_gold = 450;
    p.m_tokens = {StrCache("grass"), StrCache("ice")};
    // The middle entry is an empty slot with count 0, so the record also carries a slot that holds
    // no thing.
    p.m_things = {{StrCache("key"), 1}, {StrCache(), 0}, {StrCache("map_piece"), 2}};
    p.m_tasks = {StrCache("find_key"), StrCache("intro")};
    p.m_reserved = true;
    return p;
}

// The game data over the fixture with a bomb, and the sprite draws back on
// the C library after each test.
class ProfileTest : public testing::GameDataFixture {
protected:
    // The bomb text goes into the skin before GameData::create so the created data holds the
    // bomb's two levels alongside the fixture's power-ups.
    ProfileTest()
    {
        m_skin.add_text(SkinPath("powerups"), k_bomb);
        GameData::create();
    }
    // The sprite random source is reset so a source set by one test does not carry into the next.
    ~ProfileTest() override { set_sprite_random_source({}); }
};

// Charges told through the signal, as "powerup=charge".
struct ChargeLog {
    explicit ChargeLog(Profile& profile)
    {
        // The listener is connected with this object as its second argument. Each charge reported
        // is recorded in the form "0=40.000000", using std::to_string of the float.
        profile.m_charge_changed.connect(
            [this](Powerup powerup, float charge) {
                told.push_back(std::to_string(static_cast<int>(powerup)) + "=" + std::to_string(charge));
            },
            this);
    }
    std::vector<std::string> told;
};

TEST_F(ProfileTest, ANewProfileHasTheGamesVolumesAndWritesItsDefaults)
{
    Profile profile;
    profile.set_name("Ann");
    const std::map<int, float> volumes{{0, 0.8f}, {1, 0.35f}, {2, 0.5f}};
    EXPECT_EQ(profile.m_audio.m_volumes, volumes);

    const std::string zero = le32(0);
    const std::string hundred = le32(100);
    // A record is the version byte 12 (0x0c), then the shell part, then Profile's fields in the
    // order listed below.
    std::string expected(1, '\x0c');
    const std::vector<char> shell = shell_form(profile);
    expected.append(shell.begin(), shell.end());
    // This is the written order, which differs from the order fields_of uses: hint charge comes
    // before saved game and in location, and health comes last. Empty containers are a zero count,
    // bools one byte, and the kind four bytes. The six power-ups take 48 zero bytes, eight each.
    // Rate and both healths default to 100.
    const std::pair<const char*, std::string> fields[] = {
        {"shown talks", zero},
        {"kind", le32(1)},
        {"started", std::string(1, '\0')},
        {"tags", zero},
        {"room", zero},
        {"hint charge", zero},
        {"saved game", zero},
        {"in location", std::string(1, '\0')},
        {"visited", zero},
        {"power-ups", std::string(48, '\0')},
        {"gold", zero},
        {"tokens", zero},
        {"things", zero},
        {"tasks", zero},
        {"rate", hundred},
        {"player health", hundred},
        {"enemy health", hundred},
        {"reserved", std::string(1, '\0')},
    };
    for (const auto& field : fields)
        expected += field.second;
    EXPECT_EQ(testing::binary_form(profile), profile_bytes_of(expected));
}

TEST_F(ProfileTest, TwoProfilesInOneStreamShareTheirNamesAndReadBackWhole)
{
    Profile first = full_profile();
    Profile second = full_profile();
    second.set_name("Bob");
    second.m_tags["area.c"] = 1;

    // The stream lives only inside the block, so it is gone before the buffer's bytes are copied
    // out.
    MemBuffer buffer(Buffer::CREATE | Buffer::WRITE);
    {
        BStream stream(&buffer);
        first.write(stream);
        second.write(stream);
    }
    const std::vector<char> bytes(buffer.data(), buffer.data() + buffer.size());
    // The names interned by the first are ids alone in the second.
    const std::size_t alone = testing::binary_form(second).size();
    // Bytes after the first record are all the second's, so the difference is its size when
    // written after the first.
    EXPECT_LT(bytes.size() - testing::binary_form(first).size(), alone);

    Profile first_back, second_back;
    // Both are read through one stream in the order they were written, so ids in the second refer
    // to names the first introduced.
    MemBuffer in(Buffer::READ, bytes.data(), static_cast<int>(bytes.size()));
    {
        BStream stream(&in);
        first_back.read(stream);
        second_back.read(stream);
    }
    EXPECT_EQ(fields_of(first_back), fields_of(first));
    EXPECT_EQ(fields_of(second_back), fields_of(second));
    // Volumes are checked apart because fields_of leaves audio out.
    EXPECT_EQ(second_back.m_audio.m_volumes, second.m_audio.m_volumes);

    // Containers are emptied first: a profile read over a full one holds
    // only what the record names.
    Profile over = full_profile();
    over.m_tags["stale"] = 1;
    over.m_things.push_back({StrCache("stale"), 1});
    EXPECT_EQ(load(over, testing::binary_form(Profile())), "");
    EXPECT_EQ(fields_of(over), fields_of(Profile()));
}

TEST_F(ProfileTest, OlderVersionsLeaveTheLaterFieldsAsTheyWere)
{
    const Profile full = full_profile();
    // The record ends with enemy health (4 bytes) and then reserved (1 byte). Version 10 is cut 5
    // bytes and lacks both. Version 11 is cut 1 byte and lacks only reserved. Version 12 is whole.
    const std::vector<char> bytes = testing::binary_form(full);
    const struct {
        char version;
        std::size_t cut;
        int enemy_health;
        bool reserved;
    } cases[] = {
        {10, 5, 100, false},
        {11, 1, 55, false},
        {12, 0, 55, true},
    };
    for (const auto& c : cases) {
        // Fields absent from an older version stay at a new profile's values: enemy health 100 and
        // reserved false. Player health is read in all three versions and stays 77.
        std::vector<char> record(bytes.begin(), bytes.end() - static_cast<std::ptrdiff_t>(c.cut));
        record[0] = c.version;
        Profile back;
        EXPECT_EQ(load(back, record), "") << int(c.version);
        EXPECT_EQ(back.m_enemy_health, c.enemy_health) << int(c.version);
        EXPECT_EQ(back.m_reserved, c.reserved) << int(c.version);
        EXPECT_EQ(back.m_player_health, 77) << int(c.version);
    }
    // The versions on either side of the supported range, 9 and 13, are refused by name even
    // though the rest of the record is whole.
    for (char version : {9, 13}) {
        std::vector<char> record = bytes;
        record[0] = version;
        Profile back;
        EXPECT_NE(load(back, record).find("unsupported version"), std::string::npos) << int(version);
    }
}

TEST_F(ProfileTest, DamagedRecordsFailBeforeAnythingIsSized)
{
    const std::vector<char> bytes = testing::binary_form(full_profile());
    // Every proper prefix, including the empty one, must fail with a buffer-end error rather than
    // read garbage or succeed.
    for (std::size_t length = 0; length < bytes.size(); ++length) {
        Profile back;
        EXPECT_NE(load(back, std::vector<char>(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(length)))
                      .find("unexpected end of buffer"),
                  std::string::npos)
            << "cut at " << length;
    }

    // The counts of a new profile's record, each made far larger than the
    // record in turn: refused before a container is sized to it.
    const std::size_t shell = 1 + shell_form(Profile()).size();
    // Each offset follows from the written layout. Shown talks sit at 0. Tags are at 9, after
    // shown talks (4), kind (4) and started (1). Saved game is at 21, after tags, room and hint
    // charge. Visited is at 26, after in location. Tokens are at 82, after visited (4), power-ups
    // (48) and gold (4). Things follow at 86 and tasks at 90.
    const struct {
        const char* field;
        std::size_t offset;
    } counts[] = {
        {"shown talks", shell}, {"tags", shell + 9},    {"saved game", shell + 21},
        {"visited", shell + 26}, {"tokens", shell + 82}, {"things", shell + 86},
        {"tasks", shell + 90},
    };
    const std::vector<char> fresh = testing::binary_form(Profile());
    for (const auto& c : counts) {
        std::vector<char> record = fresh;
        // The assertion guards the table: if the layout moves, the test stops instead of patching
        // the wrong bytes.
        ASSERT_EQ(std::string(&record[c.offset], 4), le32(0)) << c.field;
        // 1u << 20 claims 1048576 entries in a record only a few dozen bytes past the count.
        std::string huge = le32(1u << 20);
        std::copy(huge.begin(), huge.end(), record.begin() + static_cast<std::ptrdiff_t>(c.offset));
        Profile back;
        EXPECT_NE(load(back, record).find("unexpected end of buffer"), std::string::npos) << c.field;
        // Summed vector capacities below the record's size show that none was reserved to the
        // claimed count. The map and set fields have no capacity to check.
        EXPECT_LT(back.m_saved_game.capacity() + back.m_things.capacity() + back.m_tasks.capacity(), record.size())
            << c.field;
    }
}

TEST_F(ProfileTest, ValuesThatIndexTheGameDataAreBroughtIntoRangeAndLogged)
{
    // Each case writes a profile with one bad value, reads it back, and expects the read to
    // succeed with the value moved into range and a log line naming it. A kind of -1 or 2 both
    // read as 1. Power-up levels above the table read as 1, the bomb's top being level 1 in the
    // text above.
    const struct {
        const char* what;
        std::function<void(Profile&)> damage;
        std::function<std::string(const Profile&)> read;
        const char* expected;
        const char* logged;
    } cases[] = {
        {"kind below", [](Profile& p) { p.m_kind = static_cast<GameKind>(-1); },
         [](const Profile& p) { return std::to_string(static_cast<int>(p.m_kind)); }, "1", "game kind -1"},
        {"kind above", [](Profile& p) { p.m_kind = static_cast<GameKind>(2); },
         [](const Profile& p) { return std::to_string(static_cast<int>(p.m_kind)); }, "1", "game kind 2"},
        {"hammer level", [](Profile& p) { p.m_powerups[0].level = 9; },
         [](const Profile& p) { return std::to_string(p.m_powerups[0].level); }, "1", "power-up 0 level 9"},
        {"bomb level", [](Profile& p) { p.m_powerups[2].level = 2; },
         [](const Profile& p) { return std::to_string(p.m_powerups[2].level); }, "1", "power-up 2 level 2"},
    };
    for (const auto& c : cases) {
        // The capture starts before anything is written, so the search covers every line from this
        // case.
        testing::LogCapture log;
        Profile damaged;
        c.damage(damaged);
        Profile back;
        EXPECT_EQ(load(back, testing::binary_form(damaged)), "") << c.what;
        EXPECT_EQ(c.read(back), c.expected) << c.what;
        EXPECT_TRUE(contains(log.lines(), c.logged)) << c.what;
    }
}

// Where the player is and what the player holds, as text.
std::string place_and_holdings(const Profile& p)
{
    // An empty thing slot prints as "-", so the middle slot of the base state shows as "-x0". The
    // levels of all power-ups are listed.
    std::string out = "room " + std::to_string(p.m_room) + (p.m_in_location ? " inside" : " on the map") + "; visited";
    for (const auto& [location, flag] : p.m_visited)
        out += " " + std::to_string(location);
    out += "; things";
    for (const Profile::ThingEntry& entry : p.m_things)
        out += " " + (entry.thing.empty() ? std::string("-") : std::string(entry.thing.c_str())) + "x" +
               std::to_string(entry.count);
    out += "; levels";
    for (const Profile::PowerupState& state : p.m_powerups)
        out += " " + std::to_string(state.level);
    return out;
}

TEST_F(ProfileTest, WhatTheGameDataLacksReadsAsANewGameWouldHoldItAndIsLogged)
{
    // The fixture's rooms: 2 a location, 3, 5 and 6 rooms without a scene.
    const std::string fine = "room 2 inside; visited 2 3; things keyx1 -x0 map_piecex2; levels 1 0 0 0 0 0";
    // Every case starts from a started game in room 2, inside. Visited holds 2 and 3. Slots 0 and
    // 2 hold things, and slot 1 stays empty because thing_slot(2) grows the list to three.
    const struct {
        const char* what;
        std::function<void(Profile&)> damage;
        std::string expected; // empty: as fine, and nothing changed
        const char* logged;
    } cases[] = {
        {"as saved", [](Profile&) {}, "", ""},
        {"an unknown room inside", [](Profile& p) { p.m_room = 999; },
         "room 8 on the map; visited 2 3; things keyx1 -x0 map_piecex2; levels 1 0 0 0 0 0", "room 999"},
        {"an unknown room on the map",
         [](Profile& p) {
             p.m_room = -4;
             p.m_in_location = false;
         },
         "room 8 on the map; visited 2 3; things keyx1 -x0 map_piecex2; levels 1 0 0 0 0 0", "room -4"},
        {"inside a room that is no location", [](Profile& p) { p.m_room = 3; },
         "room 3 on the map; visited 2 3; things keyx1 -x0 map_piecex2; levels 1 0 0 0 0 0", "room 3 is no location"},
        {"an unknown room before any game", [](Profile& p) {
             p.m_started = false;
             p.m_room = 999;
         },
         "", ""},
        {"an unknown visited location", [](Profile& p) { p.m_visited[77] = 1; }, fine, "visited location 77"},
        {"an unknown thing",
         [](Profile& p) { p.thing_slot(1) = {StrCache("ghost"), 3}; }, fine, "thing 'ghost'"},
        {"a level beyond the table", [](Profile& p) { p.m_powerups[0].level = 7; }, fine, "power-up 0 level 7"},
        {"a level below 0",
         [](Profile& p) { p.m_powerups[1].level = -3; }, fine, "power-up 1 level -3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Profile p;
        p.m_started = true;
        p.m_room = 2;
        p.m_in_location = true;
        p.m_visited = {{2, 1}, {3, 1}};
        p.thing_slot(0) = {StrCache("key"), 1};
        p.thing_slot(2) = {StrCache("map_piece"), 2};
        p.m_powerups[0].level = 1;
        c.damage(p);
        const std::string before = place_and_holdings(p);
        testing::LogCapture log;
        // fit_game_data reports whether it changed anything. A case with no change must also leave
        // the log empty.
        const bool changed = p.fit_game_data(*GameData::instance());
        if (c.expected.empty()) {
            EXPECT_FALSE(changed);
            EXPECT_EQ(place_and_holdings(p), before);
            EXPECT_TRUE(log.lines().empty());
            continue;
        }
        EXPECT_TRUE(changed);
        EXPECT_EQ(place_and_holdings(p), c.expected);
        EXPECT_TRUE(contains(log.lines(), c.logged));
        // A second pass over the fitted profile must find nothing left to change.
        EXPECT_FALSE(p.fit_game_data(*GameData::instance())) << "fitted once for all";
    }
}

TEST_F(ProfileTest, CargoSpreadsChargeInSharesCappedByNeed)
{
    struct Case {
        const char* what;
        std::array<Profile::PowerupState, Profile::k_powerups> powerups;
        int amount;
        std::vector<std::string> told;
    };
    // The hammer at level 1 needs 40, the bomb 100.
    const Case cases[] = {
        {"needs 3 and 100", {{{1, 37.0f}, {}, {1, 0.0f}}}, 10, {"0=40.000000", "2=7.000000"}},
        {"equal shares", {{{1, 0.0f}, {}, {1, 0.0f}}}, 10, {"0=5.000000", "2=5.000000"}},
        {"a charged one is skipped", {{{1, 40.0f}, {}, {1, 0.0f}}}, 10, {"2=10.000000"}},
        {"all charged", {{{1, 40.0f}, {}, {1, 100.0f}}}, 10, {}},
        {"none owned", {}, 10, {}},
    };
    for (const Case& c : cases) {
        Profile profile;
        profile.m_powerups = c.powerups;
        ChargeLog log(profile);
        profile.add_cargo(CargoType::powerup, c.amount);
        EXPECT_EQ(log.told, c.told) << c.what;
        // When nothing was told, the whole profile must equal one with the same power-ups, so
        // cargo that finds no taker changes no field.
        if (c.told.empty()) {
            Profile before;
            before.m_powerups = c.powerups;
            EXPECT_EQ(fields_of(profile), fields_of(before)) << c.what;
        }
    }

    Profile profile;
    profile.add_cargo(CargoType::gold, 25);
    EXPECT_EQ(profile.m_gold, 25);
    // A profile file can hold any count: gold from the board stops at the
    // end of int instead of wrapping.
    Profile rich;
    // max - 10 + 25 would pass the end of int, and the gold stops at max instead.
    rich.m_gold = std::numeric_limits<int>::max() - 10;
    rich.add_cargo(CargoType::gold, 25);
    EXPECT_EQ(rich.m_gold, std::numeric_limits<int>::max());
    testing::LogCapture log;
    // The copy is taken before the invalid cargo, so any field the unknown type touched would show
    // as a difference.
    const Profile before = profile;
    profile.add_cargo(CargoType::mana, 5);
    EXPECT_EQ(fields_of(profile), fields_of(before));
    EXPECT_TRUE(contains(log.lines(), "Invalid Cargo Type"));
    EXPECT_TRUE(contains(log.lines(), "File Game/profile, line 149."));
}

TEST_F(ProfileTest, ChargeIsClampedAndToldOnlyWhenItChanges)
{
    const struct {
        const char* what;
        float charge;
        int amount;
        float after;
        bool told;
    } cases[] = {
        {"below the need", 10.0f, 5, 15.0f, true},
        {"over the need", 38.0f, 5, 40.0f, true},
        {"already full", 40.0f, 5, 40.0f, false},
        {"below zero", 3.0f, -5, 0.0f, true},
        {"at zero", 0.0f, -5, 0.0f, false},
        {"nothing", 7.0f, 0, 7.0f, false},
    };
    for (const auto& c : cases) {
        Profile profile;
        profile.m_powerups[0] = {1, c.charge};
        ChargeLog log(profile);
        profile.add_powerup_charge(Powerup::hammer, c.amount);
        EXPECT_EQ(profile.m_powerups[0].charge, c.after) << c.what;
        EXPECT_EQ(log.told.size(), c.told ? 1u : 0u) << c.what;
    }
}

TEST_F(ProfileTest, ARandomUnchargedPowerupIsDrawnThroughTheSpriteRandom)
{
    Profile profile;
    int draws = 0;
    // The counting source shows that with no owned power-up the call returns -1 without drawing.
    set_sprite_random_source([&draws] {
        ++draws;
        return 0;
    });
    EXPECT_EQ(profile.random_uncharged_powerup(), -1);
    EXPECT_EQ(draws, 0);

    // Hammer and bomb owned and short of their need.
    profile.m_powerups[0] = {1, 0.0f};
    profile.m_powerups[2] = {1, 99.0f};
    const struct {
        int draw;
        int expected;
    } cases[] = {{0, 0}, {16383, 0}, {16384, 2}, {32767, 2}};
    for (const auto& c : cases) {
        set_sprite_random_source([&c] { return c.draw; });
        EXPECT_EQ(profile.random_uncharged_powerup(), c.expected) << c.draw;
    }
    // Once the hammer reaches its need only the bomb is left, so even the top draw gives 2.
    profile.m_powerups[0].charge = 40.0f;
    set_sprite_random_source([] { return 32767; });
    EXPECT_EQ(profile.random_uncharged_powerup(), 2);
}

TEST_F(ProfileTest, ARelaxedProfileTakesTheRelaxClocksLevels)
{
    const int clock = static_cast<int>(Powerup::clock);
    const GameData& data = *GameData::instance();
    // The clock's level 0 is read from the shared game data, so activating a profile is seen by
    // every reader of that data.
    EXPECT_EQ(data.powerup_levels(clock).level(0).param1, 10);
    {
        Profile relaxed;
        relaxed.m_kind = GameKind::relaxed;
        // Activating the relaxed profile makes it current for both Profile and ShellProfile and
        // sets the clock's level 0 to 60. Activating a normal profile puts it back to 10.
        relaxed.activate();
        EXPECT_EQ(Profile::current(), &relaxed);
        EXPECT_EQ(ShellProfile::current(), &relaxed);
        EXPECT_EQ(data.powerup_levels(clock).level(0).param1, 60);
        EXPECT_EQ(relaxed.powerup_level_data(clock).param1, 60);

        Profile normal;
        normal.activate();
        EXPECT_EQ(data.powerup_levels(clock).level(0).param1, 10);
        // The relaxed profile is made current again so that its destruction at the end of the
        // block is what clears the current profile and restores 10.
        relaxed.activate();
    }
    EXPECT_EQ(Profile::current(), nullptr);
    EXPECT_EQ(data.powerup_levels(clock).level(0).param1, 10);
}

TEST_F(ProfileTest, NewGameAndClearProgressTouchExactlyTheirFields)
{
    // Clear progress resets these fields to a new profile's values. A new game also resets the
    // place, hint charge, rate and health, and the map of special values gives those that differ
    // from a new profile. The kind, name, window and reserved flag are left alone by both.
    const std::set<std::string> progress = {"powerups", "gold", "tokens", "things", "saved_game",
                                            "shown_talks", "tasks", "tags", "started"};
    std::set<std::string> new_game = progress;
    new_game.insert({"hint_charge", "visited", "room", "in_location", "rate", "enemy_health", "player_health"});
    // The relaxed kind of the fixture starts at rate 150 and health 80.
    const std::map<std::string, std::string> new_game_values = {
        {"started", "1"},   {"hint_charge", "45000"},  {"visited", ""},
        {"room", "8"},      {"in_location", "0"},      {"rate", "150"},
        {"enemy_health", "80"}, {"player_health", "100"},
        {"tokens", "attack bone coin flyagaric grass ice rock spade "},
    };
    const std::map<std::string, std::string> none;
    const struct {
        const char* what;
        std::function<void(Profile&)> run;
        // The cases hold references to the sets and maps above, which outlive the loop.
        const std::set<std::string>& touched;
        // Else the touched fields are at a new profile's values.
        const std::map<std::string, std::string>& values;
    } cases[] = {
        {"clear_progress", [](Profile& p) { p.clear_progress(); }, progress, none},
        {"new_game", [](Profile& p) { p.new_game(); }, new_game, new_game_values},
    };
    const Profile fresh;
    const auto fresh_fields = fields_of(fresh);
    for (const auto& c : cases) {
        Profile profile = full_profile();
        const auto before = fields_of(profile);
        c.run(profile);
        const auto after = fields_of(profile);
        // Entries are compared on the same index, relying on the fixed order of fields_of.
        for (std::size_t i = 0; i < before.size(); ++i) {
            const std::string& field = before[i].first;
            if (!c.touched.count(field)) {
                EXPECT_EQ(after[i].second, before[i].second) << c.what << " " << field;
                continue;
            }
            const auto value = c.values.find(field);
            EXPECT_EQ(after[i].second, value != c.values.end() ? value->second : fresh_fields[i].second)
                << c.what << " " << field;
        }
    }
}

TEST_F(ProfileTest, TagsAndTheKnapsack)
{
    Profile profile;
    // The first call stores the default under the name. The second call finds the stored 4 and
    // ignores its own default, and only one entry exists.
    EXPECT_EQ(profile.get_tag("a.b", 4), 4);
    EXPECT_EQ(profile.get_tag("a.b", 9), 4);
    EXPECT_EQ(profile.m_tags.count("a.b"), 1u);

    // Asking for slot 5 grows the list to six slots and returns the stored entry itself, not a
    // copy.
    Profile::ThingEntry& sixth = profile.thing_slot(5);
    EXPECT_EQ(profile.m_things.size(), 6u);
    EXPECT_EQ(&sixth, &profile.m_things[5]);
    EXPECT_EQ(profile.free_thing_slot(), 0);
    sixth = {StrCache("map_piece"), 2};
    // A slot naming a thing counts as taken even at count 0, so the first free slot moves from 0
    // to 1.
    profile.thing_slot(0) = {StrCache("key"), 0};
    EXPECT_EQ(profile.free_thing_slot(), 1);
    EXPECT_EQ(profile.find_thing(StrCache("map_piece")), 5);
    EXPECT_EQ(profile.thing_count(StrCache("map_piece")), 2);

    // The map has three pieces; the key none.
    const struct {
        const char* thing;
        int count;
        bool held;
    } cases[] = {
        {"map_piece", 2, false},
        {"map_piece", 3, true},
        {"key", 0, true},
    };
    for (const auto& c : cases) {
        profile.m_things[static_cast<std::size_t>(profile.find_thing(StrCache(c.thing)))].count = c.count;
        EXPECT_EQ(profile.has_thing(StrCache(c.thing)), c.held) << c.thing << " " << c.count;
    }
    profile.m_things.clear();
    // With no slots a known thing is not held, while a name the game data lacks throws
    // ThingNotFound.
    EXPECT_FALSE(profile.has_thing(StrCache("key")));
    EXPECT_EQ(profile.free_thing_slot(), 0);
    EXPECT_THROW(profile.has_thing(StrCache("nope")), errors::ThingNotFound);

    profile.m_gold = 20;
    // Cargo 0 here is gold, and taking more than there is leaves 0.
    profile.take_cargo_count(0, 50);
    EXPECT_EQ(profile.m_gold, 0);
}

TEST_F(ProfileTest, GoldTakenStopsAtZeroAndAtTheEndOfInt)
{
    constexpr int top = std::numeric_limits<int>::max();
    constexpr int bottom = std::numeric_limits<int>::min();
    const struct {
        const char* what;
        int gold;
        int amount;
        int left;
    } cases[] = {
        {"some of it", 50, 20, 30},
        {"more than there is", 20, 50, 0},
        {"all there can be from a debt", -10, top, 0},
        {"the most negative amount from a debt", -10, bottom, top - 9},
        {"the most negative amount", 10, bottom, top},
        {"a negative amount at the top", top, -1, top},
        {"the most negative amount from the bottom", bottom, bottom, 0},
    };
    for (const auto& c : cases) {
        Profile profile;
        profile.m_gold = c.gold;
        profile.take_cargo_count(0, c.amount);
        EXPECT_EQ(profile.m_gold, c.left) << c.what;
    }
}

TEST_F(ProfileTest, ACopyTakesEveryFieldButNoConnections)
{
    Profile original = full_profile();
    ChargeLog log(original);
    // The copy's record must match byte for byte, names and containers included.
    Profile copy = original;
    EXPECT_EQ(testing::binary_form(copy), testing::binary_form(original));
    // Clearing the copy's charge of 12.5 must not reach the listener connected to the original.
    // Clearing the original's reports once.
    copy.clear_powerup_charge(0);
    EXPECT_TRUE(log.told.empty());
    original.clear_powerup_charge(0);
    EXPECT_EQ(log.told.size(), 1u);
}

} // namespace
} // namespace vek
