// Rectangles given by their origin and size: float for layout and texture
// coordinates, int for pixel areas.
#pragma once

#include "Math/vector2.h"

namespace vek {

template <class T>
struct Rect {
    T x = 0;
    T y = 0;
    T width = 0;
    T height = 0;

    constexpr Rect() = default;
    constexpr Rect(T x_, T y_, T width_, T height_) : x(x_), y(y_), width(width_), height(height_) {}

    // Rectangles given with a negative extent cover the same area with the
    // origin moved and the extent made positive.
    Rect& normalize()
    {
        if (width < 0) {
            x += width;
            width = -width;
        }
        if (height < 0) {
            y += height;
            height = -height;
        }
        return *this;
    }

    constexpr bool operator==(const Rect& o) const
    {
        return x == o.x && y == o.y && width == o.width && height == o.height;
    }
    constexpr bool operator!=(const Rect& o) const { return !(*this == o); }
};

using RectF = Rect<float>;
using RectI = Rect<int>;

// Corners 0 to 3 run clockwise on screen (y grows downward) from the top
// left; any other index is the origin.
template <class T>
constexpr Vector2<T> rect_corner(const Rect<T>& r, int i)
{
    switch (i) {
    case 1:
        return {r.x + r.width, r.y};
    case 2:
        return {r.x + r.width, r.y + r.height};
    case 3:
        return {r.x, r.y + r.height};
    default:
        return {r.x, r.y};
    }
}

} // namespace vek
