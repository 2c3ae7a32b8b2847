// The one line that reports a failed mixer call.
#pragma once

#include <string>

namespace vek {

class TStream;

// `Bass error in function "<call>", code: N` and the end of the line, the
// call quoted as the text stream quotes strings; nothing when code is 0 (the
// call did not fail after all).
void write_bass_error(TStream& log, const std::string& call, int code);

} // namespace vek
