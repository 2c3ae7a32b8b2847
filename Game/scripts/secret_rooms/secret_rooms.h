// What the secret rooms' blocks share: one call with the area's prefix and
// its count of area-level triggers, the area's own tags, and the blocks in
// the order the script runs them.
#pragma once

#include "Game/scripts/scriptstep.h"

#include <string>

namespace vek {
namespace secret_rooms {

using Run = script::AreaCall;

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

// The blocks, each under its own location filter.
void location14(const Run& run);
void location22(const Run& run);
void location23(const Run& run);
void location26(const Run& run);
// Runs wherever the player is.
void secret_rooms_global(const Run& run);

} // namespace secret_rooms
} // namespace vek
