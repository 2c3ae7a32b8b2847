// The stone a prize box of a shipped mission turns into, drawn by the OpenGL
// artist on a real window and read back: the glow the shine adds round the
// prize's picture leaves the picture's symbol readable.
#include "glshipped.h"
#include "symbolcontrast.h"

#include "Game/data/gamedata.h"
#include "Game/field/field.h"
#include "Game/pieces/block.h"
#include "Game/pieces/piecetypes.h"
#include "Game/pieces/prize.h"

#include "Art/artist.h"
#include "Art/texture.h"
#include "sprite/sprite.h"

#include "skin/skin.h"
#include "skin/skindocument.h"

#include "res/reshandle.h"

#include "base/exceptions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>

namespace vek {
namespace {

class GLShippedPrizeShine : public testing::GLShipped {
protected:
    void SetUp() override
    {
        testing::GLShipped::SetUp();
        if (HasFatalFailure())
            return;
        // What the game data and the board's pieces read besides the screens.
        for (const char* name : {"skin/game/field.sdt", "skin/game/items.sdt", "skin/game/talks.sdt",
                                 "skin/game/things.sdt", "skin/game/tasks.sdt", "skin/game/sounds.sdt"})
            Skin::instance()->attach(ResHandle<SkinDocument>(ResID(name, 0)));
        piece_types_anchor();
        try {
            GameData::create();
        } catch (const Exception& e) {
            FAIL() << "the game data does not read: " << e.what();
        }
    }
    void TearDown() override
    {
        GameData::destroy();
        testing::GLShipped::TearDown();
    }
};

// As a new player meets it: the prize box of the mission opens, the stone
// takes its place and, once it has appeared, the talk points at it. The
// stone is drawn in the middle of a grey frame, with its shine's glow and
// without: its prize's picture reads as a token's symbol does, and the
// glow, drawn added, leaves it as it is.
TEST_F(GLShippedPrizeShine, TheStonesSymbolReadsThroughItsGlow)
{
    for (const int mission : {2, 7}) {
        SCOPED_TRACE("mission " + std::to_string(mission));
        Field field;
        ASSERT_TRUE(field.load_map(mission));
        Prize* box = nullptr;
        for (const SharedPtr<Item>& object : field.objects())
            if (!box)
                box = dynamic_cast<Prize*>(object.get());
        ASSERT_NE(box, nullptr) << "no prize box";
        const Vector2<int> cell = box->cell();
        box->open();
        Block* stone = nullptr;
        for (const SharedPtr<Item>& object : field.objects())
            if (auto* block = dynamic_cast<Block*>(object.get()); block && block->cell() == cell)
                stone = block;
        ASSERT_NE(stone, nullptr) << "no stone in the box's cell";
        ASSERT_NE(stone->prize_shine_child(), nullptr) << "the stone shows no prize";
        // The stone drawn layer by layer, as the board draws it: its shine
        // plays on the frames drawn.
        const Vector2<float> shift = Vector2<float>(512, 384) - stone->draw_position();
        const auto draw = [&](bool glow) {
            SharedPtr<Texture> frame;
            Sprite* picture = stone->prize_shine_child();
            for (Sprite* child = stone->prize_shine()->first_child(); child;
                 child = stone->prize_shine()->next_child(child))
                if (child != picture)
                    child->set_hidden(!glow);
            if (!m_artist->begin_scene())
                return frame;
            m_artist->clear(Color(0.3f, 0.3f, 0.3f, 1));
            m_artist->push_transform();
            m_artist->translate(shift);
            std::set<int> layers;
            stone->layers(layers);
            for (const int layer : layers)
                stone->draw(*m_artist, layer);
            m_artist->pop_transform();
            frame = m_artist->grab_frame();
            m_artist->end_scene();
            return frame;
        };
        for (int ms = 0; ms < 2000 && stone->appearing(); ms += 40) {
            field.advance_clock(40);
            field.tick_objects(40);
            draw(true);
        }
        ASSERT_FALSE(stone->appearing());
        SharedPtr<Texture> frame = draw(true);
        SharedPtr<Texture> bare = draw(false);
        ASSERT_TRUE(frame);
        ASSERT_TRUE(bare);

        RectF at;
        float angle = 0;
        stone->prize_shine_child()->get_world_rect(at, angle);
        const int left = static_cast<int>(std::lround(at.x + shift.x));
        const int top = static_cast<int>(std::lround(at.y + shift.y));
        const int w = static_cast<int>(std::lround(at.width)), h = static_cast<int>(std::lround(at.height));
        ASSERT_GT(w * h, 0);
        const double ratio = testing::symbol_contrast(
            w, h, [&](int x, int y) { return frame->pixel_at({left + x, top + y}); });
        EXPECT_GE(ratio, 3) << "the stone's symbol stands " << ratio << ":1 out of its plate";
        // Behind the picture the glow shows only round it, and while the
        // picture still fades in, faintly through it.
        const testing::SymbolArea area = testing::symbol_area(w, h);
        int lit = 0;
        for (int y = area.top; y < area.bottom; ++y)
            for (int x = area.left; x < area.right; ++x) {
                const std::uint32_t with = frame->pixel_at({left + x, top + y});
                const std::uint32_t without = bare->pixel_at({left + x, top + y});
                for (int i = 0; i < 3; ++i)
                    lit = std::max(lit, std::abs(int(with >> (8 * i) & 0xff) - int(without >> (8 * i) & 0xff)));
            }
        EXPECT_LE(lit, 32) << "the glow changes the stone's symbol and plate by up to " << lit << " of 255";
    }
}

} // namespace
} // namespace vek
