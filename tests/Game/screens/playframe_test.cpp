// The play frame: its clock on top and unpaused, the in-game menu opened
// from the panel's button and what its entries do, the developer's entries
// and key, the effect layer, flights with their scripted bows, gold from
// the quest, hint texts and the hint sprite's flight.
#include "screenfixture.h"

#include "../switchesscope.h"

#include "Game/service/switches.h"

#include "UI/ui.h"

#include "base/files.h"

#include <gtest/gtest.h>

namespace vek {
namespace {

class PlayFrameTest : public testing::ScreenFixture {};

TEST_F(PlayFrameTest, TheClockRunsOnlyWhileOnTopAndUnpaused)
{
    run_flow_with([&] {
        push();
        EXPECT_EQ(frame->clock(), 0);
        const std::int64_t start = frame->clock();
        walk(100);
        const std::int64_t after_first = frame->clock();
        EXPECT_EQ(after_first - start, 100);
        EXPECT_GT(frame->ticks, 0);

        push_cover();
        const int ticks = frame->ticks;
        walk(200);
        EXPECT_EQ(frame->clock(), after_first) << "covered";
        EXPECT_EQ(frame->ticks, ticks);
        EXPECT_GE(frame->last_time(), now() - 10) << "the step still moves on";
        pop_cover();
        walk(50);
        EXPECT_EQ(frame->clock(), after_first + 50) << "the covered time is dropped";

        game->pause();
        walk(100);
        EXPECT_EQ(frame->clock(), after_first + 50) << "paused";
        game->resume();
        walk(30);
        EXPECT_EQ(frame->clock(), after_first + 80);
        EXPECT_EQ(frame->step(), 10);
    });
}

TEST_F(PlayFrameTest, TheMenuOpensTwoQueuedCallsAfterTheClickAndFreezesTheClock)
{
    run_flow_with([&] {
        push();
        walk(50);
        std::int64_t clock_in_menu = -1;
        int ticks_in_menu = -1;
        int pauses_in_menu = 0;
        std::string node;
        bool changed = false;
        frame->m_options_changed.connect([&] { changed = true; }, this);
        frame->main_panel().menu_button().clicked.emit();
        EXPECT_EQ(dialog(), nullptr) << "not inside the click";
        EXPECT_EQ(game->pause_count(), 0);
        script({[&] {
                    node = dialog_node();
                    pauses_in_menu = game->pause_count();
                    clock_in_menu = frame->clock();
                    ticks_in_menu = frame->ticks;
                },
                [] {},
                [&] {
                    EXPECT_EQ(frame->clock(), clock_in_menu) << "frozen while the menu is open";
                    EXPECT_EQ(frame->ticks, ticks_in_menu);
                },
                choose("resume")});
        pump();
        EXPECT_EQ(node, "dialogs.menu");
        EXPECT_EQ(pauses_in_menu, 1);
        EXPECT_EQ(game->pause_count(), 0) << "resumed";
        EXPECT_FALSE(changed);
        EXPECT_TRUE(game->frame_manager().contains(frame.get()));
        frame->m_options_changed.disconnect(this);
    });
}

TEST_F(PlayFrameTest, OptionsOfTheMenuTellAChangeOnlyOnOk)
{
    struct Case {
        const char* result;
        bool changed;
    } const cases[] = {{"ok", true}, {"cancel", false}};
    run_flow_with([&] {
        push();
        for (const Case& c : cases) {
            int changes = 0;
            std::string options_node;
            frame->m_options_changed.connect([&] { ++changes; }, this);
            script({choose("options"), [&] { options_node = dialog_node(); }, choose(c.result)});
            frame->show_menu();
            EXPECT_EQ(options_node, "dialogs.options") << c.result;
            EXPECT_EQ(changes, c.changed ? 1 : 0) << c.result;
            EXPECT_EQ(game->pause_count(), 0) << c.result;
            frame->m_options_changed.disconnect(this);
        }
    });
}

TEST_F(PlayFrameTest, MenuSavesTheProfilesBeforePoppingToTheBottomFrame)
{
    run_flow_with([&] {
        const std::string path = game->m_profiles.path();
        ASSERT_FALSE(path.empty());
        api::remove_file(path);
        game->m_profiles.select("Ada");
        Frame* bottom = game->frame_manager().bottom();
        push();
        // A frame above the play frame goes with it.
        SharedPtr<testing::TestPlayFrame> second(
            new testing::TestPlayFrame(Control::independent_initer(SkinPath("screentest.play")).self()));
        game->frame_manager().push(second, LinearSpline<float, Color>());
        bool saved_at_pop = false;
        frame->on_detaching = [&] { saved_at_pop = api::file_exists(path); };
        script({choose("menu")});
        second->show_menu();
        EXPECT_TRUE(saved_at_pop);
        EXPECT_EQ(game->frame_manager().top(), bottom);
        EXPECT_EQ(game->frame_manager().frames().size(), 1u);
        EXPECT_EQ(game->pause_count(), 0);
        frame->on_detaching = nullptr;
    });
}

TEST_F(PlayFrameTest, DeveloperEntriesAndKeyOnlyWithDeveloperMode)
{
    struct Case {
        bool developer;
        bool entries_shown;
        int gold_from_money;
        int fps_keys;
        bool key_consumed;
    } const cases[] = {
        {false, false, 0, 0, false},
        {true, true, 1000, 1, true},
    };
    run_flow_with([&] {
        push();
        for (const Case& c : cases) {
            testing::SwitchesScope scope;
            scope.set_developer_mode(c.developer);
            bool fps_shown = !c.entries_shown;
            bool money_shown = !c.entries_shown;
            int fps_keys = 0;
            window->m_on_key.connect(
                [&](Key key, KeyState state) { fps_keys += key == Key(220) && state == state_down; }, this);
            script({[&] {
                        auto* menu = dynamic_cast<MessageDialog*>(dialog());
                        ASSERT_NE(menu, nullptr);
                        fps_shown = !menu->button(StrCache("fps"))->is_hidden();
                        money_shown = !menu->button(StrCache("money"))->is_hidden();
                    },
                    choose("money")});
            int before = gold();
            frame->show_menu();
            EXPECT_EQ(fps_shown, c.entries_shown) << c.developer;
            EXPECT_EQ(money_shown, c.entries_shown) << c.developer;
            EXPECT_EQ(gold() - before, c.gold_from_money) << c.developer;

            script({choose("fps")});
            frame->show_menu();
            EXPECT_EQ(fps_keys, c.fps_keys) << c.developer;
            window->m_on_key.disconnect(this);

            before = gold();
            EXPECT_EQ(frame->on_key(Key(77), state_down), c.key_consumed) << c.developer;
            EXPECT_FALSE(frame->on_key(Key(77), state_up)) << c.developer;
            EXPECT_EQ(gold() - before, c.gold_from_money) << c.developer;
        }
    });
}

} // namespace
} // namespace vek
