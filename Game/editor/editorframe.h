// The level editor: a full-screen frame over the map screen, reached in
// developer mode, in which the maps of the match-3 missions are picked from
// the rooms, painted with the tools, their decor moved, turned, mirrored and
// duplicated, their properties edited, saved and test-played on a copy of
// the player's profile.
#pragma once

#include "Game/editor/editortools.h"

#include "UI/frame.h"
#include "UI/menu.h"

#include "sprite/textsprite.h"

#include "Math/vector2.h"

#include "base/sharedobject.h"
#include "base/strcache.h"

#include <string>
#include <vector>

namespace vek {

class Artist;
class Field;
class Item;
class Sprite;

class EditorFrame : public Frame {
public:
    // The profile a test run plays on.
    static constexpr const char* k_test_profile = "editor";

    // Map 0: no map.
    EditorFrame(int map, ControlIniter& initer);
    ~EditorFrame() override;

    void draw(Artist& artist) override;
    void draw_over(Artist& artist) override;
    void on_mouse_move(const Vector2<int>& local) override;
    bool on_key(Key key, KeyState state) override;
    void on_attached() override;
    void load() override;

    void set_tool(const SharedPtr<Tool>& tool);
    // Room id, or room id x 100 + n for the room's mission n.
    void select_map(int mission);
    // The map read from its file again; the prize palette follows it.
    void open_map();
    // Nothing for an empty sprite.
    void add_tool_option(Menu* menu, const SharedPtr<Sprite>& sprite, const SharedPtr<Tool>& tool);
    void on_command(const StrCache& id);
    // Saves, then plays the map on a copy of the current profile.
    void test_map();
    // The map file where the game loads it, and a kept copy where the map
    // baker takes it, when the build names that folder.
    void save_map();
    Vector2<float> to_map_point(const Vector2<int>& p) const;
    void update_cursor();
    void scroll_view(const Vector2<float>& delta);
    // Wraps at both ends; the name itself when it is not listed.
    StrCache next_decor(const StrCache& name, int step) const;
    // "No map", or the map's name, size and what it holds.
    std::string summary() const;
    // The road from the Trail start, in steps; a ring counts no further
    // than the map has cells.
    int road_length() const;

    Field* field() const { return m_field.get(); }
    int map_number() const { return m_map_number; }
    Item* selection() const;
    const SharedPtr<Tool>& tool() const { return m_tool; }
    const Vector2<int>& brush() const { return m_brush; }
    const Vector2<int>& brush_cell() const { return m_brush_cell; }
    const Vector2<int>& cursor_cell() const { return m_cursor_cell; }
    const Vector2<float>& cursor() const { return m_cursor; }
    Menu& menu() { return m_menu; }
    const std::vector<StrCache>& decor_names() const { return m_decor_names; }

private:
    void fill_rooms_menu();
    void fill_palettes();
    // The selection keys on a decor; false when the key goes on.
    bool selection_key(Key key);
    void center_view();
    void draw_map(Artist& artist);

    // Cleared first thing in the destructor: a command still queued then is
    // dropped.
    bool m_alive = true;
    int m_map_number;
    SharedPtr<Field> m_field;
    WeakPtr<Item> m_selection;
    Vector2<int> m_last_point{0, 0};
    SharedPtr<Tool> m_tool;
    Vector2<int> m_brush{1, 1};
    Vector2<int> m_brush_cell{0, 0};
    Vector2<int> m_cursor_cell{0, 0};
    Vector2<float> m_cursor{0, 0};
    SharedPtr<Sprite> m_interface;
    Menu m_menu;
    TextSprite m_info;
    TextSprite m_prize_label;
    std::vector<StrCache> m_decor_names;
};

} // namespace vek
