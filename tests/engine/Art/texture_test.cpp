/*
 * Checks texture coordinate math on a FakeTexture whose allocated size and picture size differ.
 * The same operations are then run on a SubTexture that names a rectangle on a page texture,
 * reached through a resource record. Outputs are prefilled with k_untouched, so a call that writes
 * nothing shows up as unchanged values. It also covers handle_of, packed pixel samples, and what a
 * piece without a page answers.
 */
#include "faketexture.h"
#include "images.h"

#include "Art/subtexture.h"

#include "../base/logcapture.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace vek {
namespace {

using testing::FakeTexture;

// Stands for "not written".
const RectF k_untouched(-9, -9, -9, -9);

// Compares each field with float tolerance; the label names the failing case.
void expect_rect(const RectF& uv, const RectF& expected, const std::string& label)
{
    EXPECT_FLOAT_EQ(uv.x, expected.x) << label;
    EXPECT_FLOAT_EQ(uv.y, expected.y) << label;
    EXPECT_FLOAT_EQ(uv.width, expected.width) << label;
    EXPECT_FLOAT_EQ(uv.height, expected.height) << label;
}

// size is the allocation and image_size the picture in it. area, tbegin and tsize are the
// placement's inputs, and expected is the uv rectangle wanted.
struct PlacementCase {
    const char* label;
    Vector2<int> size, image_size;
    ArtTexturePlacement placement;
    Vector2<float> area;
    Vector2<int> tbegin, tsize;
    RectF expected;
};

TEST(Texture, PlacementsTurnTexelsIntoCoordinatesOfTheAllocation)
{
    // full: a picture of 100 x 30 in an allocation of 128 x 32 gives 100/128 = 0.78125 by 30/32 =
    // 0.9375 from 0, ignoring area and texels. texel: tbegin (10, 20) over 256 gives 0.0390625,
    // 0.078125, and area 64 over 256 gives 0.25.
    const PlacementCase cases[] = {
        {"full: the picture inside its power-of-two allocation", {128, 32}, {100, 30}, placement_full, {400, 400},
         {5, 5}, {9, 9}, {0, 0, 0.78125f, 0.9375f}},
        {"texel: one texel a unit from tbegin", {256, 256}, {256, 256}, placement_texel, {64, 64}, {10, 20}, {1, 1},
         {0.0390625f, 0.078125f, 0.25f, 0.25f}},
        {"stretch: the texel rectangle whatever the size", {256, 128}, {200, 100}, placement_stretch, {999, 3},
         {16, 32}, {64, 32}, {0.0625f, 0.25f, 0.25f, 0.25f}},
        {"tile: once per tsize", {256, 256}, {256, 256}, placement_tile, {100, 50}, {64, 128}, {25, 25},
         {0.25f, 0.5f, 4, 2}},
        {"projective: nothing written", {256, 256}, {256, 256}, placement_projective, {10, 10}, {1, 1}, {2, 2},
         k_untouched},
    };
    // stretch: 16/256 = 0.0625, 32/128 = 0.25, 64/256 = 0.25, 32/128 = 0.25, whatever the area.
    // tile: tbegin over size gives 64/256 = 0.25 and 128/256 = 0.5, and area over tsize gives
    // 100/25 = 4 and 50/25 = 2 repeats.
    for (const PlacementCase& c : cases) {
        const FakeTexture texture(c.size, c.image_size);
        RectF uv = k_untouched;
        texture.placement_uv(uv, c.area, c.placement, c.tbegin, c.tsize);
        expect_rect(uv, c.expected, c.label);
    }
}

TEST(Texture, RectanglesPointsAndProjectiveCornersOverTheAllocation)
{
    const FakeTexture texture({128, 64}, {100, 50});
    RectF uv;
    // Over 128 x 64: 32/128 = 0.25, 16/64 = 0.25, 64/128 = 0.5, 8/64 = 0.125.
    texture.rect_to_uv(uv, RectI(32, 16, 64, 8));
    expect_rect(uv, {0.25f, 0.25f, 0.5f, 0.125f}, "rect");

    Vector2<float> point;
    texture.point_to_uv(point, {64, 48});
    EXPECT_FLOAT_EQ(point.x, 0.5f);
    EXPECT_FLOAT_EQ(point.y, 0.75f);

    // The point scaled from tsize onto the picture from tbegin, clamped to it.
    struct Case {
        Vector2<float> point;
        Vector2<int> tbegin;
        Vector2<float> expected;
    } cases[] = {
        {{10, 5}, {0, 0}, {50 / 128.0f, 25 / 64.0f}},
        {{10, 5}, {8, 4}, {58 / 128.0f, 29 / 64.0f}},
        {{30, 40}, {0, 0}, {100 / 128.0f, 50 / 64.0f}},
        {{-5, -1}, {0, 0}, {0, 0}},
    };
    // tsize 20 x 10 maps onto the 100 x 50 picture, a scale of 5. So (10, 5) becomes (50, 25) and
    // is then divided by 128 and 64. tbegin (8, 4) adds to give (58, 29). (30, 40) scales to (150,
    // 200) and is clamped to (100, 50), and negative points clamp to 0.
    for (const Case& c : cases) {
        texture.projective_uv(point, c.point, c.tbegin, {20, 10});
        EXPECT_FLOAT_EQ(point.x, c.expected.x) << c.point.x << "," << c.point.y;
        EXPECT_FLOAT_EQ(point.y, c.expected.y) << c.point.x << "," << c.point.y;
    }
}

TEST(Texture, HandleOfNullIsZeroAndSamplesAreThePixelReads)
{
    // A null texture has handle 0; FakeTexture reports 7.
    EXPECT_EQ(Texture::handle_of(nullptr), 0);
    Bitmap bitmap;
    bitmap.create(Bitmap::BF_RGBA8, {2, 2});
    bitmap.set_pixel({1, 0}, {1, 2, 3, 4});
    bitmap.set_pixel({0, 1}, {5, 6, 7, 8});
    FakeTexture texture(bitmap);
    EXPECT_EQ(Texture::handle_of(&texture), 7);
    // The channels {1, 2, 3, 4} pack with the first in the low byte, giving 0x04030201. uv (0.25,
    // 0.75) on the 2 x 2 bitmap lands in texel (0, 1).
    EXPECT_EQ(texture.sample({1, 0}), 0x04030201u);
    EXPECT_EQ(texture.sample_uv({0.25f, 0.75f}), 0x08070605u);
}

// A 256 x 256 page held by a record made in code, and a piece of it at
// (32, 0, 16, 16).
class SubTextureOnPage : public ::testing::Test {
protected:
    SubTextureOnPage()
    {
        Bitmap bitmap;
        bitmap.create(Bitmap::BF_RGBA8, {256, 256});
        testing::fill_pattern(bitmap);
        m_page = new FakeTexture(bitmap);
        // The record takes ownership of the page. The handle is tied to that record under the
        // number 16, and the piece covers (32, 0, 16, 16) of it.
        m_record = ResRecord::from_resource(SharedPtr<Resource>(m_page));
        ResHandle<Texture> handle;
        handle.assign(m_record, ResID("page.png", 16));
        m_piece.set(handle, {32, 0, 16, 16});
    }

    // m_page is owned by m_record's resource and stays valid for as long as the fixture holds the
    // record.
    FakeTexture* m_page;
    SharedPtr<ResRecord> m_record;
    SubTexture m_piece;
};

TEST_F(SubTextureOnPage, PlacementsAreThoseOfThePageMovedByTheOffset)
{
    // full and tile both give the rectangle on the page: 32/256 = 0.125, 0, 16/256 = 0.0625 twice,
    // so tile draws the piece once. texel moves tbegin (2, 3) by the offset to (34, 3) and takes
    // area 8 x 4 over 256. stretch keeps tsize 4 x 5 over 256.
    const PlacementCase cases[] = {
        {"full: the rectangle on the page", {}, {}, placement_full, {400, 400}, {5, 5}, {9, 9},
         {0.125f, 0, 0.0625f, 0.0625f}},
        {"tile: drawn once, stretched", {}, {}, placement_tile, {400, 400}, {5, 5}, {9, 9},
         {0.125f, 0, 0.0625f, 0.0625f}},
        {"texel: tbegin moved", {}, {}, placement_texel, {8, 4}, {2, 3}, {9, 9},
         {34 / 256.0f, 3 / 256.0f, 8 / 256.0f, 4 / 256.0f}},
        {"stretch: tbegin moved, tsize kept", {}, {}, placement_stretch, {999, 999}, {2, 3}, {4, 5},
         {34 / 256.0f, 3 / 256.0f, 4 / 256.0f, 5 / 256.0f}},
        {"projective: nothing written", {}, {}, placement_projective, {8, 8}, {1, 1}, {2, 2}, k_untouched},
    };
    for (const PlacementCase& c : cases) {
        RectF uv = k_untouched;
        m_piece.placement_uv(uv, c.area, c.placement, c.tbegin, c.tsize);
        expect_rect(uv, c.expected, c.label);
    }
}

TEST_F(SubTextureOnPage, SizesHandleCoordinatesAndPixelsForwardToThePage)
{
    // Sizes come from the piece's 16 x 16 rectangle, and the handle is the page's 7.
    EXPECT_EQ(m_piece.width(), 16);
    EXPECT_EQ(m_piece.height(), 16);
    EXPECT_EQ(m_piece.image_width(), 16);
    EXPECT_EQ(m_piece.image_height(), 16);
    EXPECT_EQ(m_piece.native_handle(), 7);

    RectF uv;
    // The rectangle (1, 2, 3, 4) moves by (32, 0) to (33, 2) and is taken over the 256 page.
    m_piece.rect_to_uv(uv, RectI(1, 2, 3, 4));
    expect_rect(uv, {33 / 256.0f, 2 / 256.0f, 3 / 256.0f, 4 / 256.0f}, "rect");
    Vector2<float> point;
    // (4, 8) moves to (36, 8).
    m_piece.point_to_uv(point, {4, 8});
    EXPECT_FLOAT_EQ(point.x, 36 / 256.0f);
    EXPECT_FLOAT_EQ(point.y, 8 / 256.0f);
    // Clamped to the piece, then moved onto the page.
    m_piece.projective_uv(point, {99, 99}, {0, 0}, {16, 16});
    // (99, 99) clamps to the piece's 16 x 16 and then moves by 32, giving 48 and 16 over 256.
    EXPECT_FLOAT_EQ(point.x, 48 / 256.0f);
    EXPECT_FLOAT_EQ(point.y, 16 / 256.0f);

    // Texels are moved; coordinates are already the page's.
    EXPECT_EQ(m_piece.pixel_at({1, 2}), m_page->pixel_at({33, 2}));
    EXPECT_EQ(m_piece.pixel_at_uv({0.5f, 0.25f}), m_page->pixel_at({128, 64}));
    // The page logs each read, so every texel shows twice: once through the piece and once from
    // the direct page read. uv (0.5, 0.25) on 256 is texel (128, 64).
    EXPECT_EQ(m_page->read_texels, (std::vector<Vector2<int>>{{33, 2}, {33, 2}, {128, 64}, {128, 64}}));
}

TEST(SubTexture, WithoutAPageReadsOpaqueWhiteAndWritesNoCoordinates)
{
    SubTexture unset;
    SubTexture gone;
    ResHandle<Texture> missing(ResID("nowhere.png", 16));
    // "gone" points at a name nothing provides, so, like the default piece, it has no page to
    // forward to.
    gone.set(missing, {32, 0, 16, 16});
    for (SubTexture* piece : {&unset, &gone}) {
        // With no page, pixel reads give opaque white, the handle is 0 and no coordinate call
        // writes its output.
        EXPECT_EQ(piece->pixel_at({0, 0}), 0xFFFFFFFFu);
        EXPECT_EQ(piece->pixel_at_uv({0.5f, 0.5f}), 0xFFFFFFFFu);
        EXPECT_EQ(piece->native_handle(), 0);
        RectF uv = k_untouched;
        piece->placement_uv(uv, {8, 8}, placement_full, {0, 0}, {1, 1});
        piece->rect_to_uv(uv, RectI(0, 0, 4, 4));
        expect_rect(uv, k_untouched, "no page");
        Vector2<float> point(-9, -9);
        piece->point_to_uv(point, {1, 1});
        EXPECT_EQ(point, Vector2<float>(-9, -9));
    }
    // The unset piece has rect width 1 but reports width 0, while "gone" reports its rectangle's
    // 16.
    EXPECT_EQ(unset.rect(), RectI(0, 0, 1, 1));
    EXPECT_EQ(unset.width(), 0);
    EXPECT_EQ(gone.width(), 16);
}

TEST(SubTexture, ReservedOnlyReports)
{
    // LogCapture collects log lines while it lives; the check passes if any line holds the
    // message.
    testing::LogCapture log;
    SubTexture piece;
    piece.reserved();
    EXPECT_TRUE(std::any_of(log.lines().begin(), log.lines().end(), [](const std::string& line) {
        return line.find("Unimplemented code reached.") != std::string::npos;
    }));
}

} // namespace
} // namespace vek
