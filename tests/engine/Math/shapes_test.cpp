/*
 * Table-driven tests of the 2D math helpers: integer vector arithmetic, rectangle normalisation
 * and corners, segment projection and squared distance, line and segment intersection, circle move
 * clipping, and integer ranges. The stream operators defined first let gtest print vectors,
 * rectangles and ranges in failure messages. Each test runs one check over a table of cases and
 * tags each failure with the case's name or input.
 */
#include "Math/rect.h"
#include "Math/shapes.h"
#include "Math/vector2.h"

#include <gtest/gtest.h>

#include <ostream>

namespace vek {

// These printers sit in vek beside the types, so argument-dependent lookup finds them when gtest
// prints a failed EXPECT_EQ or a streamed case input.
template <class T>
std::ostream& operator<<(std::ostream& out, const Vector2<T>& v)
{
    return out << "(" << v.x << ", " << v.y << ")";
}

template <class T>
std::ostream& operator<<(std::ostream& out, const Rect<T>& r)
{
    return out << "(" << r.x << ", " << r.y << ", " << r.width << ", " << r.height << ")";
}

// Printed as a closed interval, matching contains() being true at both ends.
std::ostream& operator<<(std::ostream& out, const RangeI& r)
{
    return out << "[" << r.min << ", " << r.max << "]";
}

namespace {

using V2 = Vector2<float>;
using V2i = Vector2<int>;

TEST(Vector2, IntArithmetic)
{
    V2i a(3, -4);
    const V2i b(-1, 7);
    EXPECT_EQ(a + b, V2i(2, 3));
    EXPECT_EQ(a - b, V2i(4, -11));
    a += b;
    EXPECT_EQ(a, V2i(2, 3));
    // Subtracting b twice from (2, 3) gives (4, -11), the same as a - b, so the compound operators
    // agree with the binary ones.
    a -= b;
    a -= b;
    EXPECT_EQ(a, V2i(4, -11));
    // Each pair differs in one component only, so both x and y must take part in the comparison.
    EXPECT_NE(V2i(1, 2), V2i(1, 3));
    EXPECT_NE(V2i(1, 2), V2i(0, 2));
}

// A negative size moves the origin by that size: x 10 with width -4 becomes x 6 with width 4, and
// (5, 5, -1, -2) becomes (4, 3, 1, 2). normalize() both changes the rectangle and returns it, so
// both are checked.
TEST(RectF, Normalize)
{
    struct Case {
        RectF in;
        RectF out;
    };
    const Case cases[] = {
        {{10, 10, -4, 6}, {6, 10, 4, 6}},
        {{0, 0, 3, -2}, {0, -2, 3, 2}},
        {{5, 5, -1, -2}, {4, 3, 1, 2}},
        {{1, 2, 3, 4}, {1, 2, 3, 4}},
        {{1, 2, 0, 0}, {1, 2, 0, 0}},
    };
    for (const Case& c : cases) {
        RectF r = c.in;
        EXPECT_EQ(r.normalize(), c.out) << c.in;
        EXPECT_EQ(r, c.out) << c.in;
    }
    RectI pixels(10, 10, -4, 6);
    EXPECT_EQ(pixels.normalize(), RectI(6, 10, 4, 6));
}

TEST(RectF, Corners)
{
    const RectF r(1, 2, 3, 4);
    struct Case {
        int i;
        V2 corner;
    };
    // Clockwise on screen from the top left; any other index is the origin.
    const Case cases[] = {{0, {1, 2}}, {1, {4, 2}}, {2, {4, 6}}, {3, {1, 6}}, {7, {1, 2}}, {-1, {1, 2}}};
    // For r (1, 2, 3, 4), corner 1 is (x + width, y) = (4, 2) and corner 2 adds the height too,
    // giving (4, 6).
    for (const Case& c : cases)
        EXPECT_EQ(rect_corner(r, c.i), c.corner) << c.i;
}

// projection is the clamped fraction along the segment and distance2 the squared distance to that
// nearest point. For (0, 0)-(4, 4) and p (4, 0): 16 ÷ 32 = 0.5, nearest point (2, 2), squared
// distance 4 + 4 = 8. The reversed segment (10, 0)-(0, 0) measures from (10, 0): p (2.5, 1) gives
// 7.5 ÷ 10 = 0.75.
TEST(Segment, ProjectionAndDistance)
{
    struct Case {
        Segment segment;
        V2 p;
        float projection;
        float distance2;
    };
    const Segment x_axis(0, 0, 10, 0);
    const Case cases[] = {
        {x_axis, {5, 5}, 0.5f, 25},
        {x_axis, {-3, 1}, 0, 10},   // before the start: to (x0, y0)
        {x_axis, {13, 4}, 1, 25},   // past the end: to (x1, y1)
        {x_axis, {0, -2}, 0, 4},
        {x_axis, {10, 3}, 1, 9},
        {{10, 0, 0, 0}, {2.5f, 1}, 0.75f, 1},
        {{0, 0, 4, 4}, {4, 0}, 0.5f, 8},
        // A segment of no length is its start point.
        {{2, 2, 2, 2}, {5, 6}, 0, 25},
    };
    for (const Case& c : cases) {
        // The trace puts the point on both expectations' failures.
        SCOPED_TRACE(::testing::Message() << c.p);
        EXPECT_FLOAT_EQ(c.segment.projection(c.p), c.projection);
        EXPECT_FLOAT_EQ(c.segment.distance2(c.p), c.distance2);
    }
}

// Each pair of points is an infinite line, or a single point when both are equal. "first vertical"
// meets y = 2x at x = 1, giving (1, 2); "second horizontal" meets it at y = 3, giving x = 1.5.
TEST(Intersect, Lines)
{
    struct Case {
        const char* name;
        V2 p0, p1, q0, q1;
        bool meets;
        V2 at;
    };
    const Case cases[] = {
        {"two equal points", {1, 1}, {1, 1}, {1, 1}, {1, 1}, true, {1, 1}},
        {"two points apart", {1, 1}, {1, 1}, {2, 1}, {2, 1}, false, {1, 1}},
        {"point at the line's end", {0, 0}, {2, 1}, {2, 1}, {2, 1}, true, {2, 1}},
        {"point on an oblique line", {0, 0}, {2, 1}, {4, 2}, {4, 2}, true, {4, 2}},
        {"point off an oblique line", {0, 0}, {2, 1}, {4, 3}, {4, 3}, false, {4, 3}},
        {"point on a vertical line", {1, 0}, {1, 1}, {1, 9}, {1, 9}, true, {1, 9}},
        {"point off a vertical line", {1, 0}, {1, 1}, {2, 0}, {2, 0}, false, {2, 0}},
        {"point on a horizontal line", {0, 3}, {1, 3}, {-5, 3}, {-5, 3}, true, {-5, 3}},
        {"first a point on the second", {4, 2}, {4, 2}, {0, 0}, {2, 1}, true, {4, 2}},
        {"first a point off the second", {4, 3}, {4, 3}, {0, 0}, {2, 1}, false, {4, 3}},
        {"crossing", {0, 0}, {2, 2}, {0, 2}, {2, 0}, true, {1, 1}},
        {"first vertical", {1, -5}, {1, 5}, {0, 0}, {2, 4}, true, {1, 2}},
        {"both vertical", {1, 0}, {1, 1}, {2, 0}, {2, 1}, false, {}},
        {"second vertical", {0, 0}, {2, 4}, {1, 7}, {1, 8}, true, {1, 2}},
        {"second horizontal", {0, 0}, {2, 4}, {5, 3}, {6, 3}, true, {1.5f, 3}},
        {"first horizontal", {0, 3}, {1, 3}, {0, 0}, {2, 4}, true, {1.5f, 3}},
        {"both horizontal", {0, 3}, {1, 3}, {0, 4}, {1, 4}, false, {}},
        {"parallel", {0, 0}, {1, 2}, {1, 0}, {2, 2}, false, {}},
        // Coinciding lines are parallel too.
        {"coinciding", {0, 0}, {1, 2}, {2, 4}, {3, 6}, false, {}},
    };
    for (const Case& c : cases) {
        // The -99 values show whether the call wrote the point at all.
        V2 at(-99, -99);
        EXPECT_EQ(intersect_lines(c.p0, c.p1, c.q0, c.q1, at), c.meets) << c.name;
        // Where a point takes part, the point itself is expected in at even when nothing meets.
        // For other misses at is left unchecked.
        if (c.meets || c.p0 == c.p1 || c.q0 == c.q1) {
            EXPECT_EQ(at, c.at) << c.name;
        }
    }
}

// Only crossings inside both segments count: meeting at an end point or touching with an end is
// false. A point strictly inside the other segment counts as a crossing. In "lines crossing past
// the first's end", the lines meet at (2, 2), beyond (1, 1).
TEST(Intersect, Segments)
{
    struct Case {
        const char* name;
        V2 p0, p1, q0, q1;
        bool crosses;
    };
    const Case cases[] = {
        {"crossing at (1,1)", {0, 0}, {2, 2}, {0, 2}, {2, 0}, true},
        {"meeting at an end point", {0, 0}, {1, 0}, {1, 0}, {1, 1}, false},
        {"touching the other's inside with an end", {0, 0}, {2, 0}, {1, 0}, {1, 1}, false},
        {"parallel", {0, 0}, {2, 0}, {0, 1}, {2, 1}, false},
        {"lines crossing past the first's end", {0, 0}, {1, 1}, {0, 4}, {4, 0}, false},
        {"lines crossing past the second's end", {0, 0}, {4, 4}, {0, 2}, {0.5f, 1.5f}, false},
        {"vertical through horizontal", {1, -1}, {1, 1}, {0, 0}, {3, 0}, true},
        {"a point inside a segment", {0, 0}, {2, 2}, {1, 1}, {1, 1}, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(intersect_segments(c.p0, c.p1, c.q0, c.q1), c.crosses) << c.name;
}

// clip_move shortens the move so it ends on the circle and reports a hit. From the origin towards
// the centre (10, 0) with radius 2, the surface is at x 8, so a move of 20 becomes 8. A start
// inside zeroes the move; from (10, 4) straight down, the move stops at y 2.
TEST(Circle, ClipMove)
{
    struct Case {
        const char* name;
        V2 start;
        V2 move;
        bool hits;
        V2 clipped;
    };
    const Circle circle{{10, 0}, 2};
    const Case cases[] = {
        {"stops at the circle", {0, 0}, {20, 0}, true, {8, 0}},
        {"ends before the circle", {0, 0}, {5, 0}, false, {5, 0}},
        {"ends on the circle", {0, 0}, {8, 0}, true, {8, 0}},
        {"starts inside", {10, 1}, {20, 0}, true, {0, 0}},
        {"circle behind", {20, 0}, {5, 0}, false, {5, 0}},
        {"passes by", {0, 5}, {20, 0}, false, {20, 0}},
        {"glances from above", {10, 4}, {0, -4}, true, {0, -2}},
        // A zero move stays zero: it meets the circle only from inside.
        {"no move outside", {0, 0}, {0, 0}, false, {0, 0}},
        {"no move inside", {10, 1}, {0, 0}, true, {0, 0}},
    };
    for (const Case& c : cases) {
        // A copy, because clip_move rewrites the move it is given.
        V2 move = c.move;
        EXPECT_EQ(circle.clip_move(c.start, move), c.hits) << c.name;
        EXPECT_NEAR(move.x, c.clipped.x, 1e-5f) << c.name;
        EXPECT_NEAR(move.y, c.clipped.y, 1e-5f) << c.name;
    }
}

TEST(RangeI, EmptyExtendContainOverlap)
{
    EXPECT_FALSE(k_empty_range.is_valid());
    RangeI r = k_empty_range;
    // The first extend of the empty range sets both ends to the value. Later values only widen it:
    // 2, 3 and 9 give [2, 9], with 3 changing nothing.
    r.extend(5);
    EXPECT_EQ(r, RangeI(5, 5));
    r.extend(2);
    r.extend(3);
    r.extend(9);
    EXPECT_EQ(r, RangeI(2, 9));

    struct Case {
        RangeI a;
        RangeI b;
        bool overlap;
    };
    const Case cases[] = {
        {{1, 3}, {3, 7}, true},  {{1, 3}, {4, 7}, false}, {{1, 9}, {4, 7}, true},
        {{4, 7}, {1, 9}, true},  {{5, 5}, {5, 5}, true},  {{-3, -1}, {0, 2}, false},
    };
    // Overlap is inclusive, so [1, 3] and [3, 7] share 3. Both orders are checked, since the
    // result must not depend on which range asks.
    for (const Case& c : cases) {
        EXPECT_EQ(c.a.overlaps(c.b), c.overlap) << c.a << " " << c.b;
        EXPECT_EQ(c.b.overlaps(c.a), c.overlap) << c.b << " " << c.a;
    }
    EXPECT_TRUE(RangeI(1, 3).contains(1));
    EXPECT_TRUE(RangeI(1, 3).contains(3));
    EXPECT_FALSE(RangeI(1, 3).contains(4));
    EXPECT_FALSE(k_empty_range.contains(-1));
}

} // namespace
} // namespace vek
