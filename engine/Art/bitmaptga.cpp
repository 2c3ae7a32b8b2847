// TGA files: uncompressed true-colour and grey images.
#include "Art/bitmap.h"
#include "Art/imageio.h"

#include "base/buffer.h"
#include "base/log.h"
#include "base/stream.h"

namespace vek {

namespace {

// Image types and descriptor bits.
constexpr unsigned k_true_colour = 2;
constexpr unsigned k_grey = 3;
constexpr unsigned k_run_length = 8;
constexpr unsigned k_top_first = 0x20;
constexpr unsigned k_right_to_left = 0x10;

void put_u16(unsigned char* at, unsigned value)
{
    at[0] = static_cast<unsigned char>(value);
    at[1] = static_cast<unsigned char>(value >> 8);
}

} // namespace

bool Bitmap::read_tga(Stream& stream)
{
    using namespace imageio;
    const unsigned id_length = read_u8(stream);
    read_u8(stream); // colour map type
    const unsigned image_type = read_u8(stream);
    read_u16(stream); // colour map first index
    read_u16(stream); // colour map length
    read_u8(stream);  // colour map entry size
    read_u16(stream); // x origin
    read_u16(stream); // y origin
    const int width = read_u16(stream);
    const int height = read_u16(stream);
    const unsigned bits = read_u8(stream);
    const unsigned descriptor = read_u8(stream);
    if (id_length)
        stream.seek(static_cast<int>(id_length), Buffer::FROM_CURRENT);

    unsigned format = BF_NONE;
    if ((image_type & 3) == k_grey && bits == 8)
        format = BF_L8;
    else if ((image_type & 3) == k_true_colour && bits == 32)
        format = BF_BGRA8;
    else if ((image_type & 3) == k_true_colour && bits == 24)
        format = BF_BGR8;
    else
        return false;

    if (image_type & k_run_length) {
        report_assertion(__FILE__, __LINE__, "Compressed tga not supported");
        return false;
    }
    if (!fits_stream(stream, "tga", format, width, height, 1))
        return false;
    m_mipmaps.clear();
    create(format, {width, height});

    if (descriptor & k_top_first) {
        if (stream.read(m_data, m_image_size) != m_image_size)
            return fail(stream, "tga", k_short_data);
    } else {
        const int stride = m_bpp * width;
        for (int y = height - 1; y >= 0; --y) {
            if (stream.read(m_data + static_cast<std::size_t>(y) * stride, stride) != stride)
                return fail(stream, "tga", k_short_data);
        }
    }
    flip((descriptor & k_right_to_left) >> 3);
    return true;
}

bool Bitmap::write_tga(Stream& stream)
{
    unsigned char header[18] = {};
    switch (m_format) {
    case BF_BGRA8:
        header[2] = k_true_colour;
        header[16] = 32;
        header[17] = 8;
        break;
    case BF_BGR8:
        header[2] = k_true_colour;
        header[16] = 24;
        break;
    case BF_L8:
        header[2] = k_grey;
        header[16] = 8;
        break;
    default:
        report_assertion(__FILE__, __LINE__, "Bitmap format not supported");
        return false;
    }
    put_u16(header + 12, static_cast<unsigned>(m_size.x));
    put_u16(header + 14, static_cast<unsigned>(m_size.y));
    if (stream.write(header, sizeof header) != static_cast<int>(sizeof header))
        return false;
    const int stride = m_bpp * m_size.x;
    for (int y = m_size.y - 1; y >= 0; --y) {
        if (stream.write(m_data + static_cast<std::size_t>(y) * stride, stride) != stride)
            return false;
    }
    return true;
}

} // namespace vek
