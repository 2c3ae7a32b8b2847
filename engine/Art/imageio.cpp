#include "Art/imageio.h"

#include "base/stream.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace vek {
namespace imageio {

void read_header(Stream& stream, void* data, int length)
{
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
    return static_cast<std::uint16_t>(bytes[0] | bytes[1] << 8);
}

std::uint32_t read_u32(Stream& stream)
{
    unsigned char bytes[4];
    read_header(stream, bytes, 4);
    return std::uint32_t(bytes[0]) | std::uint32_t(bytes[1]) << 8 | std::uint32_t(bytes[2]) << 16 |
           std::uint32_t(bytes[3]) << 24;
}

bool fits_stream(Stream& stream, unsigned format, long long width, long long height, int levels)
{
    if (width < 1 || width > k_max_side || height < 1 || height > k_max_side)
        return false;
    long long total = 0;
    for (int i = 0; i < levels; ++i) {
        const long long bytes = Bitmap::image_size64(format, width, height);
        if (bytes < 0)
            return false;
        total += bytes;
        width = std::max((width + 1) / 2, 1LL);
        height = std::max((height + 1) / 2, 1LL);
    }
    if (total > INT_MAX)
        return false;
    const int left = stream.bytes_left();
    return left == -1 || (left >= 0 && total <= left);
}

} // namespace imageio
} // namespace vek
