// DDS images: the engine writes none, so the seeds are headers made here
// around patterned pixels, one per format row, with and without levels, and
// headers that declare large sides and many levels over a few pixels.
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
            add_both_ways(seeds, std::to_string(count++),
                          testing::dds_header(size.x, size.y, levels ? 0x20000 : 0, std::uint32_t(levels + 1),
                                              row.pixel) +
                              testing::bytes_of(pixels),
                          '\0');
        }
    }
    const std::string few(64, '\x5a');
    count = 0;
    for (const Vector2<int>& sides : large_sides()) {
        for (const testing::DdsRow& row : {testing::dds_rows()[0], testing::dds_rows()[3]}) {
            add_both_ways(seeds, "large_" + std::to_string(count++),
                          testing::dds_header(sides.x, sides.y, 0x20000, 15, row.pixel) + few, '\0');
        }
    }
    seeds.add("large", testing::dds_header(16384, 16384, 0x20000, 15, testing::dds_rows()[3].pixel) +
                           std::string(64, 'x'));
}

} // namespace fuzz
} // namespace vek
