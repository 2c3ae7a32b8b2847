// The api file functions on POSIX, playing a case-insensitive file system.
#include "base/files.h"

#include "base/log.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <unordered_map>

namespace vek {
namespace api {

namespace {

const char* const source_file = "engine/base/files_posix";

std::string fold_case(const std::string& name)
{
    std::string folded = name;
    for (char& c : folded) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return folded;
}

// The entries of a folder, by their case-folded names. A listing is kept
// while the folder is the same one (device, inode) with the same
// modification time, and only once that time lies well before the reading:
// a change within the same tick of a coarse file system clock would keep the
// time, so a recently changed folder is read again. The program's own
// changes drop the listing at once.
struct Listing {
    dev_t device = 0;
    ino_t inode = 0;
    timespec modified{};
    bool settled = false;
    std::map<std::string, std::string> by_folded_name;
};

// Above the coarsest time stamps of common file systems (two seconds).
const time_t settle_seconds = 3;

std::unordered_map<std::string, Listing>& listings()
{
    static std::unordered_map<std::string, Listing> cache;
    return cache;
}

bool still_valid(const Listing& listing, const struct stat& st)
{
    return listing.settled && listing.device == st.st_dev && listing.inode == st.st_ino &&
           listing.modified.tv_sec == st.st_mtim.tv_sec &&
           listing.modified.tv_nsec == st.st_mtim.tv_nsec;
}

// Calls f with each entry name of a folder other than "." and "..".
// Hands the entry's type to callers that take it: the folder listing then
// needs no stat for plain files and folders.
template <class F>
auto call_entry(F& f, const std::string& name, unsigned char type) -> decltype(f(name, type))
{
    return f(name, type);
}
template <class F>
auto call_entry(F& f, const std::string& name, unsigned char) -> decltype(f(name))
{
    return f(name);
}

template <class F>
bool for_each_entry(const std::string& folder, F f)
{
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!dir)
        return false;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..")
            call_entry(f, name, entry->d_type);
    }
    ::closedir(dir);
    return true;
}

// The entry of `folder` ("" or ending in "/") whose name equals `name` but
// for the case of A to Z; the first in byte order when several do.
const std::string* find_folded(const std::string& folder, const std::string& name)
{
    auto& cache = listings();
    struct stat st;
    if (::stat(folder.empty() ? "." : folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        cache.erase(folder);
        return nullptr;
    }
    auto it = cache.find(folder);
    if (it == cache.end() || !still_valid(it->second, st)) {
        timespec now{};
        ::clock_gettime(CLOCK_REALTIME, &now);
        Listing listing;
        listing.device = st.st_dev;
        listing.inode = st.st_ino;
        listing.modified = st.st_mtim;
        listing.settled = now.tv_sec - st.st_mtim.tv_sec > settle_seconds;
        const bool read = for_each_entry(folder, [&](const std::string& entry) {
            auto inserted = listing.by_folded_name.emplace(fold_case(entry), entry);
            if (!inserted.second && entry < inserted.first->second)
                inserted.first->second = entry;
        });
        if (!read) {
            cache.erase(folder);
            return nullptr;
        }
        it = cache.insert_or_assign(folder, std::move(listing)).first;
    }
    const auto found = it->second.by_folded_name.find(fold_case(name));
    return found == it->second.by_folded_name.end() ? nullptr : &found->second;
}

// The path as it exists on disk: unchanged when it exists as given; else
// each component that is missing is replaced by its case-insensitive match,
// up to the first component without one, after which the path is kept as
// given (the part a create makes).
std::string resolve(const std::string& path)
{
    struct stat st;
    if (path.empty() || ::lstat(path.c_str(), &st) == 0)
        return path;
    std::string done;
    std::size_t pos = 0;
    while (pos < path.size() && path[pos] == '/')
        done += path[pos++];
    while (pos < path.size()) {
        const std::size_t slash = path.find('/', pos);
        const std::size_t end = slash == std::string::npos ? path.size() : slash;
        std::string name = path.substr(pos, end - pos);
        if (!name.empty() && name != "." && name != "..") {
            if (::lstat((done + name).c_str(), &st) != 0) {
                const std::string* match = find_folded(done, name);
                if (!match)
                    return done + path.substr(pos);
                name = *match;
            }
        }
        done += name;
        if (slash == std::string::npos)
            break;
        done += '/';
        pos = slash + 1;
    }
    return done;
}

// Runs op on the path as given and, only when that finds nothing, on its
// case-insensitive match: most paths exist as given, and trying them first
// spares the match its system call.
template <class Op>
int on_disk(const std::string& path, Op op)
{
    const int result = op(path.c_str());
    if (result >= 0 || (errno != ENOENT && errno != ENOTDIR))
        return result;
    const std::string real = resolve(path);
    return real == path ? result : op(real.c_str());
}

std::string without_trailing_slashes(const std::string& path)
{
    std::string trimmed = path;
    while (trimmed.size() > 1 && trimmed.back() == '/')
        trimmed.pop_back();
    return trimmed;
}

// Drops the listing of the folder that holds `path` (a path on disk).
void forget_parent(const std::string& path)
{
    const std::string trimmed = without_trailing_slashes(path);
    const std::size_t slash = trimmed.rfind('/');
    listings().erase(slash == std::string::npos ? std::string() : trimmed.substr(0, slash + 1));
}

void forget_folder(const std::string& path)
{
    listings().erase(without_trailing_slashes(path) + "/");
}

int whence_of(int origin)
{
    if (origin & 1)
        return SEEK_SET;
    if (origin & 2)
        return SEEK_CUR;
    if (origin & 4)
        return SEEK_END;
    return SEEK_SET;
}

bool is_folder(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Skips one UTF-8 sequence: a lead byte and its continuation bytes.
std::size_t next_char(const std::string& text, std::size_t i)
{
    ++i;
    while (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80)
        ++i;
    return i;
}

// "*" matches any run of characters, "?" one character; case-sensitive.
bool wildcard_match(const std::string& pattern, const std::string& name)
{
    std::size_t p = 0, n = 0;
    std::size_t star = std::string::npos, resume = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            resume = n;
        } else if (p < pattern.size() && pattern[p] == '?') {
            ++p;
            n = next_char(name, n);
        } else if (p < pattern.size() && pattern[p] == name[n]) {
            ++p;
            ++n;
        } else if (star != std::string::npos) {
            p = star + 1;
            resume = next_char(name, resume);
            n = resume;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

std::string home_dir()
{
    const char* home = std::getenv("HOME");
    if (home && *home)
        return home;
    const passwd* user = ::getpwuid(::getuid());
    return user && user->pw_dir ? user->pw_dir : "";
}

std::string& personal_folder()
{
    static std::string folder;
    return folder;
}

api::FileStepHook step_hook = nullptr;

void step_done(const char* step)
{
    if (step_hook)
        step_hook(step);
}

} // namespace

int open_file(const std::string& path, int mode, int permissions)
{
    int flags = O_CLOEXEC;
    if (mode & 1)
        flags |= O_CREAT | ((mode & 2) ? O_APPEND : O_TRUNC);
    else if (mode & 2)
        flags |= O_APPEND;
    if (mode & 0x80)
        flags |= O_TRUNC;
    if ((mode & 4) && (mode & 8))
        flags |= O_RDWR;
    else if (mode & 8)
        flags |= O_WRONLY;
    else
        flags |= O_RDONLY;
    const mode_t access = ((permissions & 4) ? S_IRUSR : 0) | ((permissions & 2) ? S_IWUSR : 0);

    const auto open = [&](const char* real) {
        int fd;
        do {
            fd = ::open(real, flags, access);
        } while (fd < 0 && errno == EINTR);
        return fd;
    };
    if (!(flags & O_CREAT))
        return on_disk(path, open);
    // A create must find an existing file of another case first, or it
    // would make a second one beside it.
    const std::string real = resolve(path);
    const int fd = open(real.c_str());
    if (fd >= 0)
        forget_parent(real);
    return fd;
}

int open_regular_file(const std::string& path, std::int64_t& size)
{
    // Without O_NONBLOCK the open of a pipe waits for a writer.
    const int fd = on_disk(path, [](const char* real) {
        int opened;
        do {
            opened = ::open(real, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        } while (opened < 0 && errno == EINTR);
        return opened;
    });
    if (fd < 0)
        return -1;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return -2;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    size = static_cast<std::int64_t>(st.st_size);
    return fd;
}

bool create_file(const std::string& path, int mode, int permissions)
{
    const int fd = open_file(path, mode, permissions);
    if (fd < 0)
        return false;
    close(fd);
    return true;
}

int read(int fd, void* buffer, int size)
{
    ssize_t count;
    do {
        count = ::read(fd, buffer, static_cast<std::size_t>(std::max(size, 0)));
    } while (count < 0 && errno == EINTR);
    return static_cast<int>(count);
}

int write(int fd, const void* data, int size)
{
    ssize_t count;
    do {
        count = ::write(fd, data, static_cast<std::size_t>(std::max(size, 0)));
    } while (count < 0 && errno == EINTR);
    step_done("write");
    return static_cast<int>(count);
}

std::int64_t seek(int fd, std::int64_t offset, int origin)
{
    return ::lseek(fd, static_cast<off_t>(offset), whence_of(origin));
}

void close(int fd)
{
    ::close(fd);
}

std::int64_t file_size(int fd)
{
    const off_t position = ::lseek(fd, 0, SEEK_CUR);
    if (position < 0)
        return -1;
    const off_t end = ::lseek(fd, 0, SEEK_END);
    ::lseek(fd, position, SEEK_SET);
    return end;
}

bool at_end(int fd)
{
    const off_t position = ::lseek(fd, 0, SEEK_CUR);
    return position >= file_size(fd);
}

bool file_access(const std::string& path, int mode)
{
    return on_disk(path, [mode](const char* real) { return ::access(real, mode); }) == 0;
}

bool file_exists(const std::string& path)
{
    return file_access(path, 0);
}

std::int64_t file_time(const std::string& path)
{
    struct stat st;
    if (on_disk(path, [&st](const char* real) { return ::stat(real, &st); }) != 0)
        return 0;
    return st.st_mtime;
}

bool is_newer(const std::string& a, const std::string& b)
{
    if (!file_exists(a))
        return false;
    if (!file_exists(b))
        return true;
    return file_time(a) >= file_time(b);
}

bool rename_file(const std::string& from, const std::string& to)
{
    const std::string real_from = resolve(from);
    const std::string real_to = resolve(to);
    const bool renamed = std::rename(real_from.c_str(), real_to.c_str()) == 0;
    step_done("rename");
    if (!renamed)
        return false;
    forget_parent(real_from);
    forget_parent(real_to);
    forget_folder(real_from);
    forget_folder(real_to);
    return true;
}

bool sync_file(int fd)
{
    int result;
    do {
        result = ::fsync(fd);
    } while (result != 0 && errno == EINTR);
    step_done("sync");
    return result == 0;
}

bool sync_folder(const std::string& path)
{
    const std::string real = resolve(path.empty() ? std::string(".") : path);
    int fd;
    do {
        fd = ::open(real.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return false;
    const bool synced = sync_file(fd);
    ::close(fd);
    return synced;
}

bool replace_file(const std::string& path, const void* data, std::size_t size, std::string& error)
{
    // Blocks keep each write call small, whatever the file's size.
    constexpr std::size_t block = 16 * 1024;
    const std::string temp = path + ".temp";
    // `made`: the temporary is ours to remove. What stood in its place and
    // did not open (a folder, say) is not.
    const auto fail = [&](const char* step, int fd, bool made) {
        const int code = errno;
        if (fd >= 0)
            close(fd);
        if (made)
            remove_file(temp);
        error = std::string(step) + " " + temp + ": " + (code ? std::strerror(code) : "unknown reason");
        errno = code;
        return false;
    };
    errno = 0;
    const int fd = open_file(temp, 1 | 8 | 0x80, 6);
    if (fd < 0)
        return fail("cannot create", fd, false);
    const char* bytes = static_cast<const char*>(data);
    for (std::size_t done = 0; done < size;) {
        errno = 0;
        const int written = write(fd, bytes + done, static_cast<int>(std::min(block, size - done)));
        if (written <= 0)
            return fail("cannot write", fd, true);
        done += static_cast<std::size_t>(written);
    }
    errno = 0;
    if (!sync_file(fd))
        return fail("cannot sync", fd, true);
    close(fd);
    errno = 0;
    if (!rename_file(temp, path))
        return fail("cannot rename", -1, true);
    // The new file is in place; a folder that does not sync only puts the
    // rename at risk at a power cut.
    sync_folder(FilePath(path).directory());
    return true;
}

void set_file_step_hook(FileStepHook hook)
{
    step_hook = hook;
}

void remove_file(const std::string& path)
{
    const std::string real = resolve(path);
    if (std::remove(real.c_str()) == 0) {
        forget_parent(real);
        forget_folder(real);
    }
}

bool make_dirs(const FilePath& path)
{
    std::vector<std::string> components;
    path.subdirectories(components);
    std::string prefix = path.root();
    for (const std::string& component : components) {
        prefix += component;
        const std::string real = resolve(prefix);
        if (::mkdir(real.c_str(), 0777) == 0)
            forget_parent(real);
    }
    const std::string folder = path.directory();
    return folder.empty() || is_folder(resolve(folder));
}

FilePath current_dir()
{
    std::vector<char> buffer(1024);
    while (!::getcwd(buffer.data(), buffer.size())) {
        if (errno != ERANGE)
            return FilePath();
        buffer.resize(buffer.size() * 2);
    }
    std::string dir = buffer.data();
    if (dir.empty() || dir.back() != '/')
        dir += '/';
    return FilePath(dir);
}

bool change_dir(const FilePath& path)
{
    if (::chdir(resolve(path.directory()).c_str()) != 0)
        return false;
    // Relative listings now name other folders.
    listings().clear();
    return true;
}

FilePath executable_path()
{
    std::vector<char> buffer(1024);
    for (;;) {
        const ssize_t length = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (length < 0)
            return FilePath();
        if (static_cast<std::size_t>(length) < buffer.size())
            return FilePath(std::string(buffer.data(), static_cast<std::size_t>(length)));
        buffer.resize(buffer.size() * 2);
    }
}

FilePath application_support_dir()
{
    const char* data_home = std::getenv("XDG_DATA_HOME");
    std::string base = data_home && data_home[0] == '/' ? data_home : home_dir() + "/.local/share";
    if (base.back() != '/')
        base += '/';
    return FilePath(base);
}

bool set_personal_dir(const FilePath& path)
{
    personal_folder() = path.str();
    return make_dirs(path);
}

std::string personal_dir()
{
    return personal_folder();
}

bool list_dir(const FilePath& pattern, std::vector<std::string>& out, int flags)
{
    out.clear();
    const FilePath absolute = pattern.is_absolute() ? pattern : current_dir() + pattern;
    const std::string mask = absolute.file_name();
    const std::string folder = resolve("/" + absolute.relative_directory());

    if (flags & LIST_DOTS) {
        out.push_back(".");
        out.push_back("..");
    }
    std::vector<std::pair<std::string, unsigned char>> names;
    for_each_entry(folder, [&](const std::string& name, unsigned char type) {
        if (wildcard_match(mask, name))
            names.emplace_back(name, type);
    });
    std::sort(names.begin(), names.end());
    for (const auto& [name, type] : names) {
        bool is_dir = type == DT_DIR;
        // Links and file systems that give no type are asked; an entry that
        // is gone or a dangling link is left out.
        if (type != DT_DIR && type != DT_REG) {
            struct stat st;
            if (::stat((folder + name).c_str(), &st) != 0)
                continue;
            is_dir = S_ISDIR(st.st_mode);
        }
        if (is_dir) {
            if (flags & LIST_DIRS)
                out.push_back(name + "/");
        } else if (flags & LIST_FILES) {
            out.push_back(name);
        }
    }
    return !out.empty();
}

int watch_open(const FilePath&)
{
    report_assertion(source_file, __LINE__, "Unimplemented code reached.");
    return -1;
}

bool watch_changed(int handle)
{
    if (handle != -1)
        report_assertion(source_file, __LINE__, "Unimplemented code reached.");
    return false;
}

void watch_close(int handle)
{
    if (handle != -1)
        report_assertion(source_file, __LINE__, "Unimplemented code reached.");
}

} // namespace api
} // namespace vek
