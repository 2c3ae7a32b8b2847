// PNG images, through libpng; seeded too with header chunks that declare
// large sides.
#include "image_fuzz.h"

#include <cstdint>

namespace vek {
namespace fuzz {

namespace {

// The chunks' check sum (CRC-32 of the type and the data).
std::uint32_t chunk_crc(const std::string& bytes, std::size_t from, std::size_t length)
{
    std::uint32_t crc = 0xffffffffu;
    for (std::size_t i = from; i < from + length; ++i) {
        crc ^= static_cast<unsigned char>(bytes[i]);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

void put_be32(std::string& bytes, std::size_t at, std::uint32_t value)
{
    put_be16(bytes, at, static_cast<int>(value >> 16));
    put_be16(bytes, at + 2, static_cast<int>(value & 0xffff));
}

} // namespace

void run(const std::uint8_t* data, std::size_t size)
{
    run_image("png", data, size);
}

void write_seeds(Seeds& seeds)
{
    write_image_seeds(seeds, "png",
                      {Bitmap::BF_L8, Bitmap::BF_BGR8, Bitmap::BF_RGB8, Bitmap::BF_BGRA8, Bitmap::BF_RGBA8});
    // The header chunk follows the 8-byte signature: length, "IHDR", width
    // and height, then its check sum, which must match for libpng to go on.
    write_large_seeds(seeds, testing::write_image(*seed_bitmaps({Bitmap::BF_RGBA8})[1], "png"),
                      [](std::string& bytes, Vector2<int> sides) {
                          put_be32(bytes, 16, static_cast<std::uint32_t>(sides.x));
                          put_be32(bytes, 20, static_cast<std::uint32_t>(sides.y));
                          put_be32(bytes, 29, chunk_crc(bytes, 12, 17));
                      });
}

} // namespace fuzz
} // namespace vek
