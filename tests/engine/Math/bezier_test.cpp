#include "Math/bezier.h"

#include "mathcheck.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace vek {
namespace {

using testing::near;
using V2 = Vector2<float>;

const CubicBezier k_straight({0, 0}, {1, 0}, {2, 0}, {3, 0});
const CubicBezier k_bend({0, 0}, {0, 1}, {1, 2}, {2, 2});
const CubicBezier k_arch({0, 0}, {0, 1}, {1, 1}, {1, 0});

float polyline_length(const std::vector<V2>& points)
{
    float total = 0;
    for (std::size_t i = 1; i < points.size(); ++i)
        total += length(points[i] - points[i - 1]);
    return total;
}

TEST(CubicBezier, PointAt)
{
    struct Case {
        const CubicBezier& curve;
        float t;
        V2 point;
    };
    // Exact in floats, in the evaluation order of the curve.
    const Case cases[] = {
        {k_bend, 0.5f, {0.625f, 1.375f}},
        {k_bend, 0, {0, 0}},
        {k_bend, 1, {2, 2}},
        {k_straight, 0.25f, {0.75f, 0}},
        // t is not limited to [0, 1].
        {k_straight, 2, {6, 0}},
        {k_straight, -1, {-3, 0}},
        {k_arch, 0.5f, {0.5f, 0.75f}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.curve.point_at(c.t), c.point) << c.t;
        EXPECT_EQ(c.curve.x_at(c.t), c.point.x) << c.t;
        EXPECT_EQ(c.curve.y_at(c.t), c.point.y) << c.t;
    }
}

TEST(CubicBezier, Split)
{
    for (const CubicBezier* curve : {&k_straight, &k_bend, &k_arch}) {
        CubicBezier a;
        CubicBezier b;
        CubicBezier c;
        CubicBezier d;
        curve->split_half(a, b);
        curve->split(0.5f, c, d);
        EXPECT_EQ(a, c);
        EXPECT_EQ(b, d);
        EXPECT_EQ(a.p3, curve->point_at(0.5f));
        EXPECT_EQ(a.p0, curve->p0);
        EXPECT_EQ(b.p3, curve->p3);
    }
    // The parts retrace the curve over [0, t] and [t, 1].
    const float t = 0.3f;
    CubicBezier head;
    CubicBezier tail;
    k_bend.split(t, head, tail);
    for (float u : {0.0f, 0.25f, 0.5f, 1.0f}) {
        EXPECT_TRUE(near(head.point_at(u), k_bend.point_at(u * t))) << u;
        EXPECT_TRUE(near(tail.point_at(u), k_bend.point_at(t + u * (1 - t)))) << u;
    }
    // The halves may land in the curve itself.
    CubicBezier self = k_bend;
    CubicBezier second;
    self.split_half(self, second);
    k_bend.split_half(head, tail);
    EXPECT_EQ(self, head);
    EXPECT_EQ(second, tail);
}

TEST(CubicBezier, Flatness)
{
    EXPECT_TRUE(k_straight.is_flat(0.05f));
    EXPECT_TRUE(k_straight.is_flat(1e-6f));
    // Strict: a straight curve is not flat within no tolerance at all.
    EXPECT_FALSE(k_straight.is_flat(0));
    EXPECT_FALSE(k_bend.is_flat(0.05f));
    EXPECT_TRUE(k_bend.is_flat(10));
}

TEST(CubicBezier, FlattenAndLength)
{
    std::vector<V2> points{{9, 9}};
    k_straight.flatten(points, 0.05f, true);
    EXPECT_EQ(points, (std::vector<V2>{{0, 0}, {3, 0}}));
    EXPECT_EQ(k_straight.length(), 3.0f);

    // Without clearing, the points are added after what is there.
    points = {{9, 9}};
    k_straight.flatten(points, 0.05f, false);
    EXPECT_EQ(points, (std::vector<V2>{{9, 9}, {0, 0}, {3, 0}}));

    for (const CubicBezier* curve : {&k_bend, &k_arch}) {
        std::vector<V2> polyline;
        curve->flatten(polyline, 0.05f, true);
        ASSERT_GT(polyline.size(), 2u);
        EXPECT_EQ(polyline.front(), curve->p0);
        EXPECT_EQ(polyline.back(), curve->p3);
        // The length walks the same flat pieces.
        const float len = curve->length();
        EXPECT_NEAR(len, polyline_length(polyline), 1e-5f);
        EXPECT_GT(len, length(curve->p3 - curve->p0));
        EXPECT_LT(len, length(curve->p1 - curve->p0) + length(curve->p2 - curve->p1) +
                           length(curve->p3 - curve->p2));
        // A finer tolerance gives more points.
        std::vector<V2> finer;
        curve->flatten(finer, 0.001f, true);
        EXPECT_GT(finer.size(), polyline.size());
    }
}

TEST(CubicBezier, WalksEndOnNonFiniteCurves)
{
    // Such a curve never becomes flat; halving it would never end.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    for (const CubicBezier& curve : {CubicBezier({0, 0}, {nan, 1}, {2, 2}, {3, 0}),
                                     CubicBezier({0, 0}, {1, inf}, {2, 2}, {3, 0})}) {
        std::vector<V2> points;
        curve.flatten(points, 0.05f, true);
        EXPECT_EQ(points.size(), 2u);
        EXPECT_EQ(curve.length(), 3.0f);
        EXPECT_EQ(curve.distance(V2(1, 1)), 1.0f);
        float d = 0;
        EXPECT_FLOAT_EQ(curve.nearest(V2(1, 1), d), 1.0f / 3);
    }
}

TEST(CubicBezier, WalksEndOnHugeCurves)
{
    // Flat within 0.05 only after some 40 halvings, or never: the walks stop at 16.
    for (const CubicBezier& curve : {CubicBezier({0, 0}, {1e18f, 1e18f}, {-1e18f, 1e18f}, {1e18f, 0}),
                                     CubicBezier({1e20f, 1e20f}, {1e20f, 1.0000001e20f},
                                                 {1.0000001e20f, 1e20f}, {1e20f, 1e20f})}) {
        std::vector<V2> points;
        curve.flatten(points, 0.05f, true);
        EXPECT_LE(points.size(), 65537u);
        EXPECT_EQ(points.back(), curve.p3);
        const float len = curve.length();
        EXPECT_TRUE(std::isfinite(len));
        EXPECT_GE(len, length(curve.p3 - curve.p0));
        EXPECT_EQ(curve.distance(curve.p0), 0);
        float d = 1;
        const float t = curve.nearest(curve.p0, d);
        EXPECT_TRUE(t >= 0 && t <= 1) << t;
        EXPECT_EQ(d, 0);
    }
}

TEST(CubicBezier, DistanceAndNearest)
{
    struct Case {
        const char* name;
        const CubicBezier& curve;
        V2 point;
        float distance;
        float t;
        // Distances are measured to the chords of pieces flat within 0.05.
        float tolerance;
    };
    const Case cases[] = {
        {"above the straight curve", k_straight, {1.5f, 2}, 2, 0.5f, 0},
        {"before its start", k_straight, {-3, 4}, 5, 0, 0},
        {"past its end", k_straight, {6, -4}, 5, 1, 0},
        {"on the bend", k_bend, k_bend.point_at(0.3f), 0, 0.3f, 0.05f},
        {"above the arch", k_arch, {0.5f, 2}, 1.25f, 0.5f, 0.05f},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(c.curve.distance(c.point), c.distance, c.tolerance + 1e-6f) << c.name;
        float d = -1;
        EXPECT_NEAR(c.curve.nearest(c.point, d), c.t, c.tolerance + 1e-6f) << c.name;
        EXPECT_NEAR(d, c.distance, c.tolerance + 1e-6f) << c.name;
    }
    // Equal distances give the later half's answer: the point below the
    // middle of the arch is as far from both of its feet.
    float d = -1;
    EXPECT_NEAR(k_arch.nearest(V2(0.5f, -10), d), 1, 1e-6f);
}

TEST(CubicBezier, Bounds)
{
    float t[4];
    EXPECT_EQ(k_arch.bounds(t[0], t[1], t[2], t[3]), RectF(0, 0, 1, 0.75f));
    EXPECT_EQ(t[0], 0.0f); // smallest x at the start
    EXPECT_EQ(t[1], 1.0f); // largest x at the end
    EXPECT_EQ(t[2], 0.0f); // smallest y: the start, not the equal end
    EXPECT_EQ(t[3], 0.5f); // largest y at the top of the arch
    EXPECT_EQ(k_arch.bounds(), RectF(0, 0, 1, 0.75f));

    // Reversed ends: the smallest x is at t = 1.
    const CubicBezier back({3, 0}, {2, 1}, {1, 1}, {0, 0});
    back.bounds(t[0], t[1], t[2], t[3]);
    EXPECT_EQ(t[0], 1.0f);
    EXPECT_EQ(t[1], 0.0f);

    // Curves that swing past their ends: the rectangle holds every point,
    // and the reported parameters reach its sides.
    const CubicBezier swings[] = {
        {{0, 0}, {-2, 3}, {4, -3}, {1, 1}},
        {{0, 0}, {5, 5}, {-5, 5}, {0, 0}},
        {{1, 2}, {1, 2}, {1, 2}, {1, 2}},
        k_bend,
    };
    for (const CubicBezier& curve : swings) {
        const RectF r = curve.bounds(t[0], t[1], t[2], t[3]);
        for (int i = 0; i <= 100; ++i) {
            const V2 p = curve.point_at(i / 100.0f);
            EXPECT_GE(p.x, r.x - 1e-5f);
            EXPECT_LE(p.x, r.x + r.width + 1e-5f);
            EXPECT_GE(p.y, r.y - 1e-5f);
            EXPECT_LE(p.y, r.y + r.height + 1e-5f);
        }
        EXPECT_NEAR(curve.x_at(t[0]), r.x, 1e-5f);
        EXPECT_NEAR(curve.x_at(t[1]), r.x + r.width, 1e-5f);
        EXPECT_NEAR(curve.y_at(t[2]), r.y, 1e-5f);
        EXPECT_NEAR(curve.y_at(t[3]), r.y + r.height, 1e-5f);
    }
}

TEST(CubicBezier, SolveX)
{
    float roots[3];
    // No cubic term: taken as the straight line from p0 to p3 in x.
    for (float x : {0.0f, 1.5f, 3.0f, 6.0f}) {
        ASSERT_EQ(k_straight.solve_x(x, roots), 1);
        EXPECT_FLOAT_EQ(roots[0], x / 3);
    }
    const CubicBezier upright({5, 0}, {5, 1}, {5, 2}, {5, 3});
    ASSERT_EQ(upright.solve_x(5, roots), 1);
    EXPECT_EQ(roots[0], 0.0f);
    EXPECT_EQ(upright.solve_x(4, roots), 0);

    struct Case {
        const char* name;
        CubicBezier curve;
        float x;
        int count;
    };
    const Case cases[] = {
        {"three crossings", {{0, 0}, {2, 0}, {-1, 1}, {1, 1}}, 0.5f, 3},
        {"one crossing", {{0, 0}, {1, 0}, {0, 1}, {2, 1}}, 1, 1},
        {"one crossing past the end", {{0, 0}, {1, 0}, {0, 1}, {2, 1}}, 5, 1},
    };
    for (const Case& c : cases) {
        const int count = c.curve.solve_x(c.x, roots);
        ASSERT_EQ(count, c.count) << c.name;
        for (int i = 0; i < count; ++i)
            EXPECT_NEAR(c.curve.x_at(roots[i]), c.x, 1e-4f) << c.name << " root " << roots[i];
    }
    // The three crossings lie symmetric about t = 0.5.
    cases[0].curve.solve_x(0.5f, roots);
    std::sort(roots, roots + 3);
    EXPECT_NEAR(roots[1], 0.5f, 1e-5f);
    EXPECT_NEAR(roots[0] + roots[2], 1, 1e-5f);
}

TEST(CubicBezier, HighestAndLowestYAtX)
{
    // y grows with t: the lowest y is at the first crossing, the highest at the last.
    const CubicBezier zigzag({0, 0}, {2, 0}, {-1, 1}, {1, 1});
    float roots[3];
    zigzag.solve_x(0.5f, roots);
    std::sort(roots, roots + 3);
    float y = 0;
    float t = -1;
    ASSERT_TRUE(zigzag.min_y_at_x(0.5f, y, &t));
    EXPECT_NEAR(t, roots[0], 1e-6f);
    EXPECT_FLOAT_EQ(y, zigzag.y_at(roots[0]));
    ASSERT_TRUE(zigzag.max_y_at_x(0.5f, y));
    EXPECT_FLOAT_EQ(y, zigzag.y_at(roots[2]));
    EXPECT_TRUE(zigzag.min_y_at_x(0.5f, y));

    // Every crossing outside [0, 1]: nothing found.
    EXPECT_FALSE(k_straight.min_y_at_x(6, y, &t));
    EXPECT_FALSE(k_straight.max_y_at_x(-1, y));
    // The ends count.
    const CubicBezier rising({0, 0}, {1, 1}, {2, 3}, {3, 4});
    ASSERT_TRUE(rising.max_y_at_x(3, y));
    EXPECT_EQ(y, 4.0f);
    ASSERT_TRUE(rising.min_y_at_x(0, y));
    EXPECT_EQ(y, 0.0f);
}

} // namespace
} // namespace vek
