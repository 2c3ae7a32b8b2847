// PNG images, through libpng.
#include "image_fuzz.h"

namespace vek {
namespace fuzz {

void run(const std::uint8_t* data, std::size_t size)
{
    run_image("png", data, size);
}

void write_seeds(Seeds& seeds)
{
    write_image_seeds(seeds, "png",
                      {Bitmap::BF_L8, Bitmap::BF_BGR8, Bitmap::BF_RGB8, Bitmap::BF_BGRA8, Bitmap::BF_RGBA8});
    // A small picture declaring 16384 x 16384, and one past the side limit.
    const auto bitmaps = seed_bitmaps({Bitmap::BF_RGBA8});
    const std::string small = testing::write_image(*bitmaps.back(), "png");
    seeds.add("large", testing::with_png_size(small, 16384, 16384));
    seeds.add("too large", testing::with_png_size(small, 100000, 100000));
}

} // namespace fuzz
} // namespace vek
