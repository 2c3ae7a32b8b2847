// The power-ups on a field of the running game tell the player through the
// game's talks why a click did nothing.
#include "../service/gameservicetest.h"

#include "Game/field/field.h"
#include "Game/pieces/cell.h"
#include "Game/profile/profile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vek {
namespace {

using testing::GameServiceTest;

TEST_F(GameServiceTest, APowerUpThatCannotActSaysWhy)
{
    Skin& skin = *Skin::instance();
    // Registers the two talks whose ids the observer must see at the end, both repeatable, so each
    // refusal can show one.
    skin.add_text(SkinPath("talks"),
                  "powerup_not_ready { once false sound \"\" complete true p0 <phrase> : phrase_base { } }\n"
                  "m3_nippers_fail { once false sound \"\" complete true p0 <phrase> : phrase_base { } }");
    const std::string level = "{ param1 10 param2 1 param3 100 sprite \"\" effect \"\" back \"\" }";
    // Nippers levels 0 and 1 with param1 10; the charge of 10.0 set below equals param1, which
    // makes the nippers count as charged.
    skin.add_text(SkinPath("powerups"),
                  "nippers { hint \"\" level0 <level> " + level + " level1 <level> " + level + " }");
    run_flow_with([&] {
        Profile player;
        // Activates a new profile only when none is current; the test then works on whichever
        // profile is current.
        if (!Profile::current())
            player.activate();
        Profile& profile = *Profile::current();
        game->enable_talks(true);
        std::vector<std::string> shown;
        game->set_talk_observer([&](const StrCache& id, bool) { shown.push_back(id.c_str()); });
        Field field;
        field.make_board(Vector2<int>(2, 1));
        field.create_cell(Vector2<int>(0, 0));
        field.create_cell(Vector2<int>(1, 0));

        // Without any charge the nippers are refused, and "powerup_not_ready" is said.
        EXPECT_FALSE(field.use_powerup(static_cast<int>(Powerup::nippers)));
        game->close_talk();
        profile.m_powerups[static_cast<std::size_t>(Powerup::nippers)] = {1, 10.0f};
        // Charged, but with no chain on the board: the call returns true, yet no aim is taken and
        // "m3_nippers_fail" is said.
        EXPECT_TRUE(field.use_powerup(static_cast<int>(Powerup::nippers)));
        game->close_talk();
        EXPECT_EQ(field.selection(), 0);
        // With a chain the aim is taken, and nothing is said.
        field.cell_at(Vector2<int>(1, 0))->set_ice(1);
        EXPECT_TRUE(field.use_powerup(static_cast<int>(Powerup::nippers)));
        // Once a cell has ice, aim mode 3 is taken and no third talk is added.
        EXPECT_EQ(field.selection(), 3);
        EXPECT_EQ(shown, (std::vector<std::string>{"powerup_not_ready", "m3_nippers_fail"}));
    });
}

} // namespace
} // namespace vek
