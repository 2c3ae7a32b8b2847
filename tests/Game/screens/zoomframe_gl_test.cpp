// The zoom frame drawn with OpenGL on a real window and read back from the
// grabbed frame: a zoomed scene's rectangle lands where the view puts it on
// black, and a scene at rest is drawn over what was there, without a clear.
#include "../frontend/glgrab.h"
#include "zoomframetest.h"

#include "Art/artist.h"
#include "Art/texture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

namespace vek {
namespace {

using testing::k_black;
using testing::k_blue;
using testing::k_red;

// The scene: one red rectangle on nothing.
const RectI k_rect(100, 100, 50, 40);

class GLZoomFrame : public testing::ScreenFixture {
protected:
    GLZoomFrame()
    {
        add("zoomgl { frame : frame { sx 1024 sy 768 " + std::string(testing::usual_limits()) + " } }");
        screen.reset(new testing::ZoomProbe(Control::independent_initer(SkinPath("zoomgl.frame")).self()));
        screen->scene_painter = [](Artist& artist) {
            artist.fill_rect(RectF(float(k_rect.x), float(k_rect.y), float(k_rect.width), float(k_rect.height)),
                             Color(1, 0, 0, 1));
        };
    }

    // The colours at the rectangle's corners and just outside them, on the
    // screen, with the rectangle at `at` of the size.
    void expect_rect(Texture& picture, const RectI& at, std::uint32_t outside, const std::string& what)
    {
        const int left = at.x, top = at.y, right = at.x + at.width - 1, bottom = at.y + at.height - 1;
        for (const Vector2<int>& corner : {Vector2<int>(left, top), Vector2<int>(right, top),
                                           Vector2<int>(left, bottom), Vector2<int>(right, bottom)})
            EXPECT_EQ(picture.pixel_at(corner), k_red) << what << " at " << corner.x << ", " << corner.y;
        for (const Vector2<int>& beside : {Vector2<int>(left - 1, top), Vector2<int>(right + 1, bottom),
                                           Vector2<int>(left, top - 1), Vector2<int>(right, bottom + 1)})
            EXPECT_EQ(picture.pixel_at(beside), outside) << what << " at " << beside.x << ", " << beside.y;
        EXPECT_EQ(picture.pixel_at({1000, 700}), outside) << what << ", far from the scene";
    }

    std::unique_ptr<testing::ZoomProbe> screen;
};

TEST_F(GLZoomFrame, AZoomedSceneLandsWhereTheViewPutsItOnBlack)
{
    screen->set_view(2.0f, {-50, -30});
    SharedPtr<Texture> picture = testing::grab_tree(screen.get(), Color(0, 0, 1, 1));
    ASSERT_TRUE(picture);
    // (100, 100) · 2 + (-50, -30), twice the size.
    expect_rect(*picture, RectI(150, 170, 100, 80), k_black, "zoomed at 2");
}

TEST_F(GLZoomFrame, ASceneAtRestIsDrawnWithoutAClear)
{
    SharedPtr<Texture> picture = testing::grab_tree(screen.get(), Color(0, 0, 1, 1));
    ASSERT_TRUE(picture);
    expect_rect(*picture, k_rect, k_blue, "at rest");
}

} // namespace
} // namespace vek
