// The textured sprite: its rectangle, or a regular grid of quads over it,
// drawn with a region of a texture and optionally a second texture.
#pragma once

#include "Art/arttypes.h"
#include "sprite/sprite.h"
#include "Art/texture.h"

#include "Math/color.h"
#include "Math/rect.h"
#include "Math/vector2.h"

#include "res/reshandle.h"

#include <string>

namespace vek {

// Property ids.
enum : int {
    SP_TEXTURE = 2000,
    SP_TBEGIN = 2010,
    SP_TSIZE = 2011,
    SP_SEC_TEXTURE = 2100,
    SP_SEC_TBEGIN = 2110,
    SP_SEC_TSIZE = 2111,
    SP_SEC_ALPHA = 2120,
    SP_SEC_BLEND = 2121,
};

// Render state bit: the secondary texture is combined with the secondary
// colour.
constexpr int k_secondary_combine = 1 << 9;
// More quads than this read from data is a broken file.
constexpr int k_max_grid_quads = 65536;

class ImageSprite : public Sprite {
public:
    ImageSprite() = default;
    ImageSprite(const ImageSprite& other) = default;

    void write(BStream& stream) const override;
    void read(BStream& stream) override;
    void read_skin(const SkinPath& path) override;
    void collect_resources(const Collector& collector) override;
    int property(unsigned operation, int id, void* data) override;
    void draw_self(Artist& artist) override;
    bool hit_test(const Vector2<float>& world_point) override;
    void recompute(int mask) override;
    void rebuild_geometry(int& mask) override;
    void on_invalidate(int mask) override;

    const ResHandle<Texture>& texture() const { return m_texture; }
    void set_texture(const ResHandle<Texture>& texture);
    void set_texture_name(const std::string& name);
    const ResHandle<Texture>& secondary_texture() const { return m_secondary_texture; }
    void set_secondary_texture(const ResHandle<Texture>& texture);
    void set_secondary_texture_name(const std::string& name);

    ArtTexturePlacement placement() const { return m_placement; }
    void set_placement(ArtTexturePlacement placement) { change(m_placement, placement); }
    ArtTexturePlacement secondary_placement() const { return m_secondary_placement; }
    void set_secondary_placement(ArtTexturePlacement placement) { change(m_secondary_placement, placement); }
    const Vector2<int>& tbegin() const { return m_tbegin; }
    void set_tbegin(const Vector2<int>& begin) { change(m_tbegin, begin); }
    const Vector2<int>& tsize() const { return m_tsize; }
    const Vector2<int>& secondary_tbegin() const { return m_secondary_tbegin; }
    void set_secondary_tbegin(const Vector2<int>& begin) { change(m_secondary_tbegin, begin); }
    const Vector2<int>& secondary_tsize() const { return m_secondary_tsize; }
    void set_region(ArtTexturePlacement placement, const Vector2<int>& begin, const Vector2<int>& size);
    void set_tile(const Vector2<int>& begin, const Vector2<int>& size) { set_region(placement_tile, begin, size); }
    void set_stretch(const Vector2<int>& begin, const Vector2<int>& size)
    {
        set_region(placement_stretch, begin, size);
    }
    void set_full() { set_region(placement_full, m_tbegin, m_tsize); }
    void set_texel(const Vector2<int>& begin) { set_region(placement_texel, begin, m_tsize); }

    const Color& secondary_color() const { return m_secondary_color; }
    // No part is invalidated: the colour is used when drawing.
    void set_secondary_color(const Color& color);
    const Vector2<int>& grid() const { return m_grid; }
    // A component below 1 counts as 1.
    void set_grid(const Vector2<int>& columns_rows);

    const RectF& uv() const { return m_uv; }
    const RectF& secondary_uv() const { return m_secondary_uv; }

protected:
    // The textures the handles resolve to, loaded on first use; null when
    // they do not resolve.
    Texture* resolved_texture() { return m_texture.get(); }
    Texture* resolved_secondary_texture() { return m_secondary_texture.get(); }

private:
    template <class T>
    void change(T& field, const T& value)
    {
        if (field == value)
            return;
        field = value;
        invalidate(valid_texcoords);
    }
    void set_handle(ResHandle<Texture>& field, const ResHandle<Texture>& value);
    void set_handle_name(ResHandle<Texture>& field, const std::string& name);
    bool uses(ArtTexturePlacement placement);

    ResHandle<Texture> m_texture;
    ArtTexturePlacement m_placement = placement_texel;
    Vector2<int> m_tbegin{0, 0};
    Vector2<int> m_tsize{1, 1};
    ResHandle<Texture> m_secondary_texture;
    ArtTexturePlacement m_secondary_placement = placement_texel;
    Vector2<int> m_secondary_tbegin{0, 0};
    Vector2<int> m_secondary_tsize{1, 1};
    Color m_secondary_color{1, 1, 1, 1};
    Vector2<int> m_grid{1, 1};
    // Zero until a texture resolves, so nothing uninitialised is drawn.
    RectF m_uv{0, 0, 0, 0};
    RectF m_secondary_uv{0, 0, 0, 0};
    // Set while a transform change passes down to the geometry.
    bool m_moving = false;
};

void image_sprite_anchor();

} // namespace vek
