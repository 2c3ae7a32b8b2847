// The match-3 clock of the shipped skin, drawn by the OpenGL artist on a real
// window and read back: where the pie of time left lies, the dial shows it in
// the skin's colour over what the dial shows without it.
#include "glshipped.h"

#include "Game/field/field.h"
#include "Game/screens/gameframe.h"

#include "UI/uitypes.h"

#include "gldraw/gldraw.h"
#include "window/winapi_sdl.h"

#include "Art/artist.h"
#include "Art/arttypes.h"
#include "Art/texture.h"
#include "audio/audio.h"
#include "sprite/sprite.h"
#include "sprite/spriteloader.h"
#include "sprite/spritetypes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace vek {
namespace {

constexpr float k_pi = 3.14159265358979f;

// Grabbed pixels: red in the low byte.
int channel(std::uint32_t pixel, int index)
{
    return static_cast<int>((pixel >> (8 * index)) & 0xFFu);
}

class GLShippedClock : public testing::GLShipped {
protected:
    void SetUp() override
    {
        testing::GLShipped::SetUp();
        if (HasFatalFailure())
            return;
        m_frame = SharedPtr<GameFrame>(
            new GameFrame(1, nullptr, true, Control::independent_initer(SkinPath("frames.game_frame")).self()));
        m_frame->field = SharedPtr<Field>(new Field);
        m_frame->field->set_mission_time(Field::k_max_time);
    }
    void TearDown() override
    {
        m_frame = nullptr;
        testing::GLShipped::TearDown();
    }

    // The clock alone on black, with this much of the ten minutes left.
    SharedPtr<Texture> grab_clock(int left)
    {
        Field& field = *m_frame->field;
        field.add_elapsed_time(Field::k_max_time - left - field.elapsed());
        if (!m_artist->begin_scene())
            return SharedPtr<Texture>();
        m_artist->clear(Color(0, 0, 0, 1));
        m_frame->draw_clock(*m_artist);
        SharedPtr<Texture> frame = m_artist->grab_frame();
        m_artist->end_scene();
        return frame;
    }

    SharedPtr<GameFrame> m_frame;
};

// Each point inside the pie shows the skin's colour, tinting the picture the
// pie is cut from, laid over the dial as it is without a pie.
TEST_F(GLShippedClock, ThePieShowsInTheSkinsColourWhereTheTimeLeftIs)
{
    GameFrame& frame = *m_frame;
    ASSERT_TRUE(frame.clock_front);
    Sprite* hand = frame.clock_front->find(StrCache("arrow"), false);
    ASSERT_NE(hand, nullptr);
    Texture* picture = frame.time_alert_texture.get();
    ASSERT_NE(picture, nullptr);
    // More than three quarters of the dial left: no pie yet.
    const SharedPtr<Texture> bare = grab_clock(Field::k_max_time);
    ASSERT_TRUE(bare);

    const Color& appear = frame.appear_alert_color;
    const Color& start = frame.start_alert_color;
    struct Case {
        int left;
        Color colour;
        // Inside the pie, in degrees from twelve towards nine; clear of the
        // hand, at the pie's edge or at twelve.
        std::vector<float> angles;
    };
    const Case cases[] = {
        // Three quarters: the pie from twelve round to three.
        {450000, appear, {60, 90, 135, 180, 225}},
        // Half: twelve to six through nine, halfway to the later colour.
        {300000,
         Color((appear.r + start.r) / 2, (appear.g + start.g) / 2, (appear.b + start.b) / 2,
               (appear.a + start.a) / 2),
         {45, 90, 135}},
        // A quarter: twelve to nine.
        {150000, start, {30, 45, 60}},
    };
    const Vector2<float> centre = hand->world_position();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.left);
        const SharedPtr<Texture> shown = grab_clock(c.left);
        ASSERT_TRUE(shown);
        for (const float degrees : c.angles) {
            SCOPED_TRACE(degrees);
            // Well inside the dial's rim.
            const float a = degrees * k_pi / 180, radius = 40;
            const Vector2<float> offset(-radius * std::sin(a), -radius * std::cos(a));
            const Vector2<int> at(static_cast<int>(centre.x + offset.x), static_cast<int>(centre.y + offset.y));
            // The picture's middle lies under the pie's centre.
            const std::uint32_t texel =
                picture->pixel_at(Vector2<int>(picture->image_width() / 2 + static_cast<int>(offset.x),
                                               picture->image_height() / 2 + static_cast<int>(offset.y)));
            ASSERT_GT(channel(texel, 3), 0) << "the picture is clear where the pie is cut";
            const float tint[4] = {c.colour.r, c.colour.g, c.colour.b, c.colour.a};
            const float alpha = tint[3] * static_cast<float>(channel(texel, 3)) / 255;
            const std::uint32_t under = bare->pixel_at(at);
            const std::uint32_t pixel = shown->pixel_at(at);
            for (int ch = 0; ch < 3; ++ch) {
                const float pie = tint[ch] * static_cast<float>(channel(texel, ch));
                const float want = pie * alpha + static_cast<float>(channel(under, ch)) * (1 - alpha);
                EXPECT_NEAR(channel(pixel, ch), want, 3) << "channel " << ch << " at " << at.x << ", " << at.y;
            }
        }
    }
}

} // namespace
} // namespace vek
