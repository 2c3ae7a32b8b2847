// What the game's resource stages load and drop, as filters over the names
// the register lists ("data/..."): the full-weight filters, which follow the
// story scene and the player's progress, and the light-weight resource
// classes with the table of what each stage loads and drops.
#pragma once

#include <set>
#include <string>

namespace vek {

// Resource classes of the light-weight stages; bits 2 and 9 are not used.
enum StageBits : int {
    SM_COMMON = 1,
    SM_TITLE = 2,
    SM_STORY0 = 8,
    SM_STORY1 = 16,
    SM_MAP = 32,
    SM_LOCATION = 64,
    SM_TRAIL = 128,
    SM_MATCH = 256,
};

struct StageMask {
    int bits = 0;
    // -1: every location.
    int location = -1;
};

// What one light-weight stage does.
struct StagePlan {
    StageMask load;
    StageMask drop;
    // A quick loading screen shows no progress.
    bool quick = false;
};

// Stage 1 start-up, 2 a story scene (only with one), 3 the opening scene
// done, 4 back on the map, 5 back to the title, 7 + n location n; any other
// stage loads and drops nothing.
StagePlan stage_plan(int stage, int story);

// The decimal number right after the text's "loc" at `at`; -1 without one.
int location_number(const std::string& name, std::size_t at);

bool is_story_resource(const std::string& name, int story);
bool is_startup_resource(const std::string& name);
bool is_stage_resource(const std::string& name, const StageMask& mask);
// The loading screen's own pictures.
bool is_load_screen_resource(const std::string& name);

// What the progress filters ask about the locations.
class LocationState {
public:
    virtual ~LocationState() = default;
    // Until the quest starts no location is loaded or dropped.
    virtual bool quest_started() const = 0;
    virtual bool usable(int location) const = 0;
    // False when no room has the number.
    virtual bool room_level(int location, int& level) const = 0;
};

// The full-weight filters over the player's progress. A location folder
// without a number, or whose number names no room, matches neither and is
// reported once: content that lacks a room must not end the game.
class ProgressFilters {
public:
    explicit ProgressFilters(const LocationState& state) : m_state(state) {}

    // Story scenes, and the locations where nothing is left to do.
    bool is_stale(const std::string& name);
    // Before the base is loaded, the game's own folders; and the usable
    // locations whose room level lies in from < level <= to.
    bool is_progress(const std::string& name, bool base_loaded, int from, int to);

    const std::set<std::string>& reported() const { return m_reported; }

private:
    // The level of the location's room; false, reported once, without one.
    bool room_level(const std::string& name, int& location, int& level);

    const LocationState& m_state;
    std::set<std::string> m_reported;
};

} // namespace vek
