/*
 * Implements the space solids: sphere moves and bounds, a two-sided ray–triangle test, the view
 * frustum and sphere streaming. grow and merge slide the centre toward what must be taken in.
 * Frustum::build derives its edge rays from the planes it has just built, and section reads only
 * those rays, so build comes first.
 */
#include "Math/solids.h"

#include "Math/clipmove.h"
#include "Math/forms.h"
#include "base/textio.h"

#include <cmath>

namespace vek {

bool Sphere::clip_move(const Vector3& p, Vector3& v) const
{
    return math_detail::clip_move(centre, radius, p, v);
}

void Sphere::grow(const Vector3& point)
{
    const Vector3 towards = point - centre;
    const float d2 = dot(towards, towards);
    // A point at the centre returns here, so e below is above zero. Example: radius 1 at the
    // origin and point (3,0,0) give e = 3, centre (1,0,0) and radius 2.
    if (radius * radius >= d2)
        return;
    const float e = std::sqrt(d2);
    centre += towards * ((e - radius) / 2 / e);
    radius = (e + radius) / 2;
}

void Sphere::merge(const Sphere& other)
{
    if (other.radius <= 0)
        return;
    const Vector3 towards = other.centre - centre;
    const float l2 = dot(towards, towards);
    const float in_this = radius - other.radius;
    if (other.radius <= radius && in_this * in_this >= l2)
        return;
    // Past both tests the centres differ, so l below is above zero. Example: radius 1 at the
    // origin and radius 1 at (4,0,0) give centre (2,0,0) and radius 3.
    if (radius <= 0 || (radius <= other.radius && in_this * in_this >= l2)) {
        *this = other;
        return;
    }
    const float l = std::sqrt(l2);
    centre += towards * ((l - radius + other.radius) / 2 / l);
    radius = (l + radius + other.radius) / 2;
}

bool Triangle3::intersect_ray(const Vector3& o, const Vector3& d, float& t) const
{
    const Vector3 e1 = b - a;
    const Vector3 e2 = c - a;
    const Vector3 p = cross(d, e2);
    float det = dot(e1, p);
    Vector3 s;
    // Flipping det and s together makes the test two-sided, while u, v and t keep their meaning.
    if (det > 0) {
        s = o - a;
    } else {
        det = -det;
        s = a - o;
    }
    // det is d along the normal times twice the area, so with a unit d a facing triangle of area
    // under 5e-5 is refused.
    if (det < 1e-4f)
        return false;
    const float u = dot(s, p);
    if (u < 0 || u > det)
        return false;
    const Vector3 q = cross(s, e1);
    const float v = dot(d, q);
    if (v < 0 || u + v > det)
        return false;
    // Any sign of t returns true, so a hit behind o gives a negative t.
    t = dot(e2, q) / det;
    return true;
}

namespace {

Vector3 normal_of(const Vector4& plane)
{
    return {plane.x, plane.y, plane.z};
}

// The point on the three planes.
Vector3 meet(const Vector4& p0, const Vector4& p1, const Vector4& p2)
{
    const Vector3 n0 = normal_of(p0);
    const Vector3 n1 = normal_of(p1);
    const Vector3 n2 = normal_of(p2);
    const Matrix3 normals(n0.x, n1.x, n2.x, n0.y, n1.y, n2.y, n0.z, n1.z, n2.z);
    return normals.solve(Vector3(-p0.w, -p1.w, -p2.w));
}

} // namespace

void Frustum::build(const Matrix4& a, const Matrix4& b)
{
    const Matrix4 m = Matrix4::multiply(a, b);
    auto column = [&m](int j) { return Vector4(m.m[0][j], m.m[1][j], m.m[2][j], m.m[3][j]); };
    const Vector4 c3 = column(3);
    // Plane k is c3 + sign·column, in the order -c0, +c0, +c1, -c1, -c2, +c2.
    const int columns[6] = {0, 0, 1, 1, 2, 2};
    const float signs[6] = {-1, 1, 1, -1, -1, 1};
    for (int k = 0; k < 6; ++k) {
        const Vector4 cj = column(columns[k]);
        const float sg = signs[k];
        const Vector4 plane(c3.x + sg * cj.x, c3.y + sg * cj.y, c3.z + sg * cj.z, c3.w + sg * cj.w);
        const float len = length(normal_of(plane));
        // Dividing all four numbers keeps the same plane and makes n·x + w the signed distance of
        // x.
        planes[k] = Vector4(plane.x / len, plane.y / len, plane.z / len, plane.w / len);
    }
    // Each pair joins a column-1 plane with a column-0 plane, giving the four side edges in turn.
    const int pairs[4][2] = {{2, 1}, {2, 0}, {3, 0}, {3, 1}};
    for (int k = 0; k < 4; ++k) {
        const Vector4& first = planes[pairs[k][0]];
        const Vector4& second = planes[pairs[k][1]];
        rays[k].origin = meet(first, second, planes[5]);
        rays[k].direction = meet(first, second, planes[4]) - rays[k].origin;
    }
}

bool Frustum::section(float z, Vector3 (&corners)[4]) const
{
    bool towards_negative = true;
    for (int k = 0; k < 4; ++k) {
        const Ray& ray = rays[k];
        // Example: origin z 1, direction z −2 and z 0 give along 0.5. A direction z of 0 makes
        // along infinite or NaN.
        const float along = (z - ray.origin.z) / ray.direction.z;
        corners[k] = ray.origin + ray.direction * along;
        if (!(ray.direction.z < 0))
            towards_negative = false;
    }
    return towards_negative;
}

void write_sphere(TStream& stream, const Sphere& value)
{
    math_forms::write_round(stream, value.centre, value.radius, write_vector3);
}

Sphere read_sphere(TStream& stream)
{
    Sphere value;
    math_forms::read_round(stream, value.centre, value.radius, read_vector3);
    return value;
}

void write_sphere(BStream& stream, const Sphere& value)
{
    math_forms::write_round(stream, value.centre, value.radius, write_vector3);
}

Sphere read_sphere(BStream& stream)
{
    Sphere value;
    math_forms::read_round(stream, value.centre, value.radius, read_vector3);
    return value;
}

} // namespace vek
