// The store area's two blocks and the steps they share: the merchant's
// location and the block that works wherever the player is.
#pragma once

#include "Game/scripts/scriptstep.h"

#include <string>

namespace vek {
namespace store {

// One trigger on one event: its matcher, then the block's word on its flags,
// the actions when it is enabled and matched, and its booking. Answers
// whether it acted.
template <class T, class Adjust, class Actions>
bool run_trigger(T& trigger, const script::Call& c, int location, Adjust adjust, Actions actions)
{
    TriggerFlags flags;
    trigger.match(c.event, c.record, c.context, flags);
    adjust(flags);
    const bool acts = flags.enabled && flags.matched;
    if (acts)
        actions();
    trigger.finish(c.event, c.record, c.context, flags, location, -1);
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
bool location91(const script::AreaCall& run);

// Runs wherever the player is, after the location.
void store_global(const script::AreaCall& run);

} // namespace store
} // namespace vek
