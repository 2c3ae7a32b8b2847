#include "Game/scripts/home/home.h"
#include "Game/scripts/scripts.h"

namespace vek {

void home_script(Quest& quest, const std::string& prefix, int global_location, int counter, QuestContext& context,
                 int event, QuestData* record)
{
    // No step of the home answers a mission's end or a named event; passing
    // them by leaves a profile that never saw the home as it is.
    if (event == script::k_mission_complete || event == script::k_named_event)
        return;
    static TriggerNames names;
    TriggerCount area(names, prefix, counter);
    const script::AreaCall run{{quest, context, event, record}, prefix, global_location, names, area};
    const script::Call& c = run.call;
    if (quest.location_filter(event, record, home::k_location)) {
        // The main view is always worth a visit: the family is there.
        if (c.asks_usable(home::k_main_view))
            static_cast<QDLocationUsable*>(record)->usable = true;
        static home::Home objects(prefix);
        TriggerCount count(names, objects.prefix);
        home::declare(count, objects);
        home::tags(objects, c);
        home::main_view(objects, c);
        home::shelf_views(objects, c);
    }
    home::global_block(run);
}

} // namespace vek
