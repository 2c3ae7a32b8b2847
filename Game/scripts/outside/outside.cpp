// The outside's area script: the global part with the area's room links,
// counters and map flags, then the location blocks with the global
// triggers between them, and the block "outside_global" last.
#include "Game/scripts/outside/outside.h"

#include "Game/data/gamedata.h"
#include "Game/profile/profile.h"
#include "Game/scripts/scripts.h"
#include "Game/scripts/scriptstep.h"

#include <optional>

namespace vek {
namespace outside {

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

bool known_thing(const StrCache& thing)
{
    const GameData* data = GameData::instance();
    return data && data->m_things.count(thing) != 0;
}

bool known_room(int room)
{
    return script::known_room(room);
}

bool has_thing(Quest& quest, const StrCache& thing)
{
    return known_thing(thing) && quest.has_thing(thing);
}

void give_thing(Quest& quest, const StrCache& thing, Sprite* from)
{
    if (known_thing(thing))
        quest.give_thing(thing, SharedPtr<Sprite>(from));
}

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
    Quest& quest = run.quest;
    const int event = run.event;
    QuestData* record = run.record;
    auto* rooms = event == 22 ? run.data<QDRoomsConnected>() : nullptr;
    GlobalTags& tags = global_tags(run.prefix);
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
    tags.open_spirit_stones_count.process(event);
    tags.dispel_spirit_stones_count.process(event);
    tags.cave_mini_back_f.process(event);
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

void take_from(const Run& run, QuestZone& zone, const char* thing)
{
    run.quest.play_sound(StrCache("take_thing"));
    run.quest.set_zone_state(zone, QuestZone::hidden);
    give_thing(run.quest, StrCache(thing), zone.sprite());
}

void take_cursor(const Run& run, const QuestZone& zone)
{
    if (run.pointed_at(zone) && run.nothing_held())
        run.set_cursor(cursors().take);
}

void pickup_zone(const Run& run, QuestZone& zone, ClickTrigger& pickup, const char* thing, int location, int zoom)
{
    zone.process(run.event, run.record, run.context);
    take_cursor(run, zone);
    if (run.triggers())
        evaluate(pickup, run, location, zoom, keep(), [&](TriggerFlags&) { take_from(run, zone, thing); });
}

void morok_zone(const Run& run, QuestZone& zone)
{
    zone.process(run.event, run.record, run.context);
    if (run.event == quest_start)
        zone.set_hintable(false);
    held_cursor(run, zone, "staff", cursors().mission);
}

void held_cursor(const Run& run, const QuestZone& zone, const char* thing, const StrCache& cursor)
{
    if (run.pointed_at(zone) && run.context.held_thing == StrCache(thing))
        run.set_cursor(cursor);
}

void passage_zone(const Run& run, QuestZone& zone, ClickTrigger& go, int room, int location, int zoom)
{
    Quest& quest = run.quest;
    zone.process(run.event, run.record, run.context);
    if (run.event == build) {
        const int state = quest.get_zone_state(zone);
        if (state == QuestZone::active && !(known_room(room) && quest.can_enter_location(room)))
            quest.set_zone_state(zone, QuestZone::shown);
        else
            quest.set_zone_state(zone, state);
    }
    if (run.pointed_at(zone) && run.nothing_held())
        run.set_cursor(has_own_mission(room) && !visited(room) ? cursors().mission_move : cursors().move);
    if (!run.triggers())
        return;
    evaluate(
        go, run, location, zoom,
        [room](TriggerFlags& flags) {
            flags.pending = !visited(room);
            flags.counted = false;
        },
        [&](TriggerFlags&) {
            if (known_room(room))
                quest.go_to_location(room);
        });
}

void open_spirit_stone(const Run& run, QuestTag& demon, QuestTag& map_flag, QuestZone& stone, QuestZone& troll)
{
    Quest& quest = run.quest;
    QuestTag& opened = global_tags(run.prefix).open_spirit_stones_count;
    quest.play_sound_and_wait(StrCache("spill"), 500);
    quest.increment_tag(opened);
    if (quest.get_tag(opened) >= 2) {
        quest.take_thing(StrCache("sup"));
        quest.remove_task(StrCache("spirit_stones"));
    }
    quest.play_sound(StrCache("demon_alert"));
    quest.set_tag(demon, 1);
    quest.set_tag(map_flag, 1);
    quest.set_zone_state(stone, QuestZone::shown);
    quest.wait(3500);
    quest.set_zone_state(troll, QuestZone::active);
    if (quest.get_tag(opened) == 1)
        quest.say(StrCache("common_stone_mountain_spirit_met"));
}

void play_tambourine(const Run& run)
{
    run.quest.play_sound_and_wait(StrCache("play_tambourine"), 2500);
    run.quest.say(StrCache("common_use_tambourine_mountain_spirit"));
}

void spirit_driven_off(const Run& run)
{
    QuestTag& driven = global_tags(run.prefix).dispel_spirit_stones_count;
    run.quest.increment_tag(driven);
    if (run.quest.get_tag(driven) >= 2)
        run.quest.take_thing(StrCache("tambourine"));
}

void wood_prize(Run& run, std::optional<EventTrigger>& slot, int mission, const char* prize, const char* remark)
{
    EventTrigger& trigger = run.globals.declare(slot, Quest::mission_event(mission, prize));
    if (!run.triggers())
        return;
    evaluate(trigger, run, run.location, -1, keep(), [&](TriggerFlags&) {
        run.quest.play_sound(StrCache("take_thing"));
        give_thing(run.quest, StrCache("wood"));
        if (remark)
            run.quest.say(StrCache(remark));
    });
}

} // namespace outside

void outside_script(Quest& quest, const std::string& name, int location, int first_global, QuestContext& context,
                    int event, QuestData* record)
{
    using namespace outside;
    static TriggerNames names;
    static std::optional<EventTrigger> first_wood;
    static std::optional<EventTrigger> second_wood;
    TriggerCount globals(names, name, first_global);
    Run run{quest, name, location, context, event, record, names, globals};

    global_part(run);
    if (!location1(run))
        return;
    wood_prize(run, first_wood, 2, "wood", "loc2_take_first_wood");
    if (!location2(run))
        return;
    wood_prize(run, second_wood, 3, "wood", nullptr);
    if (!location3(run) || !location4(run) || !location5(run) || !location7(run))
        return;
    outside_global(run);
}

} // namespace vek
