/*
 * Evaluates, splits, measures and solves cubic Bezier curves in single precision, and writes and
 * reads them as text and binary. Flattening, length, distance and nearest-point queries share one
 * scheme: the curve is halved recursively until walk_ends accepts a piece, and each accepted piece
 * is replaced by its chord. Bounds come from each axis's end points and the zeros of its
 * derivative. The y-at-x queries solve the cubic in x with solve_x and keep only roots in [0, 1].
 * The helpers work on local copies of the curve, and no state is kept between calls.
 */
#include "Math/bezier.h"

#include "Math/forms.h"
#include "Math/shapes.h"
#include "base/textio.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace vek {

namespace {

// The length and distance walks stop at pieces flat within this.
constexpr float k_walk_tolerance = 0.05f;
// 2π/3 and 1/3 as floats.
constexpr float k_third_turn = 2.0943952f;
constexpr float k_third = 0.33333334f;

// One coordinate of the curve, in this float order so that exact results
// hold: s³·a + 3·t·s²·b + 3·t²·s·c + t³·d.
float coord_at(float a, float b, float c, float d, float t)
{
    const float s = 1 - t;
    return s * s * s * a + 3 * t * s * s * b + 3 * t * t * s * c + t * t * t * d;
}

bool all_finite(const CubicBezier& curve)
{
    for (const Vector2<float>* p : {&curve.p0, &curve.p1, &curve.p2, &curve.p3})
        if (!std::isfinite(p->x) || !std::isfinite(p->y))
            return false;
    return true;
}

// Where the recursive walks stop. A NaN or an infinity never becomes flat,
// and halving such a curve would recurse until the stack runs out: it is
// taken as one piece. So is a piece 16 halvings deep: the tolerance is
// absolute, and a curve with huge coordinates would need more halvings
// than there is time for (or, once its points stop changing in single
// precision, never become flat); curves of a size the engine draws are
// flat long before.
constexpr int k_max_walk_depth = 16;

bool walk_ends(const CubicBezier& curve, float tolerance, int depth)
{
    return depth >= k_max_walk_depth || curve.is_flat(tolerance) || !all_finite(curve);
}

void flatten_walk(const CubicBezier& curve, std::vector<Vector2<float>>& points, float tolerance, int depth)
{
    if (walk_ends(curve, tolerance, depth)) {
        // Only the end point is added: a piece's start is the previous piece's end, or the p0 that
        // flatten pushed.
        points.push_back(curve.p3);
        return;
    }
    CubicBezier first;
    CubicBezier second;
    curve.split_half(first, second);
    flatten_walk(first, points, tolerance, depth + 1);
    flatten_walk(second, points, tolerance, depth + 1);
}

float length_walk(const CubicBezier& curve, int depth)
{
    // Each accepted piece counts as its chord. For the straight curve (0,0), (1,0), (2,0), (3,0)
    // the polygon and the chord are both 3, so it is flat at once and the length is 3.
    if (walk_ends(curve, k_walk_tolerance, depth))
        return vek::length(curve.p3 - curve.p0);
    CubicBezier first;
    CubicBezier second;
    curve.split_half(first, second);
    return length_walk(first, depth + 1) + length_walk(second, depth + 1);
}

float distance_walk(const CubicBezier& curve, const Vector2<float>& point, int depth)
{
    // The distance to an accepted piece is taken to its chord, from the squared distance and one
    // square root; the smallest over all pieces is the result.
    if (walk_ends(curve, k_walk_tolerance, depth))
        return std::sqrt(Segment(curve.p0, curve.p3).distance2(point));
    CubicBezier first;
    CubicBezier second;
    curve.split_half(first, second);
    return std::min(distance_walk(first, point, depth + 1), distance_walk(second, point, depth + 1));
}

float nearest_walk(const CubicBezier& curve, const Vector2<float>& point, float& out_distance, float t0, float t1,
                   int depth)
{
    if (walk_ends(curve, k_walk_tolerance, depth)) {
        const Segment chord(curve.p0, curve.p3);
        out_distance = std::sqrt(chord.distance2(point));
        // A piece spans [t0, t1] of the parameter, and the chord's projection of the point is
        // scaled into that span.
        return t0 + (t1 - t0) * chord.projection(point);
    }
    CubicBezier first;
    CubicBezier second;
    curve.split_half(first, second);
    // Each halving gives each half one half of the parent's span; nearest labels the whole curve's
    // ends t0 and t1.
    const float middle = (t0 + t1) * 0.5f;
    float d1;
    float d2;
    const float n1 = nearest_walk(first, point, d1, t0, middle, depth + 1);
    const float n2 = nearest_walk(second, point, d2, middle, t1, depth + 1);
    // Equal distances give the second half's answer.
    if (d1 < d2) {
        out_distance = d1;
        return n1;
    }
    out_distance = d2;
    return n2;
}

// The extremes of one coordinate with their t: the end points first, then
// the zeros of the derivative within [0, 1].
struct AxisBounds {
    float min;
    float max;
    float t_min;
    float t_max;
};

AxisBounds axis_bounds(float a, float b, float c, float d)
{
    AxisBounds out;
    // With equal ends the minimum is reported at t 0 and the maximum at t 1.
    if (a <= d)
        out = {a, d, 0, 1};
    else
        out = {d, a, 1, 0};
    // The derivative as ca·t² + cb·t + cc. For y of (0,0), (1,2), (3,2), (4,0), that is a=0, b=2,
    // c=2, d=0, ca is 0, cb is -12 and cc is 6.
    const float ca = 3 * (3 * b - a - 3 * c + d);
    const float cb = 2 * (3 * a - 6 * b + 3 * c);
    const float cc = 3 * b - 3 * a;
    float roots[2];
    int count = 0;
    // When ca and cb are both zero the derivative is constant and has no zeros, so only the end
    // points count.
    if (ca != 0) {
        const float disc = cb * cb - 4 * ca * cc;
        if (disc >= 0) {
            // The square root is taken in double, and the roots are stored back as float.
            const double root = std::sqrt(double(disc));
            roots[count++] = float((-cb - root) / (2 * ca));
            roots[count++] = float((-cb + root) / (2 * ca));
        }
    } else if (cb != 0) {
        // A linear derivative has one zero. In the example t = -6 / -12 = 0.5, where the
        // coordinate is 1.5: the maximum becomes 1.5 at t 0.5, while the minimum stays 0 at t 0.
        roots[count++] = -cc / cb;
    }
    for (int i = 0; i < count; ++i) {
        const float t = roots[i];
        // Written negated so that a NaN root is skipped as well.
        if (!(t >= 0 && t <= 1))
            continue;
        const float v = coord_at(a, b, c, d, t);
        if (v < out.min) {
            out.min = v;
            out.t_min = t;
        }
        if (v > out.max) {
            out.max = v;
            out.t_max = t;
        }
    }
    return out;
}

float sign_of(float v)
{
    // NaN gives 0, as zero does.
    return v > 0 ? 1.0f : v < 0 ? -1.0f : 0.0f;
}

} // namespace

Vector2<float> CubicBezier::point_at(float t) const
{
    return {x_at(t), y_at(t)};
}

float CubicBezier::x_at(float t) const
{
    return coord_at(p0.x, p1.x, p2.x, p3.x, t);
}

float CubicBezier::y_at(float t) const
{
    return coord_at(p0.y, p1.y, p2.y, p3.y, t);
}

void CubicBezier::split_half(CubicBezier& first, CubicBezier& second) const
{
    // Midpoints of midpoints at t = 0.5; c is the curve's point at 0.5, which ends the head and
    // starts the tail.
    const Vector2<float> m01 = (p0 + p1) / 2.0f;
    const Vector2<float> m12 = (p1 + p2) / 2.0f;
    const Vector2<float> m23 = (p2 + p3) / 2.0f;
    const Vector2<float> a = (m01 + m12) / 2.0f;
    const Vector2<float> b = (m12 + m23) / 2.0f;
    const Vector2<float> c = (a + b) / 2.0f;
    // Built apart: `first` or `second` may be this curve.
    const CubicBezier head(p0, m01, a, c);
    const CubicBezier tail(c, b, m23, p3);
    first = head;
    second = tail;
}

void CubicBezier::split(float t, CubicBezier& first, CubicBezier& second) const
{
    const float s = 1 - t;
    const Vector2<float> at = point_at(t);
    // The same construction at any t: the head takes the first point of each level and the tail
    // the last. A t outside [0, 1] extrapolates. The halves are built apart, as in split_half, so
    // first or second may be this curve.
    const CubicBezier head(p0, p0 * s + p1 * t, p0 * (s * s) + p1 * (2 * s * t) + p2 * (t * t), at);
    const CubicBezier tail(at, p1 * (s * s) + p2 * (2 * s * t) + p3 * (t * t), p2 * s + p3 * t, p3);
    first = head;
    second = tail;
}

bool CubicBezier::is_flat(float tolerance) const
{
    const float polygon = vek::length(p1 - p0) + vek::length(p2 - p1) + vek::length(p3 - p2);
    // The test is strict, so a tolerance of 0 or less never holds, and the walks then always go
    // the full 16 halvings, 65536 pieces.
    return tolerance > std::fabs(polygon - vek::length(p3 - p0));
}

void CubicBezier::flatten(std::vector<Vector2<float>>& points, float tolerance, bool clear) const
{
    // Without clear the points are appended, and p0 is pushed even when it equals the last point
    // already there.
    if (clear)
        points.clear();
    points.push_back(p0);
    flatten_walk(*this, points, tolerance, 0);
}

float CubicBezier::length() const
{
    return length_walk(*this, 0);
}

float CubicBezier::distance(const Vector2<float>& point) const
{
    return distance_walk(*this, point, 0);
}

float CubicBezier::nearest(const Vector2<float>& point, float& out_distance, float t0, float t1) const
{
    return nearest_walk(*this, point, out_distance, t0, t1, 0);
}

RectF CubicBezier::bounds(float& t_min_x, float& t_max_x, float& t_min_y, float& t_max_y) const
{
    const AxisBounds x = axis_bounds(p0.x, p1.x, p2.x, p3.x);
    const AxisBounds y = axis_bounds(p0.y, p1.y, p2.y, p3.y);
    t_min_x = x.t_min;
    t_max_x = x.t_max;
    t_min_y = y.t_min;
    t_max_y = y.t_max;
    return RectF(x.min, y.min, x.max - x.min, y.max - y.min).normalize();
}

RectF CubicBezier::bounds() const
{
    // The four t values are computed and dropped.
    float unused[4];
    return bounds(unused[0], unused[1], unused[2], unused[3]);
}

int CubicBezier::solve_x(float x, float (&roots)[3]) const
{
    const float a = p0.x;
    const float b = p1.x;
    const float c = p2.x;
    const float d = p3.x;
    // Expanding x(t) gives e·t³ + (3a - 6b + 3c)·t² + (3b - 3a)·t + a, with e as its leading
    // coefficient.
    const float e = -a + 3 * b - 3 * c + d;
    if (e == 0) {
        // Taken as the straight line from p0 to p3 in x.
        if (a != d) {
            // With a=0, b=1, c=2, d=3, e is 0 and x(t) is exactly 3t, so x = 1.5 gives 0.5.
            roots[0] = (x - a) / (d - a);
            return 1;
        }
        // When all four x are equal, only x equal to them has a root, given as 0.
        if (a == x) {
            roots[0] = 0;
            return 1;
        }
        return 0;
    }
    // Divided by e into t³ + g·t² + f·t + (a - x)/e, which is solved through q and r.
    const float f = (3 * b - 3 * a) / e;
    const float g = (3 * a - 6 * b + 3 * c) / e;
    const float q = (g * g - 3 * f) / 9;
    const float r = (2 * g * g * g - 9 * g * f + 27 * (a - x) / e) / 54;
    const float q3 = q * q * q;
    // When q³ exceeds r², there are three real roots, found in the cosine form.
    if (q3 > r * r) {
        const float theta = std::acos(r / std::sqrt(q3)) / 3;
        const float k = -2 * std::sqrt(q);
        roots[0] = k * std::cos(theta) - g / 3;
        roots[1] = k * std::cos(theta + k_third_turn) - g / 3;
        roots[2] = k * std::cos(theta - k_third_turn) - g / 3;
        return 3;
    }
    // Otherwise one real root, from the cube root of the magnitude given the sign opposite to r.
    const float s = -sign_of(r) * std::pow(std::fabs(r) + std::sqrt(r * r - q3), k_third);
    // An s of zero (r and q both 0) would divide by zero; t is then 0, and the root -g/3 is
    // returned twice.
    const float t = s != 0 ? q / s : 0;
    roots[0] = s + t - g / 3;
    // Equal s and t mark a repeated root at -s - g/3, which is added as the second root.
    if (s == t) {
        roots[1] = -s - g / 3;
        return 2;
    }
    return 1;
}

bool CubicBezier::max_y_at_x(float x, float& y) const
{
    float roots[3];
    const int count = solve_x(x, roots);
    bool found = false;
    // -FLT_MAX stays in y when no root lies in [0, 1].
    y = -FLT_MAX;
    for (int i = 0; i < count; ++i) {
        if (!(roots[i] >= 0 && roots[i] <= 1))
            continue;
        found = true;
        y = std::max(y, y_at(roots[i]));
    }
    return found;
}

bool CubicBezier::min_y_at_x(float x, float& y, float* t) const
{
    float roots[3];
    const int count = solve_x(x, roots);
    bool found = false;
    // FLT_MAX stays in y when no root lies in [0, 1], and *t is then left untouched.
    y = FLT_MAX;
    for (int i = 0; i < count; ++i) {
        if (!(roots[i] >= 0 && roots[i] <= 1))
            continue;
        found = true;
        const float value = y_at(roots[i]);
        if (value < y) {
            y = value;
            if (t)
                *t = roots[i];
        }
    }
    return found;
}

void write_bezier(TStream& stream, const CubicBezier& value)
{
    stream.write_char('(');
    write_vector2f(stream, value.p0);
    for (const Vector2<float>* p : {&value.p1, &value.p2, &value.p3}) {
        stream.write_cstr(", ");
        write_vector2f(stream, *p);
    }
    stream.write_char(')');
}

CubicBezier read_bezier(TStream& stream)
{
    CubicBezier value;
    stream.expect("(");
    value.p0 = read_vector2f(stream);
    for (Vector2<float>* p : {&value.p1, &value.p2, &value.p3}) {
        stream.expect(",");
        *p = read_vector2f(stream);
    }
    stream.expect(")");
    return value;
}

void write_bezier(BStream& stream, const CubicBezier& value)
{
    // There is no count or version: the four points in order, read back in the same order.
    for (const Vector2<float>* p : {&value.p0, &value.p1, &value.p2, &value.p3})
        write_vector2f(stream, *p);
}

CubicBezier read_bezier(BStream& stream)
{
    CubicBezier value;
    for (Vector2<float>* p : {&value.p0, &value.p1, &value.p2, &value.p3})
        *p = read_vector2f(stream);
    return value;
}

} // namespace vek
