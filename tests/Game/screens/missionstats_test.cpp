// The mission statistics: the file's text to the byte, its summaries and
// their number formats, the records read back and appended, the reader's
// errors, and the file kept whole: a damaged one moved aside, a write that
// fails reported with the old file left.
#include "missionstatstest.h"

#include "base/exceptions.h"
#include "base/stringtstream.h"

#include "../../engine/base/logcapture.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

namespace vek {
namespace {

using testing::read_all;

// Returns the writer's whole text for the statistics. The text tests compare it byte for byte,
// including the CR LF line ends and the missing final line end.
std::string written(const MissionStats& stats)
{
    return testing::stats_text(stats);
}

// Takes the statistics by value, so the records read are appended to a copy of what the caller
// passed and the caller's map stays as it was. A read error leaves as the reader's exception.
MissionStats read_text(const std::string& text, MissionStats stats = MissionStats())
{
    StringTStream stream(text.c_str());
    read_mission_stats(stream, stats);
    return stats;
}

// The lines joined by CR LF, without one after the last.
std::string lines(const std::vector<std::string>& all)
{
    // For example {"a", "", "b"} gives "a\r\n\r\nb": an empty entry stands for a blank line, and
    // the writer's text likewise ends without a line end.
    std::string text;
    for (std::size_t i = 0; i < all.size(); ++i)
        text += (i ? "\r\n" : "") + all[i];
    return text;
}

// The 49 slashes of the line that sets the totals apart from the missions, as spelled out in full
// in the first text test.
const std::string k_slashes(49, '/');

// Three missions, written out of order: a fail of 2, both kinds, negative
// values whose averages truncate toward zero.
MissionStats three_missions()
{
    MissionStats stats;
    // By the written lines, each record is a result, a time in milliseconds, ingame gold, a bonus
    // and a kind. The text puts the kind first, and the bonus goes to the relaxed or the normal
    // average by the kind. Mission 7 traced: times of 30, 61 and 1 s sum to 92, averaging 30; gold
    // 10 - 5 + 0 = 5 averages 1; relaxed bonuses 150 and 0 average 75.
    stats[7] = {MissionRecord{0, 30999, 10, 150, GameKind::relaxed},
                MissionRecord{2, 61000, -5, 0, GameKind::relaxed},
                MissionRecord{1, 1000, 0, 0, GameKind::normal}};
    // Mission 3 is inserted after mission 7 yet written first, so the text lists the missions by
    // rising id.
    stats[3] = {MissionRecord{0, 5000, 7, 2, GameKind::normal}};
    stats[9] = {MissionRecord{1, -1500, -5, 0, GameKind::relaxed},
                MissionRecord{1, 0, -6, 0, GameKind::relaxed}};
    return stats;
}

// One normal win of 65500 ms: the time shows as 65 s, truncated. The pair after each count splits
// it as (relaxed, normal), so the win shows as (0, 1). The relaxed bonus has no record, so it
// shows a dash in the mission but 0 in the totals.
TEST(MissionStatsText, OneWonNormalGameGivesTheTwentyFiveLines)
{
    MissionStats stats;
    stats[101].push_back(MissionRecord{0, 65500, 120, 33, GameKind::normal});
    const std::string expected = "// Missions statistics:\r\n"
                                 "// Version\r\n"
                                 "0\r\n"
                                 "\r\n"
                                 "101\r\n"
                                 "{\r\n"
                                 "normal 0 65500 120 33\r\n"
                                 "// Wins: 1 (0, 1)\r\n"
                                 "// Fails: 0 (0, 0)\r\n"
                                 "// Average time: 65 (65 ... 65)\r\n"
                                 "// Average ingame gold: 120 (120 ... 120)\r\n"
                                 "// Average relaxed bonus: -\r\n"
                                 "// Average normal bonus: 33 (33 ... 33)\r\n"
                                 "}\r\n"
                                 "\r\n"
                                 "\r\n"
                                 "\r\n"
                                 "/////////////////////////////////////////////////\r\n"
                                 "// Missions: 1\r\n"
                                 "// Total wins: 1 (0, 1)\r\n"
                                 "// Total fails: 0 (0, 0)\r\n"
                                 "// Total time: 65\r\n"
                                 "// Total ingame gold: 120\r\n"
                                 "// Total relaxed bonus: 0\r\n"
                                 "// Total normal bonus: 33";
    EXPECT_EQ(written(stats), expected);
}

TEST(MissionStatsText, SummariesOfSeveralMissionsAndOfNone)
{
    // Each case pairs statistics with the writer's exact text. With no mission, the version is
    // still followed by three blank lines before the slashes. A mission whose list is empty still
    // gets its braces and dashed averages, and it counts in the missions total while adding
    // nothing to the sums.
    struct Case {
        const char* label;
        MissionStats stats;
        std::string text;
    } cases[] = {
        {"no mission",
         {},
         lines({"// Missions statistics:", "// Version", "0", "", "", "", k_slashes, "// Missions: 0",
                "// Total wins: 0 (0, 0)", "// Total fails: 0 (0, 0)", "// Total time: 0",
                "// Total ingame gold: 0", "// Total relaxed bonus: 0", "// Total normal bonus: 0"})},
        {"three missions",
         three_missions(),
         lines({"// Missions statistics:",
                "// Version",
                "0",
                "",
                "3",
                "{",
                "normal 0 5000 7 2",
                "// Wins: 1 (0, 1)",
                "// Fails: 0 (0, 0)",
                "// Average time: 5 (5 ... 5)",
                "// Average ingame gold: 7 (7 ... 7)",
                "// Average relaxed bonus: -",
                "// Average normal bonus: 2 (2 ... 2)",
                "}",
                "",
                "7",
                "{",
                "relaxed 0 30999 10 150",
                "relaxed 2 61000 -5 0",
                "normal 1 1000 0 0",
                // A fail of 2 counts as a fail; 30.999 s counts as 30.
                "// Wins: 1 (1, 0)",
                "// Fails: 2 (1, 1)",
                "// Average time: 30 (1 ... 61)",
                "// Average ingame gold: 1 (-5 ... 10)",
                "// Average relaxed bonus: 75 (0 ... 150)",
                "// Average normal bonus: 0 (0 ... 0)",
                "}",
                "",
                "9",
                "{",
                "relaxed 1 -1500 -5 0",
                "relaxed 1 0 -6 0",
                "// Wins: 0 (0, 0)",
                "// Fails: 2 (2, 0)",
                // -1.5 s counts as -1; -1 / 2 and -11 / 2 truncate toward 0.
                "// Average time: 0 (-1 ... 0)",
                "// Average ingame gold: -5 (-6 ... -5)",
                "// Average relaxed bonus: 0 (0 ... 0)",
                "// Average normal bonus: -",
                "}",
                "",
                "",
                "",
                k_slashes,
                "// Missions: 3",
                "// Total wins: 2 (1, 1)",
                "// Total fails: 4 (3, 1)",
                // The per-mission averages added up.
                "// Total time: 35",
                "// Total ingame gold: 3",
                "// Total relaxed bonus: 75",
                "// Total normal bonus: 2"})},
        {"a mission without records",
         {{5, {}}},
         lines({"// Missions statistics:", "// Version", "0", "", "5", "{", "// Wins: 0 (0, 0)",
                "// Fails: 0 (0, 0)", "// Average time: -", "// Average ingame gold: -",
                "// Average relaxed bonus: -", "// Average normal bonus: -", "}", "", "", "", k_slashes,
                "// Missions: 1", "// Total wins: 0 (0, 0)", "// Total fails: 0 (0, 0)", "// Total time: 0",
                "// Total ingame gold: 0", "// Total relaxed bonus: 0", "// Total normal bonus: 0"})},
    };
    // Totals of the three-mission case: wins come from mission 3 (normal) and mission 7 (relaxed),
    // giving 2 (1, 1). Fails are mission 7's relaxed and normal ones plus mission 9's two relaxed
    // ones, giving 4 (3, 1). A dash adds 0, as the normal bonus total 2 + 0 = 2 shows.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(written(c.stats), c.text);
    }
}

// write_stat_pair prints the sum of its two parts, then the parts: 3 and 4 give "7 (3, 4)".
// write_stat_range prints sum / count with the minimum and maximum, or a dash whenever count is
// zero or below, whatever the sum.
TEST(MissionStatsText, PairsAndRanges)
{
    const auto pair = [](std::int64_t a, std::int64_t b) {
        StringTStream stream;
        write_stat_pair(stream, a, b);
        return stream.str();
    };
    const auto range = [](std::int64_t sum, int min, int max, int count) {
        StringTStream stream;
        write_stat_range(stream, sum, min, max, count);
        return stream.str();
    };
    EXPECT_EQ(pair(3, 4), "7 (3, 4)");
    EXPECT_EQ(pair(0, 0), "0 (0, 0)");

    // 7 / 2 gives 3 and -7 / 2 gives -3, so the quotient truncates toward zero, not down. The
    // large sum, 3 * 2147483647 = 6442450941, needs 64 bits, yet it divides back to 2147483647.
    struct Case {
        const char* label;
        std::int64_t sum;
        int min;
        int max;
        int count;
        const char* text;
    } cases[] = {
        {"no value", 99, 1, 2, 0, "-"},
        {"below one", 99, 1, 2, -1, "-"},
        {"truncated", 7, 1, 4, 2, "3 (1 ... 4)"},
        {"negative, toward zero", -7, -6, -1, 2, "-3 (-6 ... -1)"},
        // Sums beyond an int still average to one.
        {"large sum", 3LL * 2147483647, 2147483647, 2147483647, 3, "2147483647 (2147483647 ... 2147483647)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(range(c.sum, c.min, c.max, c.count), c.text);
    }
}

TEST(MissionStatsText, RangesStartOneAboveTheLowestInt)
{
    // The greatest starts at -2147483647, so a lone lowest int leaves it there.
    MissionStats stats;
    // -2147483647 - 1 is the lowest int. The literal 2147483648 does not fit an int, so writing
    // -2147483648 directly would give a wider type.
    stats[1] = {MissionRecord{0, 0, -2147483647 - 1, 0, GameKind::normal}};
    EXPECT_NE(written(stats).find("// Average ingame gold: -2147483648 (-2147483648 ... -2147483647)\r\n"),
              std::string::npos)
        << written(stats);
}

// Round trip for no mission, the three missions and a mission with an empty list. The reader skips
// the summary comment lines and keeps an id whose braces hold no record, so the maps compare
// equal.
TEST(MissionStatsRead, TheWrittenTextReadsBackEqual)
{
    for (const MissionStats& stats : {MissionStats(), three_missions(), MissionStats{{5, {}}}}) {
        const std::string text = written(stats);
        SCOPED_TRACE(text);
        EXPECT_EQ(read_text(text), stats);
    }
}

// Reading adds to the statistics given. Tokens may be split by spaces as well as by CR LF; the
// first token is the version, then each id is followed by an opening token, records of a kind and
// four numbers, and a closing brace. Records go after those already under the id, and an id met
// again continues the same list. A text holding only the version adds nothing.
TEST(MissionStatsRead, RecordsAreAppended)
{
    struct Case {
        const char* label;
        MissionStats before;
        std::string text;
        MissionStats after;
    } cases[] = {
        {"to those there",
         {{4, {MissionRecord{0, 1, 2, 3, GameKind::normal}}}},
         "0 4 { relaxed 1 10 20 30 } 2 { normal 0 0 0 0 }",
         {{2, {MissionRecord{0, 0, 0, 0, GameKind::normal}}},
          {4,
           {MissionRecord{0, 1, 2, 3, GameKind::normal},
            MissionRecord{1, 10, 20, 30, GameKind::relaxed}}}}},
        {"an id listed twice into one list",
         {},
         "0\r\n8 { normal 0 1 1 1 }\r\n8 { relaxed 5 2 2 2 }",
         {{8, {MissionRecord{0, 1, 1, 1, GameKind::normal}, MissionRecord{5, 2, 2, 2, GameKind::relaxed}}}}},
        {"edited by hand: comments anywhere, any version, any opening token",
         {},
         "// mine\r\n17 6 ( // opens\r\n normal // kind\r\n 0 100 -3 0\r\n}",
         {{6, {MissionRecord{0, 100, -3, 0, GameKind::normal}}}}},
        {"only the version", {}, "0", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(read_text(c.text, c.before), c.after);
    }
}

// Each text must raise an Exception whose message contains the expected words. An empty text fails
// before the version, texts cut at any point report the end of the file, and the kind is matched
// by exact, case-sensitive spelling.
TEST(MissionStatsRead, TextsThatDoNotReadRaiseTheirErrors)
{
    struct Case {
        const char* label;
        std::string text;
        const char* error;
    } cases[] = {
        {"empty", "", "unexcepted end of file reached"},
        {"cut after the id", "0 101", "unexcepted end of file reached"},
        {"cut in a record", "0 101 { normal 0 65500", "unexcepted end of file reached"},
        {"without its closing brace", "0 101 { normal 0 65500 120 33", "unexcepted end of file reached"},
        {"an unknown kind", "0 101 { hard 0 65500 120 33 }", "value interpretation \"hard\" not found"},
        {"a kind in upper case", "0 101 { NORMAL 0 65500 120 33 }", "value interpretation \"NORMAL\" not found"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        try {
            read_text(c.text);
            // Reached only when the read returned normally, which every case here forbids.
            ADD_FAILURE() << "read without an error";
        } catch (const Exception& e) {
            EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos) << e.what();
        }
    }
}

// Each test gets its own temporary folder. m_path is declared after m_folder, so the folder exists
// when the path is built from it.
class MissionStatsFileTest : public ::testing::Test {
protected:
    std::vector<std::string> names() const { return testing::file_names(m_folder); }

    testing::TempDir m_folder;
    const std::string m_path = m_folder / "stats.txt";
};

TEST_F(MissionStatsFileTest, SavedAndLoadedBack)
{
    std::string error;
    // save_mission_stats returns false and fills error on a failure, so the error text is shown if
    // the assertion fails.
    ASSERT_TRUE(save_mission_stats(m_path, three_missions(), error)) << error;
    EXPECT_EQ(read_all(m_path), written(three_missions()));
    // Only the owner may read a new file; no temporary stays.
    struct stat info {};
    ASSERT_EQ(::stat(m_path.c_str(), &info), 0);
    // Masking with 0777 keeps only the permission bits of st_mode; 0600 is read and write for the
    // owner alone.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(names(), std::vector<std::string>{"stats.txt"});

    MissionStats stats;
    // An empty string means the file was read and nothing was moved aside.
    EXPECT_EQ(load_mission_stats(m_path, stats), "");
    EXPECT_EQ(stats, three_missions());
}

// A missing file is not an error: the load returns an empty string, adds nothing and creates no
// file in the folder.
TEST_F(MissionStatsFileTest, AMissingFileLeavesTheStatisticsAsTheyWere)
{
    MissionStats stats{{1, {MissionRecord{0, 0, 0, 0, GameKind::relaxed}}}};
    const MissionStats before = stats;
    EXPECT_EQ(load_mission_stats(m_path, stats), "");
    EXPECT_EQ(stats, before);
    EXPECT_TRUE(names().empty());
}

// Three files that do not read: a record cut short, an unknown kind, and an empty file. Each load
// leaves the statistics empty and returns the path the file was moved to, which starts with
// "stats.txt.broken-" and holds the same bytes. The load also removes stats.txt and logs a last
// line naming that path.
TEST_F(MissionStatsFileTest, AFileThatDoesNotReadIsKeptAsideAndTheNextWriteStartsAfresh)
{
    const std::string damaged = "0\r\n101\r\n{\r\nnormal 0 65500 120 33\r\nnormal 1 7";
    const std::string hand_edited = "0 12 { expert 0 1 1 1 }";
    int moved = 0;
    for (const std::string& bytes : {damaged, hand_edited, std::string()}) {
        SCOPED_TRACE(bytes);
        m_folder.put("stats.txt", bytes);
        testing::LogCapture log;
        MissionStats stats;
        const std::string aside = load_mission_stats(m_path, stats);
        EXPECT_TRUE(stats.empty());
        ASSERT_FALSE(aside.empty());
        ++moved;
        // Never over one moved before in the same second.
        EXPECT_EQ(names().size(), static_cast<std::size_t>(moved));
        // rfind with a start of 0 can only match at position 0, so a result of 0 is a prefix test.
        EXPECT_EQ(std::filesystem::path(aside).filename().string().rfind("stats.txt.broken-", 0), 0u) << aside;
        EXPECT_EQ(read_all(aside), bytes);
        EXPECT_FALSE(std::filesystem::exists(m_path));
        ASSERT_FALSE(log.lines().empty());
        EXPECT_NE(log.lines().back().find(aside), std::string::npos) << log.lines().back();
    }
    // What the game then writes holds its own record, beside the kept ones.
    const MissionStats next{{101, {MissionRecord{1, 2000, 0, 0, GameKind::normal}}}};
    std::string error;
    ASSERT_TRUE(save_mission_stats(m_path, next, error)) << error;
    EXPECT_EQ(read_all(m_path), written(next));
    // The three files set aside plus the new stats.txt make four names.
    EXPECT_EQ(names().size(), static_cast<std::size_t>(moved + 1));
}

// A directory named like the temporary makes the save fail before the real file is touched. The
// save returns false, its error names the temporary, the old bytes stay, and the log's last line
// says "cannot write" with the path.
TEST_F(MissionStatsFileTest, AWriteThatFailsIsReportedAndKeepsTheOldFile)
{
    const std::string old = written(three_missions());
    m_folder.put("stats.txt", old);
    // The temporary cannot be made where a folder of its name stands.
    m_folder.make_folder("stats.txt.temp");
    testing::LogCapture log;
    std::string error;
    EXPECT_FALSE(save_mission_stats(m_path, MissionStats{{1, {}}}, error));
    EXPECT_NE(error.find("stats.txt.temp"), std::string::npos) << error;
    EXPECT_EQ(read_all(m_path), old);
    ASSERT_FALSE(log.lines().empty());
    EXPECT_NE(log.lines().back().find("cannot write " + m_path), std::string::npos) << log.lines().back();
}

} // namespace
} // namespace vek
