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
}

} // namespace fuzz
} // namespace vek
