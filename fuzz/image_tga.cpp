// TGA images; seeded too with headers that declare large sides.
#include "image_fuzz.h"

namespace vek {
namespace fuzz {

void run(const std::uint8_t* data, std::size_t size)
{
    run_image("tga", data, size);
}

void write_seeds(Seeds& seeds)
{
    write_image_seeds(seeds, "tga", {Bitmap::BF_L8, Bitmap::BF_BGR8, Bitmap::BF_BGRA8});
    // The sides are two little-endian fields from byte 12 of the header.
    write_large_seeds(seeds, testing::write_image(*seed_bitmaps({Bitmap::BF_BGRA8})[1], "tga"),
                      [](std::string& bytes, Vector2<int> sides) {
                          put_le16(bytes, 12, sides.x);
                          put_le16(bytes, 14, sides.y);
                      });
}

} // namespace fuzz
} // namespace vek
