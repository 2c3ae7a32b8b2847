// The store area's two blocks and the steps they share: the merchant's
// location and the block that works wherever the player is.
#pragma once

#include "Game/quest/quest.h"
#include "Game/quest/questdata.h"
#include "Game/quest/questtag.h"
#include "Game/quest/questtrigger.h"

#include <string>

namespace vek {
namespace store {

// One trigger on one event: its matcher, then the block's word on its flags,
// the actions when it is enabled and matched, and its booking. Answers
// whether it acted.
template <class T, class Adjust, class Actions>
bool run_trigger(T& trigger, int event, QuestData* record, QuestContext& context, int location, Adjust adjust,
                 Actions actions)
{
    TriggerFlags flags;
    trigger.match(event, record, context, flags);
    adjust(flags);
    const bool acts = flags.enabled && flags.matched;
    if (acts)
        actions();
    trigger.finish(event, record, context, flags, location, -1);
    return acts;
}

// The matcher's flags as they are.
inline void default_flags(TriggerFlags&) {}

// A reaction: never hinted, never counted.
inline void uncounted(TriggerFlags& flags)
{
    flags.pending = false;
    flags.counted = false;
}

// A step that acts once a game, neither hinted nor counted.
inline void once(const QuestTrigger& trigger, TriggerFlags& flags)
{
    flags.enabled = flags.enabled && !trigger.is_done();
    uncounted(flags);
}

// The location block; false when a trigger ended the script's call.
bool location91(Quest& quest, const std::string& prefix, QuestContext& context, int event, QuestData* record);

// Runs wherever the player is, after the location.
void store_global(Quest& quest, const std::string& prefix, int global_location, QuestContext& context, int event,
                  QuestData* record);

} // namespace store
} // namespace vek
