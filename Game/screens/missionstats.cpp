/*
 * Reads and writes the mission statistics text file. Each mission id gets a brace block holding
 * one line per record (kind, fail, time, gold, bonus), followed by comment lines that summarise
 * the block, and the file ends with totals. Loading merges the parsed records into the given map,
 * appending to any already there; a file that fails to parse is set aside instead. Saving formats
 * the whole map as text and then replaces the file in one call.
 */
#include "Game/screens/missionstats.h"

#include "Game/profile/setaside.h"

#include "base/filebuffer.h"
#include "base/filepath.h"
#include "base/files.h"
#include "base/log.h"
#include "base/stringtstream.h"
#include "base/textio.h"

#include <algorithm>
#include <exception>

namespace vek {

namespace {

// Written into every file, but the reader skips over it.
constexpr int k_missionstats_version = 0;
// The largest int, so the first value added always becomes the minimum.
constexpr int k_range_min_start = 2147483647;
// One above the lowest int: the summaries have always started from here.
constexpr int k_range_max_start = -2147483647;
constexpr const char* k_file_name = "stats.txt";

// Sum, least, greatest and count of the values added.
struct Range {
    void add(int value)
    {
        sum += value;
        min = std::min(min, value);
        max = std::max(max, value);
        ++count;
    }
    // 0 without values.
    std::int64_t average() const { return count < 1 ? 0 : sum / count; }
    void write(TStream& stream) const { write_stat_range(stream, sum, min, max, count); }

    std::int64_t sum = 0;
    int min = k_range_min_start;
    int max = k_range_max_start;
    int count = 0;
};

// Wins and fails by kind.
struct Tally {
    void add(const MissionRecord& record)
    {
        // Index 0 is relaxed, and index 1 counts every other kind.
        const int kind = record.kind == GameKind::relaxed ? 0 : 1;
        // A fail value of 0 is a win; any other value is a fail.
        if (record.fail == 0)
            ++wins[kind];
        else
            ++fails[kind];
    }
    void add(const Tally& other)
    {
        for (int kind = 0; kind < 2; ++kind) {
            wins[kind] += other.wins[kind];
            fails[kind] += other.fails[kind];
        }
    }

    std::int64_t wins[2] = {0, 0};
    std::int64_t fails[2] = {0, 0};
};

void write_number(TStream& stream, std::int64_t value)
{
    stream.write_cstr(std::to_string(value).c_str());
}

void end_line(TStream& stream)
{
    stream.write_manip(t_io::endl);
}

void write_line(TStream& stream, const char* text)
{
    stream.write_cstr(text);
    end_line(stream);
}

// The summary lines: the label, the value, the line's end.
void pair_line(TStream& stream, const char* label, const std::int64_t (&by_kind)[2])
{
    stream.write_cstr(label);
    write_stat_pair(stream, by_kind[0], by_kind[1]);
    end_line(stream);
}

void range_line(TStream& stream, const char* label, const Range& range)
{
    stream.write_cstr(label);
    range.write(stream);
    end_line(stream);
}

void number_line(TStream& stream, const char* label, std::int64_t value)
{
    stream.write_cstr(label);
    write_number(stream, value);
    end_line(stream);
}

} // namespace

void read_mission_stats(TStream& stream, MissionStats& stats)
{
    stream.read_token(); // the version: there has only been one
    while (!stream.eof()) {
        const int id = stream.read_int();
        stream.read_token(); // "{"
        // A duplicate id in the file appends to the records already read for it.
        std::vector<MissionRecord>& records = stats[id];
        // Records are read until a closing brace is the next token.
        while (!stream.peek_is("}")) {
            MissionRecord record;
            stream >> record.kind;
            record.fail = stream.read_int();
            record.time = stream.read_int();
            record.gold = stream.read_int();
            record.bonus = stream.read_int();
            records.push_back(record);
        }
        stream.read_token(); // "}"
    }
}

void write_stat_pair(TStream& stream, std::int64_t relaxed, std::int64_t normal)
{
    // Writes the total followed by the parts: 3 relaxed and 5 normal give "8 (3, 5)".
    write_number(stream, relaxed + normal);
    stream.write_cstr(" (");
    write_number(stream, relaxed);
    stream.write_cstr(", ");
    write_number(stream, normal);
    stream.write_cstr(")");
}

void write_stat_range(TStream& stream, std::int64_t sum, int min, int max, int count)
{
    // An empty range prints "-" instead of its unset limits.
    if (count < 1) {
        stream.write_cstr("-");
        return;
    }
    // Integer average: a sum of 7 over 2 values prints 3.
    write_number(stream, sum / count);
    stream.write_cstr(" (");
    write_number(stream, min);
    stream.write_cstr(" ... ");
    write_number(stream, max);
    stream.write_cstr(")");
}

void write_mission_stats(TStream& stream, const MissionStats& stats)
{
    write_line(stream, "// Missions statistics:");
    write_line(stream, "// Version");
    write_number(stream, k_missionstats_version);
    end_line(stream);
    end_line(stream);

    Tally total;
    std::int64_t total_time = 0;
    std::int64_t total_gold = 0;
    std::int64_t total_bonus[2] = {0, 0};
    for (const auto& [id, records] : stats) {
        write_number(stream, id);
        end_line(stream);
        write_line(stream, "{");
        Tally tally;
        Range time;
        Range gold;
        Range bonus[2];
        for (const MissionRecord& record : records) {
            stream << record.kind;
            for (int value : {record.fail, record.time, record.gold, record.bonus}) {
                stream.write_cstr(" ");
                write_number(stream, value);
            }
            end_line(stream);
            tally.add(record);
            // Times are stored in ms but summarised in whole seconds.
            time.add(record.time / 1000);
            gold.add(record.gold);
            bonus[record.kind == GameKind::relaxed ? 0 : 1].add(record.bonus);
        }
        pair_line(stream, "// Wins: ", tally.wins);
        pair_line(stream, "// Fails: ", tally.fails);
        range_line(stream, "// Average time: ", time);
        range_line(stream, "// Average ingame gold: ", gold);
        range_line(stream, "// Average relaxed bonus: ", bonus[0]);
        range_line(stream, "// Average normal bonus: ", bonus[1]);
        write_line(stream, "}");
        end_line(stream);

        total.add(tally);
        // The totals add up each mission's averages, not the individual records, and a mission
        // with no records of a kind adds 0.
        total_time += time.average();
        total_gold += gold.average();
        total_bonus[0] += bonus[0].average();
        total_bonus[1] += bonus[1].average();
    }

    end_line(stream);
    end_line(stream);
    write_line(stream, "/////////////////////////////////////////////////");
    number_line(stream, "// Missions: ", static_cast<std::int64_t>(stats.size()));
    pair_line(stream, "// Total wins: ", total.wins);
    pair_line(stream, "// Total fails: ", total.fails);
    number_line(stream, "// Total time: ", total_time);
    number_line(stream, "// Total ingame gold: ", total_gold);
    number_line(stream, "// Total relaxed bonus: ", total_bonus[0]);
    // The file ends without a line break.
    stream.write_cstr("// Total normal bonus: ");
    write_number(stream, total_bonus[1]);
}

std::string mission_stats_path()
{
    return api::personal_dir() + k_file_name;
}

std::string load_mission_stats(const std::string& path, MissionStats& stats)
{
    if (!api::file_exists(path))
        return std::string();
    // Records are merged only after the whole file parses, so a file that fails partway adds
    // nothing.
    MissionStats read;
    try {
        FileBuffer file(Buffer::READ, FilePath::verbatim(path));
        TStream stream(&file);
        read_mission_stats(stream, read);
    } catch (const std::exception& e) {
        // Left in place, the next write would replace every record in it
        // with this game's alone.
        log_error() << "mission statistics: " << path.c_str() << " does not read: " << e.what() << t_io::endl;
        return set_file_aside(path, "mission statistics");
    }
    // Records from the file are appended after any already held for the same id.
    for (auto& [id, records] : read) {
        std::vector<MissionRecord>& kept = stats[id];
        kept.insert(kept.end(), records.begin(), records.end());
    }
    // An empty string means the file was missing or was read and merged without error.
    return std::string();
}

bool save_mission_stats(const std::string& path, const MissionStats& stats, std::string& error)
{
    StringTStream stream;
    // The text is built in memory first, and the file is touched only by the single replace call.
    write_mission_stats(stream, stats);
    const std::string& text = stream.str();
    if (api::replace_file(path, text.data(), text.size(), error))
        return true;
    log_error() << "mission statistics: cannot write " << path.c_str() << ", " << error.c_str() << t_io::endl;
    return false;
}

} // namespace vek
