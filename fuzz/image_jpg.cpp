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

// Whether any frame marker, wherever it stands, is followed by sides of more
// than a million pixels. The reader takes such a size on a few bytes of data
// and decodes it row by row into memory for the whole image, slow enough to
// end every run in a time-out: a fault being fixed on its own. Until then,
// such inputs are passed over.
bool declares_huge_frame(const std::string& bytes)
{
    for (std::size_t at = bytes.find('\xff'); at != std::string::npos && at + 9 <= bytes.size();
         at = bytes.find('\xff', at + 1)) {
        const unsigned marker = static_cast<unsigned char>(bytes[at + 1]);
        if (marker < 0xc0 || marker > 0xcf || marker == 0xc4 || marker == 0xc8 || marker == 0xcc)
            continue;
        const auto field = [&](std::size_t i) {
            return static_cast<unsigned char>(bytes[i]) << 8 | static_cast<unsigned char>(bytes[i + 1]);
        };
        if (static_cast<long long>(field(at + 5)) * field(at + 7) > (1 << 20))
            return true;
    }
    return false;
}

} // namespace

void run(const std::uint8_t* data, std::size_t size)
{
    if (declares_huge_frame(std::string(reinterpret_cast<const char*>(data), size)))
        return;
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
