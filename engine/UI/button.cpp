#include "UI/button.h"

#include "UI/helpdialog.h"
#include "UI/rootcontrol.h"
#include "UI/ui.h"

#include "audio/sound.h"

#include "skin/skinreaders.h"

#include "base/stringtstream.h"
#include "base/typedesc.h"

namespace vek {

namespace {

// "{", key names, "}".
void read_keys(SkinPath& path, std::set<Key>& out)
{
    std::string text;
    read_skin_key(path, StrCache("keys"), text);
    StringTStream stream(text.c_str());
    std::set<Key> keys;
    stream.expect("{");
    while (!stream.eof() && !stream.peek_is("}")) {
        int key = key_none;
        rtti::forms::read_enum(stream, type_of<Key>(), key);
        keys.insert(static_cast<Key>(key));
    }
    stream.expect("}");
    out.swap(keys);
}

} // namespace

Button::Button()
{
    bind_right_click();
}

Button::Button(ControlIniter& initer) : Control(initer)
{
    bind_right_click();
}

Button::Button(const Button& other)
    : Control(other), m_keys(other.m_keys), m_help(other.m_help), m_click_sound(other.m_click_sound)
{
    bind_right_click();
}

Button::~Button() = default;

void Button::bind_right_click()
{
    m_right_click = [this] { show_help(); };
}

bool Button::on_key(Key key, KeyState state)
{
    if (state == state_down && m_keys.count(key)) {
        on_click();
        return true;
    }
    return Control::on_key(key, state);
}

void Button::on_click()
{
    if (Sample* sample = m_click_sound.get()) {
        // Played out after the Sound is gone.
        Sound sound;
        sound.play(sample, false, 0.0f, 1.0f, 0);
    }
    Control::on_click();
}

void Button::on_attach()
{
    Control::on_attach();
    if (!m_keys.empty())
        add_key_listener(0);
}

void Button::on_detach()
{
    if (!m_keys.empty())
        remove_key_listener();
    Control::on_detach();
}

void Button::load()
{
    Control::load();
    SkinPath at(skin_path());
    m_keys.clear();
    read_keys(at, m_keys);
    read_skin_key(at, StrCache("help"), m_help);
    read_skin_key(at, StrCache("click_sound"), m_click_sound);
}

void Button::show_help()
{
    if (m_help.empty())
        return;
    // Only a right click through the UI reaches here; without one there is
    // no root to show the help on.
    Control* const root = m_ui ? m_ui->root() : nullptr;
    if (!root)
        return;
    // Loaded after it is built, so that a failed load destroys it.
    HelpDialog dialog(Control::empty_initer().self());
    dialog.load_skin(SkinPath("ui.help_dialog"));
    dialog.add_text(m_help);
    // The nested loop may destroy this button: nothing of it is touched
    // after the run.
    dialog.run_modal(root);
}

} // namespace vek
