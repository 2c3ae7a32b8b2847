// The store's area script: location 91, then the block "store_global".
#include "Game/scripts/scripts.h"
#include "Game/scripts/store/storeblocks.h"

namespace vek {

void store_script(Quest& quest, const std::string& prefix, int global_location, int counter, QuestContext& context,
                  int event, QuestData* record)
{
    static const std::string base = prefix;
    static TriggerNames names;
    TriggerCount area(names, base, counter);
    const script::AreaCall run{{quest, context, event, record}, base, global_location, names, area};
    // The merchant's first word is the whole answer to that click.
    if (quest.location_filter(event, record, Quest::store_location_id) && !store::location91(run))
        return;
    store::store_global(run);
}

} // namespace vek
