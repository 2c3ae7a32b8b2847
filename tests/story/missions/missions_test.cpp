// The shipped maps played to a win on the match-3 screen by the mission
// bot, through the window's pointer, at both game kinds: every fight, every
// trail and a fixed sample of the others, each by a new player given what
// the story has given by its mission.
#include "missionrig.h"

#include "tools/mapbake/mapboard.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <ostream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace vek {
namespace testing {
namespace {

// Normal missions played, of those the records hold.
constexpr int k_normal_sample = 5;
constexpr unsigned k_sample_seed = 88;
// Far more moves than the bake's games take: a bot that keeps moving
// without winning is caught before the mission's own end.
constexpr int k_move_bound = 600;
// As the bake tries seeds, a player may lose a tight board and win the next
// one; the game's own retry gives the new board.
constexpr int k_retries = 2;

std::vector<mapbake::MapSpec> shipped_specs()
{
    std::ifstream file(QUORVALE_MAP_RECORDS, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return mapbake::read_specs(text.str(), QUORVALE_MAP_RECORDS);
}

const char* rules_name(GameRules rules)
{
    switch (rules) {
    case GameRules::fight:
        return "fight";
    case GameRules::trail:
        return "trail";
    default:
        return "normal";
    }
}

struct MissionCase {
    mapbake::MapSpec spec;
    GameKind kind = GameKind::normal;
};

// Every fight and trail, and the sample of the rest, each at both kinds.
std::vector<MissionCase> mission_cases()
{
    std::vector<mapbake::MapSpec> normal;
    std::vector<mapbake::MapSpec> chosen;
    for (mapbake::MapSpec& spec : shipped_specs())
        (spec.rules == GameRules::normal ? normal : chosen).push_back(std::move(spec));
    std::mt19937 random(k_sample_seed);
    std::shuffle(normal.begin(), normal.end(), random);
    normal.resize(std::min<std::size_t>(normal.size(), k_normal_sample));
    chosen.insert(chosen.end(), normal.begin(), normal.end());
    std::vector<MissionCase> cases;
    for (const mapbake::MapSpec& spec : chosen)
        for (const GameKind kind : {GameKind::relaxed, GameKind::normal})
            cases.push_back({spec, kind});
    return cases;
}

void PrintTo(const MissionCase& mission, std::ostream* out)
{
    *out << "m" << mission.spec.id << " " << rules_name(mission.spec.rules) << " "
         << (mission.kind == GameKind::relaxed ? "relaxed" : "normal");
}

std::string case_name(const ::testing::TestParamInfo<MissionCase>& info)
{
    return "m" + std::to_string(info.param.spec.id) + "_" + rules_name(info.param.spec.rules) + "_" +
           (info.param.kind == GameKind::relaxed ? "relaxed" : "normal");
}

class ShippedMission : public ::testing::TestWithParam<MissionCase> {
protected:
    MissionRig rig;
};

TEST_P(ShippedMission, IsWonByTheBotThroughThePointer)
{
    const MissionCase& mission = GetParam();
    // The boards' random fill, the same at every run.
    std::srand(1);
    rig.new_player(mission.kind, mission.spec.tokens, mission.spec.powerups);
    const int gold = rig.player().m_gold;
    rig.open(mission.spec.id);
    ASSERT_NE(rig.frame(), nullptr);
    ASSERT_NE(rig.frame()->field_ptr(), nullptr) << "map " << mission.spec.id << " did not load";
    ASSERT_EQ(rig.frame()->field_ptr()->rules(), mission.spec.rules);

    MissionBotHost host = rig.host();
    host.retries = k_retries;
    const MissionPlay play = play_mission(host, k_move_bound);
    EXPECT_TRUE(play.won) << play.failure;
    EXPECT_EQ(play.failure, "");
    EXPECT_GT(play.moves, 0);
    // The screen has closed, the game recorded and paid.
    EXPECT_EQ(rig.game().frame_manager().top(), nullptr);
    EXPECT_EQ(rig.frame()->result, Field::k_state_win);
    if (mission.spec.rules != GameRules::fight) {
        EXPECT_GT(rig.player().m_gold, gold);
    }
    std::printf("m%d %s %s: %d moves, %d ticks, %d retries, gold %d\n", mission.spec.id,
                rules_name(mission.spec.rules), mission.kind == GameKind::relaxed ? "relaxed" : "normal", play.moves,
                play.ticks, play.restarts, rig.player().m_gold - gold);
}

INSTANTIATE_TEST_SUITE_P(Shipped, ShippedMission, ::testing::ValuesIn(mission_cases()), case_name);

// The table above is what the records hold: an empty or one-sided list
// would pass without playing what matters.
TEST(ShippedMissionList, HoldsFightsTrailsAndTheSampleAtBothKinds)
{
    int fights = 0, trails = 0, normal = 0;
    for (const MissionCase& mission : mission_cases())
        (mission.spec.rules == GameRules::fight   ? fights
         : mission.spec.rules == GameRules::trail ? trails
                                                  : normal) += 1;
    EXPECT_GT(fights, 0);
    EXPECT_GT(trails, 0);
    EXPECT_EQ(normal, 2 * k_normal_sample);
}

} // namespace
} // namespace testing
} // namespace vek
