// What the profile dialog tests share: the game service over the shell
// fixture (a driven window, the manual clock) with its players' file in a
// personal folder of its own, the profile dialogs and their two messages
// written small with a font of the printable ASCII characters and e acute,
// and input typed and clicked through the window, also from scripted steps
// that run inside the dialogs' modal loops.
#pragma once

#include "../service/gameservicetest.h"
#include "namesfont.h"

#include "Game/frontend/newprofiledlg.h"
#include "Game/frontend/profiledlg.h"

#include "UI/messagedialog.h"

#include "Art/artservice.h"

#include "sprite/canvassprite.h"

#include "skin/textpreprocessor.h"

#include "base/platform.h"

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

namespace vek {
namespace testing {

// An untextured picture of the size, white unless tinted.
inline std::string plain_image(int width, int height)
{
    return "\"class vek::ImageSprite\" { state_mask 0 state_value 0 position \"(0, 0)\" pivot \"(0, 0)\"\n"
           "  size \"(" +
           std::to_string(width) + ", " + std::to_string(height) +
           ")\" rotation 0 scale \"(1, 1)\" depth 0 color \"(1, 1, 1)\" shape rectangle\n"
           "  clickability childs blend_type 0 tex_adress 0 inherit 0 texture \"\" placement full\n"
           "  tbegin \"(0, 0)\" tsize \"(1, 1)\" secondary_texture \"\" secondary_placement full\n"
           "  secondary_tbegin \"(0, 0)\" secondary_tsize \"(1, 1)\" }";
}

// What a text shows with the resolver, as UTF-8.
inline std::string shown_text(const std::string& text, const TextResolver& resolver)
{
    std::wstring wide;
    preprocess_text(text, wide, resolver);
    std::string utf8;
    api::wide_to_utf8(wide, utf8);
    return utf8;
}

class ProfileDialogTest : public GameServiceTest {
protected:
    // The height of a list entry, and where the list lies in its dialog.
    static constexpr int k_row = 20;
    static constexpr int k_list_x = 10;
    static constexpr int k_list_y = 10;

    ProfileDialogTest() : ProfileDialogTest(true) {}
    // Without a flow: the test runs its own. With `shipped_select`, the
    // selection dialog is the game's own, as its skin lays out and draws it.
    explicit ProfileDialogTest(bool flow, bool shipped_select = false)
    {
        init_art_service();
        m_folder.put("data/fonts/names.fnt", names_font());
        Skin& skin = *Skin::instance();
        for (const char* node :
             {"dialogs.new_profile", "dialogs.select_profile", "dialogs.profile_present", "dialogs.profile_delete"})
            if (!shipped_select || std::string(node) != "dialogs.select_profile")
                skin.remove_node(SkinPath(node));
        const std::string buttons = "  ok : button { x 400 y 10 sx 80 sy 30 }\n"
                                    "  new : button { x 400 y 50 sx 80 sy 30 }\n"
                                    "  delete : button { x 400 y 90 sx 80 sy 30 }\n";
        const std::string list = "  profiles : list_box { x 10 y 10 sx 300 sy 300";
        skin.add_text(SkinPath("dialogs"),
                      "new_profile : dialog { exclusive true sx 400 sy 200\n"
                      "  name : edit_box { x 10 y 10 sx 300 sy 30 permanent_focus true\n"
                      "    caption : edit_box.caption { font \"fonts/names.fnt\" } }\n"
                      "  ok : button { x 10 y 100 sx 80 sy 30 }\n"
                      "  cancel : button { x 100 y 100 sx 80 sy 30 } }\n" +
                          (shipped_select ? std::string()
                                      : "select_profile : dialog { exclusive true sx 600 sy 400\n" + list +
                                            "\n    item " + plain_image(300, k_row) + " }\n" + buttons + "}\n") +
                          // The same without an entry's look.
                          "bare_select : dialog { exclusive true sx 600 sy 400\n" +
                          list + " }\n" + buttons +
                          "}\n"
                          "profile_present : message_dialog { ok <button> : button { keys \"{ key_enter }\" } }\n"
                          "profile_delete : message_dialog { data { legend \"Delete {&profile}?\" }\n"
                          "  ok <button> : button { keys \"{ key_enter }\" }\n"
                          "  cancel <button> : button { x 100 keys \"{ key_escape }\" } }\n");
        // The game's flow runs on the loop's first step: it is over before
        // the dialogs run.
        if (flow)
            run_flow_with(nullptr);
    }
    ~ProfileDialogTest() override
    {
        if (Mainframe* mainframe = Mainframe::instance())
            mainframe->remove_tasks(&m_script);
    }

    ProfileStore& store() { return game->m_profiles; }

    // Added in order, each a copy of the current one; the last one named
    // current is selected.
    void players(std::initializer_list<const char*> names, const char* current = nullptr)
    {
        for (const char* name : names)
            store().add(name);
        if (current)
            store().select(current);
    }
    std::vector<std::string> player_names()
    {
        std::vector<std::string> out;
        for (const Profile& profile : store().profiles())
            out.push_back(profile.name());
        return out;
    }

    // Input through the window, left for the loop to route.
    void send_text(const std::string& bytes)
    {
        for (char c : bytes)
            window->m_on_char.emit(static_cast<unsigned char>(c));
    }
    void send_key(Key key)
    {
        window->m_on_key.emit(key, state_down);
        window->m_on_key.emit(key, state_up);
    }
    // As the window delivers Return: the key, its character, the key again.
    void send_return()
    {
        window->m_on_key.emit(key_enter, state_down);
        window->m_on_char.emit(13);
        window->m_on_key.emit(key_enter, state_up);
    }
    void send_click_at(int x, int y)
    {
        window->m_on_pointer_move.emit(Vector2<float>(float(x), float(y)));
        send_key(key_mouse_left);
    }
    void send_click(const Control& control)
    {
        Vector2<int> centre(control.size().x / 2, control.size().y / 2);
        control.local_to_screen(centre);
        send_click_at(centre.x, centre.y);
    }
    // A click on the list's entry of the index in a dialog at the origin;
    // a double click holds the pointer still, as a move ends the double.
    void send_entry_click(int index) { send_click_at(k_list_x + 20, k_list_y + index * k_row + k_row / 2); }
    void send_entry_double_click(int index)
    {
        send_entry_click(index);
        send_key(key_mouse_left);
    }

    // Each step runs 50 ms after the one before, inside whatever loop runs
    // then; the steps of one script end together with the test.
    void script(std::vector<std::function<void()>> steps)
    {
        int at = 0;
        for (std::function<void()>& step : steps)
            Mainframe::instance()->add_task(std::move(step), at += 50, TASK_ONCE, &m_script);
    }
    // The dialog run modally on the root with the steps; should the steps
    // not end it, the loop is quit a while after the last one.
    StrCache run(Dialog& dialog, std::vector<std::function<void()>> steps)
    {
        const int timeout = 50 * static_cast<int>(steps.size()) + 2000;
        script(std::move(steps));
        bool timed_out = false;
        Mainframe::instance()->add_task(
            [&timed_out] {
                timed_out = true;
                Mainframe::instance()->quit();
            },
            timeout, TASK_ONCE, &m_script);
        const StrCache result = dialog.run_modal(root);
        Mainframe::instance()->remove_tasks(&m_script);
        Mainframe::instance()->cancel_quit();
        EXPECT_FALSE(timed_out) << "the steps did not end the dialog";
        return result;
    }

    // The message dialog running on top, or null.
    MessageDialog* message() const { return dynamic_cast<MessageDialog*>(ui->capture_top()); }
    std::string message_node() const { return message() ? message()->skin_path().dotted() : "(none)"; }
    // What the message's "{&profile}" and its legend show; empty without a
    // message.
    std::string message_profile() const { return message_shows("{&profile}"); }
    std::string message_legend() const { return message_shows("{&legend}"); }
    std::string message_shows(const std::string& text) const
    {
        MessageDialog* shown = message();
        if (!shown)
            return std::string();
        return shown_text(text, [shown](const std::string& key, std::string& value) {
            return shown->get_data(key, value);
        });
    }

    int m_script = 0;
};

} // namespace testing
} // namespace vek
