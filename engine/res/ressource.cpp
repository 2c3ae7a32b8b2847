/*
 * Default source hooks that do nothing, for sources with no such work.
 */
#include "res/ressource.h"

namespace vek {

void ResSource::scan() {}

void ResSource::shutdown() {}

} // namespace vek
