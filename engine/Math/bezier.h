// The cubic Bezier curve in the plane, evaluated in single precision: the
// paths of the curve splines and of sprites moving along them.
#pragma once

#include "Math/rect.h"
#include "Math/vector2.h"

#include <vector>

namespace vek {

class BStream;
class TStream;

struct CubicBezier {
    Vector2<float> p0;
    Vector2<float> p1;
    Vector2<float> p2;
    Vector2<float> p3;

    constexpr CubicBezier() = default;
    constexpr CubicBezier(const Vector2<float>& p0_, const Vector2<float>& p1_, const Vector2<float>& p2_,
                          const Vector2<float>& p3_)
        : p0(p0_), p1(p1_), p2(p2_), p3(p3_)
    {
    }

    // t is not limited to [0, 1].
    Vector2<float> point_at(float t) const;
    float x_at(float t) const;
    float y_at(float t) const;

    void split_half(CubicBezier& first, CubicBezier& second) const;
    // The parts [0, t] and [t, 1].
    void split(float t, CubicBezier& first, CubicBezier& second) const;

    // The control polygon is longer than the chord by less than the tolerance.
    bool is_flat(float tolerance) const;
    // p0, then the end point of every flat piece in order.
    void flatten(std::vector<Vector2<float>>& points, float tolerance, bool clear) const;
    float length() const;
    // From the point to the nearest point of the curve.
    float distance(const Vector2<float>& point) const;
    // The t of the curve's point nearest to `point`, searched in [t0, t1].
    float nearest(const Vector2<float>& point, float& out_distance, float t0 = 0, float t1 = 1) const;

    // The bounding rectangle and the t of the smallest x, the largest x, the
    // smallest y and the largest y.
    RectF bounds(float& t_min_x, float& t_max_x, float& t_min_y, float& t_max_y) const;
    RectF bounds() const;

    // The t at which the curve's x equals x, not limited to [0, 1]; the count.
    int solve_x(float x, float (&roots)[3]) const;
    // The largest y of the curve at x among the roots in [0, 1]; false when none.
    bool max_y_at_x(float x, float& y) const;
    // The smallest y in the same way, and its t when asked; the first of equal roots.
    bool min_y_at_x(float x, float& y, float* t = nullptr) const;

    bool operator==(const CubicBezier& o) const
    {
        return p0 == o.p0 && p1 == o.p1 && p2 == o.p2 && p3 == o.p3;
    }
    bool operator!=(const CubicBezier& o) const { return !(*this == o); }
};

// Text: "((0,0), (1,2), (3,2), (4,0))"; binary the eight floats, 32 bytes.
void write_bezier(TStream& stream, const CubicBezier& value);
CubicBezier read_bezier(TStream& stream);
void write_bezier(BStream& stream, const CubicBezier& value);
CubicBezier read_bezier(BStream& stream);

} // namespace vek
