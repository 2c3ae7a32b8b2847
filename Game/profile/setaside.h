// A player's file that does not load is kept, renamed, rather than replaced
// by the next save.
#pragma once

#include <string>

namespace vek {

// Renames the file to the first free "<path>.broken-<date-time>[-n]" and
// reports it under the owner's name ("profiles", ...). The new name, or
// empty (reported) when it could not be moved.
std::string set_file_aside(const std::string& path, const char* owner);

} // namespace vek
