// What the level editor's tests share: the match-3 screen's fixture with
// the editor's skin, item nodes placed in the palettes' groups, maps written
// as the game reads them, and the editor pushed over the game's flow with
// the pointer and keys driven through the window.
#pragma once

#include "editorskin.h"

#include "../screens/gameframetest.h"

#include "Game/editor/editorframe.h"
#include "Game/field/field.h"
#include "Game/pieces/cell.h"
#include "Game/pieces/decor.h"
#include "Game/pieces/token.h"

#include "window/key.h"

#include <string>
#include <vector>

namespace vek {
namespace testing {

class EditorTest : public GameFrameTest {
protected:
    // SDL's scancode of the left Control key, and its buttons.
    static constexpr int k_scancode_control = 224;
    static constexpr int k_button_left = 1;
    static constexpr int k_button_middle = 2;
    static constexpr int k_button_right = 3;

    EditorTest()
    {
        Skin& skin = *Skin::instance();
        add_editor_skin(skin);
        // Two token kinds and the two decors in their palettes.
        for (const auto& [item, group] : std::vector<std::pair<const char*, const char*>>{
                 {"items.red", "tokens"}, {"items.green", "tokens"}, {"items.decor_tree", "scenery"},
                 {"items.decor_rug", "scenery"}})
            skin.add_text(SkinPath(item), std::string("editor_group ") + group);
        // The token kinds show in their palette by a sprite of their own.
        for (const char* item : {"items.red", "items.green"})
            skin.add_text(SkinPath(item), "sprite \"class vek::Sprite\" : plain { size \"(6, 1)\" }");
        // The game data again, with the editor's talks.
        GameData::destroy();
        GameData::create();
        prepare_quest();
        // The map screen under the editor keeps the talks open.
        game->enable_talks(true);
        // A token of 2 x 2 cells, and the prize token the prize palette makes.
        skin.add_text(SkinPath("items"), "square \"vek::BigToken\" : pieces.big { }\n"
                                         "prize \"vek::Prize\" : pieces.prize { }");
    }
    ~EditorTest() override
    {
        if (editor && game->frame_manager().contains(editor.get()))
            game->frame_manager().pop(editor.get(), LinearSpline<float, Color>());
        pump();
        editor = nullptr;
    }

    // A map of w x h cells (all of them made) with the rules.
    void put_map(int mission, int w, int h, GameRules rules = GameRules::normal)
    {
        Field field;
        field.set_map_id(mission);
        field.make_board(Vector2<int>(w, h));
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                field.create_cell(Vector2<int>(x, y));
        field.set_rules(rules);
        m_folder.put("maps/m" + std::to_string(mission) + ".map");
        ASSERT_TRUE(write_map_file(field, m_folder / ("maps/m" + std::to_string(mission) + ".map")));
    }

    void open_editor(int map)
    {
        editor = SharedPtr<EditorFrame>(
            new EditorFrame(map, Control::independent_initer(SkinPath("frames.editor_frame")).self()));
        game->frame_manager().push(editor, LinearSpline<float, Color>());
        pump();
    }
    Field& map() const { return *editor->field(); }

    // The screen point of the cell's centre.
    Vector2<int> screen_of(const Vector2<int>& cell) const
    {
        return map().field_to_screen(map().cell_to_point(cell));
    }
    // The pointer moved to a screen point, as the window reports it.
    void point(const Vector2<int>& at)
    {
        window->m_on_pointer_move.emit(Vector2<float>(static_cast<float>(at.x), static_cast<float>(at.y)));
        pump();
    }
    void point_cell(const Vector2<int>& cell) { point(screen_of(cell)); }
    // A key down and up; time passes after, so that the next click is no
    // double click.
    void key(Key k)
    {
        window->m_on_key.emit(k, state_down);
        pump();
        window->m_on_key.emit(k, state_up);
        pump();
        pass(500);
    }
    void click_cell(const Vector2<int>& cell, Key button = key_mouse_left)
    {
        point_cell(cell);
        key(button);
    }
    // A pointer move with the button held.
    void drag_to(const Vector2<int>& at, int sdl_button)
    {
        keyboard.press_button(sdl_button);
        point(at);
        keyboard.press_button(sdl_button, false);
    }
    int talks_of(const std::string& id) const
    {
        int count = 0;
        for (const std::string& text : talk_ids())
            count += text == id;
        return count;
    }
    // "x,y" of the cells that exist.
    std::vector<std::string> cells() const
    {
        std::vector<std::string> out;
        map().for_each_cell([&out](const Vector2<int>& p) { out.push_back(std::to_string(p.x) + "," + std::to_string(p.y)); });
        return out;
    }

    api::ManualKeyboard keyboard;
    SharedPtr<EditorFrame> editor;
};

} // namespace testing
} // namespace vek
