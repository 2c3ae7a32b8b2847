#include "Art/bitmap.h"

#include "base/bstream.h"
#include "base/filebuffer.h"
#include "base/filepath.h"
#include "base/files.h"
#include "base/log.h"
#include "res/resid.h"
#include "res/ressource.h"

#include <algorithm>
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
        return ((w + 3) / 4) * ((h + 3) / 4) * 8;
    case BF_DXT3:
    case BF_DXT5:
        return ((w + 3) / 4) * ((h + 3) / 4) * 16;
    // PVRTC blocks never make an image smaller than 16 x 8 (2 bits) or
    // 8 x 8 (4 bits).
    case BF_PVRTC2:
    case BF_PVRTC2A:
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
    return static_cast<int>(bytes);
}

std::vector<Bitmap::Mipmap> Bitmap::mipmap_table(unsigned format, const Vector2<int>& size, int levels)
{
    std::vector<Mipmap> table;
    int w = size.x;
    int h = size.y;
    int offset = image_size(format, size);
    for (int i = 0; i < levels; ++i) {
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
    int total = m_image_size;
    for (const Mipmap& level : m_mipmaps)
        total += level.bytes;
    return total;
}

Bitmap::Mipmap Bitmap::mipmap(unsigned index) const
{
    if (index >= m_mipmaps.size()) {
        report_assertion(__FILE__, __LINE__, "Invalid mipmap number");
        return Mipmap();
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
    delete[] m_data;
    m_data = nullptr;
    m_image_size = image_size(format, size);
    m_bpp = bytes_per_pixel(format);
    m_format = format;
    m_size = size;
    const int total = data_size();
    if (total > 0)
        m_data = new unsigned char[static_cast<std::size_t>(total)];
    for (Mipmap& level : m_mipmaps)
        level.data = m_data ? m_data + level.offset : nullptr;
    return true;
}

bool Bitmap::create_with_mipmaps(unsigned format, const Vector2<int>& size, const std::vector<Mipmap>& mipmaps)
{
    m_mipmaps = mipmaps;
    return create(format, size);
}

bool Bitmap::convert_from(const Bitmap& source, unsigned format, int flags)
{
    clear();
    m_mipmaps = source.m_mipmaps;
    create(format, source.m_size);
    if (format == source.m_format && flags == 0) {
        const int bytes = source.data_size();
        if (bytes > 0 && m_data && source.m_data)
            std::memcpy(m_data, source.m_data, static_cast<std::size_t>(bytes));
        return true;
    }
    const int w = m_size.x;
    const int h = m_size.y;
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
    const std::size_t stride = static_cast<std::size_t>(w) * m_bpp;
    if (flags & FLIP_ROWS) {
        for (int y = 0; y < h / 2; ++y)
            std::swap_ranges(m_data + y * stride, m_data + (y + 1) * stride, m_data + (h - 1 - y) * stride);
    }
    if (flags & FLIP_COLUMNS) {
        for (int y = 0; y < h; ++y) {
            unsigned char* row = m_data + y * stride;
            for (int x = 0; x < w / 2; ++x)
                std::swap_ranges(row + x * m_bpp, row + (x + 1) * m_bpp, row + (w - 1 - x) * m_bpp);
        }
    }
}

void Bitmap::pick_bytes(unsigned char* destination, const unsigned char* source, int count, unsigned mask,
                        unsigned period)
{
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
    return false;
}

bool Bitmap::load(const FilePath& path)
{
    if (!api::file_exists(path.str()))
        return false;
    FileBuffer buffer(Buffer::READ, path);
    BStream stream(&buffer);
    return read(path.extension(), stream);
}

bool Bitmap::save(const FilePath& path)
{
    const std::string extension = path.extension();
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
    if (!bitmap->read(desc.m_id.m_name.extension(), stream))
        return SharedPtr<Resource>();
    return bitmap;
}

} // namespace vek
