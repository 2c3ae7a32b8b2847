/*
 * Tests the logging layer: named log channels, the console hub that passes each completed line to
 * its listeners, the parse buffer that splits written text into lines, and the files written into
 * a log directory. Each test builds a Recorder so the hub's output can be compared against the
 * lines expected. Tests that set a directory end with close_logs, so every channel is the shared
 * null stream again before the next test runs. The last test covers listener ids, call order and a
 * listener that throws.
 */
#include "base/log.h"

#include "base/membuffer.h"
#include "base/parsebuffer.h"
#include "base/textio.h"

#include "logcapture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace vek {
namespace {

using Lines = std::vector<std::pair<std::string, std::string>>;

// Records what the hub publishes while it lives.
struct Recorder {
    // The listener keeps a pointer to this Recorder, so published lines land here until the
    // destructor removes the listener by its id.
    Recorder()
    {
        id = ConsoleHub::add_listener([this](const std::string& channel, const std::string& line) {
            lines.emplace_back(channel, line);
        });
    }
    ~Recorder() { ConsoleHub::remove_listener(id); }
    int id;
    Lines lines;
};

// With no log directory set, every channel and the error channel are one shared stream that
// publishes nothing, not even an assertion report.
TEST(Log, WithoutDirectoryEveryChannelIsTheNullStream)
{
    Recorder recorder;
    TStream& a = log_channel("application");
    TStream& b = log_channel("audio");
    EXPECT_EQ(&a, &b);
    EXPECT_EQ(&log_error(), &a);
    a << "discarded" << t_io::endl;
    report_assertion("engine/x", 3, "Unreachable point reached.");
    EXPECT_TRUE(recorder.lines.empty());
}

TEST(Log, ParseBufferPublishesCompletedLines)
{
    Recorder recorder;
    MemBuffer inner(9);
    debug::ParseBuffer parse(&inner, "error");
    parse.set_forward(true);
    // "ab" has no line end yet, so it stays pending. The next write completes "abc" at the first
    // CR LF and "d" at the second, and leaves "e" pending; the CR LF itself is never part of a
    // published line.
    parse.write("ab", 2);
    parse.write("c\r\nd\r\ne", 7);
    EXPECT_EQ(recorder.lines, (Lines{{"error", "abc"}, {"error", "d"}}));
    EXPECT_EQ(parse.pending(), "e");
    // With forwarding on, the inner buffer receives the raw bytes, line ends included.
    EXPECT_EQ(std::string(inner.data(), inner.size()), "abc\r\nd\r\ne");

    // Stepping back over a tab shortens the pending line; forward pads it.
    parse.write("  ", 2);
    // The pending text is "e" plus two spaces (3 characters). Going back 2 leaves "e", going
    // forward 2 pads it back out, and going back 4 (more than it holds) leaves it empty rather
    // than failing.
    parse.seek(-2, 2);
    EXPECT_EQ(parse.pending(), "e");
    parse.seek(2, 2);
    EXPECT_EQ(parse.pending(), "e  ");
    parse.seek(-4, 2);
    EXPECT_EQ(parse.pending(), "");
}

TEST(Log, AssertionReportLayout)
{
    // The report's layout as written on a channel, seen through a forwarding buffer.
    Recorder recorder;
    StringBuffer text;
    debug::ParseBuffer parse(&text, "error");
    parse.set_forward(true);
    TStream stream(&parse);
    // The expectations below show that t_io::tab is written as two spaces and t_io::endl as CR LF.
    stream << "m" << t_io::endl << t_io::tab << "File " << "a" << ", line " << 12 << "." << t_io::endl;
    EXPECT_EQ(text.text(), "m\r\n  File a, line 12.\r\n");
    EXPECT_EQ(recorder.lines, (Lines{{"error", "m"}, {"error", "  File a, line 12."}}));
}

TEST(Log, ChannelFilesInALogDirectory)
{
    testing::TempDir folder;
    // False means existing log files in the folder are not kept.
    set_log_dir(folder.path(), false);
    {
        Recorder recorder;
        // Writes the message, then an indented "File ..., line ..." line on the error channel, as
        // in the layout test above.
        report_assertion("a", 12, "m");
        log_channel("audio") << "not on the error channel" << t_io::endl;
        EXPECT_EQ(recorder.lines,
                  (Lines{{"error", "m"}, {"error", "  File a, line 12."}, {"audio", "not on the error channel"}}));
        // With a directory set, each name gets its own stream, and the same name gives back the
        // same stream.
        EXPECT_NE(&log_channel("audio"), &log_error());
        EXPECT_EQ(&log_channel("audio"), &log_channel("audio"));
    }
    close_logs();
    // Closing wrote the last lines; without a directory every channel is the null stream again.
    EXPECT_EQ(&log_channel("audio"), &log_error());
    const std::string error_log = testing::read_all(folder / "error.log");
    // The error log opens with a "Log started " header and a blank line before the first line
    // written, and close_logs appends a "Log stopped " line.
    EXPECT_EQ(error_log.find("Log started "), 0u);
    EXPECT_NE(error_log.find("\r\n\r\nm\r\n  File a, line 12.\r\n"), std::string::npos);
    EXPECT_NE(error_log.find("\r\nLog stopped "), std::string::npos);
    EXPECT_NE(testing::read_all(folder / "audio.log").find("not on the error channel"), std::string::npos);
}

TEST(Log, SetLogDirRemovesOldLogsUnlessKept)
{
    testing::TempDir folder;
    folder.put("old.log", "x");
    folder.put("notes.txt", "y");
    // True keeps the old log; the call with false below leaves "old.log" reading back empty but
    // does not touch the non-log file.
    set_log_dir(folder.path(), true);
    EXPECT_EQ(testing::read_all(folder / "old.log"), "x");
    set_log_dir(folder.path(), false);
    EXPECT_EQ(testing::read_all(folder / "old.log"), "");
    EXPECT_EQ(testing::read_all(folder / "notes.txt"), "y");
    close_logs();
}

TEST(Log, TheFolderIsUsedAsGiven)
{
    testing::TempDir folder;
    // The path has a space, two new levels and a trailing slash. The folders are created under
    // exactly this name, and no lowercased copy appears.
    const std::string logs = folder / "My Logs/Today/";
    EXPECT_TRUE(set_log_dir(logs, false));
    log_error() << "kept" << t_io::endl;
    close_logs();
    EXPECT_NE(testing::read_all(logs + "error.log").find("kept"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(folder / "my logs"));
}

TEST(Log, AFolderThatCannotBeWrittenLeavesTheLogsOff)
{
    testing::TempDir folder;
    folder.put("taken", "a file where a folder would be");
    // The first path cannot be created, and the second runs through a regular file. In both cases
    // set_log_dir returns false and logging stays off.
    for (const std::string& directory : {std::string("/proc/vek-logs/"), folder / "taken/logs/"}) {
        EXPECT_FALSE(set_log_dir(directory, false)) << directory;
        // Every channel is the shared null stream, which takes anything.
        EXPECT_EQ(&log_channel("audio"), &log_error()) << directory;
        EXPECT_NO_THROW(log_error() << "dropped" << t_io::endl) << directory;
    }
    close_logs();
}

TEST(ConsoleHub, IdsAndOrder)
{
    std::vector<int> calls;
    int ids[3];
    for (int i = 0; i < 3; ++i)
        ids[i] = ConsoleHub::add_listener([&calls, i](const std::string&, const std::string&) { calls.push_back(i); });
    // Ids are handed out consecutively.
    EXPECT_EQ(ids[1], ids[0] + 1);
    EXPECT_EQ(ids[2], ids[0] + 2);
    ConsoleHub::remove_listener(ids[1]);
    // Listeners run in the order they were added, and a removed one is skipped.
    ConsoleHub::broadcast("out", "x");
    EXPECT_EQ(calls, (std::vector<int>{0, 2}));

    // A throwing listener stops the broadcast and reaches the publisher.
    const int thrower = ConsoleHub::add_listener([](const std::string&, const std::string&) { throw 7; });
    const int late = ConsoleHub::add_listener([&calls](const std::string&, const std::string&) { calls.push_back(9); });
    calls.clear();
    // The int thrown escapes broadcast, and the listener added after the thrower is never reached,
    // so 9 is absent.
    EXPECT_THROW(ConsoleHub::broadcast("out", "y"), int);
    EXPECT_EQ(calls, (std::vector<int>{0, 2}));
    for (int id : {ids[0], ids[2], thrower, late})
        ConsoleHub::remove_listener(id);
}

} // namespace
} // namespace vek
