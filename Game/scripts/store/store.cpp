// The store's area script: location 91, then the block "store_global".
#include "Game/scripts/scripts.h"
#include "Game/scripts/store/storeblocks.h"

namespace vek {

void store_script(Quest& quest, const std::string& prefix, int global_location, int, QuestContext& context, int event,
                  QuestData* record)
{
    static const std::string base = prefix;
    // The merchant's first word is the whole answer to that click.
    if (quest.location_filter(event, record, Quest::store_location_id) &&
        !store::location91(quest, base, context, event, record))
        return;
    store::store_global(quest, base, global_location, context, event, record);
}

} // namespace vek
