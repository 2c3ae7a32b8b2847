// The engine's in-memory image: one block holding the base image and its
// mipmap levels, in one of sixteen pixel formats, with its file readers and
// writers and the loader the resource service uses.
#pragma once

#include "Math/color.h"
#include "Math/vector2.h"
#include "res/resloader.h"
#include "res/resrecord.h"

#include <string>
#include <vector>

namespace vek {

class FilePath;
class Stream;

class Bitmap : public Resource {
public:
    // The numbers are fixed: other tables are indexed by them.
    enum Format : unsigned {
        BF_NONE = 0,
        BF_L8 = 1,
        BF_BGR8 = 2,
        BF_RGB8 = 3,
        BF_BGRA8 = 4,
        BF_RGBA8 = 5,
        BF_DXT1 = 6,
        BF_DXT1A = 7,
        BF_DXT3 = 8,
        BF_DXT5 = 9,
        BF_RGB565 = 10,
        BF_ARGB4444 = 11,
        BF_ARGB1555 = 12,
        BF_PVRTC2 = 13,
        BF_PVRTC4 = 14,
        BF_PVRTC2A = 15,
        BF_PVRTC4A = 16,
    };

    // One level after the base image, inside the bitmap's block.
    struct Mipmap {
        unsigned char* data = nullptr;
        int offset = 0;
        int bytes = 0;
        int width = 0;
        int height = 0;
    };

    // Flip flags.
    enum { FLIP_ROWS = 1, FLIP_COLUMNS = 2 };

    Bitmap() = default;
    Bitmap(const Bitmap&) = delete;
    Bitmap& operator=(const Bitmap&) = delete;
    ~Bitmap() override;

    // 0 for the block formats; a format outside the table reports.
    static int bytes_per_pixel(unsigned format);
    // Bytes of one image; a format outside the table reports and gives 0.
    static int image_size(unsigned format, const Vector2<int>& size);
    // The same in 64 bits, for sizes read from files; -1 for an unknown format.
    static long long image_size64(unsigned format, long long width, long long height);
    // The levels after a base image of `size`, each half the one before
    // rounded up, at consecutive offsets after the base image.
    static std::vector<Mipmap> mipmap_table(unsigned format, const Vector2<int>& size, int levels);

    int data_size() const;
    // An index past the table reports and gives an empty record.
    Mipmap mipmap(unsigned index) const;
    int mipmap_count() const { return static_cast<int>(m_mipmaps.size()); }

    void clear();
    // Allocates the base image and every level already in the table; the
    // bytes are not cleared.
    bool create(unsigned format, const Vector2<int>& size);
    bool create_with_mipmaps(unsigned format, const Vector2<int>& size, const std::vector<Mipmap>& mipmaps);
    // Flags as those of flip: where each source pixel lands.
    bool convert_from(const Bitmap& source, unsigned format, int flags);

    // Formats 1 to 5 only; the point must lie inside the image.
    inline Color32 get_pixel(const Vector2<int>& p) const;
    inline void set_pixel(const Vector2<int>& p, const Color32& color);
    // Powers of two not above max on both sides.
    bool fits(int max) const;

    // Bilinear sample of the base image at texture coordinates, wrapped
    // into [0, 1).
    Color sample(const Vector2<float>& uv) const;

    // Pixel tools. Positions wrap around both bitmaps; t blends a byte a
    // towards b as (a (255 - t) + b t) / 255. Corner weights run top left,
    // top right, bottom left, bottom right, interpolated over the rectangle.
    void copy_wrapped(const Vector2<int>& at, const Bitmap& source, const Vector2<int>& from, const Vector2<int>& size);
    void blend_color(const Vector2<int>& at, const Color32& color, const Vector2<int>& size, float c0, float c1,
                     float c2, float c3);
    void blend_bitmap(const Vector2<int>& at, const Bitmap& source, const Vector2<int>& from,
                      const Vector2<int>& size, float c0, float c1, float c2, float c3);
    // Without a mask a wrapped copy; with one, t is the first byte of each mask pixel.
    void copy_masked(const Vector2<int>& at, const Bitmap& source, const Vector2<int>& from,
                     const Vector2<int>& size, const Bitmap* mask, const Vector2<int>& mask_from);
    // Draws the source turned by `angle` (radians) with its centre at
    // `centre`, blending colour by its alpha times the opacity; alpha stays.
    void draw_rotated(const Bitmap& source, const Vector2<float>& size, const Vector2<float>& centre, float angle,
                      float opacity);

    // Mirrors the base image in place; block formats only report.
    void flip(unsigned flags);

    // By the lower-case extension: "png", "jpg", "tga", "dds", "pvr".
    bool read(const std::string& extension, Stream& stream);
    bool load(const FilePath& path);
    // By the extension: "tga", "jpg" (quality 100), "png".
    bool save(const FilePath& path);

    bool read_tga(Stream& stream);
    bool write_tga(Stream& stream);
    bool read_dds(Stream& stream);
    bool read_pvr(Stream& stream);
    bool read_jpg(Stream& stream);
    bool write_jpg(Stream& stream, int quality);
    bool read_png(Stream& stream);
    bool write_png(Stream& stream);

    // Copies source byte i when bit (i mod period) of mask is set.
    static void pick_bytes(unsigned char* destination, const unsigned char* source, int count,
                           unsigned mask, unsigned period);

    unsigned char* data() { return m_data; }
    const unsigned char* data() const { return m_data; }
    int image_bytes() const { return m_image_size; }
    const Vector2<int>& size() const { return m_size; }
    unsigned format() const { return m_format; }
    int bpp() const { return m_bpp; }

private:
    // The point taken modulo the size, never negative.
    Vector2<int> wrap(const Vector2<int>& p) const;
    // Blends every pixel of the rectangle towards target(i, j) by t(i, j).
    template <class Target, class Weight>
    void blend_rect(const Vector2<int>& at, const Vector2<int>& size, Target target, Weight t);

    unsigned char* m_data = nullptr;
    int m_image_size = 0;
    Vector2<int> m_size{0, 0};
    std::vector<Mipmap> m_mipmaps;
    unsigned m_format = BF_NONE;
    int m_bpp = 0;
};

class BitmapLoader : public SimpleResLoader {
public:
    // A bitmap goes as soon as its last handle does.
    bool keep_when_unused() override;
    SharedPtr<Resource> create(const ResDesc& desc, const SharedPtr<ResImage>& image) override;
};

} // namespace vek

#include "Art/Bitmap.inl"
