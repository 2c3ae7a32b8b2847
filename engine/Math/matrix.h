// The 3 x 3 matrix of every 2-D transform and the 4 x 4 matrix of the solids.
// Stored by rows, m[r][c]; points are row vectors multiplied on the left
// (p' = p·M), so a 2-D affine Matrix3 has the translation in row 2 and the
// third column (0, 0, 1), an affine Matrix4 the translation in row 3 and the
// last column (0, 0, 0, 1). The products return the second operand times the
// first: multiply(A, B) = B·A, a point goes through B first, then A.
#pragma once

#include "Math/quaternion.h"
#include "Math/vector3.h"

namespace vek {

class BStream;
class TStream;

struct Matrix3 {
    // The identity unless given.
    float m[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};

    constexpr Matrix3() = default;
    constexpr Matrix3(float m00, float m01, float m02, float m10, float m11, float m12, float m20, float m21,
                      float m22)
        : m{{m00, m01, m02}, {m10, m11, m12}, {m20, m21, m22}}
    {
    }

    // Adjugate over determinant. A zero determinant is not checked: the
    // result holds infinities, so callers guard degenerate transforms.
    Matrix3 inverse() const;
    void invert();

    static Matrix3 multiply(const Matrix3& a, const Matrix3& b);
    // B·A for affine matrices, the third column set to (0, 0, 1).
    static void multiply_affine(const Matrix3& a, const Matrix3& b, Matrix3& out);

    static Matrix3 from_quaternion(const Quaternion& q);
    // Unnormalised.
    Quaternion to_quaternion() const;

    // The x with x·M = p (each column one equation), by Cramer's rule.
    Vector3 solve(const Vector3& p) const;

    bool operator==(const Matrix3& o) const;
    bool operator!=(const Matrix3& o) const { return !(*this == o); }
};

struct Matrix4 {
    static const Matrix4 identity;

    float m[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};

    constexpr Matrix4() = default;
    constexpr Matrix4(float m00, float m01, float m02, float m03, float m10, float m11, float m12, float m13,
                      float m20, float m21, float m22, float m23, float m30, float m31, float m32, float m33)
        : m{{m00, m01, m02, m03}, {m10, m11, m12, m13}, {m20, m21, m22, m23}, {m30, m31, m32, m33}}
    {
    }

    // The rotation by the angles (ax, ay, az), in radians.
    static Matrix4 from_euler(const Vector3& angles);

    static Matrix4 multiply(const Matrix4& a, const Matrix4& b);
    // B·A for affine matrices, the last column set to (0, 0, 0, 1).
    static void multiply_affine(const Matrix4& a, const Matrix4& b, Matrix4& out);

    // The matrix times v as a column: each component a row dotted with v.
    void transform(Vector4& v) const;

    // The upper 3 x 3 block inverted, m03, m13 and m23 copied, the
    // translation moved back through the inverted block.
    void inverse_affine(Matrix4& out) const;
    // The inverse of the upper 3 x 3 block.
    Matrix3 inverse3() const;
    // The upper 3 x 3 block inverted, every other element copied.
    void inverse_rotation(Matrix4& out) const;
    // The general inverse; a singular matrix becomes the identity.
    void invert();

    // Of the upper 3 x 3 block.
    Quaternion to_quaternion() const;
    // Translation and rotation blended separately (Transform3::interpolate).
    static void interpolate(const Matrix4& a, const Matrix4& b, float t, Matrix4& out);
    // Rows: the side, the up and the backward axes, then the eye.
    static Matrix4 look_at(const Vector3& eye, const Vector3& target, const Vector3& up);

    bool operator==(const Matrix4& o) const;
    bool operator!=(const Matrix4& o) const { return !(*this == o); }
};

inline constexpr Matrix4 Matrix4::identity{};

// Text: "(" sixteen numbers by rows separated by single blanks ")"; binary 64 bytes.
void write_matrix4(TStream& stream, const Matrix4& value);
Matrix4 read_matrix4(TStream& stream);
void write_matrix4(BStream& stream, const Matrix4& value);
Matrix4 read_matrix4(BStream& stream);

} // namespace vek
