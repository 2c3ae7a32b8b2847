// A picture the renderer can draw with: a native handle plus the mapping
// from texel positions and placements to texture coordinates.
#pragma once

#include <cstdint>

#include "Art/arttypes.h"
#include "Math/rect.h"
#include "Math/vector2.h"
#include "res/resrecord.h"

#include "base/livecount.h"

namespace vek {

class Texture : public Resource {
public:
    Texture() = default;

    // Textures alive now, kept by the resource service or not.
    static int alive_count();

    // The texture name the back end binds; 0 means none.
    virtual int native_handle() const = 0;
    // Holds a place among the virtual operations; no texture implements it.
    virtual void reserved() = 0;
    // Leaves uv untouched for the projective placement.
    virtual void placement_uv(RectF& uv, const Vector2<float>& size, ArtTexturePlacement placement,
                              const Vector2<int>& tbegin, const Vector2<int>& tsize) const;
    virtual void rect_to_uv(RectF& uv, const RectI& texels) const;
    virtual void point_to_uv(Vector2<float>& uv, const Vector2<float>& texel) const;
    // Pixels are packed like vertex colours: red, green, blue, alpha bytes.
    virtual std::uint32_t pixel_at_uv(const Vector2<float>& uv) = 0;
    virtual std::uint32_t pixel_at(const Vector2<int>& texel) = 0;

    static int handle_of(const Texture* texture) { return texture ? texture->native_handle() : 0; }

    std::uint32_t sample_uv(const Vector2<float>& uv) { return pixel_at_uv(uv); }
    std::uint32_t sample(const Vector2<int>& texel) { return pixel_at(texel); }
    // Per-vertex coordinates for the projective placement: the point scaled
    // from tsize onto the picture, clamped to it.
    void projective_uv(Vector2<float>& uv, const Vector2<float>& point, const Vector2<int>& tbegin,
                       const Vector2<int>& tsize) const;

    int width() const { return m_width; }
    int height() const { return m_height; }
    int image_width() const { return m_image_width; }
    int image_height() const { return m_image_height; }
    // Every texel of the allocation has full alpha, so a draw with the alpha
    // blend and full colour alpha replaces what lies under it.
    bool opaque() const { return m_opaque; }

protected:
    // The allocation, which texture coordinates 0..1 span.
    int m_width = 0;
    int m_height = 0;
    // The picture inside it, placed at texel (0, 0).
    int m_image_width = 0;
    int m_image_height = 0;
    bool m_opaque = false;

private:
    static std::atomic<int> s_alive;
    LiveCount m_alive_count{s_alive};
};

} // namespace vek
