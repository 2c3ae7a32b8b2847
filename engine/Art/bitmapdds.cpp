// DDS files: DXT-compressed and plain 16-, 24- and 32-bit images with their
// mipmap levels.
#include "Art/bitmap.h"
#include "Art/imageio.h"

#include "base/stream.h"

#include <algorithm>
#include <cstdint>

namespace vek {

namespace {

constexpr std::uint32_t k_magic = 0x20534444;          // "DDS "
constexpr std::uint32_t k_mipmap_count_valid = 0x20000;
constexpr std::uint32_t k_four_cc = 0x4;
constexpr std::uint32_t k_rgb = 0x40;
constexpr std::uint32_t k_alpha = 0x1;
constexpr std::uint32_t k_cube_map = 0x200;
constexpr std::uint32_t k_volume = 0x200000;

constexpr std::uint32_t four_cc(char a, char b, char c, char d)
{
    // The first character goes into the lowest byte.
    return std::uint32_t(std::uint8_t(a)) | std::uint32_t(std::uint8_t(b)) << 8 |
           std::uint32_t(std::uint8_t(c)) << 16 | std::uint32_t(std::uint8_t(d)) << 24;
}

struct FormatRow {
    std::uint32_t flags; // k_four_cc, or k_rgb with or without k_alpha
    std::uint32_t code;
    std::uint32_t bits;
    std::uint32_t red, green, blue, alpha;
    unsigned format;
};

// The first matching row wins.
const FormatRow k_rows[] = {
    {k_four_cc, four_cc('D', 'X', 'T', '1'), 0, 0, 0, 0, 0, Bitmap::BF_DXT1A},
    {k_four_cc, four_cc('D', 'X', 'T', '3'), 0, 0, 0, 0, 0, Bitmap::BF_DXT3},
    {k_four_cc, four_cc('D', 'X', 'T', '5'), 0, 0, 0, 0, 0, Bitmap::BF_DXT5},
    {k_rgb | k_alpha, 0, 32, 0xff0000, 0xff00, 0xff, 0xff000000, Bitmap::BF_BGRA8},
    {k_rgb | k_alpha, 0, 16, 0x7c00, 0x3e0, 0x1f, 0x8000, Bitmap::BF_ARGB1555},
    {k_rgb | k_alpha, 0, 16, 0xf00, 0xf0, 0xf, 0xf000, Bitmap::BF_ARGB4444},
    {k_rgb, 0, 16, 0xf800, 0x7e0, 0x1f, 0, Bitmap::BF_RGB565},
    {k_rgb, 0, 24, 0xff0000, 0xff00, 0xff, 0, Bitmap::BF_BGR8},
};

struct PixelFormat {
    std::uint32_t flags, code, bits, red, green, blue, alpha;
};

// Four-cc rows match on the code alone. A mask row needs a file that uses masks rather than a
// code, the same alpha flag, bit count and colour masks, and the alpha mask too when the row has
// alpha, so a file with the alpha flag never matches a row without it.
unsigned find_format(const PixelFormat& pf)
{
    for (const FormatRow& row : k_rows) {
        if (row.flags == k_four_cc) {
            if ((pf.flags & k_four_cc) && pf.code == row.code)
                return row.format;
            continue;
        }
        if ((pf.flags & k_four_cc) || !(pf.flags & k_rgb))
            continue;
        const bool alpha = (row.flags & k_alpha) != 0;
        if (((pf.flags & k_alpha) != 0) != alpha)
            continue;
        if (pf.bits == row.bits && pf.red == row.red && pf.green == row.green && pf.blue == row.blue &&
            (!alpha || pf.alpha == row.alpha))
            return row.format;
    }
    return Bitmap::BF_NONE;
}

} // namespace

bool Bitmap::read_dds(Stream& stream)
{
    using namespace imageio;
    // Every header field is read before any test, so the stream has passed the whole header
    // whatever the tests decide.
    const std::uint32_t magic = read_u32(stream);
    read_u32(stream); // header size
    const std::uint32_t flags = read_u32(stream);
    const std::uint32_t height = read_u32(stream);
    const std::uint32_t width = read_u32(stream);
    read_u32(stream); // pitch or linear size
    const std::uint32_t depth = read_u32(stream);
    const std::uint32_t mipmap_count = read_u32(stream);
    unsigned char reserved[44];
    stream.read(reserved, sizeof reserved);
    read_u32(stream); // pixel format size
    PixelFormat pf;
    pf.flags = read_u32(stream);
    pf.code = read_u32(stream);
    pf.bits = read_u32(stream);
    pf.red = read_u32(stream);
    pf.green = read_u32(stream);
    pf.blue = read_u32(stream);
    pf.alpha = read_u32(stream);
    read_u32(stream); // caps
    const std::uint32_t caps2 = read_u32(stream);
    unsigned char rest[12];
    stream.read(rest, sizeof rest);

    // Cube maps are refused, and so are volumes with a depth.
    if (magic != k_magic || (caps2 & k_cube_map) || ((caps2 & k_volume) && depth != 0))
        return false;
    const unsigned format = find_format(pf);
    if (format == BF_NONE)
        return false;

    // A count of 0 still means the base image; levels below 1 x 1 do not exist.
    int levels = 1;
    if (flags & k_mipmap_count_valid) {
        int most = 1;
        // most counts the levels down to 1 x 1: a 256 x 64 image has 9, from 256 down to 1.
        for (std::uint32_t side = std::max(width, height); side > 1; side = (side + 1) / 2)
            ++most;
        // Example: a count of 12 on that image is cut to 9, and a count of 0 becomes 1.
        levels = static_cast<int>(std::min<std::uint32_t>(std::max<std::uint32_t>(mipmap_count, 1), most));
    }
    if (!fits_stream(stream, "dds", format, width, height, levels))
        return false;
    const Vector2<int> size(static_cast<int>(width), static_cast<int>(height));
    // levels - 1, because the table holds only the levels after the base image.
    create_with_mipmaps(format, size, mipmap_table(format, size, levels - 1));
    const int bytes = data_size();
    // The base image and all levels are read as one block, in the layout mipmap_table gives, and a
    // short read is handed to fail.
    return stream.read(m_data, bytes) == bytes || fail(stream, "dds", k_short_data);
}

} // namespace vek
