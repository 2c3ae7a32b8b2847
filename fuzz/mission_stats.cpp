// The mission statistics file ("stats.txt") read from any bytes.
//
// Checks beside the sanitizers: statistics that read without an error write
// a text that reads back to the same statistics, and that text is the
// writer's own again when written a second time.
#include "fuzz.h"

#include "Game/screens/missionstats.h"

#include "base/membuffer.h"
#include "base/stringtstream.h"

#include <string>

namespace vek {
namespace fuzz {

namespace {

std::string written(const MissionStats& stats)
{
    StringTStream stream;
    write_mission_stats(stream, stats);
    return stream.str();
}

MissionStats read_back(const std::string& text)
{
    MissionStats stats;
    expect_no_error("the written statistics read back", [&] {
        StringTStream stream(text.c_str());
        read_mission_stats(stream, stats);
    });
    return stats;
}


} // namespace

void run(const std::uint8_t* data, std::size_t size)
{
    MemBuffer buffer(Buffer::READ, reinterpret_cast<const char*>(data), static_cast<int>(size));
    MissionStats stats;
    {
        TStream stream(&buffer);
        read_mission_stats(stream, stats);
    }
    const std::string text = written(stats);
    const MissionStats again = read_back(text);
    VEK_FUZZ_CHECK(again == stats);
    VEK_FUZZ_CHECK(written(again) == text);
}

void write_seeds(Seeds& seeds)
{
    seeds.add("empty_stats", written(MissionStats()));
    seeds.add("one_win", written({{101, {MissionRecord{0, 65500, 120, 33, GameKind::normal}}}}));
    MissionStats several;
    several[3] = {MissionRecord{0, 5000, 7, 2, GameKind::normal}};
    several[7] = {MissionRecord{0, 30999, 10, 150, GameKind::relaxed},
                  MissionRecord{2, 61000, -5, 0, GameKind::relaxed}, MissionRecord{1, 1000, 0, 0, GameKind::normal}};
    several[-4] = {};
    seeds.add("several", written(several));
    const int least = -2147483647 - 1;
    const int most = 2147483647;
    seeds.add("extremes", written({{least, {MissionRecord{least, least, least, least, GameKind::relaxed},
                                            MissionRecord{most, most, most, most, GameKind::normal}}}}));
    // Edited by hand: records only, an id twice, comments between tokens.
    seeds.add("by_hand", "0 8 { normal 0 1 1 1 } // note\r\n8 ( relaxed /* old */ 5 2 2 2 }");
}

} // namespace fuzz
} // namespace vek
