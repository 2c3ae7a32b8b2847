// The profile store and its file: names found, added, selected and removed;
// the file's bytes and its round trip; broken files moved aside; temporaries
// left by a save cut short; save failures; and a save cut off by the end of
// its process at every step.
#include "../gamedatafixture.h"
#include "profilesample.h"

#include "Game/profile/profilestore.h"
#include "Game/quest/quest.h"

#include "base/bstream.h"
#include "base/exceptions.h"
#include "base/files.h"
#include "base/membuffer.h"

#include "../../engine/base/logcapture.h"
#include "../../engine/base/tempdir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <thread>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace vek {
namespace {

using testing::read_all;

// Collects the names in the folder that contain ".broken-", sorted so that tests can compare
// counts and pick the first one in a fixed order.
std::vector<std::string> broken_files(const testing::TempDir& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
        const std::string name = entry.path().filename().string();
        if (name.find(".broken-") != std::string::npos)
            names.push_back(name);
    }
    // The directory iterator gives no order, so sorting makes index 0 the same file on every run.
    std::sort(names.begin(), names.end());
    return names;
}

bool exists(const std::string& path)
{
    return std::filesystem::exists(path);
}

class ProfileStoreTest : public testing::GameDataFixture {
protected:
    // The game data must exist before any test that fits profiles to it, so it is created once per
    // test in the fixture's constructor.
    ProfileStoreTest() { GameData::create(); }

    // A store of two profiles saved to the folder's "game.cfg"; its bytes.
    std::string save_two()
    {
        // A fresh store with no file yet; both profiles are written under the fixture's path so
        // later tests can reload them.
        ProfileStore store;
        EXPECT_EQ(store.load(m_file), ProfileStore::missing);
        store.select("Ada");
        // Bob is created after Ada is changed, so he starts as a copy of her task list; his gold
        // is then set apart from hers.
        store.current()->m_tasks = {StrCache("find_key")};
        store.select("Bob");
        store.current()->m_gold = 7;
        EXPECT_TRUE(store.save());
        return read_all(m_file);
    }

    // The folder must be declared first: m_file is built from it and m_temp from m_file, and
    // members are initialised in the order they are declared, so moving these lines would read an
    // unbuilt folder.
    testing::TempDir m_folder;
    std::string m_file = m_folder / "game.cfg";
    std::string m_temp = m_file + ".temp";
};

// Each case feeds raw bytes to Common::read; the first byte selects the version and the flag
// starts at 9 so a case that reads no flag shows the old value kept.
TEST_F(ProfileStoreTest, CommonReadsItsFourVersions)
{
    struct Case {
        std::string bytes;
        int flag; // -1: fails
    };
    // For example, the case "\2\5\6" reads version 2, skips the 5 and sets the flag to 6; "\0"
    // alone leaves the preset 9 in place.
    const std::vector<Case> cases = {
        {std::string("\0", 1), 9},          // no byte after the version
        {std::string("\1\5", 2), 9},        // a legacy byte, dropped
        {std::string("\2\5\6", 3), 6},      // the legacy byte, then the flag
        {std::string("\3\4", 2), 4},        // the flag only
        {std::string("\4\4", 2), -1},       // too new
        {std::string("\3", 1), -1},         // cut short
    };
    for (const Case& c : cases) {
        Common common;
        common.m_flag = 9;
        // The buffer reads straight over the case's bytes, so a read past their end is how the
        // cut-short case must fail.
        MemBuffer buffer(Buffer::READ, c.bytes.data(), static_cast<int>(c.bytes.size()));
        BStream stream(&buffer);
        bool failed = false;
        // A failed read surfaces as an Exception; any other exception type would escape and fail
        // the whole test rather than one case.
        try {
            common.read(stream);
        } catch (const Exception&) {
            failed = true;
        }
        // The trace is set after the read, so it labels only the expectations that follow, which
        // are the ones that need the case's bytes.
        SCOPED_TRACE(::testing::PrintToString(c.bytes));
        EXPECT_EQ(failed, c.flag < 0);
        if (c.flag >= 0) {
            EXPECT_EQ(common.m_flag, c.flag);
        }
    }
}

TEST_F(ProfileStoreTest, AnEmptyStoresFileAndAnEmptyPathWritesNothing)
{
    ProfileStore store;
    EXPECT_TRUE(store.save()) << "no path: nothing to do";
    // Checks that an empty store with no loaded path leaves the folder untouched.
    EXPECT_TRUE(std::filesystem::is_empty(m_folder.path()));

    store.common().m_flag = 5;
    // The eleven bytes are compared whole, so any change to the layout of an empty store, or to
    // where the common flag is written, shows up here.
    EXPECT_EQ(store.to_bytes(), std::string("\0\3\5\0\0\0\0\0\0\0\0", 11));
}

TEST_F(ProfileStoreTest, TwoProfilesSharingNamesComeBackWhole)
{
    // The load is of a missing file; it only sets the path that the later save writes to.
    ProfileStore store;
    store.load(m_file);
    store.select("Ada");
    // A small fill keeps the file short: 20 tags, 5 things, 8 talks and a 30-byte board.
    testing::fill_profile(*store.current(), 20, 5, 8, 30);
    store.select("Bob");
    EXPECT_EQ(store.current()->m_tags.size(), 20u) << "a new profile copies the current one";
    store.current()->m_gold = 99;
    store.common().m_flag = 1;
    ASSERT_TRUE(store.save());
    // A save that succeeded must leave no temporary beside the file.
    EXPECT_FALSE(exists(m_temp));
    const std::string bytes = read_all(m_file);
    // What was written to disk must equal what to_bytes returns for the same store.
    EXPECT_EQ(bytes, store.to_bytes());
    // Interned names are written in full once in the file; the second
    // profile names them by id.
    for (const std::string name : {"talk3", "thing2", "task7"}) {
        const std::size_t first = bytes.find(name);
        ASSERT_NE(first, std::string::npos) << name;
        EXPECT_EQ(bytes.find(name, first + 1), std::string::npos) << name;
    }

    ProfileStore back;
    ASSERT_EQ(back.load(m_file), ProfileStore::loaded);
    // Writing back the loaded store gives the same bytes, so the round trip loses nothing and
    // changes no order.
    EXPECT_EQ(back.to_bytes(), bytes);
    ASSERT_NE(back.current(), nullptr);
    EXPECT_EQ(back.current()->name(), "Bob");
    EXPECT_EQ(back.current()->m_gold, 99);
    EXPECT_EQ(Profile::current(), back.current()) << "the loaded current profile is activated";
    EXPECT_EQ(back.common().m_flag, 1);
}

TEST_F(ProfileStoreTest, FindAddSelectFoldCaseAndRemoveIsExact)
{
    ProfileStore store;
    int changes = 0;
    // Each emission of changed adds one; the second argument ties the connection to the counter.
    store.changed.connect([&] { ++changes; }, &changes);

    store.select("Ada");
    EXPECT_EQ(changes, 1) << "created and selected";
    store.select("Ada");
    // Selecting the name that is already current, spelled exactly the same, emits nothing.
    EXPECT_EQ(changes, 1) << "the same name exactly";
    store.current()->m_gold = 5;
    store.select("ADA");
    EXPECT_EQ(changes, 2) << "another spelling selects again";
    EXPECT_EQ(store.profiles().size(), 1u);
    // The current name keeps the spelling last passed to select, while the profile keeps the name
    // it was created with.
    EXPECT_EQ(store.current_name(), "ADA");
    EXPECT_EQ(store.current()->name(), "Ada");

    // add finds names regardless of case, so "aDa" matches Ada and adds nothing.
    store.add("aDa");
    EXPECT_EQ(store.profiles().size(), 1u);
    store.add("Bob");
    EXPECT_EQ(store.find("BOB")->m_gold, 5) << "a copy of the current profile";
    // Lookup is by the whole name; a prefix does not match.
    EXPECT_EQ(store.find("Bo"), nullptr);

    store.remove("ada");
    EXPECT_EQ(store.profiles().size(), 2u) << "removal needs the exact name";
    // Removing the current profile clears both the store's current profile and the global one.
    store.remove("Ada");
    EXPECT_EQ(store.profiles().size(), 1u);
    EXPECT_EQ(store.current(), nullptr);
    EXPECT_EQ(store.current_name(), "");
    EXPECT_EQ(Profile::current(), nullptr);

    // With nothing current, there is no current name to compare against, so even "" counts as a
    // new selection and emits.
    store.select("");
    EXPECT_EQ(changes, 3) << "no current profile: even the empty name selects";
}

TEST_F(ProfileStoreTest, TheCurrentNameInTheFileSelectsInAnyCase)
{
    ProfileStore store;
    store.select("Ada");
    store.select("Bob");
    std::string bytes = store.to_bytes();
    // The test relies on the last "Bob" in the bytes being the stored current name, after the
    // profile's own name; only that copy changes case.
    const std::size_t at = bytes.rfind("Bob");
    bytes.replace(at, 3, "bOB");
    testing::TempDir folder;
    folder.put("game.cfg", bytes);

    ProfileStore back;
    int changes = 0;
    back.changed.connect([&] { ++changes; }, &changes);
    // The load must find Bob through the case-folded current name and activate him without
    // emitting changed.
    ASSERT_EQ(back.load(folder / "game.cfg"), ProfileStore::loaded);
    ASSERT_NE(back.current(), nullptr);
    EXPECT_EQ(back.current()->name(), "Bob");
    EXPECT_EQ(changes, 0) << "a load does not tell";
}

TEST_F(ProfileStoreTest, ARelativePathIsTakenFromTheWorkingFolder)
{
    testing::WorkingDirGuard guard;
    // The working folder becomes the test folder, so "game.cfg" below resolves inside it.
    ASSERT_TRUE(api::change_dir(FilePath(m_folder.path())));
    ProfileStore store;
    EXPECT_EQ(store.load("game.cfg"), ProfileStore::missing);
    // The store keeps the absolute path, so a later change of working folder would not move where
    // it saves.
    EXPECT_TRUE(FilePath(store.path()).is_absolute());
    store.select("Ada");
    ASSERT_TRUE(store.save());
    EXPECT_TRUE(exists(m_file));
}

TEST_F(ProfileStoreTest, ABrokenFileIsMovedAsideNeverOverAnEarlierOne)
{
    const std::string good = save_two();
    testing::LogCapture log;
    // Every cut of the file fails, as does a file of another store version.
    std::vector<std::string> files;
    // Every prefix of a good file, from zero bytes up to one byte short, is expected to fail to
    // load.
    for (std::size_t length = 0; length < good.size(); ++length)
        files.push_back(good.substr(0, length));
    // The first byte is set to 1, which the store is expected to reject as another store version.
    files.push_back("\1" + good.substr(1));
    std::size_t moved = 0;
    for (const std::string& bytes : files) {
        m_folder.put("game.cfg", bytes);
        ProfileStore store;
        ASSERT_EQ(store.load(m_file), ProfileStore::broken) << "cut at " << bytes.size();
        EXPECT_TRUE(store.profiles().empty()) << "no profile kept, not even the first";
        EXPECT_EQ(store.current(), nullptr);
        EXPECT_FALSE(exists(m_file));
        // Each broken file gets a new name: the count grows by one per case, so none was written
        // over an earlier one.
        ASSERT_EQ(broken_files(m_folder).size(), ++moved) << "moved aside without overwriting";
        // The file set aside holds exactly the bytes that failed to load.
        EXPECT_EQ(read_all(m_folder / std::filesystem::path(store.broken_path()).filename().string()), bytes);
        // The next save writes a fresh file; the broken one stays.
        store.select("Cy");
        ASSERT_TRUE(store.save());
        EXPECT_EQ(broken_files(m_folder).size(), moved);
    }
    EXPECT_FALSE(log.lines().empty());
}

TEST_F(ProfileStoreTest, ALoneTemporaryIsTakenOnlyWhenItReadsWhole)
{
    const std::string good = save_two();
    // Leaves only a temporary, as a save cut off after writing it but before the rename would.
    std::filesystem::rename(m_file, m_temp);
    {
        ProfileStore store;
        ASSERT_EQ(store.load(m_file), ProfileStore::loaded);
        EXPECT_EQ(store.profiles().size(), 2u);
        // A temporary that reads whole becomes the file, byte for byte.
        EXPECT_EQ(read_all(m_file), good);
        EXPECT_FALSE(exists(m_temp));
    }
    std::filesystem::rename(m_file, m_temp);
    // Cutting three bytes makes the temporary unreadable; it is set aside as broken and the load
    // reports missing, not broken.
    std::filesystem::resize_file(m_temp, good.size() - 3);
    {
        testing::LogCapture log;
        ProfileStore store;
        ASSERT_EQ(store.load(m_file), ProfileStore::missing);
        EXPECT_TRUE(store.profiles().empty());
        EXPECT_FALSE(exists(m_temp));
        EXPECT_FALSE(exists(m_file));
        EXPECT_EQ(broken_files(m_folder).size(), 1u);
    }
}

TEST_F(ProfileStoreTest, WithBothTheFileIsReadAndTheTemporaryLeftForTheNextSave)
{
    const std::string good = save_two();
    // A temporary far larger than any store here: if a save wrote over it without truncating, its
    // tail of 'x' would remain.
    m_folder.put("game.cfg.temp", std::string(100000, 'x'));
    ProfileStore store;
    ASSERT_EQ(store.load(m_file), ProfileStore::loaded);
    // Loading reads only the file and leaves the temporary as it was.
    EXPECT_EQ(read_all(m_temp).size(), 100000u);
    ASSERT_TRUE(store.save());
    EXPECT_EQ(read_all(m_file), good) << "the temporary was truncated";
    EXPECT_FALSE(exists(m_temp));
}

// The caller gets the system's words alone, the log the file and the step
// too; the folder in the temporary's place is none of the store's, and
// stays for the next save to fail on as well.
TEST_F(ProfileStoreTest, AFailedSaveKeepsTheOldFileAndSaysWhy)
{
    const std::string good = save_two();
    ProfileStore store;
    ASSERT_EQ(store.load(m_file), ProfileStore::loaded);
    store.current()->m_gold = 1000;
    // A folder where the temporary goes makes opening it for writing fail with EISDIR.
    m_folder.make_folder("game.cfg.temp");
    // Two attempts show that a failed save neither removes the folder nor leaves anything in it.
    for (int attempt = 1; attempt <= 2; ++attempt) {
        SCOPED_TRACE(attempt);
        testing::LogCapture log;
        std::string reason;
        EXPECT_FALSE(store.save(&reason));
        EXPECT_EQ(reason, std::strerror(EISDIR));
        EXPECT_EQ(read_all(m_file), good);
        ASSERT_TRUE(std::filesystem::is_directory(m_temp));
        EXPECT_TRUE(std::filesystem::is_empty(m_temp)) << "nothing written into it";
        ASSERT_FALSE(log.lines().empty());
        // The last log line names the temporary's path and the failing step, while the reason
        // returned holds only the system message.
        EXPECT_NE(log.lines().back().find(m_temp), std::string::npos) << log.lines().back();
        EXPECT_NE(log.lines().back().find("directory"), std::string::npos) << log.lines().back();
    }
    // A null reason pointer is allowed; the save still fails.
    EXPECT_FALSE(store.save()) << "no reason asked for";
    std::filesystem::remove(m_temp);
    // On success the reason string is not written to.
    std::string reason = "untouched";
    ASSERT_TRUE(store.save(&reason));
    EXPECT_EQ(reason, "untouched");
    EXPECT_EQ(read_all(m_file), store.to_bytes());
    EXPECT_FALSE(exists(m_temp));
}

// Loads in a child process, which answers the result and the number of
// profiles read. A load that is still at work after half a minute (reading
// without end, or waiting on a pipe) is cut off and answers -1.
std::pair<int, int> load_in_child(const std::string& file)
{
    // The load runs in a child so that a read that never ends or a blocking open cannot hang the
    // test process.
    const pid_t child = ::fork();
    if (child == 0) {
        ProfileStore store;
        const int result = store.load(file);
        ::_exit(result * 16 + static_cast<int>(std::min<std::size_t>(store.profiles().size(), 15)));
    }
    int status = 0;
    // WNOHANG makes waitpid return 0 while the child is still running; 3000 polls 10 ms apart give
    // the thirty seconds.
    for (int waited = 0; ::waitpid(child, &status, WNOHANG) == 0; ++waited) {
        if (waited == 3000) {
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
            return {-1, 0};
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // A child ended by a signal, such as a crash, has no exit code and answers -2.
    if (!WIFEXITED(status))
        return {-2, 0};
    return {WEXITSTATUS(status) / 16, WEXITSTATUS(status) % 16};
}

TEST_F(ProfileStoreTest, AFileThatIsNoRegularFileIsMovedAsideUnread)
{
    const std::string good = save_two();
    struct Case {
        const char* what;
        std::function<void(const std::string&)> make;
    };
    // A link to an endless device would read without end, a named pipe would block on open with no
    // writer, and a folder cannot be read as a file.
    const std::vector<Case> cases = {
        {"a link to a device without end",
         [](const std::string& path) { std::filesystem::create_symlink("/dev/zero", path); }},
        {"a named pipe", [](const std::string& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); }},
        {"a folder", [](const std::string& path) { std::filesystem::create_directory(path); }},
    };
    for (const Case& c : cases) {
        for (const bool temporary : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (temporary ? " as the temporary" : ""));
            // Each case starts with an empty folder, so only this case's entry can be moved aside.
            std::filesystem::remove_all(m_folder.path());
            std::filesystem::create_directories(m_folder.path());
            c.make(temporary ? m_temp : m_file);
            // Loading is always of the file's path; in the temporary cases no file exists and only
            // the temporary is looked at.
            const auto [result, profiles] = load_in_child(m_file);
            ASSERT_NE(result, -1) << "still reading";
            EXPECT_EQ(result, temporary ? ProfileStore::missing : ProfileStore::broken);
            EXPECT_EQ(profiles, 0);
            // symlink_status looks at the entry itself, so a link left in place is caught even
            // when its target exists.
            EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(temporary ? m_temp : m_file)));
            ASSERT_EQ(broken_files(m_folder).size(), 1u) << "moved aside";
        }
    }
    // A link to a whole file is read as the file.
    std::filesystem::remove_all(m_folder.path());
    std::filesystem::create_directories(m_folder.path());
    m_folder.put("real.cfg", good);
    std::filesystem::create_symlink(m_folder / "real.cfg", m_file);
    // Expected result: loaded, with two profiles.
    EXPECT_EQ(load_in_child(m_file), std::make_pair(static_cast<int>(ProfileStore::loaded), 2));
}

// A file of `size` bytes, sparse, holding `head` at its start and "end" at
// its end: no gigabytes are written.
void put_sparse(const std::string& path, std::uint64_t size, const std::string& head)
{
    // Removed first, so the stream below makes a new file rather than writing through a leftover
    // link or pipe.
    std::filesystem::remove(path);
    { std::ofstream(path, std::ios::binary) << head; }
    // Extending with truncate leaves a hole after the head, so the size costs no disk space; the
    // size must be at least three for the pwrite below.
    ASSERT_EQ(::truncate(path.c_str(), static_cast<off_t>(size)), 0);
    const int fd = ::open(path.c_str(), O_WRONLY);
    ASSERT_GE(fd, 0);
    // Writes "end" into the last three bytes so the copy moved aside can be checked at both ends.
    ASSERT_EQ(::pwrite(fd, "end", 3, static_cast<off_t>(size - 3)), 3);
    ::close(fd);
}

// Its size, its head and its last three bytes.
std::tuple<std::uint64_t, std::string, std::string> sparse_marks(const std::string& path, std::size_t head)
{
    // Reads only the head and the tail, never the sparse middle.
    std::ifstream in(path, std::ios::binary);
    std::string start(head, '\0');
    std::string end(3, '\0');
    in.read(&start[0], static_cast<std::streamsize>(head));
    // Seeks three bytes back from the end; the file must be at least that long.
    in.seekg(-3, std::ios::end);
    in.read(&end[0], 3);
    return {std::filesystem::file_size(path), start, end};
}

TEST_F(ProfileStoreTest, AFileLargerThanAnyStoreIsMovedAsideUnread)
{
    const std::string good = save_two();
    testing::LogCapture log;
    // Past the bound the head of a good store does not matter; 64 GiB is
    // 0 in 32 bits.
    for (const std::uint64_t size : {ProfileStore::k_most_file_bytes + 1, std::uint64_t(64) << 30}) {
        for (const bool temporary : {false, true}) {
            SCOPED_TRACE(std::to_string(size) + (temporary ? " bytes as the temporary" : " bytes"));
            std::filesystem::remove_all(m_folder.path());
            std::filesystem::create_directories(m_folder.path());
            // The file starts with a whole good store, so only its size can make it fail.
            put_sparse(temporary ? m_temp : m_file, size, good);
            ProfileStore store;
            EXPECT_EQ(store.load(m_file), temporary ? ProfileStore::missing : ProfileStore::broken);
            EXPECT_TRUE(store.profiles().empty());
            EXPECT_FALSE(exists(m_file));
            EXPECT_FALSE(exists(m_temp));
            ASSERT_EQ(broken_files(m_folder).size(), 1u);
            const std::string aside = m_folder / std::filesystem::path(store.broken_path()).filename().string();
            // The file moved aside keeps its full size, head and tail, so it was renamed rather
            // than copied or cut.
            EXPECT_EQ(sparse_marks(aside, good.size()), std::make_tuple(size, good, std::string("end")))
                << "moved whole";
            // The game goes on with a new player and a file of its own.
            store.select("Cy");
            ASSERT_TRUE(store.save());
            // The new save holds only Cy, far below the size of the large file.
            EXPECT_LT(std::filesystem::file_size(m_file), 1024u);
        }
    }
    ASSERT_FALSE(log.lines().empty());
    // The size rejection is logged before anything else.
    EXPECT_NE(log.lines().front().find("more than any players' file holds"), std::string::npos) << log.lines().front();

    // At the bound the file is read, and loads or fails by what it holds:
    // a store reads whole with bytes after it, a file that is none fails at
    // its first byte.
    put_sparse(m_file, ProfileStore::k_most_file_bytes, good);
    ProfileStore store;
    ASSERT_EQ(store.load(m_file), ProfileStore::loaded);
    EXPECT_EQ(store.profiles().size(), 2u);
    put_sparse(m_file, ProfileStore::k_most_file_bytes, "not a profiles file");
    const std::size_t logged = log.lines().size();
    EXPECT_EQ(store.load(m_file), ProfileStore::broken);
    ASSERT_GT(log.lines().size(), logged);
    // Text instead of a store fails on its first byte, which the log reports as a bad store
    // version.
    EXPECT_NE(log.lines()[logged].find("store version"), std::string::npos) << log.lines()[logged];
}

TEST_F(ProfileStoreTest, ASaveThatDropsWhatTheFileHoldsKeepsTheFileBesideFirst)
{
    const std::string good = save_two();
    ProfileStore store;
    ASSERT_EQ(store.load(m_file), ProfileStore::loaded);
    store.current()->m_gold = 1;
    ASSERT_TRUE(store.save());
    EXPECT_TRUE(broken_files(m_folder).empty()) << "an ordinary save keeps nothing";
    const std::string before = read_all(m_file);

    // Emptying the saved board drops data that the file on disk still holds.
    store.current()->m_saved_game.clear();
    store.keep_file_at_next_save();
    testing::LogCapture log;
    ASSERT_TRUE(store.save());
    ASSERT_EQ(broken_files(m_folder).size(), 1u);
    // The copy set aside is the file as it was before this save.
    EXPECT_EQ(read_all(m_folder / broken_files(m_folder)[0]), before);
    EXPECT_EQ(read_all(m_file), store.to_bytes());
    EXPECT_FALSE(log.lines().empty());
    ASSERT_TRUE(store.save());
    // A second save makes no new copy; the request to keep the file lasts one save.
    EXPECT_EQ(broken_files(m_folder).size(), 1u) << "kept once";

    // No copy, no save: the file stays as it is.
    store.keep_file_at_next_save();
    store.current()->m_gold = 2;
    std::filesystem::remove(m_file);
    // A named pipe in the file's place gives the store nothing it can copy, so the save stops
    // before writing.
    ASSERT_EQ(::mkfifo(m_file.c_str(), 0600), 0);
    std::string reason;
    EXPECT_FALSE(store.save(&reason));
    // Where no system error applies, the reason is the store's own message.
    EXPECT_EQ(reason, "not a regular file") << "the store's own words where the system has none";
    EXPECT_TRUE(std::filesystem::is_fifo(m_file));
    EXPECT_EQ(broken_files(m_folder).size(), 1u);
}

TEST_F(ProfileStoreTest, ValuesTheGameDataLacksAreFittedAndTheFileKeptAtTheNextSave)
{
    // Ada inside a room the game data lacks, with a thing it lacks; Bob fine.
    ProfileStore made;
    made.load(m_file);
    made.select("Ada");
    made.current()->m_started = true;
    // Room 999 is used as a room the game data lacks, and the profile is placed inside it.
    made.current()->m_room = 999;
    made.current()->m_in_location = true;
    made.current()->thing_slot(0) = {StrCache("ghost"), 1};
    made.select("Bob");
    // Bob was created as a copy of Ada, so his things are cleared and his room reset to stay clear
    // of her bad values.
    made.current()->m_things.clear();
    made.current()->m_room = 2;
    made.current()->m_in_location = true;
    ASSERT_TRUE(made.save());
    const std::string bytes = read_all(m_file);

    for (const bool damaged : {true, false}) {
        SCOPED_TRACE(damaged ? "Ada damaged" : "Ada fine");
        std::filesystem::remove_all(m_folder.path());
        std::filesystem::create_directories(m_folder.path());
        m_folder.put("game.cfg", bytes);
        ProfileStore store;
        ASSERT_EQ(store.load(m_file), ProfileStore::loaded);
        if (!damaged) {
            // In the second case Ada is removed and the file saved first, so the file holds only
            // Bob, whom fitting leaves unchanged.
            store.remove("Ada");
            ASSERT_TRUE(store.save());
        }
        const std::string before = read_all(m_file);
        store.fit_game_data(*GameData::instance());
        if (damaged) {
            const Profile& ada = *store.find("Ada");
            // Ada is sent back to the quest's start room, outside any location, and her unknown
            // thing is blanked.
            EXPECT_EQ(ada.m_room, Quest::start_room);
            EXPECT_FALSE(ada.m_in_location);
            EXPECT_TRUE(ada.m_things[0].thing.empty());
        }
        const Profile& bob = *store.find("Bob");
        EXPECT_EQ(bob.m_room, 2);
        EXPECT_TRUE(bob.m_in_location);
        ASSERT_TRUE(store.save());
        const std::vector<std::string> kept = broken_files(m_folder);
        // A copy is kept only when fitting changed something; the copy holds the file as it was
        // before the fitting save.
        ASSERT_EQ(kept.size(), damaged ? 1u : 0u);
        if (damaged) {
            EXPECT_EQ(read_all(m_folder / kept[0]), before);
        }
    }
}

// Saves in a child process cut off after its n-th write, sync or rename;
// true when the save finished before that.
bool save_cut_after(ProfileStore& store, int n)
{
    // The child works on a copy of the store made by fork, so the parent's store is unchanged by
    // any cut.
    const pid_t child = ::fork();
    if (child == 0) {
        // The hook is a lambda with no captures, so the counter lives in a static it can reach.
        static int left;
        left = n;
        api::set_file_step_hook([](const char*) {
            // Exit code 3 marks a cut at the n-th step; a save that ends first exits 0.
            if (--left == 0)
                ::_exit(3);
        });
        store.save();
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // Only a normal exit is expected; a crash in the child fails here.
    EXPECT_TRUE(WIFEXITED(status));
    return WEXITSTATUS(status) == 0;
}

TEST_F(ProfileStoreTest, ASaveCutOffAtAnyStepLeavesTheOldStoreOrTheNew)
{
    for (bool had_file : {true, false}) {
        SCOPED_TRACE(had_file ? "over an old file" : "the first save");
        testing::TempDir folder;
        const std::string file = folder / "game.cfg";
        std::string old_bytes;
        ProfileStore store;
        store.load(file);
        if (had_file) {
            store.select("Ada");
            ASSERT_TRUE(store.save());
            old_bytes = read_all(file);
        }
        store.select("Bob");
        // Big enough to be written in several blocks.
        testing::fill_profile(*store.current(), 3000, 77, 350, 17 * 11 * 48);
        const std::string new_bytes = store.to_bytes();
        bool finished = false;
        int n = 1;
        // Each pass cuts one step later than the last, until a save completes with no cut; the cap
        // of 100 stops a save that never ends.
        for (; !finished && n < 100; ++n) {
            finished = save_cut_after(store, n);
            ProfileStore back;
            const int result = back.load(file);
            // Missing is allowed only when there was no earlier file, meaning the cut came before
            // the new file was in place.
            if (result == ProfileStore::missing) {
                EXPECT_FALSE(had_file) << "cut after step " << n;
                EXPECT_TRUE(back.profiles().empty());
            } else {
                ASSERT_EQ(result, ProfileStore::loaded) << "cut after step " << n;
                const std::string bytes = back.to_bytes();
                // Whatever survives a cut must load as the whole old store or the whole new one,
                // never a mix.
                EXPECT_TRUE(bytes == old_bytes || bytes == new_bytes) << "cut after step " << n;
                std::filesystem::remove(file);
            }
            // Back to the state before the save, for the next cut.
            std::filesystem::remove_all(folder.path());
            std::filesystem::create_directories(folder.path());
            if (had_file)
                folder.put("game.cfg", old_bytes);
        }
        EXPECT_TRUE(finished);
        // n ends one past the step at which the save finished, so n > 6 means that save took at
        // least six steps.
        EXPECT_GT(n, 6) << "several writes, two syncs and a rename";
    }
}

} // namespace
} // namespace vek
