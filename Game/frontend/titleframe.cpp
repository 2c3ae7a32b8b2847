#include "Game/frontend/titleframe.h"

#include "Game/data/gamehost.h"
#include "Game/data/options.h"
#include "Game/frontend/maindlg.h"
#include "Game/frontend/newprofiledlg.h"
#include "Game/frontend/profiledlg.h"
#include "Game/profile/profile.h"
#include "Game/profile/profilestore.h"

#include "UI/framemanager.h"
#include "UI/messagedialog.h"
#include "UI/ui.h"

#include "sprite/textsprite.h"

#include "Art/artist.h"

#include "mainframe/mainframe.h"
#include "mainframe/selectors.h"

#include <algorithm>

namespace vek {

namespace {

const SkinPath k_broken_node("dialogs.profile_broken");
const SkinPath k_new_profile_node("dialogs.new_profile");
const SkinPath k_select_profile_node("dialogs.select_profile");
const SkinPath k_menu_node("dialogs.main");

// A title drawn at this rate or slower is better served by the system's
// cursor than by a drawn one.
constexpr int k_slow_fps = 49;

} // namespace

TitleFrame::TitleFrame(ControlIniter& initer) : Frame(initer) {}

TitleFrame::~TitleFrame()
{
    if (GameHost* game = GameHost::current())
        game->profiles().changed.disconnect(this);
    if (Mainframe* mainframe = Mainframe::instance()) {
        mainframe->remove_tasks(this);
        // A sequence posted and not yet started would find the frame gone.
        mainframe->remove_tasks(&m_sequence_on);
    }
}

bool TitleFrame::get_data(const std::string& key, std::string& value) const
{
    if (key == "profile_name") {
        const GameHost* game = GameHost::current();
        value = game ? shown_name(game->profiles().current_name(), m_name_chars) : std::string();
        return true;
    }
    if (key == "version_name") {
        value = version_text();
        return true;
    }
    return Frame::get_data(key, value);
}

void TitleFrame::on_attach()
{
    Frame::on_attach();
    if (GameHost* game = GameHost::current()) {
        game->profiles().changed.disconnect(this);
        game->profiles().changed.connect_deferred(
            [this] {
                on_data_changed();
                fit_name();
            },
            this);
    }
    fit_name();
    // From the loop, once the push is over: the sequence nests the loops of
    // its dialogs. One at a time: an attach while one is posted or running
    // would open a second menu. Owned apart from the frame's tasks, which a
    // detach drops: the destructor removes it.
    Mainframe* mainframe = Mainframe::instance();
    if (mainframe && !m_sequence_on) {
        m_sequence_on = true;
        mainframe->add_task([this] { run_sequence(); }, 0, TASK_ONCE, &m_sequence_on);
    }
}

void TitleFrame::run_sequence()
{
    GameHost* game = GameHost::current();
    if (!game) {
        m_sequence_on = false;
        return;
    }
    if (game->profiles_broken()) {
        MessageDialog notice(independent_initer(k_broken_node).self());
        notice.run_modal(this);
    }
    ProfileStore& store = game->profiles();
    if (!store.current()) {
        if (store.profiles().empty()) {
            NewProfileDlg dialog(true, independent_initer(k_new_profile_node).self());
            dialog.run_modal(this);
            choose_cursor();
        } else {
            SelectProfileDlg dialog(true, independent_initer(k_select_profile_node).self());
            dialog.run_modal(this);
        }
    }
    MainDlg menu(independent_initer(k_menu_node).self());
    menu.run_modal(this);
    m_sequence_on = false;
    // The menu returns only when the program quits.
    if (manager() && manager()->contains(this))
        manager()->pop(this, LinearSpline<float, Color>());
}

void TitleFrame::fit_name()
{
    if (!sprite())
        return;
    // Each text by itself; then all show what the narrowest holds.
    std::size_t most = k_shown_name_chars;
    const auto fit = [this, &most](Sprite* each) {
        auto* text = dynamic_cast<TextSprite*>(each);
        if (!text || text->text().find("{&profile_name}") == std::string::npos)
            return;
        fit_shown_name(*text, m_name_chars);
        most = std::min(most, m_name_chars);
    };
    fit(sprite().get());
    sprite()->for_each_child(fit, true);
    m_name_chars = most;
    refresh_sprite();
}

void TitleFrame::choose_cursor()
{
    GameHost* game = GameHost::current();
    Profile* profile = game ? game->profiles().current() : nullptr;
    const Artist* artist = ui() ? ui()->artist() : nullptr;
    if (!profile || !artist || !option_on(config_control_mouse) || artist->fps() > k_slow_fps)
        return;
    profile->m_ui.m_hardware_cursor = true;
    profile->m_ui.apply(ui());
}

} // namespace vek
