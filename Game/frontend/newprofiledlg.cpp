#include "Game/frontend/newprofiledlg.h"

#include "Game/data/gamehost.h"
#include "Game/frontend/shownname.h"
#include "Game/profile/profilestore.h"

#include "UI/messagedialog.h"

#include "skin/textpreprocessor.h"

#include "mainframe/mainframe.h"

#include "base/encoding.h"

#include <algorithm>
#include <cctype>

namespace vek {

namespace {

const StrCache k_name("name");
const StrCache k_newprofiledlg_ok("ok");
const StrCache k_newprofiledlg_cancel("cancel");
const SkinPath k_present_node("dialogs.profile_present");
const char* const k_default_name = "{#ui.player}";

// By the C library's classes, so that bytes above 127 follow the locale.
bool is_name_char(char c)
{
    const unsigned char ch = static_cast<unsigned char>(c);
    return ch == ' ' || std::isalpha(ch) || std::isdigit(ch);
}

bool is_valid_name(const std::string& name)
{
    return std::all_of(name.begin(), name.end(), is_name_char) &&
           std::any_of(name.begin(), name.end(), [](char c) { return c != ' '; });
}

// The dictionary's word for a player, one byte a character in the current
// code page; characters the code page lacks are left out.
std::string default_name()
{
    std::wstring wide;
    preprocess_text(k_default_name, wide, [](const std::string& key, std::string& value) {
        value = key;
        return true;
    });
    std::string bytes;
    for (wchar_t c : wide) {
        char b = 0;
        if (locale_wide_char_to_byte(c, &b, nullptr))
            bytes += b;
    }
    return bytes;
}

} // namespace

NewProfileDlg::NewProfileDlg(bool no_cancel, ControlIniter& initer)
    : Dialog(initer), m_no_cancel(no_cancel), m_name(child_initer(k_name).self()),
      m_ok(child_initer(k_newprofiledlg_ok).self()), m_cancel(child_initer(k_newprofiledlg_cancel).self())
{
    m_ok.clicked.connect_deferred([this] { on_ok(); }, this);
    m_cancel.clicked.connect_deferred([this] { end(k_result_cancel); }, this);
    m_name.m_changed.connect_deferred([this] { on_text_changed(); }, this);
    m_name.m_entered.connect_deferred([this] { on_ok(); }, this);
}

NewProfileDlg::~NewProfileDlg()
{
    m_ok.clicked.disconnect(this);
    m_cancel.clicked.disconnect(this);
    m_name.m_changed.disconnect(this);
    m_name.m_entered.disconnect(this);
    // A call still pending would reach a dialog that is gone.
    if (Mainframe* mainframe = Mainframe::instance())
        mainframe->remove_tasks(this);
    drop_child(&m_name);
    drop_child(&m_ok);
    drop_child(&m_cancel);
}

void NewProfileDlg::on_attached()
{
    Dialog::on_attached();
    m_cancel.set_hidden(m_no_cancel);
    m_ok.set_hidden(true);
    GameHost* game = GameHost::current();
    // The change shows "ok" a step later, once the name is filtered.
    if (game && game->profiles().profiles().empty())
        m_name.set_text(default_name());
}

void NewProfileDlg::on_text_changed()
{
    std::string text = m_name.text();
    text.erase(std::remove_if(text.begin(), text.end(), [](char c) { return !is_name_char(c); }), text.end());
    m_name.set_text(text);
    m_ok.set_hidden(!is_valid_name(m_name.text()));
}

void NewProfileDlg::on_ok()
{
    // A second press pending when the first ended the dialog would find the
    // new player's name taken.
    if (result() != k_result_none)
        return;
    // "ok" shows a step after the text changed: the name is checked here.
    const std::string name = m_name.text();
    GameHost* game = GameHost::current();
    if (!is_valid_name(name) || !game)
        return;
    if (!game->profiles().find(name)) {
        end(k_result_ok);
        return;
    }
    MessageDialog message(Control::independent_initer(k_present_node).self());
    message.set_data("profile", shown_name(name));
    message.run_modal(this);
}

void NewProfileDlg::on_end(const StrCache& result)
{
    Dialog::on_end(result);
    GameHost* game = GameHost::current();
    if (result != k_result_ok || !game)
        return;
    ProfileStore& store = game->profiles();
    // A copy of the current player's profile, or a new one: the settings
    // stay, the progress goes.
    store.select(m_name.text());
    store.current()->clear_progress();
    game->save_profiles();
}

} // namespace vek
