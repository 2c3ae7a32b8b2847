// Plane shapes and their tests: segments, line intersections, circles,
// points with radii and closed int ranges; the segment in space.
#pragma once

#include "Math/vector2.h"
#include "Math/vector3.h"

namespace vek {

class BStream;
class TStream;

struct Segment {
    float x0 = 0;
    float y0 = 0;
    float x1 = 0;
    float y1 = 0;

    constexpr Segment() = default;
    constexpr Segment(float x0_, float y0_, float x1_, float y1_) : x0(x0_), y0(y0_), x1(x1_), y1(y1_)
    {
    }
    constexpr Segment(const Vector2<float>& a, const Vector2<float>& b) : x0(a.x), y0(a.y), x1(b.x), y1(b.y)
    {
    }

    // Where the point projects onto the segment, from 0 at (x0, y0) to 1 at
    // (x1, y1), clamped to that range.
    float projection(const Vector2<float>& p) const;
    // Squared distance from the point to the nearest point of the segment.
    float distance2(const Vector2<float>& p) const;
};

struct Segment3 {
    Vector3 a;
    Vector3 b;
};

struct Circle {
    Vector2<float> centre;
    float radius = 0;

    // Shortens the move `v` from `p` so that it stops where it first meets
    // the circle; true when it meets it (a start inside gives the zero move).
    bool clip_move(const Vector2<float>& p, Vector2<float>& v) const;
};

// A point with three numbers, stored and written as such.
struct PointRadii {
    Vector2<float> point;
    float r0 = 0;
    float r1 = 0;
    float r2 = 0;
};

// A closed interval, empty when max < min.
struct RangeI {
    int min = 0;
    int max = 0;

    constexpr RangeI() = default;
    constexpr RangeI(int min_, int max_) : min(min_), max(max_) {}

    constexpr bool is_valid() const { return max >= min; }
    constexpr bool contains(int v) const { return min <= v && v <= max; }
    constexpr bool overlaps(const RangeI& o) const
    {
        return contains(o.min) || contains(o.max) || o.contains(min) || o.contains(max);
    }
    // An empty range becomes (v, v); any other grows to take v in.
    void extend(int v);

    constexpr bool operator==(const RangeI& o) const { return min == o.min && max == o.max; }
    constexpr bool operator!=(const RangeI& o) const { return !(*this == o); }
};

inline constexpr RangeI k_empty_range{-1, -2};

// The crossing of the line through p0 and p1 with the line through q0 and
// q1. A line whose two points coincide is a point; parallel lines give false
// even when they coincide.
bool intersect_lines(const Vector2<float>& p0, const Vector2<float>& p1, const Vector2<float>& q0,
                     const Vector2<float>& q1, Vector2<float>& out);
// The segments cross strictly inside both: a crossing at an end point does
// not count.
bool intersect_segments(const Vector2<float>& p0, const Vector2<float>& p1, const Vector2<float>& q0,
                        const Vector2<float>& q1);

// Text: "((1, 2, 3),(4, 5, 6))"; binary 24 bytes.
void write_segment3(TStream& stream, const Segment3& value);
Segment3 read_segment3(TStream& stream);
void write_segment3(BStream& stream, const Segment3& value);
Segment3 read_segment3(BStream& stream);

// Text: "((1,2), 5)"; binary 12 bytes.
void write_circle(TStream& stream, const Circle& value);
Circle read_circle(TStream& stream);
void write_circle(BStream& stream, const Circle& value);
Circle read_circle(BStream& stream);

// Text: "((1,2), 3, 4, 5)"; binary 20 bytes.
void write_point_radii(TStream& stream, const PointRadii& value);
PointRadii read_point_radii(TStream& stream);
void write_point_radii(BStream& stream, const PointRadii& value);
PointRadii read_point_radii(BStream& stream);

} // namespace vek
