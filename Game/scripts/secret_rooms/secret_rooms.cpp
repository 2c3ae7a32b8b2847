// The secret rooms' area script: the area's tags with the lake path and its
// map picture, the blocks of locations 14, 22, 23 and 26, and the block
// "secret_rooms_global" last.
#include "Game/scripts/secret_rooms/secret_rooms.h"

#include "Game/scripts/scripts.h"

namespace vek {
namespace secret_rooms {

// A function-local static, so it is built once with the prefix of the first call. Later prefixes
// are ignored, and every block shares this one set of tags.
AreaTags& area_tags(const std::string& prefix)
{
    static AreaTags tags(prefix);
    return tags;
}

void cut_liana(Quest& quest, QuestZone& liana, QuestTag& liana_f)
{
    QuestTag& cuts = *quest.global_tag(Quest::use_scissors_count);
    quest.increment_tag(cuts);
    // The test is for exactly 4, so the scissors are taken once, on the fourth win. Counts 1 to 3
    // keep them, and a fifth win takes nothing.
    if (quest.get_tag(cuts) == 4)
        quest.take_thing("scissors");
    quest.set_zone_state(liana, QuestZone::shown);
    quest.set_tag(liana_f, 1);
    quest.play_sound_and_wait("scissors3", 3000);
}

} // namespace secret_rooms

void secret_rooms_script(Quest& quest, const std::string& prefix, int location, int counter, QuestContext& context,
                         int event, QuestData* record)
{
    using namespace secret_rooms;
    static TriggerNames names;
    AreaTags& tags = area_tags(prefix);
    // Each tag takes the event before the calls below link or bind it.
    tags.way13to14.process(event);
    // The record is cast only for a rooms-connected event; every other event passes a null
    // pointer.
    quest.link_rooms(event, event == script::k_rooms_connected ? static_cast<QDRoomsConnected*>(record) : nullptr,
                     tags.way13to14, 13, 14);
    quest.bind_map_state(event, record, tags.way13to14, StrCache("lake_path_f"));
    tags.king_curse.process(event);

    // The area's trigger count is built from the counter the caller passes, and every block gets
    // it through the run.
    TriggerCount area(names, tags.prefix, counter);
    const Run run{script::Call{quest, context, event, record}, tags.prefix, location, names, area};
    location14(run);
    location22(run);
    // When location23 reports the call ended, location26 and the global block do not see this
    // event.
    if (!location23(run))
        return;
    location26(run);
    secret_rooms_global(run);
}

} // namespace vek
