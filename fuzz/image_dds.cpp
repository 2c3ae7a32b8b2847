// DDS images: the engine writes none, so the seeds are headers made here
// around patterned pixels, one per format row, with and without levels.
#include "image_fuzz.h"

namespace vek {
namespace fuzz {

void run(const std::uint8_t* data, std::size_t size)
{
    run_image("dds", data, size);
}

void write_seeds(Seeds& seeds)
{
    int count = 0;
    for (const testing::DdsRow& row : testing::dds_rows()) {
        for (int levels : {0, 3}) {
            const Vector2<int> size(6, 5);
            Bitmap pixels;
            pixels.create_with_mipmaps(row.format, size, Bitmap::mipmap_table(row.format, size, levels));
            testing::fill_pattern(pixels);
            seeds.add(std::to_string(count++),
                      testing::dds_header(size.x, size.y, levels ? 0x20000 : 0, std::uint32_t(levels + 1), row.pixel) +
                          testing::bytes_of(pixels));
        }
    }
    seeds.add("large", testing::dds_header(16384, 16384, 0x20000, 15, testing::dds_rows()[3].pixel) +
                           std::string(64, 'x'));
}

} // namespace fuzz
} // namespace vek
