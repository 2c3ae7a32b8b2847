// The untextured sprite: outline corners and lines, the filled form, the
// colour repack and the skin and binary forms.
#include "../Art/faketexture.h"
#include "../Art/recordingartist.h"
#include "spritekinds.h"

#include "../base/binaryform.h"
#include "../skin/skintest.h"

#include "Art/draw.h"
#include "sprite/framesprite.h"

#include <gtest/gtest.h>

namespace vek {
namespace framesprite_test {

struct Corner {
    float x, y;
};

// Keeps only the positions of a batch's vertices, in the order they were recorded.
std::vector<Corner> drawn(const testing::Batch& batch)
{
    std::vector<Corner> out;
    for (const BatchVertex& v : batch.vertices)
        out.push_back({v.x, v.y});
    return out;
}

TEST(FrameSprite, OutlineAndFilledCornersAndHowTheyAreDrawn)
{
    frame_sprite_anchor();
    struct Case {
        bool solid;
        float far;
        int kind;
        // The drawn vertices: 4 lines of 2 in the outline's order, or 1 quad.
        std::vector<Corner> vertices;
    };
    // Lines are drawn through pixel centres: the artist adds a half.
    const Case cases[] = {
        {false, 9, Artist::lines,
         {{0.5f, 0.5f}, {9.5f, 0.5f}, {9.5f, 0.5f}, {9.5f, 9.5f}, {9.5f, 9.5f}, {0.5f, 9.5f}, {0.5f, 9.5f},
          {0.5f, 0.5f}}},
        {true, 10, Artist::quads, {{0, 0}, {10, 0}, {10, 10}, {0, 10}}},
    };
    // A texture built with 5 is bound before each draw, and the batch's texture of 0 shows that
    // the frame drew without it.
    testing::FakeTexture left_over({4, 4}, {4, 4}, 5);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.solid);
        SharedPtr<FrameSprite> frame(new FrameSprite);
        frame->set_size(Vector2<float>(10, 10));
        frame->set_solid(c.solid);
        const SpriteQuads& quads = frame->vertices();
        ASSERT_EQ(quads.size(), 1u);
        EXPECT_EQ(quads[0][0].x, 0);
        EXPECT_EQ(quads[0][0].y, 0);
        // The outline's far corner is size minus one, 9 for size 10, so its lines land on the last
        // pixel inside; the filled form reaches 10.
        EXPECT_EQ(quads[0][2].x, c.far);
        EXPECT_EQ(quads[0][2].y, c.far);
        EXPECT_EQ(quads[0][1].x, c.far);
        EXPECT_EQ(quads[0][3].y, c.far);

        testing::RecordingArtist artist;
        ASSERT_TRUE(artist.begin_scene());
        // A texture left bound by an earlier sprite is let go.
        artist.set_texture(&left_over);
        frame->set_render_state(blend_add);
        frame->draw(artist);
        artist.end_scene();
        ASSERT_EQ(artist.batches.size(), 1u);
        const testing::Batch& batch = artist.batches[0];
        EXPECT_EQ(batch.kind, c.kind);
        EXPECT_EQ(batch.blend, blend_add);
        EXPECT_EQ(batch.texture, 0);
        EXPECT_EQ(batch.secondary, 0);
        // Positions are compared one by one, so the order of the outline's line pairs is checked
        // as well.
        const std::vector<Corner> got = drawn(batch);
        ASSERT_EQ(got.size(), c.vertices.size());
        for (std::size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].x, c.vertices[i].x) << i;
            EXPECT_EQ(got[i].y, c.vertices[i].y) << i;
        }
    }
}

TEST(FrameSprite, OutlineFollowsThePivotAndAColourChangeOnlyRepacks)
{
    SharedPtr<FrameSprite> frame(new FrameSprite);
    frame->set_size(Vector2<float>(20, 8));
    frame->set_pivot(Vector2<float>(10, 4));
    frame->set_position(Vector2<float>(100, 50));
    SpriteQuads before = frame->vertices();
    // Top-left is position minus pivot, (100-10, 50-4) = (90, 46), and the outline's far corner
    // adds size minus one, (90+19, 46+7) = (109, 53).
    EXPECT_EQ(before[0][0].x, 90);
    EXPECT_EQ(before[0][0].y, 46);
    EXPECT_EQ(before[0][2].x, 109);
    EXPECT_EQ(before[0][2].y, 53);

    // A change of colour alone must leave the positions as they were and repack each corner's
    // colour with Draw::pack_bytes.
    frame->set_color(Color(1, 0, 0, 0.5f));
    const SpriteQuads& after = frame->vertices();
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(after[0][i].x, before[0][i].x);
        EXPECT_EQ(after[0][i].y, before[0][i].y);
        EXPECT_EQ(after[0][i].color, Draw::pack_bytes(Color(1, 0, 0, 0.5f)));
    }
}

TEST(FrameSprite, BinaryFormIsThePlainSpritesAndTheSkinReadsSolid)
{
    SharedPtr<FrameSprite> frame(new FrameSprite);
    frame->set_solid(true);
    frame->set_size(Vector2<float>(3, 4));
    SharedPtr<Sprite> plain(new Sprite);
    plain->set_size(Vector2<float>(3, 4));
    // The frame's binary form equals a plain sprite's of the same size, so solid is not written,
    // and a frame read back has solid false.
    EXPECT_EQ(testing::binary_form(*frame), testing::binary_form(*plain));
    FrameSprite back;
    testing::read_binary(back, testing::binary_form(*frame));
    EXPECT_FALSE(back.solid());
    EXPECT_EQ(back.size(), Vector2<float>(3, 4));
}

struct FrameSpriteSkin : testing::SkinTest {
};

TEST_F(FrameSpriteSkin, ReadsTheSpriteKeysThenSolid)
{
    const std::string sprite_keys = "state_mask 0 state_value 0 position \"(1, 2)\" pivot \"(0, 0)\" size \"(8, 8)\""
                                    " rotation 0 scale \"(1, 1)\" depth 0 color \"(1, 1, 1)\" shape rectangle"
                                    " clickability full blend_type 0 tex_adress 0 inherit 0";
    // box carries solid and bare leaves it out; reading bare must throw, so solid is a required
    // key.
    add("box { " + sprite_keys + " solid true }\nbare { " + sprite_keys + " }");
    SharedPtr<FrameSprite> frame(new FrameSprite);
    frame->read_skin(SkinPath("box"));
    EXPECT_TRUE(frame->solid());
    EXPECT_EQ(frame->position(), Vector2<float>(1, 2));
    // Position (1,2) plus size 8 puts the filled far corner at x 9.
    EXPECT_EQ(frame->vertices()[0][2].x, 9);
    EXPECT_THROW(frame->read_skin(SkinPath("bare")), errors::NodeNotFound);
}

} // namespace framesprite_test
} // namespace vek
