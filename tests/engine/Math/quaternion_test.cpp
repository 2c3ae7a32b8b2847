#include "Math/quaternion.h"

#include "mathcheck.h"

#include <gtest/gtest.h>

#include <cmath>

namespace vek {
namespace {

using testing::near;

TEST(Quaternion, Slerp)
{
    const float h = std::sqrt(0.5f);
    const Quaternion identity(0, 0, 0, 1);
    const Quaternion quarter_z(0, 0, h, h);
    struct Case {
        const char* name;
        Quaternion q0;
        Quaternion q1;
        float t;
        Quaternion out;
    };
    const Case cases[] = {
        // Equal ends take the linear branch.
        {"itself", identity, identity, 0.3f, identity},
        // The opposite sign is the same rotation: the second weight turns negative.
        {"its negative", identity, {0, 0, 0, -1}, 0.3f, identity},
        {"start", identity, quarter_z, 0, identity},
        {"end", identity, quarter_z, 1, quarter_z},
        {"halfway to a quarter turn", identity, quarter_z, 0.5f,
         {0, 0, std::sin(0.3926991f), std::cos(0.3926991f)}},
        // The shorter arc: a negated end gives the same path.
        {"halfway to a negated quarter turn", identity, {0, 0, -h, -h}, 0.5f,
         {0, 0, std::sin(0.3926991f), std::cos(0.3926991f)}},
        // Not renormalised: the linear branch blends the lengths too.
        {"unequal lengths", identity, {0, 0, 0, 3}, 0.5f, {0, 0, 0, 2}},
    };
    for (const Case& c : cases) {
        Quaternion out(9, 9, 9, 9);
        Quaternion::slerp(c.q0, c.q1, c.t, out);
        EXPECT_TRUE(near(out, c.out)) << c.name;
    }
    // The result may land in an operand.
    Quaternion q = identity;
    Quaternion::slerp(q, quarter_z, 1, q);
    EXPECT_TRUE(near(q, quarter_z));
}

TEST(Transform3, Interpolate)
{
    const float h = std::sqrt(0.5f);
    const Transform3 a{{0, 2, -4}, {0, 0, 0, 1}};
    const Transform3 b{{10, 2, 4}, {0, 0, h, h}};
    Transform3 out;
    Transform3::interpolate(a, b, 0.25f, out);
    EXPECT_TRUE(near(out.translation, Vector3(2.5f, 2, -2)));
    Quaternion rotation;
    Quaternion::slerp(a.rotation, b.rotation, 0.25f, rotation);
    EXPECT_TRUE(near(out.rotation, rotation));
    Transform3 into_a = a;
    Transform3::interpolate(into_a, b, 1, into_a);
    EXPECT_TRUE(near(into_a.translation, b.translation));
    EXPECT_TRUE(near(into_a.rotation, b.rotation));
}

} // namespace
} // namespace vek
