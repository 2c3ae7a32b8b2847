/*
 * Implements the options dialog. The constructor binds each control to its skin child, or to the
 * empty initer when the device configuration lacks it, and wires sliders and buttons through
 * deferred connections owned by the dialog. on_attach copies the current profile into the controls
 * and fades the dialog in. on_end writes the controls back on "ok", reselects the profile so its
 * settings take effect, and saves the profiles. Volumes pass between profile and slider through
 * the channel table: a slider's 0..100 maps linearly onto 0..the device's maximum, and the music's
 * preview is reset from the profile at the end.
 */
#include "Game/frontend/optionsdlg.h"

#include "Game/data/gamehost.h"
#include "Game/data/gametypes.h"
#include "Game/data/options.h"
#include "Game/profile/profile.h"
#include "Game/profile/profilestore.h"

#include "window/window.h"

#include "audio/audio.h"

#include "skin/skinreaders.h"
#include "skin/textpreprocessor.h"

#include "mainframe/mainframe.h"
#include "mainframe/selectors.h"

#include "Math/color.h"

#include "UI/shell.h"
#include "UI/ui.h"

#include "base/platform.h"

#include <algorithm>
#include <cmath>

namespace vek {

namespace {

// Sound's own default tag.
constexpr int k_example_tag = 100;

// On desktop devices every channel's maximum is 1.
bool desktop()
{
    return option_on(config_device_desktop);
}

// Either hand-held configuration brings in the support, privacy, terms and tell-a-friend buttons.
bool optionsdlg_handheld()
{
    return option_on(config_device_iphone) || option_on(config_device_ipad);
}

// The running game's store decides the current profile; without a game host the profile class's
// own current one is used.
Profile* optionsdlg_current_profile()
{
    GameHost* game = GameHost::current();
    return game ? game->profiles().current() : Profile::current();
}

// A group the profile holds no volume for reads as 0, so its slider starts at the bottom.
float profile_volume(const Profile& profile, int group)
{
    const auto found = profile.m_audio.m_volumes.find(group);
    return found == profile.m_audio.m_volumes.end() ? 0.0f : found->second;
}

} // namespace

// The hand-held maxima are 8/7 and 5/7 as written to six places: with the
// nearest float to 8/7 a full volume would show one step short (87).
constexpr float k_handheld_effect_maximum = 1.142857f;
constexpr float k_handheld_ambient_maximum = 0.714286f;

OptionsDlg::Channel OptionsDlg::effect_channel()
{
    return {Sound::group_effects, desktop() ? 1.0f : k_handheld_effect_maximum};
}

OptionsDlg::Channel OptionsDlg::ambient_channel()
{
    return {Sound::group_ambient, desktop() ? 1.0f : k_handheld_ambient_maximum};
}

OptionsDlg::Channel OptionsDlg::music_channel()
{
    return {Sound::group_music, desktop() ? 1.0f : 0.5f};
}

// The result is clamped to 0..1, so on a channel whose maximum exceeds 1 the top of the slider
// saturates: on the hand-held effect channel 88 gives 1.00571, which is clamped to 1, and so does
// every value up to 100.
float OptionsDlg::volume_from_slider(int value, float maximum)
{
    return std::max(0.0f, std::min(1.0f, static_cast<float>(value) * maximum / 100.0f));
}

// Rounds to the nearest step, with volumes above the maximum shown as 100 and negative ones as 0.
// For example, volume 0.25 on the hand-held music channel (maximum 0.5) gives 0.5, then 50 + 0.5,
// truncated to 50.
int OptionsDlg::slider_from_volume(float volume, float maximum)
{
    float share = std::min(1.0f, volume / maximum);
    if (share < 0.0f)
        share = 0.0f;
    return static_cast<int>(100.0f * share + 0.5f);
}

// Every control exists as a member either way; only the skin lookup is skipped for controls the
// configuration lacks. The example sound has a group and tag of its own, apart from the channels
// it previews.
OptionsDlg::OptionsDlg(bool show_credits, bool show_kind, int fade_ms, ControlIniter& initer)
    : Dialog(initer), m_show_kind(show_kind), m_show_credits(show_credits),
      m_fullscreen(child_initer(StrCache("fullscreen")).self()),
      // A control the configuration lacks takes the empty initer.
      m_hardware_cursors(option_on(config_control_mouse) ? child_initer(StrCache("hardware_cursors")).self()
                                                         : empty_initer().self()),
      m_relaxed_mode(child_initer(StrCache("relaxed_mode")).self()),
      m_left_handed(option_on(config_control_touch) ? child_initer(StrCache("left_handed")).self()
                                                    : empty_initer().self()),
      m_effect_volume(child_initer(StrCache("effect_volume")).self()),
      m_ambient_volume(child_initer(StrCache("ambient_volume")).self()),
      m_music_volume(child_initer(StrCache("music_volume")).self()),
      m_example(Sound::group_options_test, k_example_tag), m_credits(child_initer(StrCache("credits")).self()),
      m_ok(child_initer(StrCache("ok")).self()), m_cancel(child_initer(StrCache("cancel")).self()),
      m_support(optionsdlg_handheld() ? child_initer(StrCache("support")).self() : empty_initer().self()),
      m_privacy(optionsdlg_handheld() ? child_initer(StrCache("privacy")).self() : empty_initer().self()),
      m_terms(optionsdlg_handheld() ? child_initer(StrCache("terms")).self() : empty_initer().self()),
      m_tell_a_friend(optionsdlg_handheld() ? child_initer(StrCache("tell_a_friend")).self() : empty_initer().self()),
      m_fade_ms(fade_ms)
{
    // Effect and ambient play their sample only for a change that comes with final set, at the
    // volume the slider now stands for.
    m_effect_volume.m_changed.connect_deferred(
        [this](bool final) {
            if (final)
                play_example(m_effect_example, m_effect_volume, effect_channel());
        },
        this);
    m_ambient_volume.m_changed.connect_deferred(
        [this](bool final) {
            if (final)
                play_example(m_ambient_example, m_ambient_volume, ambient_channel());
        },
        this);
    // The music follows the pin as it moves.
    m_music_volume.m_changed.connect_deferred(
        [this](bool) {
            // Only the audio group changes here, and only when there is an audio instance; the
            // profile is left alone until "ok".
            if (Audio* audio = Audio::instance()) {
                const Channel channel = music_channel();
                audio->set_group_volume(volume_from_slider(m_music_volume.value(), channel.maximum), channel.group);
            }
        },
        this);
    // The dialog only forwards credits as its signal; the opener decides what follows.
    m_credits.clicked.connect_deferred([this] { m_credits_requested.emit(); }, this);
    m_ok.clicked.connect_deferred([this] { end(k_result_ok); }, this);
    m_cancel.clicked.connect_deferred([this] { end(k_result_cancel); }, this);
    // All three page buttons lead to the same call.
    for (Button* page : {&m_support, &m_privacy, &m_terms})
        page->clicked.connect_deferred([this] { leave_for_platform(); }, this);
    m_tell_a_friend.clicked.connect_deferred([this] { tell_a_friend(); }, this);
}

// Removes the dialog's pending tasks and cuts each connection the constructor made with this
// dialog as owner.
OptionsDlg::~OptionsDlg()
{
    if (Mainframe* mainframe = Mainframe::instance())
        mainframe->remove_tasks(this);
    for (Slider* slider : {&m_effect_volume, &m_ambient_volume, &m_music_volume})
        slider->m_changed.disconnect(this);
    for (Button* button : {&m_credits, &m_ok, &m_cancel, &m_support, &m_privacy, &m_terms, &m_tell_a_friend})
        button->clicked.disconnect(this);
}

// Text resolution reaches this, including the tell-a-friend texts; keys other than "version_name"
// fall back to the dialog's own data.
bool OptionsDlg::get_data(const std::string& key, std::string& value) const
{
    if (key == "version_name") {
        value = version_text();
        return true;
    }
    return Dialog::get_data(key, value);
}

// The base loads first, so m_skin_path names the dialog's node before the samples and texts are
// read from it.
void OptionsDlg::load()
{
    Dialog::load();
    SkinPath at(m_skin_path);
    read_skin_key(at, StrCache("effect_example"), m_effect_example);
    read_skin_key(at, StrCache("ambient_example"), m_ambient_example);
    read_skin_key(at, StrCache("friend_subject"), m_friend_subject);
    read_skin_key(at, StrCache("friend_body"), m_friend_body);
    read_skin_key(at, StrCache("support_url"), m_support_url);
    read_skin_key(at, StrCache("privacy_url"), m_privacy_url);
    read_skin_key(at, StrCache("terms_url"), m_terms_url);
}

void OptionsDlg::on_attach()
{
    Dialog::on_attach();
    // Without a current profile the controls keep whatever they held, and the dialog does not fade
    // in.
    Profile* profile = optionsdlg_current_profile();
    if (!profile)
        return;
    // The box shows only where the windowed size fits inside the display.
    api::DisplayMode mode;
    api::current_display_mode(mode);
    const Window* window = ui() ? ui()->window() : nullptr;
    const Vector2<int> base = window ? window->base_size() : Vector2<int>(0, 0);
    // The comparison is strict in both dimensions: a 1280x720 display with a 1280x720 base hides
    // the box. Without a window the base is 0x0, so any nonzero mode shows it.
    if (mode.width > base.x && mode.height > base.y)
        m_fullscreen.set_checked(profile->m_window.m_fullscreen != 0);
    else
        m_fullscreen.set_hidden(true);
    m_credits.set_hidden(!m_show_credits);
    m_hardware_cursors.set_checked(profile->m_ui.m_hardware_cursor);
    m_left_handed.set_checked(profile->m_ui.m_second_flag);
    m_relaxed_mode.set_hidden(!m_show_kind);
    m_relaxed_mode.set_checked(profile->m_kind == GameKind::relaxed);
    // Each slider shows its group's stored volume as a share of its channel's maximum.
    for (const auto& entry : sliders())
        entry.first->set_value(slider_from_volume(profile_volume(*profile, entry.second.group), entry.second.maximum));
    // Fades from transparent white to opaque over the opener's fade time.
    animate_color(Color(1, 1, 1, 0), Color(1, 1, 1, 1), m_fade_ms, false);
}

void OptionsDlg::on_end(const StrCache& result)
{
    Dialog::on_end(result);
    GameHost* game = GameHost::current();
    Profile* profile = optionsdlg_current_profile();
    if (result == k_result_ok && profile) {
        // A hidden box has nothing to say: the preference stays.
        if (!m_fullscreen.is_hidden())
            profile->m_window.m_fullscreen = m_fullscreen.m_checked ? 1 : 0;
        profile->m_ui.m_hardware_cursor = m_hardware_cursors.m_checked;
        profile->m_ui.m_second_flag = m_left_handed.m_checked;
        // The relaxed box is filled in on_attach even when it is hidden, so a hidden box writes
        // back the kind it was given.
        profile->m_kind = m_relaxed_mode.m_checked ? GameKind::relaxed : GameKind::normal;
        // The same channel table as on_attach, so each group's value goes back through the inverse
        // of the mapping that filled it.
        for (const auto& entry : sliders())
            profile->m_audio.m_volumes[entry.second.group] =
                volume_from_slider(entry.first->value(), entry.second.maximum);
        // Applies the fragments: the window's mode, the cursor, the volumes.
        ProfileBase::select(profile);
        // The profile's values change even without a game host; only the saving needs one.
        if (game)
            game->save_profiles();
    }
    // Undoes the music's preview after "cancel".
    if (Audio* audio = Audio::instance())
        if (Profile* now = optionsdlg_current_profile())
            audio->set_group_volume(profile_volume(*now, Sound::group_music), Sound::group_music);
}

// Rebuilt on each call, so the maxima follow the current device configuration.
std::array<std::pair<Slider*, OptionsDlg::Channel>, 3> OptionsDlg::sliders()
{
    return {{{&m_effect_volume, effect_channel()}, {&m_ambient_volume, ambient_channel()},
             {&m_music_volume, music_channel()}}};
}

// Previews at the slider's present value, not at the stored one.
void OptionsDlg::play_example(ResHandle<Sample>& sample, const Slider& slider, const Channel& channel)
{
    m_example.play(sample.get(), false, 0.0f, volume_from_slider(slider.value(), channel.maximum), 0);
}

// Without a game host nothing happens; otherwise the shell is paused and at once resumed.
void OptionsDlg::leave_for_platform()
{
    GameHost* game = GameHost::current();
    if (!game)
        return;
    game->shell().pause();
    game->shell().resume();
}

// Expands the subject and body with the dialog's data, such as "version_name", converts both to
// UTF-8, then ends as the page buttons do.
void OptionsDlg::tell_a_friend()
{
    const TextResolver resolver = [this](const std::string& key, std::string& value) { return get_data(key, value); };
    std::wstring subject;
    std::wstring body;
    preprocess_text(m_friend_subject, subject, resolver);
    preprocess_text(m_friend_body, body, resolver);
    std::string subject_text;
    std::string body_text;
    api::wide_to_utf8(subject, subject_text);
    api::wide_to_utf8(body, body_text);
    // Nothing on this platform sends a message.
    leave_for_platform();
}

} // namespace vek
