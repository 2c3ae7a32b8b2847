// PVR files: one PVRTC or DXT image.
#include "Art/bitmap.h"
#include "Art/imageio.h"

#include "base/buffer.h"
#include "base/log.h"
#include "base/stream.h"

#include <algorithm>
#include <cstdint>
#include <string>

namespace vek {

namespace {

constexpr std::uint32_t k_header_length = 52;
constexpr std::uint32_t k_tag = 0x21525650; // "PVR!"

} // namespace

// Reads thirteen 32-bit fields in header order, 13 × 4 = 52 bytes, which is k_header_length.
// Unused fields are still read so the stream stays in step. Every failure before create returns
// with the bitmap unchanged.
bool Bitmap::read_pvr(Stream& stream)
{
    using namespace imageio;
    const std::uint32_t header_length = read_u32(stream);
    // A header length under the 52 bytes the fields take is refused before any other field is
    // trusted.
    if (header_length < k_header_length)
        return false;
    const std::uint32_t height = read_u32(stream);
    const std::uint32_t width = read_u32(stream);
    read_u32(stream); // mipmap count
    const std::uint32_t flags = read_u32(stream);
    const std::uint32_t data_length = read_u32(stream);
    read_u32(stream); // bits per pixel
    read_u32(stream); // red mask
    read_u32(stream); // green mask
    read_u32(stream); // blue mask
    const std::uint32_t alpha_mask = read_u32(stream);
    const std::uint32_t tag = read_u32(stream);
    const std::uint32_t surfaces = read_u32(stream);
    if (tag != k_tag || surfaces == 0)
        return false;

    unsigned format = BF_NONE;
    // Only the low byte of the flags picks the format; for the two PVRTC kinds a nonzero alpha
    // mask picks the alpha variant.
    switch (flags & 0xff) {
    case 24:
        format = alpha_mask ? BF_PVRTC2A : BF_PVRTC2;
        break;
    case 25:
        format = alpha_mask ? BF_PVRTC4A : BF_PVRTC4;
        break;
    case 32:
        format = BF_DXT1A;
        break;
    case 34:
        format = BF_DXT3;
        break;
    case 36:
        format = BF_DXT5;
        break;
    default:
        report_assertion(__FILE__, __LINE__, "Unsupported PVR image.");
        return false;
    }
    const std::string problem = size_problem(width, height, 0, -1);
    if (!problem.empty())
        return fail(stream, "pvr", problem);
    // The data must hold exactly one image of that format and size.
    if (data_length != image_size64(format, width, height))
        return false;
    // Header bytes past the 52 already read are skipped: a header length of 60 skips 8. A
    // bytes_left of -1 means the length is unknown, so the size check is passed over and the seek
    // goes ahead.
    if (header_length > k_header_length) {
        const std::uint32_t rest = header_length - k_header_length;
        const int left = stream.bytes_left();
        if (left != -1 && rest > static_cast<std::uint32_t>(std::max(left, 0)))
            return fail(stream, "pvr", "the header claims " + std::to_string(header_length) + " bytes, the file has " +
                                           std::to_string(std::max(left, 0) + k_header_length));
        stream.seek(static_cast<int>(rest), Buffer::FROM_CURRENT);
    }
    if (!fits_stream(stream, "pvr", format, width, height, 1))
        return false;
    m_mipmaps.clear();
    create(format, {static_cast<int>(width), static_cast<int>(height)});
    // Succeeds only when exactly m_image_size bytes arrive; a short read is reported through fail.
    return stream.read(m_data, m_image_size) == m_image_size || fail(stream, "pvr", k_short_data);
}

} // namespace vek
