#include "Game/quest/quest.h"

namespace vek {

Quest::Quest() = default;

Quest::~Quest() = default;

} // namespace vek
