// Deformers that bend a sprite's drawing grid: a lens that magnifies the
// area around the sprite's origin, and a morph that moves chosen grid
// points to stored targets (an editor's warp).
#pragma once

#include "sprite/spritecontroller.h"

#include <vector>

namespace vek {

class LensDeformer : public SpriteDeformer {
public:
    enum : int { SP_LENS_RADIUS = 22000, SP_LENS_WARP = 22001 };

    LensDeformer() = default;
    LensDeformer(const LensDeformer& other) = default;
    ~LensDeformer() override;

    void write(BStream& stream) const override;
    void read(BStream& stream) override;
    void deform(ArtVertex& vertex) override;
    int property(unsigned operation, int id, void* data) override;

    float radius() const { return m_radius; }
    void set_radius(float radius);
    float warp() const { return m_warp; }
    void set_warp(float warp);

private:
    float m_radius = 100.0f;
    float m_warp = 0.5f;
};

class MorphDeformer : public SpriteDeformer {
public:
    enum : int { SP_MORPH_VERTEXES = 21000 };

    // Normalised sprite coordinates: (0, 0) the top-left corner of the
    // sprite's rectangle, (1, 1) the bottom-right.
    struct Point {
        Vector2<float> key;
        Vector2<float> target;
    };

    MorphDeformer() = default;
    MorphDeformer(const MorphDeformer& other) = default;
    ~MorphDeformer() override;

    void write(BStream& stream) const override;
    void read(BStream& stream) override;
    // Without points, collects the sprite's distinct vertex positions as an
    // identity morph.
    void parent_changed() override;
    void deform(ArtVertex& vertex) override;
    int property(unsigned operation, int id, void* data) override;

    const std::vector<Point>& points() const { return m_points; }
    Vector2<float> target_world(int index);
    void set_target_world(int index, const Vector2<float>& world_point);

private:
    // False when the sprite has no area or its world transform cannot be
    // inverted: such a sprite is left as it is.
    bool normalise(const Vector2<float>& world, Vector2<float>& out);
    Vector2<float> denormalise(const Vector2<float>& n);

    std::vector<Point> m_points;
};

} // namespace vek
