#include "audio/sample.h"

namespace vek {

Sample::~Sample() = default;

} // namespace vek
