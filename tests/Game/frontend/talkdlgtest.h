// What the talk dialog tests share: the play screens' fixture (the game
// service on a driven window 1024 by 768, the manual clock, the game data, a
// play frame to push) with talks of the game data written for the dialog, an
// arrow sprite on a timer, a font of fixed advances (9 units a glyph), and presses and clicks
// sent through the window, also from steps scripted into the talk's modal
// loop.
#pragma once

#include "../screens/screenfixture.h"
#include "namesfont.h"

#include "Game/frontend/talkdlg.h"

#include "Art/artservice.h"

#include "sprite/canvassprite.h"
#include "sprite/textsprite.h"

#include <string>
#include <vector>

namespace vek {
namespace testing {

class TalkTest : public ScreenFixture {
protected:
    TalkTest()
    {
        init_art_service();
        m_folder.put("data/fonts/talk.fnt", names_font());
        Skin& skin = *Skin::instance();
        if (skin_has_node(SkinPath("effects.arrow"), false))
            skin.remove_node(SkinPath("effects.arrow"));
        skin.add_text(SkinPath("effects"),
                      "arrow \"class vek::Sprite\" : screentest.node { timer : screentest.timer { }\n"
                      "  head <child> \"class vek::Sprite\" : screentest.node { size \"(20, 16)\" }\n"
                      "  tail <child> \"class vek::Sprite\" : screentest.node { size \"(0, 8)\" } }");
        const std::string page = " <phrase> : phrase_base { y 600 text ";
        skin.add_text(SkinPath("talks"),
                      "one { once false sound \"\" complete false p0" + page + "\"One.\" } }\n" +
                          "three { once false sound \"\" complete false p0" + page + "\"First.\" sound greet }\n" + "  p1" +
                          page + "\"Second.\" }\n  p2" + page + "\"Third.\" } }\n" +
                          "whole { once false sound \"\" complete true p0" + page + "\"First.\" }\n  p1" + page +
                          "\"Last.\" } }\n" + "ask { once false sound \"\" complete false p0" + page +
                          "\"Well?\" }\n"
                          "  yes <reply> { id agree text \"Yes\" } no <reply> { id refuse text \"No\" } }\n" +
                          "tell { once false sound \"\" complete false p0" + page + "\"Ask.\" } p1" + page +
                          "\"Then choose.\" }\n"
                          "  yes <reply> { id agree text \"Yes\" } no <reply> { id refuse text \"No\" } }\n");
        GameData::destroy();
        GameData::create();
    }
    ~TalkTest() override
    {
        if (Mainframe* mainframe = Mainframe::instance())
            mainframe->remove_tasks(&m_steps);
    }

    TalkDlg& talk() { return game->talk_dialog(); }
    Balloon& balloon() { return talk().balloon(); }
    Sprite* part(const char* name) { return balloon().sprite()->find(StrCache(name), false); }
    CanvasSprite& canvas() { return *dynamic_cast<CanvasSprite*>(part("canvas")); }
    TextSprite& text() { return *dynamic_cast<TextSprite*>(part("text")); }
    void use_font() { text().set_font_name("fonts/talk.fnt"); }

    // Input through the window, left for the loop to route.
    void send_press(Key key = key_space)
    {
        window->m_on_key.emit(key, state_down);
        window->m_on_key.emit(key, state_up);
    }
    void send_click_at(const Vector2<int>& point)
    {
        window->m_on_pointer_move.emit(Vector2<float>(float(point.x), float(point.y)));
        send_press(key_mouse_left);
    }
    Vector2<int> centre_of(const Control& control)
    {
        Vector2<int> centre(control.size().x / 2, control.size().y / 2);
        control.local_to_screen(centre);
        return centre;
    }

    // Each step runs 20 ms after the one before, inside whatever loop runs
    // then; a loop still running a second after the last one is quit.
    void steps(std::vector<std::function<void()>> list)
    {
        int at = 0;
        for (std::function<void()>& step : list)
            Mainframe::instance()->add_task(std::move(step), at += 20, TASK_ONCE, &m_steps);
        Mainframe::instance()->add_task(
            [this] {
                timed_out = true;
                Mainframe::instance()->quit();
            },
            at + 1000, TASK_ONCE, &m_steps);
    }
    void end_steps()
    {
        Mainframe::instance()->remove_tasks(&m_steps);
        Mainframe::instance()->cancel_quit();
    }

    int m_steps = 0;
    bool timed_out = false;
};

} // namespace testing
} // namespace vek
