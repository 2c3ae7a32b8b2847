/*
 * Implements the float length and the stream forms of plane vectors. Each form passes x then y:
 * floats go through the math_forms array helpers, and binary ints go through the stream's own int
 * calls.
 */
#include "Math/vector2.h"

#include "Math/forms.h"
#include "base/bstream.h"

#include <cmath>

namespace vek {

float length(const Vector2<float>& v)
{
    return std::sqrt(dot(v, v));
}

void write_vector2i(TStream& stream, const Vector2<int>& value)
{
    const int values[2] = {value.x, value.y};
    // The separator has no blank, which gives "(3,-4)".
    math_forms::write_ints(stream, values, 2, ",");
}

Vector2<int> read_vector2i(TStream& stream)
{
    int values[2];
    math_forms::read_ints(stream, values, 2, true);
    return {values[0], values[1]};
}

void write_vector2f(TStream& stream, const Vector2<float>& value)
{
    const float values[2] = {value.x, value.y};
    math_forms::write_floats(stream, values, 2, ",");
}

Vector2<float> read_vector2f(TStream& stream)
{
    float values[2];
    math_forms::read_floats(stream, values, 2, true);
    return {values[0], values[1]};
}

void write_vector2i(BStream& stream, const Vector2<int>& value)
{
    // x then y, each a stream int, 8 bytes in all.
    stream.write_int(value.x);
    stream.write_int(value.y);
}

Vector2<int> read_vector2i(BStream& stream)
{
    Vector2<int> value;
    value.x = stream.read_int();
    value.y = stream.read_int();
    return value;
}

void write_vector2f(BStream& stream, const Vector2<float>& value)
{
    const float values[2] = {value.x, value.y};
    // The binary form has no separator, just the two floats.
    math_forms::write_floats(stream, values, 2);
}

Vector2<float> read_vector2f(BStream& stream)
{
    float values[2];
    math_forms::read_floats(stream, values, 2);
    return {values[0], values[1]};
}

} // namespace vek
