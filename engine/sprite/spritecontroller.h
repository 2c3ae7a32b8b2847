// The two node kinds that hang below sprites: a controller changes its
// sprite over time, a deformer moves or recolours the world vertices of its
// sprite (and of descendants that let it).
#pragma once

#include "Art/artvertex.h"
#include "sprite/spritebase.h"
#include "Math/matrix.h"
#include "Math/vector2.h"

namespace vek {

class SpriteController : public SpriteBase {
public:
    // A skin value names the controller's class, never a file.
    using SkinClassOnly = SpriteController;

    SpriteController() = default;
    SpriteController(const SpriteController& other) = default;
    ~SpriteController() override;

    void write(BStream& stream) const override;
    void read(BStream& stream) override;
    void read_skin(const SkinPath& path) override;

    bool is_finished() const override;
    // Applies on every update unless momentary.
    void update(const SpriteTick& tick) override;
    // Applies once: a non-momentary controller therefore applies twice on
    // its first tick (start, then update).
    void start() override;
    void stop() override;

    // Writes the value to the owning sprite; kinds read their timer.
    virtual void apply() {}
    // Takes a temporary change back when a fleeting controller stops.
    virtual void undo_fleeting() {}

    bool momentary() const { return m_momentary; }
    void set_momentary(bool momentary) { m_momentary = momentary; }
    bool fleeting() const { return m_fleeting; }
    void set_fleeting(bool fleeting) { m_fleeting = fleeting; }

private:
    bool m_momentary = false;
    bool m_fleeting = false;
};

class SpriteDeformer : public SpriteBase {
public:
    SpriteDeformer() = default;
    SpriteDeformer(const SpriteDeformer& other) = default;
    ~SpriteDeformer() override;

    void write(BStream& stream) const override;
    void read(BStream& stream) override;

    void deform_if_active(ArtVertex& vertex)
    {
        if (is_active(false))
            deform(vertex);
    }
    // The vertex is in world coordinates.
    virtual void deform(ArtVertex&) {}

protected:
    // Geometry, colour and texture coordinates of the owning sprite, so
    // that its vertices are rebuilt and deformed again on the next draw.
    void invalidate_vertices();
};

// A local point mapped by an affine transform (row vector times matrix).
Vector2<float> map_point(const Matrix3& m, const Vector2<float>& p);
// Whether the affine transform has a finite, non-zero determinant.
bool is_invertible(const Matrix3& m);

} // namespace vek
