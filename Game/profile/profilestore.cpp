/*
 * Loads and saves the store of player profiles as one binary file: read_whole_file fetches the
 * bytes, read_bytes decodes them into the store, and to_bytes with save writes them back. load
 * always empties the store first, then takes the file or, when only a temporary left by a save
 * exists, that temporary, and moves aside whatever fails to read. Profiles live in a std::list, so
 * the m_current pointer stays valid while other profiles are added or removed. Names are matched
 * with ASCII case folded everywhere except remove.
 */
#include "Game/profile/profilestore.h"

#include "Game/profile/setaside.h"

#include "base/bstream.h"
#include "base/filepath.h"
#include "base/files.h"
#include "base/log.h"
#include "base/membuffer.h"
#include "base/textio.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <exception>
#include <limits>

namespace vek {

namespace {

// The first byte of every store; read_bytes refuses any other value.
constexpr int k_store_version = 0;
// Files are read in blocks of this size.
constexpr int k_read_block = 16 * 1024;

// Folds only ASCII capitals, so letters outside A to Z compare exactly.
char fold(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Sizes are compared first, so strings of different lengths never reach the character loop.
bool same_folded(const std::string& a, const std::string& b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return fold(x) == fold(y);
           });
}

std::string too_large(std::uint64_t size)
{
    return std::to_string(size) + " bytes, more than any players' file holds";
}

// Read right after the failing call, since later calls may change errno; it is reset to 0 before
// the open.
std::string system_reason()
{
    return errno ? std::strerror(errno) : "unknown reason";
}

// Only a regular file, and no further than its size at the open: a link to
// a device would be read without end, a pipe would hold the start for ever.
// Nor one larger than any store: its size alone would take the memory.
bool read_whole_file(const std::string& path, std::string& bytes, std::string& error)
{
    std::int64_t size = 0;
    errno = 0;
    // Returns -2 for a path that is not a regular file and another negative value for a failed
    // open; size is taken at the open.
    const int fd = api::open_regular_file(path, size);
    if (fd == -2) {
        error = "not a regular file";
        return false;
    }
    if (fd < 0) {
        error = "cannot open: " + system_reason();
        return false;
    }
    // A negative size is read as an empty file.
    const std::uint64_t length = size > 0 ? static_cast<std::uint64_t>(size) : 0;
    if (length > ProfileStore::k_most_file_bytes) {
        error = too_large(length);
        api::close(fd);
        return false;
    }
    // The whole buffer is sized once, from the size at the open, and the loop below fills it in
    // blocks of at most k_read_block bytes.
    bytes.assign(static_cast<std::size_t>(length), '\0');
    std::size_t done = 0;
    while (done < bytes.size()) {
        const int count =
            api::read(fd, &bytes[done], static_cast<int>(std::min<std::size_t>(bytes.size() - done, k_read_block)));
        if (count < 0) {
            error = "cannot read: " + system_reason();
            api::close(fd);
            return false;
        }
        // The file ended early; the loop stops and what was read is kept.
        if (count == 0)
            break;
        done += static_cast<std::size_t>(count);
    }
    // Cut short meanwhile: what is there is read, and fails when incomplete.
    bytes.resize(done);
    api::close(fd);
    return true;
}

} // namespace

// Always writes the newest layout: the version byte, then the flag.
void Common::write(BStream& stream) const
{
    stream.write_byte(k_version);
    stream.write_byte(m_flag);
}

void Common::read(BStream& stream)
{
    // Version 0 leaves m_flag as it was, 1 skips the legacy byte and also keeps m_flag, 2 skips
    // the legacy byte and reads the flag, and 3 reads the flag only.
    const int version = stream.read_version(k_version, 0);
    if (version == 1 || version == 2)
        stream.read_byte(); // legacy byte
    if (version >= 2)
        m_flag = stream.read_byte();
}

std::string ProfileStore::to_bytes() const
{
    // Layout: store version byte, the common settings, the profile count, each profile, then the
    // current name.
    MemBuffer buffer(Buffer::CREATE | Buffer::WRITE);
    {
        // The stream lives in its own scope, so it is done with the buffer before the buffer's
        // bytes are copied.
        BStream stream(&buffer);
        stream.write_byte(k_store_version);
        m_common.write(stream);
        stream.write_uint(static_cast<unsigned>(m_profiles.size()));
        for (const Profile& profile : m_profiles)
            profile.write(stream);
        stream.write_string(m_current_name);
    }
    return std::string(buffer.data(), static_cast<std::size_t>(buffer.size()));
}

bool ProfileStore::read_bytes(const std::string& bytes, std::string& error)
{
    // The buffer counts in int: read_whole_file keeps far below its end.
    static_assert(k_most_file_bytes < static_cast<std::uint64_t>(std::numeric_limits<int>::max()));
    if (bytes.size() > k_most_file_bytes) {
        error = too_large(bytes.size());
        return false;
    }
    // Profiles are appended to m_profiles; load empties the store before it calls this.
    MemBuffer buffer(Buffer::READ, bytes.data(), static_cast<int>(bytes.size()));
    try {
        BStream stream(&buffer);
        const int version = stream.read_byte();
        if (version != k_store_version)
            throw std::runtime_error("store version " + std::to_string(version));
        m_common.read(stream);
        const unsigned count = stream.read_uint();
        for (unsigned i = 0; i < count; ++i) {
            // Each record takes bytes: a count beyond them fails here, not
            // after building that many profiles.
            if (stream.require_left(1, 1) == 0)
                break;
            m_profiles.emplace_back();
            m_profiles.back().read(stream);
        }
        // The name is kept as read even when no profile matches it, and m_current then stays null.
        m_current_name = stream.read_string();
    } catch (const std::exception& e) {
        error = e.what();
        // A failure partway through leaves nothing half read behind.
        clear();
        return false;
    }
    // Matched with case folded, so a saved "Anna" selects a profile named "ANNA".
    if ((m_current = find(m_current_name)))
        ProfileBase::select(m_current);
    return true;
}

void ProfileStore::clear()
{
    m_current = nullptr;
    m_current_name.clear();
    m_profiles.clear();
}

std::string ProfileStore::move_aside(const std::string& file)
{
    return set_file_aside(file, "profiles");
}

int ProfileStore::load(const std::string& path)
{
    clear();
    m_broken_path.clear();
    m_keep_file = false;
    // A relative path is joined directly to the string form of the working folder.
    m_path = FilePath(path).is_absolute() ? path : api::current_dir().str() + path;
    const std::string temp = m_path + ".temp";
    std::string bytes;
    std::string error;
    // With no file, a temporary left by a cut-short save is the only copy of the players' data.
    if (!api::file_exists(m_path)) {
        if (!api::file_exists(temp))
            return missing;
        // A save stopped before its rename: its temporary is whole only if
        // it reads whole.
        if (!read_whole_file(temp, bytes, error) || !read_bytes(bytes, error)) {
            log_error() << "profiles: " << temp.c_str() << " does not load: " << error.c_str() << t_io::endl;
            m_broken_path = move_aside(temp);
            return missing;
        }
        // The temporary becomes the file only when the rename succeeds; the result is loaded
        // either way, since the store already holds it.
        if (api::rename_file(temp, m_path))
            api::sync_folder(FilePath(m_path).directory());
        return loaded;
    }
    if (!read_whole_file(m_path, bytes, error) || !read_bytes(bytes, error)) {
        log_error() << "profiles: " << m_path.c_str() << " does not load: " << error.c_str() << t_io::endl;
        m_broken_path = move_aside(m_path);
        // The store is left empty and broken_path names where the file went.
        return broken;
    }
    return loaded;
}

bool ProfileStore::save(std::string* reason)
{
    // No path means no load has set one, so there is nothing to write to.
    if (m_path.empty())
        return true;
    // Taken before the log, whose own writes may change errno.
    const auto give_reason = [reason](const std::string& own) {
        // errno is read when the lambda runs, so it must be called before anything else that could
        // change it.
        if (reason)
            *reason = errno ? std::strerror(errno) : own;
    };
    // The copy is made before anything is written, so a failure here returns with the file
    // untouched.
    if (m_keep_file && api::file_exists(m_path)) {
        std::string old_bytes;
        std::string error;
        if (!read_whole_file(m_path, old_bytes, error)) {
            give_reason(error);
            log_error() << "profiles: cannot keep " << m_path.c_str() << " before the save: " << error.c_str()
                        << t_io::endl;
            return false;
        }
        if (keep_copy_aside(m_path, old_bytes, "profiles").empty()) {
            give_reason("the copy of the file could not be kept");
            return false;
        }
    }
    // Cleared only after a copy was kept, or when there was no file to keep.
    m_keep_file = false;
    std::string bytes;
    try {
        bytes = to_bytes();
    } catch (const std::exception& e) {
        if (reason)
            *reason = e.what();
        log_error() << "profiles: cannot save " << m_path.c_str() << ": " << e.what() << t_io::endl;
        return false;
    }

    std::string error;
    if (!api::replace_file(m_path, bytes.data(), bytes.size(), error)) {
        give_reason(error);
        log_error() << "profiles: cannot save " << m_path.c_str() << ", " << error.c_str() << t_io::endl;
        return false;
    }
    return true;
}

void ProfileStore::fit_game_data(const GameData& data)
{
    // Every profile is fitted, even after one has changed.
    for (Profile& profile : m_profiles)
        if (profile.fit_game_data(data))
            m_keep_file = true;
}

bool ProfileStore::same_name(const std::string& a, const std::string& b)
{
    return same_folded(a, b);
}

Profile* ProfileStore::find(const std::string& name)
{
    // The first match wins, so of two names differing only in case, the earlier one is found.
    for (Profile& profile : m_profiles)
        if (same_folded(profile.name(), name))
            return &profile;
    return nullptr;
}

void ProfileStore::add(const std::string& name)
{
    // A name taken in any case is not added again.
    if (find(name))
        return;
    // A copy of the current profile, or a default one when none is current, renamed below.
    m_profiles.push_back(m_current ? Profile(*m_current) : Profile());
    m_profiles.back().set_name(name);
}

void ProfileStore::select(const std::string& name)
{
    // Only the exact current name returns early: selecting "anna" while "Anna" is current
    // reselects the same profile, stores "anna" as the name and emits changed.
    if (name == m_current_name && m_current)
        return;
    Profile* profile = find(name);
    if (!profile) {
        add(name);
        // add never fails to append when find found nothing, so this finds the new profile.
        profile = find(name);
    }
    m_current = profile;
    m_current_name = name;
    ProfileBase::select(profile);
    changed.emit();
}

void ProfileStore::remove(const std::string& name)
{
    // Compared exactly, unlike find: "anna" does not remove "Anna".
    const auto it = std::find_if(m_profiles.begin(), m_profiles.end(),
                                 [&](const Profile& profile) { return profile.name() == name; });
    if (it == m_profiles.end())
        return;
    // Clears the current pointer before the erase, so it never points at a destroyed profile.
    if (&*it == m_current) {
        m_current = nullptr;
        m_current_name.clear();
    }
    m_profiles.erase(it);
}

} // namespace vek
