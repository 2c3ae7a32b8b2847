// The plane vector of ints (pixel positions, sizes, grid keys) or floats
// (positions, sizes, scales), and its text and binary forms.
#pragma once

namespace vek {

class BStream;
class TStream;

template <class T>
struct Vector2 {
    T x = 0;
    T y = 0;

    constexpr Vector2() = default;
    constexpr Vector2(T x_, T y_) : x(x_), y(y_) {}

    constexpr Vector2 operator+(const Vector2& o) const { return {x + o.x, y + o.y}; }
    constexpr Vector2 operator-(const Vector2& o) const { return {x - o.x, y - o.y}; }
    constexpr Vector2 operator-() const { return {-x, -y}; }
    constexpr Vector2 operator*(T k) const { return {x * k, y * k}; }
    constexpr Vector2 operator/(T k) const { return {x / k, y / k}; }
    Vector2& operator+=(const Vector2& o)
    {
        x += o.x;
        y += o.y;
        return *this;
    }
    Vector2& operator-=(const Vector2& o)
    {
        x -= o.x;
        y -= o.y;
        return *this;
    }
    constexpr bool operator==(const Vector2& o) const { return x == o.x && y == o.y; }
    constexpr bool operator!=(const Vector2& o) const { return !(*this == o); }
};

constexpr float dot(const Vector2<float>& a, const Vector2<float>& b)
{
    return a.x * b.x + a.y * b.y;
}

float length(const Vector2<float>& v);

// Text: "(3,-4)", no blanks written, blanks free when read; ints take the
// radix suffixes of string_to_int.
void write_vector2i(TStream& stream, const Vector2<int>& value);
Vector2<int> read_vector2i(TStream& stream);
void write_vector2f(TStream& stream, const Vector2<float>& value);
Vector2<float> read_vector2f(TStream& stream);

// Binary: x and y, 8 bytes, no version byte.
void write_vector2i(BStream& stream, const Vector2<int>& value);
Vector2<int> read_vector2i(BStream& stream);
void write_vector2f(BStream& stream, const Vector2<float>& value);
Vector2<float> read_vector2f(BStream& stream);

} // namespace vek
