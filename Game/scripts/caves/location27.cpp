// Location 27: its block comes with its own change; until then the location
// has no zones or steps.
#include "Game/scripts/caves/caves.h"

namespace vek {
namespace caves {

bool location27(Run&)
{
    return true;
}

} // namespace caves
} // namespace vek
