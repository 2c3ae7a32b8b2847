/*
 * A level editor screen that opens a map by number into a Field, fills its menus with rooms,
 * missions and tool palettes from game data and the skin, and edits the map with the pointer and
 * keys. A current tool, set only through set_tool, gets clicks, drags and unhandled keys. With no
 * tool, a click selects the item under the cursor, and a selected decor can be moved, turned,
 * mirrored or duplicated. Menu commands arrive deferred and are ignored once the frame is being
 * destroyed. A test saves the map and plays it modally on a fresh test profile, then selects the
 * player's profile again. Drawing puts marks, the tool's preview and a summary line over the
 * field.
 */
#include "Game/editor/editorframe.h"

#include "Game/data/gamedata.h"
#include "Game/data/gamehost.h"
#include "Game/data/gamerecords.h"
#include "Game/data/gametypes.h"
#include "Game/data/options.h"
#include "Game/data/switches.h"
#include "Game/editor/propertydialog.h"
#include "Game/field/field.h"
#include "Game/pieces/cell.h"
#include "Game/pieces/decor.h"
#include "Game/pieces/item.h"
#include "Game/pieces/token.h"
#include "Game/profile/profile.h"
#include "Game/profile/profilestore.h"
#include "Game/screens/gameframe.h"

#include "UI/controliniter.h"
#include "UI/framemanager.h"

#include "Art/artist.h"

#include "Math/intround.h"
#include "Math/matrix.h"
#include "Math/rect.h"

#include "sprite/sprite.h"

#include "skin/skin.h"
#include "skin/skinpath.h"
#include "skin/skinreaders.h"

#include "mainframe/mainframe.h"
#include "mainframe/selectors.h"

#include "base/clone.h"
#include "base/filepath.h"
#include "base/files.h"
#include "base/log.h"
#include "base/membuffer.h"
#include "base/numconvert.h"
#include "base/textio.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace vek {

namespace {

// Source name passed with every assertion this file reports.
const char* const k_editorframe_source = "Game/editorframe";

// Keys the key table has no name for.
const Key k_keypad_plus = static_cast<Key>(107);
const Key k_keypad_minus = static_cast<Key>(109);
const Key k_f5 = static_cast<Key>(116);
// A duplicated decor lies this far right and below its source.
const float k_duplicate_offset = 16.0f;
// The pointer's vertical movement turns a decor by this many pixels a radian.
const float k_turn_pixels = 100.0f;

// Command ids compared in on_command; the names after them are submenus, a child sprite name and
// skin keys.
const StrCache k_save("save");
const StrCache k_properties("properties");
const StrCache k_test("test");
const StrCache k_exit("exit");
const StrCache k_crates("crates");
const StrCache k_roads("roads");
const StrCache k_gloom("gloom");
const StrCache k_cleans("cleans");
const StrCache k_editorframe_center("center");
const StrCache k_rooms("rooms");
const StrCache k_brushes("brushes");
const StrCache k_plates("plates");
const StrCache k_chains("chains");
const StrCache k_items("items");
const StrCache k_prizes("prizes");
const StrCache k_decors("decors");
const StrCache k_caption("caption");
const StrCache k_editor_group("editor_group");
const StrCache k_sprite("sprite");

// The sprite of the node; null for a missing or empty node.
SharedPtr<Sprite> editorframe_read_sprite(const SkinPath& path)
{
    SharedPtr<Sprite> sprite;
    // Only an existing node is read, so a missing one leaves the pointer null.
    if (skin_has_node(path, false))
        read_skin_value(path, sprite);
    return sprite;
}

// The option sprite under the menu's node, its caption set.
SharedPtr<Sprite> caption_sprite(const SkinPath& menu_node, const std::string& caption)
{
    SharedPtr<Sprite> sprite = editorframe_read_sprite(menu_node.join_text("option.sprite"));
    if (sprite)
        sprite->for_each_child(
            [&caption](Sprite* child) {
                // Only descendants with this name that are text sprites get the caption; others
                // are left as they are.
                if (child->name() == k_caption)
                    if (TextSprite* label = dynamic_cast<TextSprite*>(child))
                        label->set_text(caption);
            },
            true);
    return sprite;
}

SharedPtr<Sprite> copy_sprite(const Sprite* source)
{
    // A clone, so a menu option gets its own sprite rather than the game data's; a null source
    // gives null.
    return source ? SharedPtr<Sprite>(clone<Sprite>(source)) : SharedPtr<Sprite>();
}

// The cell whose centre is nearest, halves away from zero, with or
// without a map.
Vector2<int> cell_of(const Vector2<float>& point)
{
    // With a map the point is in map units, so 1.5 cells gives 2 and -1.5 cells gives -2.
    return Vector2<int>(round_int(point.x / Field::k_cell_size), round_int(point.y / Field::k_cell_size));
}

std::string quoted(const std::string& text)
{
    // Writes the text as the stream writes strings, which summary uses to show the map's name
    // quoted.
    MemBuffer buffer(Buffer::WRITE | Buffer::CREATE);
    {
        // The inner scope ends the stream before the buffer's bytes are copied out.
        TStream stream(&buffer);
        stream.write_string(text);
    }
    return std::string(reinterpret_cast<const char*>(buffer.data()), static_cast<std::size_t>(buffer.size()));
}

// Selects the remembered profile again however the test ends.
class ProfileRestore {
public:
    ProfileRestore(ProfileStore& store, std::string name) : m_store(store), m_name(std::move(name)) {}
    ~ProfileRestore()
    {
        // A destructor must not throw, and this one may run while a failed test unwinds, so a
        // failure is reported rather than let through.
        try {
            m_store.select(m_name);
        } catch (...) {
            report_assertion(k_editorframe_source, __LINE__, "The player's profile could not be selected again.");
        }
    }
    ProfileRestore(const ProfileRestore&) = delete;
    ProfileRestore& operator=(const ProfileRestore&) = delete;

private:
    ProfileStore& m_store;
    std::string m_name;
};

} // namespace

EditorFrame::EditorFrame(int map, ControlIniter& initer)
    : Frame(initer), m_map_number(map), m_menu(child_initer(StrCache("menu")).self())
{
    // Delivery is deferred, so on_command can run after destruction has begun, hence its m_alive
    // check; passing this lets the destructor disconnect by owner.
    m_menu.m_selected.connect_deferred([this](StrCache id) { on_command(id); }, this);
}

EditorFrame::~EditorFrame()
{
    // Cleared first, so a command still queued does nothing.
    m_alive = false;
    m_menu.m_selected.disconnect(this);
    // Drops a pending test task, whose lambda holds this.
    if (Mainframe* mainframe = Mainframe::instance())
        mainframe->remove_tasks(this);
    // The palettes' callbacks hold tools that point back here.
    m_tool = nullptr;
    // Detaches the member menu from the frame's children before the member itself is destroyed.
    drop_child(&m_menu);
}

void EditorFrame::load()
{
    Frame::load();
    SkinPath at(skin_path());
    // The summary text sprite and the prize index label, both drawn by this frame.
    read_skin_key(at, StrCache("info"), m_info);
    read_skin_key(at, StrCache("prize"), m_prize_label);
    // Optional: without an interface sprite, draw_map skips it.
    m_interface = editorframe_read_sprite(skin_path().join_name(StrCache("interface_spr")));
}

// --- Maps and palettes.

void EditorFrame::on_attached()
{
    Frame::on_attached();
    // The map opens before the palettes are filled; open_map clears and refills only the prizes
    // submenu.
    open_map();
    add_key_listener(0);
    fill_rooms_menu();
    fill_palettes();
}

void EditorFrame::fill_rooms_menu()
{
    Menu* rooms = m_menu.submenu(k_rooms);
    GameData* data = GameData::instance();
    if (!rooms || !data)
        return;
    const SkinPath popup_node("sui.popup_menu");
    for (const auto& entry : data->m_rooms) {
        const RoomData& room = entry.second;
        // Rooms with neither an entry mission nor numbered missions are left out of the menu.
        if (!room.mission && room.missions.empty())
            continue;
        SharedPtr<Sprite> sprite =
            caption_sprite(rooms->skin_path(), std::to_string(room.id) + " (" + room.desc + ")");
        SharedPtr<Menu> popup(new Menu(independent_initer(popup_node).self()));
        const int id = room.id;
        if (room.mission)
            popup->add_option(StrCache(), caption_sprite(popup_node, "Entry"), [this, id] { select_map(id); });
        for (const auto& numbered : room.missions) {
            // Numbered missions are room id times 100 plus their number: room 12, mission 3 opens
            // map 1203.
            const int mission = id * 100 + numbered.first;
            popup->add_option(StrCache(),
                              caption_sprite(popup_node, numbered.second.desc + "(" +
                                                             std::to_string(numbered.first) + ")"),
                              [this, mission] { select_map(mission); });
        }
        rooms->add_submenu_option(StrCache(), sprite, popup);
    }
}

void EditorFrame::fill_palettes()
{
    Menu* brushes = m_menu.submenu(k_brushes);
    GameData* data = GameData::instance();
    if (brushes && data) {
        Menu* plates = brushes->submenu(k_plates);
        Menu* chains = brushes->submenu(k_chains);
        // Copied into the same table shape as the ice art, so one lambda serves both.
        std::vector<std::vector<SharedPtr<Sprite>>> plate_icons;
        for (const PlateData& plate : data->m_plates)
            plate_icons.push_back(plate.icons);
        // Levels run from 0 to Cell::k_max_level inclusive; a level without art gets a null
        // sprite, and add_tool_option drops it.
        for (int level = 0; level <= Cell::k_max_level; ++level) {
            // The first picture of the level's art.
            const auto first = [level](const std::vector<std::vector<SharedPtr<Sprite>>>& table) -> const Sprite* {
                const std::size_t at = static_cast<std::size_t>(level);
                // For level 2 with two plates defined, the index is out of range and the result is
                // null.
                return at < table.size() && !table[at].empty() ? table[at].front().get() : nullptr;
            };
            if (plates)
                add_tool_option(plates, copy_sprite(first(plate_icons)),
                                SharedPtr<Tool>(new PlateTool(level)));
            if (chains)
                add_tool_option(chains, copy_sprite(first(data->m_ices)), SharedPtr<Tool>(new IceTool(level)));
        }
    }
    Menu* items = m_menu.submenu(k_items);
    Menu* decors = m_menu.submenu(k_decors);
    // Each item node with an editor_group goes to the items menu's submenu of that name, else the
    // decors menu's, else it is reported and skipped.
    for (SkinNodeIterator child(SkinPath("items")); child.valid(); child.next()) {
        const SkinPath node = SkinPath("items").join_name(child.name());
        const SkinPath group_node = node.join_name(k_editor_group);
        if (!skin_has_node(group_node, false))
            continue;
        StrCache group;
        skin_read_strcache(group_node, group);
        Menu* palette = nullptr;
        SharedPtr<Tool> tool;
        bool made = false;
        // A group found under items wins, so a name present in both menus becomes a token tool.
        if (items && (palette = items->submenu(group))) {
            TokenTool* token = new TokenTool(child.name(), -1);
            tool = SharedPtr<Tool>(token);
            made = static_cast<bool>(token->m_token);
        } else if (decors && (palette = decors->submenu(group))) {
            DecorTool* decor = new DecorTool(child.name());
            tool = SharedPtr<Tool>(decor);
            made = static_cast<bool>(decor->m_decor);
            // Recorded before the checks below, so a decor skipped for lacking a sprite or class
            // still takes part in next_decor's cycle.
            m_decor_names.push_back(child.name());
        } else {
            report_assertion(k_editorframe_source, 862, (quoted(group.c_str()) + " not found.").c_str());
            continue;
        }
        SharedPtr<Sprite> sprite = editorframe_read_sprite(node.join_name(k_sprite));
        if (!sprite) {
            report_assertion(k_editorframe_source, 869, "Sprite not found.");
            continue;
        }
        // A tool without a prototype could place nothing.
        if (!made) {
            report_assertion(k_editorframe_source, __LINE__, (quoted(child.name().c_str()) + " names no class.").c_str());
            continue;
        }
        // The option holds one shared tool, so choosing it again reuses the same tool object.
        palette->add_option(StrCache(), sprite, [this, tool] { set_tool(tool); });
    }
}

void EditorFrame::open_map()
{
    Menu* items = m_menu.submenu(k_items);
    Menu* prizes = items ? items->submenu(k_prizes) : nullptr;
    // Cleared on every open, so prizes of a previously opened map do not remain.
    if (prizes)
        prizes->clear_options();
    // Map number 0 means no map: without a field the editing keys fall through and drawing shows
    // only the summary.
    if (m_map_number == 0) {
        m_field = nullptr;
        return;
    }
    m_field = SharedPtr<Field>(new Field);
    m_field->load_map(m_map_number);
    m_field->build_border(true);
    // Option i places prize i; prizes without a sprite get no option.
    for (int i = 0; i < m_field->prize_count(); ++i) {
        const PrizeData* prize = m_field->prize(i);
        if (!prize || !prize->sprite || !prizes)
            continue;
        SharedPtr<Tool> tool(new TokenTool(StrCache("prize"), i));
        prizes->add_option(StrCache(), copy_sprite(prize->sprite.get()), [this, tool] { set_tool(tool); });
    }
}

void EditorFrame::select_map(int mission)
{
    // The open field is replaced without saving, so unsaved edits are dropped.
    m_map_number = mission;
    open_map();
}

void EditorFrame::set_tool(const SharedPtr<Tool>& tool)
{
    // Every tool gets its editor here before it can be applied; a null tool returns to selection
    // mode.
    m_tool = tool;
    if (m_tool)
        m_tool->m_editor = this;
}

void EditorFrame::add_tool_option(Menu* menu, const SharedPtr<Sprite>& sprite, const SharedPtr<Tool>& tool)
{
    // Levels or items without a picture get no option.
    if (!sprite || !menu)
        return;
    menu->add_option(StrCache(), sprite, [this, tool] { set_tool(tool); });
}

Item* EditorFrame::selection() const
{
    // A weak pointer, so an item removed from the field leaves no dangling selection.
    return m_selection.valid() ? m_selection.get() : nullptr;
}

// --- Pointer and view.

Vector2<float> EditorFrame::to_map_point(const Vector2<int>& p) const
{
    if (m_field)
        return m_field->screen_to_field(p);
    // Without a map, screen coordinates pass through unchanged.
    return Vector2<float>(static_cast<float>(p.x), static_cast<float>(p.y));
}

void EditorFrame::update_cursor()
{
    m_cursor = to_map_point(pointer_position());
    // Centred on the pointer; an even size leans to the lower-right cell.
    const Vector2<float> corner(m_cursor.x - (m_brush.x - 1) * Field::k_cell_size / 2,
                                m_cursor.y - (m_brush.y - 1) * Field::k_cell_size / 2);
    m_brush_cell = cell_of(corner);
    m_cursor_cell = cell_of(m_cursor);
}

void EditorFrame::scroll_view(const Vector2<float>& delta)
{
    if (!m_field)
        return;
    // The cursor is recomputed because the same pointer position now lies over another map point.
    m_field->set_view_position(m_field->view() + delta);
    update_cursor();
}

StrCache EditorFrame::next_decor(const StrCache& name, int step) const
{
    const auto it = std::find(m_decor_names.begin(), m_decor_names.end(), name);
    // A name not in the list is returned unchanged.
    if (it == m_decor_names.end())
        return name;
    const int n = static_cast<int>(m_decor_names.size());
    // The remainder keeps the dividend's sign: with 3 names, index 0 and step -1 gives -1,
    // corrected to 2.
    int index = (static_cast<int>(it - m_decor_names.begin()) + step) % n;
    if (index < 0)
        index += n;
    return m_decor_names[static_cast<std::size_t>(index)];
}

void EditorFrame::on_mouse_move(const Vector2<int>& p)
{
    // Screen-pixel movement since the last call; m_last_point is updated at the end.
    const Vector2<int> d = p - m_last_point;
    if (!is_key_up(key_mouse_middle))
        scroll_view(Vector2<float>(static_cast<float>(-d.x), static_cast<float>(-d.y)));
    update_cursor();
    if (m_tool) {
        // Drag tools apply on every move while a button is held: left sets, right clears.
        if (m_field && m_tool->drags()) {
            if (!is_key_up(key_mouse_left))
                m_tool->apply(Tool::k_set);
            else if (!is_key_up(key_mouse_right))
                m_tool->apply(Tool::k_clear);
        }
    } else if (Decor* decor = dynamic_cast<Decor*>(selection())) {
        if (!is_key_up(key_mouse_left))
            decor->set_position(decor->position() + Vector2<float>(static_cast<float>(d.x), static_cast<float>(d.y)));
        else if (!is_key_up(key_mouse_right))
            decor->set_rotation(decor->rotation() + static_cast<float>(d.y) / k_turn_pixels);
    }
    m_last_point = p;
    // The base frame still gets every move.
    Frame::on_mouse_move(p);
}

// --- Keys and commands.

bool EditorFrame::on_key(Key key, KeyState state)
{
    // Other key states are swallowed while a tool is active and nothing is selected, so tools see
    // only presses.
    if (state != state_down) {
        if (m_tool && !selection())
            return true;
        return Frame::on_key(key, state);
    }
    // Without a map, none of these keys apply and everything falls through to the selection, tool
    // and frame handlers below.
    if (m_field) {
        switch (static_cast<int>(key)) {
        case key_mouse_left:
        case key_mouse_right:
            if (m_tool) {
                m_tool->apply(key);
            } else {
                Item* object = m_field->object_at(m_cursor);
                // A click on empty map clears the selection.
                m_selection = object ? WeakPtr<Item>(SharedPtr<Item>(object)) : WeakPtr<Item>();
            }
            return true;
        case key_escape:
            // Escape drops the tool, returning clicks to selecting.
            set_tool(SharedPtr<Tool>());
            return true;
        case key_delete:
            if (Item* selected = selection()) {
                m_field->remove_object(selected);
                // The selection is cleared with the removed item.
                m_selection = WeakPtr<Item>();
            }
            return true;
        case key_1:
        case key_2:
        case key_3:
            // With key_1 to key_3 in consecutive codes, key_2 gives plate level 2; keys 5 to 7
            // give ice levels 1 to 3 the same way.
            set_tool(SharedPtr<Tool>(new PlateTool(key - key_1 + 1)));
            return true;
        case key_5:
        case key_6:
        case key_7:
            set_tool(SharedPtr<Tool>(new IceTool(key - key_5 + 1)));
            return true;
        case key_c:
            set_tool(SharedPtr<Tool>(new CreateCellTool));
            return true;
        case key_r:
            set_tool(SharedPtr<Tool>(new RoadTool));
            return true;
        case key_s:
            set_tool(SharedPtr<Tool>(new StartTool));
            return true;
        case key_w:
            set_tool(SharedPtr<Tool>(new CleanTool));
            return true;
        case k_keypad_plus:
            // The brush grows on both axes, and shrinking stops at 1 by 1; brush cells depend on
            // size, so the cursor is recomputed.
            m_brush += Vector2<int>(1, 1);
            update_cursor();
            return true;
        case k_keypad_minus:
            m_brush = Vector2<int>(std::max(m_brush.x - 1, 1), std::max(m_brush.y - 1, 1));
            update_cursor();
            return true;
        case key_f2:
            save_map();
            return true;
        case k_f5:
            // Routed through on_command, so the test runs as the same deferred task as the menu's.
            on_command(k_test);
            return true;
        case key_f7:
            // Reloads the map, dropping unsaved edits.
            open_map();
            return true;
        case key_f8:
            on_command(k_exit);
            return true;
        default:
            break;
        }
    }
    if (selection())
        return selection_key(key) || Frame::on_key(key, state);
    if (m_tool && m_field) {
        // Any other key goes to the tool and is consumed.
        m_tool->apply(key);
        return true;
    }
    return Frame::on_key(key, state);
}

bool EditorFrame::selection_key(Key key)
{
    Item* selected = selection();
    Decor* decor = dynamic_cast<Decor*>(selected);
    switch (static_cast<int>(key)) {
    case key_arrow_left:
    case key_arrow_right:
        // Mirrors by negating the scale; any selected item consumes the arrows, decor or not.
        if (decor)
            decor->set_scale(Vector2<float>(-decor->scale().x, decor->scale().y));
        return true;
    case key_arrow_up:
    case key_arrow_down:
        if (decor)
            decor->set_scale(Vector2<float>(decor->scale().x, -decor->scale().y));
        return true;
    case Tool::k_open_bracket:
        if (decor)
            decor->set_rotation(decor->rotation() - Tool::k_turn_step);
        return true;
    case Tool::k_close_bracket:
        if (decor)
            decor->set_rotation(decor->rotation() + Tool::k_turn_step);
        return true;
    // Ctrl+D makes a new decor from the same skin source, 16 pixels right and below, with the same
    // rotation and scale, and selects it.
    case key_d:
        if (decor && m_field && !is_key_up(key_control)) {
            Decor* made = nullptr;
            create_item_from_skin(decor->source(), made);
            if (made) {
                // The owner the weak selection is made from.
                SharedPtr<Item> copy(made);
                made->set_position(decor->position() + Vector2<float>(k_duplicate_offset, k_duplicate_offset));
                made->set_rotation(decor->rotation());
                made->set_scale(decor->scale());
                m_field->add_object(made);
                m_selection = WeakPtr<Item>(copy);
            }
        }
        // False even after duplicating, so the frame also gets the key.
        return false;
    default:
        return false;
    }
}

void EditorFrame::on_command(const StrCache& id)
{
    // Deferred commands can arrive after destruction has begun.
    if (!m_alive)
        return;
    if (id == k_save) {
        save_map();
    } else if (id == k_properties) {
        if (m_field) {
            SharedPtr<PropertyDialog> dialog(
                new PropertyDialog(m_field.get(), independent_initer(SkinPath("dialogs.properties")).self()));
            dialog->run_modal(this);
        }
    } else if (id == k_test) {
        if (Mainframe* mainframe = Mainframe::instance())
            mainframe->add_task([this] { test_map(); }, 0, TASK_ONCE, this);
    } else if (id == k_exit) {
        if (FrameManager* frames = manager())
            frames->pop(this, LinearSpline<float, Color>());
    } else if (id == k_crates) {
        // The same tool as the C key.
        set_tool(SharedPtr<Tool>(new CreateCellTool));
    } else if (id == k_roads) {
        set_tool(SharedPtr<Tool>(new RoadTool));
    } else if (id == k_gloom) {
        set_tool(SharedPtr<Tool>(new GloomTool));
    } else if (id == k_cleans) {
        set_tool(SharedPtr<Tool>(new CleanTool));
    } else if (id == k_editorframe_center) {
        // Centring needs a field's size and zoom.
        if (m_field)
            center_view();
    }
}

void EditorFrame::save_map()
{
    // The copy is kept only after the save succeeds and only when the build names a folder.
    if (!m_field || !m_field->save_map())
        return;
    const char* kept = switches().kept_maps;
    if (!kept || !*kept)
        return;
    // Folder "maps" and map 1203 give "maps/m1203.map"; the copy is written only if the folder
    // exists or could be made.
    const std::string path = std::string(kept) + "/m" + std::to_string(m_map_number) + ".map";
    if (api::make_dirs(FilePath(path)))
        write_map_file(*m_field, path);
}

void EditorFrame::center_view()
{
    // The screen point c, where the map's centre should appear, depends on the device and the
    // rules.
    const bool iphone = option_on(config_device_iphone);
    const bool fight = m_field->rules() == GameRules::fight;
    const Vector2<float> c = fight ? (iphone ? Vector2<float>(512, 384) : Vector2<float>(512, 380))
                                   : (iphone ? Vector2<float>(540, 384) : Vector2<float>(512, 362));
    const float zoom = m_field->zoom();
    const Vector2<int>& size = m_field->size();
    // Map points draw at (point - view) times zoom, so view = centre - c / zoom: a centre at 4
    // cells, zoom 2 and c.x 512 give 4 cells - 256.
    m_field->set_view_position(Vector2<float>((size.x - 1) * Field::k_cell_size / 2 - c.x / zoom,
                                              (size.y - 1) * Field::k_cell_size / 2 - c.y / zoom));
}

void EditorFrame::test_map()
{
    GameHost* game = GameHost::current();
    if (!m_field || !game)
        return;
    // Saved first, since the game frame is given only the map number to play.
    save_map();
    ProfileStore& store = game->profiles();
    // The store removes by exact name but selects ignoring case: a player's
    // profile named so in other letters would be played on.
    for (const Profile& profile : store.profiles())
        if (profile.name() != k_test_profile && ProfileStore::same_name(profile.name(), k_test_profile)) {
            log_error() << "Test refused: the player's profile \"" << profile.name().c_str()
                        << "\" would be played on." << t_io::endl;
            return;
        }
    // Made before the test profile is replaced, so every return and exception selects the player's
    // profile again.
    ProfileRestore restore(store, store.current_name());
    // Removing then adding gives a fresh test profile each run.
    store.remove(k_test_profile);
    store.add(k_test_profile);
    store.select(k_test_profile);
    SharedPtr<GameFrame> frame(
        new GameFrame(m_map_number, nullptr, false, independent_initer(SkinPath("frames.game_frame")).self()));
    if (FrameManager* frames = manager())
        frames->run_modal(frame, LinearSpline<float, Color>());
    // The end-of-test talk gets the elapsed time and the profile's rate; a null profile gives rate
    // 0.
    if (frame->elapsed_at_end > 0) {
        game->set_talk_var("time", int_to_string(frame->elapsed_at_end));
        const Profile* profile = store.current();
        game->set_talk_var("diff", int_to_string(profile ? profile->m_rate : 0));
        game->show_talk(StrCache("srv_endtest"), false);
    }
}

// --- Drawing.

std::string EditorFrame::summary() const
{
    if (!m_field)
        return "No map";
    const Field& field = *m_field;
    std::string line = "Map: " + quoted(FilePath(field.map_path()).stem());
    line += " Size: (" + int_to_string(field.size().x) + "," + int_to_string(field.size().y) + ")";
    line += " Plates: " + int_to_string(field.count_plate_layers());
    line += " Blocks: " + int_to_string(field.blocks_left());
    line += " Lians: " + int_to_string(field.count_liana_cells());
    line += " Glooms: " + int_to_string(field.count_gloom_cells());
    int chains = 0;
    field.for_each_cell([&](const Vector2<int>& p) {
        const int ice = field.cell_at(p)->ice();
        // Only ice levels 1 and 2 count, by their level: cells with ice 1, 2 and 3 give 3.
        if (ice == 1 || ice == 2)
            chains += ice;
    });
    line += " Chains: " + int_to_string(chains);
    if (field.rules() == GameRules::trail)
        line += " Road: " + int_to_string(road_length());
    return line;
}

int EditorFrame::road_length() const
{
    if (!m_field)
        return 0;
    const Field& field = *m_field;
    // The cell count bounds the walk so a road that loops back ends; the product is taken in long
    // long so it cannot overflow int.
    const long long limit = static_cast<long long>(field.cells().width) * field.cells().height;
    Vector2<int> c = field.trail_start();
    int direction = -1;
    int count = 0;
    // Starts at the trail start with no previous direction, counting moves rather than cells, and
    // stops where a cell is missing or has no road.
    for (const Cell* cell = field.cell_at(c); cell && cell->road() != 0 && count < limit; cell = field.cell_at(c)) {
        direction = field.next_road_direction(c, direction);
        if (direction == -1)
            break;
        c += direction_vector(direction);
        ++count;
    }
    return count;
}

void EditorFrame::draw(Artist& artist)
{
    // The summary is drawn last, over the map.
    Frame::draw(artist);
    if (m_field)
        draw_map(artist);
    m_info.set_text(summary());
    m_info.draw(artist);
}

void EditorFrame::draw_map(Artist& artist)
{
    Field& field = *m_field;
    field.draw(artist);
    // Scale then translate: a map point v draws at (v - view) times zoom, the mapping center_view
    // inverts.
    artist.push_transform();
    artist.scale(Vector2<float>(field.zoom(), field.zoom()));
    artist.translate(-field.view());
    const float cell = Field::k_cell_size;
    const Vector2<int>& size = field.size();
    // Half a cell and two pixels around the cells' centres.
    const float margin = cell / 2 + 2;
    artist.frame_rect(RectF(-margin, -margin, (size.x - 1) * cell + 2 * margin, (size.y - 1) * cell + 2 * margin),
                      Color(1, 0, 0, 1));
    // Only visible cells: clean cells get a cyan 48-pixel square, and prize tokens get their prize
    // index.
    field.for_each_cell_in(field.visible_rect(), [&](const Vector2<int>& p) {
        const Cell* at = field.cell_at(p);
        const Vector2<float> point = field.cell_to_point(p);
        if (at->clean() > 0)
            artist.fill_rect(RectF(point.x - 24, point.y - 24, 48, 48), Color(0, 1, 1, 0.3f));
        if (const Token* token = at->token())
            if (token->prize() != -1) {
                m_prize_label.set_position(point);
                m_prize_label.set_text(int_to_string(token->prize()));
                m_prize_label.draw(artist);
            }
    });
    // The trail start is marked with a red cross two cells wide.
    if (field.rules() == GameRules::trail) {
        const Vector2<float> s = field.cell_to_point(field.trail_start());
        const Color red(1, 0, 0, 1);
        artist.draw_line(Vector2<float>(s.x - cell, s.y - cell), Vector2<float>(s.x + cell, s.y + cell), red);
        artist.draw_line(Vector2<float>(s.x + cell, s.y - cell), Vector2<float>(s.x - cell, s.y + cell), red);
    }
    if (m_interface) {
        artist.push_transform();
        // The identity transform draws the interface in screen coordinates, unaffected by zoom and
        // view.
        artist.set_transform(Matrix3());
        m_interface->draw(artist);
        artist.pop_transform();
    }
    // The tool draws its own preview; otherwise the selection is outlined by its size, without its
    // rotation.
    if (m_tool) {
        m_tool->draw(artist);
    } else if (const Item* selected = selection()) {
        artist.push_translate(selected->position());
        const Vector2<float>& s = selected->size();
        artist.frame_rect(RectF(-s.x / 2, -s.y / 2, s.x, s.y), Color(1, 1, 1, 1));
        artist.pop_transform();
    }
    // Pops the map transform pushed at the start.
    artist.pop_transform();
}

void EditorFrame::draw_over(Artist& artist)
{
    if (m_field) {
        artist.push_transform();
        // The same map transform as draw_map, so the field's overlay lines up; the base frame's
        // overlay goes on top.
        artist.scale(Vector2<float>(m_field->zoom(), m_field->zoom()));
        artist.translate(-m_field->view());
        m_field->draw_over(artist);
        artist.pop_transform();
    }
    Frame::draw_over(artist);
}

} // namespace vek
