// What the castle's blocks share: one call with the area's prefix and its
// count of area-level triggers, the area's own tags, and the blocks in the
// order the script runs them.
#pragma once

#include "Game/scripts/scriptstep.h"

#include <string>

namespace vek {
namespace castle {

using Run = script::AreaCall;

// The area's tags, "quest." + name, in the order they are processed.
struct AreaTags {
    explicit AreaTags(const std::string& prefix) : prefix(prefix) {}

    std::string prefix;
    // Map links, open above 0.
    QuestTag way7to20{prefix, "way7to20", 0};
    QuestTag way20to24{prefix, "way20to24", 0};
    QuestTag way21to22{prefix, "way21to22", 0};
    // Opened from the lift room; shown on the map and in location 21.
    QuestTag loc21_door_open{prefix, "loc21_door_open", 0};
    QuestTag loc21_key_set{prefix, "loc21_key_set", 0};
    // 1 while the illusion stands over location 20.
    QuestTag illusion_f{prefix, "illusion_f", 1};
};

// The first call's prefix names them for good.
AreaTags& area_tags(const std::string& prefix);

// A won cut with the scissors, which wear out with their fourth use over
// the whole game.
void wear_scissors(Quest& quest);

// Each answers false when one of its triggers ended the call: the blocks
// after it do not see the event. Only 19's bat does that.
bool location19(const Run& run);
bool location20(const Run& run);
bool location21(const Run& run);
bool location24(const Run& run);
// Wherever the player is.
void lorn_castle_global(const Run& run);

} // namespace castle
} // namespace vek
