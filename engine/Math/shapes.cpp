/*
 * Implements the 2-D segment queries, line and segment intersection, the integer range's growth
 * and the stream forms of Segment3, Circle and PointRadii. The segment queries share one placement
 * step that projects the point onto the segment's direction without dividing, so a zero-length
 * segment never reaches a division. intersect_segments builds on intersect_lines and then checks
 * that the crossing lies inside both segments. Circle movement clipping is handed to
 * math_detail::clip_move.
 */
#include "Math/shapes.h"

#include "Math/clipmove.h"
#include "Math/forms.h"
#include "base/textio.h"

namespace vek {

namespace {

// u, the point's offset along the segment times the segment's length, and
// |d|², which together place the nearest point.
struct Placement {
    Vector2<float> start;
    Vector2<float> d;
    float u;
    float d2;
};

// For the segment (0, 0) to (10, 0) and p = (4, 3): u = 40 and d2 = 100.
Placement place(const Segment& s, const Vector2<float>& p)
{
    const Vector2<float> start(s.x0, s.y0);
    const Vector2<float> d(s.x1 - s.x0, s.y1 - s.y0);
    return {start, d, dot(p - start, d), dot(d, d)};
}

} // namespace

// Clamped to 0..1; the example gives 40 / 100 = 0.4, and a zero-length segment has u = 0 and
// returns 0 before dividing.
float Segment::projection(const Vector2<float>& p) const
{
    const Placement at = place(*this, p);
    if (at.u <= 0)
        return 0;
    if (at.u >= at.d2)
        return 1;
    return at.u / at.d2;
}

// Squared, with no square root; the example's nearest point is (4, 0), the offset (0, 3), the
// result 9.
float Segment::distance2(const Vector2<float>& p) const
{
    const Placement at = place(*this, p);
    Vector2<float> nearest;
    if (at.u <= 0)
        nearest = at.start;
    else if (at.u >= at.d2)
        nearest = Vector2<float>(x1, y1);
    else
        nearest = at.start + at.d * (at.u / at.d2);
    const Vector2<float> off = p - nearest;
    return dot(off, off);
}

bool Circle::clip_move(const Vector2<float>& p, Vector2<float>& v) const
{
    return math_detail::clip_move(centre, radius, p, v);
}

// While is_valid() is false the first value makes the range [v, v]; after that, [2, 5] extended by
// 8 becomes [2, 8] and by 3 stays.
void RangeI::extend(int v)
{
    if (!is_valid()) {
        min = v;
        max = v;
        return;
    }
    if (v < min)
        min = v;
    if (v > max)
        max = v;
}

namespace {

// q lies on the line through p0 with the direction d (not a point).
bool on_line(const Vector2<float>& p0, const Vector2<float>& d, const Vector2<float>& q)
{
    // Exact float comparison; vertical and horizontal directions are tested apart so no zero
    // component is divided by; p0 (0, 0), d (2, 4), q (1, 2) gives 0.5 on both sides.
    if (d.x == 0)
        return q.x == p0.x;
    if (d.y == 0)
        return q.y == p0.y;
    return (q.x - p0.x) / d.x == (q.y - p0.y) / d.y;
}

} // namespace

bool intersect_lines(const Vector2<float>& p0, const Vector2<float>& p1, const Vector2<float>& q0,
                     const Vector2<float>& q1, Vector2<float>& out)
{
    // The lines are infinite, so out lies on both but not necessarily between the points. A zero
    // direction makes that input a point: two points meet only when equal, a point and a line when
    // the point lies on the line.
    const Vector2<float> d1 = p1 - p0;
    const Vector2<float> d2 = q1 - q0;
    const Vector2<float> zero;
    const bool first_point = d1 == zero;
    const bool second_point = d2 == zero;
    if (first_point && second_point) {
        out = p0;
        return p0 == q0;
    }
    if (second_point) {
        out = q0;
        return q0 == p0 || q0 == p1 || on_line(p0, d1, q0);
    }
    if (first_point) {
        out = p0;
        return p0 == q0 || p0 == q1 || on_line(q0, d2, p0);
    }
    float x;
    float y;
    // A vertical first line fixes x at p0.x and reads y off the second; two vertical lines give
    // false.
    if (d1.x == 0) {
        if (d2.x == 0)
            return false;
        x = p0.x;
        y = d2.y / d2.x * (p0.x - q0.x) + q0.y;
    } else if (d2.x == 0) {
        x = q0.x;
        y = (q0.x - p0.x) * (d1.y / d1.x) + p0.y;
    } else if (d1.y != 0) {
        if (d2.y != 0) {
            const float k = d1.x / d1.y - d2.x / d2.y;
            if (k == 0)
                return false;
            y = (p0.y * (d1.x / d1.y) + q0.x - p0.x - q0.y * (d2.x / d2.y)) / k;
        } else {
            // The second line is horizontal, so y is its height.
            y = q0.y;
        }
        x = d1.x / d1.y * (y - p0.y) + p0.x;
    } else {
        if (d2.y == 0)
            return false;
        y = p0.y;
        x = d2.x / d2.y * (p0.y - q0.y) + q0.x;
    }
    out = Vector2<float>(x, y);
    return true;
}

// The crossing must be closer than a segment's length to both its ends, true only strictly inside,
// so segments touching only at an end give false; for (0, 0)-(2, 2) and (0, 2)-(2, 0), (1, 1)
// gives ratio 0.5. A zero-length segment skips its own check.
bool intersect_segments(const Vector2<float>& p0, const Vector2<float>& p1, const Vector2<float>& q0,
                        const Vector2<float>& q1)
{
    Vector2<float> l;
    if (!intersect_lines(p0, p1, q0, q1, l))
        return false;
    const float len1 = length(p1 - p0);
    const float len2 = length(q1 - q0);
    if (len1 != 0 && !(length(p1 - l) / len1 < 1 && length(p0 - l) / len1 < 1))
        return false;
    if (len2 != 0 && !(length(q0 - l) / len2 < 1 && length(q1 - l) / len2 < 1))
        return false;
    return true;
}

void write_segment3(TStream& stream, const Segment3& value)
{
    // "(" a "," b ")", with no blank after the comma; read_segment3 expects the same order.
    stream.write_char('(');
    write_vector3(stream, value.a);
    stream.write_char(',');
    write_vector3(stream, value.b);
    stream.write_char(')');
}

Segment3 read_segment3(TStream& stream)
{
    Segment3 value;
    stream.expect("(");
    value.a = read_vector3(stream);
    stream.expect(",");
    value.b = read_vector3(stream);
    stream.expect(")");
    return value;
}

void write_segment3(BStream& stream, const Segment3& value)
{
    // Binary: the two vectors back to back, with no separator.
    write_vector3(stream, value.a);
    write_vector3(stream, value.b);
}

Segment3 read_segment3(BStream& stream)
{
    Segment3 value;
    value.a = read_vector3(stream);
    value.b = read_vector3(stream);
    return value;
}

void write_circle(TStream& stream, const Circle& value)
{
    // Text and binary both hand the centre, the radius and the 2-D vector writer to
    // math_forms::write_round.
    math_forms::write_round(stream, value.centre, value.radius, write_vector2f);
}

Circle read_circle(TStream& stream)
{
    Circle value;
    math_forms::read_round(stream, value.centre, value.radius, read_vector2f);
    return value;
}

void write_circle(BStream& stream, const Circle& value)
{
    math_forms::write_round(stream, value.centre, value.radius, write_vector2f);
}

Circle read_circle(BStream& stream)
{
    Circle value;
    math_forms::read_round(stream, value.centre, value.radius, read_vector2f);
    return value;
}

void write_point_radii(TStream& stream, const PointRadii& value)
{
    // Text: "(", the point, then ", " and each of r0, r1, r2, then ")".
    stream.write_char('(');
    write_vector2f(stream, value.point);
    for (float r : {value.r0, value.r1, value.r2}) {
        stream.write_cstr(", ");
        stream.write_float(r);
    }
    stream.write_char(')');
}

PointRadii read_point_radii(TStream& stream)
{
    PointRadii value;
    stream.expect("(");
    value.point = read_vector2f(stream);
    for (float* r : {&value.r0, &value.r1, &value.r2}) {
        stream.expect(",");
        *r = math_forms::read_float(stream);
    }
    stream.expect(")");
    return value;
}

void write_point_radii(BStream& stream, const PointRadii& value)
{
    // Binary: the point, then the three radii as one run of floats in r0, r1, r2 order, which the
    // reader unpacks in the same order.
    write_vector2f(stream, value.point);
    const float radii[3] = {value.r0, value.r1, value.r2};
    math_forms::write_floats(stream, radii, 3);
}

PointRadii read_point_radii(BStream& stream)
{
    PointRadii value;
    value.point = read_vector2f(stream);
    float radii[3];
    math_forms::read_floats(stream, radii, 3);
    value.r0 = radii[0];
    value.r1 = radii[1];
    value.r2 = radii[2];
    return value;
}

} // namespace vek
