/*
 * Checks Color's conversion from bytes, its clamping and its equality within an epsilon, and
 * Color32's packing of bytes into an unsigned value. The stream operator lets gtest messages print
 * a Color's four channels.
 */
#include "Math/color.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>

namespace vek {

// Declared in namespace vek so argument-dependent lookup finds it for vek::Color in gtest's `<<`
// messages.
std::ostream& operator<<(std::ostream& out, const Color& c)
{
    // The comma operator sets the precision before printing. Nine significant digits tell any two
    // floats apart.
    return out.precision(9), out << "(" << c.r << ", " << c.g << ", " << c.b << ", " << c.a << ")";
}

namespace {

TEST(Color, FromBytes)
{
    struct Case {
        unsigned char byte;
        float channel;
    };
    // The byte times the float nearest 1/255: 255 does not reach 1.
    const Case cases[] = {{0, 0.0f}, {1, 0.0039215684f}, {128, 0.50196075f}, {255, 0.99999994f}};
    for (const Case& c : cases) {
        // Only red and alpha carry the byte, so green checks that nothing leaks into the other
        // channels.
        const unsigned char bytes[4] = {c.byte, 0, 0, c.byte};
        const Color color = Color::from_bytes(bytes);
        EXPECT_EQ(color.r, c.channel) << int(c.byte);
        EXPECT_EQ(color.a, c.channel) << int(c.byte);
        EXPECT_EQ(color.g, 0.0f);
    }
    // The Color32 overload gives the same result as the byte array.
    EXPECT_LT(Color::from_bytes(Color32(255, 0, 0, 0)).r, 1.0f);

    const Color orange = Color::from_bytes(Color32(255, 128, 0, 255));
    EXPECT_EQ(orange.r, 0.99999994f);
    EXPECT_EQ(orange.g, 0.50196075f);
    EXPECT_EQ(orange.b, 0.0f);
    EXPECT_EQ(orange.a, 0.99999994f);
    // Still equal to the exact colour within the epsilon.
    EXPECT_EQ(orange, Color(1, 0.50196075f, 0, 1));
}

TEST(Color, Clamp)
{
    struct Case {
        Color in;
        Color out;
    };
    // -0.0 clamps to a value equal to 0, and 1.0000001 clamps to 1. Huge magnitudes clamp to the
    // ends of the range.
    const Case cases[] = {
        {{1.5f, -0.2f, 0.5f, 2}, {1, 0, 0.5f, 1}},
        {{0, 1, 0.25f, 0.75f}, {0, 1, 0.25f, 0.75f}},
        {{-1e30f, 1e30f, -0.0f, 1.0000001f}, {0, 1, 0, 1}},
    };
    for (const Case& c : cases) {
        Color color = c.in;
        // clamp works in place and returns the same object, so calls can be chained.
        EXPECT_EQ(&color.clamp(), &color);
        EXPECT_EQ(color.r, c.out.r) << c.in;
        EXPECT_EQ(color.g, c.out.g) << c.in;
        EXPECT_EQ(color.b, c.out.b) << c.in;
        EXPECT_EQ(color.a, c.out.a) << c.in;
    }
}

TEST(Color, EqualityWithinEpsilon)
{
    const Color grey(0.5f, 0.5f, 0.5f, 1);
    struct Case {
        int channel;
        float delta;
        bool equal;
    };
    // 1e-8 lies inside the epsilon and 1e-6 lies outside it, for each channel and for both signs.
    const Case cases[] = {
        {0, 1e-8f, true},  {1, 1e-8f, true},  {2, -1e-8f, true},   {3, 1e-8f, true},
        {0, 1e-6f, false}, {1, 1e-6f, false}, {2, -1e-6f, false},  {3, -1e-6f, false},
        // One float step below 1 is equal; a difference of exactly the
        // epsilon is not.
        {3, -5.96e-8f, true},
        {0, 1.1920929e-7f, false},
    };
    for (const Case& c : cases) {
        Color other = grey;
        // Indexing pointers to the channels lets one case list cover all four.
        float* channels[4] = {&other.r, &other.g, &other.b, &other.a};
        *channels[c.channel] += c.delta;
        EXPECT_EQ(grey == other, c.equal) << c.channel << " " << c.delta;
        EXPECT_EQ(grey != other, !c.equal) << c.channel << " " << c.delta;
    }
}

TEST(Color32, BytesAndValue)
{
    // Bytes red, green, blue, alpha: the value 0xAABBGGRR.
    const Color32 blue = Color32::from_uint(0x80FF0000u);
    EXPECT_EQ(blue, Color32(0, 0, 255, 128));
    EXPECT_EQ(Color32(1, 2, 3, 4).to_uint(), 0x04030201u);
    static_assert(sizeof(Color32) == 4);
    const Color32 c(0x11, 0x22, 0x33, 0x44);
    unsigned char bytes[4];
    // Copying the raw bytes checks the memory layout directly: red first and alpha last, apart
    // from to_uint.
    std::memcpy(bytes, &c, 4);
    EXPECT_EQ(bytes[0], 0x11);
    EXPECT_EQ(bytes[3], 0x44);
}

} // namespace
} // namespace vek
