#include "Game/scripts/scripts.h"

namespace vek {

// No content yet: the area's blocks come with its own issue.
void home_script(Quest&, const std::string&, int, int, QuestContext&, int, QuestData*) {}

} // namespace vek
