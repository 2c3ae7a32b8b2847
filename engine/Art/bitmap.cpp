/*
 * Implements the in-memory image, whose single heap block m_data holds the base image followed by
 * the mipmap levels laid out by mipmap_table. create sizes that block from the format, the size
 * and the level table already in m_mipmaps, then points each level's data into it. The pixel tools
 * and convert_from go through get_pixel and set_pixel, so they work only for the formats those
 * support, and positions are wrapped by wrap. read and save choose a format reader or writer by
 * the file extension, and BitmapLoader builds a bitmap from a resource image through read.
 */
#include "Art/bitmap.h"

#include "base/bstream.h"
#include "base/filebuffer.h"
#include "base/filepath.h"
#include "base/files.h"
#include "base/log.h"
#include "res/resid.h"
#include "res/ressource.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

namespace vek {

namespace {

const char k_unknown_format[] = "Unknown format";
// "Cannot flip the image", kept in its cp1251 bytes.
const char k_cannot_flip[] = "\xcd\xe5\xe2\xee\xe7\xec\xee\xe6\xed\xee \xef\xe5\xf0\xe5\xe2\xe5\xf0\xed\xf3\xf2\xfc "
                             "\xe8\xe7\xee\xe1\xf0\xe0\xe6\xe5\xed\xe8\xe5";

} // namespace

Bitmap::~Bitmap()
{
    delete[] m_data;
}

// Block formats give 0 because a pixel has no whole byte count there; flip and copy_masked test
// for 0 to refuse such bitmaps.
int Bitmap::bytes_per_pixel(unsigned format)
{
    switch (format) {
    case BF_L8:
        return 1;
    case BF_BGR8:
    case BF_RGB8:
        return 3;
    case BF_BGRA8:
    case BF_RGBA8:
        return 4;
    case BF_RGB565:
    case BF_ARGB4444:
    case BF_ARGB1555:
        return 2;
    case BF_DXT1:
    case BF_DXT1A:
    case BF_DXT3:
    case BF_DXT5:
    case BF_PVRTC2:
    case BF_PVRTC4:
    case BF_PVRTC2A:
    case BF_PVRTC4A:
        return 0;
    default:
        report_assertion(__FILE__, __LINE__, k_unknown_format);
        return 0;
    }
}

long long Bitmap::image_size64(unsigned format, long long w, long long h)
{
    switch (format) {
    case BF_DXT1:
    case BF_DXT1A:
        // DXT stores 4 x 4 blocks of 8 bytes here: a 5 x 3 image is 2 x 1 blocks, 16 bytes.
        return ((w + 3) / 4) * ((h + 3) / 4) * 8;
    case BF_DXT3:
    case BF_DXT5:
        return ((w + 3) / 4) * ((h + 3) / 4) * 16;
    // PVRTC blocks never make an image smaller than 16 x 8 (2 bits) or
    // 8 x 8 (4 bits).
    case BF_PVRTC2:
    case BF_PVRTC2A:
        // Example: 4 x 4 at 2 bits is raised to 16 x 8, which is 256 bits, 32 bytes; the + 7
        // rounds bits up to whole bytes.
        return (std::max(w, 16LL) * 2 * std::max(h, 8LL) + 7) / 8;
    case BF_PVRTC4:
    case BF_PVRTC4A:
        return (std::max(w, 8LL) * 4 * std::max(h, 8LL) + 7) / 8;
    case BF_L8:
    case BF_BGR8:
    case BF_RGB8:
    case BF_BGRA8:
    case BF_RGBA8:
    case BF_RGB565:
    case BF_ARGB4444:
    case BF_ARGB1555:
        // The product is formed in 64 bits, so large sizes read from files do not wrap here.
        return w * h * bytes_per_pixel(format);
    default:
        return -1;
    }
}

int Bitmap::image_size(unsigned format, const Vector2<int>& size)
{
    const long long bytes = image_size64(format, size.x, size.y);
    if (bytes < 0) {
        report_assertion(__FILE__, __LINE__, k_unknown_format);
        return 0;
    }
    // Narrowed to int; callers whose sizes may pass the int range use image_size64 instead.
    return static_cast<int>(bytes);
}

std::vector<Bitmap::Mipmap> Bitmap::mipmap_table(unsigned format, const Vector2<int>& size, int levels)
{
    std::vector<Mipmap> table;
    int w = size.x;
    int h = size.y;
    // The first level begins right after the base image.
    int offset = image_size(format, size);
    for (int i = 0; i < levels; ++i) {
        // Example: 5 x 3 gives 3 x 2, then 2 x 1, then 1 x 1; a side already at 1 stays 1.
        w = std::max((w + 1) / 2, 1);
        h = std::max((h + 1) / 2, 1);
        Mipmap level;
        level.width = w;
        level.height = h;
        level.offset = offset;
        level.bytes = image_size(format, {w, h});
        offset += level.bytes;
        table.push_back(level);
    }
    return table;
}

int Bitmap::data_size() const
{
    // The whole block: the base image plus each level in m_mipmaps, which create uses to size its
    // allocation.
    int total = m_image_size;
    for (const Mipmap& level : m_mipmaps)
        total += level.bytes;
    return total;
}

Bitmap::Mipmap Bitmap::mipmap(unsigned index) const
{
    if (index >= m_mipmaps.size()) {
        report_assertion(__FILE__, __LINE__, "Invalid mipmap number");
        // The first level stands in; a bitmap without levels has none to give.
        return m_mipmaps.empty() ? Mipmap() : m_mipmaps.front();
    }
    return m_mipmaps[index];
}

void Bitmap::clear()
{
    delete[] m_data;
    m_data = nullptr;
    m_size = {0, 0};
    m_image_size = 0;
    m_format = BF_NONE;
    m_bpp = 0;
    m_mipmaps.clear();
}

bool Bitmap::create(unsigned format, const Vector2<int>& size)
{
    // m_mipmaps is kept, so a table set beforehand by create_with_mipmaps or convert_from decides
    // which levels get space.
    delete[] m_data;
    m_data = nullptr;
    m_image_size = image_size(format, size);
    m_bpp = bytes_per_pixel(format);
    m_format = format;
    m_size = size;
    const int total = data_size();
    // A zero total, from an empty size or an unknown format, leaves m_data null and each level's
    // data null, yet create still returns true.
    if (total > 0)
        m_data = new unsigned char[static_cast<std::size_t>(total)];
    for (Mipmap& level : m_mipmaps)
        level.data = m_data ? m_data + level.offset : nullptr;
    return true;
}

bool Bitmap::create_with_mipmaps(unsigned format, const Vector2<int>& size, const std::vector<Mipmap>& mipmaps)
{
    // The table must be in place before create, which sizes the block from it.
    m_mipmaps = mipmaps;
    return create(format, size);
}

bool Bitmap::convert_from(const Bitmap& source, unsigned format, int flags)
{
    clear();
    // The source's level table is reused as it stands, offsets and byte counts included.
    m_mipmaps = source.m_mipmaps;
    create(format, source.m_size);
    // Same format and no flags: one copy of the base image and all levels.
    if (format == source.m_format && flags == 0) {
        const int bytes = source.data_size();
        if (bytes > 0 && m_data && source.m_data)
            std::memcpy(m_data, source.m_data, static_cast<std::size_t>(bytes));
        return true;
    }
    const int w = m_size.x;
    const int h = m_size.y;
    // Otherwise only the base image is converted, pixel by pixel; the levels are not written. With
    // FLIP_ROWS on a 4-row image, source row 0 lands in row 3.
    for (int y = 0; y < h; ++y) {
        const int to_y = (flags & FLIP_ROWS) ? h - 1 - y : y;
        for (int x = 0; x < w; ++x) {
            const int to_x = (flags & FLIP_COLUMNS) ? w - 1 - x : x;
            set_pixel({to_x, to_y}, source.get_pixel({x, y}));
        }
    }
    return true;
}

bool Bitmap::fits(int max) const
{
    // n & (n - 1) clears the lowest set bit, so it is 0 only for a power of two: with max 128, 64
    // passes, while 96 and 256 do not.
    const auto power_of_two = [max](int n) { return n > 0 && n <= max && (n & (n - 1)) == 0; };
    return power_of_two(m_size.x) && power_of_two(m_size.y);
}

void Bitmap::flip(unsigned flags)
{
    if (m_bpp == 0) {
        report_assertion(__FILE__, __LINE__, k_cannot_flip);
        return;
    }
    const int w = m_size.x;
    const int h = m_size.y;
    // Rows are packed with no padding, so a row is width times bytes per pixel.
    const std::size_t stride = static_cast<std::size_t>(w) * m_bpp;
    if (flags & FLIP_ROWS) {
        // Only the top half is swapped, each row with its mirror; the middle row of an odd height
        // stays put.
        for (int y = 0; y < h / 2; ++y)
            std::swap_ranges(m_data + y * stride, m_data + (y + 1) * stride, m_data + (h - 1 - y) * stride);
    }
    if (flags & FLIP_COLUMNS) {
        for (int y = 0; y < h; ++y) {
            unsigned char* row = m_data + y * stride;
            // Pixels swap as whole groups of m_bpp bytes, so channel order within a pixel is kept.
            for (int x = 0; x < w / 2; ++x)
                std::swap_ranges(row + x * m_bpp, row + (x + 1) * m_bpp, row + (w - 1 - x) * m_bpp);
        }
    }
}

Color Bitmap::sample(const Vector2<float>& uv) const
{
    // An empty image samples as a default Color.
    if (m_size.x < 1 || m_size.y < 1)
        return Color();
    // Wraps the coordinate into [0, 1) and shifts by half a texel so whole positions land on texel
    // centres: u = 0.25 over 4 texels gives 0.5, halfway between texels 0 and 1.
    const float x = (uv.x - std::floor(uv.x)) * m_size.x - 0.5f;
    const float y = (uv.y - std::floor(uv.y)) * m_size.y - 0.5f;
    const auto corners = [](float at, int extent, int& first, int& second) {
        first = std::clamp(static_cast<int>(at), 0, extent - 1);
        // At the last texel the second corner repeats the first, so the right and bottom edges
        // clamp rather than wrap.
        second = std::max(std::min(first + 1, extent - 1), 0);
        // The fraction keeps the sign of the coordinate: just before the
        // first centre the sample extrapolates slightly.
        return at - std::trunc(at);
    };
    int x0, x1, y0, y1;
    const float ax = corners(x, m_size.x, x0, x1);
    const float ay = corners(y, m_size.y, y0, y1);
    const Color c00 = Color::from_bytes(get_pixel({x0, y0}));
    const Color c10 = Color::from_bytes(get_pixel({x1, y0}));
    const Color c01 = Color::from_bytes(get_pixel({x0, y1}));
    const Color c11 = Color::from_bytes(get_pixel({x1, y1}));
    // The four weights always sum to 1.
    const float w00 = (1 - ax) * (1 - ay), w10 = ax * (1 - ay), w01 = (1 - ax) * ay, w11 = ax * ay;
    return {c00.r * w00 + c10.r * w10 + c01.r * w01 + c11.r * w11, c00.g * w00 + c10.g * w10 + c01.g * w01 + c11.g * w11,
            c00.b * w00 + c10.b * w10 + c01.b * w01 + c11.b * w11, c00.a * w00 + c10.a * w10 + c01.a * w01 + c11.a * w11};
}

namespace {

unsigned char blend_byte(unsigned a, unsigned b, unsigned t)
{
    // Integer blend: t = 0 keeps a, t = 255 gives b, and 0 towards 255 at t = 128 gives 128.
    return static_cast<unsigned char>((a * (255 - t) + b * t) / 255);
}

Color32 blend_pixel(const Color32& a, const Color32& b, unsigned t)
{
    return {blend_byte(a.r, b.r, t), blend_byte(a.g, b.g, t), blend_byte(a.b, b.b, t), blend_byte(a.a, b.a, t)};
}

// The bilinear weight of (i, j) in a rectangle of `size` as a byte.
unsigned corner_weight(int i, int j, const Vector2<int>& size, float c0, float c1, float c2, float c3)
{
    // At (0, 0) the weight is c0; s and u reach 1 only past the rectangle, so the last column and
    // row approach c1, c2 and c3 without reaching them.
    const float s = static_cast<float>(i) / size.x;
    const float u = static_cast<float>(j) / size.y;
    const float top = c0 + (c1 - c0) * s;
    const float bottom = c2 + (c3 - c2) * s;
    // Scaled to 0..255 and cut to its low byte: a corner value of 1 gives 255.
    return static_cast<unsigned>(static_cast<int>((top + (bottom - top) * u) * 255)) & 255;
}

} // namespace

Vector2<int> Bitmap::wrap(const Vector2<int>& p) const
{
    // A plain remainder would go negative left of or above the origin.
    const auto mod = [](int v, int n) { return ((v % n) + n) % n; };
    // Example: x = -1 with a width of 4 gives ((-1 % 4) + 4) % 4 = 3. A zero size would divide by
    // zero, so every caller checks for an empty bitmap first.
    return {mod(p.x, m_size.x), mod(p.y, m_size.y)};
}

template <class Target, class Weight>
void Bitmap::blend_rect(const Vector2<int>& at, const Vector2<int>& size, Target target, Weight t)
{
    // An empty destination is left alone, since wrap would divide by zero.
    if (m_size.x < 1 || m_size.y < 1)
        return;
    for (int j = 0; j < size.y; ++j) {
        for (int i = 0; i < size.x; ++i) {
            // Each pixel is read, blended and written back, so a rectangle larger than the bitmap
            // wraps onto pixels it has already blended.
            const Vector2<int> p = wrap(at + Vector2<int>(i, j));
            set_pixel(p, blend_pixel(get_pixel(p), target(i, j), t(i, j)));
        }
    }
}

void Bitmap::copy_wrapped(const Vector2<int>& at, const Bitmap& source, const Vector2<int>& from,
                          const Vector2<int>& size)
{
    // Either bitmap being empty would make wrap divide by zero, so nothing is copied.
    if (m_size.x < 1 || m_size.y < 1 || source.m_size.x < 1 || source.m_size.y < 1)
        return;
    for (int j = 0; j < size.y; ++j)
        for (int i = 0; i < size.x; ++i)
            set_pixel(wrap(at + Vector2<int>(i, j)), source.get_pixel(source.wrap(from + Vector2<int>(i, j))));
}

void Bitmap::blend_color(const Vector2<int>& at, const Color32& color, const Vector2<int>& size, float c0, float c1,
                         float c2, float c3)
{
    // A constant colour, blended by the interpolated corner weights.
    blend_rect(at, size, [&](int, int) { return color; },
               [&](int i, int j) { return corner_weight(i, j, size, c0, c1, c2, c3); });
}

void Bitmap::blend_bitmap(const Vector2<int>& at, const Bitmap& source, const Vector2<int>& from,
                          const Vector2<int>& size, float c0, float c1, float c2, float c3)
{
    // blend_rect checks only the destination, so the empty source is caught here.
    if (source.m_size.x < 1 || source.m_size.y < 1)
        return;
    blend_rect(at, size, [&](int i, int j) { return source.get_pixel(source.wrap(from + Vector2<int>(i, j))); },
               [&](int i, int j) { return corner_weight(i, j, size, c0, c1, c2, c3); });
}

void Bitmap::copy_masked(const Vector2<int>& at, const Bitmap& source, const Vector2<int>& from,
                         const Vector2<int>& size, const Bitmap* mask, const Vector2<int>& mask_from)
{
    // Without a mask this is a straight wrapped copy, not a blend.
    if (!mask) {
        copy_wrapped(at, source, from, size);
        return;
    }
    // A mask with 0 bytes per pixel is in a block format and has no byte to read for each pixel.
    if (source.m_size.x < 1 || source.m_size.y < 1 || mask->m_size.x < 1 || mask->m_size.y < 1 || mask->m_bpp == 0)
        return;
    blend_rect(at, size, [&](int i, int j) { return source.get_pixel(source.wrap(from + Vector2<int>(i, j))); },
               [&](int i, int j) {
                   const Vector2<int> p = mask->wrap(mask_from + Vector2<int>(i, j));
                   // The mask's first byte is t: 255 copies the source pixel, 0 keeps the
                   // destination.
                   return unsigned(mask->m_data[(static_cast<std::size_t>(p.y) * mask->m_size.x + p.x) * mask->m_bpp]);
               });
}

void Bitmap::draw_rotated(const Bitmap& source, const Vector2<float>& size, const Vector2<float>& centre, float angle,
                          float opacity)
{
    // The rotated rectangle's four corners give its integer bounding box, clipped to the
    // destination; the + 1 makes right and bottom exclusive.
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    const float hx = size.x / 2;
    const float hy = size.y / 2;
    int left = 0, top = 0, right = 0, bottom = 0;
    bool first = true;
    for (const float dx : {-hx, hx}) {
        for (const float dy : {-hy, hy}) {
            const int x = static_cast<int>(c * dx - s * dy + centre.x);
            const int y = static_cast<int>(s * dx + c * dy + centre.y);
            left = first ? x : std::min(left, x);
            right = first ? x : std::max(right, x);
            top = first ? y : std::min(top, y);
            bottom = first ? y : std::max(bottom, y);
            first = false;
        }
    }
    left = std::max(left, 0);
    top = std::max(top, 0);
    right = std::min(right + 1, m_size.x);
    bottom = std::min(bottom + 1, m_size.y);
    if (source.m_size.x < 1 || source.m_size.y < 1)
        return;
    const unsigned opacity_byte = static_cast<unsigned>(static_cast<int>(opacity * 255)) & 255;
    for (int y = top; y < bottom; ++y) {
        for (int x = left; x < right; ++x) {
            const float px = x - centre.x;
            const float py = y - centre.y;
            // The inverse rotation maps each destination pixel back into source coordinates;
            // pixels whose u or v falls on or outside 0 and 1 are skipped.
            const float u = (c * px + s * py) / size.x + 0.5f;
            const float v = (-s * px + c * py) / size.y + 0.5f;
            if (!(u > 0 && u < 1 && v > 0 && v < 1))
                continue;
            const Color colour = source.sample({u, v});
            const auto byte = [](float channel) { return static_cast<unsigned>(static_cast<int>(channel * 255)) & 255; };
            // Source alpha scaled by opacity: alpha 1 at opacity 0.5 gives an opacity byte of 127
            // and t = 127.
            const unsigned t = byte(colour.a) * opacity_byte / 255;
            const Color32 old = get_pixel({x, y});
            // Only colour blends; the destination's alpha byte is written back unchanged.
            set_pixel({x, y}, {blend_byte(old.r, byte(colour.r), t), blend_byte(old.g, byte(colour.g), t),
                               blend_byte(old.b, byte(colour.b), t), old.a});
        }
    }
}

void Bitmap::pick_bytes(unsigned char* destination, const unsigned char* source, int count, unsigned mask,
                        unsigned period)
{
    // c counts 0 to period - 1 along the source: with period 4 and mask 7, bytes 0, 1 and 2 of
    // each group of four are copied and byte 3 is dropped. A period of 0 acts as 1.
    unsigned c = 0;
    for (int i = 0; i < count; ++i) {
        if (mask & (1u << c))
            *destination++ = source[i];
        if (++c >= period)
            c = 0;
    }
}

bool Bitmap::read(const std::string& extension, Stream& stream)
{
    if (extension == "png")
        return read_png(stream);
    if (extension == "jpg")
        return read_jpg(stream);
    if (extension == "tga")
        return read_tga(stream);
    if (extension == "dds")
        return read_dds(stream);
    if (extension == "pvr")
        return read_pvr(stream);
    // An extension with no reader gives false without reading the stream.
    return false;
}

bool Bitmap::load(const FilePath& path)
{
    // A missing file is reported as false before any buffer is opened.
    if (!api::file_exists(path.str()))
        return false;
    FileBuffer buffer(Buffer::READ, path);
    BStream stream(&buffer);
    return read(path.extension(), stream);
}

bool Bitmap::save(const FilePath& path)
{
    const std::string extension = path.extension();
    // The extension is checked before the buffer is made, so an unsupported one creates no file.
    if (extension != "tga" && extension != "jpg" && extension != "png")
        return false;
    FileBuffer buffer(Buffer::CREATE | Buffer::WRITE, path);
    BStream stream(&buffer);
    if (extension == "tga")
        return write_tga(stream);
    if (extension == "jpg")
        return write_jpg(stream, 100);
    return write_png(stream);
}

bool BitmapLoader::keep_when_unused()
{
    return false;
}

SharedPtr<Resource> BitmapLoader::create(const ResDesc& desc, const SharedPtr<ResImage>& image)
{
    SharedPtr<Bitmap> bitmap(new Bitmap);
    BStream stream(image->m_buffer.get());
    // A failed read gives an empty resource pointer instead of a half-read bitmap.
    if (!bitmap->read(desc.m_id.m_name.extension(), stream))
        return SharedPtr<Resource>();
    return bitmap;
}

} // namespace vek
