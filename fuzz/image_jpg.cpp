// JPEG images, through libjpeg; seeded too with frame headers that declare
// large sides.
#include "image_fuzz.h"

namespace vek {
namespace fuzz {

namespace {

// Where the sides of the first baseline frame header stand; npos when there
// is none.
std::size_t frame_sides(const std::string& bytes)
{
    const std::size_t marker = bytes.find("\xff\xc0");
    return marker == std::string::npos ? marker : marker + 5;
}

} // namespace

void run(const std::uint8_t* data, std::size_t size)
{
    run_image("jpg", data, size);
}

void write_seeds(Seeds& seeds)
{
    write_image_seeds(seeds, "jpg", {Bitmap::BF_RGB8});
    // Height, then width, big-endian, after the frame header's length and
    // precision.
    write_large_seeds(seeds, testing::write_image(*seed_bitmaps({Bitmap::BF_RGB8})[1], "jpg"),
                      [](std::string& bytes, Vector2<int> sides) {
                          const std::size_t at = frame_sides(bytes);
                          put_be16(bytes, at, sides.y);
                          put_be16(bytes, at + 2, sides.x);
                      });
}

} // namespace fuzz
} // namespace vek
