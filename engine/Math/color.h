// The colour values: four floats (sprites, controls, fades, vertex tints),
// three floats (colour controllers that leave alpha alone) and four bytes
// (bitmap pixels and packed vertex colours), with their text and binary forms.
#pragma once

#include <cstdint>

namespace vek {

class BStream;
class TStream;

// Bytes red, green, blue, alpha in memory; as one little-endian 32-bit value
// 0xAABBGGRR.
struct Color32 {
    unsigned char r = 0;
    unsigned char g = 0;
    unsigned char b = 0;
    unsigned char a = 0;

    constexpr Color32() = default;
    constexpr Color32(unsigned char r_, unsigned char g_, unsigned char b_, unsigned char a_)
        : r(r_), g(g_), b(b_), a(a_)
    {
    }

    static constexpr Color32 from_uint(std::uint32_t value)
    {
        return {static_cast<unsigned char>(value), static_cast<unsigned char>(value >> 8),
                static_cast<unsigned char>(value >> 16), static_cast<unsigned char>(value >> 24)};
    }
    constexpr std::uint32_t to_uint() const
    {
        return std::uint32_t(r) | std::uint32_t(g) << 8 | std::uint32_t(b) << 16 | std::uint32_t(a) << 24;
    }

    constexpr bool operator==(const Color32& o) const { return to_uint() == o.to_uint(); }
    constexpr bool operator!=(const Color32& o) const { return !(*this == o); }
};

// Channels nominally in [0, 1]; 1 is full intensity and full opacity.
struct Color {
    float r = 0;
    float g = 0;
    float b = 0;
    float a = 0;

    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_) : r(r_), g(g_), b(b_), a(a_) {}

    // Each byte times the float nearest to 1/255, so 255 gives 0.99999994.
    static Color from_bytes(const unsigned char (&rgba)[4]);
    static Color from_bytes(const Color32& rgba);

    // Every channel into [0, 1], in place.
    Color& clamp();

    // Each channel within the float epsilon: changes that change nothing are skipped.
    bool operator==(const Color& o) const;
    bool operator!=(const Color& o) const { return !(*this == o); }
};

struct Color3 {
    float r = 0;
    float g = 0;
    float b = 0;

    constexpr Color3() = default;
    constexpr Color3(float r_, float g_, float b_) : r(r_), g(g_), b(b_) {}
};

// Text: "(r, g, b)" when alpha is exactly 1, else "(r, g, b, a)"; reading
// takes the alpha when a fourth number follows, else 1.
void write_color(TStream& stream, const Color& value);
Color read_color(TStream& stream);
// Text: always "(r, g, b)".
void write_color3(TStream& stream, const Color3& value);
Color3 read_color3(TStream& stream);
// Text: decimal bytes, the alpha only when it is not 255; each number read
// keeps its low byte, and an absent alpha is 255.
void write_color32(TStream& stream, const Color32& value);
Color32 read_color32(TStream& stream);

// Binary: the channels, 16, 12 and 4 bytes, no version byte.
void write_color(BStream& stream, const Color& value);
Color read_color(BStream& stream);
void write_color3(BStream& stream, const Color3& value);
Color3 read_color3(BStream& stream);
void write_color32(BStream& stream, const Color32& value);
Color32 read_color32(BStream& stream);

} // namespace vek
