// The title screen: how each state of the players' file leads to the main
// menu, the hardware cursor chosen for a slow machine after a first player,
// the texts that follow the current player, and the way out when the game
// quits.
#include "profiledlgtest.h"

#include "Game/frontend/titleframe.h"

#include "sprite/textsprite.h"

#include "mainframe/application.h"
#include "mainframe/selectors.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>
#include <vector>

namespace vek {
namespace {

class TitleFrameTest : public testing::ProfileDialogTest {
protected:
    TitleFrameTest() : ProfileDialogTest(false)
    {
        Skin& skin = *Skin::instance();
        for (const char* node : {"frames.title_frame", "dialogs.profile_broken"})
            skin.remove_node(SkinPath(node));
        skin.add_text(SkinPath("frames"),
                      "title_frame : frame { sx 0 sy 0 sx_snap relative sy_snap relative\n"
                      "  sprite \"class vek::TextSprite\" : sprites.ui_text { font \"\"\n"
                      "    text \"{&profile_name}\" } }");
        skin.add_text(SkinPath("dialogs"), "profile_broken : message_dialog { ok <button> : button { } }");
    }
    ~TitleFrameTest() override
    {
        if (Mainframe* mainframe = Mainframe::instance())
            mainframe->remove_tasks(&m_driver);
        config_control.set(StrCache("mouse"));
    }

    // Each dialog the title runs, answered as a player would, once: the
    // notice confirmed, the player named, the choice made. Each is recorded
    // by its node, with "(no cancel)" when it offers no way out.
    void answer_dialogs(const std::string& name, const std::string& choice)
    {
        m_answered.clear();
        Mainframe::instance()->add_task(
            [this, name, choice] {
                Control* top = ui->capture_top();
                if (!top)
                    return;
                std::string seen = top->skin_path().dotted();
                // Dialogs that follow each other may share an address.
                if (!m_answered.insert(seen).second)
                    return;
                if (auto* notice = dynamic_cast<MessageDialog*>(top)) {
                    notice->button(StrCache("ok"))->clicked.emit();
                } else if (auto* dialog = dynamic_cast<NewProfileDlg*>(top)) {
                    seen += dialog->cancel_button().is_hidden() ? " (no cancel)" : "";
                    if (m_before_answer)
                        m_before_answer();
                    dialog->name_box().set_text(name);
                    dialog->ok_button().clicked.emit();
                } else if (auto* dialog = dynamic_cast<SelectProfileDlg*>(top)) {
                    seen += dialog->cancel_button().is_hidden() ? " (no cancel)" : "";
                    if (m_before_answer)
                        m_before_answer();
                    const std::vector<std::string>& names = dialog->names();
                    for (std::size_t i = 0; i < names.size(); ++i)
                        if (names[i] == choice)
                            dialog->profiles().set_selection(static_cast<int>(i));
                    dialog->ok_button().clicked.emit();
                } else {
                    return;
                }
                m_seen.push_back(seen);
            },
            10, TASK_PERIODIC, &m_driver);
    }

    // The players' file as the game finds it: none, unreadable, or the
    // players with the current one.
    void players_file(const char* state, std::vector<std::string> names = {}, const std::string& current = "")
    {
        std::remove((m_personal / "game.cfg").c_str());
        if (std::string(state) == "broken")
            m_personal.put("game.cfg", "not a players' file");
        if (std::string(state) != "players")
            return;
        ProfileStore store;
        for (const std::string& name : names)
            store.add(name);
        if (!current.empty())
            store.select(current);
        m_personal.put("game.cfg", store.to_bytes());
    }

    // The frames per second the UI's artist tells: one second closed, then
    // the count drawn over the next one.
    void measure_fps(int fps)
    {
        m_clock.advance(1000);
        draw_frame();
        for (int frame = 1; frame < fps; ++frame)
            draw_frame();
        m_clock.advance(1000);
        draw_frame();
    }
    void draw_frame()
    {
        artist.begin_scene();
        artist.end_scene();
    }

    // Runs the flow to the menu and ends it there, recording the menu among
    // the dialogs; then destroys the game, which saves the players.
    void run_to_menu()
    {
        run_title_flow([this] {
            m_seen.push_back("dialogs.main");
            if (!game->m_profiles.current())
                return StrCache("done");
            m_player = game->m_profiles.current_name();
            m_hardware_cursor = game->m_profiles.current()->m_ui.m_hardware_cursor;
            m_ui_hardware_cursor = ui->hardware_cursor();
            return StrCache("done");
        });
        Mainframe::instance()->remove_tasks(&m_driver);
        Game::destroy();
        game = nullptr;
    }

    TitleFrame* title() const { return game ? dynamic_cast<TitleFrame*>(game->frame_manager().bottom()) : nullptr; }
    std::string shown_name() const
    {
        auto* text = dynamic_cast<TextSprite*>(title()->sprite().get());
        if (!text)
            return "(no text)";
        const std::wstring& shown = text->get_display_text();
        return std::string(shown.begin(), shown.end());
    }

    std::vector<std::string> m_seen;
    std::set<std::string> m_answered;
    std::function<void()> m_before_answer;
    std::string m_player;
    bool m_hardware_cursor = false;
    bool m_ui_hardware_cursor = false;
    int m_driver = 0;
};

TEST_F(TitleFrameTest, EachStateOfThePlayersFileLeadsToTheMenu)
{
    struct Case {
        const char* state;
        std::vector<std::string> players;
        const char* current;
        std::vector<std::string> seen;
        const char* player;
    };
    const Case cases[] = {
        {"missing", {}, "", {"dialogs.new_profile (no cancel)", "dialogs.main"}, "Ada"},
        {"broken", {}, "", {"dialogs.profile_broken", "dialogs.new_profile (no cancel)", "dialogs.main"}, "Ada"},
        {"players", {"Bob", "Cyd"}, "", {"dialogs.select_profile (no cancel)", "dialogs.main"}, "Cyd"},
        {"players", {"Bob", "Cyd"}, "Bob", {"dialogs.main"}, "Bob"},
    };
    for (const Case& c : cases) {
        players_file(c.state, c.players, c.current);
        m_seen.clear();
        m_player.clear();
        answer_dialogs("Ada", "Cyd");
        run_to_menu();
        EXPECT_EQ(m_seen, c.seen) << c.state << " " << c.current;
        EXPECT_EQ(m_player, c.player) << c.state << " " << c.current;
    }
}

// 49 frames a second is slow, 50 is not; a touch screen has no cursor to
// choose.
TEST_F(TitleFrameTest, AFirstPlayerOnASlowMachineGetsTheHardwareCursor)
{
    struct Case {
        const char* control;
        int fps;
        bool hardware;
    };
    // Touch first: under it the UI keeps whatever cursor it had.
    const Case cases[] = {
        {"touch", 49, false},
        {"mouse", 49, true},
        {"mouse", 50, false},
        {"mouse", 12, true},
    };
    for (const Case& c : cases) {
        config_control.set(StrCache(c.control));
        players_file("missing");
        int measured = -1;
        m_before_answer = [&] {
            measure_fps(c.fps);
            measured = artist.fps();
        };
        answer_dialogs("Ada", "");
        run_to_menu();
        EXPECT_EQ(measured, c.fps) << c.control << " " << c.fps;
        EXPECT_EQ(m_hardware_cursor, c.hardware) << c.control << " " << c.fps;
        EXPECT_EQ(m_ui_hardware_cursor, c.hardware) << c.control << " " << c.fps;
    }
}

// Only a first player: choosing among the players keeps their preference.
TEST_F(TitleFrameTest, AChosenPlayerKeepsItsCursorOnASlowMachine)
{
    players_file("players", {"Bob", "Cyd"});
    m_before_answer = [this] { measure_fps(20); };
    answer_dialogs("", "Bob");
    run_to_menu();
    EXPECT_EQ(m_player, "Bob");
    EXPECT_FALSE(m_hardware_cursor);
    EXPECT_FALSE(m_ui_hardware_cursor);
}

TEST_F(TitleFrameTest, TheTextsFollowTheCurrentPlayerAStepLater)
{
    const Application application("Maker", "Test", Version{1, 6, 0});
    std::vector<std::string> shown;
    std::string version;
    bool answered = false;
    run_flow_with([&] {
        game->m_profiles.select("Ada");
        Mainframe::instance()->run_for(10);
        shown.push_back(shown_name());
        game->m_profiles.select("Bob");
        shown.push_back(shown_name());
        Mainframe::instance()->run_for(10);
        shown.push_back(shown_name());
        std::string name;
        answered = title()->get_data("profile_name", name) && title()->get_data("version_name", version);
    });
    EXPECT_EQ(shown, (std::vector<std::string>{"Ada", "Ada", "Bob"}));
    EXPECT_TRUE(answered);
    EXPECT_EQ(version, "1.6.0");
}

TEST_F(TitleFrameTest, QuittingTakesTheTitleOffWithoutAFade)
{
    run_flow([&] {
        // The title's own fade in is over.
        game->frame_manager().wait_fade();
        window->close();
        return StrCache("none");
    });
    // The clock has stood still since: a fade would still run.
    EXPECT_FALSE(game->frame_manager().is_fading());
    EXPECT_TRUE(game->frame_manager().frames().empty());
}

// Once something else has taken the title off, its end pops nothing more.
TEST_F(TitleFrameTest, ATitleAlreadyOffTheStackIsLeftAlone)
{
    run_flow_with([&] { game->frame_manager().pop(title(), LinearSpline<float, Color>()); });
    EXPECT_TRUE(game->frame_manager().frames().empty());
    EXPECT_EQ(logged("Frames stack empty"), 0);
}

// A title attached twice before its sequence runs still runs one sequence,
// one menu; a title gone before then runs none.
TEST_F(TitleFrameTest, OneSequenceAtATimeAndNoneAfterTheTitleGoes)
{
    run_flow_with(nullptr);
    game->m_profiles.add("Ada");
    game->m_profiles.select("Ada");
    int menus = 0;
    TitleFrame* shown = nullptr;
    // Each menu over the shown title, counted and closed.
    Mainframe::instance()->add_task(
        [&menus, &shown] {
            if (!shown)
                return;
            const Vector2<int> centre(shown->size().x / 2, shown->size().y / 2);
            if (auto* menu = dynamic_cast<MainDlg*>(shown->hit_test(centre))) {
                ++menus;
                menu->end(StrCache("cancel"));
            }
        },
        10, TASK_PERIODIC, &m_driver);
    for (const bool gone : {false, true}) {
        menus = 0;
        SharedPtr<TitleFrame> own(new TitleFrame(Control::independent_initer(SkinPath("frames.title_frame")).self()));
        root->attach(own.get());
        own->detach_self();
        root->attach(own.get());
        shown = own.get();
        if (gone) {
            own->detach_self();
            own = nullptr;
            shown = nullptr;
        }
        pass(200);
        EXPECT_EQ(menus, gone ? 0 : 1) << gone;
        shown = nullptr;
        if (own)
            own->detach_self();
    }
}

} // namespace
} // namespace vek
