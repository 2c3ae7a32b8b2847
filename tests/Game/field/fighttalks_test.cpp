// What a fight says to the player through the running game: a press while a
// move resolves or in the enemy's turn tells the player to wait, unless a
// talk shows already, and a long run praises the player's own move only.
#include "../service/gameservicetest.h"

#include "Game/field/field.h"
#include "Game/pieces/cell.h"

#include "skin/skin.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vek {
namespace {

using testing::game_data_file;
using testing::GameServiceTest;

class FightTalkTest : public GameServiceTest {
protected:
    FightTalkTest()
    {
        Skin& skin = *Skin::instance();
        // The field's settings, the tower's fight with a mismatch sound the
        // folder holds, and the fight's two talks.
        skin.add_text(SkinPath(), game_data_file("field.sdt"));
        for (const char* tower : {"map.tower.mission", "map.tower_again.mission"}) {
            skin.add_base(SkinPath(tower), SkinPath("field_fight"));
            skin.add_text(SkinPath(tower), "mismatch_sample \"sound/greet.ogg\"");
        }
        std::string talks;
        for (const char* id : {"m3_fight_wait", "m3_fight_4x"})
            talks += std::string(id) + " { once false sound \"\" complete false p0 <phrase> : phrase_base { } }\n";
        skin.add_text(SkinPath("talks"), talks);
    }

    // The body inside the game's flow with a fight's field of one row of
    // cells; sounds and talks are recorded.
    void in_fight(const std::function<void(Field&)>& body)
    {
        run_flow_with([&] {
            game->enable_talks(true);
            game->set_talk_observer([this](const StrCache& id, bool) { m_talks.push_back(id.c_str()); });
            game->set_sound_observer([this](const StrCache& id) { m_heard.push_back(id.c_str()); });
            Field field;
            field.set_map_id(6);
            field.apply_mission_config();
            field.set_rules(GameRules::fight);
            field.make_board(Vector2<int>(3, 1));
            for (int x = 0; x < 3; ++x)
                field.create_cell(Vector2<int>(x, 0));
            field.set_sound_observer([this](const std::string& name, int) { m_heard.push_back(name); });
            body(field);
            game->set_sound_observer(nullptr);
        });
    }

    std::vector<std::string> m_talks;
    std::vector<std::string> m_heard;
};

TEST_F(FightTalkTest, APressWhileTheOtherSideIsOnTellsThePlayerToWait)
{
    struct Case {
        const char* name;
        int state;
        int selection;
        bool talk_shown;
        bool told;
    };
    const Case cases[] = {
        {"MoveResolving", Field::k_state_playing, 6, false, true},
        {"EnemysTurn", Field::k_state_waiting, 0, false, true},
        {"TalkShowing", Field::k_state_waiting, 0, true, false},
        {"PlayersTurn", Field::k_state_playing, 0, false, false},
    };
    in_fight([&](Field& field) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            field.set_state(static_cast<GameState>(c.state));
            field.set_selection(c.selection);
            if (c.talk_shown)
                game->show_talk(StrCache("hello"), false);
            m_talks.clear();
            m_heard.clear();
            field.press(field.cell_to_point(Vector2<int>(1, 0)), 1);
            EXPECT_EQ(m_talks, c.told ? std::vector<std::string>{"m3_fight_wait"} : std::vector<std::string>());
            EXPECT_EQ(m_heard, c.told ? std::vector<std::string>{"sound/greet.ogg"} : std::vector<std::string>());
            game->close_talk();
            field.set_selection(0);
        }
    });
}

TEST_F(FightTalkTest, ALongRunPraisesOnlyThePlayersMove)
{
    struct Case {
        const char* name;
        int state;
        std::vector<std::string> talks;
    };
    const Case cases[] = {
        {"PlayersTurn", Field::k_state_playing, {"m3_fight_4x"}},
        {"EnemysTurn", Field::k_state_waiting, {}},
    };
    in_fight([&](Field& field) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            field.set_state(static_cast<GameState>(c.state));
            field.set_selection(6);
            m_talks.clear();
            m_heard.clear();
            for (int x = 0; x < 3; ++x)
                field.hit_cell(Vector2<int>(x, 0), 1, 4);
            EXPECT_EQ(field.selection(), 0);
            EXPECT_EQ(m_talks, c.talks);
            // Once through the field, once at the game.
            EXPECT_EQ(m_heard, (std::vector<std::string>{"extra_move", "extra_move"}));
            game->close_talk();
        }
    });
}

} // namespace
} // namespace vek
