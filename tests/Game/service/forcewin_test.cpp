// A forced win on a field of the running game: the prizes' events go out
// while the game's talks are blocked, and the block is lifted after.
#include "gameservicetest.h"

#include "Game/data/gamedata.h"
#include "Game/field/field.h"
#include "Game/profile/profile.h"
#include "Game/quest/quest.h"

#include <gtest/gtest.h>

#include <vector>

namespace vek {
namespace {

using testing::GameServiceTest;

TEST_F(GameServiceTest, AForcedWinCollectsThePrizesWithTheTalksBlocked)
{
    run_flow_with([&] {
        Profile player;
        if (!Profile::current())
            player.activate();
        Quest& quest = GameData::instance()->quest();
        // Mission 2's first prize sends an event when collected, its second none.
        quest.reset_prize(2, 0);
        quest.reset_prize(2, 1);
        game->enable_talks(true);
        std::vector<int> blocks_seen;
        quest.m_busy.connect(
            [&](bool busy) {
                if (busy)
                    blocks_seen.push_back(game->m_talks_blocked);
            },
            this);
        Field field;
        field.set_map_id(2);
        field.force_win();
        quest.m_busy.disconnect(this);
        EXPECT_EQ(blocks_seen, std::vector<int>{1});
        EXPECT_EQ(game->m_talks_blocked, 0);
        EXPECT_TRUE(game->talks_allowed());
        EXPECT_TRUE(quest.is_prize_collected(2, 0));
        EXPECT_TRUE(quest.is_prize_collected(2, 1));
        EXPECT_EQ(field.state(), GameState::win);
    });
}

} // namespace
} // namespace vek
