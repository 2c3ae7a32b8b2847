/*
 * Implements length, normalize and the text and binary forms of Vector3 over the math_forms
 * float-array helpers.
 */
#include "Math/vector3.h"

#include "Math/forms.h"

#include <cmath>

namespace vek {

float length(const Vector3& v)
{
    return std::sqrt(dot(v, v));
}

Vector3 normalize(const Vector3& v)
{
    // A zero vector divides by a length of 0, which gives NaN components.
    return v / length(v);
}

void write_vector3(TStream& stream, const Vector3& value)
{
    const float values[3] = {value.x, value.y, value.z};
    // ", " with a blank, unlike the plane vector's ",", which gives "(1, 2, 3)".
    math_forms::write_floats(stream, values, 3, ", ");
}

Vector3 read_vector3(TStream& stream)
{
    float values[3];
    math_forms::read_floats(stream, values, 3, true);
    return {values[0], values[1], values[2]};
}

void write_vector3(BStream& stream, const Vector3& value)
{
    const float values[3] = {value.x, value.y, value.z};
    math_forms::write_floats(stream, values, 3);
}

Vector3 read_vector3(BStream& stream)
{
    float values[3];
    math_forms::read_floats(stream, values, 3);
    return {values[0], values[1], values[2]};
}

} // namespace vek
