/*
 * Converts colours between byte and float channels, clamps and compares float colours, and writes
 * and reads the three colour types as text and binary. The text forms go through the math_forms
 * helpers: writing drops an alpha at its full value, and reading fills it back in. The binary
 * forms hold only the channels, in r, g, b, a order.
 */
#include "Math/color.h"

#include "Math/forms.h"
#include "base/bstream.h"
#include "base/textio.h"

#include <cfloat>
#include <cmath>

namespace vek {

namespace {

// The float nearest to 1/255 (bits 0x3B808080): 255 times it is 0.99999994.
constexpr float k_byte_scale = 0.0039215684f;

} // namespace

Color Color::from_bytes(const unsigned char (&rgba)[4])
{
    // Byte 128 gives 128 times the scale, about 0.50196.
    return {rgba[0] * k_byte_scale, rgba[1] * k_byte_scale, rgba[2] * k_byte_scale, rgba[3] * k_byte_scale};
}

Color Color::from_bytes(const Color32& rgba)
{
    const unsigned char bytes[4] = {rgba.r, rgba.g, rgba.b, rgba.a};
    return from_bytes(bytes);
}

Color& Color::clamp()
{
    for (float* channel : {&r, &g, &b, &a}) {
        // A NaN channel fails both tests and stays NaN.
        if (*channel > 1)
            *channel = 1;
        if (*channel < 0)
            *channel = 0;
    }
    return *this;
}

bool Color::operator==(const Color& o) const
{
    // Each difference is compared with FLT_EPSILON, about 1.2e-7, as an absolute bound. So
    // equality is not transitive, and a NaN channel makes a colour unequal even to itself.
    return std::fabs(r - o.r) < FLT_EPSILON && std::fabs(g - o.g) < FLT_EPSILON &&
           std::fabs(b - o.b) < FLT_EPSILON && std::fabs(a - o.a) < FLT_EPSILON;
}

void write_color(TStream& stream, const Color& value)
{
    const float values[4] = {value.r, value.g, value.b, value.a};
    // Only an alpha of exactly 1 is dropped. A colour made from byte 255 has alpha 0.99999994 and
    // is written with four numbers.
    math_forms::write_floats(stream, values, value.a == 1 ? 3 : 4, ", ");
}

Color read_color(TStream& stream)
{
    // Alpha is preset to 1, so text with three numbers leaves the colour fully opaque.
    float values[4] = {0, 0, 0, 1};
    math_forms::read_floats_optional_last(stream, values, 3);
    return {values[0], values[1], values[2], values[3]};
}

void write_color3(TStream& stream, const Color3& value)
{
    const float values[3] = {value.r, value.g, value.b};
    math_forms::write_floats(stream, values, 3, ", ");
}

Color3 read_color3(TStream& stream)
{
    float values[3];
    math_forms::read_floats(stream, values, 3, true);
    return {values[0], values[1], values[2]};
}

void write_color32(TStream& stream, const Color32& value)
{
    const int values[4] = {value.r, value.g, value.b, value.a};
    // The bytes are widened to int for the shared integer writer.
    math_forms::write_ints(stream, values, value.a == 255 ? 3 : 4, ", ");
}

Color32 read_color32(TStream& stream)
{
    int values[4] = {0, 0, 0, 255};
    math_forms::read_ints_optional_last(stream, values, 3);
    // Each number keeps its low byte: 300 is 44.
    return {static_cast<unsigned char>(values[0]), static_cast<unsigned char>(values[1]),
            static_cast<unsigned char>(values[2]), static_cast<unsigned char>(values[3])};
}

void write_color(BStream& stream, const Color& value)
{
    const float values[4] = {value.r, value.g, value.b, value.a};
    math_forms::write_floats(stream, values, 4);
}

Color read_color(BStream& stream)
{
    float values[4];
    math_forms::read_floats(stream, values, 4);
    return {values[0], values[1], values[2], values[3]};
}

void write_color3(BStream& stream, const Color3& value)
{
    const float values[3] = {value.r, value.g, value.b};
    math_forms::write_floats(stream, values, 3);
}

Color3 read_color3(BStream& stream)
{
    float values[3];
    math_forms::read_floats(stream, values, 3);
    return {values[0], values[1], values[2]};
}

void write_color32(BStream& stream, const Color32& value)
{
    // One byte per channel, so the binary form does not depend on the machine's byte order.
    for (unsigned char channel : {value.r, value.g, value.b, value.a})
        stream.write_byte(channel);
}

Color32 read_color32(BStream& stream)
{
    Color32 value;
    for (unsigned char* channel : {&value.r, &value.g, &value.b, &value.a})
        *channel = stream.read_byte();
    return value;
}

} // namespace vek
