/*
 * Helpers the image readers share: little-endian header fields read from a Stream, and size checks
 * made before pixel memory is taken. A short read zero-fills the field and raises the stream's
 * error. fits_stream sums the bytes of every level and hands that total, with the stream's
 * remaining count, to size_problem, whose message goes out through fail.
 */
#include "Art/imageio.h"

#include "base/stream.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace vek {
namespace imageio {

void read_header(Stream& stream, void* data, int length)
{
    // A negative result from read counts as nothing read, so the fill below covers the whole
    // field.
    const int got = std::max(stream.read(data, length), 0);
    if (got < length) {
        std::memset(static_cast<char*>(data) + got, 0, static_cast<std::size_t>(length - got));
        stream.error("unexpected end of buffer");
    }
}

std::uint8_t read_u8(Stream& stream)
{
    std::uint8_t value;
    read_header(stream, &value, 1);
    return value;
}

std::uint16_t read_u16(Stream& stream)
{
    unsigned char bytes[2];
    read_header(stream, bytes, 2);
    // Low byte first: bytes 0x34, 0x12 give 0x1234.
    return static_cast<std::uint16_t>(bytes[0] | bytes[1] << 8);
}

std::uint32_t read_u32(Stream& stream)
{
    unsigned char bytes[4];
    read_header(stream, bytes, 4);
    return std::uint32_t(bytes[0]) | std::uint32_t(bytes[1]) << 8 | std::uint32_t(bytes[2]) << 16 |
           std::uint32_t(bytes[3]) << 24;
}

bool fail(Stream& stream, const char* kind, const std::string& why)
{
    stream.error((std::string(kind) + ": " + why).c_str());
    return false;
}

std::string size_problem(long long width, long long height, long long least, int left)
{
    const std::string size = std::to_string(width) + " x " + std::to_string(height);
    if (width < 1 || width > k_max_side || height < 1 || height > k_max_side)
        return "size " + size + " is outside 1 x 1 .. " + std::to_string(k_max_side) + " x " +
               std::to_string(k_max_side);
    // -1 skips the byte check; any other negative count is reported as 0 bytes left.
    if (left != -1 && (left < 0 || least > left))
        return "a " + size + " image needs at least " + std::to_string(least) + " bytes, " +
               std::to_string(std::max(left, 0)) + " are left";
    return std::string();
}

bool fits_stream(Stream& stream, const char* kind, unsigned format, long long width, long long height, int levels)
{
    long long total = 0;
    // Sides out of range leave total at 0, and size_problem then reports the size rather than a
    // byte count.
    if (width >= 1 && width <= k_max_side && height >= 1 && height <= k_max_side) {
        long long w = width;
        long long h = height;
        for (int i = 0; i < levels; ++i) {
            const long long bytes = Bitmap::image_size64(format, w, h);
            if (bytes < 0)
                return false;
            total += bytes;
            // Each level halves a side, rounding up and never going below 1: 5 x 3 becomes 3 x 2,
            // then 2 x 1.
            w = std::max((w + 1) / 2, 1LL);
            h = std::max((h + 1) / 2, 1LL);
        }
    }
    const std::string problem = size_problem(width, height, total, stream.bytes_left());
    return problem.empty() || fail(stream, kind, problem);
}

} // namespace imageio
} // namespace vek
