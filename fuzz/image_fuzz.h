// The image readers: each target reads one file kind by its extension.
//
// Checks beside the sanitizers: an image read is a whole image of a known
// format, and one the engine can write again reads back to the same pixels.
#pragma once

#include "fuzz.h"

#include "../tests/engine/Art/images.h"

#include <memory>
#include <string>
#include <vector>

namespace vek {
namespace fuzz {

// The writers keep the base image only.
inline std::string base_image(const Bitmap& bitmap)
{
    return std::string(reinterpret_cast<const char*>(bitmap.data()), static_cast<std::size_t>(bitmap.image_bytes()));
}

inline void run_image(const char* extension, const std::uint8_t* data, std::size_t size)
{
    Bitmap bitmap;
    bool ok = false;
    try {
        ok = testing::read_image(bitmap, extension, std::string(reinterpret_cast<const char*>(data), size));
    } catch (const Exception&) {
        return;
    }
    if (!ok)
        return;
    VEK_FUZZ_CHECK(bitmap.size().x >= 1 && bitmap.size().y >= 1);
    VEK_FUZZ_CHECK(bitmap.image_bytes() == Bitmap::image_size(bitmap.format(), bitmap.size()));
    for (const char* writer : {"tga", "png"}) {
        const std::string bytes = testing::write_image(bitmap, writer);
        if (bytes.empty())
            continue;
        expect_no_error("a written image reads back", [&] {
            Bitmap again;
            VEK_FUZZ_CHECK(testing::read_image(again, writer, bytes));
            Bitmap same;
            same.convert_from(bitmap, again.format(), 0);
            VEK_FUZZ_CHECK(base_image(again) == base_image(same));
        });
    }
}

// Small images of every byte format, patterned.
inline std::vector<std::unique_ptr<Bitmap>> seed_bitmaps(const std::vector<unsigned>& formats)
{
    std::vector<std::unique_ptr<Bitmap>> bitmaps;
    const Vector2<int> sizes[] = {{1, 1}, {5, 3}, {16, 9}};
    for (unsigned format : formats) {
        for (const Vector2<int>& size : sizes) {
            auto bitmap = std::make_unique<Bitmap>();
            bitmap->create(format, size);
            testing::fill_pattern(*bitmap);
            bitmaps.push_back(std::move(bitmap));
        }
    }
    return bitmaps;
}

// Seeds from the engine's writer of this kind.
inline void write_image_seeds(Seeds& seeds, const char* extension, const std::vector<unsigned>& formats)
{
    int count = 0;
    for (const auto& bitmap : seed_bitmaps(formats))
        seeds.add(std::to_string(count++), testing::write_image(*bitmap, extension));
}

} // namespace fuzz
} // namespace vek
