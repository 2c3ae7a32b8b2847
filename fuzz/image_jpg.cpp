// JPEG images, through libjpeg.
#include "image_fuzz.h"

namespace vek {
namespace fuzz {

void run(const std::uint8_t* data, std::size_t size)
{
    run_image("jpg", data, size);
}

void write_seeds(Seeds& seeds)
{
    write_image_seeds(seeds, "jpg", {Bitmap::BF_RGB8});
    // A small picture declaring 16384 x 16384: refused by the bytes left.
    const auto bitmaps = seed_bitmaps({Bitmap::BF_RGB8});
    seeds.add("large", testing::with_jpg_size(testing::write_image(*bitmaps.back(), "jpg"), 16384, 16384));
}

} // namespace fuzz
} // namespace vek
