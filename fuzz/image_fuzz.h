// The image readers: each target reads one file kind by its extension.
//
// Checks beside the sanitizers: an image read is a whole image of a known
// format, and one the engine can write again reads back to the same pixels.
#pragma once

#include "fuzz.h"
#include "res_fuzz.h"

#include "../tests/engine/Art/images.h"

#include "Art/imageio.h"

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

// Whole, and read back by the writers to the same pixels.
inline void check_image(Bitmap& bitmap)
{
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

// The image as the game loads it: a file through the resource service and
// the bitmap loader. Null when it is not read.
inline SharedPtr<Bitmap> load_image_file(const char* extension, const std::string& bytes)
{
    static const ScratchFolder folder("image");
    const std::string name = std::string("input.") + extension;
    folder.put(name, bytes);
    ScratchRes scratch(folder);
    scratch.add_loader<Bitmap>(new BitmapLoader);
    ResDesc desc(type_of<Bitmap>(), ResID(name, 0));
    const SharedPtr<ResRecord> record = scratch.res().load(desc, Res::TRY | Res::NO_KEEP);
    if (!record)
        return nullptr;
    return dynamic_pointer_cast<Bitmap>(record->m_resource);
}

inline void run_image(const char* extension, const std::uint8_t* data, std::size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    if (through_file(size)) {
        if (const SharedPtr<Bitmap> bitmap = load_image_file(extension, bytes))
            check_image(*bitmap);
        return;
    }
    Bitmap bitmap;
    bool ok = false;
    try {
        ok = testing::read_image(bitmap, extension, bytes);
    } catch (const Exception&) {
        return;
    }
    if (ok)
        check_image(bitmap);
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

// Seeds from the engine's writer of this kind, read both ways.
inline void write_image_seeds(Seeds& seeds, const char* extension, const std::vector<unsigned>& formats)
{
    int count = 0;
    for (const auto& bitmap : seed_bitmaps(formats))
        add_both_ways(seeds, std::to_string(count++), testing::write_image(*bitmap, extension), '\0');
}

// The sides a header declares to ask for more memory than its data holds:
// at the readers' limit, past it, and the widest the fields can hold.
inline std::vector<Vector2<int>> large_sides()
{
    const int limit = imageio::k_max_side;
    return {{limit, limit}, {1, limit}, {limit, 1}, {limit + 1, 1}, {65535, 65535}};
}

inline void put_be16(std::string& bytes, std::size_t at, int value)
{
    bytes[at] = static_cast<char>((value >> 8) & 0xff);
    bytes[at + 1] = static_cast<char>(value & 0xff);
}

inline void put_le16(std::string& bytes, std::size_t at, int value)
{
    bytes[at] = static_cast<char>(value & 0xff);
    bytes[at + 1] = static_cast<char>((value >> 8) & 0xff);
}

// One seed for each large size, both ways: the written image of a small
// bitmap with its header's sides set by `declare`.
template <class Declare>
void write_large_seeds(Seeds& seeds, const std::string& small, Declare&& declare)
{
    int count = 0;
    for (const Vector2<int>& sides : large_sides()) {
        std::string bytes = small;
        declare(bytes, sides);
        add_both_ways(seeds, "large_" + std::to_string(count++), bytes, '\0');
    }
}

} // namespace fuzz
} // namespace vek
