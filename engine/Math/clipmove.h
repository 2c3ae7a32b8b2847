// The move clipped against a round body, shared by the circle and the sphere.
#pragma once

#include <algorithm>
#include <cmath>

namespace vek {
namespace math_detail {

// Solves |p + t·v - centre|² = radius² for the first t. A move that meets
// the body within its length is shortened to t·v (zero from a start inside).
template <class V>
bool clip_move(const V& centre, float radius, const V& p, V& v)
{
    const V from_centre = p - centre;
    const float a = dot(v, v);
    const float b = 2 * dot(from_centre, v);
    const float c = dot(from_centre, from_centre) - radius * radius;
    // A zero move would divide 0 by 0 below and turn v into NaNs: it meets
    // the body only when it starts inside, and stays zero.
    if (a == 0)
        return c <= 0;
    const float disc = b * b - 4 * a * c;
    if (disc < 0)
        return false;
    const float root = std::sqrt(disc);
    // The body lies behind the start.
    if ((root - b) / (2 * a) < 0)
        return false;
    float t = (-b - root) / (2 * a);
    // The move ends before the body.
    if (t > 1)
        return false;
    t = std::max(t, 0.0f);
    v = v * t;
    return true;
}

} // namespace math_detail
} // namespace vek
