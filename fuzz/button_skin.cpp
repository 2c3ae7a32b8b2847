// Buttons and the stock dialogs loaded from skin text: the input's node
// definitions are added below one node, beside the shipped documents; each
// of the first nodes is loaded as a button, attached to a stand-in root,
// pressed by its hot keys and the mouse, drawn and detached, and read
// through the registry as a "class vek::Button" value. Each is also loaded
// as a help dialog, placed, drawn and ended by a release, and as a message
// dialog whose buttons are clicked.
//
// Checks beside the sanitizers: a loaded button clicks once for each of its
// hot keys' down events and never for an up event; a detached button is
// left without a parent; a release ends a help dialog with "ok"; a message
// dialog finds each of its buttons by its node's name and ends, a step
// after its buttons are clicked, with the name of the first one clicked.
#include "controlfuzz.h"
#include "fuzz.h"
#include "shippedskin.h"
#include "skintree.h"

#include "UI/button.h"
#include "UI/control.h"
#include "UI/helpdialog.h"
#include "UI/messagedialog.h"
#include "UI/uitypes.h"

#include "sprite/sprite.h"

#include "skin/skinreaders.h"

#include "mainframe/mainframe.h"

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

void load_help(Top& top, const SkinPath& path)
{
    HelpDialog dialog(Control::empty_initer().self());
    if (!attempt([&] { dialog.load_skin(path); }))
        return;
    dialog.add_text("More help");
    top.attach(&dialog);
    dialog.set_size(Vector2<int>(dialog.sx / 2 + 300, dialog.sy / 2 - 50));
    draw(top);
    dialog.on_key(key_space, state_down);
    dialog.on_key(key_mouse_right, state_up);
    VEK_FUZZ_CHECK(dialog.result() == k_result_ok);
    VEK_FUZZ_CHECK(dialog.parent() == nullptr);
}

void load_message(Top& top, const SkinPath& path)
{
    MessageDialog dialog(Control::empty_initer().self());
    if (!attempt([&] { dialog.load_skin(path); }))
        return;
    top.attach(&dialog);
    draw(top);
    for (const SharedPtr<Control>& button : dialog.buttons()) {
        const SkinPath& at = button->skin_path();
        VEK_FUZZ_CHECK(!at.empty() && dialog.button(at[at.size() - 1]) != nullptr);
    }
    for (auto it = dialog.buttons().rbegin(); it != dialog.buttons().rend(); ++it)
        (*it)->on_click();
    VEK_FUZZ_CHECK(dialog.result() == k_result_none);
    while (Mainframe::instance()->step(false) == 0 && Mainframe::instance()->is_running()) {
    }
    if (dialog.buttons().empty())
        return top.detach(&dialog);
    const SkinPath& first = dialog.buttons().back()->skin_path();
    VEK_FUZZ_CHECK(dialog.result() == first[first.size() - 1]);
    VEK_FUZZ_CHECK(dialog.parent() == nullptr);
}

} // namespace

void run(const std::uint8_t* data, std::size_t size)
{
    control_types_anchor();
    ui_types_anchor();
    sprite_anchor();
    // Runs the buttons' deferred connections.
    Mainframe::create();
    struct Destroy {
        ~Destroy() { Mainframe::destroy(); }
    } destroy;
    FuzzSkin skin;
    if (!add_over_shipped_ui(skin.skin(), k_parent, data, size))
        return;
    Top top;
    for (const StrCache& name : children_of(SkinPath(k_parent))) {
        const SkinPath path = SkinPath(k_parent).join_name(name);
        load_button(top, path);
        read_button(top, path);
        load_help(top, path);
        load_message(top, path);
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
        "tip : help_dialog { sx 300 reference { text \"Help: \" halign left } } dull : help_dialog { exclusive false }",
        "ask : message_dialog { legend : control { sx 100 } yes <button> : button { keys \"{ key_enter }\" }\n"
        "  skip : button { } no <button> : button { x 100 } }\n"
        "mute : message_dialog { } broken : message_dialog { later <button> : control { } }",
    };
    add_trees(seeds, trees);
}

} // namespace fuzz
} // namespace vek
