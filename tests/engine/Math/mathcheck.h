// Approximate comparisons of the math values for tests.
#pragma once

#include "Math/matrix.h"
#include "Math/quaternion.h"
#include "Math/vector2.h"
#include "Math/vector3.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

namespace vek {
namespace testing {

// The check fails at the first element that differs by more than eps, and the message shows that
// index and every pair. Writing the test as !(… <= eps) also makes any NaN fail, since comparisons
// with NaN are false.
inline ::testing::AssertionResult near_all(const float* a, const float* b, int count, float eps)
{
    for (int i = 0; i < count; ++i) {
        if (!(std::fabs(a[i] - b[i]) <= eps)) {
            std::ostringstream out;
            out << "element " << i << ": " << a[i] << " vs " << b[i] << "; all:";
            for (int j = 0; j < count; ++j)
                out << " " << a[j] << "/" << b[j];
            return ::testing::AssertionFailure() << out.str();
        }
    }
    return ::testing::AssertionSuccess();
}

// Each near overload copies components into arrays in a fixed order, compares them with near_all,
// and defaults eps to 1e-5.
inline ::testing::AssertionResult near(const Vector2<float>& a, const Vector2<float>& b, float eps = 1e-5f)
{
    const float x[2] = {a.x, a.y};
    const float y[2] = {b.x, b.y};
    return near_all(x, y, 2, eps);
}

inline ::testing::AssertionResult near(const Vector3& a, const Vector3& b, float eps = 1e-5f)
{
    const float x[3] = {a.x, a.y, a.z};
    const float y[3] = {b.x, b.y, b.z};
    return near_all(x, y, 3, eps);
}

inline ::testing::AssertionResult near(const Vector4& a, const Vector4& b, float eps = 1e-5f)
{
    const float x[4] = {a.x, a.y, a.z, a.w};
    const float y[4] = {b.x, b.y, b.z, b.w};
    return near_all(x, y, 4, eps);
}

inline ::testing::AssertionResult near(const Quaternion& a, const Quaternion& b, float eps = 1e-5f)
{
    const float x[4] = {a.x, a.y, a.z, a.w};
    const float y[4] = {b.x, b.y, b.z, b.w};
    return near_all(x, y, 4, eps);
}

// Row-major flattening sends i to row i / N and column i % N. For example, with N = 3, i = 5 reads
// m[1][2].
template <int N>
::testing::AssertionResult near_matrix(const float (&a)[N][N], const float (&b)[N][N], float eps)
{
    float x[N * N];
    float y[N * N];
    for (int i = 0; i < N * N; ++i) {
        x[i] = a[i / N][i % N];
        y[i] = b[i / N][i % N];
    }
    return near_all(x, y, N * N, eps);
}

inline ::testing::AssertionResult near(const Matrix3& a, const Matrix3& b, float eps = 1e-5f)
{
    return near_matrix(a.m, b.m, eps);
}

inline ::testing::AssertionResult near(const Matrix4& a, const Matrix4& b, float eps = 1e-5f)
{
    return near_matrix(a.m, b.m, eps);
}

// A row vector times the matrix, p·M: how the engine maps points.
inline Vector2<float> map(const Matrix3& m, const Vector2<float>& p)
{
    // The implied third component 1 adds row 2, so translation lives in m[2][0] and m[2][1], and
    // the third column is never read.
    return {p.x * m.m[0][0] + p.y * m.m[1][0] + m.m[2][0], p.x * m.m[0][1] + p.y * m.m[1][1] + m.m[2][1]};
}

// Unlike the 2-D map, w is taken as given instead of assumed to be 1, and out[c] is the input
// dotted with column c.
inline Vector4 map(const Matrix4& m, const Vector4& p)
{
    const float in[4] = {p.x, p.y, p.z, p.w};
    float out[4];
    for (int c = 0; c < 4; ++c)
        out[c] = in[0] * m.m[0][c] + in[1] * m.m[1][c] + in[2] * m.m[2][c] + in[3] * m.m[3][c];
    return {out[0], out[1], out[2], out[3]};
}

// The offsets go in the last row, where map adds them.
inline Matrix3 translate3(float x, float y)
{
    return Matrix3(1, 0, 0, 0, 1, 0, x, y, 1);
}

inline Matrix3 scale3(float x, float y)
{
    return Matrix3(x, 0, 0, 0, y, 0, 0, 0, 1);
}

// The rotation of points by `angle` (from x towards y) with row vectors.
inline Matrix3 rotate3(float angle)
{
    // Row 0 is (c, s), so (1, 0) maps to (cos, sin). For example, at angle π/2, (1, 0) maps to (0,
    // 1).
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    return Matrix3(c, s, 0, -s, c, 0, 0, 0, 1);
}

} // namespace testing
} // namespace vek
