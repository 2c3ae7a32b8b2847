// Location 16: its block comes with its own change; until then the location
// has no zones or steps.
#include "Game/scripts/caves/caves.h"

namespace vek {
namespace caves {

bool location16(Run&)
{
    return true;
}

} // namespace caves
} // namespace vek
