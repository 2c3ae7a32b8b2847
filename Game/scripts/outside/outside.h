// What the outside script's blocks share: one run's arguments, the area's
// global tags, the pattern of one trigger evaluation and the guards that
// keep the script quiet over game data that lacks the outside's things and
// rooms.
#pragma once

#include "Game/quest/quest.h"
#include "Game/quest/questdata.h"
#include "Game/quest/questtag.h"
#include "Game/quest/questtrigger.h"

#include "base/sharedobject.h"
#include "base/strcache.h"

#include <optional>
#include <string>

namespace vek {
namespace outside {

// The quest's event codes as the blocks test them.
enum Event : int {
    new_game = 0,
    quest_start = 1,
    map_enter = 2,
    build = 3,
    click = 6,
    tag_change = 9,
    mission_done = 11,
    usable_query = 15,
    // From here on the events are queries that reach no trigger.
    first_query = 19,
    pointed_zone = 19,
};

// Of a mission's end.
constexpr int k_mission_won = 5;
constexpr int k_mission_lost = 4;

// One call of the script. The counts live here, in the call, since an
// action re-enters the script before the call has finished.
struct Run {
    Quest& quest;
    // "quest"
    const std::string& prefix;
    // The location the global triggers book under: -1.
    int location;
    QuestContext& context;
    int event;
    QuestData* record;
    TriggerNames& names;
    // The global triggers' one count over the whole script.
    TriggerCount& globals;

    bool triggers() const { return event < first_query; }
    template <class T>
    T* data() const
    {
        return static_cast<T*>(record);
    }
    // The zone the pointer query found, when this is that query.
    bool pointed_at(const QuestZone& zone) const
    {
        return event == pointed_zone && data<QDGetPointedZone>()->zone == &zone;
    }
    bool nothing_held() const { return context.held_thing.empty(); }
    void set_cursor(const StrCache& cursor) const { data<QDGetPointedZone>()->cursor = cursor; }
};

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
void take_from(const Run& run, QuestZone& zone, const char* thing);
// "take" over the zone when nothing is held.
void take_cursor(const Run& run, const QuestZone& zone);
// A zone where a thing lies: processed, "take" over it, and on a trigger
// event its click picking the thing up.
void pickup_zone(const Run& run, QuestZone& zone, ClickTrigger& pickup, const char* thing, int location, int zoom);
// A morok: processed, never glinting (it is met by talking), and "mission"
// over it with the staff held.
void morok_zone(const Run& run, QuestZone& zone);
// The cursor over the zone while the thing is held.
void held_cursor(const Run& run, const QuestZone& zone, const char* thing, const StrCache& cursor);

// A passage to another room: processed; once open it stays open on a
// build only while that room can be entered; its cursor tells whether a
// game of the room's own waits there; on a trigger event its click goes
// there, pending until the room is visited.
void passage_zone(const Run& run, QuestZone& zone, ClickTrigger& go, int room, int location, int zoom);

// --- The strange stones and their mountain spirits, one in location 2 and
// one in location 4, share two counters: the second stone opened keeps the
// "sup", the second spirit driven off the "tambourine".
// The "sup" poured on the stone lets its spirit out; the first stone
// anywhere greets it.
void open_spirit_stone(const Run& run, QuestTag& demon, QuestTag& map_flag, QuestZone& stone, QuestZone& troll);
// The tambourine played to a spirit before the fight.
void play_tambourine(const Run& run);
// A spirit's fight won.
void spirit_driven_off(const Run& run);

// --- One trigger's evaluation: the matcher, the block's flag rule, the
// actions while enabled and matched, then the booking. Answers whether the
// trigger acted, which a trigger that ends the run needs.
template <class T, class Rule, class Actions>
bool evaluate(T& trigger, const Run& run, int location, int zoom, Rule rule, Actions actions)
{
    TriggerFlags flags;
    trigger.match(run.event, run.record, run.context, flags);
    rule(flags);
    if (flags.enabled && flags.matched)
        actions(flags);
    trigger.finish(run.event, run.record, run.context, flags, location, zoom);
    return flags.enabled && flags.matched;
}

// Flag rules.
inline auto keep()
{
    return [](TriggerFlags&) {};
}
// Acts every time; neither hinted, usable nor counted.
inline auto uncounted()
{
    return [](TriggerFlags& flags) { flags.pending = flags.counted = false; };
}
// Acts at most once, uncounted.
inline auto once(const QuestTrigger& trigger)
{
    return [&trigger](TriggerFlags& flags) {
        flags.enabled = flags.enabled && !trigger.is_done();
        flags.pending = flags.counted = false;
    };
}

// A trigger that starts a match-3 mission: its own event opens the mission
// and leaves the trigger undone; the mission's win matches it, so the same
// trigger then runs the closing actions and is booked done. Any other end
// changes nothing.
inline bool mission_won(const Run& run, int mission)
{
    if (run.event != mission_done)
        return false;
    const auto* done = run.data<QDCompleteMission>();
    return done->mission == mission && done->result == k_mission_won;
}

template <class T, class Rule, class Opening, class Closing>
bool evaluate_mission(T& trigger, const Run& run, int location, int zoom, int mission, Rule rule, Opening opening,
                      Closing closing)
{
    return evaluate(
        trigger, run, location, zoom,
        [&](TriggerFlags& flags) {
            rule(flags);
            if (mission_won(run, mission))
                flags.matched = true;
        },
        [&](TriggerFlags& flags) {
            if (run.event == mission_done) {
                closing();
                return;
            }
            opening();
            run.quest.start_mission(mission);
            flags.matched = false;
            run.context.handled = true;
        });
}

// A global trigger: the wood of a mission's prize event, wherever the
// player is. Its done tag only counts: the wood comes with every prize.
// It takes its number on every call, queries included.
void wood_prize(Run& run, std::optional<EventTrigger>& slot, int mission, const char* prize, const char* remark);

// --- The blocks, in the order the script runs them. A location block tests
// its own location filter; the global triggers that stand behind a block
// take their numbers whatever the filter says, so that each keeps its done
// tag. A block answers false when a trigger ended the script's run.
bool location1(Run& run);
bool location2(Run& run);
bool location3(Run& run);
bool location4(Run& run);
bool location5(Run& run);
bool location7(Run& run);
void outside_global(Run& run);

} // namespace outside
} // namespace vek
