// Location 24, the lift room: no content yet.
#include "Game/scripts/castle/castle.h"

namespace vek {
namespace castle {

void location24(const Run&) {}

} // namespace castle
} // namespace vek
