// A texture without a back end for the texture tests: sizes set by hand,
// pixels kept from a decoded bitmap, and a loader that makes one of every
// image file the lookup opens.
#pragma once

#include "Art/bitmap.h"
#include "Art/texture.h"
#include "Art/textureloader.h"

#include "base/bstream.h"
#include "res/res.h"

#include <cstdint>
#include <string>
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

    // The picture's pixels, packed as the pixel reads give them.
    explicit FakeTexture(const Bitmap& bitmap) : FakeTexture(bitmap.size(), bitmap.size())
    {
        for (int y = 0; y < bitmap.size().y; ++y)
            for (int x = 0; x < bitmap.size().x; ++x)
                m_pixels.push_back(bitmap.get_pixel({x, y}).to_uint());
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
        const std::size_t at = std::size_t(texel.y) * std::size_t(m_width) + std::size_t(texel.x);
        return at < m_pixels.size() ? m_pixels[at] : 0;
    }

    std::vector<Vector2<int>> read_texels;

private:
    int m_handle;
    std::vector<std::uint32_t> m_pixels;
};

// Decodes the image by the extension of the name it was found under.
class FakeTextureLoader : public TextureLoader {
public:
    SharedPtr<Resource> create(const ResDesc& desc, const SharedPtr<ResImage>& image) override
    {
        created.push_back(desc.m_id.m_name.str());
        if (!image->m_buffer)
            return nullptr;
        Bitmap bitmap;
        BStream stream(image->m_buffer.get());
        if (!bitmap.read(desc.m_id.m_name.extension(), stream))
            return nullptr;
        return SharedPtr<Resource>(new FakeTexture(bitmap));
    }

    // The names create was given, in order.
    std::vector<std::string> created;
};

} // namespace testing
} // namespace vek
