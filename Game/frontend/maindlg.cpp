/*
 * Implements the fade-in message dialog, the sequel notice and the main menu. Each menu button has
 * a deferred click handler. Each action first checks m_closing, marks its entry through sprite
 * state bits, runs a modal dialog and then clears the marks. For the credits, load reads a
 * template sprite and the line texts, and connects to the menu sprite's logic events. run_roll
 * places the first line and runs the main loop until m_credits_done. Each "shown" event with value
 * 0 then clones the template for the next line, until the lines run out or a key is pressed.
 */
#include "Game/frontend/maindlg.h"

#include "Game/data/gamehost.h"
#include "Game/data/gametypes.h"
#include "Game/data/options.h"
#include "Game/frontend/optionsdlg.h"
#include "Game/frontend/profiledlg.h"
#include "Game/profile/profile.h"
#include "Game/profile/profilestore.h"

#include "UI/shell.h"

#include "audio/audio.h"

#include "sprite/sprite.h"

#include "skin/skin.h"
#include "skin/skinreaders.h"

#include "res/res.h"

#include "mainframe/mainframe.h"
#include "mainframe/selectors.h"

#include "Art/artist.h"

#include "base/buffer.h"
#include "base/clone.h"
#include "base/log.h"
#include "base/platform.h"

#include <list>

namespace vek {

namespace {

const StrCache k_credit("credit");
const StrCache k_shown("shown");
const StrCache k_hide("hide");
const StrCache k_maindlg_complete("complete");
const char* const k_final_music = "music/final.ogg";
const char* const k_website = "website.url";
// The loader streams music.
constexpr int k_streamed = 1;
constexpr int k_roll_fade_ms = 500;
constexpr int k_options_fade_ms = 1000;
constexpr int k_exit_pause_ms = 500;
constexpr int k_exit_music_fade_ms = 1000;
constexpr int k_exit_black_ms = 800;
constexpr int k_maindlg_fade_in_ms = 1000;

const Color k_opaque_white(1, 1, 1, 1);
const Color k_clear_white(1, 1, 1, 0);
const Color k_opaque_black(0, 0, 0, 1);

bool maindlg_handheld()
{
    // A device counts as hand-held when either the iPhone or the iPad option is on.
    return option_on(config_device_iphone) || option_on(config_device_ipad);
}

Profile* maindlg_current_profile()
{
    GameHost* game = GameHost::current();
    return game ? game->profiles().current() : nullptr;
}

// The publisher's logo shows only where both its pictures can be read.
bool publisher_logo_readable()
{
    Res* res = Res::instance();
    if (!res)
        return false;
    for (const char* picture : {"fsdata/logo_a.png", "fsdata/logo_na.png"}) {
        std::string name(picture);
        // Each picture must open for reading; the first one that fails makes the check return
        // false.
        if (!res->open(name, Buffer::READ))
            return false;
    }
    return true;
}

} // namespace

// --- FadeMessageDialog.

FadeMessageDialog::FadeMessageDialog(ControlIniter& initer) : MessageDialog(initer) {}

void FadeMessageDialog::on_attached()
{
    MessageDialog::on_attached();
    animate_color(k_clear_white, k_opaque_white, k_maindlg_fade_in_ms, false);
}

// --- SequelDialog.

SequelDialog::SequelDialog(ControlIniter& initer)
    : Dialog(initer), m_menu(child_initer(StrCache("menu")).self()), m_rate(child_initer(StrCache("rate")).self())
{
    m_menu.clicked.connect_deferred([this] { end(k_result_cancel); }, this);
    m_rate.clicked.connect_deferred([this] { end(k_result_ok); }, this);
}

SequelDialog::~SequelDialog()
{
    m_menu.clicked.disconnect(this);
    m_rate.clicked.disconnect(this);
    if (Mainframe* mainframe = Mainframe::instance())
        mainframe->remove_tasks(this);
    drop_child(&m_menu);
    drop_child(&m_rate);
}

void SequelDialog::load()
{
    Dialog::load();
    SkinPath at(m_skin_path);
    // Both keys are optional. Without its node, m_effect stays null and m_url stays empty, so
    // draw_over draws no effect.
    if (skin_has_node(m_skin_path.join_name(StrCache("effect")), false))
        read_skin_key(at, StrCache("effect"), m_effect);
    if (skin_has_node(m_skin_path.join_name(StrCache("url")), false))
        read_skin_key(at, StrCache("url"), m_url);
}

void SequelDialog::draw_over(Artist& artist)
{
    if (m_effect) {
        SpriteTick tick;
        // The effect is ticked with the clock in milliseconds on every draw, so its animation
        // follows real time at whatever rate the dialog is drawn.
        tick.value = static_cast<int>(api::time_ms());
        m_effect->tick(tick);
        m_effect->draw(artist);
    }
    // The base draw_over runs after the effect, so what it draws lies above the effect.
    Dialog::draw_over(artist);
}

// --- MainDlg.

MainDlg::MainDlg(ControlIniter& initer)
    // A button the configuration lacks takes the empty initer.
    : Dialog(initer),
      m_isplash(maindlg_handheld() ? child_initer(StrCache("isplash")).self() : empty_initer().self()),
      m_sequel(maindlg_handheld() ? child_initer(StrCache("sequel")).self() : empty_initer().self()),
      m_more_games(maindlg_handheld() ? child_initer(StrCache("more_games")).self() : empty_initer().self()),
      m_logo(empty_initer().self()), m_play(child_initer(StrCache("play")).self()),
      m_options(child_initer(StrCache("options")).self()),
      m_profiles_button(child_initer(StrCache("profiles")).self()),
      m_exit(option_on(config_device_desktop) ? child_initer(StrCache("exit")).self() : empty_initer().self()),
      m_menu_buttons{&m_profiles_button, &m_play, &m_options, &m_exit}
{
    // Without the publisher option or either picture, m_logo stays unloaded and unattached, and
    // its click handler never fires.
    if (option_on(config_publisher_zembra) && publisher_logo_readable()) {
        // Loaded with the menu, from the menu's own node.
        m_logo.load_skin(SkinPath(".zembra"));
        attach(&m_logo);
    }
    m_profiles_button.clicked.connect_deferred([this] { on_profiles(); }, this);
    m_play.clicked.connect_deferred([this] { on_play(); }, this);
    m_options.clicked.connect_deferred([this] { on_options(); }, this);
    m_exit.clicked.connect_deferred([this] { on_exit(); }, this);
    m_isplash.clicked.connect_deferred([this] { on_isplash(); }, this);
    // Nothing on this platform shows other games.
    m_more_games.clicked.connect_deferred([] {}, this);
    m_sequel.clicked.connect_deferred([this] { on_sequel(); }, this);
    m_logo.clicked.connect_deferred([this] { on_logo(); }, this);
}

MainDlg::~MainDlg()
{
    m_closing = true;
    // Disconnecting every button before dropping them means no new click can be queued while the
    // children go away.
    for (Button* button :
         {&m_isplash, &m_sequel, &m_more_games, &m_logo, &m_play, &m_options, &m_profiles_button, &m_exit})
        button->clicked.disconnect(this);
    if (m_credit_logic)
        m_credit_logic->events.disconnect(this);
    // A call still pending runs now and finds the menu closing.
    if (Mainframe* mainframe = Mainframe::instance())
        mainframe->remove_tasks(this);
    for (Button* button :
         {&m_isplash, &m_sequel, &m_more_games, &m_logo, &m_play, &m_options, &m_profiles_button, &m_exit})
        drop_child(button);
}

void MainDlg::load()
{
    Dialog::load();
    const SkinPath template_node = m_skin_path.join_name(k_credit);
    // The template is reset first, so a reload with no credit node leaves credit_step with nothing
    // to clone.
    m_credit_template = nullptr;
    if (skin_has_node(template_node, false))
        read_skin_value(template_node, m_credit_template);
    m_credits.clear();
    std::list<StrCache> names;
    // Each id found under the menu node for "credit" gives one line, in list order, read from its
    // "text" key.
    skin_enum_ids(m_skin_path, k_credit.c_str(), names);
    for (const StrCache& name : names) {
        std::string text;
        SkinPath at(m_skin_path.join_name(name));
        read_skin_key(at, StrCache("text"), text);
        m_credits.push_back(text);
    }
    // The old logic is disconnected before the new one is connected, so a reload never delivers
    // each event twice.
    if (m_credit_logic)
        m_credit_logic->events.disconnect(this);
    m_credit_logic = nullptr;
    if (m_sprite) {
        // Events come from the menu sprite's own logic. With no sprite, nothing is connected and
        // the roll cannot advance.
        m_credit_logic = IntrusivePtr<SpriteLogic>(&m_sprite->get_logic());
        m_credit_logic->events.connect_deferred([this](const SpriteLogic::Event& event) { on_credit_event(event); },
                                                this);
    }
}

void MainDlg::on_attached()
{
    Dialog::on_attached();
    m_isplash.set_hidden(true);
    m_sequel.set_hidden(false);
}

bool MainDlg::on_key(Key key, KeyState state)
{
    // The key that ends a running roll is swallowed. Once the roll is done, keys go to the base
    // dialog.
    if (!m_credits_done && (state == state_down || state == state_double_click)) {
        m_credits_done = true;
        return true;
    }
    return Dialog::on_key(key, state);
}

void MainDlg::set_marks(const Button* active)
{
    for (Button* button : m_menu_buttons)
        if (const SharedPtr<Sprite>& sprite = button->sprite())
            sprite->set_state_bits(k_mark_mask, !active ? 0 : button == active ? k_mark_active : k_mark_dimmed);
}

void MainDlg::set_children_hidden(bool hidden)
{
    // A copy: showing or hiding may reorder the list.
    const std::vector<Control*> children = m_children;
    for (Control* child : children)
        if (child)
            child->set_hidden(hidden);
}

void MainDlg::show_children()
{
    set_children_hidden(false);
    m_isplash.set_hidden(true);
    m_sequel.set_hidden(false);
}

void MainDlg::set_parent_hide(int value)
{
    // The parent's sprite variable "hide" is 1 while the roll plays and 0 after. Without a parent
    // or a sprite, nothing is set.
    if (Control* holder = parent())
        if (const SharedPtr<Sprite>& sprite = holder->sprite())
            sprite->set_var(k_hide, value);
}

// --- The credits roll.

void MainDlg::on_credit_event(const SpriteLogic::Event& event)
{
    // Only a "shown" event with value 0 advances the roll. Events arriving while the menu closes
    // are ignored.
    if (!m_closing && event.name == k_shown && event.value == 0)
        credit_step();
}

void MainDlg::credit_step()
{
    // The index is checked before the done flag, so running out of lines marks the roll done. With
    // three lines, the event after the third finds index 3 and ends the roll.
    if (m_next_credit >= static_cast<int>(m_credits.size())) {
        m_credits_done = true;
        return;
    }
    // A key press already ended the roll, so no further line is added.
    if (m_credits_done)
        return;
    // Lines without a look to clone: the roll would wait for an event that
    // never comes.
    if (!m_credit_template || !m_sprite) {
        report_assertion("Game/frontend/maindlg", __LINE__, "The main menu has credit lines but no credit sprite.");
        m_credits_done = true;
        return;
    }
    // Each line is a fresh clone marked temporary, so drop_temporary after the roll removes all of
    // them at once.
    SharedPtr<Sprite> line(clone(m_credit_template.get()));
    line->set_temporary(true);
    // The line's text is set as the dialog's data "credit" just before its sprite is added.
    set_data(k_credit.c_str(), m_credits[static_cast<std::size_t>(m_next_credit)]);
    m_sprite->add_child(line);
    ++m_next_credit;
}

void MainDlg::run_roll()
{
    Audio* audio = Audio::instance();
    MusicTrack before;
    if (audio) {
        // The track that was playing is saved so it can return with the same half-second fades
        // once the roll ends.
        audio->current_music(before);
        audio->play_music(ResHandle<Sample>(ResID(k_final_music, k_streamed)), 1.0f, 0,
                          make_music_fade(k_roll_fade_ms, k_roll_fade_ms));
    }
    m_credits_done = false;
    m_next_credit = 0;
    // The first line is placed here; each later one waits for a "shown" event.
    credit_step();
    // Ends also when the program quits: the window closed over the roll.
    if (Mainframe* mainframe = Mainframe::instance())
        mainframe->run_while([this] { return !m_credits_done; });
    // Set again after the loop, so that a roll cut short by quitting adds no more lines on late
    // events.
    m_credits_done = true;
    if (m_sprite)
        m_sprite->drop_temporary();
    if (audio)
        audio->play_music(before, make_music_fade(k_roll_fade_ms, k_roll_fade_ms));
}

void MainDlg::roll_credits()
{
    // Children and the parent's "hide" are set before the roll and undone in reverse order after
    // it.
    set_children_hidden(true);
    set_parent_hide(1);
    run_roll();
    set_parent_hide(0);
    show_children();
}

// --- The actions.

void MainDlg::on_play()
{
    GameHost* game = GameHost::current();
    if (m_closing || !game)
        return;
    Profile* profile = maindlg_current_profile();
    // The game kind is asked only when there is no profile or its game has not started; a started
    // game goes straight to play.
    if (!profile || !profile->is_game_started()) {
        set_marks(&m_play);
        FadeMessageDialog kind(independent_initer(SkinPath("dialogs.kind")).self());
        const StrCache result = kind.run_modal(parent());
        // The answer belongs to the player current now: the dialog's loop
        // may have seen another chosen.
        profile = maindlg_current_profile();
        // Each kind has two accepted answers, the plain name and the "_pic" variant.
        if (result == StrCache("relaxed") || result == StrCache("relaxed_pic")) {
            if (profile)
                profile->m_kind = GameKind::relaxed;
        } else if (result == StrCache("normal") || result == StrCache("normal_pic")) {
            if (profile)
                profile->m_kind = GameKind::normal;
        } else {
            // Any other answer, such as closing the dialog, clears the marks and starts nothing.
            set_marks(nullptr);
            return;
        }
    }
    // The credits roll only when play returns "complete"; the sequel button is shown after every
    // play either way.
    if (game->play() == k_maindlg_complete)
        roll_credits();
    m_sequel.set_shown(true);
    set_marks(nullptr);
}

void MainDlg::on_options()
{
    if (m_closing)
        return;
    set_marks(&m_options);
    const Profile* profile = maindlg_current_profile();
    // The kind choice is offered only for a started game that has no saved game.
    const bool show_kind = profile && profile->is_game_started() && profile->m_saved_game.empty();
    OptionsDlg options(true, show_kind, k_options_fade_ms, independent_initer(SkinPath("dialogs.options2")).self());
    // Immediate: the roll runs inside the options' own button handler.
    options.m_credits_requested.connect([this, &options] { on_credits_from_options(options); }, this);
    options.run_modal(parent());
    // Disconnecting right after the modal loop keeps the handler from outliving the local dialog
    // it refers to.
    options.m_credits_requested.disconnect(this);
    set_marks(nullptr);
}

void MainDlg::on_credits_from_options(OptionsDlg& dialog)
{
    // The options dialog gives up exclusivity and input, fades out over k_roll_fade_ms and is
    // hidden for the roll.
    dialog.set_exclusive(false);
    dialog.set_disabled(true);
    if (const SharedPtr<Sprite>& sprite = m_options.sprite())
        sprite->set_state_bits(k_mark_mask, k_mark_dimmed);
    set_parent_hide(1);
    set_children_hidden(true);
    dialog.animate_color(k_opaque_white, k_clear_white, k_roll_fade_ms, true);
    if (Mainframe* mainframe = Mainframe::instance())
        mainframe->run_for(k_roll_fade_ms);
    dialog.set_hidden(true);
    run_roll();
    show_children();
    // After the roll, each step is undone in reverse, and the options entry is marked active
    // again.
    dialog.set_hidden(false);
    if (const SharedPtr<Sprite>& sprite = m_options.sprite())
        sprite->set_state_bits(k_mark_mask, k_mark_active);
    set_parent_hide(0);
    dialog.animate_color(k_clear_white, k_opaque_white, k_roll_fade_ms, true);
    dialog.set_exclusive(true);
    dialog.set_disabled(false);
}

void MainDlg::on_profiles()
{
    if (m_closing)
        return;
    set_marks(&m_profiles_button);
    SelectProfileDlg profiles(false, independent_initer(SkinPath("dialogs.select_profile")).self());
    profiles.run_modal(parent());
    set_marks(nullptr);
}

void MainDlg::on_exit()
{
    if (m_closing)
        return;
    set_marks(&m_exit);
    Mainframe* mainframe = Mainframe::instance();
    if (mainframe)
        mainframe->run_for(k_exit_pause_ms);
    FadeMessageDialog confirm(independent_initer(SkinPath("dialogs.exit_confirm")).self());
    // Any result other than "ok" clears the marks and keeps the menu.
    if (confirm.run_modal(parent()) != k_result_ok) {
        set_marks(nullptr);
        return;
    }
    // The menu is disabled before the music fade, the parent's fade to black and the quit request,
    // so no further click starts an action.
    set_disabled(true);
    if (Audio* audio = Audio::instance())
        audio->stop_music(make_music_fade(k_exit_music_fade_ms, 0));
    if (const SharedPtr<Sprite>& sprite = m_exit.sprite())
        sprite->set_state_bits(k_mark_mask, k_mark_dimmed);
    if (Control* holder = parent())
        holder->animate_color(k_opaque_white, k_opaque_black, k_exit_black_ms, true);
    if (GameHost* game = GameHost::current())
        game->shell().quit();
}

void MainDlg::on_sequel()
{
    if (m_closing)
        return;
    SequelDialog sequel(independent_initer(SkinPath("dialogs.sequel")).self());
    // Unlike the other dialogs, the sequel notice runs modally over the menu itself rather than
    // its parent.
    sequel.run_modal(this);
    // The sequel button is shown again whatever the notice returned.
    m_sequel.set_shown(true);
}

void MainDlg::on_isplash()
{
    if (!m_closing)
        m_isplash.set_hidden(true);
}

// Opened as one argument, never handed to a shell: the file is the
// publisher's, not ours.
void MainDlg::on_logo()
{
    GameHost* game = GameHost::current();
    // The file named by k_website is opened through the game host, and only while the menu is not
    // closing.
    if (!m_closing && game)
        game->open_publisher_file(k_website);
}

} // namespace vek
