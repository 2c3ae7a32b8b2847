// The game's build-time switches: values fixed when the program is built
// (the CMake options QUORVALE_*) and read everywhere through `switches()`.
// The shipped program never changes them; only test programs may, through
// `testing::SwitchesScope` (tests/Game/switchesscope.h).
#pragma once

namespace vek {

namespace testing {
class SwitchesScope;
}

struct Switches {
    // Developer keys, the level editor's entry, debug menu entries.
    bool developer_mode;
    // A started mission is not played: its prizes are collected and it
    // counts as won.
    bool skip_missions;
    // Off: the map's room marks also show rooms worth visiting.
    bool hide_interest_marks;
    // The map closes the talk gate instead of opening it.
    bool talks_off;
    // "stats.txt" is read and rewritten at the end of every match-3 game.
    bool mission_statistics;
    // Where the level editor keeps a copy of each map it saves, the folder
    // the map baker takes kept maps from; empty for none.
    const char* kept_maps;
};

// The values of this build.
const Switches& build_switches();

// The values in force: the build's, unless a test replaced them.
const Switches& switches();

class SwitchesAccess {
    friend class testing::SwitchesScope;
    static Switches& current();
};

} // namespace vek
