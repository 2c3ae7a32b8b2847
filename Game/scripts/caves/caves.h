// What the caves script's blocks share: the area's global tags, the cursor
// names and the steps of the location blocks.
#pragma once

#include "Game/scripts/scriptstep.h"

#include <string>

namespace vek {
namespace caves {

using Run = script::AreaCall;

// The area's own global tags, "quest." + name, in the order they are
// processed and bound on every call.
struct GlobalTags {
    explicit GlobalTags(const std::string& prefix) : prefix(prefix) {}

    std::string prefix;
    QuestTag way10to11{prefix, "way10to11", 0};
    QuestTag way10to19{prefix, "way10to19", 0};
    QuestTag way11to13{prefix, "way11to13", 0};
    QuestTag way8to_home{prefix, "way8to_home", 0};
    QuestTag castle_back_f{prefix, "castle_back_f", 0};
    QuestTag father_16_f{prefix, "father_16_f", 0};
};

// Built by the script's global part on its first call.
GlobalTags& global_tags(const std::string& prefix);

extern const StrCache k_take_cursor;
extern const StrCache k_mission_cursor;
extern const StrCache k_mission_move_cursor;
extern const StrCache k_move_cursor;
extern const StrCache k_tell_cursor;

// --- Steps the location blocks share; every trigger of the caves finishes
// with its block's location and the main view.

using script::set_cursor;

// A mission's win reaches its block anywhere: what it gives flies from the
// zone only while the zone's location is on screen.
inline QuestZone* from_scene(Quest& quest, int location, QuestZone& zone)
{
    return quest.is_current_location(location) ? &zone : nullptr;
}

// A mushroom picked by hand.
inline void mushroom(const script::Call& c, int location, QuestZone& zone, ClickTrigger& trigger)
{
    using namespace script;
    zone.process(c.event, c.record, c.context);
    set_cursor(c, zone, c.context.held_thing.empty(), k_take_cursor);
    run_step(trigger, c, location, -1, Order::once_first, {}, [&] { pick_up(c.quest, zone, "mushrooms"); });
}

// --- Steps of the location blocks.
// Talks only: never hinted, never counted.
constexpr unsigned k_remark = script::k_not_pending | script::k_not_counted;

// Enabled only while the tag holds the value.
inline script::Step while_tag(unsigned words, Quest& quest, QuestTag& tag, int value)
{
    return {words, [&quest, &tag, value] { return quest.get_tag(tag) == value; }};
}

// A step that only answers, with an optional sound before the talk.
template <class T>
void remark(T& trigger, const script::Call& c, int location, const script::Step& step, const char* talk,
            const char* sound = nullptr)
{
    script::run_step(trigger, c, location, -1, script::Order::once_first, step, [&] {
        if (sound)
            c.quest.play_sound(StrCache(sound));
        c.quest.say(StrCache(talk));
    });
}

// --- The blocks, in the order the script runs them; each tests its own
// location filter. A block answers false when a trigger ended the run.
bool location10(const Run& run);
bool location11(const Run& run);
bool location12(const Run& run);
bool location13(const Run& run);
bool location16(const Run& run);
bool location27(const Run& run);
void caves_global(const Run& run);

} // namespace caves
} // namespace vek
