/*
 * Implements two sprite deformers that move vertices in world space: a lens that pushes every
 * vertex inside a radius around the sprite's world origin outward, and a morph that moves vertices
 * found at stored keys to their targets. Both write a version, then the base deformer's data, then
 * their own fields, and read them back in the same order. The morph keeps keys and targets in
 * normalised sprite coordinates, converting through the owner's world transform, size and pivot.
 * Every setter calls invalidate_vertices so that deform runs again on the sprite's geometry.
 */
#include "sprite/lensdeformer.h"

#include "sprite/sprite.h"

#include "base/bstream.h"
#include "base/log.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace vek {

namespace {

constexpr int k_lens_version = 0;
constexpr int k_morph_version = 0;
// Compared with a squared distance in normalised units, so a key matches within 0.001, which is
// 0.2 pixels across a 200-pixel-wide sprite.
constexpr float k_match_distance = 1e-6f;
// Key and target, two floats each.
constexpr unsigned k_point_bytes = 16;

// The shared answers of a float property: type, count, name, listing,
// editability. True when the operation was one of them.
bool describe_float_property(unsigned operation, void* data, const char* name, int count)
{
    // Only these four operations are answered; get, set and list stay with the caller, which
    // passes the operation to the base class when this returns false.
    switch (operation) {
    case PropertyOwner::op_type: *static_cast<Type*>(data) = type_of<float>(); return true;
    case PropertyOwner::op_name: *static_cast<std::string*>(data) = name; return true;
    case PropertyOwner::op_count: *static_cast<int*>(data) = count; return true;
    case PropertyOwner::op_attribute: *static_cast<bool*>(data) = true; return true;
    default: return false;
    }
}

} // namespace

// --- Lens.

LensDeformer::~LensDeformer() = default;

void LensDeformer::write(BStream& stream) const
{
    write_version(stream, k_lens_version);
    SpriteDeformer::write(stream);
    stream.write_float(m_radius);
    stream.write_float(m_warp);
}

void LensDeformer::read(BStream& stream)
{
    stream.read_version(k_lens_version, k_lens_version);
    SpriteDeformer::read(stream);
    m_radius = stream.read_float();
    m_warp = stream.read_float();
}

void LensDeformer::set_radius(float radius)
{
    m_radius = radius;
    invalidate_vertices();
}

void LensDeformer::set_warp(float warp)
{
    m_warp = warp;
    invalidate_vertices();
}

void LensDeformer::deform(ArtVertex& vertex)
{
    Sprite* owner = sprite();
    if (!owner)
        return;
    const Matrix3& world = owner->world_transform();
    // The translation row of the world matrix, which is where the sprite's local origin lands in
    // the world.
    const Vector2<float> centre(world.m[2][0], world.m[2][1]);
    const Vector2<float> d = Vector2<float>(vertex.x, vertex.y) - centre;
    // A vertex exactly at the centre is left alone, which also keeps the division by r below from
    // dividing by zero.
    if (d.x == 0 && d.y == 0)
        return;
    const float r = length(d);
    // Also refuses a NaN distance or radius.
    if (!(r <= m_radius))
        return;
    // The new distance is ((1 - k) * warp + k) * radius, so the edge stays put and the centre
    // spreads to warp * radius; with radius 100 and warp 0.5, r = 50 becomes 75 and r = 10 becomes
    // 55.
    const float k = r / m_radius;
    const Vector2<float> moved = centre + d * (((1 - k) * m_warp + k) * m_radius / r);
    vertex.x = moved.x;
    vertex.y = moved.y;
}

int LensDeformer::property(unsigned operation, int id, void* data)
{
    // Listing everything appends this class's ids and then lets the base class append its own.
    if (operation == op_list && id == k_all) {
        auto& ids = *static_cast<std::vector<int>*>(data);
        ids.push_back(SP_LENS_RADIUS);
        ids.push_back(SP_LENS_WARP);
        return SpriteDeformer::property(operation, id, data);
    }
    if (id != SP_LENS_RADIUS && id != SP_LENS_WARP)
        return SpriteDeformer::property(operation, id, data);
    const bool is_radius = id == SP_LENS_RADIUS;
    auto* value = static_cast<float*>(data);
    switch (operation) {
    case op_get: *value = is_radius ? m_radius : m_warp; break;
    case op_set:
        if (is_radius)
            set_radius(*value);
        else
            set_warp(*value);
        break;
    case op_list: static_cast<std::vector<int>*>(data)->push_back(id); break;
    default:
        if (!describe_float_property(operation, data, is_radius ? "Lens Radius" : "Lens Warp", 1))
            return SpriteDeformer::property(operation, id, data);
    }
    return 0;
}

// --- Morph.

MorphDeformer::~MorphDeformer() = default;

void MorphDeformer::write(BStream& stream) const
{
    write_version(stream, k_morph_version);
    SpriteDeformer::write(stream);
    // The count, then four floats per point; read caps its count using k_point_bytes, so both must
    // keep the same layout.
    stream.write_uint(static_cast<unsigned>(m_points.size()));
    for (const Point& point : m_points) {
        stream.write_float(point.key.x);
        stream.write_float(point.key.y);
        stream.write_float(point.target.x);
        stream.write_float(point.target.y);
    }
}

void MorphDeformer::read(BStream& stream)
{
    stream.read_version(k_morph_version, k_morph_version);
    SpriteDeformer::read(stream);
    // A count beyond the data is cut to what the data holds.
    const unsigned count = stream.require_left(stream.read_uint(), k_point_bytes);
    m_points.clear();
    // The count has already been capped to what is left in the stream, so this reserve stays
    // within the size of the data.
    m_points.reserve(count);
    for (unsigned i = 0; i < count; ++i) {
        Point point;
        point.key.x = stream.read_float();
        point.key.y = stream.read_float();
        point.target.x = stream.read_float();
        point.target.y = stream.read_float();
        m_points.push_back(point);
    }
}

bool MorphDeformer::normalise(const Vector2<float>& world, Vector2<float>& out)
{
    Sprite* owner = sprite();
    if (!owner || owner->size().x == 0 || owner->size().y == 0)
        return false;
    const Matrix3& transform = owner->world_transform();
    if (!is_invertible(transform))
        return false;
    const Vector2<float> local = map_point(transform.inverse(), world);
    // Adding the pivot moves the origin to the rectangle's top-left corner: with size (200, 100)
    // and pivot (100, 50), local (0, 0) gives (0.5, 0.5).
    out = Vector2<float>((local.x + owner->pivot().x) / owner->size().x,
                         (local.y + owner->pivot().y) / owner->size().y);
    return true;
}

Vector2<float> MorphDeformer::denormalise(const Vector2<float>& n)
{
    Sprite* owner = sprite();
    if (!owner)
        return n;
    // The inverse of normalise; without an owner the normalised point is returned as it stands.
    const Vector2<float> local(n.x * owner->size().x - owner->pivot().x, n.y * owner->size().y - owner->pivot().y);
    return map_point(owner->world_transform(), local);
}

void MorphDeformer::parent_changed()
{
    SpriteDeformer::parent_changed();
    Sprite* owner = sprite();
    // Only an empty morph is seeded, so points read from a stream or edited earlier are kept when
    // the sprite is reparented.
    if (!m_points.empty() || !owner)
        return;
    std::vector<Vector2<float>> positions;
    for (const SpriteQuads::quad& quad : owner->vertices())
        for (const ArtVertex& vertex : quad)
            positions.emplace_back(vertex.x, vertex.y);
    // Sorting by y, then by x, puts equal positions next to each other, so that unique can drop
    // the corners that neighbouring grid quads share.
    std::sort(positions.begin(), positions.end(), [](const Vector2<float>& a, const Vector2<float>& b) {
        return a.y < b.y || (a.y == b.y && a.x < b.x);
    });
    positions.erase(std::unique(positions.begin(), positions.end()), positions.end());
    for (const Vector2<float>& position : positions) {
        Vector2<float> n;
        if (normalise(position, n))
            m_points.push_back({n, n});
    }
}

void MorphDeformer::deform(ArtVertex& vertex)
{
    if (m_points.empty())
        return;
    Vector2<float> n;
    if (!normalise(Vector2<float>(vertex.x, vertex.y), n))
        return;
    const Point* match = nullptr;
    // The loop does not stop at the first hit, so when several keys lie within range, the last one
    // in the list wins.
    for (const Point& point : m_points) {
        const Vector2<float> d = point.key - n;
        if (d.x * d.x + d.y * d.y <= k_match_distance)
            match = &point;
    }
    if (!match)
        return;
    const Vector2<float> moved = denormalise(match->target);
    vertex.x = moved.x;
    vertex.y = moved.y;
}

Vector2<float> MorphDeformer::target_world(int index)
{
    if (index < 0 || index >= static_cast<int>(m_points.size())) {
        report_assertion("engine/Art/lensdeformer", __LINE__, "Morph point out of range.");
        return {0, 0};
    }
    return denormalise(m_points[index].target);
}

void MorphDeformer::set_target_world(int index, const Vector2<float>& world_point)
{
    if (index < 0 || index >= static_cast<int>(m_points.size())) {
        report_assertion("engine/Art/lensdeformer", __LINE__, "Morph point out of range.");
        return;
    }
    Vector2<float> n;
    if (!normalise(world_point, n))
        return;
    // Kept in normalised form so the target follows the sprite when it later moves or resizes.
    m_points[index].target = n;
    invalidate_vertices();
}

int MorphDeformer::property(unsigned operation, int id, void* data)
{
    if (operation == op_list && id == k_all) {
        static_cast<std::vector<int>*>(data)->push_back(SP_MORPH_VERTEXES);
        return SpriteDeformer::property(operation, id, data);
    }
    if (id != SP_MORPH_VERTEXES)
        return SpriteDeformer::property(operation, id, data);
    auto* values = static_cast<float*>(data);
    switch (operation) {
    // The buffer must hold 2 * N floats, the count reported by op_count, written as x, y pairs of
    // targets.
    case op_get:
        for (const Point& point : m_points) {
            *values++ = point.target.x;
            *values++ = point.target.y;
        }
        break;
    case op_set:
        // Only targets are overwritten; keys stay where they were.
        for (Point& point : m_points) {
            point.target.x = *values++;
            point.target.y = *values++;
        }
        invalidate_vertices();
        break;
    case op_list: static_cast<std::vector<int>*>(data)->push_back(id); break;
    default:
        if (!describe_float_property(operation, data, "Morph Vertexes", 2 * static_cast<int>(m_points.size())))
            return SpriteDeformer::property(operation, id, data);
    }
    return 0;
}

} // namespace vek
