// The one line that reports a failed mixer call.
#pragma once

#include <string>

namespace vek {

class TStream;

// `Bass error in function "<call>", code: N` and the end of the line, the
// call quoted as the text stream quotes strings; nothing when code is 0 (the
// call did not fail after all).
void write_bass_error(TStream& log, const std::string& call, int code);

// After a library call failed: the line above with the library's last error
// on the audio service's log. Nothing without the service. Destructors call
// it: a log that cannot be written sends the line to stderr instead.
void report_bass_error(const std::string& call) noexcept;

} // namespace vek
