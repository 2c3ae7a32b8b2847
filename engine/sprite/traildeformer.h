// A moving sprite drags a tail: a short history of the sprite's world
// transforms, and each vertex drawn with the transform the sprite had some
// time ago, the delay growing with the vertex's distance from the origin.
#pragma once

#include "sprite/spritecontroller.h"

#include <deque>

namespace vek {

class TrailDeformer : public SpriteDeformer {
public:
    // The distance that sets a vertex's delay.
    enum : int { measure_euclidean = 0, measure_x = 1, measure_y = 2 };

    struct Record {
        int time = 0;
        Matrix3 transform;
    };

    TrailDeformer() = default;
    TrailDeformer(const TrailDeformer& other) = default;
    ~TrailDeformer() override;

    void write(BStream& stream) const override;
    void read(BStream& stream) override;
    void update(const SpriteTick& tick) override;
    void start() override;
    void deform(ArtVertex& vertex) override;

    int length() const { return m_length; }
    void set_length(int ms) { m_length = ms; }
    int interval() const { return m_interval; }
    void set_interval(int ms) { m_interval = ms; }
    int measure() const { return m_measure; }
    void set_measure(int measure) { m_measure = measure; }
    const std::deque<Record>& history() const { return m_history; }
    float max_distance() const { return m_max_distance; }

private:
    float distance(const Vector2<float>& p);

    int m_length = 500;
    int m_interval = 10;
    int m_measure = measure_euclidean;
    std::deque<Record> m_history;
    float m_max_distance = 1.0f;
    // An unknown measure is reported once, not for every vertex drawn.
    bool m_measure_reported = false;
};

} // namespace vek
