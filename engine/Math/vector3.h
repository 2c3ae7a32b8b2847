// Vectors in space: the float vector of three components and the
// homogeneous four-component vector, with their text and binary forms.
#pragma once

namespace vek {

class BStream;
class TStream;

// A plain float triple. Every operator works component by component and returns a new vector, or
// the vector itself for the compound ones.
struct Vector3 {
    float x = 0;
    float y = 0;
    float z = 0;

    constexpr Vector3() = default;
    constexpr Vector3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}

    constexpr Vector3 operator+(const Vector3& o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vector3 operator-(const Vector3& o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vector3 operator-() const { return {-x, -y, -z}; }
    constexpr Vector3 operator*(float k) const { return {x * k, y * k, z * k}; }
    // Divides each component by k; a k of 0 gives infinities or NaN.
    constexpr Vector3 operator/(float k) const { return {x / k, y / k, z / k}; }
    Vector3& operator+=(const Vector3& o)
    {
        x += o.x;
        y += o.y;
        z += o.z;
        return *this;
    }
    Vector3& operator-=(const Vector3& o)
    {
        x -= o.x;
        y -= o.y;
        z -= o.z;
        return *this;
    }
    // Exact comparison with no tolerance: 0 equals −0, and a NaN component is never equal.
    constexpr bool operator==(const Vector3& o) const { return x == o.x && y == o.y && z == o.z; }
    constexpr bool operator!=(const Vector3& o) const { return !(*this == o); }
};

// Positive when the vectors point within 90° of each other, zero when they are perpendicular.
constexpr float dot(const Vector3& a, const Vector3& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

// Right-handed: cross((1,0,0),(0,1,0)) is (0,0,1). The result is perpendicular to both inputs and
// zero for parallel inputs.
constexpr Vector3 cross(const Vector3& a, const Vector3& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

float length(const Vector3& v);
// v divided by its length.
Vector3 normalize(const Vector3& v);

// Only components and equality, no arithmetic; solids.cpp carries plane coefficients (a, b, c, d)
// in it.
struct Vector4 {
    float x = 0;
    float y = 0;
    float z = 0;
    float w = 0;

    constexpr Vector4() = default;
    constexpr Vector4(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}

    constexpr bool operator==(const Vector4& o) const
    {
        return x == o.x && y == o.y && z == o.z && w == o.w;
    }
    constexpr bool operator!=(const Vector4& o) const { return !(*this == o); }
};

// Text: "(1, 2, 3)"; read "(", float, ",", float, ",", float, ")".
void write_vector3(TStream& stream, const Vector3& value);
Vector3 read_vector3(TStream& stream);
// Binary: 12 bytes, no version byte.
void write_vector3(BStream& stream, const Vector3& value);
// Reads the three floats in the order they were written.
Vector3 read_vector3(BStream& stream);

} // namespace vek
