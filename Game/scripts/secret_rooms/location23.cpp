// Location 23: its block comes with its own change.
#include "Game/scripts/secret_rooms/secret_rooms.h"

namespace vek {
namespace secret_rooms {

void location23(const Run&) {}

} // namespace secret_rooms
} // namespace vek
