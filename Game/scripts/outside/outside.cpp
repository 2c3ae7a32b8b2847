// The outside's area script: the global part with the area's room links,
// counters and map flags, then the location blocks with the global
// triggers between them, and the block "outside_global" last.
#include "Game/scripts/outside/outside.h"

#include "Game/data/gamedata.h"
#include "Game/profile/profile.h"
#include "Game/scripts/scripts.h"

#include <optional>

namespace vek {
namespace outside {

// A function static: the first caller's prefix names every tag and later prefixes are ignored, so
// all blocks share one GlobalTags.
GlobalTags& global_tags(const std::string& prefix)
{
    static GlobalTags tags(prefix);
    return tags;
}

const Cursors& cursors()
{
    static const Cursors names;
    return names;
}

// False both when there is no game data and when m_things lacks the thing.
bool known_thing(const StrCache& thing)
{
    const GameData* data = GameData::instance();
    return data && data->m_things.count(thing) != 0;
}

bool known_room(int room)
{
    return script::known_room(room);
}

// The data is checked first, so the quest is never asked about a thing the data lacks.
bool has_thing(Quest& quest, const StrCache& thing)
{
    return known_thing(thing) && quest.has_thing(thing);
}

// Skipped for an unknown thing; from is wrapped in SharedPtr<Sprite> and may be null, as the
// default argument is.
void give_thing(Quest& quest, const StrCache& thing, Sprite* from)
{
    if (known_thing(thing))
        quest.give_thing(thing, SharedPtr<Sprite>(from));
}

// Reads the profile without creating a flag; false when there is no profile.
bool visited(int location)
{
    return script::visited(location);
}

bool has_own_mission(int room)
{
    return script::has_own_mission(room);
}

std::string thing_desc(const char* thing)
{
    return script::thing_desc(StrCache(thing));
}

namespace {

// Each tag processed, then bound: the links answer the room query, the map
// flags follow on the map sprite.
void global_part(const Run& run)
{
    // Only the rooms-connected event carries a QDRoomsConnected record; every other event passes
    // null to link_rooms.
    Quest& quest = run.call.quest;
    const int event = run.call.event;
    QuestData* record = run.call.record;
    auto* rooms = event == k_rooms_connected ? static_cast<QDRoomsConnected*>(record) : nullptr;
    GlobalTags& tags = global_tags(run.prefix);
    // Each tag is processed before its binding, in the same fixed order on every call.
    tags.way8to_shaman.process(event);
    quest.link_rooms(event, rooms, tags.way8to_shaman, 8, Quest::shaman_location_id);
    tags.way1to10.process(event);
    quest.link_rooms(event, rooms, tags.way1to10, 1, 10);
    tags.way2to5.process(event);
    quest.link_rooms(event, rooms, tags.way2to5, 2, 5);
    tags.way2to7.process(event);
    quest.link_rooms(event, rooms, tags.way2to7, 2, 7);
    tags.way5to6.process(event);
    quest.link_rooms(event, rooms, tags.way5to6, 5, 6);
    // The two counters are processed but bound to nothing here; spirit_stone_steps reads and
    // raises them.
    tags.open_spirit_stones_count.process(event);
    tags.dispel_spirit_stones_count.process(event);
    tags.cave_mini_back_f.process(event);
    // Each map flag drives the map sprite's variable of the same name.
    quest.bind_map_state(event, record, tags.cave_mini_back_f, StrCache("cave_mini_back_f"));
    tags.caves_back_f.process(event);
    quest.bind_map_state(event, record, tags.caves_back_f, StrCache("caves_back_f"));
    tags.stone_4_f.process(event);
    quest.bind_map_state(event, record, tags.stone_4_f, StrCache("stone_4_f"));
    tags.spirit_1_f.process(event);
    quest.bind_map_state(event, record, tags.spirit_1_f, StrCache("spirit_1_f"));
    tags.stone_2_f.process(event);
    quest.bind_map_state(event, record, tags.stone_2_f, StrCache("stone_2_f"));
    tags.head_5_f.process(event);
    quest.bind_map_state(event, record, tags.head_5_f, StrCache("head_5_f"));
}

} // namespace

// The zone is hidden before the give, and its sprite is still passed as the flight's start.
void take_from(const Call& c, QuestZone& zone, const char* thing)
{
    c.quest.play_sound(StrCache("take_thing"));
    c.quest.set_zone_state(zone, QuestZone::hidden);
    give_thing(c.quest, StrCache(thing), zone.sprite());
}

// Shows "take" only with an empty hand, so a held thing keeps its own cursor.
void take_cursor(const Call& c, const QuestZone& zone)
{
    set_cursor(c, zone, c.context.held_thing.empty(), cursors().take);
}

// The zone is processed and the cursor answered on every event, queries included; only trigger
// events reach the pickup step.
void pickup_zone(const Call& c, QuestZone& zone, ClickTrigger& pickup, const char* thing, int location, int zoom)
{
    zone.process(c.event, c.record, c.context);
    take_cursor(c, zone);
    if (c.runs_triggers())
        run_step(pickup, c, location, zoom, Order::once_first, {}, [&] { take_from(c, zone, thing); });
}

// Made unhintable once, on the quest start event.
void morok_zone(const Call& c, QuestZone& zone)
{
    zone.process(c.event, c.record, c.context);
    if (c.event == k_quest_start)
        zone.set_hintable(false);
    held_cursor(c, zone, "staff", cursors().mission);
}

void held_cursor(const Call& c, const QuestZone& zone, const char* thing, const StrCache& cursor)
{
    // StrCache compares by value, so any held thing other than this one leaves the cursor alone.
    set_cursor(c, zone, c.context.held_thing == StrCache(thing), cursor);
}

void passage_zone(const Call& c, QuestZone& zone, ClickTrigger& go, int room, int location, int zoom)
{
    Quest& quest = c.quest;
    zone.process(c.event, c.record, c.context);
    // On a build, an active zone is demoted to shown when the room is unknown or cannot be
    // entered; otherwise its current state is set again.
    if (c.event == k_build) {
        const int state = quest.get_zone_state(zone);
        if (state == QuestZone::active && !(known_room(room) && quest.can_enter_location(room)))
            quest.set_zone_state(zone, QuestZone::shown);
        else
            quest.set_zone_state(zone, state);
    }
    // For example, room 2 with its own mission and not yet visited shows "mission_move"; after the
    // visit it shows "move".
    set_cursor(c, zone, c.context.held_thing.empty(),
               has_own_mission(room) && !visited(room) ? cursors().mission_move : cursors().move);
    if (!c.runs_triggers())
        return;
    // Hinted only while the room is unvisited and never counted; the move is skipped for a room
    // the data lacks.
    run_step(go, c, location, zoom, Order::once_first, pending_is(k_not_counted, [room] { return !visited(room); }),
             [&] {
                 if (known_room(room))
                     quest.go_to_location(room);
             });
}

void bind_snow(const Call& c)
{
    // The engine's snow tag drives both the scene variable "snow" and the storm ambient, tied to
    // the value 1.
    QuestTag& snow = *c.quest.global_tag(Quest::global_snow);
    c.quest.bind_scene_state(c.event, c.record, snow, StrCache("snow"));
    c.quest.bind_ambient(c.event, c.record, snow, 1, "sound/ambient/mountain_snowstorm.ogg");
}

// The declarations are split so each room can number its stone's triggers in its own order.
void declare_stone_click(TriggerCount& count, SpiritStone& s)
{
    count.declare(s.stone_click, &s.stone);
}

void declare_troll_click(TriggerCount& count, SpiritStone& s)
{
    count.declare(s.troll_click, &s.troll);
}

void declare_spirit_uses(TriggerCount& count, SpiritStone& s, int mission)
{
    count.declare(s.sup_on_stone, &s.stone, nullptr, nullptr, StrCache("sup"));
    count.declare(s.tambourine_on_troll, &s.troll, nullptr, nullptr, StrCache("tambourine"));
    // The lost fight matches the mission's end with result k_mission_lost (4).
    count.declare(s.fight_lost, mission, k_mission_lost);
}

void spirit_stone_zones(const Call& c, SpiritStone& s)
{
    s.stone.process(c.event, c.record, c.context);
    s.troll.process(c.event, c.record, c.context);
    held_cursor(c, s.troll, "tambourine", cursors().mission);
}

// Every step books under the room's location with zoom -1.
void spirit_stone_steps(const Run& run, SpiritStone& s, const SpiritRoom& room)
{
    const Call& c = run.call;
    Quest& quest = c.quest;
    const int at = room.location;
    run_step(*s.troll_click, c, at, -1, Order::once_first, Step(k_quiet), [&] {
        quest.play_sound(StrCache("demon_alert"));
        quest.say(StrCache("common_click_mountain_spirit"));
    });
    run_step(*s.stone_click, c, at, -1, Order::once_first, Step(k_quiet),
             [&] { quest.say(StrCache(room.stone_talk)); });
    // The shared counter is raised first: the first stone opened anywhere reads 1 and says the
    // greeting; the second reads 2, so the "sup" is taken and its task removed.
    run_step(*s.sup_on_stone, c, at, -1, Order::once_first, {}, [&] {
        QuestTag& opened = global_tags(run.prefix).open_spirit_stones_count;
        quest.play_sound_and_wait(StrCache("spill"), 500);
        quest.increment_tag(opened);
        if (quest.get_tag(opened) >= 2) {
            quest.take_thing(StrCache("sup"));
            quest.remove_task(StrCache("spirit_stones"));
        }
        quest.play_sound(StrCache("demon_alert"));
        // The demon tag at 1 marks the spirit let out; the tambourine's win sets it to 2.
        quest.set_tag(s.demon, 1);
        quest.set_tag(room.map_flag, 1);
        quest.set_zone_state(s.stone, QuestZone::shown);
        quest.wait(3500);
        // The troll becomes active only after the 3.5 s wait, following the stone's shown state.
        quest.set_zone_state(s.troll, QuestZone::active);
        if (quest.get_tag(opened) == 1)
            quest.say(StrCache("common_stone_mountain_spirit_met"));
        if (room.opened_talk)
            quest.say(StrCache(room.opened_talk));
    });
    run_mission_step(
        *s.tambourine_on_troll, c, at, -1, Order::once_first, {}, room.mission,
        [&] {
            quest.play_sound_and_wait(StrCache("play_tambourine"), 2500);
            quest.say(StrCache("common_use_tambourine_mountain_spirit"));
        },
        [&] {
            // Same rule as the "sup": the second spirit driven off, across both rooms, takes the
            // tambourine.
            QuestTag& driven = global_tags(run.prefix).dispel_spirit_stones_count;
            quest.increment_tag(driven);
            if (quest.get_tag(driven) >= 2)
                quest.take_thing(StrCache("tambourine"));
            quest.set_zone_state(s.troll, QuestZone::shown);
            if (room.leaves_too)
                quest.set_zone_state(*room.leaves_too, QuestZone::shown);
            quest.set_tag(s.demon, 2);
            if (room.won_talk)
                quest.say(StrCache(room.won_talk));
            quest.wait(2300);
            // The guarded zone opens last, after the wait.
            quest.set_zone_state(room.guarded, QuestZone::active);
        });
    run_step(*s.fight_lost, c, at, -1, Order::once_first, Step(k_quiet),
             [&] { quest.say(StrCache("common_fight_mountain_spirit_fail")); });
}

void wood_prize(const Run& run, std::optional<EventTrigger>& slot, int mission, const char* prize, const char* remark)
{
    // Declared before the trigger check, so the trigger takes its area number on queries too.
    EventTrigger& trigger = run.area_triggers.declare(slot, Quest::mission_event(mission, prize));
    const Call& c = run.call;
    if (!c.runs_triggers())
        return;
    run_step(trigger, c, run.location, -1, Order::once_first, {}, [&] {
        c.quest.play_sound(StrCache("take_thing"));
        give_thing(c.quest, StrCache("wood"));
        if (remark)
            c.quest.say(StrCache(remark));
    });
}

} // namespace outside

void outside_script(Quest& quest, const std::string& name, int location, int first_global, QuestContext& context,
                    int event, QuestData* record)
{
    using namespace outside;
    // The names and the two wood slots are statics, kept across calls; the area count is rebuilt
    // each call from first_global.
    static TriggerNames names;
    static std::optional<EventTrigger> first_wood;
    static std::optional<EventTrigger> second_wood;
    TriggerCount area(names, name, first_global);
    const Run run{{quest, context, event, record}, name, location, names, area};

    // The global part runs first on every event, before any location filter.
    global_part(run);
    if (!location1(run))
        return;
    // Wood of mission 2 with a remark; mission 3's wood below says nothing.
    wood_prize(run, first_wood, 2, "wood", "loc2_take_first_wood");
    if (!location2(run))
        return;
    wood_prize(run, second_wood, 3, "wood", nullptr);
    // Short-circuits: the first block that returns false ends the call, and outside_global runs
    // only when every block returned true.
    if (!location3(run) || !location4(run) || !location5(run) || !location7(run))
        return;
    outside_global(run);
}

} // namespace vek
