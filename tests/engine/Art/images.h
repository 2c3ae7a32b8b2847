// Images made in code for the bitmap tests and the image fuzz target: a
// patterned bitmap, the headers of the formats the engine only reads, and
// reading or writing through a stream over memory.
#pragma once

#include "Art/bitmap.h"

#include "base/bstream.h"
#include "base/membuffer.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vek {
namespace testing {

// Every byte differs from its neighbours, so a misplaced row, column or
// channel shows.
inline void fill_pattern(Bitmap& bitmap)
{
    const int bytes = bitmap.data_size();
    for (int i = 0; i < bytes; ++i)
        bitmap.data()[i] = static_cast<unsigned char>(i * 37 + 11);
}

inline void put32(std::string& out, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out += static_cast<char>(value >> (8 * i));
}

// A DDS header: `pixel` holds flags, code, bit count and the four masks.
struct DdsPixel {
    std::uint32_t flags, code, bits, red, green, blue, alpha;
};

inline DdsPixel dds_code(const char* four)
{
    return {0x4, std::uint32_t(std::uint8_t(four[0])) | std::uint32_t(std::uint8_t(four[1])) << 8 |
                     std::uint32_t(std::uint8_t(four[2])) << 16 | std::uint32_t(std::uint8_t(four[3])) << 24,
            0, 0, 0, 0, 0};
}

struct DdsRow {
    DdsPixel pixel;
    unsigned format;
};

// One pixel format for every format a DDS file can hold.
inline std::vector<DdsRow> dds_rows()
{
    return {
        {dds_code("DXT1"), Bitmap::BF_DXT1A},
        {dds_code("DXT3"), Bitmap::BF_DXT3},
        {dds_code("DXT5"), Bitmap::BF_DXT5},
        {{0x41, 0, 32, 0xff0000, 0xff00, 0xff, 0xff000000}, Bitmap::BF_BGRA8},
        {{0x41, 0, 16, 0x7c00, 0x3e0, 0x1f, 0x8000}, Bitmap::BF_ARGB1555},
        {{0x41, 0, 16, 0xf00, 0xf0, 0xf, 0xf000}, Bitmap::BF_ARGB4444},
        {{0x40, 0, 16, 0xf800, 0x7e0, 0x1f, 0}, Bitmap::BF_RGB565},
        {{0x40, 0, 24, 0xff0000, 0xff00, 0xff, 0}, Bitmap::BF_BGR8},
    };
}

inline std::string dds_header(int width, int height, std::uint32_t flags, std::uint32_t mipmaps,
                              const DdsPixel& pixel, std::uint32_t caps2 = 0, std::uint32_t depth = 0)
{
    std::string out = "DDS ";
    put32(out, 124);
    put32(out, flags);
    put32(out, static_cast<std::uint32_t>(height));
    put32(out, static_cast<std::uint32_t>(width));
    put32(out, 0);
    put32(out, depth);
    put32(out, mipmaps);
    out.append(44, '\0');
    put32(out, 32);
    for (std::uint32_t field : {pixel.flags, pixel.code, pixel.bits, pixel.red, pixel.green, pixel.blue, pixel.alpha})
        put32(out, field);
    put32(out, 0);
    put32(out, caps2);
    out.append(12, '\0');
    return out;
}

inline std::string pvr_header(int width, int height, std::uint32_t type, std::uint32_t data_length,
                              std::uint32_t alpha_mask, std::uint32_t header_length = 52,
                              std::uint32_t surfaces = 1, const char* tag = "PVR!")
{
    std::string out;
    for (std::uint32_t field : {header_length, static_cast<std::uint32_t>(height),
                                static_cast<std::uint32_t>(width), 0u, type, data_length, 0u, 0u, 0u, 0u,
                                alpha_mask})
        put32(out, field);
    out.append(tag, 4);
    put32(out, surfaces);
    out.append(header_length - 52, '\0');
    return out;
}

// A TGA header of the kind and size with no pixels after it.
inline std::string tga_header(int width, int height, int type = 2, int bits = 32)
{
    std::string out(18, '\0');
    out[2] = static_cast<char>(type);
    out[12] = static_cast<char>(width), out[13] = static_cast<char>(width >> 8);
    out[14] = static_cast<char>(height), out[15] = static_cast<char>(height >> 8);
    out[16] = static_cast<char>(bits);
    return out;
}

inline void put_be32(std::string& out, std::size_t at, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out[at + i] = static_cast<char>(value >> (24 - 8 * i));
}

// The CRC-32 PNG chunks end with, of the bytes from..from + length.
inline std::uint32_t png_crc(const std::string& bytes, std::size_t from, std::size_t length)
{
    std::uint32_t crc = 0xffffffffu;
    for (std::size_t i = from; i < from + length; ++i) {
        crc ^= static_cast<std::uint8_t>(bytes[i]);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// The PNG with the size in its header changed, the header's CRC made good.
inline std::string with_png_size(std::string png, std::uint32_t width, std::uint32_t height)
{
    // Signature 8, then the header chunk: length 4, type 4, data 13, CRC 4.
    put_be32(png, 16, width);
    put_be32(png, 20, height);
    put_be32(png, 29, png_crc(png, 12, 17));
    return png;
}

// The JPEG with the size in its baseline frame header changed.
inline std::string with_jpg_size(std::string jpg, int width, int height)
{
    // Marker 2, length 2, precision 1, then height and width, big-endian.
    const std::size_t frame = jpg.find("\xff\xc0");
    if (frame == std::string::npos)
        return std::string();
    jpg[frame + 5] = static_cast<char>(height >> 8), jpg[frame + 6] = static_cast<char>(height);
    jpg[frame + 7] = static_cast<char>(width >> 8), jpg[frame + 8] = static_cast<char>(width);
    return jpg;
}

inline std::string bytes_of(const Bitmap& bitmap)
{
    return std::string(reinterpret_cast<const char*>(bitmap.data()), static_cast<std::size_t>(bitmap.data_size()));
}

// The bytes a writer ("tga", "png", "jpg") gives; empty when it refused.
inline std::string write_image(Bitmap& bitmap, const std::string& extension)
{
    MemBuffer buffer(Buffer::READ | Buffer::WRITE);
    BStream stream(&buffer);
    bool ok = false;
    if (extension == "tga")
        ok = bitmap.write_tga(stream);
    else if (extension == "png")
        ok = bitmap.write_png(stream);
    else if (extension == "jpg")
        ok = bitmap.write_jpg(stream, 100);
    if (!ok)
        return std::string();
    return std::string(buffer.data(), static_cast<std::size_t>(buffer.size()));
}

inline bool read_image(Bitmap& bitmap, const std::string& extension, const std::string& bytes)
{
    MemBuffer buffer(Buffer::READ, bytes.data(), static_cast<int>(bytes.size()));
    BStream stream(&buffer);
    return bitmap.read(extension, stream);
}

} // namespace testing
} // namespace vek
