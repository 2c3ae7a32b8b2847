// The map screen drawn with OpenGL on a real window and read back: each
// room the player can reach, and the room the player stands in, carries
// its mark's colour at the room's place on the map; rooms out of reach
// show none.
#include "../frontend/glgrab.h"
#include "mapframetest.h"

#include "Art/texture.h"

#include <gtest/gtest.h>

#include <string>

namespace vek {
namespace {

using testing::k_black;
using testing::k_green;

class GLMapFrame : public testing::MapFrameTest {};

TEST_F(GLMapFrame, MarksAreDrawnAtTheirRoomsPlaces)
{
    show();
    SharedPtr<Texture> picture = testing::grab_tree(map_frame.get());
    ASSERT_TRUE(picture);
    struct Case {
        const char* room;
        Vector2<int> at;
        std::uint32_t colour;
    } const cases[] = {
        {"the start, where the player stands", {200, 300}, k_green},
        {"the shaman", {300, 300}, k_green},
        {"the store", {400, 300}, k_green},
        {"the hall", {200, 450}, k_green},
        {"home, out of reach", {500, 450}, k_black},
        {"the garden, out of reach", {600, 600}, k_black},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(picture->pixel_at(c.at), c.colour) << c.room;
        // The mark is 10 wide, centred on the room.
        EXPECT_EQ(picture->pixel_at({c.at.x + 4, c.at.y - 5}), c.colour) << c.room << ", its corner";
        EXPECT_EQ(picture->pixel_at({c.at.x + 6, c.at.y}), k_black) << c.room << ", beside it";
    }
}

} // namespace
} // namespace vek
