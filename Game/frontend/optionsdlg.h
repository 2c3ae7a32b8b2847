// The player's settings: full screen, hardware cursors, the relaxed game
// kind, left-handed play and the effect, ambient and music volumes of the
// current profile. The music follows its slider at once; everything else
// reaches the profile, and the profiles' file, only on "ok".
#pragma once

#include "UI/button.h"
#include "UI/checkbox.h"
#include "UI/dialog.h"
#include "UI/slider.h"

#include "audio/sample.h"
#include "audio/sound.h"

#include "res/reshandle.h"

#include "base/signal.h"

#include <array>
#include <string>
#include <utility>

namespace vek {

class OptionsDlg : public Dialog {
public:
    // The sliders' channels: a sound group with the volume that the
    // slider's top reaches on this device.
    struct Channel {
        int group;
        float maximum;
    };
    static Channel effect_channel();
    static Channel ambient_channel();
    static Channel music_channel();
    // Slider values are percent of the channel's maximum.
    static float volume_from_slider(int value, float maximum);
    static int slider_from_volume(float volume, float maximum);

    // The opener chooses whether the credits button and the relaxed-mode
    // box show, and how long the dialog fades in.
    OptionsDlg(bool show_credits, bool show_kind, int fade_ms, ControlIniter& initer);
    ~OptionsDlg() override;

    // From the credits button.
    Signal<void()> m_credits_requested;

    // "version_name": the application's version.
    bool get_data(const std::string& key, std::string& value) const override;
    void on_attach() override;
    void load() override;
    void on_end(const StrCache& result) override;

    // Controls the configuration lacks are members all the same, never
    // loaded, attached or shown.
    CheckBox& fullscreen() { return m_fullscreen; }
    CheckBox& hardware_cursors() { return m_hardware_cursors; }
    CheckBox& relaxed_mode() { return m_relaxed_mode; }
    CheckBox& left_handed() { return m_left_handed; }
    Slider& effect_volume() { return m_effect_volume; }
    Slider& ambient_volume() { return m_ambient_volume; }
    Slider& music_volume() { return m_music_volume; }
    Button& credits() { return m_credits; }
    Button& ok() { return m_ok; }
    Button& cancel() { return m_cancel; }
    const Sound& example() const { return m_example; }

private:
    // Effect, ambient and music, in this order.
    std::array<std::pair<Slider*, Channel>, 3> sliders();
    void play_example(ResHandle<Sample>& sample, const Slider& slider, const Channel& channel);
    // The support pages and the message to a friend: this platform has
    // nothing to open them with.
    void leave_for_platform();
    void tell_a_friend();

    bool m_show_kind;
    bool m_show_credits;
    CheckBox m_fullscreen;
    CheckBox m_hardware_cursors;
    CheckBox m_relaxed_mode;
    CheckBox m_left_handed;
    Slider m_effect_volume;
    Slider m_ambient_volume;
    Slider m_music_volume;
    Sound m_example;
    ResHandle<Sample> m_effect_example;
    ResHandle<Sample> m_ambient_example;
    Button m_credits;
    Button m_ok;
    Button m_cancel;
    Button m_support;
    Button m_privacy;
    Button m_terms;
    Button m_tell_a_friend;
    std::string m_friend_subject;
    std::string m_friend_body;
    std::string m_support_url;
    std::string m_privacy_url;
    std::string m_terms_url;
    int m_fade_ms;
};

} // namespace vek
