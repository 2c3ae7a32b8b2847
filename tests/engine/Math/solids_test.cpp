/*
 * Tests of the 3D bounding and collision helpers: growing and merging spheres, clipping a move
 * against a sphere, ray-triangle intersection, and building and cutting a frustum. Each case
 * copies its input, runs the operation and compares with near from mathcheck or EXPECT_FLOAT_EQ.
 */
#include "Math/solids.h"

#include "mathcheck.h"

#include <gtest/gtest.h>

namespace vek {
namespace {

using testing::near;

// A point outside widens the sphere to span from its far side to the point. Unit sphere at the
// origin and point (3, 0, 0) span -1..3, giving centre 1 and radius 2. A radius of 0 spans from
// the centre itself: z 1..5 gives centre z 3 and radius 2.
TEST(Sphere, Grow)
{
    struct Case {
        const char* name;
        Sphere sphere;
        Vector3 point;
        Sphere grown;
    };
    const Case cases[] = {
        {"outside", {{0, 0, 0}, 1}, {3, 0, 0}, {{1, 0, 0}, 2}},
        {"inside", {{0, 0, 0}, 1}, {0.5f, 0.5f, 0}, {{0, 0, 0}, 1}},
        {"on the surface", {{0, 0, 0}, 1}, {0, 0, -1}, {{0, 0, 0}, 1}},
        {"from nothing", {{1, 1, 1}, 0}, {1, 1, 5}, {{1, 1, 3}, 2}},
    };
    for (const Case& c : cases) {
        Sphere s = c.sphere;
        s.grow(c.point);
        EXPECT_TRUE(near(s.centre, c.grown.centre)) << c.name;
        EXPECT_FLOAT_EQ(s.radius, c.grown.radius) << c.name;
    }
}

TEST(Sphere, Merge)
{
    struct Case {
        const char* name;
        Sphere sphere;
        Sphere other;
        Sphere merged;
    };
    const Case cases[] = {
        {"other inside", {{0, 0, 0}, 5}, {{1, 1, 0}, 2}, {{0, 0, 0}, 5}},
        {"other no sphere", {{0, 0, 0}, 1}, {{9, 9, 9}, 0}, {{0, 0, 0}, 1}},
        {"this no sphere", {{9, 9, 9}, 0}, {{1, 2, 3}, 4}, {{1, 2, 3}, 4}},
        {"this inside", {{1, 0, 0}, 1}, {{0, 0, 0}, 3}, {{0, 0, 0}, 3}},
        {"apart", {{0, 0, 0}, 1}, {{4, 0, 0}, 1}, {{2, 0, 0}, 3}},
        {"overlapping", {{0, 0, 0}, 2}, {{0, 2, 0}, 1}, {{0, 0.5f, 0}, 2.5f}},
    };
    for (const Case& c : cases) {
        Sphere s = c.sphere;
        s.merge(c.other);
        EXPECT_TRUE(near(s.centre, c.merged.centre)) << c.name;
        EXPECT_FLOAT_EQ(s.radius, c.merged.radius) << c.name;
    }
}

// The same rules as the circle case: from the origin towards centre y 10 with radius 2, a move of
// 20 stops at 8. A start inside zeroes the move, and a zero move hits only from inside.
TEST(Sphere, ClipMove)
{
    struct Case {
        const char* name;
        Vector3 start;
        Vector3 move;
        bool hits;
        Vector3 clipped;
    };
    const Sphere sphere{{0, 10, 0}, 2};
    const Case cases[] = {
        {"stops at the sphere", {0, 0, 0}, {0, 20, 0}, true, {0, 8, 0}},
        {"ends before", {0, 0, 0}, {0, 5, 0}, false, {0, 5, 0}},
        {"behind", {0, 20, 0}, {0, 5, 0}, false, {0, 5, 0}},
        {"starts inside", {0, 10, 1}, {3, 0, 0}, true, {0, 0, 0}},
        {"no move outside", {0, 0, 0}, {0, 0, 0}, false, {0, 0, 0}},
        {"no move inside", {0, 10, 0}, {0, 0, 0}, true, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        Vector3 move = c.move;
        EXPECT_EQ(sphere.clip_move(c.start, move), c.hits) << c.name;
        EXPECT_TRUE(near(move, c.clipped)) << c.name;
    }
}

// t is measured in lengths of the direction, so (0, 0, -4) from z 1 reaches the plane at 0.25. The
// triangle is hit from either side and on its corner. (0.6, 0.6) lies past the hypotenuse, since
// 0.6 + 0.6 > 1.
TEST(Triangle3, IntersectRay)
{
    const Triangle3 triangle{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    struct Case {
        const char* name;
        Vector3 origin;
        Vector3 direction;
        bool hits;
        float t;
    };
    const Case cases[] = {
        {"from above", {0.2f, 0.2f, 1}, {0, 0, -1}, true, 1},
        {"from below, two-sided", {0.2f, 0.2f, -2}, {0, 0, 1}, true, 2},
        {"longer direction", {0.2f, 0.2f, 1}, {0, 0, -4}, true, 0.25f},
        {"at a corner", {0, 0, 1}, {0, 0, -1}, true, 1},
        {"beside the hypotenuse", {0.6f, 0.6f, 1}, {0, 0, -1}, false, 0},
        {"left of the triangle", {-0.1f, 0.2f, 1}, {0, 0, -1}, false, 0},
        {"parallel", {0.2f, 0.2f, 1}, {1, 0, 0}, false, 0},
        {"oblique", {0, 0, 1}, {0.25f, 0.25f, -1}, true, 1},
    };
    for (const Case& c : cases) {
        // t starts at -1 and is checked only on a hit.
        float t = -1;
        EXPECT_EQ(triangle.intersect_ray(c.origin, c.direction, t), c.hits) << c.name;
        if (c.hits) {
            EXPECT_FLOAT_EQ(t, c.t) << c.name;
        }
    }
}

TEST(Frustum, BuildAndSection)
{
    // The identity bounds the cube from -1 to 1: planes x <= 1, x >= -1,
    // y >= -1, y <= 1, z <= 1, z >= -1, each with a unit normal.
    Frustum f;
    // Each plane is (normal, offset), and a point is inside where normal · point + offset ≥ 0.
    // (-1, 0, 0, 1) gives x ≤ 1.
    f.build(Matrix4::identity, Matrix4::identity);
    const Vector4 planes[6] = {{-1, 0, 0, 1}, {1, 0, 0, 1}, {0, 1, 0, 1},
                               {0, -1, 0, 1}, {0, 0, -1, 1}, {0, 0, 1, 1}};
    for (int k = 0; k < 6; ++k)
        EXPECT_TRUE(near(f.planes[k], planes[k])) << k;
    // The edges run from z = -1 (plane 5) to z = 1 (plane 4).
    const Vector3 corners[4] = {{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1}};
    for (int k = 0; k < 4; ++k) {
        EXPECT_TRUE(near(f.rays[k].origin, corners[k])) << k;
        EXPECT_TRUE(near(f.rays[k].direction, Vector3(0, 0, 2))) << k;
    }
    Vector3 cut[4];
    // The identity case is expected to report false, yet cut[2] is still filled at z 0.5.
    EXPECT_FALSE(f.section(0.5f, cut));
    EXPECT_TRUE(near(cut[2], Vector3(1, 1, 0.5f)));

    // A perspective volume looking down -z, scaled twice as wide by the
    // second operand: the edges widen with the distance and run towards -z.
    const Matrix4 perspective(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, -3, -1, 0, 0, -4, 0);
    const Matrix4 wide(0.5f, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
    // At z -2 the section is twice as wide as tall, (-4, -2) to (4, 2), from the wide scaling.
    f.build(perspective, wide);
    ASSERT_TRUE(f.section(-2, cut));
    EXPECT_TRUE(near(cut[0], Vector3(-4, -2, -2), 1e-4f));
    EXPECT_TRUE(near(cut[2], Vector3(4, 2, -2), 1e-4f));
    // Each plane holds the section's corners it bounds.
    auto side = [](const Vector4& p, const Vector3& v) { return p.x * v.x + p.y * v.y + p.z * v.z + p.w; };
    // cut[0] is the corner where x and y are least, so it lies on planes 1 and 2 (x ≥ and y ≥
    // bounds); cut[2] lies on planes 0 and 3.
    EXPECT_NEAR(side(f.planes[1], cut[0]), 0, 1e-4f);
    EXPECT_NEAR(side(f.planes[2], cut[0]), 0, 1e-4f);
    EXPECT_NEAR(side(f.planes[0], cut[2]), 0, 1e-4f);
    EXPECT_NEAR(side(f.planes[3], cut[2]), 0, 1e-4f);
}

} // namespace
} // namespace vek
