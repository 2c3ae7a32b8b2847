// A texture held by OpenGL: made from a decoded bitmap or copied from the
// frame buffer; pixel reads answer from a copy read back once.
#pragma once

#include "Art/texture.h"
#include "Art/textureloader.h"

#include <cstdint>

namespace vek {

class Bitmap;

class GLTexture : public Texture {
public:
    GLTexture() = default;
    ~GLTexture() override;
    GLTexture(const GLTexture&) = delete;
    GLTexture& operator=(const GLTexture&) = delete;

    int native_handle() const override { return static_cast<int>(m_name); }
    void reserved() override;
    std::uint32_t pixel_at_uv(const Vector2<float>& uv) override;
    // Opaque white without a picture; texels outside are clamped into it.
    std::uint32_t pixel_at(const Vector2<int>& texel) override;

    // Binds the texture (made on first use) with one clamped, linear level,
    // sized to the picture with each side rounded up to a power of two.
    void prepare(const Vector2<int>& image_size);
    // The picture at the top-left corner; a format OpenGL is not given is
    // an empty texture and still succeeds. False on an OpenGL error.
    bool upload(const Bitmap& bitmap);
    // A rectangle of the frame buffer in window pixels from the bottom left,
    // turned so that its top row comes first, as in uploaded bitmaps.
    bool copy_from_frame(const RectI& rect);
    void release(bool delete_name);

    unsigned name() const { return m_name; }

private:
    void free_cache();

    unsigned m_name = 0;
    std::uint32_t* m_cache = nullptr;
};

// Textures for the resource service: the image decoded into a bitmap,
// uploaded, and the bitmap dropped.
class GLTextureLoader : public TextureLoader {
public:
    SharedPtr<Resource> create(const ResDesc& desc, const SharedPtr<ResImage>& image) override;
};

// The binding of unit 0's 2-D texture, kept in one process-wide variable
// around transfers so that they leave the artist's texture bound.
void gl_save_binding();
void gl_restore_binding();

} // namespace vek
