#include "Game/data/switches.h"

namespace vek {

namespace {

// Set by the build (Game/CMakeLists.txt) from the QUORVALE_* options.
constexpr Switches k_build{
    QUORVALE_DEVELOPER_MODE != 0, QUORVALE_SKIP_MISSIONS != 0, QUORVALE_HIDE_INTEREST_MARKS != 0,
    QUORVALE_TALKS_OFF != 0,      QUORVALE_MISSION_STATISTICS != 0, QUORVALE_KEPT_MAPS,
};

Switches g_current = k_build;

} // namespace

const Switches& build_switches()
{
    return k_build;
}

const Switches& switches()
{
    return g_current;
}

Switches& SwitchesAccess::current()
{
    return g_current;
}

} // namespace vek
