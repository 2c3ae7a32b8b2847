/*
 * Fills a list with every player in the game's store, tints the current one and selects it. The
 * dialog keeps m_names in step with the list's items: entry i is always m_names[i]. on_attach
 * fills both together, and on_delete erases both at the same index, so on_end and on_delete read
 * the name by the list's selection. update_buttons sets the buttons' visibility from the selection
 * and the entry count. The dialog owns its deferred connections and tasks, and the destructor
 * removes them.
 */
#include "Game/frontend/profiledlg.h"

#include "Game/data/gamehost.h"
#include "Game/frontend/newprofiledlg.h"
#include "Game/frontend/shownname.h"
#include "Game/profile/profilestore.h"

#include "UI/messagedialog.h"

#include "sprite/textsprite.h"

#include "skin/skin.h"
#include "skin/skinreaders.h"

#include "mainframe/mainframe.h"

#include "base/log.h"

#include <memory>

namespace vek {

namespace {

const StrCache k_profiles("profiles");
const StrCache k_profiledlg_ok("ok");
const StrCache k_new("new");
const StrCache k_delete("delete");
const StrCache k_item("item");
const SkinPath k_delete_node("dialogs.profile_delete");
const SkinPath k_new_node("dialogs.new_profile");
// Both a list entry and the delete confirmation fill this key with the shown name.
const char* const k_profile_key = "profile";
constexpr int k_profiledlg_fade_in_ms = 1000;

// Null without a game host: the list then stays empty and no choice reaches a store.
ProfileStore* game_store()
{
    GameHost* game = GameHost::current();
    return game ? &game->profiles() : nullptr;
}

} // namespace

const Color SelectProfileDlg::k_current_tint(1, 1, 0, 1);

// Cancel comes from the empty initer, so no skin node backs it, yet update_buttons still sets
// whether it is hidden.
SelectProfileDlg::SelectProfileDlg(bool no_cancel, ControlIniter& initer)
    : Dialog(initer), m_no_cancel(no_cancel), m_profiles(child_initer(k_profiles).self()),
      m_ok(child_initer(k_profiledlg_ok).self()), m_new(child_initer(k_new).self()), m_delete(child_initer(k_delete).self()),
      m_cancel(Control::empty_initer().self())
{
    m_profiles.m_selection_changed.connect_deferred([this](unsigned long) { update_buttons(); }, this);
    // Activating an entry ends with "ok"; on_end then uses the current selection.
    m_profiles.m_item_activated.connect_deferred([this](unsigned long) { end(k_result_ok); }, this);
    m_ok.clicked.connect_deferred([this] { end(k_result_ok); }, this);
    m_new.clicked.connect_deferred([this] { on_new(); }, this);
    m_delete.clicked.connect_deferred([this] { on_delete(); }, this);
    m_cancel.clicked.connect_deferred([this] { end(k_result_cancel); }, this);
}

SelectProfileDlg::~SelectProfileDlg()
{
    m_profiles.m_selection_changed.disconnect(this);
    m_profiles.m_item_activated.disconnect(this);
    m_ok.clicked.disconnect(this);
    m_new.clicked.disconnect(this);
    m_delete.clicked.disconnect(this);
    m_cancel.clicked.disconnect(this);
    // A call still pending would reach a dialog that is gone.
    if (Mainframe* mainframe = Mainframe::instance())
        mainframe->remove_tasks(this);
    // Only the four controls built from skin children are dropped from the dialog.
    drop_child(&m_profiles);
    drop_child(&m_ok);
    drop_child(&m_new);
    drop_child(&m_delete);
}

SharedPtr<Sprite> SelectProfileDlg::make_item(bool& reported)
{
    // Each call reads a new sprite from the list's item node, so the entries share no sprite.
    const SkinPath node = m_profiles.skin_path().join_name(k_item);
    SharedPtr<Sprite> sprite;
    if (skin_has_node(node, false))
        read_skin_value(node, sprite);
    if (sprite)
        return sprite;
    // Left open by the list's contract: an entry without a look still
    // keeps its place, so that the names and the list stay in step.
    if (!reported)
        report_assertion("Game/frontend/profiledlg", __LINE__,
                         "Profile list item node gives no sprite; entries are listed empty.");
    // Set whether or not it was reported before, so one fill reports at most once.
    reported = true;
    return SharedPtr<Sprite>(new Sprite);
}

void SelectProfileDlg::on_attach()
{
    Dialog::on_attach();
    ProfileStore* store = game_store();
    // Both are cleared together so they start the fill in step.
    m_names.clear();
    m_profiles.clear();
    if (store)
        for (const Profile& profile : store->profiles())
            m_names.push_back(profile.name());
    const bool has_current = store && store->current();
    bool reported = false;
    for (const std::string& name : m_names) {
        SharedPtr<Sprite> sprite = make_item(reported);
        // Exact: a name of other letter case is another entry.
        const bool current = has_current && name == store->current_name();
        if (current)
            sprite->set_color(k_current_tint);
        // How much of the name the entry shows, as its place allows.
        const auto chars = std::make_shared<std::size_t>(k_shown_name_chars);
        // The resolver keeps the name by value and shares the character count with fit_shown_name,
        // so a count fitted later also sets what the entry resolves.
        sprite->set_resolver([this, name, chars](const std::string& key, std::string& value) {
            return item_data(key, value, name, *chars);
        });
        const int index = m_profiles.add_item(sprite);
        // Only text sprites are fitted; any other entry shows up to k_shown_name_chars characters.
        if (auto* text = dynamic_cast<TextSprite*>(sprite.get()))
            fit_shown_name(*text, *chars);
        if (current)
            m_profiles.select(index);
    }
    update_buttons();
    animate_color(Color(1, 1, 1, 0), Color(1, 1, 1, 1), k_profiledlg_fade_in_ms, false);
}

void SelectProfileDlg::update_buttons()
{
    const bool none = m_profiles.selection() == -1;
    const ProfileStore* store = game_store();
    m_ok.set_hidden(none);
    m_delete.set_hidden(none);
    // Hidden from 8 entries on: 7 > 7 is false, so "new" still shows at 7.
    m_new.set_hidden(m_profiles.item_count() > k_most_for_new);
    // Also hidden when nothing is selected and there is no current player, as cancel changes
    // nothing and there is no player to keep.
    m_cancel.set_hidden(m_no_cancel || (none && !(store && store->current())));
}

void SelectProfileDlg::on_end(const StrCache& result)
{
    Dialog::on_end(result);
    const int selection = m_profiles.selection();
    ProfileStore* store = game_store();
    if (result == k_result_ok && selection != -1 && store)
        store->select(m_names[static_cast<std::size_t>(selection)]);
}

// Confirms first, then removes the player from the store, the names and the list at the same
// index.
void SelectProfileDlg::on_delete()
{
    // A press pending when the dialog ended finds nothing to do.
    const int selection = m_profiles.selection();
    ProfileStore* store = game_store();
    if (result() != k_result_none || selection == -1 || !store)
        return;
    // A copy, because the vector's element is erased below.
    const std::string name = m_names[static_cast<std::size_t>(selection)];
    // A modal confirmation built on its own skin node, showing the name as the list shows it.
    MessageDialog message(Control::independent_initer(k_delete_node).self());
    message.set_data(k_profile_key, shown_name(name));
    if (message.run_modal(this) != k_result_ok)
        return;
    store->remove(name);
    m_names.erase(m_names.begin() + selection);
    m_profiles.remove_item(selection);
    // Selected, not made current: "ok" does that.
    if (m_profiles.item_count() > 0)
        m_profiles.select(0);
    // The buttons follow the new count and selection; with the list empty, ok and delete hide.
    update_buttons();
}

void SelectProfileDlg::on_new()
{
    if (result() != k_result_none)
        return;
    // The dialog is hidden while the new-player dialog runs over its parent, and shows again
    // either way.
    set_hidden(true);
    // The new-player dialog here lets the player back out.
    NewProfileDlg dialog(false, Control::independent_initer(k_new_node).self());
    // The new player is current and stored already: nothing is left to pick.
    if (dialog.run_modal(parent()) == k_result_ok)
        end(k_result_cancel);
    set_hidden(false);
}

bool SelectProfileDlg::item_data(const std::string& key, std::string& value, const std::string& name,
                                 std::size_t chars) const
{
    if (key == k_profile_key) {
        value = shown_name(name, chars);
        return true;
    }
    // Keys other than "profile" resolve as the dialog's own data.
    return get_data(key, value);
}

} // namespace vek
