// The nine-patch image: patch rectangles and the texels each samples, the
// children's shift into the inner area, sizing around content, and its
// skin and binary forms.
#include "../Art/artiststacks.h"
#include "../Art/faketexture.h"
#include "../Art/recordingartist.h"
#include "spritekinds.h"

#include "../base/binaryform.h"
#include "../skin/skintest.h"

#include "sprite/canvassprite.h"

#include "res/resrecord.h"

#include <gtest/gtest.h>

namespace vek {
namespace canvassprite_test {

// Tolerance for positions; texture coordinates are compared after scaling by 256, with a looser
// 1e-3 because of that scaling.
constexpr float k_eps = 1e-5f;

// Each test gets a fresh fixture: a canvas sprite whose texture handle points at a fake 256 x 256
// page held by a resource record, so expected texels can be read straight from u and v.
struct CanvasSpriteTest : ::testing::Test {
    CanvasSpriteTest()
    {
        testing::register_test_kinds();
        canvas_sprite_anchor();
        // The handle is bound to the record that already holds the page, under the name the
        // binary-form test later reads back.
        handle.assign(record, ResID("panel.png", 0));
        canvas->set_texture(handle);
    }

    // Texel k of the 256-texel page starts at u = k / 256.
    testing::FakeTexture* page = new testing::FakeTexture({256, 256}, {256, 256});
    // The record is built from page, so page must stay declared above it; after this the record's
    // shared pointer owns the fake texture and page is only a raw view of it.
    SharedPtr<ResRecord> record = ResRecord::from_resource(SharedPtr<Resource>(page));
    ResHandle<Texture> handle;
    SharedPtr<CanvasSprite> canvas{new CanvasSprite};
};

// One expected patch: its rectangle in sprite units and, below, the texel rectangle it must
// sample.
struct Patch {
    float x, y, w, h;
    // Texels of the page: first column and row, count of each.
    int tx, ty, tw, th;
};

// Checks quads against patches one to one and in order; each patch expands to four corners, and u0
// and v0 are multiplied by 256 to turn them back into texel numbers, so tx 24 and tw 15 expect
// 24/256 on the left corners and 39/256 on the right ones.
void expect_patches(const SpriteQuads& quads, const std::vector<Patch>& patches)
{
    ASSERT_EQ(quads.size(), patches.size());
    for (std::size_t p = 0; p < patches.size(); ++p) {
        // Traces count patches from 1, in the order the tests list them.
        SCOPED_TRACE(p + 1);
        const Patch& e = patches[p];
        const SpriteQuads::quad& q = quads[unsigned(p)];
        // Top-left, top-right, bottom-right, bottom-left.
        const float xs[4] = {e.x, e.x + e.w, e.x + e.w, e.x};
        const float ys[4] = {e.y, e.y, e.y + e.h, e.y + e.h};
        const float us[4] = {float(e.tx), float(e.tx + e.tw), float(e.tx + e.tw), float(e.tx)};
        const float vs[4] = {float(e.ty), float(e.ty), float(e.ty + e.th), float(e.ty + e.th)};
        for (int i = 0; i < 4; ++i) {
            EXPECT_NEAR(q[i].x, xs[i], k_eps) << i;
            EXPECT_NEAR(q[i].y, ys[i], k_eps) << i;
            EXPECT_NEAR(q[i].u0 * 256, us[i], 1e-3f) << i;
            EXPECT_NEAR(q[i].v0 * 256, vs[i], 1e-3f) << i;
        }
    }
}

TEST_F(CanvasSpriteTest, NinePatchesInOrderNeverSampleTheRegionsLastColumnAndRow)
{
    // Expected order: top-left corner, then clockwise round the edges and corners, the left edge
    // eighth and the middle last.
    canvas->set_borders(8, 8, 8, 8);
    canvas->set_stretch({16, 32}, {32, 32});
    // The 100 x 40 rectangle leaves a middle of 100 - 8 - 8 = 84 by 40 - 8 - 8 = 24; the middle
    // samples 32 - 8 - 8 - 1 = 15 texels each way, so the right column starts at 16 + 8 + 15 = 39
    // and the bottom row at 32 + 8 + 15 = 55.
    canvas->set_size(Vector2<float>(100, 40));
    // The region starts at texel (16, 32); its right column and bottom row
    // start at 23, one texel early, and the middle takes 15 of 16 texels.
    expect_patches(canvas->vertices(), {
                                           {0, 0, 8, 8, 16, 32, 8, 8},
                                           {8, 0, 84, 8, 24, 32, 15, 8},
                                           {92, 0, 8, 8, 39, 32, 8, 8},
                                           {92, 8, 8, 24, 39, 40, 8, 15},
                                           {92, 32, 8, 8, 39, 55, 8, 8},
                                           {8, 32, 84, 8, 24, 55, 15, 8},
                                           {0, 32, 8, 8, 16, 55, 8, 8},
                                           {0, 8, 8, 24, 16, 40, 8, 15},
                                           {8, 8, 84, 24, 24, 40, 15, 15},
                                       });
}

TEST_F(CanvasSpriteTest, UnequalBordersAndAPivot)
{
    canvas->set_borders(2, 6, 4, 10);
    canvas->set_stretch({0, 0}, {20, 30});
    canvas->set_size(Vector2<float>(50, 60));
    // The pivot is subtracted from every position, so the top-left corner moves to (-25, -30) and
    // the middle spans 50 - 2 - 6 = 42 by 60 - 4 - 10 = 46.
    canvas->set_pivot(Vector2<float>(25, 30));
    // mw = 20 - 2 - 6 - 1 = 11, mh = 30 - 4 - 10 - 1 = 15; the right
    // column starts at 13, the bottom row at 19.
    expect_patches(canvas->vertices(), {
                                           {-25, -30, 2, 4, 0, 0, 2, 4},
                                           {-23, -30, 42, 4, 2, 0, 11, 4},
                                           {19, -30, 6, 4, 13, 0, 6, 4},
                                           {19, -26, 6, 46, 13, 4, 6, 15},
                                           {19, 20, 6, 10, 13, 19, 6, 10},
                                           {-23, 20, 42, 10, 2, 19, 11, 10},
                                           {-25, 20, 2, 10, 0, 19, 2, 10},
                                           {-25, -26, 2, 46, 0, 4, 2, 15},
                                           {-23, -26, 42, 46, 2, 4, 11, 15},
                                       });
}

TEST_F(CanvasSpriteTest, ZeroBordersLeaveTheMiddleOverTheWholeRectangle)
{
    // Borders are never set, so all four stay at zero and the middle samples 32 - 1 = 31 texels
    // each way.
    canvas->set_stretch({0, 0}, {32, 32});
    canvas->set_size(Vector2<float>(100, 40));
    const SpriteQuads& quads = canvas->vertices();
    ASSERT_EQ(quads.size(), 9u);
    // Only the first eight quads, the corners and edges, must have no area; the ninth is the
    // middle.
    for (unsigned p = 0; p < 8; ++p) {
        // Each corner or edge patch has no area.
        const float w = quads[p][2].x - quads[p][0].x;
        const float h = quads[p][2].y - quads[p][0].y;
        EXPECT_EQ(w * h, 0) << p;
    }
    // The same check in patch form: the zero-sized corners and edges all sit on the rectangle's
    // outline.
    expect_patches(SpriteQuads(quads), {
                                           {0, 0, 0, 0, 0, 0, 0, 0},
                                           {0, 0, 100, 0, 0, 0, 31, 0},
                                           {100, 0, 0, 0, 31, 0, 0, 0},
                                           {100, 0, 0, 40, 31, 0, 0, 31},
                                           {100, 40, 0, 0, 31, 31, 0, 0},
                                           {0, 40, 100, 0, 0, 31, 31, 0},
                                           {0, 40, 0, 0, 0, 31, 0, 0},
                                           {0, 0, 0, 40, 0, 0, 0, 31},
                                           {0, 0, 100, 40, 0, 0, 31, 31},
                                       });
}

TEST_F(CanvasSpriteTest, WithoutATextureThePatchesStillCarryPositionsAndColour)
{
    // A sprite of its own, with no texture and no size; the fixture's canvas is not used.
    SharedPtr<CanvasSprite> bare(new CanvasSprite);
    bare->set_borders(1, 1, 1, 1);
    bare->set_color(Color(0, 0, 1, 1));
    const SpriteQuads& quads = bare->vertices();
    ASSERT_EQ(quads.size(), 9u);
    // With no size set, the 1-wide borders leave the middle running from x 1 to 31, so the sprite
    // starts 32 wide; u stays 0 with no texture.
    EXPECT_EQ(quads[8][0].x, 1);
    EXPECT_EQ(quads[8][2].x, 31);
    EXPECT_EQ(quads[8][2].u0, 0);
    // The colour is compared as its packed 32-bit value.
    EXPECT_EQ(quads[8][2].color, 0xFFFF0000u);
}

TEST_F(CanvasSpriteTest, ContentSize)
{
    // Each case sets all four borders to border and all four overlaps to def.
    struct Case {
        int border, def;
        Vector2<float> content;
        Vector2<float> size;
        Vector2<int> offset;
    };
    // Size is both borders plus whatever content lies beyond both overlaps: 10 + 10 + (50 - 4 - 4)
    // = 62; the offset is the part of the content lying over the left and top borders, here the
    // whole overlap of 4.
    const Case cases[] = {
        {10, 4, {50, 20}, {62, 32}, {4, 4}},
        {10, 0, {50, 20}, {70, 40}, {0, 0}},
        // Content narrower than the overlap: nothing is left inside.
        {10, 4, {3, 9}, {20, 21}, {2, 4}},
    };
    // In the third case the width 3 is below the overlaps 4 + 4, so the width is only 10 + 10 = 20
    // and the offset is the left share 3 * 4 / 8 = 1.5, rounded to 2; the height 9 leaves 1
    // beyond, giving 21 and the full overlap 4.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.def);
        canvas->set_borders(c.border, c.border, c.border, c.border);
        canvas->set_overlaps(c.def, c.def, c.def, c.def);
        canvas->set_content_size(c.content);
        EXPECT_EQ(canvas->size(), c.size);
        EXPECT_EQ(canvas->content_offset(), c.offset);
    }
    // The overlap is shared in proportion to left_def and right_def and
    // rounded half away from zero.
    canvas->set_borders(5, 5, 5, 5);
    canvas->set_overlaps(1, 2, 3, 0);
    // Across, 1.5 is below the overlaps 1 + 2, so the width is 5 + 5 = 10 and the offset 1.5 * 1 /
    // 3 = 0.5 rounds to 1; down, -1.5 * 3 / 3 = -1.5 rounds to -2.
    canvas->set_content_size(Vector2<float>(1.5f, -1.5f));
    EXPECT_EQ(canvas->size(), Vector2<float>(10, 10));
    EXPECT_EQ(canvas->content_offset(), Vector2<int>(1, -2));
    // The integer form gives 9 - 1 - 2 + 10 = 16 and 7 - 3 - 0 + 10 = 14, with the offset now the
    // whole left and top overlaps, 1 and 3.
    canvas->set_content_size(Vector2<int>(9, 7));
    EXPECT_EQ(canvas->size(), Vector2<float>(16, 14));
    EXPECT_EQ(canvas->content_offset(), Vector2<int>(1, 3));

    int l, r, t, b;
    // Each inset is its border less its overlap: 5 - 1, 5 - 2, 5 - 3 and 5 - 0.
    canvas->content_insets(l, r, t, b);
    EXPECT_EQ(l, 4);
    EXPECT_EQ(r, 3);
    EXPECT_EQ(t, 2);
    EXPECT_EQ(b, 5);
}

TEST_F(CanvasSpriteTest, ChildrenAreDrawnShiftedIntoTheInnerArea)
{
    canvas->set_borders(10, 10, 10, 10);
    canvas->set_overlaps(4, 4, 4, 4);
    // Content of 50 x 20 sizes the canvas to 62 x 32 and places the inner area at the inset 10 - 4
    // = 6 on each side.
    canvas->set_content_size(Vector2<float>(50, 20));
    SharedPtr<testing::QuadSprite> child = testing::quad_sprite("child");
    child->set_size(Vector2<float>(2, 2));
    canvas->add_child(child);
    SharedPtr<testing::QuadSprite> after = testing::quad_sprite("after");
    // after is no child; it is drawn right after the canvas to show that the shift ends with the
    // canvas's own draw.
    after->set_size(Vector2<float>(2, 2));

    testing::RecordingArtist artist;
    ASSERT_TRUE(artist.begin_scene());
    canvas->draw(artist);
    after->draw(artist);
    artist.end_scene();
    // Vertices of every batch, gathered in draw order at four per quad: nine patches, then the
    // child, then after.
    std::vector<BatchVertex> all;
    for (const testing::Batch& batch : artist.batches)
        all.insert(all.end(), batch.vertices.begin(), batch.vertices.end());
    ASSERT_EQ(all.size(), 4u * 11);
    // The nine patches unshifted, the child by (10 - 4, 10 - 4), the
    // sprite after the canvas unshifted again.
    EXPECT_EQ(all[0].x, 0);
    // Index 36 is the first vertex of the tenth quad, the child; index 40 begins after.
    EXPECT_EQ(all[36].x, 6);
    EXPECT_EQ(all[36].y, 6);
    EXPECT_EQ(all[40].x, 0);
    EXPECT_EQ(all[40].y, 0);
    // The artist's stacks must be empty again once both sprites are drawn.
    EXPECT_TRUE(testing::stacks_empty(artist));
}

TEST_F(CanvasSpriteTest, BinaryFormIsTheImageSpritesAndTheSkinReadsTheBorders)
{
    // Borders are set, yet the form matches a plain image sprite with the same texture, so they
    // are not written and reading back leaves left() at 0.
    canvas->set_borders(3, 4, 5, 6);
    SharedPtr<ImageSprite> image(new ImageSprite);
    image->set_texture(handle);
    EXPECT_EQ(testing::binary_form(*canvas), testing::binary_form(*image));
    CanvasSprite back;
    testing::read_binary(back, testing::binary_form(*canvas));
    EXPECT_EQ(back.left(), 0);
    EXPECT_EQ(back.texture().id().m_name.str(), "panel.png");
}

struct CanvasSpriteSkin : testing::SkinTest {
    CanvasSpriteSkin() { canvas_sprite_anchor(); }
};

TEST_F(CanvasSpriteSkin, ReadsTheImageKeysThenBordersAndOverlaps)
{
    // Every image sprite key in order, then the four borders and three of the four overlaps; panel
    // adds bottom_def and short leaves it out.
    const std::string keys = "state_mask 0 state_value 0 position \"(0, 0)\" pivot \"(0, 0)\" size \"(8, 8)\""
                             " rotation 0 scale \"(1, 1)\" depth 0 color \"(1, 1, 1)\" shape rectangle"
                             " clickability full blend_type 0 tex_adress 0 inherit 0 texture a.png"
                             " placement stretch tbegin \"(0, 0)\" tsize \"(16, 16)\" secondary_texture \"\""
                             " secondary_placement texel secondary_tbegin \"(0, 0)\" secondary_tsize \"(1, 1)\""
                             " left 1 right 2 top 3 bottom 4 left_def 1 right_def 1 top_def 0";
    add("panel { " + keys + " bottom_def 2 }\nshort { " + keys + " }");
    SharedPtr<CanvasSprite> canvas(new CanvasSprite);
    canvas->read_skin(SkinPath("panel"));
    EXPECT_EQ(canvas->texture().id().m_name.str(), "a.png");
    EXPECT_EQ(canvas->left(), 1);
    EXPECT_EQ(canvas->right(), 2);
    EXPECT_EQ(canvas->top(), 3);
    EXPECT_EQ(canvas->bottom(), 4);
    int l, r, t, b;
    // Insets from the skin are borders less overlaps: 1 - 1, 2 - 1, 3 - 0 and 4 - 2.
    canvas->content_insets(l, r, t, b);
    EXPECT_EQ(l, 0);
    EXPECT_EQ(r, 1);
    EXPECT_EQ(t, 3);
    EXPECT_EQ(b, 2);
    // Without bottom_def the read fails with NodeNotFound instead of taking a default.
    EXPECT_THROW(canvas->read_skin(SkinPath("short")), errors::NodeNotFound);
}

} // namespace canvassprite_test
} // namespace vek
