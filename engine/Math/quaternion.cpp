/*
 * Implements quaternion blending, rigid-transform blending and the stream forms of both. slerp
 * works in double and returns an unnormalised blend; Transform3::interpolate pairs it with a
 * linear blend of the translations. The transform forms write the translation, then the rotation,
 * and read them back in that order.
 */
#include "Math/quaternion.h"

#include "Math/forms.h"
#include "base/textio.h"

#include <cfloat>
#include <cmath>

namespace vek {

void Quaternion::slerp(const Quaternion& q0, const Quaternion& q1, float t, Quaternion& out)
{
    // A negative dot product is flipped and the sign moved onto q1's weight, since q and -q are
    // the same rotation; q0 (0, 0, 0, 1) and q1 (0, 0, 0, -1) give d = 1, weights 0.5 and -0.5 at
    // t = 0.5, and out (0, 0, 0, 1).
    double d = double(q0.x) * q1.x + double(q0.y) * q1.y + double(q0.z) * q1.z + double(q0.w) * q1.w;
    double sign = 1;
    if (d < 0) {
        d = -d;
        sign = -1;
    }
    double w0;
    double w1;
    // A dot at or above 1 − DBL_EPSILON, including above 1 for unnormalised inputs, takes the
    // linear branch and keeps acos in its domain; q0 (0, 0, 0, 1), q1 (0, 0, 1, 0), t = 0.5 give θ
    // = π/2, both weights about 0.707.
    if (1 - d > DBL_EPSILON) {
        const double theta = std::acos(d);
        const double sin_theta = std::sin(theta);
        w0 = std::sin((1 - t) * theta) / sin_theta;
        w1 = sign * std::sin(t * theta) / sin_theta;
    } else {
        w0 = 1 - t;
        w1 = sign * t;
    }
    out = Quaternion(float(w0 * q0.x + w1 * q1.x), float(w0 * q0.y + w1 * q1.y), float(w0 * q0.z + w1 * q1.z),
                     float(w0 * q0.w + w1 * q1.w));
}

void Transform3::interpolate(const Transform3& a, const Transform3& b, float t, Transform3& out)
{
    // The rotation goes into a local and the translation reads a and b before out is written, so
    // out may be a or b.
    Quaternion rotation;
    Quaternion::slerp(a.rotation, b.rotation, t, rotation);
    out.translation = a.translation + (b.translation - a.translation) * t;
    out.rotation = rotation;
}

void write_quaternion(TStream& stream, const Quaternion& value)
{
    const float values[4] = {value.x, value.y, value.z, value.w};
    math_forms::write_floats(stream, values, 4, " ");
}

Quaternion read_quaternion(TStream& stream)
{
    float values[4];
    math_forms::read_floats(stream, values, 4, false);
    return {values[0], values[1], values[2], values[3]};
}

void write_quaternion(BStream& stream, const Quaternion& value)
{
    const float values[4] = {value.x, value.y, value.z, value.w};
    math_forms::write_floats(stream, values, 4);
}

Quaternion read_quaternion(BStream& stream)
{
    float values[4];
    math_forms::read_floats(stream, values, 4);
    return {values[0], values[1], values[2], values[3]};
}

// Text puts one blank between the two forms; the binary form writes them back to back.
void write_transform3(TStream& stream, const Transform3& value)
{
    write_vector3(stream, value.translation);
    stream.write_char(' ');
    write_quaternion(stream, value.rotation);
}

Transform3 read_transform3(TStream& stream)
{
    Transform3 value;
    value.translation = read_vector3(stream);
    value.rotation = read_quaternion(stream);
    return value;
}

void write_transform3(BStream& stream, const Transform3& value)
{
    write_vector3(stream, value.translation);
    write_quaternion(stream, value.rotation);
}

Transform3 read_transform3(BStream& stream)
{
    Transform3 value;
    value.translation = read_vector3(stream);
    value.rotation = read_quaternion(stream);
    return value;
}

} // namespace vek
