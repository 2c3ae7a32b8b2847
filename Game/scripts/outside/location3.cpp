// Location 3: its block comes with its own change; until then the location
// has no zones or steps, and the global triggers behind it none either.
#include "Game/scripts/outside/outside.h"

namespace vek {
namespace outside {

bool location3(Run&)
{
    return true;
}

} // namespace outside
} // namespace vek
