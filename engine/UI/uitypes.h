// The UI classes known to the type registry by their full names, so that
// skin values such as "class vek::Button" build controls.
#pragma once

namespace vek {

// Keeps the registration in programs that link the library as a plain
// archive; does nothing.
void ui_types_anchor();

} // namespace vek
