// Buttons loaded from skin text: the input's node definitions are added
// below one node, beside the shipped documents; each of the first nodes is
// loaded as a button, attached to a stand-in root, pressed by its hot keys
// and the mouse, drawn and detached, and read through the registry as a
// "class vek::Button" value.
//
// Checks beside the sanitizers: a loaded button clicks once for each of its
// hot keys' down events and never for an up event, and a detached button
// is left without a parent.
#include "controlfuzz.h"
#include "fuzz.h"
#include "shippedskin.h"
#include "skintree.h"

#include "UI/button.h"
#include "UI/control.h"
#include "UI/uitypes.h"

#include "Art/sprite.h"

#include "skin/skinreaders.h"

#include <list>
#include <string>
#include <vector>

namespace vek {
namespace fuzz {

namespace {

void drive(Top& top, Button& button)
{
    int clicks = 0;
    button.clicked.connect([&clicks] { ++clicks; }, &clicks);
    top.attach(&button);
    const std::set<Key> keys = button.keys();
    for (Key key : keys) {
        VEK_FUZZ_CHECK(button.on_key(key, state_down));
        button.on_key(key, state_up);
    }
    VEK_FUZZ_CHECK(clicks == static_cast<int>(keys.size()));
    button.on_key(key_mouse_left, state_down);
    button.on_key(key_mouse_left, state_up);
    // Without a UI there is no root to show the help on.
    button.on_key(key_mouse_right, state_down);
    draw(top);
    top.detach(&button);
    VEK_FUZZ_CHECK(button.parent() == nullptr);
    button.clicked.disconnect(&clicks);
}

// Loaded after it is built: a control whose initialiser throws is never
// destroyed.
void load_button(Top& top, const SkinPath& path)
{
    Button button;
    if (attempt([&] { button.load_skin(path); }))
        drive(top, button);
}

void read_button(Top& top, const SkinPath& path)
{
    SharedPtr<Control> control;
    if (!attempt([&] { read_skin_value(path, control); }))
        return;
    if (auto* button = dynamic_cast<Button*>(control.get()))
        drive(top, *button);
}

} // namespace

void run(const std::uint8_t* data, std::size_t size)
{
    control_types_anchor();
    ui_types_anchor();
    sprite_anchor();
    FuzzSkin skin;
    if (!add_over_shipped_ui(skin.skin(), k_parent, data, size))
        return;
    Top top;
    for (const StrCache& name : children_of(SkinPath(k_parent))) {
        const SkinPath path = SkinPath(k_parent).join_name(name);
        load_button(top, path);
        read_button(top, path);
    }
    // Prototypes are kept by path: each input starts without them.
    clear_skin_prototypes();
}

void write_seeds(Seeds& seeds)
{
    const std::vector<std::string> trees = {
        "ok : button { x -10 y -10 x_snap right y_snap bottom sx 80 sy 24 keys \"{ key_enter }\"\n"
        "  click_sound \"sfx/click.ogg\" help \"Closes the window\" }\n"
        "both : button { keys \"{key_escape key_space key_escape}\" } none : button { keys \"{}\" }\n"
        "made \"class vek::Button\" : button { keys \"{ key_a key_f12 }\" help \"Made by name\" }",
        "broken : button { keys \"{ key_enter\" } unknown : button { keys \"{ key_nothing }\" }\n"
        "bare : control { } open : button { keys \"key_enter }\" } other \"class vek::Control\" : control { }",
    };
    int count = 0;
    for (const std::string& tree : trees)
        seeds.add("tree_" + std::to_string(count++), text_of(*nodes_from_text(tree)));
}

} // namespace fuzz
} // namespace vek
