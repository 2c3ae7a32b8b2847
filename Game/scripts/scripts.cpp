/*
 * Builds, once, the table of the seven area script functions in the order the quest runs them.
 */
#include "Game/scripts/scripts.h"

namespace vek {

const std::array<AreaScript, Quest::k_scripts>& area_scripts()
{
    static const std::array<AreaScript, Quest::k_scripts> scripts{
        outside_script, caves_script, castle_script, secret_rooms_script, shaman_script, store_script, home_script,
    };
    return scripts;
}

} // namespace vek
