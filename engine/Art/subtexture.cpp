/*
 * Forwards each texture query to the atlas page held by handle, shifting texel positions by the
 * rectangle's corner. Without a page, uv outputs are left untouched and pixel reads give opaque
 * white.
 */
#include "Art/subtexture.h"

#include "base/log.h"

namespace vek {

namespace {

// All four bytes are 255: white with full alpha.
const std::uint32_t k_opaque_white_pixel = 0xFFFFFFFFu;

} // namespace

void SubTexture::set(const ResHandle<Texture>& texture, const RectI& rect)
{
    m_texture = texture;
    m_rect = rect;
    // The allocation and picture sizes are equal, so the piece's own size is the rectangle's size.
    m_width = m_image_width = rect.width;
    m_height = m_image_height = rect.height;
}

int SubTexture::native_handle() const
{
    return handle_of(page());
}

void SubTexture::reserved()
{
    // Reaching here reports an assertion tagged with this file and line.
    report_assertion("engine/Art/subtexture", __LINE__, "Unimplemented code reached.");
}

void SubTexture::placement_uv(RectF& uv, const Vector2<float>& size, ArtTexturePlacement placement,
                              const Vector2<int>& tbegin, const Vector2<int>& tsize) const
{
    const Texture* atlas = page();
    if (!atlas)
        return;
    switch (placement) {
    case placement_texel:
        atlas->placement_uv(uv, size, placement_texel, tbegin + offset(), Vector2<int>(1, 1));
        break;
    case placement_full:
    case placement_tile:
        atlas->rect_to_uv(uv, m_rect);
        break;
    case placement_stretch:
        // Stretch keeps the caller's tsize and moves tbegin onto the page by the rectangle's
        // corner.
        atlas->placement_uv(uv, size, placement_stretch, tbegin + offset(), tsize);
        break;
    case placement_projective:
        break;
    }
}

void SubTexture::rect_to_uv(RectF& uv, const RectI& texels) const
{
    if (const Texture* atlas = page())
        atlas->rect_to_uv(uv, RectI(texels.x + m_rect.x, texels.y + m_rect.y, texels.width, texels.height));
}

void SubTexture::point_to_uv(Vector2<float>& uv, const Vector2<float>& texel) const
{
    if (const Texture* atlas = page())
        atlas->point_to_uv(uv, Vector2<float>(texel.x + float(m_rect.x), texel.y + float(m_rect.y)));
}

std::uint32_t SubTexture::pixel_at_uv(const Vector2<float>& uv)
{
    Texture* atlas = page();
    return atlas ? atlas->pixel_at_uv(uv) : k_opaque_white_pixel;
}

std::uint32_t SubTexture::pixel_at(const Vector2<int>& texel)
{
    Texture* atlas = page();
    return atlas ? atlas->pixel_at(texel + offset()) : k_opaque_white_pixel;
}

} // namespace vek
