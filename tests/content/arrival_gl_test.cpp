// What a reward's flight plays where it lands, drawn by the OpenGL artist on
// a real window over the picture it lands on and read back frame by frame:
// the picture's symbol stays readable under it. With
// QUORVALE_ARRIVALS=<folder> each frame is also written there as a PNG, to
// look at.
#include "glshipped.h"
#include "symbolcontrast.h"

#include "Art/artist.h"
#include "Art/texture.h"
#include "sprite/imagesprite.h"
#include "sprite/sprite.h"

#include "skin/skinreaders.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

namespace vek {
namespace {

using GLShippedArrivals = testing::GLShipped;

struct Arrival {
    const char* effect;  // the effect played where the flight lands
    const char* picture; // what it lands on
    int size;            // the picture's side on the screen
};

// The gold lands on the gems, charge on a power-up's picture (a reward may
// charge one that shows it), the key on the prize box; the clock power-up,
// once chosen, plays its start over its own picture.
const Arrival k_arrivals[] = {
    {"effects.profit_gold.appear", "iface/play/gems.png", 48},
    {"effects.profit_bonus.appear", "iface/powerups/hammer0.png", 64},
    {"effects.profit_open.appear", "field/pieces/prize.png", 48},
    {"effects.profit_time.start", "iface/powerups/clock0.png", 64},
};

TEST_F(GLShippedArrivals, TheSymbolItLandsOnStaysReadable)
{
    const Vector2<float> centre(512, 384);
    for (const Arrival& row : k_arrivals) {
        SCOPED_TRACE(row.effect);
        SharedPtr<ImageSprite> target(new ImageSprite);
        target->set_texture_name(row.picture);
        target->set_size({static_cast<float>(row.size), static_cast<float>(row.size)});
        target->center_pivot();
        target->set_position(centre);
        SharedPtr<Sprite> effect;
        read_skin_value(SkinPath(row.effect), effect);
        ASSERT_TRUE(effect);
        effect->set_position(centre);
        const int left = 512 - row.size / 2, top = 384 - row.size / 2;
        double lowest = 100;
        int lowest_at = 0;
        // The effect's whole run, a frame at a time, until it has faded out.
        for (int ms = 0; ms <= 3000 && effect->color().a > 0; ms += 20) {
            if (!m_artist->begin_scene())
                FAIL() << "no scene to draw";
            m_artist->clear(Color(0.3f, 0.3f, 0.3f, 1));
            target->tick({-1, ms});
            target->draw(*m_artist);
            effect->tick({-1, ms});
            effect->draw(*m_artist);
            SharedPtr<Texture> frame = m_artist->grab_frame();
            m_artist->end_scene();
            ASSERT_TRUE(frame);
            testing::save_when_asked("QUORVALE_ARRIVALS", std::string(row.effect) + "_" + std::to_string(ms), 160,
                                     160, [&](int x, int y) { return frame->pixel_at({432 + x, 304 + y}); });
            const double ratio = testing::symbol_contrast(
                row.size, row.size, [&](int x, int y) { return frame->pixel_at({left + x, top + y}); });
            if (ratio < lowest) {
                lowest = ratio;
                lowest_at = ms;
            }
        }
        EXPECT_GE(lowest, 3) << row.picture << "'s symbol stands " << lowest << ":1 out of its plate at " << lowest_at
                             << " ms";
    }
}

} // namespace
} // namespace vek
