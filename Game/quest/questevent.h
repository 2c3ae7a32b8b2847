// The quest's events: each happening or query passes through the tags, the
// zones and the area scripts under one of these codes, with its record
// (questdata.h). The codes are those of the saved scripts' logic: their
// numbers do not change.
#pragma once

namespace vek {
namespace quest_event {

enum Event : int {
    k_reset = 0,
    k_quest_start = 1,
    k_map_enter = 2,
    k_build = 3,
    k_enter = 4,
    k_leave = 5,
    k_click = 6,
    k_thing_click = 7,
    k_tag_change = 9,
    k_alarm = 10,
    k_mission_complete = 11,
    k_thing_give = 12,
    k_named_event = 13,
    k_usable = 15,
    k_hints = 16,
    k_completion = 17,
    // Queries from here on reach zones only, never a trigger.
    k_pointed_zone = 19,
    k_glint_zones = 20,
    k_all_zones = 21,
    k_rooms_connected = 22,
};

} // namespace quest_event
} // namespace vek
