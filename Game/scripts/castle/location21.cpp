// Location 21, the iron door room: no content yet.
#include "Game/scripts/castle/castle.h"

namespace vek {
namespace castle {

void location21(const Run&) {}

} // namespace castle
} // namespace vek
