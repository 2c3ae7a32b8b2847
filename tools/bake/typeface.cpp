/*
 * Loads a font file with FreeType, sets a pixel size, and reports line metrics, per-character
 * bitmaps, kerning and string widths. Drawing walks the code points with a pen that adds kerning
 * and each glyph's advance, and blends every glyph's grey coverage into a Canvas. Text goes
 * through code_points first, and set_size must be called before any metric, width or drawing call,
 * because FreeType keeps the size on the face. draw_label finds a size that fits, centres the
 * text, and draws it twice to get a shadow.
 */
#include "tools/bake/typeface.h"

#include "tools/bake/input.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>

namespace bake {

namespace {

const char* const k_dejavu = "/usr/share/fonts/truetype/dejavu/";

// FreeType gives metrics in 26.6 fixed point, 64 units to a pixel, so 832 rounds to 13 and 800
// (12.5) rounds away from zero to 13.
int pixels_26_6(long value)
{
    return static_cast<int>(std::lround(value / 64.0));
}

} // namespace

struct Typeface::Face {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
};

std::string face_path(const std::string& face)
{
    // A name with no slash is joined to the DejaVu folder; any path with a slash is used as it
    // stands.
    return face.find('/') == std::string::npos ? k_dejavu + face : face;
}

std::vector<int> code_points(const std::string& utf8)
{
    std::vector<int> out;
    for (std::size_t i = 0; i < utf8.size();) {
        const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(utf8[k]); };
        const unsigned char lead = byte(i);
        // The lead byte gives the sequence length: below 0x80 one byte, 110xxxxx two, 1110xxxx
        // three, 11110xxx four; anything else, such as a stray continuation byte, gives 0.
        const int length = lead < 0x80 ? 1 : (lead >> 5) == 6 ? 2 : (lead >> 4) == 14 ? 3 : (lead >> 3) == 30 ? 4 : 0;
        bool whole = length > 0 && i + length <= utf8.size();
        // The mask keeps the lead byte's payload bits: 0x1f for two bytes, 0x0f for three, 0x07
        // for four. For "é" (C3 A9) the code is 0x03, and then 0x03 << 6 | 0x29 gives 233.
        int code = length == 1 ? lead : lead & (0x7f >> length);
        for (int k = 1; whole && k < length; ++k) {
            whole = (byte(i + k) & 0xc0) == 0x80;
            code = code << 6 | (byte(i + k) & 0x3f);
        }
        // A truncated sequence or a bad continuation byte yields the lead byte alone, and decoding
        // resumes at the next byte.
        if (!whole) {
            out.push_back(lead);
            ++i;
            continue;
        }
        out.push_back(code);
        i += length;
    }
    return out;
}

Typeface::Typeface(const std::string& path) : m_face(new Face)
{
    if (FT_Init_FreeType(&m_face->library) != 0)
        throw Error(path + ": FreeType does not start");
    // The library is released here by hand; the unique_ptr member frees the Face struct when the
    // constructor throws.
    if (FT_New_Face(m_face->library, path.c_str(), 0, &m_face->face) != 0) {
        FT_Done_FreeType(m_face->library);
        throw Error(path + ": no typeface that FreeType reads");
    }
}

Typeface::~Typeface()
{
    FT_Done_Face(m_face->face);
    FT_Done_FreeType(m_face->library);
}

void Typeface::set_size(int pixels)
{
    FT_Set_Pixel_Sizes(m_face->face, 0, static_cast<FT_UInt>(pixels));
}

int Typeface::ascent() const
{
    return pixels_26_6(m_face->face->size->metrics.ascender);
}

int Typeface::descent() const
{
    // FreeType's descender is negative below the baseline, so the sign is flipped to give a
    // positive depth.
    return -pixels_26_6(m_face->face->size->metrics.descender);
}

bool Typeface::has(int code) const
{
    return FT_Get_Char_Index(m_face->face, static_cast<FT_ULong>(code)) != 0;
}

Typeface::Glyph Typeface::glyph(int code) const
{
    Glyph out;
    FT_Face face = m_face->face;
    if (FT_Load_Char(face, static_cast<FT_ULong>(code), FT_LOAD_RENDER | FT_LOAD_TARGET_NORMAL) != 0)
        return out;
    const FT_GlyphSlot slot = face->glyph;
    out.advance = pixels_26_6(slot->advance.x);
    const FT_Bitmap& bitmap = slot->bitmap;
    // An empty bitmap, such as a space, or a non-grey bitmap leaves only the advance set, so the
    // pen still moves.
    if (bitmap.width == 0 || bitmap.rows == 0 || bitmap.pixel_mode != FT_PIXEL_MODE_GRAY)
        return out;
    out.left = slot->bitmap_left;
    out.top = slot->bitmap_top;
    out.width = static_cast<int>(bitmap.width);
    out.height = static_cast<int>(bitmap.rows);
    out.coverage.resize(static_cast<std::size_t>(out.width) * out.height);
    // Rows are copied one by one because the bitmap's pitch may be wider than its width; the
    // coverage ends up tightly packed.
    for (int y = 0; y < out.height; ++y)
        std::copy_n(bitmap.buffer + static_cast<long>(y) * bitmap.pitch, out.width,
                    out.coverage.begin() + static_cast<long>(y) * out.width);
    return out;
}

int Typeface::kerning(int first, int second) const
{
    FT_Face face = m_face->face;
    if (!FT_HAS_KERNING(face))
        return 0;
    FT_Vector amount{0, 0};
    FT_Get_Kerning(face, FT_Get_Char_Index(face, static_cast<FT_ULong>(first)),
                   FT_Get_Char_Index(face, static_cast<FT_ULong>(second)), FT_KERNING_UNFITTED, &amount);
    return pixels_26_6(amount.x);
}

int Typeface::width(const std::vector<int>& codes) const
{
    int width = 0;
    for (std::size_t i = 0; i < codes.size(); ++i) {
        if (i > 0)
            width += kerning(codes[i - 1], codes[i]);
        FT_Load_Char(m_face->face, static_cast<FT_ULong>(codes[i]), FT_LOAD_DEFAULT);
        width += pixels_26_6(m_face->face->glyph->advance.x);
    }
    return width;
}

void Typeface::draw(Canvas& canvas, const std::vector<int>& codes, float x, float y, const Rgba& color) const
{
    const int baseline = static_cast<int>(std::lround(y));
    int pen = static_cast<int>(std::lround(x));
    for (std::size_t i = 0; i < codes.size(); ++i) {
        if (i > 0)
            pen += kerning(codes[i - 1], codes[i]);
        const Glyph g = glyph(codes[i]);
        for (int row = 0; row < g.height; ++row)
            for (int col = 0; col < g.width; ++col)
                canvas.blend(pen + g.left + col, baseline - g.top + row, color,
                             g.coverage[static_cast<std::size_t>(row) * g.width + col] / 255.0f);
        pen += g.advance;
    }
}

void draw_label(Canvas& canvas, Typeface& face, const std::string& text, float cx, float cy, int pixels,
                float max_width, const Rgba& color)
{
    if (text.empty())
        return;
    const std::vector<int> codes = code_points(text);
    int size = std::max(pixels, 6);
    face.set_size(size);
    // The size drops one pixel at a time and never goes below 6, so text that is still too wide at
    // 6 overflows max_width.
    while (size > 6 && face.width(codes) > max_width)
        face.set_size(--size);
    const float x = cx - face.width(codes) / 2.0f;
    // This centres the span from ascent to descent on cy. With ascent 12 and descent 3, y is cy +
    // 4.5, so the text runs from cy - 7.5 to cy + 7.5.
    const float y = cy + (face.ascent() - face.descent()) / 2.0f;
    // The shadow offset grows with size: 1 pixel up to size 20, 2 pixels from 21 to 34.
    const float offset = std::max(1.0f, std::round(size / 14.0f));
    // The shadow is drawn first so the text covers it; its alpha follows the colour's alpha.
    face.draw(canvas, codes, x + offset, y + offset, {0, 0, 0, 0.6f * color.a});
    face.draw(canvas, codes, x, y, color);
}

} // namespace bake
