/*
 * Implements the 3 x 3 and 4 x 4 matrix operations: products, inverses, quaternion conversion,
 * blending, the camera basis and the stream forms. Helpers in the unnamed namespaces copy the
 * upper 3 x 3 block into and out of a Matrix4 and flatten the sixteen elements by rows, so
 * Matrix4's inverse, quaternion and stream routines reuse Matrix3's code. The affine products and
 * inverse_affine build the result in a local and assign it last, so the output may be one of the
 * inputs. Only Matrix4::invert checks for a singular matrix, falling back to the identity; the 3 x
 * 3 inverse and solve divide by the determinant unchecked.
 */
#include "Math/matrix.h"

#include "Math/forms.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace vek {

namespace {

// Exact element-by-element comparison with no tolerance: a NaN element makes a matrix unequal even
// to itself, and 0 equals -0.
template <int N>
bool same_elements(const float (&a)[N][N], const float (&b)[N][N])
{
    for (int r = 0; r < N; ++r)
        for (int c = 0; c < N; ++c)
            if (a[r][c] != b[r][c])
                return false;
    return true;
}

// Cofactor expansion along row 0; the identity gives 1 and diag(2, 4, 1) gives 8.
float determinant3(const float (&m)[3][3])
{
    return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) - m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
           m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
}

// The upper 3 x 3 block of a 4 x 4 matrix.
Matrix3 upper_block(const Matrix4& a)
{
    Matrix3 out;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            out.m[r][c] = a.m[r][c];
    return out;
}

// to_quaternion gives a multiple of the unit quaternion, which slerp would
// take for two rotations too far apart to bend between (its dot product
// above 1): it would blend them linearly into the wrong turn.
Quaternion normalized(const Quaternion& q)
{
    // Each component is divided by the four-component length, so (0, 0, 0, 2) becomes (0, 0, 0,
    // 1).
    const float len = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    return {q.x / len, q.y / len, q.z / len, q.w / len};
}

// Only the nine block elements are written, and the last row and column of out keep what they
// held; callers pick an identity start or a copied matrix to decide what stays there.
void set_upper_block(Matrix4& out, const Matrix3& block)
{
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            out.m[r][c] = block.m[r][c];
}

} // namespace

// Each out element is the cofactor of the transposed position over det; for diag(2, 4, 1), det is
// 8 and out[0][0] = 4·1 / 8 = 0.5, out[1][1] = 0.25 and out[2][2] = 1.
Matrix3 Matrix3::inverse() const
{
    const float det = determinant3(m);
    Matrix3 out;
    out.m[0][0] = (m[1][1] * m[2][2] - m[1][2] * m[2][1]) / det;
    out.m[0][1] = (m[0][2] * m[2][1] - m[0][1] * m[2][2]) / det;
    out.m[0][2] = (m[0][1] * m[1][2] - m[0][2] * m[1][1]) / det;
    out.m[1][0] = (m[1][2] * m[2][0] - m[1][0] * m[2][2]) / det;
    out.m[1][1] = (m[0][0] * m[2][2] - m[0][2] * m[2][0]) / det;
    out.m[1][2] = (m[0][2] * m[1][0] - m[0][0] * m[1][2]) / det;
    out.m[2][0] = (m[1][0] * m[2][1] - m[1][1] * m[2][0]) / det;
    out.m[2][1] = (m[0][1] * m[2][0] - m[0][0] * m[2][1]) / det;
    out.m[2][2] = (m[0][0] * m[1][1] - m[0][1] * m[1][0]) / det;
    return out;
}

void Matrix3::invert()
{
    *this = inverse();
}

// out[r][c] is row r of b dotted with column c of a, which is B·A in row-vector order: a point
// goes through b first, then a.
Matrix3 Matrix3::multiply(const Matrix3& a, const Matrix3& b)
{
    Matrix3 out;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            out.m[r][c] = b.m[r][0] * a.m[0][c] + b.m[r][1] * a.m[1][c] + b.m[r][2] * a.m[2][c];
    return out;
}

// Row 2 adds a's translation as if b's third column were (0, 0, 1); with identity blocks, b
// translating by (1, 2) and a by (5, 0) give row 2 = (6, 2, 1).
void Matrix3::multiply_affine(const Matrix3& a, const Matrix3& b, Matrix3& out)
{
    // Built apart: `out` may be one of the operands.
    Matrix3 product;
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 2; ++c) {
            product.m[r][c] = b.m[r][0] * a.m[0][c] + b.m[r][1] * a.m[1][c];
            if (r == 2)
                product.m[r][c] += a.m[2][c];
        }
        product.m[r][2] = r == 2 ? 1.0f : 0.0f;
    }
    out = product;
}

// s = 2 / |q|², so a quaternion of any nonzero length gives the same rotation; (0, 0, 0, 1) and
// (0, 0, 0, 3) both give 1 on the diagonal and 0 elsewhere.
Matrix3 Matrix3::from_quaternion(const Quaternion& q)
{
    const float s = 2 / (q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    return Matrix3(1 - s * (q.y * q.y + q.z * q.z), s * (q.x * q.y - q.w * q.z), s * (q.x * q.z + q.w * q.y),
                   s * (q.x * q.y + q.w * q.z), 1 - s * (q.z * q.z + q.x * q.x), s * (q.y * q.z - q.w * q.x),
                   s * (q.x * q.z - q.w * q.y), s * (q.y * q.z + q.w * q.x), 1 - s * (q.x * q.x + q.y * q.y));
}

Quaternion Matrix3::to_quaternion() const
{
    // For a rotation matrix, each branch returns the unit quaternion times four times its leading
    // component, so the identity gives (0, 0, 0, 4); a positive trace lets w lead.
    const float trace = m[0][0] + m[1][1] + m[2][2];
    if (trace > 0)
        return {m[2][1] - m[1][2], m[0][2] - m[2][0], m[1][0] - m[0][1], trace + 1};
    // With the trace not positive, the largest diagonal element picks whether x, y or z leads,
    // which keeps the leading component away from zero.
    if (m[0][0] > m[1][1] && m[0][0] > m[2][2])
        return {1 + m[0][0] - m[1][1] - m[2][2], m[0][1] + m[1][0], m[0][2] + m[2][0], m[2][1] - m[1][2]};
    if (m[1][1] > m[2][2])
        return {m[0][1] + m[1][0], 1 + m[1][1] - m[0][0] - m[2][2], m[1][2] + m[2][1], m[0][2] - m[2][0]};
    return {m[0][2] + m[2][0], m[1][2] + m[2][1], 1 + m[2][2] - m[0][0] - m[1][1], m[1][0] - m[0][1]};
}

Vector3 Matrix3::solve(const Vector3& p) const
{
    // x·M = p is the transposed system; its determinant is M's, and
    // replacing its column k is replacing M's row k.
    const float det = determinant3(m);
    const float right[3] = {p.x, p.y, p.z};
    float x[3];
    for (int k = 0; k < 3; ++k) {
        float replaced[3][3];
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                replaced[r][c] = r == k ? right[c] : m[r][c];
        // Each unknown is the determinant with row k replaced by p, over M's own; for the identity
        // and p = (3, 4, 5), replacing row 0 gives 3, so the result is (3, 4, 5).
        x[k] = determinant3(replaced) / det;
    }
    return {x[0], x[1], x[2]};
}

bool Matrix3::operator==(const Matrix3& o) const
{
    return same_elements(m, o.m);
}

// All angles zero give the identity; (π/2, 0, 0) gives the rows (1, 0, 0), (0, 0, -1), (0, 1, 0),
// so the row vector (0, 1, 0) maps to (0, 0, -1).
Matrix4 Matrix4::from_euler(const Vector3& angles)
{
    const float cx = std::cos(angles.x);
    const float sx = std::sin(angles.x);
    const float cy = std::cos(angles.y);
    const float sy = std::sin(angles.y);
    const float cz = std::cos(angles.z);
    const float sz = std::sin(angles.z);
    return Matrix4(cy * cz - sx * sy * sz, -cx * sz, sx * cy * sz + sy * cz, 0,
                   sx * sy * cz + cy * sz, cx * cz, sy * sz - sx * cy * cz, 0,
                   -cx * sy, sx, cx * cy, 0,
                   0, 0, 0, 1);
}

// Same order as Matrix3::multiply: b's rows against a's columns, B·A.
Matrix4 Matrix4::multiply(const Matrix4& a, const Matrix4& b)
{
    Matrix4 out;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            out.m[r][c] = b.m[r][0] * a.m[0][c] + b.m[r][1] * a.m[1][c] + b.m[r][2] * a.m[2][c] +
                          b.m[r][3] * a.m[3][c];
    return out;
}

// Row 3 adds a's translation as if b's last column were (0, 0, 0, 1); the upper blocks multiply as
// in multiply.
void Matrix4::multiply_affine(const Matrix4& a, const Matrix4& b, Matrix4& out)
{
    // Built apart: `out` may be one of the operands.
    Matrix4 product;
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 3; ++c) {
            product.m[r][c] = b.m[r][0] * a.m[0][c] + b.m[r][1] * a.m[1][c] + b.m[r][2] * a.m[2][c];
            if (r == 3)
                product.m[r][c] += a.m[3][c];
        }
        product.m[r][3] = r == 3 ? 1.0f : 0.0f;
    }
    out = product;
}

void Matrix4::transform(Vector4& v) const
{
    // The components are copied first because v is both input and result; with v as a column, the
    // translation stored in row 3 only feeds the w result.
    const float in[4] = {v.x, v.y, v.z, v.w};
    float result[4];
    for (int r = 0; r < 4; ++r)
        result[r] = m[r][0] * in[0] + m[r][1] * in[1] + m[r][2] * in[2] + m[r][3] * in[3];
    v = Vector4(result[0], result[1], result[2], result[3]);
}

// Row 3 becomes the negated translation times the inverted block, the inverse under p·M; a pure
// translation (2, 3, 4) with an identity block gives row 3 = (-2, -3, -4, 1).
void Matrix4::inverse_affine(Matrix4& out) const
{
    const Matrix3 inv = inverse3();
    Matrix4 result;
    set_upper_block(result, inv);
    for (int r = 0; r < 3; ++r)
        result.m[r][3] = m[r][3];
    for (int c = 0; c < 3; ++c)
        result.m[3][c] = -(m[3][0] * inv.m[0][c] + m[3][1] * inv.m[1][c] + m[3][2] * inv.m[2][c]);
    result.m[3][3] = 1;
    out = result;
}

Matrix3 Matrix4::inverse3() const
{
    return upper_block(*this).inverse();
}

void Matrix4::inverse_rotation(Matrix4& out) const
{
    // Starts from a copy of this matrix, so unlike inverse_affine the translation row and last
    // column stay unchanged.
    const Matrix3 inv = inverse3();
    out = *this;
    set_upper_block(out, inv);
}

void Matrix4::invert()
{
    // Solves Mᵀ·X = I by elimination with scaled partial pivoting; X's rows
    // are the columns of the inverse.
    float rows[4][8];
    float scale[4];
    // Each work row is a column of m followed by the matching identity row; scale holds the row's
    // largest magnitude so pivots are compared relative to their own row, and an all-zero column
    // makes the matrix singular at once.
    for (int i = 0; i < 4; ++i) {
        scale[i] = 0;
        for (int j = 0; j < 4; ++j) {
            rows[i][j] = m[j][i];
            rows[i][4 + j] = i == j ? 1.0f : 0.0f;
            scale[i] = std::max(scale[i], std::fabs(rows[i][j]));
        }
        if (scale[i] == 0) {
            *this = identity;
            return;
        }
    }
    // The pivot is the row whose element in this column is largest against its row's scale: 0.5
    // with scale 100 (ratio 0.005) wins over 0.001 with scale 1 (ratio 0.001).
    for (int col = 0; col < 4; ++col) {
        int pivot = col;
        float best = std::fabs(rows[col][col]) / scale[col];
        for (int r = col + 1; r < 4; ++r) {
            const float ratio = std::fabs(rows[r][col]) / scale[r];
            if (ratio > best) {
                best = ratio;
                pivot = r;
            }
        }
        // Any zero pivot, not only the last, leaves the system singular;
        // going on would divide zero by zero into every element.
        if (rows[pivot][col] == 0) {
            *this = identity;
            return;
        }
        // The scales move with their rows so later pivot choices still divide by the right row's
        // scale.
        if (pivot != col) {
            std::swap(rows[pivot], rows[col]);
            std::swap(scale[pivot], scale[col]);
        }
        // Forward elimination clears the column below the pivot; j starts at col because earlier
        // columns are already zero in both rows.
        for (int r = col + 1; r < 4; ++r) {
            const float f = rows[r][col] / rows[col][col];
            for (int j = col; j < 8; ++j)
                rows[r][j] -= f * rows[col][j];
        }
    }
    // Back elimination clears each column above its diagonal, from the last column up, leaving the
    // left half diagonal.
    for (int col = 3; col > 0; --col) {
        for (int r = 0; r < col; ++r) {
            const float f = rows[r][col] / rows[col][col];
            for (int j = col; j < 8; ++j)
                rows[r][j] -= f * rows[col][j];
        }
    }
    // Dividing by the diagonal turns the left half into the identity; the right half's row i is
    // column i of the inverse, written back transposed into m.
    for (int i = 0; i < 4; ++i) {
        const float pivot = rows[i][i];
        for (int j = 0; j < 4; ++j)
            m[j][i] = rows[i][4 + j] / pivot;
    }
}

Quaternion Matrix4::to_quaternion() const
{
    return upper_block(*this).to_quaternion();
}

// Translations come from row 3 and rotations from the normalised upper blocks; the result starts
// from the identity, so it is a pure rotation plus translation with last column (0, 0, 0, 1), and
// translations (0, 0, 0) and (4, 0, 0) at t = 0.5 give (2, 0, 0).
void Matrix4::interpolate(const Matrix4& a, const Matrix4& b, float t, Matrix4& out)
{
    const Transform3 from{Vector3(a.m[3][0], a.m[3][1], a.m[3][2]), normalized(a.to_quaternion())};
    const Transform3 to{Vector3(b.m[3][0], b.m[3][1], b.m[3][2]), normalized(b.to_quaternion())};
    Transform3 blend;
    Transform3::interpolate(from, to, t, blend);
    Matrix4 result;
    set_upper_block(result, Matrix3::from_quaternion(blend.rotation));
    result.m[3][0] = blend.translation.x;
    result.m[3][1] = blend.translation.y;
    result.m[3][2] = blend.translation.z;
    out = result;
}

// f points from the eye to the target, s = f × up, u = s × f; eye at the origin, target (0, 0, -1)
// and up (0, 1, 0) give f = (0, 0, -1), s = (1, 0, 0), u = (0, 1, 0), an identity upper block.
Matrix4 Matrix4::look_at(const Vector3& eye, const Vector3& target, const Vector3& up)
{
    const Vector3 f = normalize(target - eye);
    const Vector3 s = normalize(cross(f, up));
    const Vector3 u = normalize(cross(s, f));
    return Matrix4(s.x, s.y, s.z, 0, u.x, u.y, u.z, 0, -f.x, -f.y, -f.z, 0, eye.x, eye.y, eye.z, 1);
}

bool Matrix4::operator==(const Matrix4& o) const
{
    return same_elements(m, o.m);
}

namespace {

// The sixteen elements by rows, as the stream forms list them.
struct Elements {
    float values[16];
};

// Index i maps to m[i / 4][i % 4], so values[6] is m[1][2].
Elements elements_of(const Matrix4& a)
{
    Elements out;
    for (int i = 0; i < 16; ++i)
        out.values[i] = a.m[i / 4][i % 4];
    return out;
}

Matrix4 matrix_of(const Elements& e)
{
    Matrix4 out;
    for (int i = 0; i < 16; ++i)
        out.m[i / 4][i % 4] = e.values[i];
    return out;
}

} // namespace

// Text and binary writers share the row-order flattening, so both list m00, m01 through m33.
void write_matrix4(TStream& stream, const Matrix4& value)
{
    math_forms::write_floats(stream, elements_of(value).values, 16, " ");
}

// Fills the matrix in the same row order the writers use.
Matrix4 read_matrix4(TStream& stream)
{
    Elements e;
    math_forms::read_floats(stream, e.values, 16, false);
    return matrix_of(e);
}

void write_matrix4(BStream& stream, const Matrix4& value)
{
    math_forms::write_floats(stream, elements_of(value).values, 16);
}

Matrix4 read_matrix4(BStream& stream)
{
    Elements e;
    math_forms::read_floats(stream, e.values, 16);
    return matrix_of(e);
}

} // namespace vek
