// The list box, the edit box and the console and debug dialogs loaded from
// skin text, and the edit box's pasted text. The input is skin text with the
// definitions added below one node beside the shipped UI documents,
// optionally followed by a NUL byte and the bytes of a pasteboard's text.
// Each node is loaded as each of the four, attached, driven through its own
// operations with the pasted text, drawn and detached.
//
// Checks beside the sanitizers: the list's items stay stacked without gaps
// and its selection within range; the edit box's caret stays within its
// text; the console keeps at most 64 lines and hears nothing once detached;
// text narrowed from the pasteboard widens and narrows back unchanged.
#include "controlfuzz.h"
#include "fuzz.h"
#include "shippedskin.h"
#include "skintree.h"

#include "UI/consoledialog.h"
#include "UI/debugdialog.h"
#include "UI/editbox.h"
#include "UI/listbox.h"

#include "sprite/sprite.h"

#include "skin/skinreaders.h"

#include "mainframe/mainframe.h"

#include "base/log.h"

#include <cstring>
#include <list>
#include <string>

namespace vek {
namespace fuzz {

namespace {

const std::size_t k_max_nodes = 4;

SharedPtr<Sprite> item_sprite(int width, int height)
{
    SharedPtr<Sprite> sprite(new Sprite);
    sprite->set_pivot(Vector2<float>(0, 0));
    sprite->set_size_int(Vector2<int>(width, height));
    return sprite;
}

void check_list(const ListBox& list)
{
    VEK_FUZZ_CHECK(list.selection() >= -1 && list.selection() < list.item_count());
    long long y = 0;
    for (int i = 0; i < list.item_count(); ++i) {
        const RectI r = list.item(i)->get_rect_int();
        VEK_FUZZ_CHECK(r.x == 0 && r.y == y);
        y += r.height;
    }
}

void drive(ListBox& list, const std::string& paste)
{
    for (std::size_t i = 0; i < paste.size() && i < 12; ++i) {
        const int at = static_cast<unsigned char>(paste[i]) % (list.item_count() + 1);
        list.insert_item(item_sprite(paste[i] * 3, static_cast<unsigned char>(paste[i]) % 40), at);
    }
    list.add_item(item_sprite(50, 20));
    list.add_item(item_sprite(-5, -7));
    check_list(list);
    list.select(list.item_count() - 1);
    list.remove_item(0);
    list.set_selection(0);
    list.insert_item(item_sprite(10, 10), 0);
    check_list(list);
    for (Key key : {key_arrow_down, key_arrow_up, key_arrow_up, key_mouse_left}) {
        list.on_key(key, state_down);
        list.on_key(key, state_double_click);
        check_list(list);
    }
    for (int index : {-1, 0, 1, 1000})
        list.scroll_to_item(index);
    for (Vector2<int> p : {Vector2<int>(0, 0), Vector2<int>(5, 25), Vector2<int>(-3, 9)})
        list.item_at(p);
    list.set_size(Vector2<int>(list.sx / 2 + 3, 40));
    check_list(list);
    list.remove_item(list.selection());
    list.clear();
    VEK_FUZZ_CHECK(list.item_count() == 0 && list.selection() == -1);
}

void check_caret(const EditBox& box)
{
    VEK_FUZZ_CHECK(box.caret() >= 0 && box.caret() <= static_cast<int>(box.text().size()));
}

void drive(EditBox& box, const std::string& paste)
{
    // Narrowed from the pasteboard, the text goes back and forth unchanged.
    const std::string narrow = code_page_from_pasteboard(paste);
    VEK_FUZZ_CHECK(code_page_from_pasteboard(pasteboard_from_code_page(narrow)) == narrow);
    box.start_editing();
    box.set_text(narrow);
    check_caret(box);
    for (char c : paste) {
        box.on_char(static_cast<unsigned char>(c));
        check_caret(box);
    }
    for (Key key : {key_home, key_delete, key_arrow_right, key_end, key_arrow_left, key_insert, key_escape}) {
        box.on_key(key, state_down);
        check_caret(box);
    }
    box.on_char(8);
    box.on_char(13);
    box.set_caret(0);
    box.set_caret(-1);
    box.set_size(Vector2<int>(3, 3));
    check_caret(box);
    box.stop_editing();
}

void drive(ConsoleDialog& console, const std::string& paste)
{
    for (int i = 0; i < 70; ++i)
        ConsoleHub::broadcast(i % 7 ? k_channel_out : k_channel_command, paste);
    VEK_FUZZ_CHECK(console.messages().item_count() <= ConsoleDialog::k_max_lines);
    console.input().set_text(paste);
    console.input().on_char(13);
}

void drive(DebugDialog& dialog, const std::string&)
{
    dialog.set_size(Vector2<int>(7, 9));
}

template <class T>
void load_as(Top& top, const SkinPath& path, const std::string& paste)
{
    load_driven<T>(top, path, [&paste](T& control) { drive(control, paste); });
}

} // namespace

void run(const std::uint8_t* data, std::size_t size)
{
    control_types_anchor();
    sprite_anchor();
    slider_anchor();
    const void* nul = std::memchr(data, 0, size);
    const std::size_t skin_size = nul ? static_cast<std::size_t>(static_cast<const std::uint8_t*>(nul) - data) : size;
    const std::string paste = nul ? std::string(reinterpret_cast<const char*>(data) + skin_size + 1,
                                                size - skin_size - 1)
                                  : std::string("a\xC3\xA9");
    FuzzSkin skin;
    if (!add_over_shipped_ui(skin.skin(), k_parent, data, skin_size))
        return;
    Mainframe::create();
    {
        Top top;
        for (const StrCache& name : children_of(SkinPath(k_parent), k_max_nodes)) {
            const SkinPath path = SkinPath(k_parent).join_name(name);
            load_as<ListBox>(top, path, paste);
            load_as<EditBox>(top, path, paste);
            load_as<ConsoleDialog>(top, path, paste);
            load_as<DebugDialog>(top, path, paste);
        }
        // A detached console hears nothing.
        ConsoleHub::broadcast(k_channel_out, paste);
        // Pending deferred calls run while their owners are whole.
        for (int i = 0; i < 100 && Mainframe::instance()->step(false) == 0; ++i) {
        }
    }
    Mainframe::destroy();
    clear_skin_prototypes();
}

void write_seeds(Seeds& seeds)
{
    const std::string sprite = "\"class vek::Sprite\" { state_mask 0 state_value 0 position \"(0, 0)\"\n"
                               "  pivot \"(0, 0)\" size \"(30, 12)\" rotation 0 scale \"(1, 1)\" depth 0\n"
                               "  color \"(1, 1, 1)\" shape rectangle clickability childs blend_type 0\n"
                               "  tex_adress 0 inherit 0 }";
    const std::vector<std::string> trees = {
        "list : list_box { sx 120 sy 50 a <item> " + sprite + " b <item> " + sprite + " c <item> \"\" }\n"
        "narrow : list_box { stretch false lb 3 ub 4 }",
        "bare : list_box { fragment \"\" } lost : list_box { hor_scroll { } }",
        "line : edit_box { max_chars 4 } lines : edit_box { multiline true permanent_focus true sx 5 sy 2 }\n"
        "plain : edit_box { caption : edit_box.caption { font \"\" text \"{#word}\" } }",
        "console : console_dialog { exclusive true } mute : console_dialog { message \"\" }\n"
        "small : console_dialog { sx 20 sy 10 messages : list_box { stretch false } }",
        "debug : debug_dialog { } shown : debug_dialog { hidden false transparency none }",
    };
    const std::vector<std::string> pastes = {"", "a\xC3\xA9" "b", "\xFF\xC3\x28\xE2\x82\xAC", "{#x}|\r\n\b"};
    int count = 0;
    for (const std::string& tree : trees) {
        const std::string text = text_of(*nodes_from_text(tree));
        seeds.add("tree_" + std::to_string(count++), text);
        for (const std::string& paste : pastes)
            seeds.add("tree_" + std::to_string(count++), text + std::string(1, '\0') + paste);
    }
}

} // namespace fuzz
} // namespace vek
