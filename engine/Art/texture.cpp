/*
 * Converts texel positions, rectangles and placements to texture coordinates by dividing by the
 * allocation size, and counts live textures.
 */
#include "Art/texture.h"

#include <algorithm>

namespace vek {

std::atomic<int> Texture::s_alive{0};

int Texture::alive_count()
{
    return s_alive;
}

void Texture::placement_uv(RectF& uv, const Vector2<float>& size, ArtTexturePlacement placement,
                           const Vector2<int>& tbegin, const Vector2<int>& tsize) const
{
    const float w = float(m_width);
    const float h = float(m_height);
    switch (placement) {
    case placement_texel:
        // Example: in a 256 x 256 allocation, tbegin (32, 0) and size (16, 16) give (0.125, 0,
        // 0.0625, 0.0625).
        uv = RectF(tbegin.x / w, tbegin.y / h, size.x / w, size.y / h);
        break;
    case placement_full:
        // A 200 x 100 picture in a 256 x 128 allocation spans (0, 0, 0.78125, 0.78125), leaving
        // the padding out.
        uv = RectF(0, 0, m_image_width / w, m_image_height / h);
        break;
    case placement_stretch:
        uv = RectF(tbegin.x / w, tbegin.y / h, tsize.x / w, tsize.y / h);
        break;
    case placement_tile:
        // The extent counts repeats: a size of 100 over a tsize of 25 gives 4.
        uv = RectF(tbegin.x / w, tbegin.y / h, size.x / float(tsize.x), size.y / float(tsize.y));
        break;
    case placement_projective:
        break;
    }
}

void Texture::rect_to_uv(RectF& uv, const RectI& texels) const
{
    const float w = float(m_width);
    const float h = float(m_height);
    uv = RectF(texels.x / w, texels.y / h, texels.width / w, texels.height / h);
}

void Texture::point_to_uv(Vector2<float>& uv, const Vector2<float>& texel) const
{
    uv = Vector2<float>(texel.x / float(m_width), texel.y / float(m_height));
}

void Texture::projective_uv(Vector2<float>& uv, const Vector2<float>& point, const Vector2<int>& tbegin,
                            const Vector2<int>& tsize) const
{
    // Example: tsize 32 on a 64-texel picture with tbegin 0 maps point 10 to texel 20 before
    // clamping.
    Vector2<float> t(tbegin.x + point.x * float(m_image_width) / float(tsize.x),
                     tbegin.y + point.y * float(m_image_height) / float(tsize.y));
    t.x = std::clamp(t.x, 0.0f, float(m_image_width));
    t.y = std::clamp(t.y, 0.0f, float(m_image_height));
    point_to_uv(uv, t);
}

} // namespace vek
