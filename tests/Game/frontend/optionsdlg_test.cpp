// The options dialog over the game service's fixture: the controls each
// configuration builds, the sliders' conversions and device maxima, the
// example sounds of a final change, the music's preview and its undoing,
// what "ok" writes, and the full-screen box's display-mode rule.
#include "../service/gameservicetest.h"
#include "optionsnode.h"

#include "Game/data/gametypes.h"
#include "Game/frontend/optionsdlg.h"

#include "mainframe/selectors.h"

#include <gtest/gtest.h>

#include <string>

namespace vek {
namespace {

// Adds the skin node "optionstest", which holds the small options dialog, before any test opens
// it; every test here works inside run_flow_with.
class OptionsDlgTest : public testing::GameServiceTest {
protected:
    OptionsDlgTest()
    {
        add("optionstest { " + testing::options_dialog_node("options", "sx 600 sy 540") + " }");
    }
    // The cases set the device and the control; putting back the desktop and the mouse lets the
    // next test start from the same configuration whatever the last case left.
    ~OptionsDlgTest() override
    {
        config_device.set(StrCache("desktop"));
        config_control.set(StrCache("mouse"));
    }

    // The current player "Ada" with the volumes.
    Profile& player(float effect, float music)
    {
        game->m_profiles.select("Ada");
        Profile& profile = *game->m_profiles.current();
        // Index 0 holds the effects, 1 the music and 2 the ambient sound, as the cases below read
        // them.
        profile.m_audio.m_volumes[0] = effect;
        profile.m_audio.m_volumes[1] = music;
        profile.m_audio.m_volumes[2] = 0.5f;
        // Reset on every call, so the kind an earlier case wrote with "ok" does not carry over
        // into the next case.
        profile.m_kind = GameKind::normal;
        ProfileBase::select(&profile);
        return profile;
    }
    // The caller owns the dialog, and the tests end it with k_result_cancel unless a button ends
    // it.
    std::unique_ptr<OptionsDlg> open(bool show_kind = true)
    {
        std::unique_ptr<OptionsDlg> dialog(
            new OptionsDlg(false, show_kind, 100, Control::independent_initer(SkinPath("optionstest.options")).self()));
        root->attach(dialog.get());
        return dialog;
    }
    // A member the dialog leaves unbuilt has an empty skin path or no parent, so a check on both
    // tells built controls from unbuilt ones.
    static bool built(const Control& control) { return !control.skin_path().empty() && control.parent(); }
};

TEST_F(OptionsDlgTest, EachConfigurationBuildsItsControls)
{
    struct Case {
        const char* device;
        const char* control;
        bool hardware_cursors;
        bool left_handed;
    };
    // The touch iPad drops the hardware cursors box and builds the left-handed one; a mouse builds
    // the reverse on either device. The relaxed box is built in every case, and the credits button
    // stays hidden.
    const Case cases[] = {
        {"desktop", "mouse", true, false},
        {"ipad", "touch", false, true},
        {"iphone", "mouse", true, false},
    };
    run_flow_with([&] {
        player(1.0f, 0.4f);
        for (const Case& c : cases) {
            config_device.set(StrCache(c.device));
            config_control.set(StrCache(c.control));
            std::unique_ptr<OptionsDlg> dialog = open();
            EXPECT_EQ(built(dialog->hardware_cursors()), c.hardware_cursors) << c.device;
            EXPECT_EQ(built(dialog->left_handed()), c.left_handed) << c.device;
            EXPECT_TRUE(built(dialog->relaxed_mode()));
            EXPECT_TRUE(dialog->credits().is_hidden());
            dialog->end(k_result_cancel);
        }
    });
}

TEST_F(OptionsDlgTest, SlidersShowTheVolumesOverTheDeviceMaxima)
{
    struct Case {
        const char* device;
        float effect;
        float music;
        int effect_slider;
        int music_slider;
    };
    // A slider shows its volume as a share of the device's maximum: on the iPad a music volume of
    // 0.4 shows as 80, so the music's maximum there is about 0.5.
    const Case cases[] = {
        {"desktop", 1.0f, 0.4f, 100, 40},
        {"ipad", 1.0f, 0.4f, 88, 80},
        {"iphone", 0.4f, 1.0f, 35, 100},
    };
    run_flow_with([&] {
        for (const Case& c : cases) {
            config_device.set(StrCache(c.device));
            player(c.effect, c.music);
            std::unique_ptr<OptionsDlg> dialog = open();
            EXPECT_EQ(dialog->effect_volume().value(), c.effect_slider) << c.device;
            EXPECT_EQ(dialog->music_volume().value(), c.music_slider) << c.device;
            dialog->end(k_result_cancel);
        }
    });
    // Converts the other way: 88 over the effect channel's maximum gives 1.0 again, and 50 over
    // 1.0 gives 0.5.
    EXPECT_FLOAT_EQ(OptionsDlg::volume_from_slider(88, OptionsDlg::effect_channel().maximum), 1.0f);
    EXPECT_FLOAT_EQ(OptionsDlg::volume_from_slider(50, 1.0f), 0.5f);
    // A negative volume gives 0, the bottom of the slider, rather than a negative value.
    EXPECT_EQ(OptionsDlg::slider_from_volume(-0.5f, 1.0f), 0);
}

TEST_F(OptionsDlgTest, TheEffectExamplePlaysOnlyWhenTheChangeIsFinal)
{
    run_flow_with([&] {
        player(1.0f, 0.4f);
        std::unique_ptr<OptionsDlg> dialog = open();
        dialog->effect_volume().set_value(50);
        // The argument tells a final change (true) from one still being dragged (false).
        dialog->effect_volume().m_changed.emit(false);
        pump();
        EXPECT_FALSE(dialog->example().is_active()) << "a drag plays nothing";
        dialog->effect_volume().m_changed.emit(true);
        pump();
        EXPECT_TRUE(dialog->example().is_active());
        EXPECT_EQ(dialog->example().group(), 3);
        // The example plays at the new volume, and slider 50 gives 0.5.
        EXPECT_FLOAT_EQ(dialog->example().volume(), 0.5f);
        dialog->end(k_result_cancel);
    });
}

TEST_F(OptionsDlgTest, TheMusicFollowsItsSliderAndCancelBringsItBack)
{
    run_flow_with([&] {
        Profile& profile = player(1.0f, 0.4f);
        std::unique_ptr<OptionsDlg> dialog = open();
        dialog->music_volume().set_value(80);
        // The music is previewed while the slider is dragged: 80 sets group 1 to 0.8 before any
        // "ok".
        dialog->music_volume().m_changed.emit(false);
        pump();
        EXPECT_FLOAT_EQ(audio->group_volume(1), 0.8f);
        dialog->cancel().clicked.emit();
        pump();
        EXPECT_EQ(dialog->result(), k_result_cancel);
        // Cancel puts the audio back to the profile's 0.4, and the profile itself was never
        // written.
        EXPECT_FLOAT_EQ(audio->group_volume(1), 0.4f);
        EXPECT_FLOAT_EQ(profile.m_audio.m_volumes[1], 0.4f);
    });
}

TEST_F(OptionsDlgTest, OkWritesTheKindAndVolumesAndSavesTheProfiles)
{
    struct Case {
        bool show_kind;
        bool checked;
        GameKind kind;
    };
    // The last two cases hide the relaxed box, yet its check still decides the kind that "ok"
    // writes.
    const Case cases[] = {
        {true, true, GameKind::relaxed},
        {true, false, GameKind::normal},
        {false, true, GameKind::relaxed},
        {false, false, GameKind::normal},
    };
    run_flow_with([&] {
        for (const Case& c : cases) {
            Profile& profile = player(1.0f, 0.4f);
            std::unique_ptr<OptionsDlg> dialog = open(c.show_kind);
            EXPECT_EQ(dialog->relaxed_mode().is_hidden(), !c.show_kind);
            dialog->relaxed_mode().set_checked(c.checked);
            dialog->music_volume().set_value(60);
            dialog->ok().clicked.emit();
            pump();
            EXPECT_EQ(profile.m_kind, c.kind);
            // Slider 60 becomes 0.6 in both the profile and the audio group.
            EXPECT_FLOAT_EQ(profile.m_audio.m_volumes[1], 0.6f);
            EXPECT_FLOAT_EQ(audio->group_volume(1), 0.6f);
            EXPECT_TRUE(api::file_exists(Game::profiles_path()));
        }
    });
}

// The dummy display is 1024 by 768: the box shows only for a smaller base.
TEST_F(OptionsDlgTest, TheFullScreenBoxNeedsARoomierDisplay)
{
    struct Case {
        Vector2<int> base;
        bool shown;
    };
    // The base must be smaller than the display on both axes: a width of 1024 equals the display's
    // width, so that case hides the box.
    const Case cases[] = {{{800, 600}, true}, {{1024, 600}, false}, {{800, 768}, false}, {{1024, 768}, false}};
    run_flow_with([&] {
        for (const Case& c : cases) {
            window->set_base_size(c.base);
            Profile& profile = player(1.0f, 0.4f);
            profile.m_window.m_fullscreen = 1;
            std::unique_ptr<OptionsDlg> dialog = open();
            EXPECT_EQ(dialog->fullscreen().is_shown(), c.shown) << c.base.x << "x" << c.base.y;
            // A shown box starts checked from the preference of 1; a hidden box stays unchecked.
            EXPECT_EQ(dialog->fullscreen().m_checked, c.shown);
            dialog->fullscreen().set_checked(false);
            dialog->ok().clicked.emit();
            pump();
            // Unchecking writes 0 only when the box is shown; behind a hidden box, "ok" leaves the
            // 1 as it was.
            EXPECT_EQ(profile.m_window.m_fullscreen, c.shown ? 0 : 1) << "a hidden box keeps the preference";
        }
    });
}

} // namespace
} // namespace vek
