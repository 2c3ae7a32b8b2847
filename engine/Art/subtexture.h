// A rectangle of an atlas page used as a texture of its own: everything is
// forwarded to the page with the rectangle's offset, so a piece draws and
// hit-tests like a texture of its own.
#pragma once

#include "Art/texture.h"
#include "res/reshandle.h"

namespace vek {

class SubTexture : public Texture {
public:
    SubTexture() = default;

    // Both sizes become the rectangle's size.
    void set(const ResHandle<Texture>& texture, const RectI& rect);

    const ResHandle<Texture>& texture() const { return m_texture; }
    const RectI& rect() const { return m_rect; }

    // 0 without a page.
    int native_handle() const override;
    void reserved() override;
    // Nothing is written without a page. A tiled piece is drawn once,
    // stretched: its neighbours on the page must not repeat.
    void placement_uv(RectF& uv, const Vector2<float>& size, ArtTexturePlacement placement,
                      const Vector2<int>& tbegin, const Vector2<int>& tsize) const override;
    void rect_to_uv(RectF& uv, const RectI& texels) const override;
    void point_to_uv(Vector2<float>& uv, const Vector2<float>& texel) const override;
    // A piece's coordinates are already page coordinates. Opaque white
    // without a page.
    std::uint32_t pixel_at_uv(const Vector2<float>& uv) override;
    std::uint32_t pixel_at(const Vector2<int>& texel) override;

private:
    // The page, loaded on first use; null when it cannot be had.
    Texture* page() const { return m_texture.get(); }
    Vector2<int> offset() const { return {m_rect.x, m_rect.y}; }

    mutable ResHandle<Texture> m_texture;
    RectI m_rect{0, 0, 1, 1};
};

} // namespace vek
