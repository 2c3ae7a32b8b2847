// What the play screen tests share: the quest fixture (the game service on
// a driven window, the manual clock, the game data, a current player) with
// small skin nodes for the main panel, the in-game menu and the options,
// and effect nodes whose sprites play on timers and fire logic events; a
// play frame that counts its ticks; and steps scripted into the modal
// loops the frame runs.
#pragma once

#include "../frontend/optionsnode.h"
#include "../quest/questfixture.h"

#include "Game/field/field.h"
#include "Game/screens/playframe.h"

#include "UI/framemanager.h"
#include "UI/messagedialog.h"

#include "sprite/sprite.h"
#include "sprite/spritelogic.h"

#include "mainframe/mainframe.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace vek {
namespace testing {

class TestPlayFrame : public PlayFrame {
public:
    explicit TestPlayFrame(ControlIniter& initer) : PlayFrame(initer) {}

    void tick() override
    {
        ++ticks;
        if (on_tick)
            on_tick();
    }
    void on_effect_event(const SpriteLogic::Event& event) override
    {
        events.push_back(event.name.c_str());
        if (event.sprite)
            event_points.push_back(event.sprite->world_position());
        PlayFrame::on_effect_event(event);
    }
    void show_hint_path(const std::string& text) override
    {
        hint_texts.push_back(text);
        PlayFrame::show_hint_path(text);
    }
    void on_detach() override
    {
        if (on_detaching)
            on_detaching();
        PlayFrame::on_detach();
    }

    using PlayFrame::m_effects;

    int ticks = 0;
    // The names of the effect layer's logic events, in order.
    std::vector<std::string> events;
    std::vector<std::string> hint_texts;
    // Where the events' sprites were.
    std::vector<Vector2<float>> event_points;
    std::function<void()> on_tick;
    std::function<void()> on_detaching;
};

// The quest panel along the bottom of a 1024 x 768 frame: the knapsack,
// the hint button with its gauge and the notepad.
inline std::string quest_panel_node()
{
    return "quest : control { y 0 y_snap bottom sx 0 sx_snap relative sy 112\n"
           "  knapsack : control { x 16 y 16 sx 640 sy 80\n"
           "    thing_caption \"class vek::TextSprite\" : screentest.text { } }\n"
           "  hint : button { x 917 y 9 sx 96 sy 96\n"
           "    sprite \"class vek::Sprite\" : screentest.node { size \"(96, 96)\"\n"
           "      gauge <child> \"class vek::Sprite\" : screentest.node { position \"(36, 84)\" inherit 33\n"
           "        filler <child> " +
           std::string(image_sprite()) +
           " } } }\n"
           "  notepad : control { x 676 y 8 sx 224 sy 96\n"
           "    sprite \"class vek::Sprite\" : screentest.node { size \"(224, 96)\" }\n"
           "    task \"class vek::TextSprite\" : screentest.text { } } }";
}

class ScreenFixture : public QuestFixture {
protected:
    ScreenFixture()
    {
        Skin& skin = *Skin::instance();
        for (const char* node : {"panels.main", "dialogs.menu", "dialogs.options", "effects.floating_text",
                                 "effects.hint_start", "effects.hint_fly", "effects.hint_finish",
                                 "effects.pickup_gold", "effects.bare"})
            if (skin_has_node(SkinPath(node), false))
                skin.remove_node(SkinPath(node));
        add("screentest {\n"
            "  node \"class vek::Sprite\" { state_mask 0 state_value 0 position \"(0, 0)\" pivot \"(0, 0)\"\n"
            "    size \"(8, 8)\" rotation 0 scale \"(1, 1)\" depth 0 color \"(1, 1, 1)\" shape rectangle\n"
            "    clickability none blend_type 0 tex_adress 0 inherit 1 }\n"
            "  text \"class vek::TextSprite\" : screentest.node { font \"\" text \"\" valign center halign center\n"
            "    brilliance 0 font_scale \"(1, 1)\" }\n"
            "  timer { parameter -1 period 100 cyclic none coeff_law linear random_start 0 period_spread 0 }\n"
            "  ctl { state_mask 0 state_value 0 momentary 0 fleeting 0 }\n"
            "  play : frame { sx 0 sy 0 sx_snap relative sy_snap relative\n"
            "    take <cursor> { hardware \"\" software \"\" } read <cursor> { hardware \"\" software \"\" } }\n"
            "}\n");
        skin.add_text(SkinPath("panels"),
                      "main : control { sx 0 sy 136 sx_snap relative\n"
                      "  menu : button { x 12 y 12 sx 40 sy 40 x_snap right }\n"
                      "  caption : control { sx 440 sy 44 x_snap center data { caption \"\" } }\n"
                      "  gold \"class vek::TextSprite\" : screentest.text { position \"(178, 86)\" }\n"
                      "  gems \"class vek::Sprite\" : screentest.node { position \"(234, 56)\" } }");
        skin.add_text(SkinPath("dialogs"),
                      "menu : message_dialog { sx 400 sy 400 exclusive true\n"
                      "  resume <button> : button { } options <button> : button { } menu <button> : button { }\n"
                      "  fps <button> : button { hidden true } money <button> : button { hidden true } }\n" +
                          options_dialog_node("options", "sx 600 sy 540 exclusive true"));
        // Each phase of "pickup_gold" moves on by an event of its own
        // timer: the take from a child's controller, the flight near its end.
        skin.add_text(SkinPath("effects"),
                      "floating_text \"class vek::TextSprite\" : screentest.text { timer : screentest.timer { period 500 } }\n"
                      "hint_start \"class vek::Sprite\" : screentest.node { timer : screentest.timer { } }\n"
                      "hint_finish \"class vek::Sprite\" : screentest.node { timer : screentest.timer { } }\n"
                      "hint_fly \"class vek::Sprite\" : screentest.node { timer : screentest.timer { } }\n"
                      "bare \"class vek::Sprite\" : screentest.node { timer : screentest.timer { period 300 } }\n"
                      "pickup_gold {\n"
                      "  disappear \"class vek::Sprite\" : screentest.node {\n"
                      "    part <child> \"class vek::Sprite\" : screentest.node {\n"
                      "      taken <controller> \"class vek::EventController\" : screentest.ctl { event_name taken\n"
                      "        events \"{ 0.5, 0 }\" timer : screentest.timer { period 200 } } } }\n"
                      "  fly \"class vek::Sprite\" : screentest.node { timer : screentest.timer { }\n"
                      "    arrived <controller> \"class vek::EventController\" : screentest.ctl { event_name arrived\n"
                      "      events \"{ 0.98, 0 }\" } }\n"
                      "  appear \"class vek::Sprite\" : screentest.node { timer : screentest.timer { } } }");
    }
    ~ScreenFixture() override
    {
        if (Mainframe* mainframe = Mainframe::instance())
            mainframe->remove_tasks(&m_script);
        frame = nullptr;
    }

    // A map holding only what the mission's settings give a board, as a
    // mission without a map file was once played on: now it is not played.
    void put_settings_map(int mission)
    {
        Field field;
        field.load_map(mission);
        const std::string name = "maps/m" + std::to_string(mission) + ".map";
        m_folder.put(name);
        ASSERT_TRUE(write_map_file(field, m_folder / name));
    }

    // The frame pushed over the title inside the game's flow.
    void push()
    {
        frame = SharedPtr<TestPlayFrame>(
            new TestPlayFrame(Control::independent_initer(SkinPath("screentest.play")).self()));
        game->frame_manager().push(frame, LinearSpline<float, Color>());
        pump();
    }
    void push_cover()
    {
        cover = SharedPtr<Frame>(new Frame(Control::independent_initer(SkinPath("frames.map_frame")).self()));
        game->frame_manager().push(cover, LinearSpline<float, Color>());
        pump();
    }
    void pop_cover()
    {
        game->frame_manager().pop(cover.get(), LinearSpline<float, Color>());
        pump();
    }

    // Each step runs 20 ms after the one before, inside whatever loop runs
    // then.
    void script(std::vector<std::function<void()>> steps)
    {
        int at = 0;
        for (std::function<void()>& step : steps)
            Mainframe::instance()->add_task(std::move(step), at += 20, TASK_ONCE, &m_script);
    }
    // Moves the clock in steps of 10 ms, so that every periodic task and
    // every drawing runs on the way.
    void walk(int ms)
    {
        for (int done = 0; done < ms; done += 10)
            pass(10);
    }

    // The exclusive dialog running on top, or null.
    Dialog* dialog() const { return dynamic_cast<Dialog*>(ui->capture_top()); }
    std::string dialog_node() const { return dialog() ? dialog()->skin_path().dotted() : "(none)"; }
    // Ends the dialog on top with the result, as its button would.
    std::function<void()> choose(const char* result)
    {
        return [this, result] {
            if (Dialog* top = dialog())
                top->end(StrCache(result));
        };
    }

    // A logic event of the sprite, as one of its controllers fires it.
    static void fire(Sprite& sprite, const char* name)
    {
        SpriteLogic::Event event;
        event.sprite = &sprite;
        event.name = StrCache(name);
        if (SpriteLogic* logic = sprite.logic())
            logic->fire(event);
    }

    int gold() const { return m_profile.m_gold; }

    // The effect layer's children, in drawing order.
    std::vector<Sprite*> effects() const
    {
        std::vector<Sprite*> out;
        for (Sprite* child = frame->effects().first_child(); child; child = frame->effects().next_child(child))
            out.push_back(child);
        return out;
    }

    SharedPtr<TestPlayFrame> frame;
    SharedPtr<Frame> cover;
    int m_script = 0;
};

} // namespace testing
} // namespace vek
