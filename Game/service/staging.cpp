/*
 * Decides, purely by path prefix, which resource names each loading stage loads or drops.
 * stage_plan turns a stage number into a load mask and a drop mask, and is_stage_resource tests
 * one name against one mask, trying the narrower folders before the broader ones and sending
 * anything unmatched to SM_COMMON. ProgressFilters asks its LocationState about the quest, the
 * locations and their room levels. A location folder that yields no room is left out, and
 * m_reported makes sure it is reported only once.
 */
#include "Game/service/staging.h"

#include "base/log.h"
#include "base/numconvert.h"

#include <cctype>
#include <initializer_list>

namespace vek {

namespace {

const char* const k_data = "data/";
const char* const k_locations = "data/locations/loc";

bool begins(const std::string& name, const char* prefix)
{
    return starts_with(name.c_str(), prefix);
}

// Tries the prefixes in order and stops at the first match; an empty list gives false.
bool begins_any(const std::string& name, std::initializer_list<const char*> prefixes)
{
    for (const char* prefix : prefixes)
        if (begins(name, prefix))
            return true;
    return false;
}

// The game's own folders: left out at start-up, loaded with the first progress.
const std::initializer_list<const char*> k_game_folders = {
    "data/cursors", "data/effects", "data/field", "data/map", "data/talks", "data/iface/match", "data/iface/quest",
};

// The folder of a name under "data/locations/loc", up to its separator.
std::string location_folder(const std::string& name)
{
    // The search starts past the 18 characters of the location prefix, so
    // "data/locations/loc12/a.png" gives "data/locations/loc12"; with no later slash, npos keeps
    // the whole name.
    const std::size_t end = name.find('/', std::string(k_locations).size());
    return name.substr(0, end);
}

} // namespace

StagePlan stage_plan(int stage, int story)
{
    const int story_and_places = SM_TITLE | SM_STORY0 | SM_STORY1 | SM_LOCATION | SM_TRAIL;
    StagePlan plan;
    switch (stage) {
    case 1:
        plan.load.bits = SM_COMMON | SM_TITLE;
        break;
    case 2:
        if (story != -1) {
            // The shift picks the scene's class: story 0 gives SM_STORY0 (8) and story 1 gives
            // SM_STORY1 (16); story -1 leaves the plan empty.
            plan.load.bits = SM_STORY0 << story;
            plan.drop.bits = SM_TITLE | SM_LOCATION | SM_TRAIL;
        }
        break;
    case 3:
        plan.load.bits = SM_MAP | SM_MATCH;
        plan.drop.bits = story_and_places;
        break;
    case 4:
        plan.load.bits = SM_MAP;
        plan.drop.bits = story_and_places;
        plan.quick = true;
        break;
    case 5:
        plan.load.bits = SM_TITLE;
        plan.drop.bits = SM_STORY0 | SM_STORY1 | SM_LOCATION | SM_TRAIL;
        break;
    default:
        // Stage 7 loads location 0 and stage 9 loads location 2; stage 6, or any stage below 1,
        // ends with an empty plan.
        if (stage >= 7) {
            plan.load.bits = SM_LOCATION;
            plan.load.location = stage - 7;
            plan.drop.bits = story_and_places;
            plan.quick = true;
        }
        break;
    }
    return plan;
}

int location_number(const std::string& name, std::size_t at)
{
    int number = -1;
    for (std::size_t i = at; i < name.size() && std::isdigit(static_cast<unsigned char>(name[i])); ++i)
        number = (number < 0 ? 0 : number * 10) + (name[i] - '0');
    return number;
}

bool is_story_resource(const std::string& name, int story)
{
    return begins(name, ("data/story/" + std::to_string(story)).c_str());
}

bool is_startup_resource(const std::string& name)
{
    return !begins_any(name, k_game_folders) && !begins_any(name, {"data/locations", "data/story"});
}

bool is_stage_resource(const std::string& name, const StageMask& mask)
{
    // An empty mask matches nothing, not even the common files.
    if (mask.bits == 0)
        return false;
    // Names are classified the same with or without the "data/" prefix.
    const std::string rest = begins(name, k_data) ? name.substr(std::string(k_data).size()) : name;
    if (begins_any(rest, {"music/", "cursors/", "iface/bonuses/", "iface/logo/", "iface/load/", "talks/"}))
        return false;
    const bool locations = (mask.bits & SM_LOCATION) != 0;
    if (begins_any(rest, {"sound/quest/", "sound/ambient/"}))
        return locations && mask.location == -1;
    // With mask {SM_LOCATION, 3}, "locations/loc3/x" matches and "locations/loc12/x" does not. A
    // folder without digits reads -1, so it matches only a mask for every location.
    if (begins(rest, "locations/loc"))
        return locations &&
               (mask.location == -1 || location_number(rest, std::string("locations/loc").size()) == mask.location);
    // This is checked before the broader "field/" prefix below, so trail files follow SM_TRAIL and
    // not SM_MATCH.
    if (begins(rest, "field/trail/"))
        return (mask.bits & SM_TRAIL) != 0;
    if (begins_any(rest, {"field/", "effects/", "iface/match/", "sound/match/"}))
        return (mask.bits & SM_MATCH) != 0;
    if (begins_any(rest, {"iface/title/", "iface/dialogs/"}))
        return (mask.bits & SM_TITLE) != 0;
    if (begins(rest, "map/"))
        return (mask.bits & SM_MAP) != 0;
    if (begins(rest, "story/")) {
        if (begins(rest, "story/0/"))
            return (mask.bits & SM_STORY0) != 0;
        if (begins(rest, "story/1/"))
            return (mask.bits & SM_STORY1) != 0;
        // A story folder other than 0 or 1 matches either story class.
        return (mask.bits & (SM_STORY0 | SM_STORY1)) != 0;
    }
    return (mask.bits & SM_COMMON) != 0;
}

bool is_load_screen_resource(const std::string& name)
{
    return begins(name, "data/iface/load/");
}

bool ProgressFilters::is_stale(const std::string& name)
{
    if (begins(name, "data/story"))
        return true;
    int location = -1;
    int level = 0;
    // The && order means room_level, and so its report, runs only for location names and only once
    // the quest has started.
    return begins(name, k_locations) && m_state.quest_started() && room_level(name, location, level) &&
           !m_state.usable(location);
}

bool ProgressFilters::is_progress(const std::string& name, bool base_loaded, int from, int to)
{
    if (!base_loaded && begins_any(name, k_game_folders))
        return true;
    int location = -1;
    int level = 0;
    // The range is half-open: with from 2 and to 4, levels 3 and 4 count and level 2 does not, so
    // back-to-back ranges never take a level twice.
    return begins(name, k_locations) && m_state.quest_started() && room_level(name, location, level) &&
           from < level && level <= to && m_state.usable(location);
}

bool ProgressFilters::room_level(const std::string& name, int& location, int& level)
{
    location = location_number(name, std::string(k_locations).size());
    // A name without digits gives a negative location and skips the state's lookup.
    if (location >= 0 && m_state.room_level(location, level))
        return true;
    const std::string folder = location_folder(name);
    // insert's second is true only for a folder not seen before, so each folder is reported once.
    // The location out-parameter keeps what was read, even on failure.
    if (m_reported.insert(folder).second)
        report_assertion("Game/service/staging", __LINE__,
                         ("Location folder " + folder + " names no room: not loaded.").c_str());
    return false;
}

} // namespace vek
