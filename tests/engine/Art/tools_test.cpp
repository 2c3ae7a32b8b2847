/*
 * Tests Bitmap's bilinear sampling, wrapped copy, corner-weighted colour blend, masked copy and
 * rotated draw by building tiny bitmaps and checking single pixels. The helper `filled` gives most
 * tests a known RGBA8 background, so any pixel an operation leaves alone still shows that
 * background colour.
 */
#include "images.h"

#include "Art/bitmap.h"

#include <gtest/gtest.h>

#include <cmath>

namespace vek {
namespace {

// Calls create before any set_pixel so the storage exists, then sets every pixel. A zero size sets
// nothing. Returns the same bitmap so a caller can use it in one expression.
Bitmap& filled(Bitmap& bitmap, Vector2<int> size, const Color32& colour)
{
    bitmap.create(Bitmap::BF_RGBA8, size);
    for (int y = 0; y < size.y; ++y)
        for (int x = 0; x < size.x; ++x)
            bitmap.set_pixel({x, y}, colour);
    return bitmap;
}

TEST(BitmapSample, BilinearBetweenPixelCentresWrappedAndExtrapolatedAtTheEdge)
{
    Bitmap bitmap;
    // Two L8 pixels, 0 and 255, with their centres at u = 0.25 and u = 0.75.
    bitmap.create(Bitmap::BF_L8, {2, 1});
    bitmap.data()[0] = 0;
    bitmap.data()[1] = 255;
    // Traced cases: 0.5 is halfway between the centres, giving grey 0.5. 1.25 wraps to 0.25,
    // giving 0. -0.5 wraps to 0.5, giving 0.5. 0.1 lies 0.15 before the first centre, and the
    // slope is 1 per 0.5, so the value is extrapolated to -0.3 rather than held at 0.
    struct Case {
        float u, grey;
    } cases[] = {{0.25f, 0}, {0.5f, 0.5f}, {0.75f, 1}, {1.25f, 0}, {-0.5f, 0.5f}, {0.1f, -0.3f}};
    for (const Case& c : cases) {
        const Color colour = bitmap.sample({c.u, 0.5f});
        EXPECT_NEAR(colour.r, c.grey, 1e-4) << c.u;
        // A grey bitmap samples with full alpha.
        EXPECT_NEAR(colour.a, 1, 1e-4) << c.u;
    }
}

TEST(BitmapTools, CopiesWrapAroundBothBitmapsIncludingNegativePositions)
{
    Bitmap source;
    source.create(Bitmap::BF_RGBA8, {3, 2});
    testing::fill_pattern(source);
    struct Case {
        Vector2<int> at, from;
    } cases[] = {{{0, 0}, {0, 0}}, {{3, 2}, {1, 1}}, {{-1, -1}, {-2, 5}}, {{7, -9}, {4, 0}}};
    for (const Case& c : cases) {
        Bitmap target;
        filled(target, {4, 3}, {0, 0, 0, 0});
        target.copy_wrapped(c.at, source, c.from, {4, 3});
        // The expected positions use ((a % n) + n) % n, a modulo that is never negative: -1 on
        // width 4 gives 3, and -9 on height 3 gives 0. The zero fill means any pixel the copy
        // missed would show.
        for (int j = 0; j < 3; ++j)
            for (int i = 0; i < 4; ++i)
                ASSERT_EQ(target.get_pixel({(((c.at.x + i) % 4) + 4) % 4, (((c.at.y + j) % 3) + 3) % 3}),
                          source.get_pixel({(((c.from.x + i) % 3) + 3) % 3, (((c.from.y + j) % 2) + 2) % 2}))
                    << c.at.x << "," << c.at.y << " from " << c.from.x << "," << c.from.y;
    }
}

// One weight per corner. The cases show c1 and c3 on the right column and c2 and c3 on the bottom
// row. With one side weighted 1, the pixel on that side reaches only 149 of the 200 the full
// weight gives, so the weights are interpolated across the area.
TEST(BitmapTools, BlendColourByInterpolatedCornerWeights)
{
    struct Case {
        float c0, c1, c2, c3;
        Vector2<int> at;
        unsigned char red;
    } cases[] = {
        {1, 1, 1, 1, {1, 1}, 200}, {0, 0, 0, 0, {1, 1}, 100}, {0, 1, 0, 1, {0, 0}, 100},
        {0, 1, 0, 1, {1, 0}, 149}, {0, 0, 1, 1, {0, 1}, 149},
    };
    for (const Case& c : cases) {
        Bitmap bitmap;
        filled(bitmap, {2, 2}, {100, 100, 100, 100});
        bitmap.blend_color({0, 0}, {200, 0, 100, 255}, {2, 2}, c.c0, c.c1, c.c2, c.c3);
        EXPECT_EQ(bitmap.get_pixel(c.at).r, c.red) << c.c0 << c.c1 << c.c2 << c.c3 << " at " << c.at.x << "," << c.at.y;
    }
}

TEST(BitmapTools, MaskedCopyBlendsByTheMaskBytes)
{
    Bitmap target, source, mask;
    filled(target, {2, 1}, {0, 0, 0, 0});
    filled(source, {2, 1}, {255, 255, 255, 255});
    mask.create(Bitmap::BF_L8, {2, 1});
    mask.data()[0] = 255;
    mask.data()[1] = 51;
    // Over a zero target, mask byte 255 gives the full source and 51 gives 51 in every channel,
    // which is 255 × 51 / 255.
    target.copy_masked({0, 0}, source, {0, 0}, {2, 1}, &mask, {0, 0});
    EXPECT_EQ(target.get_pixel({0, 0}), Color32(255, 255, 255, 255));
    EXPECT_EQ(target.get_pixel({1, 0}), Color32(51, 51, 51, 51));

    Bitmap plain;
    filled(plain, {2, 1}, {0, 0, 0, 0});
    // With no mask the copy is plain, and only the one pixel in the copied area changes.
    plain.copy_masked({1, 0}, source, {0, 0}, {1, 1}, nullptr, {0, 0});
    EXPECT_EQ(plain.get_pixel({1, 0}), Color32(255, 255, 255, 255));
    EXPECT_EQ(plain.get_pixel({0, 0}), Color32(0, 0, 0, 0));
}

TEST(BitmapTools, RotatedDrawCoversTheTurnedRectangleOnlyAndKeepsAlpha)
{
    Bitmap source;
    filled(source, {2, 2}, {255, 255, 255, 255});
    // The square covers the same pixels after a quarter turn, so both angles expect one region.
    for (float angle : {0.0f, float(M_PI / 2)}) {
        Bitmap target;
        filled(target, {8, 8}, {0, 0, 0, 77});
        target.draw_rotated(source, {4, 4}, {4, 4}, angle, 1);
        for (int y = 0; y < 8; ++y) {
            for (int x = 0; x < 8; ++x) {
                const bool inside = x >= 3 && x <= 5 && y >= 3 && y <= 5;
                const Color32 pixel = target.get_pixel({x, y});
                // Alpha 77 survives everywhere, inside the drawn area too.
                EXPECT_EQ(pixel.a, 77);
                if (inside)
                    EXPECT_GE(pixel.r, 250) << angle << " at " << x << "," << y;
                else
                    EXPECT_EQ(pixel.r, 0) << angle << " at " << x << "," << y;
            }
        }
    }
    Bitmap faint;
    filled(faint, {8, 8}, {0, 0, 0, 0});
    faint.draw_rotated(source, {4, 4}, {4, 4}, 0, 0.5f);
    // Half of 255 is about 127; the tolerance of 2 allows for rounding.
    EXPECT_NEAR(faint.get_pixel({4, 4}).r, 126, 2);
    Bitmap away;
    filled(away, {8, 8}, {0, 0, 0, 0});
    away.draw_rotated(source, {4, 4}, {-20, 30}, 0.3f, 1);
    // Drawn well outside the target, every byte stays zero. 8 × 8 × 4 is the RGBA8 byte count.
    EXPECT_EQ(testing::bytes_of(away), std::string(8 * 8 * 4, '\0'));
}

} // namespace
} // namespace vek
