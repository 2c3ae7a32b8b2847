// The engine's only contact with the file system: descriptors for the file
// buffers, tests, folders, listings and file times.
//
// Data paths are written in lower case (FilePath lower-cases them) while the
// files on disk may carry capitals, so every call here finds its path as a
// case-insensitive file system would: a path that does not exist as given is
// matched component by component, the exact name first, then a name that
// differs only in the case of A to Z. New files and folders keep the case
// given for the part of the path that does not exist yet.
#pragma once

#include "base/filepath.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace vek {
namespace api {

// Flags of list_dir.
enum {
    LIST_DIRS = 1,  // folders, listed with a trailing "/"
    LIST_FILES = 2, // everything that is not a folder
    LIST_DOTS = 4,  // the list starts with "." and ".."
};

// Descriptors. Mode bits are those of Buffer (1 create, 2 append, 4 read,
// 8 write, 0x80 truncate); permission bits 4 and 2 give the owner read and
// write permission on a file that is created.
int open_file(const std::string& path, int mode, int permissions);
bool create_file(const std::string& path, int mode, int permissions);
// Opens an existing file for reading only when it is a regular file (a link
// is followed), without waiting on what is none: a pipe would hold the
// caller until someone writes to it, a device may never end. Its size at the
// open goes to `size`. -1 with errno set when it cannot be opened, -2 when
// it is no regular file.
int open_regular_file(const std::string& path, std::int64_t& size);
int read(int fd, void* buffer, int size);
int write(int fd, const void* data, int size);
// Origin bit 1 from the start, else bit 2 from the current position, else
// bit 4 from the end; no bit from the start. Returns the new position or -1.
std::int64_t seek(int fd, std::int64_t offset, int origin);
void close(int fd);
std::int64_t file_size(int fd);
// True when the position is at or past the end.
bool at_end(int fd);

// Access mode 0 exists, 2 writable, 4 readable.
bool file_access(const std::string& path, int mode);
bool file_exists(const std::string& path);
// Modification time in seconds; 0 for a missing file.
std::int64_t file_time(const std::string& path);
// False if a is missing; true if b is missing; else a is not older than b.
bool is_newer(const std::string& a, const std::string& b);
// False when the file could not be renamed.
bool rename_file(const std::string& from, const std::string& to);
// Puts a file's written bytes on the disk; false when the system could not.
bool sync_file(int fd);
// Puts a folder's entries (a rename, a new file) on the disk.
bool sync_folder(const std::string& path);
// Replaces a file's content in one step for anyone reading it, even across
// a crash or a power cut: the bytes go to "<path>.temp" (emptied first) in
// blocks, which is synced and renamed over the path, then the folder is
// synced. On failure the temporary is removed, the old file stays,
// `error` says which step failed and why, and errno holds the system's code
// for it (0 when it gave none).
bool replace_file(const std::string& path, const void* data, std::size_t size, std::string& error);
// Tests only: called after each write, sync and rename with its name
// ("write", "sync", "rename"), so a test can cut a process off there.
using FileStepHook = void (*)(const char* step);
void set_file_step_hook(FileStepHook hook);
void remove_file(const std::string& path);
// Creates the path's folders one component at a time below its root,
// ignoring those that exist or fail; true when the path's folder exists at
// the end, for the callers that cannot go on without it.
bool make_dirs(const FilePath& path);

// The working directory, ending in "/".
FilePath current_dir();
// Changes to the path's folder part; true on success.
bool change_dir(const FilePath& path);
FilePath executable_path();
// Where applications keep their users' data, ending in "/":
// $XDG_DATA_HOME when set and absolute, else $HOME/.local/share.
FilePath application_support_dir();
// Remembers the personal folder and creates it; false when it could not be made.
bool set_personal_dir(const FilePath& path);
std::string personal_dir();

// Clears `out` and fills it with the names in the pattern path's folder that
// match its file name ("*" any run, "?" one character; case-sensitive),
// sorted by name. True when the list is not empty.
bool list_dir(const FilePath& pattern, std::vector<std::string>& out, int flags);

// Directory watches are not available here: open answers -1.
int watch_open(const FilePath& folder);
bool watch_changed(int handle);
void watch_close(int handle);

} // namespace api
} // namespace vek
