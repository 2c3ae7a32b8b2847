// What the outside script's blocks share: the area's global tags, the steps
// of its rooms and the guards that keep the script quiet over game data
// that lacks the outside's things and rooms.
#pragma once

#include "Game/scripts/scriptstep.h"

#include "base/sharedobject.h"
#include "base/strcache.h"

#include <optional>
#include <string>

namespace vek {
namespace outside {

using namespace quest_event;

using script::Call;
using script::k_mission_won;
using script::k_not_counted;
using script::k_not_pending;
using script::k_once;
using script::k_plain;
using script::Order;
using script::pending_is;
using script::pending_while;
using script::pointed_at;
using script::run_mission_step;
using script::run_step;
using script::set_cursor;
using script::Step;

// A reaction: acts every time; neither hinted, usable nor counted.
constexpr unsigned k_quiet = k_not_pending | k_not_counted;

// Of a mission's end.
constexpr int k_mission_lost = 4;

using Run = script::AreaCall;

// The area's own global tags, "quest." + name, in the order they are
// processed and bound on every call.
struct GlobalTags {
    explicit GlobalTags(const std::string& prefix) : prefix(prefix) {}

    std::string prefix;
    QuestTag way8to_shaman{prefix, "way8to_shaman", 0};
    QuestTag way1to10{prefix, "way1to10", 0};
    QuestTag way2to5{prefix, "way2to5", 0};
    QuestTag way2to7{prefix, "way2to7", 0};
    QuestTag way5to6{prefix, "way5to6", 0};
    // Strange stones opened with the "sup"; at 2 it is taken.
    QuestTag open_spirit_stones_count{prefix, "open_spirit_stones_count", 0};
    // Mountain spirits driven off; at 2 the "tambourine" is taken.
    QuestTag dispel_spirit_stones_count{prefix, "dispel_spirit_stones_count", 0};
    QuestTag cave_mini_back_f{prefix, "cave_mini_back_f", 0};
    QuestTag caves_back_f{prefix, "caves_back_f", 0};
    QuestTag stone_4_f{prefix, "stone_4_f", 0};
    QuestTag spirit_1_f{prefix, "spirit_1_f", 0};
    QuestTag stone_2_f{prefix, "stone_2_f", 0};
    QuestTag head_5_f{prefix, "head_5_f", 0};
};

// Built by the script's global part on its first call.
GlobalTags& global_tags(const std::string& prefix);

// The cursors the blocks put on their own zones.
struct Cursors {
    StrCache normal{"default"};
    StrCache action{"action"};
    StrCache mission{"mission"};
    StrCache mission_move{"mission_move"};
    StrCache take{"take"};
    StrCache move{"move"};
    StrCache zoom{"zoom"};
};
const Cursors& cursors();

// --- Guards: over game data without the outside's records a query answers
// no and an action is skipped, never an error.
bool known_thing(const StrCache& thing);
bool known_room(int room);
// The knapsack has the thing, complete; no for a thing the data lacks.
bool has_thing(Quest& quest, const StrCache& thing);
// Into the knapsack, from the sprite when it lives; nothing for a thing
// the data lacks.
void give_thing(Quest& quest, const StrCache& thing, Sprite* from = nullptr);
// Read without storing an entry: a query must not write visited flags.
bool visited(int location);
// The room has a mission of its own; no for a room the data lacks.
bool has_own_mission(int room);
// The thing's description, "" when the data lacks it.
std::string thing_desc(const char* thing);

// --- Steps the blocks share.
// The thing a click took from the scene: its zone hidden, the thing flown
// in from the zone's sprite.
void take_from(const Call& c, QuestZone& zone, const char* thing);
// "take" over the zone when nothing is held.
void take_cursor(const Call& c, const QuestZone& zone);
// A zone where a thing lies: processed, "take" over it, and on a trigger
// event its click picking the thing up.
void pickup_zone(const Call& c, QuestZone& zone, ClickTrigger& pickup, const char* thing, int location, int zoom);
// A morok: processed, never glinting (it is met by talking), and "mission"
// over it with the staff held.
void morok_zone(const Call& c, QuestZone& zone);
// The cursor over the zone while the thing is held.
void held_cursor(const Call& c, const QuestZone& zone, const char* thing, const StrCache& cursor);

// A passage to another room: processed; once open it stays open on a
// build only while that room can be entered; its cursor tells whether a
// game of the room's own waits there; on a trigger event its click goes
// there, pending until the room is visited.
void passage_zone(const Call& c, QuestZone& zone, ClickTrigger& go, int room, int location, int zoom);

// The snow over a mountain room: the scene's picture and the storm's sound.
void bind_snow(const Call& c);

// --- The strange stones and their mountain spirits, one in location 2 and
// one in location 4, share two counters: the second stone opened keeps the
// "sup", the second spirit driven off the "tambourine". The "sup" poured on
// a stone lets its spirit out, the first stone anywhere greets it; the
// tambourine's game drives the spirit off and frees what it guarded.
struct SpiritStone {
    explicit SpiritStone(const std::string& prefix)
        : demon(prefix, "demon", 0), stone(prefix, "stone", QuestZone::active, "{#zones.strange_stone}"),
          troll(prefix, "troll", QuestZone::shown, "{#zones.troll}")
    {
    }

    QuestTag demon;
    QuestZone stone;
    QuestZone troll;
    // The room declares them in its own order.
    std::optional<ClickTrigger> stone_click;
    std::optional<ClickTrigger> troll_click;
    std::optional<UseTrigger> sup_on_stone;
    std::optional<UseTrigger> tambourine_on_troll;
    std::optional<MissionTrigger> fight_lost;
};

// Where the two rooms differ.
struct SpiritRoom {
    int location;
    int mission;
    // The map's picture of this stone opened.
    QuestTag& map_flag;
    const char* stone_talk;
    // Said after the greeting of an opened stone; none says nothing.
    const char* opened_talk;
    // Leaves with the spirit; may be none.
    QuestZone* leaves_too;
    // Said once the spirit is gone; none says nothing.
    const char* won_talk;
    // What the spirit guarded, to be taken once it is gone.
    QuestZone& guarded;
};

void declare_stone_click(TriggerCount& count, SpiritStone& s);
void declare_troll_click(TriggerCount& count, SpiritStone& s);
// The "sup", the tambourine and the lost fight, in this order.
void declare_spirit_uses(TriggerCount& count, SpiritStone& s, int mission);
// The stone and the spirit processed, "mission" over the spirit with the
// tambourine held.
void spirit_stone_zones(const Call& c, SpiritStone& s);
// The clicks on them, the "sup", the tambourine's game and its lost fight.
void spirit_stone_steps(const Run& run, SpiritStone& s, const SpiritRoom& room);

// A global trigger: the wood of a mission's prize event, wherever the
// player is. Its done tag only counts: the wood comes with every prize.
// It takes its number on every call, queries included.
void wood_prize(const Run& run, std::optional<EventTrigger>& slot, int mission, const char* prize, const char* remark);

// --- The blocks, in the order the script runs them. A location block tests
// its own location filter; the global triggers that stand behind a block
// take their numbers whatever the filter says, so that each keeps its done
// tag. A block answers false when a trigger ended the script's run.
bool location1(const Run& run);
bool location2(const Run& run);
bool location3(const Run& run);
bool location4(const Run& run);
bool location5(const Run& run);
bool location7(const Run& run);
void outside_global(const Run& run);

} // namespace outside
} // namespace vek
