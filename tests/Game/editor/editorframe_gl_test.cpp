// The editor drawn with OpenGL on a real window and read back: the map's
// red outline lies half a cell and two pixels around the cells' centres,
// and a clean cell shows its cyan square.
#include "../frontend/glgrab.h"
#include "editortest.h"

#include "Art/artservice.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>

namespace vek {
namespace {

class GLEditorFrame : public testing::EditorTest {
protected:
    GLEditorFrame() { init_art_service(); }
};

int channel(std::uint32_t pixel, int index)
{
    return static_cast<int>((pixel >> (8 * index)) & 0xFFu);
}

TEST_F(GLEditorFrame, TheOutlineAndTheCleanCellsAreDrawnWhereTheMapPutsThem)
{
    put_map(2, 3, 3);
    SharedPtr<Texture> picture = testing::grab_tree(root, Color(0, 0, 0, 1), [this] {
        open_editor(2);
        map().set_view_position(Vector2<float>(-200, -300));
        map().cell_at({1, 1})->set_clean(1);
    });
    ASSERT_TRUE(picture);
    // The outline: from (-28, -28) in map pixels, (2 * 52 + 56) wide and high
    // (its far lines on the last pixel), shown 200 and 300 screen pixels on.
    const Vector2<int> corner(200 - 28, 300 - 28);
    const int side = 2 * 52 + 56;
    struct Case {
        const char* label;
        Vector2<int> at;
    } const edges[] = {
        {"top edge", {corner.x + side / 2, corner.y}},
        {"left edge", {corner.x, corner.y + side / 2}},
        {"bottom edge", {corner.x + side / 2, corner.y + side}},
        {"right edge", {corner.x + side, corner.y + side / 3}},
    };
    for (const Case& c : edges) {
        const std::uint32_t pixel = picture->pixel_at(c.at);
        EXPECT_GT(channel(pixel, 0), 200) << c.label;
        EXPECT_LT(channel(pixel, 1), 40) << c.label;
        EXPECT_LT(channel(pixel, 2), 40) << c.label;
    }
    // Beside the lines nothing of them.
    for (const Vector2<int>& beside : {Vector2<int>(corner.x - 1, corner.y + side / 2),
                                       Vector2<int>(corner.x + side + 1, corner.y + side / 3),
                                       Vector2<int>(corner.x + side / 2, corner.y + side + 1)})
        EXPECT_EQ(picture->pixel_at(beside), testing::k_black) << beside.x << ", " << beside.y;
    // The clean cell (1, 1) at map point (52, 52): cyan at 0.3 over what the
    // cell draws, so green and blue lead red.
    const std::uint32_t clean = picture->pixel_at({200 + 52 + 10, 300 + 52 - 10});
    EXPECT_GT(channel(clean, 1), channel(clean, 0) + 40);
    EXPECT_GT(channel(clean, 2), channel(clean, 0) + 40);
    const std::uint32_t plain = picture->pixel_at({200 + 10, 300 - 10});
    EXPECT_LT(channel(plain, 2), channel(clean, 2)) << "a cell that is not clean";
}

} // namespace
} // namespace vek
