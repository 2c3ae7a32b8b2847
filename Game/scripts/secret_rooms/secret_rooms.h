// What the secret rooms' blocks share: one call with the area's prefix and
// its count of area-level triggers, the area's own tags, and the blocks in
// the order the script runs them.
#pragma once

#include "Game/scripts/scriptstep.h"

#include <string>

namespace vek {
namespace secret_rooms {

using Run = script::AreaCall;

// The trigger steps of a section, in the main view of its location.
struct BlockSteps {
    const script::Call& c;
    int location;

    // True when the trigger acted.
    template <class T, class Actions>
    bool operator()(T& trigger, const script::Step& step, Actions&& actions) const
    {
        return script::run_step(trigger, c, location, -1, script::Order::once_first, step, actions);
    }
    template <class T, class LeadIn, class Completion>
    void mission(T& trigger, const script::Step& step, int mission, LeadIn&& lead_in, Completion&& completion) const
    {
        script::run_mission_step(trigger, c, location, -1, script::Order::once_first, step, mission, lead_in,
                                 completion);
    }
};

struct AreaTags {
    explicit AreaTags(const std::string& prefix) : prefix(prefix) {}

    std::string prefix;
    // The lake path between map rooms 13 and 14, open above 0.
    QuestTag way13to14{prefix, "way13to14", 0};
    // 1 from an entry into the king's hall without the medallion until the
    // map entry that follows tells the curse.
    QuestTag king_curse{prefix, "king_curse", 0};
};

// Built on the script's first call.
AreaTags& area_tags(const std::string& prefix);

// The scissors' game on a liana won: the wins count over the whole story and
// the fourth uses the scissors up; the liana falls.
void cut_liana(Quest& quest, QuestZone& liana, QuestTag& liana_f);

// The blocks, each under its own location filter.
void location14(const Run& run);
void location22(const Run& run);
// False when a trigger ended the script's call.
bool location23(const Run& run);
void location26(const Run& run);
// Runs wherever the player is.
void secret_rooms_global(const Run& run);

} // namespace secret_rooms
} // namespace vek
