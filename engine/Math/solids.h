// Solids and volumes in space: spheres, triangles and the view frustum.
#pragma once

#include "Math/matrix.h"
#include "Math/vector3.h"

namespace vek {

class BStream;
class TStream;

struct Sphere {
    Vector3 centre;
    float radius = 0;

    // As Circle::clip_move, in space.
    bool clip_move(const Vector3& p, Vector3& v) const;
    // The smallest change that takes the point in: the far side stays put.
    void grow(const Vector3& point);
    // The sphere grows to hold the other; a radius <= 0 is no sphere.
    void merge(const Sphere& other);
};

struct Triangle3 {
    Vector3 a;
    Vector3 b;
    Vector3 c;

    // Two-sided: the distance t along d (in lengths of d) from o to the hit.
    bool intersect_ray(const Vector3& o, const Vector3& d, float& t) const;
};

struct Frustum {
    struct Ray {
        Vector3 origin;
        Vector3 direction;
    };

    // (a, b, c, d) of a·x + b·y + c·z + d = 0, normals of unit length.
    Vector4 planes[6];
    // Along the four side edges, from the plane 5 to the plane 4.
    Ray rays[4];

    // The volume of the product B·A (multiply(A, B)).
    void build(const Matrix4& a, const Matrix4& b);
    // The four edge rays cut where their z is `z`; true when every ray runs
    // towards negative z.
    bool section(float z, Vector3 (&corners)[4]) const;
};

// Text: "((1, 2, 3), 4)"; binary 16 bytes.
void write_sphere(TStream& stream, const Sphere& value);
Sphere read_sphere(TStream& stream);
void write_sphere(BStream& stream, const Sphere& value);
Sphere read_sphere(BStream& stream);

} // namespace vek
