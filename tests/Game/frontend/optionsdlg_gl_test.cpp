// The options dialog drawn with OpenGL on a real window and read back from
// the grabbed frame: the check boxes show their marks where the skin puts
// them, and each slider's pin stands where its volume puts it on the track.
#include "../service/gameservicetest.h"
#include "glgrab.h"

#include "Game/frontend/optionsdlg.h"

#include "Art/artservice.h"
#include "Art/texture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

namespace vek {
namespace {

using testing::k_black;
using testing::k_blue;
using testing::k_green;
using testing::k_red;

// The boxes' column and rows, the sliders' column and rows.
constexpr int k_box_x = 20;
constexpr int k_box_size = 32;
constexpr int k_fullscreen_y = 20;
constexpr int k_cursors_y = 70;
constexpr int k_relaxed_y = 120;
constexpr int k_slider_x = 200;
constexpr int k_effect_y = 200;
constexpr int k_ambient_y = 250;
constexpr int k_music_y = 300;
// A track of 232 with borders of 16: 200 pixels from 0 to 100, two a step.
constexpr int k_border = 16;
constexpr int k_track_height = 16;
constexpr int k_pin = 16;

// An untextured picture of the size in a plain colour, shown only while the
// state bits of the mask equal the value.
std::string picture(int width, int height, const char* colour, int state_mask = 0, int state_value = 0)
{
    return "\"class vek::ImageSprite\" { state_mask " + std::to_string(state_mask) + " state_value " +
           std::to_string(state_value) + " position \"(0, 0)\" pivot \"(0, 0)\"\n  size \"(" +
           std::to_string(width) + ", " + std::to_string(height) + ")\" rotation 0 scale \"(1, 1)\" depth 0 color \"" +
           colour +
           "\" shape rectangle\n"
           "  clickability childs blend_type 0 tex_adress 0 inherit 40 texture \"\" placement full\n"
           "  tbegin \"(0, 0)\" tsize \"(1, 1)\" secondary_texture \"\" secondary_placement full\n"
           "  secondary_tbegin \"(0, 0)\" secondary_tsize \"(1, 1)\" }";
}

// Its picture, red, shows only while checked (VF_CHECKED).
std::string box(const char* name, int y)
{
    return std::string("  ") + name + " : check_box { x " + std::to_string(k_box_x) + " y " + std::to_string(y) +
           " sx " + std::to_string(k_box_size) + " sy " + std::to_string(k_box_size) + " sprite " +
           picture(k_box_size, k_box_size, "(1, 0, 0)", VF_CHECKED, VF_CHECKED) + " }\n";
}

// A blue track with a green pin centred across it.
std::string slider(const char* name, int y)
{
    return std::string("  ") + name + " : slider { x " + std::to_string(k_slider_x) + " y " + std::to_string(y) +
           " sx 232 sy " + std::to_string(k_track_height) + " border " + std::to_string(k_border) + " sprite " +
           picture(232, k_track_height, "(0, 0, 1)") + "\n    pin : slider_pin { sx " + std::to_string(k_pin) +
           " sy " + std::to_string(k_pin) + " x_snap center y_snap center sprite " +
           picture(k_pin, k_pin, "(0, 1, 0)") + " } }\n";
}

class GLOptionsDlg : public testing::GameServiceTest {
protected:
    GLOptionsDlg()
    {
        init_art_service();
        add("optionsgl { options : dialog { sx 600 sy 400 effect_example \"sound/greet.ogg\"\n"
            "  ambient_example \"sound/greet.ogg\" friend_subject \"\" friend_body \"\"\n"
            "  support_url \"\" privacy_url \"\" terms_url \"\"\n" +
            box("fullscreen", k_fullscreen_y) + box("hardware_cursors", k_cursors_y) +
            box("relaxed_mode", k_relaxed_y) + "  left_handed : check_box { }\n" +
            slider("effect_volume", k_effect_y) + slider("ambient_volume", k_ambient_y) +
            slider("music_volume", k_music_y) +
            "  credits : button { } ok : button { } cancel : button { }\n"
            "  support : button { } privacy : button { } terms : button { } tell_a_friend : button { } } }");
        // The game's flow is over before the dialog opens.
        run_flow_with(nullptr);
    }
};

TEST_F(GLOptionsDlg, BoxesAndPinsShowTheProfileWhereTheSkinPutsThem)
{
    game->m_profiles.select("Ada");
    Profile& profile = *game->m_profiles.current();
    profile.m_window.m_fullscreen = 0;
    profile.m_ui.m_hardware_cursor = true;
    profile.m_kind = GameKind::relaxed;
    profile.m_audio.m_volumes[0] = 0.4f;
    profile.m_audio.m_volumes[1] = 1.0f;
    profile.m_audio.m_volumes[2] = 0.5f;
    std::unique_ptr<OptionsDlg> dialog(
        new OptionsDlg(false, true, 100, Control::independent_initer(SkinPath("optionsgl.options")).self()));
    root->attach(dialog.get());
    // Faded in.
    pass(110);
    ASSERT_TRUE(dialog->fullscreen().is_shown()) << "the virtual screen is larger than the window";
    SharedPtr<Texture> frame = testing::grab_tree(root);
    ASSERT_TRUE(frame);

    struct Box {
        const char* what;
        int y;
        std::uint32_t colour;
    } const boxes[] = {
        {"full screen, off", k_fullscreen_y, k_black},
        {"hardware cursors, on", k_cursors_y, k_red},
        {"relaxed mode, on", k_relaxed_y, k_red},
    };
    for (const Box& b : boxes) {
        // Along both diagonals, corners included, and the background just
        // outside the box.
        for (const int d : {0, k_box_size / 2, k_box_size - 1}) {
            EXPECT_EQ(frame->pixel_at({k_box_x + d, b.y + d}), b.colour) << b.what << " at " << d;
            EXPECT_EQ(frame->pixel_at({k_box_x + k_box_size - 1 - d, b.y + d}), b.colour) << b.what << " at " << d;
        }
        EXPECT_EQ(frame->pixel_at({k_box_x - 1, b.y + k_box_size / 2}), k_black) << b.what;
        EXPECT_EQ(frame->pixel_at({k_box_x + k_box_size, b.y + k_box_size / 2}), k_black) << b.what;
        EXPECT_EQ(frame->pixel_at({k_box_x + k_box_size / 2, b.y + k_box_size}), k_black) << b.what;
    }

    struct Pin {
        const char* what;
        int y;
        // The pin's centre along the track.
        int centre;
    } const pins[] = {
        {"effect at 0.4", k_effect_y, k_border + 80},
        {"ambient at 0.5", k_ambient_y, k_border + 100},
        {"music at 1.0", k_music_y, k_border + 200},
    };
    for (const Pin& p : pins) {
        const int middle = p.y + k_track_height / 2;
        const int left = k_slider_x + p.centre - k_pin / 2;
        const int right = left + k_pin - 1;
        // The pin's first and last columns, the track just beside them: a
        // pin one step off fails.
        EXPECT_EQ(frame->pixel_at({left, middle}), k_green) << p.what;
        EXPECT_EQ(frame->pixel_at({right, middle}), k_green) << p.what;
        EXPECT_EQ(frame->pixel_at({left - 1, middle}), k_blue) << p.what;
        EXPECT_EQ(frame->pixel_at({right + 1, middle}), k_blue) << p.what;
        // The track's start, and the background before and below it.
        EXPECT_EQ(frame->pixel_at({k_slider_x, middle}), k_blue) << p.what;
        EXPECT_EQ(frame->pixel_at({k_slider_x - 1, middle}), k_black) << p.what;
        EXPECT_EQ(frame->pixel_at({k_slider_x + p.centre, p.y + k_track_height}), k_black) << p.what;
    }
    root->detach(dialog.get());
}

} // namespace
} // namespace vek
