/*
 * Moves or copies a file that is about to be lost to a "<path>.broken-<date-time>" name, numbered
 * when that name is taken. set_file_aside renames the file itself, and keep_copy_aside writes
 * given bytes under such a name and leaves the file in place. Both log what they did under the
 * owner's name and return the new path, or an empty string on failure.
 */
#include "Game/profile/setaside.h"

#include "base/filepath.h"
#include "base/files.h"
#include "base/log.h"
#include "base/textio.h"

#include <cerrno>
#include <cstring>
#include <ctime>

namespace vek {

namespace {

std::string date_time_now()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    // Local time, so the name follows the player's clock, e.g. 20240102-030405 for the format
    // below.
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
    return text;
}

// The first free "<path>.broken-<date-time>[-n]".
std::string aside_name(const std::string& path)
{
    const std::string base = path + ".broken-" + date_time_now();
    std::string target = base;
    // The first name tried has no number; then -2, -3 and so on until one does not exist.
    for (int n = 2; api::file_exists(target); ++n)
        target = base + "-" + std::to_string(n);
    return target;
}

} // namespace

std::string set_file_aside(const std::string& path, const char* owner)
{
    const std::string target = aside_name(path);
    // Reset so that a rename that fails without setting errno reports "unknown reason".
    errno = 0;
    if (!api::rename_file(path, target)) {
        log_error() << owner << ": cannot move " << path.c_str() << " aside: "
                    << (errno ? std::strerror(errno) : "unknown reason") << t_io::endl;
        return std::string();
    }
    // Makes the rename itself durable on disk.
    api::sync_folder(FilePath(path).directory());
    log_error() << owner << ": moved " << path.c_str() << " aside to " << target.c_str() << t_io::endl;
    return target;
}

std::string keep_copy_aside(const std::string& path, const std::string& bytes, const char* owner)
{
    const std::string target = aside_name(path);
    std::string error;
    if (!api::replace_file(target, bytes.data(), bytes.size(), error)) {
        // Saved around the log, whose writes may change errno, so a caller such as
        // ProfileStore::save still sees the system's code.
        const int code = errno;
        log_error() << owner << ": cannot keep a copy of " << path.c_str() << ": " << error.c_str() << t_io::endl;
        errno = code;
        return std::string();
    }
    log_error() << owner << ": kept " << path.c_str() << " as it was in " << target.c_str() << t_io::endl;
    return target;
}

} // namespace vek
