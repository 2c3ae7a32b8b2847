// The match-3 screen drawn with OpenGL on a real window and read back from
// the grabbed frame: without a location and without a board background,
// the screen is grey where no cell is drawn.
#include "../frontend/glgrab.h"
#include "gameframetest.h"

#include "Art/artservice.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace vek {
namespace {

class GLGameFrame : public testing::GameFrameTest {
protected:
    GLGameFrame() { init_art_service(); }
};

// Each channel of a grabbed pixel, from red in the low byte.
int channel(std::uint32_t pixel, int index)
{
    return static_cast<int>((pixel >> (8 * index)) & 0xFFu);
}

TEST_F(GLGameFrame, WithoutLocationOrBackgroundTheScreenIsGrey)
{
    // The fight's board has no background of its own.
    put_settings_map(6);
    SharedPtr<Texture> frame = testing::grab_tree(root, Color(0, 0, 0, 1), [this] { open(6); });
    ASSERT_TRUE(frame);
    ASSERT_NE(game_frame->field, nullptr);
    EXPECT_EQ(game_frame->field->background(), nullptr);
    for (const Vector2<int>& point : {Vector2<int>(600, 400), Vector2<int>(1000, 700), Vector2<int>(20, 740)}) {
        const std::uint32_t pixel = frame->pixel_at(point);
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(channel(pixel, c), 128, 1) << point.x << ", " << point.y << " channel " << c;
        EXPECT_EQ(channel(pixel, 3), 255);
    }
}

} // namespace
} // namespace vek
