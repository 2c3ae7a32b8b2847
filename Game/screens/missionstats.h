// The designers' record of finished match-3 games: one line per game,
// grouped by mission in "stats.txt" in the personal folder, with comment
// lines that sum up each mission and all of them. Kept only in builds with
// the mission statistics switch on.
#pragma once

#include "Game/data/gametypes.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace vek {

class TStream;

// One finished game.
struct MissionRecord {
    // 0 for a win; any other value counts as a fail.
    int fail = 0;
    // The field's elapsed mission time at the end, in ms.
    int time = 0;
    // Gold gained during the game, the time bonus not included.
    int gold = 0;
    // Gold paid for the time left.
    int bonus = 0;
    GameKind kind = GameKind::normal;

    bool operator==(const MissionRecord& other) const
    {
        return fail == other.fail && time == other.time && gold == other.gold && bonus == other.bonus &&
               kind == other.kind;
    }
    bool operator!=(const MissionRecord& other) const { return !(*this == other); }
};

// The records of each mission id, oldest first.
using MissionStats = std::map<int, std::vector<MissionRecord>>;

// Appends the text's records to the statistics. Raises the stream's errors
// on a text cut short and the enumeration's on an unknown kind.
void read_mission_stats(TStream& stream, MissionStats& stats);
// The whole file: the records and their summaries.
void write_mission_stats(TStream& stream, const MissionStats& stats);
// "7 (3, 4)": the sum, then the relaxed and the normal value.
void write_stat_pair(TStream& stream, std::int64_t relaxed, std::int64_t normal);
// "average (min ... max)", or "-" without any value.
void write_stat_range(TStream& stream, std::int64_t sum, int min, int max, int count);

// "stats.txt" in the personal folder.
std::string mission_stats_path();

// Appends the file's records when the file exists. A file that does not read
// whole leaves the statistics empty and is renamed to
// "<path>.broken-<date-time>", so that the next write does not drop the
// records it holds; the new name is returned (empty when none was moved).
std::string load_mission_stats(const std::string& path, MissionStats& stats);
// Writes the whole statistics through a temporary beside the file and a
// rename, so that a write cut short leaves the old file. False, with the
// reason logged and in `error`, when it could not.
bool save_mission_stats(const std::string& path, const MissionStats& stats, std::string& error);

} // namespace vek
