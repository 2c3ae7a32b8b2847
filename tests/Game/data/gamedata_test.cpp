// The game data read from one skin text that holds every section
// (tests/data/game/gamedata.sdt): what each section puts in its records, the
// lookups with their errors and reports, and a construction that fails in
// any section leaving nothing behind.
#include "../gamedatafixture.h"

#include "Game/data/gamedata.h"

#include "skin/skin.h"
#include "skin/skinreaders.h"

#include "sprite/spritetypes.h"

#include "base/exceptions.h"
#include "base/textio.h"

#include "../../engine/base/errorcapture.h"
#include "../../engine/base/logcapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace vek {
namespace {

// A sprite of the fixture is told apart by the width of its size.
std::string sprite_name(const SharedPtr<Sprite>& sprite)
{
    // Turns a sprite into its size's width, cut to an int, or "none" for a null pointer; the
    // fixture's sprites differ in width, so expected texts such as "20" or "none" name a sprite
    // without comparing pointers.
    return sprite ? std::to_string(static_cast<int>(sprite->size().x)) : "none";
}

// Joins the names with single spaces and no trailing one; an empty vector gives an empty string,
// which is why an empty kind shows as "[]" in the border and plate results.
std::string sprite_names(const std::vector<SharedPtr<Sprite>>& sprites)
{
    std::string out;
    for (const SharedPtr<Sprite>& sprite : sprites)
        out += (out.empty() ? "" : " ") + sprite_name(sprite);
    return out;
}

// Gives the handle's id as name, '#', number, e.g. "music/hall.ogg#1"; a handle with an empty name
// prints as "#0", as the second slide of the scene case expects.
std::string handle_text(const ResHandleBase& handle)
{
    return handle.id().m_name.str() + "#" + std::to_string(handle.id().m_number);
}

// Formats each factor as "name=number" and joins them with spaces; an empty map gives "", as the
// case for factors of just the braces expects.
std::string factors_text(const std::map<StrCache, int>& factors)
{
    std::vector<std::string> entries;
    for (const auto& [name, number] : factors)
        entries.push_back(std::string(name.c_str()) + "=" + std::to_string(number));
    // Sorting the finished strings makes the text alphabetical whatever order StrCache's
    // comparison gives the map, so gold=5 and gems=16 always come out as "gems=16 gold=5".
    std::sort(entries.begin(), entries.end());
    std::string out;
    for (const std::string& entry : entries)
        out += (out.empty() ? "" : " ") + entry;
    return out;
}

// Appends a space after every page's text, the last one too, which is why the expected talk texts
// end in a space.
std::string page_texts(const TalkData& talk)
{
    std::string out;
    for (const Talk::Phrase& page : talk.phrases)
        out += page.text + " ";
    return out;
}

// Works for any container of ints, in its own iteration order: the vectors built below and the
// rooms' links.
template <class Set>
std::string numbers_text(const Set& numbers)
{
    std::string out;
    for (int n : numbers)
        out += (out.empty() ? "" : " ") + std::to_string(n);
    return out;
}

// Adds two things to the fixture: text planted over its skin, and a game data instance made on
// first use.
class GameDataTest : public testing::GameDataFixture {
protected:
    // Over the fixture, below the parent node.
    void plant(const char* parent, const char* text) { m_skin.add_text(SkinPath(parent), text); }

    // Creates the singleton only on the first call in a test, so a test that changes m_skin
    // (plant, remove_node) must do it before its first call here, or the change is never read.
    const GameData& data()
    {
        if (!GameData::instance())
            GameData::create();
        return *GameData::instance();
    }
};

// One row of the table test: label is printed on a mismatch, read turns the game data into text,
// and expected is compared with that text.
struct SectionCase {
    const char* label;
    std::function<std::string(const GameData&)> read;
    const char* expected;
};

TEST_F(GameDataTest, EachSectionFillsItsRecords)
{
    // Each case reads one section's records from the one instance; a case that throws does not
    // stop the others, see the loop below.
    const SectionCase cases[] = {
        // Rooms and their missions.
        {"the rooms marked room, by id",
            [](const GameData& d) {
                // Collects the room ids in the order m_rooms iterates them; rooms 2, 3, 5 and 6
                // are the nodes marked room in the fixture.
                std::vector<int> ids;
                for (auto& [id, room] : d.m_rooms)
                    ids.push_back(id);
                return numbers_text(ids);
            },
            "2 3 5 6"},
        {"a room's own mission", [](const GameData& d) { return d.room(2).mission->desc; }, "own of 2"},
        {"its node is the mission's path", [](const GameData& d) { return d.room(2).mission->path.dotted(); },
            "map.hall.mission"},
        {"numbered missions by name",
            [](const GameData& d) {
                // Takes the first, second and last keys of room 2's numbered missions: 0, then 3,
                // then 31, the mission whose name is 1Fh.
                return numbers_text(std::vector<int> {d.room(2).missions.begin()->first,
                    std::next(d.room(2).missions.begin())->first, std::prev(d.room(2).missions.end())->first});
            },
            "0 3 31"},
        {"a mission named 1Fh is number 31", [](const GameData& d) { return d.room(2).missions.at(31).desc; },
            "31 of 2"},
        {"a room without a mission node has none",
            [](const GameData& d) {
                // Room 5 has no own mission node, so its pointer is null, yet its numbered mission
                // 2 is still read.
                return std::string(d.room(5).mission ? "own" : "none") + ", " + d.room(5).missions.at(2).desc;
            },
            "none, 2 of 5"},
        {"a later room of the same id replaces it",
            [](const GameData& d) { return d.room(6).mission->desc + ", level " + std::to_string(d.room(6).level); },
            "own of 6, again, level 2"},
        {"a room's keys",
            [](const GameData& d) {
                // Joins room 2's plain keys, its three handles, whether its ambient sound is
                // mutable and its level, in one text.
                const RoomData& r = d.room(2);
                return r.desc + ", " + handle_text(r.sprite) + ", " + handle_text(r.ambient) + ", "
                    + handle_text(r.music) + ", " + (r.ambient_mutable ? "mutable" : "fixed") + ", level "
                    + std::to_string(r.level);
            },
            "the hall, locations/loc2/scene.spr#0, music/hall.ogg#1, music/hall_music.ogg#1, mutable, level 3"},
        {"a room with a picture is a location",
            [](const GameData& d) {
                // std::to_string of a bool gives "1" or "0", so "10" means room 2 has a sprite and
                // room 3 has none.
                return std::to_string(d.room(2).has_sprite()) + std::to_string(d.room(3).has_sprite());
            },
            "10"},
        {"a mission's keys",
            [](const GameData& d) {
                // Room 2's own mission: the talk name, the bonus and the music handle.
                const MissionData& m = *d.room(2).mission;
                return std::string(m.talk.c_str()) + ", " + std::to_string(m.rlx_bonus) + ", " + handle_text(m.music);
            },
            "hall_start, 150, music/match.ogg#1"},
        {"factors as written, numbers by the int rule",
            [](const GameData& d) { return factors_text(d.room(2).mission->factors); }, "gems=16 gold=5"},
        {"factors of just the braces", [](const GameData& d) { return factors_text(d.room(2).missions.at(0).factors); },
            ""},
        {"prizes in order",
            [](const GameData& d) {
                // Each prize as sprite name, colon and event, then a space; "none:" is a prize
                // without a sprite and with an empty event.
                std::string out;
                for (const PrizeData& p : d.room(2).mission->prizes)
                    out += sprite_name(p.sprite) + ":" + p.event.c_str() + " ";
                return out;
            },
            "20:wood none: "},
        // Links.
        {"a link both ways",
            [](const GameData& d) {
                // Room 3 lists 2 and 5 while 5 and 2 each list 3, so each link written once shows
                // up in both rooms.
                return numbers_text(d.room(3).links) + " / " + numbers_text(d.room(5).links) + " / "
                    + numbers_text(d.room(2).links);
            },
            "2 5 / 3 / 3"},
        // Fights.
        {"a fight and its mission",
            [](const GameData& d) {
                // The fight's mission is held by value, unlike a room's own mission, and keeps its
                // node path as the rooms' missions do.
                const FightData& f = d.fight(7);
                return std::to_string(f.id) + ", " + f.mission.desc + ", " + f.mission.path.dotted() + ", "
                    + std::to_string(f.mission.rlx_bonus) + ", " + handle_text(f.mission.music);
            },
            "7, the duel, map.duel.mission, 200, music/fight.ogg#1"},
        // Power-ups.
        {"a power-up's hint and levels",
            [](const GameData& d) {
                // Writes the hint, then per level its three parameters followed by the names of
                // its sprite, effect and back sprites.
                const PowerupData& p = d.m_powerups[0];
                std::string out = std::string(p.hint.c_str());
                for (const PowerupLevelData& l : p.levels)
                    out += " | " + std::to_string(l.param1) + "," + std::to_string(l.param2) + ","
                        + std::to_string(l.param3) + " " + sprite_name(l.sprite) + " " + sprite_name(l.effect) + " "
                        + sprite_name(l.back);
                return out;
            },
            "hammer_ready | 30,1,0 30 none none | 40,2,5 none 31 32"},
        {"power-ups the skin lacks stay empty",
            [](const GameData& d) {
                // The hint is printed between quotes so that an empty hint is visible: "0''" is no
                // levels and an empty hint.
                return std::to_string(d.m_powerups[2].levels.size()) + "'" + d.m_powerups[2].hint.c_str() + "'";
            },
            "0''"},
        // Spells.
        {"a spell by its type",
            [](const GameData& d) {
                // Spells are indexed by their type; slot 0 holds mana 10 and param1 3.
                return std::to_string(d.m_spells[0].mana) + "," + std::to_string(d.m_spells[0].param1);
            },
            "10,3"},
        // Cargo.
        {"cargo marked cargo, by name",
            [](const GameData& d) {
                // Size and count are run together: "20" is two cargo kinds and none named stone.
                return std::to_string(d.m_cargo.size()) + std::to_string(d.m_cargo.count(StrCache("stone")));
            },
            "20"},
        {"a cargo kind's keys",
            [](const GameData& d) {
                // The type is printed as its int value; name and desc are kept as the skin wrote
                // them, braces included.
                const CargoData& c = d.cargo(StrCache("gold"));
                return std::to_string(static_cast<int>(c.type)) + "," + std::to_string(c.count) + ","
                    + std::to_string(c.color) + "," + c.name + "," + c.desc + "," + sprite_name(c.sprite);
            },
            "0,3,1,{#cargo.gold},Coins,40"},
        // Talks.
        {"pages without text get their words",
            [](const GameData& d) { return page_texts(*d.find_talk(StrCache("hello"))); },
            "{#talks.hello} {#talks.hello.p1} {#talks.hello.p2} "},
        {"a page after one with text still counts it",
            [](const GameData& d) { return page_texts(*d.find_talk(StrCache("mixed"))); },
            "Look! {#talks.mixed.p1} "},
        {"a talk's keys",
            [](const GameData& d) {
                // once and complete are bools, so "10" is once true and complete false, followed
                // by the sound's name.
                const TalkData& t = *d.find_talk(StrCache("hello"));
                return std::to_string(t.once) + std::to_string(t.complete) + " " + t.sound.c_str();
            },
            "10 greet"},
        {"a page's keys",
            [](const GameData& d) {
                // The first page of the talk mixed, with every key it carries, its alignment
                // printed as an int.
                const Talk::Phrase& p = d.find_talk(StrCache("mixed"))->phrases[0];
                return handle_text(p.picture) + ", " + p.focus + ", " + sprite_name(p.sprite) + ", "
                    + std::to_string(static_cast<int>(p.align)) + ", " + std::to_string(p.y) + ", " + p.sound.c_str()
                    + ", " + std::to_string(p.mouseprompt);
            },
            "talks/look.spr#0, frames.map, 50, 2, 120, click, 1"},
        {"replies in order",
            [](const GameData& d) {
                // Replies keep the skin's order, each as id, colon and text.
                std::string out;
                for (const Talk::Reply& r : d.find_talk(StrCache("mixed"))->replies)
                    out += std::string(r.id.c_str()) + ":" + r.text + " ";
                return out;
            },
            "agree:Yes refuse:No "},
        // Tasks, sounds, things.
        {"a task's text", [](const GameData& d) { return d.find_task(StrCache("find_key"))->text; },
            "{#tasks.find_key}"},
        {"a sound is loaded whole",
            [](const GameData& d) {
                // std::to_string of a float always prints six decimals, so a volume of 0.5 reads
                // "0.500000".
                const SoundData& s = *d.find_sound(StrCache("greet"));
                return handle_text(s.sample) + " " + std::to_string(s.volume);
            },
            "sound/greet.ogg#0 0.500000"},
        {"a thing's keys",
            [](const GameData& d) {
                // The key thing has a sprite of width 60 and is not selectable; the map piece has
                // no sprite, three components and is selectable.
                const ThingData& t = d.thing(StrCache("key"));
                const ThingData& m = d.thing(StrCache("map_piece"));
                return sprite_name(t.sprite) + "," + t.desc + "," + std::to_string(t.components)
                    + std::to_string(t.selectable) + " " + sprite_name(m.sprite) + "," + std::to_string(m.components)
                    + std::to_string(m.selectable);
            },
            "60,A key,01 none,30"},
        // The board's art.
        {"plates by level",
            [](const GameData& d) {
                // Each plate level shows its icons, shine and destroy sprites; the first level has
                // one icon without a sprite and no destroy sprites.
                std::string out;
                for (const PlateData& p : d.m_plates)
                    out += "[" + sprite_names(p.icons) + " / " + sprite_name(p.shine) + " / " + sprite_names(p.destroy)
                        + "]";
                return out;
            },
            "[70 none / 71 / ][72 / none / 73]"},
        {"ices by level",
            [](const GameData& d) {
                // Ice levels in order; the first level holds one entry without a sprite.
                std::string out;
                for (const auto& icons : d.m_ices)
                    out += "[" + sprite_names(icons) + "]";
                return out;
            },
            "[none][80 81]"},
        {"gloom's icons only", [](const GameData& d) { return sprite_names(d.m_gloom); }, "90"},
        {"borders marked 0 to 11; 12 and unmarked ignored",
            [](const GameData& d) {
                // Twelve kinds, indexed 0 to 11; the fixture also has a piece marked 12 and an
                // unmarked one, neither of which appears.
                std::string out;
                for (const auto& kind : d.m_borders)
                    out += "[" + sprite_names(kind) + "]";
                return out;
            },
            "[100 101][][][103][][][][][][][][111]"},
        {"roads by code, the rest by 16",
            [](const GameData& d) {
                // Road 1 has its own sprite; 16, 5 and 0 all give the sprite of road 16, since
                // codes without a sprite fall back to it.
                return sprite_name(d.road(1)) + " " + sprite_name(d.road(16)) + " " + sprite_name(d.road(5)) + " "
                    + sprite_name(d.road(0));
            },
            "121 136 136 136"},
        // Kinds and scenes.
        {"kinds in the order of the skin",
            [](const GameData& d) {
                // Kinds keep the skin's order: kind 0 has player health 150, kind 1 has 100, and
                // there are two.
                return std::to_string(d.kind(0).player_health) + " " + std::to_string(d.kind(1).player_health) + " "
                    + std::to_string(d.m_kinds.size());
            },
            "150 100 2"},
        {"a kind's numbers",
            [](const GameData& d) {
                // Every number of kind 0, joined with commas in one fixed order.
                const KindData& k = d.kind(0);
                return std::to_string(k.enemy_health) + "," + std::to_string(k.enemy_iq) + ","
                    + std::to_string(k.liana_growth) + "," + std::to_string(k.initial_rate) + ","
                    + std::to_string(k.initial_health) + "," + std::to_string(k.min_rate) + ","
                    + std::to_string(k.max_rate) + "," + std::to_string(k.norm_timing);
            },
            "70,50,300,150,80,100,300,40"},
        {"scenes and their slides",
            [](const GameData& d) {
                // Scene 0's music, then each slide's order, sprite, caption and text; the second
                // slide has no caption and no text.
                std::string out = handle_text(d.m_scenes.at(0).music);
                for (const SlideData& s : d.m_scenes.at(0).slides)
                    out += " | " + std::to_string(s.order) + " " + handle_text(s.sprite) + " " + handle_text(s.cap)
                        + " " + s.text;
                return out;
            },
            "music/title.ogg#1 | 0 story/0/slide0.spr#0 story/0/cap0.spr#0 {#scenes.opening.s0} | 1 "
            "story/0/slide1.spr#0 #0 "},
    };
    // One instance is built here and shared by all the cases below.
    const GameData& d = data();
    // A case that throws records "threw: " and the message, so a lookup failure shows as a
    // mismatch for its label and the remaining cases still run.
    for (const SectionCase& c : cases) {
        std::string actual;
        try {
            actual = c.read(d);
        } catch (const std::exception& e) {
            actual = std::string("threw: ") + e.what();
        }
        EXPECT_EQ(actual, c.expected) << c.label;
    }
}

// What a lookup gives, or the message of what it throws.
std::string outcome(const std::function<std::string()>& f)
{
    // Only the engine's Exception is turned into text; any other exception still leaves the test.
    try {
        return f();
    } catch (const Exception& e) {
        // Puts the error's group path before its message, e.g. "threw vek.data: mission 4 not
        // found".
        return std::string("threw ") + e.group_path() + ": " + e.what();
    }
}

// An id below 100 is a room's own mission; from 100 up it is room id / 100 and number id % 100, so
// 231 is room 2's mission 31 and 502 is room 5's mission 2.
TEST_F(GameDataTest, MissionIdsNameARoomsOwnOrNumberedMission)
{
    const struct {
        int id;
        const char* expected;
    } cases[] = {
        {2, "own of 2"},
        {6, "own of 6, again"},
        // Room 5 has only numbered missions; 1..99 never falls through.
        {5, "threw vek.data: mission 5 not found"},
        {203, "3 of 2"},
        {200, "0 of 2"},
        {231, "31 of 2"},
        {502, "2 of 5"},
        {202, "threw vek.data: mission 202 not found"},
        {4, "threw vek.data: mission 4 not found"},
        {700, "threw vek.data: mission 700 not found"},
        {0, "threw vek.data: mission 0 not found"},
        {-4, "threw vek.data: mission -4 not found"},
    };
    // Each id is looked up through outcome, so a throw becomes text compared with the expected
    // message.
    const GameData& d = data();
    for (const auto& c : cases)
        EXPECT_EQ(outcome([&] { return d.mission(c.id).desc; }), c.expected) << c.id;
}

// Room, fight, cargo and thing misses are offered to the interceptors and
// thrown even when one handles them; the others are thrown directly.
TEST_F(GameDataTest, MissesThrowDataErrorsNamingTheKey)
{
    // offered is how many times the interceptor is expected to handle the error before it is
    // thrown.
    const struct {
        const char* label;
        std::function<void(const GameData&)> look;
        const char* message;
        int offered;
    } cases[] = {
        {"room", [](const GameData& d) { d.room(4); }, "room 4 not found", 1},
        {"fight", [](const GameData& d) { d.fight(8); }, "fight 8 not found", 1},
        {"cargo", [](const GameData& d) { d.cargo(StrCache("ruby")); }, "cargo \"ruby\" not found", 1},
        {"thing", [](const GameData& d) { d.thing(StrCache("sword")); }, "thing \"sword\" not found", 1},
        {"mission", [](const GameData& d) { d.mission(4); }, "mission 4 not found", 0},
        {"kind past the table", [](const GameData& d) { d.kind(2); }, "kind 2 not found", 0},
        {"negative kind", [](const GameData& d) { d.kind(-1); }, "kind -1 not found", 0},
        {"power-up past the table", [](const GameData& d) { d.powerup_levels(7, GameKind::normal); },
            "powerup 7 not found", 0},
        {"negative power-up", [](const GameData& d) { d.powerup_levels(-1); }, "powerup -1 not found", 0},
        {"level past a power-up's", [](const GameData& d) { d.powerup_levels(0).level(2); },
            "powerup level 2 not found", 0},
        {"negative level", [](const GameData& d) { d.powerup_levels(0).level(-1); }, "powerup level -1 not found", 0},
    };
    const GameData& d = data();
    for (const auto& c : cases) {
        // A new interceptor for each case starts its count at zero; it handles everything it is
        // offered, yet the lookup still throws.
        testing::HandleAll interceptor;
        // The default text makes a lookup that does not throw fail the message check.
        std::string message = "(not thrown)";
        std::string group;
        try {
            c.look(d);
        } catch (const Exception& e) {
            message = e.what();
            group = e.group_path();
        }
        EXPECT_EQ(message, c.message) << c.label;
        EXPECT_EQ(group, "vek.data") << c.label;
        EXPECT_EQ(interceptor.handled, c.offered) << c.label;
    }
}

// A missing talk, task or sound gives a null pointer and two log lines, the report and its
// position, with nothing thrown and nothing offered.
TEST_F(GameDataTest, MissingTalksTasksAndSoundsAreReportedNotThrown)
{
    const struct {
        const char* label;
        std::function<const void*(const GameData&)> find;
        const char* report;
        const char* position;
    } cases[] = {
        {"talk", [](const GameData& d) { return static_cast<const void*>(d.find_talk(StrCache("nope"))); },
            "No talk \"nope\"", "line 488."},
        {"task", [](const GameData& d) { return static_cast<const void*>(d.find_task(StrCache("lost"))); },
            "No task \"lost\"", "line 500."},
        {"sound", [](const GameData& d) { return static_cast<const void*>(d.find_sound(StrCache("hush"))); },
            "No sound \"hush\"", "line 512."},
    };
    const GameData& d = data();
    for (const auto& c : cases) {
        // A new log capture for each case holds only the lines of that lookup.
        testing::LogCapture log;
        testing::HandleAll interceptor;
        // Starting from a pointer that is not null proves that the lookup did run and did return
        // null.
        const void* found = reinterpret_cast<const void*>(1);
        EXPECT_NO_THROW(found = c.find(d)) << c.label;
        EXPECT_EQ(found, nullptr) << c.label;
        // ASSERT stops the test if the line count is wrong, so lines()[1] is never read out of
        // range.
        ASSERT_EQ(log.lines().size(), 2u) << c.label;
        EXPECT_EQ(log.lines()[0], c.report) << c.label;
        EXPECT_NE(log.lines()[1].find("File Game/gamedata, " + std::string(c.position)), std::string::npos)
            << log.lines()[1];
        EXPECT_EQ(interceptor.handled, 0) << c.label;
    }
    // Found entries must log nothing, checked with a capture of their own.
    testing::LogCapture log;
    EXPECT_NE(d.find_talk(StrCache("hello")), nullptr);
    EXPECT_NE(d.find_task(StrCache("find_key")), nullptr);
    EXPECT_NE(d.find_sound(StrCache("greet")), nullptr);
    EXPECT_TRUE(log.lines().empty());
}

// Only the clock depends on the kind: in the relaxed kind it takes the relax clock's levels, first
// charge 60, and otherwise its own, 10; relax_clock and hammer give the same levels in both kinds.
TEST_F(GameDataTest, TheRelaxedKindTakesTheRelaxClocksLevelsForTheClock)
{
    const struct {
        Powerup powerup;
        GameKind kind;
        int first_charge;
    } cases[] = {
        {Powerup::clock, GameKind::relaxed, 60},
        {Powerup::clock, GameKind::normal, 10},
        {Powerup::relax_clock, GameKind::relaxed, 60},
        {Powerup::relax_clock, GameKind::normal, 60},
        {Powerup::hammer, GameKind::relaxed, 30},
    };
    // level(0) is the first level; param1 holds the charge compared here.
    const GameData& d = data();
    for (const auto& c : cases)
        EXPECT_EQ(d.powerup_levels(static_cast<int>(c.powerup), c.kind).level(0).param1, c.first_charge)
            << static_cast<int>(c.powerup) << " " << static_cast<int>(c.kind);
}

// Road 16 is stored under the name 10h; without it road 5 has no fallback and road 16 itself has
// no sprite, while road 1 keeps its own.
TEST_F(GameDataTest, WithoutRoadSixteenAMissingCodeHasNoSprite)
{
    // The removal has to come before data(), which reads the skin on its first call.
    m_skin.remove_node(SkinPath("roads.10h"));
    const GameData& d = data();
    EXPECT_EQ(sprite_name(d.road(1)), "121");
    EXPECT_EQ(sprite_name(d.road(5)), "none");
    EXPECT_EQ(sprite_name(d.road(16)), "none");
}

// The test starts with no instance, so the fixture must not create one.
TEST_F(GameDataTest, TheInstanceLivesFromCreateToDestroy)
{
    EXPECT_EQ(GameData::instance(), nullptr);
    GameData::create();
    ASSERT_NE(GameData::instance(), nullptr);
    // quest() comes from the same skin; max_hint_charge is a static of Quest and is checked
    // alongside.
    EXPECT_EQ(GameData::instance()->quest().start_room, 8);
    EXPECT_EQ(Quest::max_hint_charge, 45000);
    // A second create replaces the first; the first's end does not clear
    // the second's instance.
    GameData::create();
    EXPECT_NE(GameData::instance(), nullptr);
    GameData::destroy();
    EXPECT_EQ(GameData::instance(), nullptr);
}

// Seen from inside the construction: a link to a missing room is offered to
// the interceptors while the sections are read.
struct InstanceWitness : ExceptionInterceptor {
    // Records the instance that exists when the error is offered and how many rooms it had read by
    // then; it returns 0 in every case.
    int intercept(const Exception*) override
    {
        seen = GameData::instance();
        rooms = seen ? seen->m_rooms.size() : 0;
        return 0;
    }
    GameData* seen = nullptr;
    std::size_t rooms = 0;
};

// A link to room 99 is planted under map, so creation fails while links are read.
TEST_F(GameDataTest, TheInstanceIsSetBeforeTheSectionsAndClearedWhenOneFails)
{
    plant("map", "bad <link> \"(2, 99)\"");
    InstanceWitness witness;
    // The error thrown is the room lookup's own RoomNotFound, not a wrapper.
    EXPECT_THROW(GameData::create(), errors::RoomNotFound);
    EXPECT_NE(witness.seen, nullptr);
    // Four rooms (2, 3, 5, 6) were already read, so rooms come before links and the instance is
    // set while sections are read.
    EXPECT_EQ(witness.rooms, 4u);
    // The failed construction leaves no instance behind.
    EXPECT_EQ(GameData::instance(), nullptr);
}

// A handler that lets the stream go on past its syntax errors gets the
// entries read before the text ended, and the construction ends.
TEST_F(GameDataTest, HandledFactorErrorsKeepTheEntriesReadSoFar)
{
    // "{ gold , 5" keeps gold=5 without the brace, a trailing name gets 0, a missing comma gives
    // gold 0, and an empty text gives no entries.
    const struct {
        const char* factors;
        const char* expected;
    } cases[] = {
        {"{ gold , 5", "gold=5"},
        {"{ gold , 5 gems", "gems=0 gold=5"},
        {"{ gold 5 }", "gold=0"},
        {"", ""},
    };
    // Each case builds a fresh skin from the fixture text and replaces the factors of room 2's own
    // mission.
    for (const auto& c : cases) {
        Skin skin;
        skin.add_text(SkinPath(), testing::game_fixture_text());
        skin.set_string(SkinPath("map.hall.mission.factors"), c.factors);
        // The handler takes the syntax errors, so create finishes instead of throwing.
        testing::HandleAll handler;
        GameData::create();
        ASSERT_NE(GameData::instance(), nullptr) << c.factors;
        EXPECT_EQ(factors_text(GameData::instance()->room(2).mission->factors), c.expected) << c.factors;
        // Every case, the empty text too, raises at least one error that the handler takes.
        EXPECT_GT(handler.handled, 0) << c.factors;
        // Destroying the instance and clearing the prototypes lets the next case start from
        // nothing.
        GameData::destroy();
        clear_skin_prototypes();
    }
}

// One failure planted in each section, in their order; each stops the
// construction and leaves no instance (and, under the leak checker, nothing
// of the records behind).
TEST_F(GameDataTest, AFailureInAnySectionLeavesNoGameData)
{
    // The cases follow the order of the sections; each plants one fault under its parent node.
    const struct {
        const char* section;
        const char* parent;
        const char* text;
        const char* message;
    } cases[] = {
        {"rooms: a missing key", "map", "broken <room> : room_base { }", "node 'map.broken.id' not found"},
        {"rooms: a mission's factors without a comma", "map",
            "broken <room> : room_base { id 40 mission : mission_base { factors \"{ gold 5 }\" } }", "syntax error"},
        {"rooms: factors without the closing brace", "map",
            "broken <room> : room_base { id 40 3 <mission> : mission_base { factors \"{ gold , 5\" } }",
            "syntax error"},
        {"links: a missing room", "map", "broken <link> \"(2, 99)\"", "room 99 not found"},
        {"links: not a pair", "map", "broken <link> \"2 3\"", "syntax error"},
        {"fights: no mission node", "map", "broken <fight> { id 8 }", "node 'map.broken.mission.desc' not found"},
        {"power-ups: a name that is no power-up", "powerups", "sword { hint \"\" }",
            "value interpretation \"sword\" not found"},
        {"spells: none has no slot", "spells", "none { mana 1 param1 1 }", "spell 'spells.none' has no slot"},
        {"cargo: a type that is no cargo type", "items",
            "ruby <cargo> { type jewel count 1 color 1 name \"\" desc \"\" sprite \"\" }",
            "value interpretation \"jewel\" not found"},
        {"talks: a page without its keys", "talks",
            "broken { once true sound \"\" complete false p0 <phrase> { text \"\" } }",
            "node 'talks.broken.p0.picture' not found"},
        {"talks: an alignment that is no XSnap", "talks",
            "broken { once true sound \"\" complete false p0 <phrase> : phrase_base { align middle } }",
            "value interpretation \"middle\" not found"},
        {"tasks: no text", "tasks", "broken { }", "node 'tasks.broken.text' not found"},
        {"sounds: a volume that is no number", "sounds", "broken { sample \"\" volume loud }", "syntax error"},
        {"things: a sprite with a number that does not parse", "things",
            "broken { sprite \"class vek::Sprite\" : plain { rotation wide } desc \"\" components 0 selectable true }",
            "syntax error \"invalid number\" in stream \"things.broken.sprite\""},
        {"things: a missing key", "things", "broken { sprite \"\" desc \"\" components 0 }",
            "node 'things.broken.selectable' not found"},
        {"plates: no shine", "plates", "broken { }", "node 'plates.broken.shine' not found"},
        {"ices: an icon of no class", "ices", "broken { a <icon> \"class vek::NoSuchSprite\" }", "NoSuchSprite"},
        {"gloom: an icon of no class", "gloom", "broken <icon> \"class vek::NoSuchSprite\"", "NoSuchSprite"},
        {"borders: a piece of no class", "borders", "broken <5> \"class vek::NoSuchSprite\"", "NoSuchSprite"},
        {"roads: no sprite", "roads", "2 { }", "node 'roads.2.sprite' not found"},
        {"kinds: a missing number", "kinds", "third { player_health 1 }", "node 'kinds.third.enemy_health' not found"},
        {"scenes: no music", "scenes", "broken { }", "node 'scenes.broken.music' not found"},
    };
    // Each case builds its own skin with the fixture text and the planted fault added.
    for (const auto& c : cases) {
        Skin skin;
        skin.add_text(SkinPath(), testing::game_fixture_text());
        skin.add_text(SkinPath(c.parent), c.text);
        std::string message = "(not thrown)";
        try {
            GameData::create();
        } catch (const Exception& e) {
            message = e.what();
        }
        // Only a part of the message is required, since some errors wrap it in longer text, as the
        // things case shows.
        EXPECT_NE(message.find(c.message), std::string::npos) << c.section << ": " << message;
        // A failure in any section must leave no instance.
        EXPECT_EQ(GameData::instance(), nullptr) << c.section;
        // destroy runs after every case, whether or not an instance is left.
        GameData::destroy();
        // Clearing the prototypes keeps a case's planted nodes out of the next case.
        clear_skin_prototypes();
    }
}

} // namespace
} // namespace vek
