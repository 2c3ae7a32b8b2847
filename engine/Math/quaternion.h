// Rotations as quaternions, and rigid transforms made of a translation and
// a rotation, with their text and binary forms.
#pragma once

#include "Math/vector3.h"

namespace vek {

class BStream;
class TStream;

// Not kept normalised.
struct Quaternion {
    float x = 0;
    float y = 0;
    float z = 0;
    float w = 1;

    constexpr Quaternion() = default;
    constexpr Quaternion(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}

    // Spherical blend from q0 (t = 0) to q1 (t = 1) along the shorter arc,
    // linear where the two are too close for the arc; not renormalised.
    static void slerp(const Quaternion& q0, const Quaternion& q1, float t, Quaternion& out);

    constexpr bool operator==(const Quaternion& o) const
    {
        return x == o.x && y == o.y && z == o.z && w == o.w;
    }
    constexpr bool operator!=(const Quaternion& o) const { return !(*this == o); }
};

struct Transform3 {
    Vector3 translation;
    Quaternion rotation;

    // Translation blended linearly, rotation by slerp.
    static void interpolate(const Transform3& a, const Transform3& b, float t, Transform3& out);
};

// Text: "(x y z w)"; binary 16 bytes.
void write_quaternion(TStream& stream, const Quaternion& value);
Quaternion read_quaternion(TStream& stream);
void write_quaternion(BStream& stream, const Quaternion& value);
Quaternion read_quaternion(BStream& stream);

// Text: the vector, a blank, the quaternion: "(1, 2, 3) (0 0 0 1)"; binary 28 bytes.
void write_transform3(TStream& stream, const Transform3& value);
Transform3 read_transform3(TStream& stream);
void write_transform3(BStream& stream, const Transform3& value);
Transform3 read_transform3(BStream& stream);

} // namespace vek
