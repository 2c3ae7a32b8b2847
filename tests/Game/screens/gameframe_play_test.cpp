// A mission played through the whole match-3 screen: a fixture map of
// plates in the resources, swaps made by the pointer and the mouse button
// through the window as a player makes them, the clock driven; a win runs
// the ending to the frame's own pop, a fail by time offers the retry.
#include "gameframetest.h"

#include "../../engine/sprite/controllers/controllerrigs.h"

#include "Game/pieces/cell.h"
#include "Game/pieces/token.h"
#include "Game/screens/location.h"

#include "window/window.h"

#include "mainframe/mainframe.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace vek {
namespace {

class GameFramePlayTest : public testing::GameFrameTest {
protected:
    GameFramePlayTest()
    {
        // No demons to hunt: the plates are the board's only goal.
        Skin::instance()->add_text(SkinPath("map.hall.mission"), "demons_limit 0");
        m_profile.m_kind = GameKind::normal;
        m_profile.m_rate = 100;
        m_profile.m_gold = 0;
    }

    void put_map(int mission_time) { put_plate_map(mission_time); }

    // Drags the pointer from one cell to the other with the button held,
    // then lets the board settle.
    void swap(const Vector2<int>& from, const Vector2<int>& to)
    {
        point_at(from);
        button(state_down);
        // The press went to a token: the pointer is the board's until the
        // release.
        EXPECT_TRUE(game_frame->has_mouse_capture());
        EXPECT_EQ(game_frame->pressed_button, 1);
        point_at(to);
        button(state_up);
        EXPECT_EQ(game_frame->pressed_button, 0);
        walk(2000);
    }

    void point_at(const Vector2<int>& cell)
    {
        const Vector2<int> p = game_frame->field->field_to_screen(game_frame->field->cell_to_point(cell));
        window->m_on_pointer_move.emit(Vector2<float>(static_cast<float>(p.x), static_cast<float>(p.y)));
        pump();
    }
    void button(KeyState state)
    {
        window->m_on_key.emit(key_mouse_left, state);
        pump();
    }
};

TEST_F(GameFramePlayTest, AMissionPlayedToItsWinEndsWithTheBonusAndThePop)
{
    struct Case {
        const char* label;
        // A key pressed this long after the winning swap, or never.
        int key_at;
    } cases[] = {
        // The effect's end, the break-up, then nearly ten minutes counted
        // down.
        {"played out", 0},
        // A key, though the ending has the screen disabled, ends the
        // effect's wait and stops the count-down.
        {"key pressed", 1500},
    };
    // How long the clock ran from the swap to the end of the steps.
    std::vector<int> popped_after;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        m_profile.m_gold = 0;
        m_profile.m_rate = 100;
        put_map(600000);
        open(2);
        ASSERT_NE(game_frame->field, nullptr);
        ASSERT_EQ(game_frame->field->count_plate_layers(), 1);
        walk(6000);
        ASSERT_EQ(static_cast<int>(game_frame->field->state()), Field::k_state_playing);
        if (c.key_at > 0)
            Mainframe::instance()->add_task([this] { window->m_on_key.emit(key_space, state_down); }, c.key_at,
                                            TASK_ONCE, &m_script);
        const std::int64_t begun = now();
        // The ending runs inside the swap's steps, its waits on the clock.
        swap(Vector2<int>(1, 0), Vector2<int>(1, 1));
        popped_after.push_back(static_cast<int>(now() - begun));
        EXPECT_EQ(game_frame->field->count_plate_layers(), 0);
        EXPECT_EQ(game_frame->result, Field::k_state_win);
        EXPECT_FALSE(on_stack());
        // One coin per two seconds left, paid before a key can stop the
        // count-down.
        EXPECT_EQ(m_profile.m_gold, (600000 - game_frame->elapsed_at_end) / 2000);
        EXPECT_GT(m_profile.m_gold, 290);
        EXPECT_LT(m_profile.m_rate, 100);
        EXPECT_FALSE(game_frame->has_mouse_capture());
        EXPECT_TRUE(m_profile.m_saved_game.empty());
    }
    EXPECT_LT(popped_after[1], popped_after[0]);
}

TEST_F(GameFramePlayTest, AMissionOutOfTimeFailsAndTheRetryPlaysItAgain)
{
    put_map(8000);
    open(2);
    ASSERT_NE(game_frame->field, nullptr);
    const SharedPtr<Field> first = game_frame->field;
    script_talk_answer(StrCache("restart"));
    walk(12000);
    EXPECT_EQ(static_cast<int>(first->state()), Field::k_state_fail);
    EXPECT_EQ(first->count_plate_layers(), 1);
    EXPECT_EQ(m_profile.m_rate, 110);
    // Answered "restart": the same screen, a fresh board.
    EXPECT_TRUE(on_stack());
    ASSERT_NE(game_frame->field, first);
    EXPECT_EQ(game_frame->field->count_plate_layers(), 1);
    EXPECT_EQ(m_profile.m_gold, 0);
}

// Mission 2 over a location: its factors ("gold" 5, "gems" 16) set on the
// scene's variables while it runs and put back after; the scene's clock
// goes on under the board, except in the lightweight configuration.
TEST_F(GameFramePlayTest, AMissionOverALocationSetsItsFactorsOnTheSceneAndPutsThemBack)
{
    // Without a board background the scene shows under the board.
    Skin::instance()->add_text(SkinPath("map.hall.mission"), "background \"\"");
    put_map(600000);
    struct Case {
        const char* label;
        bool lightweight;
    } cases[] = {{"full", false}, {"lightweight", true}};
    const StrCache weight = config_value(config_dataweight.name());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        config_dataweight.set(c.lightweight ? config_dataweight_lightweight.value() : weight);
        SharedPtr<Sprite> pristine(new Sprite);
        for (const char* name : {"gold", "gems"}) {
            SpriteLogic::Variable variable;
            variable.name = StrCache(name);
            variable.width = 8;
            pristine->get_logic().add_variable(variable);
        }
        // A child whose timer runs long past the test, so that the scene
        // never finishes.
        SharedPtr<Sprite> child(new Sprite);
        child->set_timer(testing::make_timer(1000000));
        pristine->add_child(child);
        pristine->set_var(StrCache("gold"), 1);
        pristine->set_var(StrCache("gems"), 2);
        LocationScene location(8);
        location.enter_scene(*pristine);
        const int entered = location.clock();
        open(2, &location);
        ASSERT_NE(game_frame->field, nullptr);
        Sprite& scene = *location.scene();
        EXPECT_EQ(scene.get_var(StrCache("gold")), 5);
        EXPECT_EQ(scene.get_var(StrCache("gems")), 16);
        // Run ahead so that the scene has settled under its new values.
        EXPECT_GE(location.clock(), entered + 5000);
        const int started = location.clock();
        walk(1000);
        if (c.lightweight)
            EXPECT_EQ(location.clock(), started);
        else
            EXPECT_GE(location.clock(), started + 900);
        // Dropped from the menu: the scene as it was.
        script({choose("abort")});
        game_frame->show_menu();
        EXPECT_EQ(scene.get_var(StrCache("gold")), 1);
        EXPECT_EQ(scene.get_var(StrCache("gems")), 2);
        walk(1200);
        game_frame = nullptr;
        location.leave();
    }
    config_dataweight.set(weight);
}

} // namespace
} // namespace vek
