// The caves' area script: the global part with the caves' room links, map
// flags and the prizes of the caves' missions, then the location blocks
// with the global triggers between them, and the block "caves_global" last.
#include "Game/scripts/caves/caves.h"
#include "Game/scripts/scripts.h"

#include <optional>

namespace vek {
namespace caves {

// Cursor names shared by the caves' location blocks.
const StrCache k_take_cursor("take");
const StrCache k_mission_cursor("mission");
const StrCache k_mission_move_cursor("mission_move");
const StrCache k_move_cursor("move");
const StrCache k_tell_cursor("tell");

// The tags live in a function-local static built on the first call. A later call with another
// prefix gets the same object.
GlobalTags& global_tags(const std::string& prefix)
{
    static GlobalTags tags(prefix);
    return tags;
}

namespace {

// Each tag processed, then bound: the links answer the room query, the map
// flags follow on the map sprite.
void global_part(const Run& run)
{
    Quest& quest = run.call.quest;
    const int event = run.call.event;
    QuestData* record = run.call.record;
    // The rooms record is cast only for the rooms-connected query. On other events link_rooms gets
    // null.
    auto* rooms = event == script::k_rooms_connected ? static_cast<QDRoomsConnected*>(record) : nullptr;
    GlobalTags& tags = global_tags(run.prefix);
    tags.way10to11.process(event);
    quest.link_rooms(event, rooms, tags.way10to11, 10, 11);
    tags.way10to19.process(event);
    quest.link_rooms(event, rooms, tags.way10to19, 10, 19);
    tags.way11to13.process(event);
    quest.link_rooms(event, rooms, tags.way11to13, 11, 13);
    // The blockage's flag has no tag of its own: it shows the way.
    quest.bind_map_state(event, record, tags.way11to13, StrCache("blockage_11_f"));
    tags.way8to_home.process(event);
    // One tag links the start, shaman and store rooms each to home.
    quest.link_rooms(event, rooms, tags.way8to_home, Quest::start_room, Quest::home_location_id);
    quest.link_rooms(event, rooms, tags.way8to_home, Quest::shaman_location_id, Quest::home_location_id);
    quest.link_rooms(event, rooms, tags.way8to_home, Quest::store_location_id, Quest::home_location_id);
    tags.castle_back_f.process(event);
    quest.bind_map_state(event, record, tags.castle_back_f, StrCache("castle_back_f"));
    tags.father_16_f.process(event);
    quest.bind_map_state(event, record, tags.father_16_f, StrCache("father_16_f"));
}

// Forwards the call fields of a Run to script::prize.
void prize(const Run& run, std::optional<EventTrigger>& slot, int mission, const char* event, const char* thing,
           const char* before, const char* after)
{
    script::prize(run.call, run.area_triggers, run.location, slot, mission, event, thing, before, after);
}

// Prize and mission slots of the caves, kept in a static of caves_script.
struct Globals {
    std::optional<EventTrigger> chestkey9;
    std::optional<EventTrigger> mushroom9;
    std::optional<MissionTrigger> won9;
    std::optional<EventTrigger> rope10;
    std::optional<EventTrigger> mushroom10;
    std::optional<EventTrigger> mushroom12_1;
    std::optional<EventTrigger> mushroom12_2;
    std::optional<EventTrigger> mushroom13_1;
    std::optional<EventTrigger> mushroom13_2;
};

} // namespace
} // namespace caves

// names and g persist across calls. area is rebuilt on each call, starting from first_global.
void caves_script(Quest& quest, const std::string& name, int location, int first_global, QuestContext& context,
                  int event, QuestData* record)
{
    using namespace caves;
    static TriggerNames names;
    static Globals g;
    TriggerCount area(names, name, first_global);
    const Run run{{quest, context, event, record}, name, location, names, area};

    // The global part runs on every event, before any location block can stop the call.
    global_part(run);
    if (run.call.runs_triggers()) {
        prize(run, g.chestkey9, 9, "chestkey", "chestkey", "loc9_take_chestkeye", nullptr);
        prize(run, g.mushroom9, 9, "mushroom", "mushrooms", nullptr, nullptr);
        // When mission 9 is won, "loc9_enter" is said once.
        MissionTrigger& won9 = area.declare(g.won9, 9, script::k_mission_won);
        script::run_step(won9, run.call, location, -1, script::Order::once_first, {},
                         [&] { quest.say(StrCache("loc9_enter")); });
        prize(run, g.rope10, 10, "rope", "rope", nullptr, "loc10_take_rope");
        prize(run, g.mushroom10, 10, "mushroom", "mushrooms", nullptr, "loc10_take_first_mushroom");
    }
    // A false from any location block ends the call. The later prizes, blocks and caves_global are
    // then skipped.
    if (!location10(run) || !location11(run))
        return;
    if (run.call.runs_triggers()) {
        prize(run, g.mushroom12_1, 12, "mushroom1", "mushrooms", nullptr, nullptr);
        prize(run, g.mushroom12_2, 12, "mushroom2", "mushrooms", nullptr, nullptr);
    }
    if (!location12(run))
        return;
    if (run.call.runs_triggers()) {
        prize(run, g.mushroom13_1, 13, "mushroom1", "mushrooms", nullptr, nullptr);
        prize(run, g.mushroom13_2, 13, "mushroom2", "mushrooms", nullptr, nullptr);
    }
    if (!location13(run) || !location16(run) || !location27(run))
        return;
    // Reached only when every location block returned true.
    caves_global(run);
}

} // namespace vek
