// The power-up panel drawn with OpenGL on a real window and read back from
// the grabbed frame: at half charge the filler's colour covers exactly the
// lower half of its bar, as the texture begin and the place show it
// together.
#include "../../engine/Art/images.h"
#include "../frontend/glgrab.h"
#include "poweruppaneltest.h"

#include "Art/artservice.h"
#include "Art/bitmap.h"

#include "res/res.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

namespace vek {
namespace {

using testing::k_black;
using testing::k_green;

// The filler's picture: its top 72 rows green, the rows below clear, so
// that rows read past the bar's height show nothing.
std::string filler_picture()
{
    Bitmap bitmap;
    bitmap.create(Bitmap::BF_BGRA8, Vector2<int>(16, 128));
    auto* bytes = static_cast<unsigned char*>(bitmap.data());
    for (int row = 0; row < 128; ++row)
        for (int column = 0; column < 16; ++column) {
            unsigned char* texel = bytes + (row * 16 + column) * 4;
            const bool bar = row < PowerupPanel::k_bar;
            texel[0] = 0;
            texel[1] = bar ? 255 : 0;
            texel[2] = 0;
            texel[3] = bar ? 255 : 0;
        }
    return testing::write_image(bitmap, "tga");
}

class GLPowerupPanel : public testing::ScreenFixture {
protected:
    GLPowerupPanel()
    {
        init_art_service();
        const std::string picture = filler_picture();
        EXPECT_FALSE(picture.empty());
        m_folder.put("pu/filler.tga", picture);
        m_folder.put("pu/reg.txt", "TYPE \"vek::Texture\" RES \"pu/filler.tga\" 0");
        Res::instance()->read_register("pu/reg.txt");
        testing::add_powerup_skin("pu/filler.tga");
        // The tables above, read again.
        GameData::destroy();
        GameData::create();
        prepare_quest();
    }
    ~GLPowerupPanel() override
    {
        if (panel && panel->is_attached())
            root->detach(panel.get());
    }

    std::unique_ptr<PowerupPanel> panel;
};

TEST_F(GLPowerupPanel, HalfAChargeFillsTheLowerHalfOfTheBar)
{
    // Level 1 of the hammer needs 20.
    m_profile.m_powerups[0] = {1, 10.0f};
    // Made once the draw service is up, so that its filler's picture loads
    // as a GL texture, not as the fixture's stand-in.
    SharedPtr<Texture> frame = testing::grab_tree(root, Color(0, 0, 0, 1), [this] {
        Res::instance()->remove_loader(texture_loader);
        panel.reset(new PowerupPanel(Control::independent_initer(SkinPath("panels.powerup")).self()));
        root->attach(panel.get());
    });
    ASSERT_TRUE(frame);
    const Indicator& hammer = *panel->indicator(Powerup::hammer);
    ASSERT_TRUE(hammer.is_shown());
    // The bar's 72 rows end at the gauge, inside the indicator.
    const int left = hammer.position().x + testing::k_gauge_x;
    const int bottom = hammer.position().y + testing::k_gauge_y;
    int green = 0;
    for (int y = bottom - PowerupPanel::k_bar; y < bottom; ++y) {
        const std::uint32_t expected = y >= bottom - 36 ? k_green : k_black;
        EXPECT_EQ(frame->pixel_at({left + 5, y}), expected) << "row " << y - bottom;
        green += frame->pixel_at({left + 5, y}) == k_green ? 1 : 0;
    }
    EXPECT_EQ(green, 36);
    EXPECT_EQ(frame->pixel_at({left + 5, bottom}), k_black) << "below the bar";
    EXPECT_EQ(frame->pixel_at({left, bottom - 1}), k_green) << "its left column";
    EXPECT_EQ(frame->pixel_at({left + 9, bottom - 1}), k_green) << "its right column";
    EXPECT_EQ(frame->pixel_at({left + 10, bottom - 1}), k_black) << "right of the bar";
}

} // namespace
} // namespace vek
