// PVR images: the engine writes none, so the seeds are headers made here
// around patterned pixels, one per pixel type, and headers that declare
// large sides and data over a few bytes.
#include "image_fuzz.h"

namespace vek {
namespace fuzz {

void run(const std::uint8_t* data, std::size_t size)
{
    run_image("pvr", data, size);
}

void write_seeds(Seeds& seeds)
{
    const struct {
        std::uint32_t type, alpha;
        unsigned format;
    } types[] = {
        {24, 0, Bitmap::BF_PVRTC2}, {24, 0xff, Bitmap::BF_PVRTC2A}, {25, 0, Bitmap::BF_PVRTC4},
        {25, 0xff, Bitmap::BF_PVRTC4A}, {32, 0, Bitmap::BF_DXT1A}, {34, 0, Bitmap::BF_DXT3}, {36, 0, Bitmap::BF_DXT5},
    };
    int count = 0;
    for (const auto& type : types) {
        Bitmap pixels;
        pixels.create(type.format, {8, 8});
        testing::fill_pattern(pixels);
        add_both_ways(seeds, std::to_string(count++),
                      testing::pvr_header(8, 8, type.type, std::uint32_t(pixels.image_bytes()), type.alpha, 56) +
                          testing::bytes_of(pixels),
                      '\0');
    }
    const std::string few(64, '\x5a');
    count = 0;
    for (const Vector2<int>& sides : large_sides()) {
        for (const auto& type : {types[0], types[6]}) {
            const long long bytes = Bitmap::image_size64(type.format, sides.x, sides.y);
            add_both_ways(seeds, "large_" + std::to_string(count++),
                          testing::pvr_header(sides.x, sides.y, type.type, std::uint32_t(bytes), type.alpha) + few,
                          '\0');
        }
    }
    seeds.add("large", testing::pvr_header(16384, 16384, 25, 16384u * 16384u / 2, 0) + std::string(64, 'x'));
}

} // namespace fuzz
} // namespace vek
