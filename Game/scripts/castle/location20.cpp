// Location 20, the illusion room: no content yet.
#include "Game/scripts/castle/castle.h"

namespace vek {
namespace castle {

void location20(const Run&) {}

} // namespace castle
} // namespace vek
