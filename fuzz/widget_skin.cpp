// The widgets loaded from skin text: the input's node definitions are added
// below one node, beside the shipped documents; each of the first nodes is
// loaded as a control list, a progress scale, a tooltip, a menu (with the
// submenus its options name, nested and chained), a check box and a number
// display, attached to a stand-in root, driven through their operations,
// drawn and detached.
//
// Checks beside the sanitizers: a control list holds and parents exactly
// what was added and not removed; a tooltip is shown after `show` only with
// both of its parts, sized to its canvas; a menu's submenus have no parent
// outside the tree (no UI root here) and each click toggles a check box.
#include "controlfuzz.h"
#include "fuzz.h"
#include "shippedskin.h"
#include "skintree.h"

#include "UI/checkbox.h"
#include "UI/ciphers.h"
#include "UI/controllist.h"
#include "UI/cscale.h"
#include "UI/menu.h"
#include "UI/tooltip.h"
#include "UI/uitypes.h"

#include "sprite/canvassprite.h"
#include "sprite/sprite.h"
#include "sprite/textsprite.h"

#include "skin/skinreaders.h"

#include <string>
#include <vector>

namespace vek {
namespace fuzz {

namespace {

void drive(Top&, ControlList& list)
{
    std::vector<SharedPtr<Control>> items;
    for (int i = 0; i < 3; ++i) {
        items.emplace_back(new Control);
        items.back()->set_size(Vector2<int>(10 + i * 7, 5 - i * 9));
        VEK_FUZZ_CHECK(list.add(items.back()) == static_cast<std::size_t>(i));
    }
    list.set_size(Vector2<int>(list.sx / 2 + 17, list.sy / 2 - 3));
    list.remove(items[1].get());
    VEK_FUZZ_CHECK(list.count() == 2 && items[1]->parent() == nullptr && items[2]->parent() == &list);
    items[0]->set_size(Vector2<int>(-4, 300));
    list.clear();
    for (const SharedPtr<Control>& item : items)
        VEK_FUZZ_CHECK(item->parent() == nullptr);
    list.add(items[2]);
}

void drive(Top&, CScale& scale)
{
    for (int v : {-7, 0, 1, 45, 100, 2147483647, -2147483647 - 1}) {
        scale.set_values(v / 2 + 3, v);
        scale.set_max_value(v);
        scale.set_full(v / 3);
        scale.set_size(Vector2<int>(v, v / 3));
    }
}

void drive(Top& top, Tooltip& tooltip)
{
    Control target;
    target.set_size(Vector2<int>(40, 40));
    top.attach(&target);
    for (const char* text : {"", "A short tip", "a much longer tip that has to wrap over several lines to fit"}) {
        tooltip.show(text, &target);
        Sprite* sprite = tooltip.sprite().get();
        const bool parts = sprite && dynamic_cast<CanvasSprite*>(sprite->find(StrCache("canvas"), false)) &&
                           dynamic_cast<TextSprite*>(sprite->find(StrCache("caption"), false));
        VEK_FUZZ_CHECK(tooltip.is_hidden() == !parts && tooltip.is_shown_for(&target) == parts);
        if (parts)
            VEK_FUZZ_CHECK(tooltip.size() ==
                           static_cast<CanvasSprite*>(sprite->find(StrCache("canvas"), false))->int_size());
        for (Vector2<int> p : {Vector2<int>(0, 0), Vector2<int>(1020, 760), Vector2<int>(-5, 400)})
            tooltip.place(p);
    }
    tooltip.hide();
    VEK_FUZZ_CHECK(tooltip.target() == nullptr);
    top.detach(&target);
}

// Every submenu below the menu, with the menu's own.
void each_submenu(Menu& menu, std::vector<Menu*>& out)
{
    for (const Menu::Option& option : menu.options())
        if (option.submenu) {
            out.push_back(option.submenu.get());
            each_submenu(*option.submenu, out);
        }
}

void drive(Top&, Menu& menu)
{
    std::vector<Menu*> submenus;
    each_submenu(menu, submenus);
    for (Menu* submenu : submenus)
        VEK_FUZZ_CHECK(submenu->parent() == nullptr);
    for (Vector2<int> p : {Vector2<int>(0, 0), Vector2<int>(5, 5), Vector2<int>(60, 10), Vector2<int>(10, 60)}) {
        menu.on_mouse_move(p);
        menu.option_at(p);
    }
    // Without a UI the pointer is at the menu's origin.
    menu.on_click();
    menu.clicked.emit();
    for (Menu* submenu : submenus) {
        submenu->on_click();
        submenu->close_submenus();
    }
    menu.set_auto_size(!menu.auto_size());
    menu.set_style(menu.style() == Menu::Style::vertical ? Menu::Style::horizontal : Menu::Style::vertical);
    menu.on_unpoint();
    menu.close_submenus();
    for (Menu* submenu : submenus)
        VEK_FUZZ_CHECK(submenu->is_hidden());
}

void drive(Top&, CheckBox& box)
{
    for (int i = 0; i < 3; ++i) {
        const bool before = box.m_checked;
        box.on_click();
        VEK_FUZZ_CHECK(box.m_checked != before);
    }
    box.set_checked(true);
    unsigned mask = 0, flags = 0;
    box.view_flags(box.sprite().get(), mask, flags);
    VEK_FUZZ_CHECK((mask & VF_CHECKED) && (flags & VF_CHECKED));
}

void drive(Top&, Ciphers& ciphers)
{
    ciphers.set_values({});
    ciphers.set_values({1, 2});
    VEK_FUZZ_CHECK(ciphers.values().empty());
}

template <class T>
void load_as(Top& top, const SkinPath& path)
{
    load_driven<T>(top, path, [&top](T& control) { drive(top, control); });
}

} // namespace

void run(const std::uint8_t* data, std::size_t size)
{
    control_types_anchor();
    ui_types_anchor();
    sprite_anchor();
    canvas_sprite_anchor();
    FuzzSkin skin;
    if (!add_over_shipped_ui(skin.skin(), k_parent, data, size))
        return;
    Top top;
    for (const StrCache& name : children_of(SkinPath(k_parent))) {
        const SkinPath path = SkinPath(k_parent).join_name(name);
        load_as<ControlList>(top, path);
        load_as<CScale>(top, path);
        load_as<Tooltip>(top, path);
        load_as<Menu>(top, path);
        load_as<CheckBox>(top, path);
        load_as<Ciphers>(top, path);
    }
    // Prototypes are kept by path: each input starts without them.
    clear_skin_prototypes();
}

void write_seeds(Seeds& seeds)
{
    const std::string sprite = "state_mask 0 state_value 0 position \"(0, 0)\" pivot \"(0, 0)\" rotation 0\n"
                               "  scale \"(1, 1)\" depth 0 color \"(1, 1, 1)\" shape rectangle clickability childs\n"
                               "  blend_type 0 tex_adress 0 inherit 0";
    const std::string option = "sprite \"class vek::Sprite\" { " + sprite + " size \"(40, 20)\" }";
    const std::vector<std::string> trees = {
        "row : control_list { formation left gap 4 sx 200 } col : control_list { formation bottom gap -3 }\n"
        "wide : control_list { formation right gap 2147483647 } bad : control_list { formation middle }",
        "gauge : scale { sx 200 sy 20 max_value 50 debug_label { font \"\" } }\n"
        "column : scale { sx 16 sy 100 vertical true debug_mode true empty_color \"(0, 0, 0, 0)\"\n"
        "  debug_label { font \"\" } }\n"
        "none : scale { max_value 0 debug_label { font \"\" } } lost : scale { full_frame { } }",
        "tip : tooltip { max_length 3 aspect 0.5 shift \"(-10, 4)\" sprite \"class vek::Sprite\" { " + sprite +
            " size \"(10, 10)\"\n"
            "  canvas <child> \"class vek::CanvasSprite\" { " + sprite +
            " size \"(10, 10)\" texture \"\" placement full\n"
            "    tbegin \"(0, 0)\" tsize \"(0, 0)\" secondary_texture \"\" secondary_placement full\n"
            "    secondary_tbegin \"(0, 0)\" secondary_tsize \"(0, 0)\" left 4 right 4 top 2 bottom 2\n"
            "    left_def 1 right_def 1 top_def 0 bottom_def 0\n"
            "    caption <child> \"class vek::TextSprite\" { " + sprite +
            " size \"(1, 1)\" font \"\" text \"\" valign top\n"
            "      halign left brilliance 0 font_scale \"(1, 1)\" } } } }\n"
            "bare : tooltip { } half : tooltip { sprite \"class vek::Sprite\" { " + sprite + " size \"(1, 1)\" } }",
        "bar : menu { auto_size true\n"
        "  file <option> : menu_option { " + option + "\n"
        "    submenu \"1\" : menu { style vertical auto_size true\n"
        "      open <option> : menu_option { " + option + " }\n"
        "      recent <option> : menu_option { " + option + "\n"
        "        submenu \"1\" : menu { one <option> : menu_option { " + option + " } } } } }\n"
        "  edit <option> : menu_option { " + option + " } blank <option> : menu_option { } }\n"
        "loop : menu { again <option> : menu_option { " + option + " submenu \"1\" : loop } }\n"
        "pair : menu { a <option> : menu_option { submenu \"1\" : other } }\n"
        "other : menu { b <option> : menu_option { submenu \"1\" : pair } }",
        "box : check_box { sprite \"class vek::Sprite\" { " + sprite + " size \"(8, 8)\" } }\n"
        "digits : control { } odd : check_box { hidden true disabled true }",
    };
    add_trees(seeds, trees);
}

} // namespace fuzz
} // namespace vek
