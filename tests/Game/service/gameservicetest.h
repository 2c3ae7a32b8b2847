// What the game service tests share: the shell fixture (a driven window,
// the manual clock, audio on an output rendered by hand) with the game's
// nodes written small, the game data fixture's sections in place of the
// shipped ones, a personal folder of its own, the flow run up to the title's
// main menu, scripted stand-in maps,
// story scenes closed by the test, talks recorded as the dialog gets them
// and answered as a player would, and pictures in the resource register
// whose loading the tests follow.
#pragma once

#include "../../engine/UI/shelltest.h"
#include "../gamedatafixture.h"

#include "Game/frontend/maindlg.h"
#include "Game/frontend/sceneframe.h"
#include "Game/frontend/talkdlg.h"
#include "Game/frontend/titleframe.h"
#include "Game/screens/mapframe.h"
#include "Game/service/game.h"

#include "Art/texture.h"

#include "res/res.h"

#include "base/files.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace vek {
namespace testing {

inline const char* plain_sprite()
{
    return "\"class vek::Sprite\" { state_mask 0 state_value 0 position \"(0, 0)\" pivot \"(0, 0)\"\n"
           "  size \"(8, 8)\" rotation 0 scale \"(1, 1)\" depth 0 color \"(1, 1, 1)\" shape rectangle\n"
           "  clickability childs blend_type 0 tex_adress 0 inherit 40 }";
}

inline const char* image_sprite()
{
    return "\"class vek::ImageSprite\" { state_mask 0 state_value 0 position \"(0, 0)\" pivot \"(0, 0)\"\n"
           "  size \"(32, 32)\" rotation 0 scale \"(1, 1)\" depth 0 color \"(1, 1, 1)\" shape rectangle\n"
           "  clickability childs blend_type 0 tex_adress 0 inherit 40 texture \"\" placement full\n"
           "  tbegin \"(0, 0)\" tsize \"(1, 1)\" secondary_texture \"\" secondary_placement full\n"
           "  secondary_tbegin \"(0, 0)\" secondary_tsize \"(1, 1)\" }";
}

// The talk dialog without pictures or fonts: a balloon whose canvas has the
// margins 20 and 30 (of which 4 and 6 may be overlapped) left and right, 10
// and 12 above and below (none overlapped), which appears over 300 ms, and reply buttons 100
// wide.
inline std::string talk_dialog_text(const std::string& text_font = "\"\"")
{
    return "talk : dialog { hidden true exclusive false transparency self sx 0 sy 0 sx_snap relative\n"
           "  sy_snap relative z_snap top\n"
           "  face : control { sx 0 sy 0 }\n"
           "  balloon : control { sx 300 sy 120\n"
           "    sprite \"class vek::Sprite\" : sprites.ui_plain { inherit 8\n"
           "      timer : sprites.ui_timer { period 300 }\n"
           "      canvas <child> \"class vek::CanvasSprite\" : sprites.ui_canvas { inherit 16 texture \"\"\n"
           "        left 20 right 30 left_def 4 right_def 6 top 10 bottom 12 top_def 0\n        bottom_def 0\n"
           "        text <child> \"class vek::TextSprite\" : sprites.ui_text { inherit 16 font " +
           text_font +
           " }\n"
           "        picture_container <child> \"class vek::Sprite\" : sprites.ui_plain { inherit 16 } }\n"
           "      mouse <child> \"class vek::TextSprite\" : sprites.ui_text { inherit 16 font \"\" } }\n"
           "    button : button { sx 100 sy 30 y 14 y_snap bottom } } }";
}

// What the dialog was given for one talk.
struct TalkRecord {
    std::vector<Talk::Phrase> pages;
    std::vector<Talk::Reply> replies;
    bool complete = false;
    // The picture given in code that a page of the talk took.
    SharedPtr<Sprite> picture;
    bool wait = false;
    // The caller waited in a nested loop while the talk ran.
    bool waited = false;
};

class GameServiceTest : public ShellFixture {
protected:
    GameServiceTest()
    {
        api::set_personal_dir(FilePath(m_personal.path()));
        add(std::string("gametest { game { title_music \"music/title.wav\"\n"
                        "  frame_manager : frame_manager { sx 0 sy 0 sx_snap relative sy_snap relative }\n"
                        "  black_frame : frame { sx 0 sy 0 sx_snap relative sy_snap relative }\n"
                        "  intro_frame : intro_frame { appear_time 300 sprite ") +
            image_sprite() + " } } }");
        // The shipped screens draw pictures this folder lacks.
        for (const char* node : {"frames.title_frame", "frames.scene_frame", "frames.map_frame", "frames.load_frame",
                                 "dialogs.talk", "dialogs.main", "controls.tooltip"})
            Skin::instance()->remove_node(SkinPath(node));
        for (const char* node : {"panels.main", "panels.quest"})
            if (skin_has_node(SkinPath(node), false))
                Skin::instance()->remove_node(SkinPath(node));
        const std::string screen = " : frame { sx 0 sy 0 sx_snap relative sy_snap relative }\n";
        Skin& skin = *Skin::instance();
        // The map screen without a picture: no room shows, none is hovered.
        skin.add_text(SkinPath("frames"), "title_frame" + screen +
                                              "map_frame : frame { sx 0 sy 0 sx_snap relative sy_snap relative edge_max_zoom 1\n"
                                              "  stable_max_zoom 1 stable_min_zoom 1 edge_min_zoom 1 stabilization_time 500\n"
                                              "  blocker : dialog { sx 0 sy 0 sx_snap relative sy_snap relative } }\n" +
                                              "scene_frame : frame { sx 0 sy 0 sx_snap relative sy_snap relative\n"
                                              "  skip : button { } }\n" +
                                              "load_frame : load_frame { quick_sprite " + plain_sprite() +
                                              "\n  progress : share_box { sx 200 sy 10 bar <share> "
                                              "{ name #SN_COMMON sprite \"\" } } }");
        skin.add_text(SkinPath("gametest"), "text \"class vek::TextSprite\" { state_mask 0 state_value 0\n"
                                            "  position \"(0, 0)\" pivot \"(0, 0)\" size \"(8, 8)\" rotation 0 scale \"(1, 1)\"\n"
                                            "  depth 0 color \"(1, 1, 1)\" shape rectangle clickability none blend_type 0\n"
                                            "  tex_adress 0 inherit 1 font \"\" text \"\" valign center halign center\n"
                                            "  brilliance 0 font_scale \"(1, 1)\" }");
        skin.add_text(SkinPath("panels"),
                      "main : control { sx 0 sy 136 sx_snap relative\n"
                      "  menu : button { } caption : control { data { caption \"\" } }\n"
                      "  gems \"\" gold \"class vek::TextSprite\" : gametest.text { } }\n"
                      "quest : control { y 0 y_snap bottom sx 0 sx_snap relative sy 112\n"
                      "  knapsack : control { thing_caption \"class vek::TextSprite\" : gametest.text { } }\n"
                      "  hint : button { } notepad : control { } }");
        skin.add_text(SkinPath("dialogs"), talk_dialog_text());
        // The menu over the whole title, its buttons in a corner; it leaves
        // the pointer and the keys to the screens run above the title.
        skin.add_text(SkinPath("dialogs"), "main : dialog { exclusive false sx 0 sy 0 sx_snap relative sy_snap relative\n"
                                           "  play : button { sx 10 sy 10 }\n"
                                           "  options : button { y 10 sx 10 sy 10 }\n"
                                           "  profiles : button { y 20 sx 10 sy 10 }\n"
                                           "  exit : button { y 30 sx 10 sy 10 } }");
        skin.add_text(SkinPath("controls"), "tooltip : tooltip { }");
        // The game data's sections are the fixture's alone.
        const std::string sections = game_fixture_text();
        std::istringstream lines(sections);
        for (std::string line; std::getline(lines, line);)
            if (!line.empty() && line.find_first_not_of("abcdefghijklmnopqrstuvwxyz_") == std::string::npos &&
                skin_has_node(SkinPath(line.c_str()), false))
                Skin::instance()->remove_node(SkinPath(line.c_str()));
        add(sections);
        m_folder.put("sound/greet.ogg", tone_ogg(440.0f));
        // The opening scene's music.
        m_folder.put("music/title.ogg", tone_ogg(330.0f));
        Res::instance()->loaded.connect(
            [this](const ResDesc& desc, const ResRecord*) { on_loaded(desc.m_id.m_name.str()); }, this);
    }
    ~GameServiceTest() override
    {
        if (Res* res = Res::instance())
            res->loaded.disconnect(this);
        if (Mainframe* mainframe = Mainframe::instance())
            mainframe->remove_tasks(&m_scenes);
        if (Mainframe* mainframe = Mainframe::instance())
            mainframe->remove_tasks(&m_talks);
        if (Mainframe* mainframe = Mainframe::instance())
            mainframe->remove_tasks(&m_flow);
        if (Mainframe* mainframe = Mainframe::instance())
            mainframe->remove_tasks(&m_map_actions);
        if (Game::instance())
            Game::destroy();
    }

    // An inactive window is one the system has not activated yet.
    void start_game(bool active = true)
    {
        if (active)
            window->activate(true);
        game = Game::create(SkinPath("gametest.game"), SharedPtr<Window>(window), SharedPtr<UI>(ui));
        ASSERT_NE(game, nullptr);
        // The loop waits for what is due, so that the manual clock moves.
        game->set_idle_mode(0);
        game->set_command_runner([this](const std::vector<std::string>& command) {
            commands.push_back(command);
            stack_at_commands = game->frame_manager().frames().size();
        });
        game->set_talk_observer([this](const StrCache&, bool wait) { record_talk(wait); });
    }

    // From now on a talk that holds its caller is played through as a
    // player would: pages turned by a press, the answer's reply button
    // clicked on the last page (closed at once when no answer is left).
    void script_talk_answer(const StrCache& reply)
    {
        m_answers.push_back(reply);
        if (m_playing)
            return;
        m_playing = true;
        Mainframe::instance()->add_task([this] { play_talk(); }, 10, TASK_PERIODIC, &m_talks);
    }

    // Runs the game's flow, its first step, with the body as a step of the
    // main menu's loop once the menu is up over the title; unless the body
    // answers "none" the menu then ends as a quit ends it, the title leaves
    // the stack and the flow ends. A player of the fixture's, current until
    // the body starts, takes the title straight to the menu when the store
    // has no current player: the body finds the store, and the current
    // player, as the test left them.
    void run_flow(std::function<StrCache()> body)
    {
        if (!game)
            start_game();
        const bool own_player = !game->m_profiles.current();
        // A player the test made current outside the store comes back.
        Profile* const before = Profile::current();
        if (own_player)
            game->m_profiles.select(k_flow_player);
        run_title_flow([this, own_player, before, body] {
            if (own_player) {
                game->m_profiles.remove(k_flow_player);
                if (before)
                    before->activate();
            }
            return body();
        });
    }
    void run_flow_with(std::function<void()> body)
    {
        run_flow([body] {
            if (body)
                body();
            return StrCache("done");
        });
    }
    // The same without the fixture's player: the title's own way to the
    // menu runs first.
    void run_title_flow(std::function<StrCache()> body)
    {
        if (!game)
            start_game();
        Mainframe::instance()->add_task(
            [this, body] {
                MainDlg* menu = main_menu();
                if (!menu)
                    return;
                Mainframe::instance()->remove_tasks(&m_flow);
                // The menu's loop runs the body and, below it, holds the menu.
                Mainframe::instance()->add_task(
                    [menu, body] {
                        if (body() != StrCache("none"))
                            menu->end(StrCache("cancel"));
                    },
                    0, TASK_ONCE);
            },
            10, TASK_PERIODIC, &m_flow);
        pump();
        Mainframe::instance()->remove_tasks(&m_flow);
        Mainframe::instance()->cancel_quit();
    }

    // The main menu running over the shown title; null otherwise.
    MainDlg* main_menu() const
    {
        Frame* title = game ? game->frame_manager().bottom() : nullptr;
        if (!dynamic_cast<TitleFrame*>(title))
            return nullptr;
        const Vector2<int> centre(title->size().x / 2, title->size().y / 2);
        return dynamic_cast<MainDlg*>(title->hit_test(centre));
    }

public:
    // Runs the action once the next map screen is on top, started and done
    // fading in; the map then closes at once with the action's result
    // ("none" keeps it).
    void script_map(std::function<StrCache()> action)
    {
        m_map_actions.push_back(std::move(action));
        if (m_map_actions.size() > 1)
            return;
        Mainframe::instance()->add_task(
            [this] {
                auto* map = dynamic_cast<MapFrame*>(game ? game->frame_manager().top() : nullptr);
                if (m_map_actions.empty() || !map || game->frame_manager().is_fading() ||
                    map->result() != k_result_none || (m_acted_on.valid() && m_acted_on.get() == map))
                    return;
                m_acted_on = WeakPtr<Frame>(game->frame_manager().frames().back());
                const std::function<StrCache()> action = std::move(m_map_actions.front());
                m_map_actions.pop_front();
                const StrCache result = action();
                if (result != k_result_none && game->frame_manager().contains(map))
                    map->close(result, LinearSpline<float, Color>());
            },
            10, TASK_PERIODIC, &m_map_actions);
    }
    void clear_map_scripts()
    {
        m_map_actions.clear();
        m_acted_on = nullptr;
    }

    // Moves the next story scene on as a player would; once it has shown
    // all its slides, runs the body and closes the scene.
    void script_scene(std::function<void()> body)
    {
        m_scenes.push_back(std::move(body));
        if (m_scenes.size() > 1)
            return;
        Mainframe::instance()->add_task(
            [this] {
                auto* scene = dynamic_cast<SceneFrame*>(game ? game->frame_manager().top() : nullptr);
                if (m_scenes.empty() || !scene)
                    return;
                if (!scene->finished()) {
                    if (scene->ready())
                        scene->advance();
                    return;
                }
                const std::function<void()> body = std::move(m_scenes.front());
                m_scenes.pop_front();
                if (body)
                    body();
                scene->finish();
            },
            10, TASK_PERIODIC, &m_scenes);
    }

protected:

    // Pictures in the register, each one a file.
    void register_pictures(const std::vector<std::string>& names)
    {
        std::string text = "TYPE \"vek::Texture\"";
        for (const std::string& name : names) {
            m_folder.put(name, jpeg_picture());
            text += " RES \"" + name + "\" 0";
        }
        m_folder.put("reg.txt", text);
        Res::instance()->read_register("reg.txt");
        m_registered.insert(names.begin(), names.end());
    }
    bool loaded(const std::string& name)
    {
        return !Res::instance()->has_unloaded(
            [name](const Type&, const ResID* id, const ResRecord*) { return id && id->m_name.str() == name; });
    }
    std::set<std::string> loaded_pictures()
    {
        std::set<std::string> out;
        for (const std::string& name : m_registered)
            if (loaded(name))
                out.insert(name);
        return out;
    }
    std::set<std::string> unloaded_pictures()
    {
        std::set<std::string> out;
        for (const std::string& name : m_registered)
            if (!loaded(name))
                out.insert(name);
        return out;
    }
    void load_all_pictures()
    {
        Res::instance()->preload(res_type_filter(type_of<Texture>()), [](float) { return false; });
    }
    void drop_all_pictures() { Res::instance()->drop(res_type_filter(type_of<Texture>())); }

    // The peak of the next few milliseconds of output.
    float peak()
    {
        std::vector<float> out(2 * 256);
        audio->mixer().render(out.data(), 256);
        float top = 0.0f;
        for (float v : out)
            top = std::max(top, std::fabs(v));
        return top;
    }
    bool sounding() { return peak() > 1e-4f; }
    void render_ms(int ms)
    {
        std::vector<float> out(2 * 441);
        for (int done = 0; done < ms; done += 10)
            audio->mixer().render(out.data(), 441);
    }

    // The error log's lines holding the text.
    int logged(const std::string& text) const
    {
        int count = 0;
        for (const std::string& line : m_errors.lines())
            count += line.find(text) != std::string::npos;
        return count;
    }

    const std::vector<TalkRecord>& talks() const { return m_talk_records; }

    void record_talk(bool wait)
    {
        TalkRecord record;
        const TalkDlg& dialog = game->talk_dialog();
        record.pages.assign(dialog.m_pages.begin(), dialog.m_pages.end());
        record.replies = dialog.m_replies;
        record.complete = dialog.m_complete;
        record.wait = wait;
        for (Talk::Phrase& page : record.pages)
            if (page.picture.id().empty() && page.picture.record()) {
                record.picture = SharedPtr<Sprite>(page.picture.get());
                break;
            }
        m_talk_records.push_back(record);
    }
    void play_talk()
    {
        TalkDlg& dialog = game->talk_dialog();
        if (!dialog.exclusive())
            return;
        if (!m_talk_records.empty())
            m_talk_records.back().waited = true;
        const std::vector<SharedPtr<Control>>& buttons = dialog.balloon().m_buttons;
        if (buttons.empty()) {
            dialog.on_key(key_space, state_down);
            return;
        }
        const StrCache answer = m_answers.empty() ? StrCache() : m_answers.front();
        if (!m_answers.empty())
            m_answers.pop_front();
        for (std::size_t i = 0; i < buttons.size() && i < dialog.m_replies.size(); ++i)
            if (dialog.m_replies[i].id == answer) {
                buttons[i]->clicked.emit();
                return;
            }
        dialog.close();
    }

    // The pictures loaded so far, in order.
    std::vector<std::string> pictures() const
    {
        std::vector<std::string> out;
        for (const std::string& name : loads)
            if (name.size() > 4 && name.compare(name.size() - 4, 4, ".jpg") == 0)
                out.push_back(name);
        return out;
    }

    virtual void on_loaded(const std::string& name) { loads.push_back(name); }

    TempDir m_personal;
    Game* game = nullptr;
    std::vector<std::vector<std::string>> commands;
    std::size_t stack_at_commands = 0;
    std::vector<std::string> loads;
    std::set<std::string> m_registered;
    std::deque<std::function<void()>> m_scenes;
    std::deque<std::function<StrCache()>> m_map_actions;
    // The last map an action ran on.
    WeakPtr<Frame> m_acted_on;
    std::vector<TalkRecord> m_talk_records;
    std::deque<StrCache> m_answers;
    bool m_playing = false;
    int m_talks = 0;
    int m_flow = 0;
    static constexpr const char* k_flow_player = "Flow";
};

} // namespace testing
} // namespace vek
