// The quest's operations on the current profile over the game data of
// tests/data/game/gamedata.sdt: visited rooms and the progress stage they
// give, mission prizes kept as tags, and what a new game marks.
#include "../gamedatafixture.h"

#include "Game/quest/quest.h"

#include "Game/data/gamedata.h"
#include "Game/profile/profile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <map>
#include <string>

namespace vek {
namespace {

// The game data and a current profile that has not started a game.
class QuestTest : public testing::GameDataFixture {
protected:
    QuestTest()
    {
        GameData::create();
        m_profile.activate();
    }

    Quest& quest() { return GameData::instance()->quest(); }

    Profile m_profile;
};

TEST_F(QuestTest, TheProgressStageIsTheHighestLevelAmongVisitedRooms)
{
    // The fixture's rooms: 2 at level 3, 6 at level 2 (its later record),
    // 3 and 5 at level 0; it has no room 8.
    const struct {
        const char* what;
        std::map<int, std::uint8_t> visited;
        int stage;
    } cases[] = {
        {"none visited", {}, 0},
        {"only level 0 rooms", {{3, 1}, {5, 1}}, 0},
        {"a later record's level", {{3, 1}, {6, 1}}, 2},
        {"the highest of several", {{2, 1}, {5, 1}, {6, 1}}, 3},
        {"an unset flag does not count", {{2, 0}, {6, 1}}, 2},
        {"a room the data lacks does not count", {{8, 1}, {99, 1}}, 0},
    };
    for (const auto& c : cases) {
        m_profile.m_visited = c.visited;
        EXPECT_EQ(quest().progress_stage(), c.stage) << c.what;
        EXPECT_EQ(m_profile.m_visited, c.visited) << c.what << ": the query changed the flags";
    }
}

TEST_F(QuestTest, AVisitedFlagIsCreatedUnsetWhenAskedAndSetWhenMarked)
{
    EXPECT_FALSE(quest().location_visited(5));
    EXPECT_EQ(m_profile.m_visited, (std::map<int, std::uint8_t>{{5, 0}}));
    quest().mark_location_visited(5);
    quest().mark_location_visited(99);
    EXPECT_TRUE(quest().location_visited(5));
    EXPECT_TRUE(quest().location_visited(99));
    EXPECT_FALSE(quest().location_visited(3));
    EXPECT_EQ(m_profile.m_visited, (std::map<int, std::uint8_t>{{3, 0}, {5, 1}, {99, 1}}));
}

TEST_F(QuestTest, PrizesAreTagsThatCollectOnceAndReset)
{
    const struct {
        int mission;
        int prize;
        const char* tag;
        // Only the game data's prizes are collected through the quest.
        bool known;
    } cases[] = {
        {2, 0, "quest.prize.m2p0", true},
        {2, 1, "quest.prize.m2p1", true},
        {31, 12, "quest.prize.m31p12", false},
        {0, 0, "quest.prize.m0p0", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Quest::prize_tag(c.mission, c.prize), c.tag);
        EXPECT_FALSE(quest().is_prize_collected(c.mission, c.prize)) << c.tag;

        if (c.known)
            quest().collect_prize(c.mission, c.prize);
        else
            m_profile.set_tag(c.tag, 1);
        EXPECT_TRUE(quest().is_prize_collected(c.mission, c.prize)) << c.tag;
        EXPECT_EQ(m_profile.m_tags.at(c.tag), 1);

        // Any value but 0 is collected, and collecting again leaves it.
        m_profile.set_tag(c.tag, 4);
        EXPECT_TRUE(quest().is_prize_collected(c.mission, c.prize)) << c.tag;
        if (c.known)
            quest().collect_prize(c.mission, c.prize);
        EXPECT_EQ(m_profile.m_tags.at(c.tag), 4);

        quest().reset_prize(c.mission, c.prize);
        EXPECT_FALSE(quest().is_prize_collected(c.mission, c.prize)) << c.tag;
        EXPECT_EQ(m_profile.m_tags.at(c.tag), 0);
    }
    // Prizes of other missions and numbers were never touched; the area
    // scripts that heard the prize events keep tags of their own.
    std::size_t prizes = 0;
    for (const auto& [name, value] : m_profile.m_tags)
        prizes += name.rfind("quest.prize.", 0) == 0 ? 1 : 0;
    EXPECT_EQ(prizes, std::size(cases));
}

TEST_F(QuestTest, ANewGameStartsWithOnlyTheStartRoomVisited)
{
    m_profile.m_visited = {{2, 1}, {5, 1}};
    m_profile.new_game();
    EXPECT_EQ(m_profile.m_visited, (std::map<int, std::uint8_t>{{Quest::start_room, 1}}));
    EXPECT_EQ(m_profile.m_room, Quest::start_room);

    // A reset alone adds the start room to what is visited.
    m_profile.m_visited = {{2, 1}};
    quest().reset();
    EXPECT_EQ(m_profile.m_visited, (std::map<int, std::uint8_t>{{2, 1}, {Quest::start_room, 1}}));
    EXPECT_EQ(quest().progress_stage(), 3);
}

TEST_F(QuestTest, TheStartRoomIsMarkedInTheCurrentProfileWhicheverStartsANewGame)
{
    Profile other;
    other.new_game();
    EXPECT_TRUE(other.m_visited.empty());
    EXPECT_EQ(m_profile.m_visited, (std::map<int, std::uint8_t>{{Quest::start_room, 1}}));
}

TEST_F(QuestTest, NoLocationIsUsableBeforeTheQuestStarts)
{
    const struct {
        int location;
        int zoom;
        bool hinted_only;
    } cases[] = {{8, -1, false}, {8, 0, true}, {92, -1, false}, {2, 3, false}};
    m_profile.new_game();
    for (const auto& c : cases)
        EXPECT_FALSE(quest().is_location_usable(c.location, c.zoom, c.hinted_only)) << c.location << " " << c.zoom;
}

} // namespace
} // namespace vek
