// What the tests of the mission statistics share: the text the writer makes
// of them, and the names in a folder.
#pragma once

#include "Game/screens/missionstats.h"

#include "base/stringtstream.h"

#include "../../engine/base/tempdir.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace vek {
namespace testing {

inline std::string stats_text(const MissionStats& stats)
{
    StringTStream stream;
    write_mission_stats(stream, stats);
    return stream.str();
}

// Sorted.
inline std::vector<std::string> file_names(const TempDir& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace testing
} // namespace vek
