// A texture without a back end for the texture tests: sizes set by hand,
// pixels read from a decoded bitmap, and a loader that makes one of every
// image file the lookup opens.
#pragma once

#include "Art/bitmap.h"
#include "Art/texture.h"
#include "Art/textureloader.h"

#include "base/bstream.h"
#include "res/res.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace vek {
namespace testing {

class FakeTexture : public Texture {
public:
    FakeTexture(Vector2<int> size, Vector2<int> image_size, int handle = 7) : m_handle(handle)
    {
        m_width = size.x;
        m_height = size.y;
        m_image_width = image_size.x;
        m_image_height = image_size.y;
    }

    // A copy of the picture, whose pixels the reads give.
    explicit FakeTexture(const Bitmap& bitmap) : FakeTexture(copy_of(bitmap)) {}
    // The picture itself. Its pixels are converted only when read: the
    // story tests load every picture of the game, and converting them all
    // up front took much of their time in the sanitized build.
    explicit FakeTexture(std::unique_ptr<Bitmap> bitmap) : FakeTexture(bitmap->size(), bitmap->size())
    {
        m_pixels = std::move(bitmap);
    }

    int native_handle() const override { return m_handle; }
    void reserved() override {}
    std::uint32_t pixel_at_uv(const Vector2<float>& uv) override
    {
        return pixel_at({int(uv.x * float(m_width)), int(uv.y * float(m_height))});
    }
    std::uint32_t pixel_at(const Vector2<int>& texel) override
    {
        read_texels.push_back(texel);
        // A texel past a row's end reads on into the next one.
        const std::size_t width = std::size_t(m_width);
        const std::size_t at = std::size_t(texel.y) * width + std::size_t(texel.x);
        if (!m_pixels || at >= width * std::size_t(m_height))
            return 0;
        return m_pixels->get_pixel({int(at % width), int(at / width)}).to_uint();
    }

    std::vector<Vector2<int>> read_texels;

private:
    static std::unique_ptr<Bitmap> copy_of(const Bitmap& bitmap)
    {
        std::unique_ptr<Bitmap> copy(new Bitmap);
        if (copy->create(bitmap.format(), bitmap.size()))
            std::memcpy(copy->data(), bitmap.data(), std::size_t(bitmap.image_bytes()));
        return copy;
    }

    int m_handle;
    // Null for a texture sized by hand: every read gives 0.
    std::unique_ptr<Bitmap> m_pixels;
};

// Decodes the image by the extension of the name it was found under.
class FakeTextureLoader : public TextureLoader {
public:
    SharedPtr<Resource> create(const ResDesc& desc, const SharedPtr<ResImage>& image) override
    {
        created.push_back(desc.m_id.m_name.str());
        if (!image->m_buffer)
            return nullptr;
        std::unique_ptr<Bitmap> bitmap(new Bitmap);
        BStream stream(image->m_buffer.get());
        if (!bitmap->read(desc.m_id.m_name.extension(), stream))
            return nullptr;
        return SharedPtr<Resource>(new FakeTexture(std::move(bitmap)));
    }

    // The names create was given, in order.
    std::vector<std::string> created;
};

} // namespace testing
} // namespace vek
