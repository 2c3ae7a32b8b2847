// The textured sprite: texture regions per placement, grids, projective
// coordinates, picking by alpha, properties, drawing and the binary form.
#include "../Art/faketexture.h"
#include "../Art/recordingartist.h"
#include "spritekinds.h"

#include "../base/binaryform.h"
#include "../skin/skintest.h"

#include "sprite/imagesprite.h"

#include "base/bstream.h"
#include "base/typedesc.h"
#include "res/resrecord.h"

#include <gtest/gtest.h>

#include <exception>
#include <string>
#include <vector>

namespace vek {
namespace imagesprite_test {

// Tolerance for texture coordinates, which come from divisions by the 256 allocation.
constexpr float k_eps = 1e-5f;

// A texture held in code under a name, so that handles resolve without the
// resource service.
struct HeldTexture {
    HeldTexture(testing::FakeTexture* texture, const char* name)
        : texture(texture), record(ResRecord::from_resource(SharedPtr<Resource>(texture)))
    {
        // The record owns the texture through a SharedPtr, so the raw pointer stays usable while
        // the HeldTexture lives.
        handle.assign(record, ResID(name, 0));
    }

    testing::FakeTexture* texture;
    SharedPtr<ResRecord> record;
    ResHandle<Texture> handle;
};

struct ImageSpriteTest : ::testing::Test {
    ImageSpriteTest()
    {
        // Registers the test kinds and anchors the image sprite before any sprite is used, then
        // binds each test's sprite to page.
        testing::register_test_kinds();
        image_sprite_anchor();
        sprite->set_texture(page.handle);
    }

    // Allocated 256 x 256, the picture 200 x 100 inside it.
    HeldTexture page{new testing::FakeTexture({256, 256}, {200, 100}), "page.png"};
    SharedPtr<ImageSprite> sprite{new ImageSprite};
};

// Compares all four fields of a rectangle within k_eps.
void expect_rect(const RectF& r, float x, float y, float w, float h)
{
    EXPECT_NEAR(r.x, x, k_eps);
    EXPECT_NEAR(r.y, y, k_eps);
    EXPECT_NEAR(r.width, w, k_eps);
    EXPECT_NEAR(r.height, h, k_eps);
}

TEST_F(ImageSpriteTest, UvPerPlacement)
{
    struct Case {
        ArtTexturePlacement placement;
        Vector2<int> tbegin, tsize;
        float u, v, du, dv;
    };
    // Sprite size (64, 32).
    const Case cases[] = {
        {placement_texel, {16, 0}, {1, 1}, 0.0625f, 0, 0.25f, 0.125f},
        {placement_full, {16, 8}, {5, 5}, 0, 0, 200 / 256.0f, 100 / 256.0f},
        {placement_stretch, {32, 64}, {128, 64}, 0.125f, 0.25f, 0.5f, 0.25f},
        {placement_tile, {16, 0}, {16, 8}, 0.0625f, 0, 4, 4},
    };
    // Worked: texel maps 64 x 32 pixels from (16,0), so u is 16/256 = 0.0625, du 64/256 = 0.25 and
    // dv 32/256 = 0.125. full covers the 200 x 100 picture and ignores tbegin and tsize. stretch
    // maps (32,64) size (128,64) to 0.125, 0.25, 0.5, 0.25. tile repeats a 16 x 8 cell, so du is
    // 64/16 = 4 and dv 32/8 = 4.
    sprite->set_size(Vector2<float>(64, 32));
    for (const Case& c : cases) {
        sprite->set_region(c.placement, c.tbegin, c.tsize);
        const SpriteQuads& quads = sprite->vertices();
        SCOPED_TRACE(int(c.placement));
        // uv() is checked after vertices() has brought the quad up to date.
        expect_rect(sprite->uv(), c.u, c.v, c.du, c.dv);
        ASSERT_EQ(quads.size(), 1u);
        // Top-left, top-right, bottom-right, bottom-left.
        const float us[4] = {c.u, c.u + c.du, c.u + c.du, c.u};
        const float vs[4] = {c.v, c.v, c.v + c.dv, c.v + c.dv};
        const float xs[4] = {0, 64, 64, 0};
        const float ys[4] = {0, 0, 32, 32};
        // Each corner's texture coordinates follow the uv rectangle, while positions stay the
        // sprite's 64 x 32 box.
        for (int i = 0; i < 4; ++i) {
            EXPECT_NEAR(quads[0][i].u0, us[i], k_eps);
            EXPECT_NEAR(quads[0][i].v0, vs[i], k_eps);
            EXPECT_EQ(quads[0][i].x, xs[i]);
            EXPECT_EQ(quads[0][i].y, ys[i]);
        }
    }
}

TEST_F(ImageSpriteTest, PlacementNoKindHasIsKeptAndPlacesNothing)
{
    for (int value : {-1, 9}) {
        SCOPED_TRACE(value);
        // Values that no placement has are stored as given.
        sprite->set_region(static_cast<ArtTexturePlacement>(value), {16, 0}, {8, 8});
        const std::vector<char> bytes = testing::binary_form(*sprite);
        SharedPtr<ImageSprite> read(new ImageSprite);
        testing::read_binary(*read, bytes);
        EXPECT_EQ(int(read->placement()), value);
        read->set_texture(page.handle);
        // With such a placement the far corner's u0 stays 0, so no region is mapped, and the value
        // still survives a binary round trip.
        EXPECT_EQ(read->vertices()[0][2].u0, 0);
        EXPECT_EQ(testing::binary_form(*read), bytes);
    }
}

TEST_F(ImageSpriteTest, TexelUvFollowsResizeNotMove)
{
    sprite->set_size(Vector2<float>(64, 32));
    sprite->set_texel({16, 0});
    sprite->vertices();
    sprite->set_position(Vector2<float>(50, 40));
    // Moving leaves valid_texcoords set, so the uv is kept; u0 at the far corner is still 0.0625 +
    // 0.25 = 0.3125.
    EXPECT_EQ(sprite->valid() & Sprite::valid_texcoords, Sprite::valid_texcoords);
    EXPECT_EQ(sprite->vertices()[0][0].x, 50);
    EXPECT_NEAR(sprite->vertices()[0][2].u0, 0.3125f, k_eps);

    // Resizing clears valid_texcoords, and the next vertices() gives du 128/256 = 0.5 and dv
    // 64/256 = 0.25.
    sprite->set_size(Vector2<float>(128, 64));
    EXPECT_EQ(sprite->valid() & Sprite::valid_texcoords, 0);
    sprite->vertices();
    expect_rect(sprite->uv(), 0.0625f, 0, 0.5f, 0.25f);
}

TEST_F(ImageSpriteTest, GridPointsAreSharedByTheirQuads)
{
    sprite->set_size(Vector2<float>(60, 40));
    // Stretching the whole 256 x 256 allocation makes u and v run from 0 to 1 across the 60 x 40
    // sprite, so a 3 x 2 grid has a point every 20 units and every third in u.
    sprite->set_region(placement_stretch, {0, 0}, {256, 256});
    sprite->set_grid({3, 2});
    const SpriteQuads& quads = sprite->vertices();
    ASSERT_EQ(quads.size(), 6u);
    // Quad (c, r) spans points (c..c+1, r..r+1), corners in drawing order.
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 3; ++c) {
            // Quads are stored row by row, at index c + r * 3.
            const SpriteQuads::quad& q = quads[unsigned(c + r * 3)];
            const int px[4] = {c, c + 1, c + 1, c};
            const int py[4] = {r, r, r + 1, r + 1};
            for (int i = 0; i < 4; ++i) {
                EXPECT_NEAR(q[i].x, 20.0f * px[i], k_eps);
                EXPECT_NEAR(q[i].y, 20.0f * py[i], k_eps);
                EXPECT_NEAR(q[i].u0, px[i] / 3.0f, k_eps);
                EXPECT_NEAR(q[i].v0, py[i] / 2.0f, k_eps);
            }
        }
    // The middle point is written into all four of its quads.
    EXPECT_EQ(quads[0][2].x, quads[1][3].x);
    EXPECT_EQ(quads[0][2].x, quads[3][1].x);
    EXPECT_EQ(quads[0][2].x, quads[4][0].x);

    // Components below 1 count as 1.
    sprite->set_grid({0, -4});
    EXPECT_EQ(sprite->grid(), Vector2<int>(1, 1));
    EXPECT_EQ(sprite->vertices().size(), 1u);
}

TEST_F(ImageSpriteTest, ProjectiveUvFollowsMoves)
{
    // The sprite inherits the parent's transformation, so moving the parent moves the projected
    // coordinates.
    SharedPtr<testing::QuadSprite> parent = testing::quad_sprite("parent");
    parent->add_child(sprite);
    sprite->add_inherit(IF_TRANSFORMATION);
    sprite->set_size(Vector2<float>(50, 50));
    // 400 world units cover the 200 x 100 picture.
    sprite->set_region(placement_projective, {0, 0}, {400, 400});
    // 400 units over the 200-texel width is 0.5 texel per unit in u, and 100/400 = 0.25 in v, so
    // the 50-unit far corner reads 25/256 and 12.5/256.
    EXPECT_NEAR(sprite->vertices()[0][2].u0, 25 / 256.0f, k_eps);
    EXPECT_NEAR(sprite->vertices()[0][2].v0, 12.5f / 256.0f, k_eps);

    // Moving the parent 100 to the right puts the corners at x 100 and 150, so u0 becomes 50/256
    // and 75/256.
    parent->set_position(Vector2<float>(100, 0));
    EXPECT_NEAR(sprite->vertices()[0][0].u0, 50 / 256.0f, k_eps);
    EXPECT_NEAR(sprite->vertices()[0][2].u0, 75 / 256.0f, k_eps);

    // Clamped to the picture on both sides.
    sprite->set_position(Vector2<float>(-1000, 1000));
    // x -1000 would give a negative texel and is clamped to 0; y 1000 would give 250 texels and is
    // clamped to the picture's 100, so v0 is 100/256.
    EXPECT_EQ(sprite->vertices()[0][0].u0, 0);
    EXPECT_NEAR(sprite->vertices()[0][0].v0, 100 / 256.0f, k_eps);
}

TEST_F(ImageSpriteTest, VisibleShapeReadsAlpha)
{
    // Left half opaque, right half transparent.
    Bitmap bitmap;
    // A 4 x 4 bitmap stretched over a 40 x 40 sprite, so each texel covers 10 units; columns 0 and
    // 1 are opaque.
    ASSERT_TRUE(bitmap.create(Bitmap::BF_RGBA8, {4, 4}));
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            bitmap.set_pixel({x, y}, Color32(255, 0, 0, x < 2 ? 255 : 0));
    HeldTexture held(new testing::FakeTexture(bitmap), "half.png");
    sprite->set_texture(held.handle);
    sprite->set_size(Vector2<float>(40, 40));
    sprite->set_region(placement_stretch, {0, 0}, {4, 4});
    sprite->set_position(Vector2<float>(100, 100));
    sprite->set_shape(SpriteShape::visible);

    // (105,130) falls in texel (0,3), which is opaque; (135,130) is in column 3, which is
    // transparent; (95,130) lies left of the sprite.
    EXPECT_TRUE(sprite->hit_test({105, 130}));
    EXPECT_FALSE(sprite->hit_test({135, 130}));
    EXPECT_FALSE(sprite->hit_test({95, 130}));
    // Right and bottom edges are outside.
    EXPECT_FALSE(sprite->hit_test({110, 140}));
    // The top-left corner is inside and reads texel (0,0), the last texel the fake texture
    // recorded.
    EXPECT_TRUE(sprite->hit_test({100, 100}));
    ASSERT_FALSE(held.texture->read_texels.empty());
    EXPECT_EQ(held.texture->read_texels.back(), Vector2<int>(0, 0));

    // Without a texture nothing is visible.
    sprite->set_texture(ResHandle<Texture>());
    // With an empty handle the visible shape misses everywhere.
    EXPECT_FALSE(sprite->hit_test({105, 130}));
}

TEST_F(ImageSpriteTest, PropertiesRoundHalfAwayFromZero)
{
    // Values are rounded half away from zero: 3.5 to 4, -2.5 to -3, 2.49 to 2 and -0.5 to -1.
    float pair[2] = {3.5f, -2.5f};
    sprite->property(SpriteBase::op_set, SP_TBEGIN, pair);
    EXPECT_EQ(sprite->tbegin(), Vector2<int>(4, -3));
    pair[0] = 2.49f;
    pair[1] = -0.5f;
    sprite->property(SpriteBase::op_set, SP_SEC_TSIZE, pair);
    EXPECT_EQ(sprite->secondary_tsize(), Vector2<int>(2, -1));
    sprite->property(SpriteBase::op_get, SP_TBEGIN, pair);
    EXPECT_EQ(pair[0], 4);
    EXPECT_EQ(pair[1], -3);

    // An alpha of 2 is clamped to 1.
    float alpha = 2;
    sprite->property(SpriteBase::op_set, SP_SEC_ALPHA, &alpha);
    EXPECT_EQ(sprite->secondary_color().a, 1);
    int blend = 3;
    // Writing 3 through SP_SEC_BLEND yields k_secondary_combine, which op_get reports as 1, so the
    // value read back differs from the one written.
    sprite->property(SpriteBase::op_set, SP_SEC_BLEND, &blend);
    EXPECT_EQ(sprite->render_state(), k_secondary_combine);
    sprite->property(SpriteBase::op_get, SP_SEC_BLEND, &blend);
    EXPECT_EQ(blend, 1);

    ResHandle<Texture> handle;
    sprite->property(SpriteBase::op_get, SP_TEXTURE, &handle);
    EXPECT_EQ(handle, page.handle);
    // Handles travel as registered values.
    Type type;
    sprite->property(SpriteBase::op_type, SP_SEC_TEXTURE, &type);
    EXPECT_EQ(type, type_of<ResHandle<Texture>>());
    EXPECT_NE(TypeRegistry::find_class(type), nullptr);

    // Listed in order before the sprite's own.
    std::vector<int> ids;
    sprite->property(SpriteBase::op_list, SpriteBase::k_all, &ids);
    ASSERT_GE(ids.size(), 9u);
    const std::vector<int> first(ids.begin(), ids.begin() + 9);
    // The first nine ids are the image sprite's, in ascending order, followed by the base sprite's
    // SP_POSITION.
    EXPECT_EQ(first, (std::vector<int>{2000, 2010, 2011, 2100, 2110, 2111, 2120, 2121, SP_POSITION}));
    std::string name;
    sprite->property(SpriteBase::op_name, SP_SEC_TBEGIN, &name);
    EXPECT_EQ(name, "Secondary Texture Position(X,Y)");
}

TEST_F(ImageSpriteTest, DrawsStateTexturesAndSecondaryColour)
{
    // A second texture built with 9, which the batch reports as its secondary texture.
    HeldTexture second(new testing::FakeTexture({64, 64}, {64, 64}, 9), "second.png");
    sprite->set_secondary_texture(second.handle);
    sprite->set_secondary_color(Color(1, 0, 0, 0.5f));
    sprite->set_grid({2, 1});

    testing::RecordingArtist artist;
    ASSERT_TRUE(artist.begin_scene());
    sprite->draw(artist);
    artist.end_scene();
    ASSERT_EQ(artist.batches.size(), 1u);
    // A 2 x 1 grid draws two quads, 8 vertices, in a single batch.
    EXPECT_EQ(artist.batches[0].vertices.size(), 8u);
    EXPECT_EQ(artist.batches[0].texture, 7);
    EXPECT_EQ(artist.batches[0].secondary, 9);
    // Without bit 9 the secondary colour is left alone.
    EXPECT_EQ(artist.secondary_color().g, 1);

    // With k_secondary_combine set, drawing applies the secondary colour (1,0,0,0.5), so the
    // artist's green drops to 0 and its alpha to 0.5.
    sprite->set_render_state(k_secondary_combine);
    artist.batches.clear();
    ASSERT_TRUE(artist.begin_scene());
    sprite->draw(artist);
    sprite->draw(artist);
    artist.end_scene();
    EXPECT_EQ(artist.secondary_color().g, 0);
    EXPECT_EQ(artist.secondary_color().a, 0.5f);
    ASSERT_FALSE(artist.batches.empty());
    EXPECT_EQ(artist.batches.back().secondary_color.g, 0);

    // Untextured, still drawn in its colour.
    SharedPtr<ImageSprite> plain(new ImageSprite);
    plain->set_color(Color(1, 1, 1, 0.5f));
    artist.batches.clear();
    ASSERT_TRUE(artist.begin_scene());
    plain->draw(artist);
    artist.end_scene();
    ASSERT_EQ(artist.batches.size(), 1u);
    EXPECT_EQ(artist.batches[0].texture, 0);
    EXPECT_EQ(artist.batches[0].vertices[2].u0, 0);
    // Alpha 0.5 packs into the top byte as 0x7F.
    EXPECT_EQ(artist.batches[0].vertices[2].color >> 24, 0x7Fu);
}

TEST_F(ImageSpriteTest, BinaryFormRoundTripsAndRefusesCutOrHugeGrids)
{
    // Each image field gets a value other than its default, so the round trip checks every one of
    // them.
    sprite->set_secondary_texture_name("second.png");
    sprite->set_region(placement_tile, {3, -4}, {16, 8});
    sprite->set_secondary_placement(placement_stretch);
    sprite->set_secondary_tbegin({1, 2});
    sprite->set_grid({4, 3});
    sprite->set_secondary_color(Color(0.25f, 0.5f, 0.75f, 1));
    const std::vector<char> bytes = testing::binary_form(*sprite);

    ImageSprite read;
    testing::read_binary(read, bytes);
    EXPECT_EQ(read.texture().id().m_name.str(), "page.png");
    EXPECT_EQ(read.secondary_texture().id().m_name.str(), "second.png");
    EXPECT_EQ(read.placement(), placement_tile);
    EXPECT_EQ(read.tbegin(), Vector2<int>(3, -4));
    EXPECT_EQ(read.tsize(), Vector2<int>(16, 8));
    EXPECT_EQ(read.grid(), Vector2<int>(4, 3));
    EXPECT_EQ(read.secondary_placement(), placement_stretch);
    EXPECT_EQ(read.secondary_tbegin(), Vector2<int>(1, 2));
    EXPECT_TRUE(read.secondary_color() == Color(0.25f, 0.5f, 0.75f, 1));
    EXPECT_EQ(testing::binary_form(read), bytes);

    // Every strict prefix, down to empty, must throw.
    for (std::size_t cut = 0; cut < bytes.size(); ++cut) {
        ImageSprite partial;
        const std::vector<char> prefix(bytes.begin(), bytes.begin() + std::ptrdiff_t(cut));
        EXPECT_THROW(testing::read_binary(partial, prefix), std::exception) << cut;
    }

    // 65,537 quads are refused; 65,536 are not.
    ImageSprite big;
    // 256 x 256 is 65,536 quads, which reads back unchanged.
    big.set_grid({256, 256});
    std::vector<char> form = testing::binary_form(big);
    ImageSprite back;
    testing::read_binary(back, form);
    EXPECT_EQ(back.grid(), Vector2<int>(256, 256));
    // 65537 x 1 is written, but reading it back throws errors::Structure.
    big.set_grid({65537, 1});
    form = testing::binary_form(big);
    EXPECT_THROW(testing::read_binary(back, form), errors::Structure);
}

struct ImageSpriteSkin : testing::SkinTest {
    ImageSpriteSkin()
    {
        testing::register_test_kinds();
        image_sprite_anchor();
    }
};

TEST_F(ImageSpriteSkin, ReadsEveryKey)
{
    const std::string sprite_keys = "state_mask 0 state_value 0 position \"(1, 2)\" pivot \"(0, 0)\" size \"(8, 8)\""
                                    " rotation 0 scale \"(1, 1)\" depth 0 color \"(1, 1, 1)\" shape visible"
                                    " clickability full blend_type 0 tex_adress 0 inherit 0";
    const std::string image_keys = " texture \"Art/Pics/Tree.PNG\" placement stretch tbegin \"(3, 4)\""
                                   " tsize \"(16, 8)\" secondary_texture glow.png secondary_placement tile"
                                   " secondary_tbegin \"(1, 1)\"";
    // full and short differ only by secondary_tsize; reading short must throw NodeNotFound, so
    // that key is required.
    add("full { " + sprite_keys + image_keys + " secondary_tsize \"(2, 2)\" }\n" + "short { " + sprite_keys +
        image_keys + " }");
    SharedPtr<ImageSprite> sprite(new ImageSprite);
    sprite->read_skin(SkinPath("full"));
    // The texture name is stored in lower case.
    EXPECT_EQ(sprite->texture().id().m_name.str(), "art/pics/tree.png");
    EXPECT_EQ(sprite->placement(), placement_stretch);
    EXPECT_EQ(sprite->tbegin(), Vector2<int>(3, 4));
    EXPECT_EQ(sprite->tsize(), Vector2<int>(16, 8));
    EXPECT_EQ(sprite->secondary_texture().id().m_name.str(), "glow.png");
    EXPECT_EQ(sprite->secondary_placement(), placement_tile);
    EXPECT_EQ(sprite->secondary_tbegin(), Vector2<int>(1, 1));
    EXPECT_EQ(sprite->secondary_tsize(), Vector2<int>(2, 2));
    EXPECT_EQ(sprite->shape(), SpriteShape::visible);
    EXPECT_THROW(sprite->read_skin(SkinPath("short")), errors::NodeNotFound);

    // Skin values written as #SP_ names expand to the property ids, the same ids op_list gives in
    // the property test.
    add("ids { a #SP_TEXTURE b #SP_TBEGIN c #SP_SEC_TBEGIN }");
    EXPECT_EQ(value_of("ids.a"), "2000");
    EXPECT_EQ(value_of("ids.b"), "2010");
    EXPECT_EQ(value_of("ids.c"), "2110");
}

} // namespace imagesprite_test
} // namespace vek
