// TGA images.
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
    seeds.add("large", testing::tga_header(16384, 16384) + std::string(64, 'x'));
}

} // namespace fuzz
} // namespace vek
