// PVR images: the engine writes none, so the seeds are headers made here
// around patterned pixels, one per pixel type.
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
        seeds.add(std::to_string(count++),
                  testing::pvr_header(8, 8, type.type, std::uint32_t(pixels.image_bytes()), type.alpha, 56) +
                      testing::bytes_of(pixels));
    }
    seeds.add("large", testing::pvr_header(16384, 16384, 25, 16384u * 16384u / 2, 0) + std::string(64, 'x'));
}

} // namespace fuzz
} // namespace vek
