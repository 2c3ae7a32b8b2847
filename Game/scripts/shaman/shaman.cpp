#include "Game/scripts/scripts.h"
#include "Game/scripts/shaman/hut.h"

namespace vek {

void shaman_script(Quest& quest, const std::string& prefix, int global_location, int counter,
                   QuestContext& context, int event, QuestData* record)
{
    // No step of the hut answers a mission's end or a named event; passing
    // them by leaves a profile that never saw the hut as it is.
    if (event == script::k_mission_complete || event == script::k_named_event)
        return;
    static TriggerNames names;
    TriggerCount area(names, prefix, counter);
    const script::AreaCall run{{quest, context, event, record}, prefix, global_location, names, area};
    const script::Call& c = run.call;
    // The way between rooms 3 and 8 opens with the shaman's second task,
    // wherever the player is.
    static QuestTag way3to8(prefix, "way3to8", 0);
    way3to8.process(event);
    quest.link_rooms(event, event == script::k_rooms_connected ? static_cast<QDRoomsConnected*>(record) : nullptr,
                     way3to8, 3, 8);
    if (!quest.location_filter(event, record, shaman::k_location))
        return;
    static shaman::Hut hut(prefix);
    TriggerCount count(names, hut.prefix);
    shaman::declare(count, hut);
    // The hut is always worth a visit: the shaman is there.
    if (c.asks_usable(-1))
        static_cast<QDLocationUsable*>(record)->usable = true;
    shaman::location_block(hut, way3to8, c);
}

} // namespace vek
