#include "base/files.h"

#include "logcapture.h"
#include "tempdir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace vek {
namespace {

using testing::read_all;
using testing::TempDir;
using testing::WorkingDirGuard;
namespace fs = std::filesystem;

using Names = std::vector<std::string>;

int permissions_of(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 ? static_cast<int>(st.st_mode & 0777) : -1;
}

// Sets an environment variable for one scope and puts the old value back.
class EnvGuard {
public:
    EnvGuard(const char* name, const char* value) : m_name(name)
    {
        if (const char* old = std::getenv(name))
            m_old = old;
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    ~EnvGuard()
    {
        if (m_old)
            ::setenv(m_name, m_old->c_str(), 1);
        else
            ::unsetenv(m_name);
    }

private:
    const char* m_name;
    std::optional<std::string> m_old;
};

TEST(Files, OpenModes)
{
    struct Case {
        int mode;
        bool exists;       // the file holds "old content" before
        const char* after; // its text after writing "new", or null when the open fails
    };
    const Case cases[] = {
        {9, true, "new"},                   // create + write empties it
        {9, false, "new"},
        {10, true, "old contentnew"},       // append + write
        {10, false, nullptr},               // append alone does not create
        {11, true, "old contentnew"},       // create + append keeps the text
        {11, false, "new"},
        {8, true, "new content"},           // write alone overwrites from the start
        {8, false, nullptr},
        {0x88, true, "new"},                // truncate
        {12, true, "new content"},          // read + write
        {4, true, "old content"},           // read only: the write fails
        {4, false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("mode " + std::to_string(c.mode) + (c.exists ? " on a file" : " on nothing"));
        TempDir dir;
        if (c.exists)
            dir.put("f.txt", "old content");
        const int fd = api::open_file(dir / "f.txt", c.mode, 6);
        if (!c.after) {
            EXPECT_EQ(fd, -1);
            EXPECT_EQ(fs::exists(dir / "f.txt"), c.exists);
            continue;
        }
        ASSERT_GE(fd, 0);
        const int written = api::write(fd, "new", 3);
        EXPECT_EQ(written, c.mode == 4 ? -1 : 3);
        api::close(fd);
        EXPECT_EQ(read_all(dir / "f.txt"), c.after);
    }
}

TEST(Files, CreatedFilesBelongToTheOwnerOnly)
{
    TempDir dir;
    const mode_t old_mask = ::umask(022);
    EXPECT_TRUE(api::create_file(dir / "rw", 9, 6));
    EXPECT_TRUE(api::create_file(dir / "r", 9, 4));
    EXPECT_FALSE(api::create_file(dir / "missing/x", 9, 6));
    ::umask(old_mask);
    EXPECT_EQ(permissions_of(dir / "rw"), 0600);
    EXPECT_EQ(permissions_of(dir / "r"), 0400);
    EXPECT_FALSE(fs::exists(dir / "missing"));
}

TEST(Files, DescriptorSeeksAndEnd)
{
    TempDir dir;
    const int fd = api::open_file(dir / "f", 13, 6); // create + read + write
    ASSERT_GE(fd, 0);
    ASSERT_EQ(api::write(fd, "0123456789", 10), 10);
    EXPECT_TRUE(api::at_end(fd));

    struct Case {
        std::int64_t offset;
        int origin;
        std::int64_t expected;
    };
    const Case cases[] = {
        {3, 1, 3},   {2, 2, 5},   {-1, 4, 9}, {4, 0, 4},  // no bit: from the start
        {1, 3, 1},   {1, 6, 2},                            // bit 1 wins over 2, bit 2 over 4
        {-20, 2, -1},                                      // before the start: refused
        {5, 4, 15},                                        // past the end: allowed
    };
    api::seek(fd, 0, 1);
    for (const Case& c : cases)
        EXPECT_EQ(api::seek(fd, c.offset, c.origin), c.expected) << c.offset << " from " << c.origin;

    api::seek(fd, 6, 1);
    EXPECT_EQ(api::file_size(fd), 10);
    EXPECT_EQ(api::seek(fd, 0, 2), 6); // the size query kept the position
    EXPECT_FALSE(api::at_end(fd));
    char bytes[8] = {};
    EXPECT_EQ(api::read(fd, bytes, 8), 4);
    EXPECT_EQ(std::string(bytes, 4), "6789");
    EXPECT_TRUE(api::at_end(fd));
    api::close(fd);
}

TEST(Files, AccessTimesAndNewer)
{
    TempDir dir;
    dir.put("old", "a");
    dir.put("new", "b");
    const auto now = fs::file_time_type::clock::now();
    fs::last_write_time(dir / "old", now - std::chrono::hours(2));
    fs::last_write_time(dir / "new", now - std::chrono::hours(1));

    EXPECT_TRUE(api::file_exists(dir / "old"));
    EXPECT_TRUE(api::file_access(dir / "old", 4));
    EXPECT_TRUE(api::file_access(dir / "old", 2));
    EXPECT_FALSE(api::file_exists(dir / "none"));
    EXPECT_EQ(api::file_time(dir / "none"), 0);
    EXPECT_EQ(api::file_time(dir / "new") - api::file_time(dir / "old"), 3600);

    EXPECT_TRUE(api::is_newer(dir / "new", dir / "old"));
    EXPECT_FALSE(api::is_newer(dir / "old", dir / "new"));
    EXPECT_TRUE(api::is_newer(dir / "old", dir / "old")); // equal times
    EXPECT_TRUE(api::is_newer(dir / "old", dir / "none"));
    EXPECT_FALSE(api::is_newer(dir / "none", dir / "old"));
}

TEST(Files, RenameAndRemove)
{
    TempDir dir;
    dir.put("a", "text");
    EXPECT_TRUE(api::rename_file(dir / "a", dir / "b"));
    EXPECT_FALSE(fs::exists(dir / "a"));
    EXPECT_EQ(read_all(dir / "b"), "text");
    api::remove_file(dir / "b");
    EXPECT_FALSE(fs::exists(dir / "b"));
    api::remove_file(dir / "b"); // missing: ignored
    EXPECT_FALSE(api::rename_file(dir / "none", dir / "c"));
    EXPECT_FALSE(fs::exists(dir / "c"));
}

// A failed replace leaves the old file whole and errno at the system's
// code; what stood where the temporary goes, and was none of its own, stays
// (a folder removed there would let the next replace through unseen).
TEST(Files, ReplaceFileKeepsTheOldFileAndWhatItDidNotMake)
{
    TempDir dir;
    const std::string file = dir / "store";
    std::string error;
    ASSERT_TRUE(api::replace_file(file, "old", 3, error)) << error;
    EXPECT_EQ(read_all(file), "old");
    EXPECT_FALSE(fs::exists(file + ".temp"));

    dir.make_folder("store.temp");
    for (int attempt = 1; attempt <= 2; ++attempt) {
        SCOPED_TRACE(attempt);
        errno = 0;
        EXPECT_FALSE(api::replace_file(file, "new", 3, error));
        EXPECT_EQ(errno, EISDIR);
        EXPECT_EQ(error, "cannot create " + file + ".temp: " + std::strerror(EISDIR));
        EXPECT_EQ(read_all(file), "old");
        EXPECT_TRUE(fs::is_directory(file + ".temp"));
    }
}

TEST(Files, MakeDirs)
{
    TempDir dir;
    // Only the folder part is made; the file name is not.
    EXPECT_TRUE(api::make_dirs(FilePath(dir / "one/two/three/file.txt")));
    EXPECT_TRUE(fs::is_directory(dir / "one/two/three"));
    EXPECT_FALSE(fs::exists(dir / "one/two/three/file.txt"));

    // Existing folders change nothing.
    dir.put("one/two/keep.txt", "kept");
    EXPECT_TRUE(api::make_dirs(FilePath(dir / "one/two/")));
    EXPECT_EQ(read_all(dir / "one/two/keep.txt"), "kept");

    // A folder that cannot be made is told to the caller.
    dir.put("plain", "a file");
    EXPECT_FALSE(api::make_dirs(FilePath(dir / "plain/sub/")));
    EXPECT_FALSE(fs::exists(dir / "plain/sub"));

    // A path without a folder part needs nothing.
    EXPECT_TRUE(api::make_dirs(FilePath("file.txt")));
}

TEST(Files, WorkingDirectory)
{
    WorkingDirGuard guard;
    TempDir dir;
    dir.put("sub/file.txt", "x");
    const std::string sub = fs::canonical(dir / "sub").string() + "/";

    // A path ending in a file name changes to that file's folder.
    EXPECT_TRUE(api::change_dir(FilePath(dir / "sub/file.txt")));
    EXPECT_EQ(fs::current_path().string() + "/", sub);
    EXPECT_EQ(api::current_dir(), FilePath(sub));
    EXPECT_TRUE(api::file_exists("file.txt"));

    EXPECT_FALSE(api::change_dir(FilePath(dir / "none/")));
    EXPECT_EQ(fs::current_path().string() + "/", sub);
}

TEST(Files, ExecutablePath)
{
    const FilePath path = api::executable_path();
    EXPECT_EQ(path, FilePath(fs::canonical("/proc/self/exe").string()));
    EXPECT_TRUE(path.is_absolute());
    EXPECT_EQ(path.file_name(), "test_vek_base");
}

TEST(Files, ApplicationSupportDir)
{
    EnvGuard home("HOME", "/home/Alice");
    struct Case {
        const char* data_home;
        const char* expected;
    };
    const Case cases[] = {
        {"/data/Share", "/data/share/"},
        {"/data/share/", "/data/share/"},
        {"relative/share", "/home/alice/.local/share/"}, // not absolute: ignored
        {"", "/home/alice/.local/share/"},
        {nullptr, "/home/alice/.local/share/"},
    };
    for (const Case& c : cases) {
        EnvGuard data_home("XDG_DATA_HOME", c.data_home);
        EXPECT_EQ(api::application_support_dir().str(), c.expected)
            << (c.data_home ? c.data_home : "(unset)");
    }
}

TEST(Files, PersonalDir)
{
    TempDir dir;
    const FilePath folder(dir / "Support/Quorvale/");
    EXPECT_TRUE(api::set_personal_dir(folder));
    EXPECT_EQ(api::personal_dir(), folder.str());
    EXPECT_TRUE(fs::is_directory(dir / "support/quorvale"));

    dir.put("plain", "a file");
    const FilePath blocked(dir / "plain/quorvale/");
    EXPECT_FALSE(api::set_personal_dir(blocked));
    EXPECT_EQ(api::personal_dir(), blocked.str()); // remembered all the same
}

class ListDir : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Made out of order: listings come sorted whatever the disk's order.
        dir.put("c.txt");
        dir.put("b.log");
        dir.put("\xC3\xA9.log"); // a two-byte character
        dir.put("a.log");
        dir.put("D.Log");
        dir.put("ab.log");
        dir.make_folder("z.log");
        dir.make_folder("sub");
        dir.make_folder("empty");
        fs::create_symlink(dir / "gone", dir / "dangling.log");
        // Links list as what they point at.
        fs::create_symlink(dir / "c.txt", dir / "linked.txt");
        fs::create_directory_symlink(dir / "sub", dir / "linked");
    }

    Names list(const std::string& pattern, int flags, bool* any = nullptr)
    {
        Names names{"stale"};
        const bool result = api::list_dir(FilePath(dir / pattern), names, flags);
        EXPECT_EQ(result, !names.empty()) << pattern;
        if (any)
            *any = result;
        return names;
    }

    TempDir dir;
};

TEST_F(ListDir, PatternsAndFlags)
{
    struct Case {
        const char* pattern;
        int flags;
        Names expected;
    };
    const Case cases[] = {
        {"*.log", api::LIST_FILES, {"a.log", "ab.log", "b.log", "\xC3\xA9.log"}},
        {"*.log", api::LIST_DIRS, {"z.log/"}},
        {"*", api::LIST_FILES | api::LIST_DIRS,
         {"D.Log", "a.log", "ab.log", "b.log", "c.txt", "empty/", "linked/", "linked.txt", "sub/", "z.log/",
          "\xC3\xA9.log"}},
        {"linked*", api::LIST_DIRS, {"linked/"}},
        {"linked*", api::LIST_FILES, {"linked.txt"}},
        // "?" is one character, whatever its byte count.
        {"?.log", api::LIST_FILES, {"a.log", "b.log", "\xC3\xA9.log"}},
        {"a*", api::LIST_FILES, {"a.log", "ab.log"}},
        {"*b*", api::LIST_FILES, {"ab.log", "b.log"}},
        {"c.txt", api::LIST_FILES, {"c.txt"}},
        {"c.txt", api::LIST_DIRS, {}},
        {"*.log", api::LIST_FILES | api::LIST_DOTS,
         {".", "..", "a.log", "ab.log", "b.log", "\xC3\xA9.log"}},
        {"empty/*", api::LIST_FILES | api::LIST_DIRS, {}},
        {"empty/*", api::LIST_DOTS, {".", ".."}},
        {"none/*", api::LIST_FILES, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(list(c.pattern, c.flags), c.expected) << c.pattern << " flags " << c.flags;
}

TEST_F(ListDir, RelativeToTheWorkingDirectory)
{
    WorkingDirGuard guard;
    dir.put("sub/inner.txt");
    ASSERT_TRUE(api::change_dir(FilePath(dir.path())));
    Names names;
    EXPECT_TRUE(api::list_dir(FilePath("sub/*"), names, api::LIST_FILES));
    EXPECT_EQ(names, Names{"inner.txt"});
}

// The disk holds capitals while engine paths are lower case.
class CaseInsensitive : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir.put("Data/Skins/Main.SDT", "main");
        dir.put("Mixed/File.txt", "upper");
        dir.put("Mixed/file.txt", "lower");
        dir.put("Twins/FILE.txt", "all capitals");
        dir.put("Twins/File.txt", "one capital");
    }

    // The folder as the engine names it: mkdtemp's capitals lower-cased too.
    std::string lower(const std::string& name) const { return FilePath(dir / name).str(); }

    std::string read_through_api(const std::string& path)
    {
        const int fd = api::open_file(path, 4, 6);
        if (fd < 0)
            return "(not opened)";
        char bytes[64];
        const int count = api::read(fd, bytes, sizeof bytes);
        api::close(fd);
        return std::string(bytes, static_cast<std::size_t>(std::max(count, 0)));
    }

    TempDir dir;
};

TEST_F(CaseInsensitive, FindsExistingFiles)
{
    struct Case {
        std::string path;
        const char* text;
    };
    const Case cases[] = {
        {lower("Data/Skins/Main.SDT"), "main"},
        {dir / "DATA/skins/main.sdt", "main"},
        // The exact name wins over a case-insensitive one.
        {lower("Mixed/file.txt"), "lower"},
        {dir / "Mixed/File.txt", "upper"},
        // Among several matches, the first in byte order.
        {lower("Twins/file.txt"), "all capitals"},
        {lower("Data/Main.sdt"), "(not opened)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(read_through_api(c.path), c.text) << c.path;

    const std::string main = lower("Data/Skins/Main.SDT");
    EXPECT_TRUE(api::file_exists(main));
    EXPECT_TRUE(api::file_access(main, 4));
    EXPECT_EQ(api::file_time(main), api::file_time(dir / "Data/Skins/Main.SDT"));
    EXPECT_TRUE(api::is_newer(main, lower("Data/none")));
}

TEST_F(CaseInsensitive, NewNamesKeepTheirCaseBelowExistingFolders)
{
    // The existing folders are found; the new name is made as given.
    EXPECT_TRUE(api::create_file(lower("Data/Skins/") + "NewFile.TXT", 9, 6));
    EXPECT_TRUE(fs::exists(dir / "Data/Skins/NewFile.TXT"));
    // Once it exists, any spelling finds that file rather than making another.
    EXPECT_EQ(read_through_api(lower("Data/Skins/NewFile.TXT")), "");
    EXPECT_TRUE(api::create_file(lower("Data/Skins/newfile.txt"), 11, 6));
    Names names;
    api::list_dir(FilePath(dir / "Data/Skins/*"), names, api::LIST_FILES);
    EXPECT_EQ(names, (Names{"Main.SDT", "NewFile.TXT"}));

    EXPECT_TRUE(api::make_dirs(FilePath(dir / "Data/Skins/More/Deep/")));
    EXPECT_TRUE(fs::is_directory(dir / "Data/Skins/more/deep"));
    EXPECT_FALSE(fs::exists(dir / "data"));
}

TEST_F(CaseInsensitive, ChangesAreSeenAtOnce)
{
    // Reading through a lower-cased name fills the folder's listing ...
    EXPECT_TRUE(api::file_exists(lower("Data/Skins/main.sdt")));
    EXPECT_FALSE(api::file_exists(lower("Data/Skins/Extra.TXT")));
    // ... which the program's own changes do not leave stale.
    EXPECT_TRUE(api::create_file(dir / "Data/Skins/Extra.TXT", 9, 6));
    EXPECT_TRUE(api::file_exists(lower("Data/Skins/Extra.TXT")));

    api::rename_file(lower("Data/Skins/Extra.TXT"), dir / "Data/Skins/Renamed.TXT");
    EXPECT_FALSE(fs::exists(dir / "Data/Skins/Extra.TXT"));
    EXPECT_TRUE(fs::exists(dir / "Data/Skins/Renamed.TXT"));
    EXPECT_FALSE(api::file_exists(lower("Data/Skins/Extra.TXT")));
    EXPECT_TRUE(api::file_exists(lower("Data/Skins/Renamed.TXT")));

    api::remove_file(lower("Data/Skins/Renamed.TXT"));
    EXPECT_FALSE(fs::exists(dir / "Data/Skins/Renamed.TXT"));
    EXPECT_FALSE(api::file_exists(lower("Data/Skins/Renamed.TXT")));

    // Names removed one spelling after the other, then made in another case.
    api::remove_file(lower("Mixed/file.txt")); // the exact name first
    EXPECT_TRUE(fs::exists(dir / "Mixed/File.txt"));
    api::remove_file(lower("Mixed/file.txt"));
    EXPECT_FALSE(fs::exists(dir / "Mixed/File.txt"));
    EXPECT_FALSE(api::file_exists(lower("Mixed/file.txt")));
    EXPECT_TRUE(api::create_file(lower("Mixed/") + "FILE.TXT", 9, 6));
    EXPECT_TRUE(api::file_exists(lower("Mixed/file.txt")));
    EXPECT_TRUE(fs::exists(dir / "Mixed/FILE.TXT"));

    // Folders too.
    api::remove_file(lower("Twins/FILE.txt"));
    api::remove_file(lower("Twins/File.txt"));
    api::remove_file(lower("Twins/"));
    EXPECT_FALSE(fs::exists(dir / "Twins"));
    EXPECT_FALSE(api::file_exists(lower("Twins/")));
}

// A folder's listing is kept while the folder's time stays; set that time
// back by hand to see what happens when a change keeps it (two changes in
// one tick of a coarse file system clock).
TEST_F(CaseInsensitive, ListingsFollowTheFolderTime)
{
    const std::string skins = dir / "Data/Skins";
    const auto old_time = fs::last_write_time(skins) - std::chrono::hours(1);
    const auto settle = [&] {
        fs::last_write_time(skins, old_time);
        EXPECT_TRUE(api::file_exists(lower("Data/Skins/Main.sdt"))); // reads the listing
    };

    // The program's own changes drop the listing, whatever the time says.
    settle();
    EXPECT_TRUE(api::create_file(dir / "Data/Skins/Made.TXT", 9, 6));
    fs::last_write_time(skins, old_time);
    EXPECT_TRUE(api::file_exists(lower("Data/Skins/Made.TXT")));

    settle();
    api::rename_file(dir / "Data/Skins/Made.TXT", dir / "Data/Skins/Moved.TXT");
    fs::last_write_time(skins, old_time);
    EXPECT_TRUE(api::file_exists(lower("Data/Skins/Moved.TXT")));
    EXPECT_FALSE(api::file_exists(lower("Data/Skins/Made.TXT")));

    // Changes made by others show in the folder's time.
    settle();
    dir.put("Data/Skins/Other.TXT");
    EXPECT_TRUE(api::file_exists(lower("Data/Skins/Other.TXT")));
}

TEST_F(CaseInsensitive, FoldersAndListings)
{
    WorkingDirGuard guard;
    EXPECT_TRUE(api::change_dir(FilePath(lower("Data/Skins/"))));
    EXPECT_EQ(fs::current_path(), fs::canonical(dir / "Data/Skins"));
    // Relative paths start from there, in any case.
    EXPECT_TRUE(api::file_exists("MAIN.sdt"));

    Names names;
    EXPECT_TRUE(api::list_dir(FilePath(lower("Mixed/*.txt")), names, api::LIST_FILES));
    EXPECT_EQ(names, (Names{"File.txt", "file.txt"}));
    EXPECT_TRUE(api::list_dir(FilePath(lower("*")), names, api::LIST_DIRS));
    EXPECT_EQ(names, (Names{"Data/", "Mixed/", "Twins/"}));
}

TEST(Files, WatchIsNotAvailable)
{
    {
        testing::LogCapture log;
        EXPECT_EQ(api::watch_open(FilePath("data/")), -1);
        EXPECT_FALSE(api::watch_changed(-1));
        api::watch_close(-1);
        // Reported once, by the open; -1 is not reported again.
        ASSERT_EQ(log.lines().size(), 2u);
        EXPECT_EQ(log.lines()[0], "Unimplemented code reached.");
        EXPECT_EQ(log.lines()[1].find("  File engine/base/files_posix, line "), 0u);
    }
    testing::LogCapture log;
    EXPECT_FALSE(api::watch_changed(3));
    api::watch_close(3);
    ASSERT_EQ(log.lines().size(), 4u);
    EXPECT_EQ(log.lines()[2], "Unimplemented code reached.");
}

} // namespace
} // namespace vek
