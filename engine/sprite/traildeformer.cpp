/*
 * Records the owner sprite's world transform over time in update, and in deform moves each vertex
 * by an older transform. The delay is the vertex's local distance from the origin, as a share of
 * m_max_distance, times m_length. start clears the history and measures the largest corner
 * distance; until it runs, m_max_distance stays 1.
 */
#include "sprite/traildeformer.h"

#include "sprite/sprite.h"

#include "base/bstream.h"
#include "base/log.h"

#include <algorithm>
#include <cmath>

namespace vek {

namespace {

constexpr int k_trail_version = 1;

} // namespace

TrailDeformer::~TrailDeformer() = default;

void TrailDeformer::write(BStream& stream) const
{
    write_version(stream, k_trail_version);
    SpriteDeformer::write(stream);
    stream.write_int(m_length);
    stream.write_int(m_interval);
    stream.write_int(m_measure);
}

void TrailDeformer::read(BStream& stream)
{
    const int version = stream.read_version(k_trail_version, 0);
    SpriteDeformer::read(stream);
    m_length = stream.read_int();
    m_interval = stream.read_int();
    // Version 0 streams end before the measure, which then falls back to Euclidean. Clearing the
    // flag lets a newly read unknown measure be reported once.
    m_measure = version >= 1 ? stream.read_int() : measure_euclidean;
    m_measure_reported = false;
}

float TrailDeformer::distance(const Vector2<float>& p)
{
    switch (m_measure) {
    case measure_euclidean: return std::sqrt(p.x * p.x + p.y * p.y);
    case measure_x: return std::fabs(p.x);
    case measure_y: return std::fabs(p.y);
    default:
        if (!m_measure_reported) {
            m_measure_reported = true;
            report_assertion("engine/Art/traildeformer", __LINE__, "Unimplemented code reached.");
        }
        return 0;
    }
}

void TrailDeformer::start()
{
    SpriteDeformer::start();
    m_history.clear();
    const Sprite* owner = sprite();
    if (!owner)
        return;
    // Example: a rect at x -10, y -20, 40 wide and 60 high, measured Euclidean, gives corners at
    // about 41.2, 50, 36.1 and 22.4, so the maximum is 50.
    const RectF r = owner->local_rect();
    m_max_distance = distance({r.x, r.y + r.height});
    for (const Vector2<float>& corner :
         {Vector2<float>(r.x + r.width, r.y + r.height), Vector2<float>(r.x + r.width, r.y), Vector2<float>(r.x, r.y)})
        m_max_distance = std::max(m_max_distance, distance(corner));
}

void TrailDeformer::update(const SpriteTick& tick)
{
    SpriteDeformer::update(tick);
    const SpriteTimer* timer = find_timer();
    Sprite* owner = sprite();
    if (!timer || !owner)
        return;
    // In 64 bits: times and intervals come from files and may be anything.
    const long long now = timer->elapsed();
    // A record is added only once the last one is older than the interval; until then the last
    // record follows the sprite. With interval 10 and the last record at 995, now 1000 overwrites
    // it and 1006 appends. With length 500, that append first drops records at 506 or earlier.
    if (m_history.empty() || m_history.back().time < now - m_interval) {
        while (!m_history.empty() && m_history.front().time <= now - m_length)
            m_history.pop_front();
        m_history.push_back({static_cast<int>(now), owner->world_transform()});
    } else {
        m_history.back().transform = owner->world_transform();
    }
    invalidate_vertices();
}

void TrailDeformer::deform(ArtVertex& vertex)
{
    const SpriteTimer* timer = find_timer();
    Sprite* owner = sprite();
    if (!timer || !timer->is_started() || !owner)
        return;
    const Matrix3& world = owner->world_transform();
    if (!is_invertible(world))
        return;
    const Vector2<float> local = map_point(world.inverse(), {vertex.x, vertex.y});
    // A sprite without extent has no distance to scale by: no delay.
    const double share = m_max_distance > 0 ? distance(local) / m_max_distance : 0.0;
    // Example: length 500 and share 0.5 give a delay of 250; at elapsed 1000, t is 750.
    const double delay = std::round(double(m_length) * share);
    if (!std::isfinite(delay))
        return;
    const double t = double(timer->elapsed()) - delay;
    const auto found = std::find_if(m_history.begin(), m_history.end(),
                                    [t](const Record& record) { return record.time >= t; });
    // With an empty history, or no record yet at t, the vertex stays put. When t precedes the
    // first record, that record is used alone.
    if (found == m_history.end())
        return;
    Vector2<float> at = map_point(found->transform, local);
    if (found != m_history.begin()) {
        const Record& before = *(found - 1);
        // Records of one time would divide 0 by 0.
        if (found->time != before.time) {
            const Vector2<float> a = map_point(before.transform, local);
            // Records at 740 and 760 with t 750 give f 0.5, halfway between the two mapped points.
            const float f = static_cast<float>((t - before.time) / (double(found->time) - before.time));
            at = a + (at - a) * f;
        }
    }
    vertex.x = at.x;
    vertex.y = at.y;
}

} // namespace vek
