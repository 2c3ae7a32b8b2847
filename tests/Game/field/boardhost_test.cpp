// The board reaches the running game only through the current host: with a
// stand-in and no game service, its talks and sounds reach the stand-in.
#include "../testhost.h"
#include "powerupfixture.h"

#include "Game/field/field.h"
#include "Game/pieces/cell.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace vek {
namespace {

using Talks = std::vector<std::pair<std::string, bool>>;

class BoardHostTest : public testing::PowerupFixture {
protected:
    testing::TestHost m_host;
};

TEST_F(BoardHostTest, APowerUpThatCannotActTellsTheHostWhy)
{
    m_field.make_board(Vector2<int>(2, 1));
    m_field.create_cell(Vector2<int>(0, 0));
    m_field.create_cell(Vector2<int>(1, 0));
    give(Powerup::nippers, 1, false);
    EXPECT_FALSE(m_field.use_powerup(static_cast<int>(Powerup::nippers)));
    give(Powerup::nippers, 1);
    // Nothing on the board for the nippers to cut.
    EXPECT_TRUE(m_field.use_powerup(static_cast<int>(Powerup::nippers)));
    EXPECT_EQ(m_host.talks, (Talks{{"powerup_not_ready", false}, {"m3_nippers_fail", false}}));
}

TEST_F(BoardHostTest, TheBoardsSoundsReachTheHostAndItsOwnObserverAlike)
{
    m_field.play_sound("earthquake");
    EXPECT_EQ(m_host.sounds, std::vector<std::string>{"earthquake"});
    EXPECT_EQ(m_sounds, std::vector<std::string>{"earthquake"});
}

} // namespace
} // namespace vek
