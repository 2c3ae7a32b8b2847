// The castle's area script: the area's tags with the map links and map
// pictures, the prizes of the castle's map missions, the blocks of
// locations 19, 20, 21 and 24 with the prizes between them, and the block
// "lorn_castle_global" last.
#include "Game/scripts/castle/castle.h"

#include "Game/scripts/scripts.h"

#include <optional>

namespace vek {
namespace castle {

AreaTags& area_tags(const std::string& prefix)
{
    static AreaTags tags(prefix);
    return tags;
}

void wear_scissors(Quest& quest)
{
    constexpr int k_uses = 4;
    QuestTag& uses = *quest.global_tag(Quest::use_scissors_count);
    quest.increment_tag(uses);
    if (quest.get_tag(uses) == k_uses)
        quest.take_thing(StrCache("scissors"));
}

namespace {

using namespace script;

// Each tag processed, then linked and bound.
void area_part(const Call& c, AreaTags& tags)
{
    Quest& quest = c.quest;
    const int event = c.event;
    QuestData* record = c.record;
    auto* rooms = event == k_rooms_connected ? static_cast<QDRoomsConnected*>(record) : nullptr;
    tags.way7to20.process(event);
    quest.link_rooms(event, rooms, tags.way7to20, 7, 20);
    tags.way20to24.process(event);
    quest.link_rooms(event, rooms, tags.way20to24, 20, 24);
    tags.way21to22.process(event);
    quest.link_rooms(event, rooms, tags.way21to22, 21, 22);
    quest.bind_map_state(event, record, tags.way21to22, StrCache("secret_back_f"));
    tags.loc21_door_open.process(event);
    quest.bind_map_state(event, record, tags.loc21_door_open, StrCache("door_21_f"));
    tags.loc21_key_set.process(event);
    tags.illusion_f.process(event);
    quest.bind_map_state(event, record, tags.illusion_f, StrCache("illusion_f"));
}

struct Prizes {
    std::optional<EventTrigger> goldset15;
    std::optional<EventTrigger> pulley15;
    std::optional<MissionTrigger> won15;
    std::optional<EventTrigger> pendant19;
    std::optional<EventTrigger> lockkey19;
};

// The prizes of the map missions 15 and 19, and the gate's win.
void before_blocks(const Run& run, Prizes& p)
{
    const Call& c = run.call;
    if (!c.runs_triggers())
        return;
    Quest& quest = c.quest;
    TriggerCount& area = run.area_triggers;
    prize(c, area, run.location, p.goldset15, 15, "goldset", "goldset", nullptr, nullptr);
    prize(c, area, run.location, p.pulley15, 15, "pulley", "pulley", nullptr, "loc15_take_pulley");
    // Said on every win of the gate's mission.
    MissionTrigger& won15 = area.declare(p.won15, 15, k_mission_won);
    run_step(won15, c, run.location, -1, Order::once_first, Step(k_not_pending | k_not_counted),
             [&] { quest.say(StrCache("loc15_enter")); });
    EventTrigger& pendant = area.declare(p.pendant19, Quest::mission_event(19, "pendant"));
    run_step(pendant, c, run.location, -1, Order::once_first, {}, [&] { give_token(quest, "pendant"); });
    prize(c, area, run.location, p.lockkey19, 19, "lockkey", "lockkey", nullptr, "loc19_take_lockkey");
}

} // namespace
} // namespace castle

void castle_script(Quest& quest, const std::string& prefix, int location, int counter, QuestContext& context,
                   int event, QuestData* record)
{
    using namespace castle;
    static TriggerNames names;
    static Prizes prizes;
    AreaTags& tags = area_tags(prefix);
    const script::Call call{quest, context, event, record};
    area_part(call, tags);

    TriggerCount area(names, tags.prefix, counter);
    const Run run{call, tags.prefix, location, names, area};
    before_blocks(run, prizes);
    if (!location19(run) || !location20(run) || !location21(run) || !location24(run))
        return;
    lorn_castle_global(run);
}

} // namespace vek
