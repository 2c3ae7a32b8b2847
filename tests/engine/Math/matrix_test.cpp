#include "Math/matrix.h"

#include "mathcheck.h"

#include <gtest/gtest.h>

#include <cmath>

namespace vek {
namespace {

using testing::map;
using testing::near;
using testing::rotate3;
using testing::scale3;
using testing::translate3;
using V2 = Vector2<float>;

constexpr float k_pi = 3.14159265f;

TEST(Matrix3, ProductsApplyTheSecondOperandFirst)
{
    // multiply(A, B) = B·A: with B = scale 2 and A = translate(10, 0), the
    // point (1, 0) is scaled first, then moved.
    const Matrix3 a = translate3(10, 0);
    const Matrix3 b = scale3(2, 2);
    Matrix3 affine;
    Matrix3::multiply_affine(a, b, affine);
    EXPECT_EQ(map(affine, V2(1, 0)), V2(12, 0));
    EXPECT_EQ(map(Matrix3::multiply(a, b), V2(1, 0)), V2(12, 0));
    // The other order moves first.
    EXPECT_EQ(map(Matrix3::multiply(b, a), V2(1, 0)), V2(22, 0));

    struct Case {
        const char* name;
        Matrix3 a;
        Matrix3 b;
    };
    const Case cases[] = {
        {"rotate after translate", rotate3(0.5f), translate3(3, -2)},
        {"translate after rotate", translate3(3, -2), rotate3(0.5f)},
        {"shear after scale", Matrix3(1, 0.5f, 0, 0.25f, 1, 0, 0, 0, 1), scale3(2, -3)},
        {"two general affine", Matrix3(2, 1, 0, -1, 3, 0, 4, 5, 1), Matrix3(0.5f, 0, 0, 2, 1, 0, -1, 7, 1)},
    };
    const V2 points[] = {{0, 0}, {1, 0}, {0, 1}, {-2.5f, 4}};
    for (const Case& c : cases) {
        Matrix3 out;
        Matrix3::multiply_affine(c.a, c.b, out);
        EXPECT_TRUE(near(out, Matrix3::multiply(c.a, c.b))) << c.name;
        for (const V2& p : points)
            EXPECT_TRUE(near(map(out, p), map(c.a, map(c.b, p)), 1e-4f)) << c.name;
        // The result may land in either operand.
        Matrix3 into_a = c.a;
        Matrix3::multiply_affine(into_a, c.b, into_a);
        EXPECT_EQ(into_a, out) << c.name;
        Matrix3 into_b = c.b;
        Matrix3::multiply_affine(c.a, into_b, into_b);
        EXPECT_EQ(into_b, out) << c.name;
    }
    // The third column is forced to (0, 0, 1).
    Matrix3 projective(1, 0, 5, 0, 1, 6, 0, 0, 7);
    Matrix3::multiply_affine(projective, projective, affine);
    EXPECT_EQ(affine.m[0][2], 0.0f);
    EXPECT_EQ(affine.m[1][2], 0.0f);
    EXPECT_EQ(affine.m[2][2], 1.0f);
}

TEST(Matrix3, Inverse)
{
    const Matrix3 moved = translate3(10, 5).inverse();
    EXPECT_EQ(moved.m[2][0], -10.0f);
    EXPECT_EQ(moved.m[2][1], -5.0f);
    EXPECT_EQ(moved.m[2][2], 1.0f);

    const Matrix3 cases[] = {
        Matrix3::multiply(translate3(4, -1), Matrix3::multiply(rotate3(0.5f), scale3(2, 3))),
        // The window's layout transform: scale and offset.
        Matrix3(1.5f, 0, 0, 0, 1.25f, 0, 64, 32, 1),
        Matrix3(2, -1, 0.5f, 1, 3, -2, 0, 4, 1),
    };
    for (const Matrix3& m : cases) {
        EXPECT_TRUE(near(Matrix3::multiply(m.inverse(), m), Matrix3()));
        EXPECT_TRUE(near(Matrix3::multiply(m, m.inverse()), Matrix3()));
        Matrix3 in_place = m;
        in_place.invert();
        EXPECT_EQ(in_place, m.inverse());
    }
}

TEST(Matrix3, Solve)
{
    const Matrix3 m(2, -1, 0.5f, 1, 3, -2, 0, 4, 1);
    const Vector3 targets[] = {{1, 0, 0}, {0, 0, 0}, {3, -2, 7.5f}};
    for (const Vector3& p : targets) {
        const Vector3 x = m.solve(p);
        // x·M = p: each column of M is one equation.
        const Vector3 back(x.x * m.m[0][0] + x.y * m.m[1][0] + x.z * m.m[2][0],
                           x.x * m.m[0][1] + x.y * m.m[1][1] + x.z * m.m[2][1],
                           x.x * m.m[0][2] + x.y * m.m[1][2] + x.z * m.m[2][2]);
        EXPECT_TRUE(near(back, p, 1e-4f));
    }
    EXPECT_TRUE(near(scale3(2, 4).solve(Vector3(1, 1, 1)), Vector3(0.5f, 0.25f, 1)));
}

TEST(Matrix3, QuaternionsBothWays)
{
    const float h = std::sqrt(0.5f);
    struct Case {
        const char* name;
        Matrix3 m;
        Quaternion q; // the expected unnormalised result of to_quaternion
    };
    // One case for each branch: positive trace, then m00, m11 or m22 largest.
    const Case cases[] = {
        {"quarter turn about z", Matrix3(0, -1, 0, 1, 0, 0, 0, 0, 1), {0, 0, 2, 2}},
        {"half turn about x", Matrix3(1, 0, 0, 0, -1, 0, 0, 0, -1), {4, 0, 0, 0}},
        {"half turn about y", Matrix3(-1, 0, 0, 0, 1, 0, 0, 0, -1), {0, 4, 0, 0}},
        {"half turn about z", Matrix3(-1, 0, 0, 0, -1, 0, 0, 0, 1), {0, 0, 4, 0}},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(near(c.m.to_quaternion(), c.q)) << c.name;
        EXPECT_TRUE(near(Matrix3::from_quaternion(c.q), c.m)) << c.name;
    }
    // A quarter turn about z: the row vector (1, 0, 0) goes to (0, -1, 0).
    EXPECT_TRUE(near(Matrix3::from_quaternion({0, 0, h, h}), cases[0].m));
    // An unnormalised quaternion gives the same rotation.
    const Quaternion q(0.1f, -0.7f, 0.3f, 0.5f);
    const Matrix3 r = Matrix3::from_quaternion(q);
    EXPECT_TRUE(near(Matrix3::from_quaternion({q.x * 3, q.y * 3, q.z * 3, q.w * 3}), r));
    EXPECT_TRUE(near(Matrix3::from_quaternion(r.to_quaternion()), r));
}

TEST(Matrix4, Identity)
{
    EXPECT_EQ(Matrix4::identity, Matrix4());
    EXPECT_EQ(Matrix4::from_euler(Vector3(0, 0, 0)), Matrix4::identity);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(Matrix4::identity.m[r][c], r == c ? 1.0f : 0.0f);
}

// The upper 3 x 3 block.
Matrix3 block(const Matrix4& m)
{
    return Matrix3(m.m[0][0], m.m[0][1], m.m[0][2], m.m[1][0], m.m[1][1], m.m[1][2], m.m[2][0], m.m[2][1],
                   m.m[2][2]);
}

TEST(Matrix4, FromEuler)
{
    // A quarter turn about z maps the row vector (1, 0, 0, 1) to (0, -1, 0, 1).
    const Matrix4 z = Matrix4::from_euler(Vector3(0, 0, k_pi / 2));
    EXPECT_TRUE(near(map(z, Vector4(1, 0, 0, 1)), Vector4(0, -1, 0, 1)));

    // A single angle turns about its axis as the quaternion of that axis does.
    struct Case {
        Vector3 angles;
        Quaternion q;
    };
    const float a = 0.7f;
    const float s = std::sin(a / 2);
    const float c = std::cos(a / 2);
    const Case cases[] = {
        {{a, 0, 0}, {s, 0, 0, c}},
        {{0, a, 0}, {0, s, 0, c}},
        {{0, 0, a}, {0, 0, s, c}},
    };
    for (const Case& k : cases) {
        const Matrix4 m = Matrix4::from_euler(k.angles);
        EXPECT_TRUE(near(block(m), Matrix3::from_quaternion(k.q)));
        EXPECT_TRUE(near(Matrix3::from_quaternion(m.to_quaternion()), block(m)));
    }

    // Any three angles give a rotation: orthonormal rows, nothing else set.
    const Matrix4 m = Matrix4::from_euler(Vector3(0.3f, -1.2f, 2.1f));
    Matrix4 transposed;
    for (int r = 0; r < 4; ++r)
        for (int col = 0; col < 4; ++col)
            transposed.m[r][col] = m.m[col][r];
    EXPECT_TRUE(near(Matrix4::multiply(m, transposed), Matrix4::identity));
}

TEST(Matrix4, ProductsApplyTheSecondOperandFirst)
{
    const Matrix4 move(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 10, 0, 0, 1);
    const Matrix4 scale(2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1);
    EXPECT_EQ(map(Matrix4::multiply(move, scale), Vector4(1, 0, 0, 1)), Vector4(12, 0, 0, 1));
    EXPECT_EQ(map(Matrix4::multiply(scale, move), Vector4(1, 0, 0, 1)), Vector4(22, 0, 0, 1));

    Matrix4 a = Matrix4::from_euler(Vector3(0.3f, -1.2f, 2.1f));
    a.m[3][0] = 4;
    a.m[3][1] = -5;
    a.m[3][2] = 6;
    const Matrix4 b = Matrix4::multiply(Matrix4::from_euler(Vector3(1, 0.5f, 0)), scale);
    Matrix4 out;
    Matrix4::multiply_affine(a, b, out);
    EXPECT_TRUE(near(out, Matrix4::multiply(a, b), 1e-5f));
    const Vector4 p(1, -2, 3, 1);
    EXPECT_TRUE(near(map(out, p), map(a, map(b, p)), 1e-4f));
    Matrix4::multiply_affine(a, b, a);
    EXPECT_EQ(a, out);
}

TEST(Matrix4, TransformTakesAColumn)
{
    // Each component becomes a row dotted with v, unlike the row-vector
    // mapping of points: a quarter turn about z sends (1, 0, 0) to (0, 1, 0),
    // and the translation row reaches only w.
    Matrix4 m = Matrix4::from_euler(Vector3(0, 0, k_pi / 2));
    m.m[3][0] = 5;
    m.m[3][1] = 6;
    m.m[3][2] = 7;
    Vector4 v(1, 0, 0, 1);
    m.transform(v);
    EXPECT_TRUE(near(v, Vector4(0, 1, 0, 6)));
}

Matrix4 affine_sample()
{
    Matrix4 m = Matrix4::multiply(Matrix4::from_euler(Vector3(0.3f, -1.2f, 2.1f)),
                                  Matrix4(2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 0.5f, 0, 0, 0, 0, 1));
    m.m[3][0] = 4;
    m.m[3][1] = -5;
    m.m[3][2] = 6;
    return m;
}

TEST(Matrix4, Invert)
{
    struct Case {
        const char* name;
        Matrix4 m;
    };
    const Case invertible[] = {
        {"identity", Matrix4::identity},
        {"affine", affine_sample()},
        {"needs row swaps", Matrix4(0, 2, 0, 0, 1, 0, 0, 0, 0, 0, 0, 3, 0, 0, 4, 1)},
        {"general", Matrix4(2, -1, 0.5f, 3, 1, 3, -2, 0, 0, 4, 1, -1, 5, 0.25f, 2, 1)},
    };
    for (const Case& c : invertible) {
        Matrix4 inv = c.m;
        inv.invert();
        EXPECT_TRUE(near(Matrix4::multiply(inv, c.m), Matrix4::identity, 1e-5f)) << c.name;
        EXPECT_TRUE(near(Matrix4::multiply(c.m, inv), Matrix4::identity, 1e-5f)) << c.name;
    }
    Matrix4 id = Matrix4::identity;
    id.invert();
    EXPECT_EQ(id, Matrix4::identity);

    // Singular matrices become the identity, whichever pivot turns out zero.
    const Case singular[] = {
        {"zero column", Matrix4(1, 0, 2, 3, 4, 0, 5, 6, 7, 0, 8, 9, 1, 0, 2, 1)},
        {"zero row", Matrix4(1, 2, 3, 4, 0, 0, 0, 0, 5, 6, 7, 8, 9, 1, 2, 3)},
        {"zero", Matrix4(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0)},
        // The last pivot is zero.
        {"dependent columns", Matrix4(1, 0, 0, 1, 0, 1, 0, 1, 0, 0, 1, 1, 1, 1, 1, 3)},
        // A zero pivot before the last: going on would fill the matrix with NaNs.
        {"equal columns", Matrix4(1, 1, 1, 0, 1, 1, 1, 0, 0, 1, 0, 1, 0, 0, 1, 1)},
    };
    for (const Case& c : singular) {
        Matrix4 m = c.m;
        m.invert();
        EXPECT_EQ(m, Matrix4::identity) << c.name;
    }
}

TEST(Matrix4, AffineAndRotationInverses)
{
    const Matrix4 m = affine_sample();
    Matrix4 inv;
    m.inverse_affine(inv);
    Matrix4 general = m;
    general.invert();
    EXPECT_TRUE(near(inv, general, 1e-5f));
    Matrix4 product;
    Matrix4::multiply_affine(m, inv, product);
    EXPECT_TRUE(near(product, Matrix4::identity, 1e-5f));

    EXPECT_TRUE(near(Matrix3::multiply(m.inverse3(), block(m)), Matrix3(), 1e-5f));

    // Only the block is inverted; the translation stays.
    Matrix4 rotation;
    m.inverse_rotation(rotation);
    EXPECT_TRUE(near(block(rotation), m.inverse3()));
    for (int c = 0; c < 4; ++c)
        EXPECT_EQ(rotation.m[3][c], m.m[3][c]);
}

TEST(Matrix4, Interpolate)
{
    const Matrix4 from = Matrix4::identity;
    Matrix4 to = Matrix4::from_euler(Vector3(0, 0, k_pi / 2));
    to.m[3][0] = 10;
    to.m[3][2] = -4;
    Matrix4 out;
    Matrix4::interpolate(from, to, 0.5f, out);
    // Half the way: an eighth of a turn, half the translation.
    const float h = std::sqrt(0.5f);
    EXPECT_TRUE(near(map(out, Vector4(1, 0, 0, 0)), Vector4(h, -h, 0, 0)));
    EXPECT_TRUE(near(map(out, Vector4(0, 0, 0, 1)), Vector4(5, 0, -2, 1)));
    Matrix4::interpolate(from, to, 0, out);
    EXPECT_TRUE(near(out, from));
    Matrix4::interpolate(from, to, 1, out);
    EXPECT_TRUE(near(out, to));
}

TEST(Matrix4, LookAt)
{
    // From (0, 0, 5) towards the origin, y up: the axes stay, the eye is row 3.
    EXPECT_TRUE(near(Matrix4::look_at(Vector3(0, 0, 5), Vector3(0, 0, 0), Vector3(0, 1, 0)),
                     Matrix4(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 5, 1)));
    // Looking along +x: the backward axis (row 2) is -x.
    const Matrix4 m = Matrix4::look_at(Vector3(1, 2, 3), Vector3(4, 2, 3), Vector3(0, 2, 0));
    EXPECT_TRUE(near(m, Matrix4(0, 0, 1, 0, 0, 1, 0, 0, -1, 0, 0, 0, 1, 2, 3, 1)));
}

} // namespace
} // namespace vek
