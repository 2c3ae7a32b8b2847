// A player's file that does not load is kept, renamed, rather than replaced
// by the next save.
#pragma once

#include <string>

namespace vek {

// Renames the file to the first free "<path>.broken-<date-time>[-n]" and
// reports it under the owner's name ("profiles", ...). The new name, or
// empty (reported) when it could not be moved.
std::string set_file_aside(const std::string& path, const char* owner);
// Writes the bytes (the file's as read) under the name set_file_aside would
// take, leaving the file itself in place for a save to replace. The new
// name, or empty (reported, with errno left at the system's code) when it
// could not be written.
std::string keep_copy_aside(const std::string& path, const std::string& bytes, const char* owner);

} // namespace vek
