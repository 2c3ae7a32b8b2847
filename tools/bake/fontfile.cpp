// Bitmap fonts: one page of white glyphs on alpha and the font in the
// engine's binary form, which names the page beside it.
#include "tools/bake/bakers.h"
#include "tools/bake/typeface.h"

#include "Art/font.h"

#include "base/bstream.h"
#include "base/membuffer.h"
#include "base/stringtstream.h"

#include <sstream>

namespace bake {

namespace {

// Blank pixels around each glyph on the page, so that filtering never
// reaches a neighbour.
constexpr int k_gap = 1;

// A glyph's code and its top-left on the page; x and y stay 0 for glyphs of zero width, which
// place skips.
struct Placed {
    int code = 0;
    Typeface::Glyph glyph;
    int x = 0, y = 0;
};

// Printable ASCII, then the letters of Latin-1 (without the multiplication
// and division signs).
std::vector<int> latin1_codes()
{
    // 95 ASCII codes (0x20..0x7e) plus 62 Latin-1 letters, so at most 157 glyphs, kept only where
    // the face has them.
    std::vector<int> codes;
    for (int c = 0x20; c < 0x7f; ++c)
        codes.push_back(c);
    for (int c = 0xc0; c < 0x100; ++c)
        if (c != 0xd7 && c != 0xf7)
            codes.push_back(c);
    return codes;
}

int power_of_two(int n)
{
    // The smallest power of two not below n; n <= 1 gives 1. Example: 300 gives 512.
    int p = 1;
    while (p < n)
        p *= 2;
    return p;
}

// Shelves in code order; the page's height, a power of two.
int place(std::vector<Placed>& glyphs, int page_width)
{
    // Shelf packing: glyphs go left to right, and one that would cross the page width starts a new
    // row below the tallest glyph of the current row.
    int x = k_gap, y = k_gap, shelf = 0;
    for (Placed& g : glyphs) {
        if (g.glyph.width == 0)
            continue;
        if (x + g.glyph.width + k_gap > page_width) {
            x = k_gap;
            y += shelf + k_gap;
            shelf = 0;
        }
        g.x = x;
        g.y = y;
        x += g.glyph.width + k_gap;
        shelf = std::max(shelf, g.glyph.height);
    }
    // Example: a last shelf at y=200, 20 tall, needs 221 rows, so the page is 256 high.
    return power_of_two(y + shelf + k_gap);
}

std::string file_name(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace

std::vector<File> bake_font(const Entry& entry)
{
    // size is checked before number() reads it, since number() would quietly use its fallback of
    // 0.
    if (!entry.has("size"))
        entry.fail("font needs size");
    const int size = entry.number("size", 0, 6, 96);
    Typeface face(face_path(entry.text("face", "DejaVuSans.ttf")));
    face.set_size(size);
    const int ascent = face.ascent();
    const int line_height = ascent + face.descent();

    const std::vector<int> codes = latin1_codes();
    std::vector<Placed> glyphs;
    for (int code : codes)
        if (face.has(code))
            glyphs.push_back({code, face.glyph(code), 0, 0});

    // The width doubles from 256 up to 2048, packing again each time, until the page is no taller
    // than it is wide.
    int page_width = 256;
    int page_height = place(glyphs, page_width);
    while (page_height > page_width && page_width < 2048) {
        page_width *= 2;
        page_height = place(glyphs, page_width);
    }
    if (page_height > page_width)
        entry.fail("the glyphs need more than one page: make the size smaller");

    Canvas page(page_width, page_height);
    for (const Placed& g : glyphs)
        for (int row = 0; row < g.glyph.height; ++row)
            for (int col = 0; col < g.glyph.width; ++col) {
                // Coverage bytes run row by row, glyph.width per row; each becomes the alpha of a
                // white pixel.
                const float a = g.glyph.coverage[static_cast<std::size_t>(row) * g.glyph.width + col] / 255.0f;
                page.blend(g.x + col, g.y + row, {1, 1, 1, a}, 1);
            }

    const std::string font_name = file_name(entry.path);
    // parse guarantees the ".fnb" ending, so four characters are cut. Example: "sans20.fnb"
    // becomes "sans20_0.png".
    const std::string page_name = font_name.substr(0, font_name.size() - 4) + "_0.png";

    // The font is made through its reader of the generator's "info" layout
    // and then written in the binary form the game loads.
    std::ostringstream info;
    info << "info face=\"" << file_name(face_path(entry.text("face", "DejaVuSans.ttf"))) << "\" size=" << size
         << " bold=0 italic=0 charset=\"\" unicode=1 stretchH=100 smooth=1 aa=1 padding=0,0,0,0 spacing=0,0 "
            "outline=0\n";
    info << "common lineHeight=" << line_height << " base=" << ascent << " scaleW=" << page_width
         << " scaleH=" << page_height
         << " pages=1 packed=0 alphaChnl=1 redChnl=0 greenChnl=0 blueChnl=0\n";
    info << "page id=0 file=\"" << page_name << "\"\n";
    info << "chars count=" << glyphs.size() << "\n";
    for (const Placed& g : glyphs)
        info << "char id=" << g.code << " x=" << g.x << " y=" << g.y << " width=" << g.glyph.width
             << " height=" << g.glyph.height << " xoffset=" << g.glyph.left << " yoffset=" << ascent - g.glyph.top
             << " xadvance=" << g.glyph.advance << " page=0 chnl=15\n";
    std::ostringstream pairs;
    int count = 0;
    // Every ordered pair is asked, about 24,600 queries for 157 glyphs; only non-zero amounts are
    // written.
    for (const Placed& first : glyphs)
        for (const Placed& second : glyphs)
            if (const int amount = face.kerning(first.code, second.code)) {
                pairs << "kerning first=" << first.code << " second=" << second.code << " amount=" << amount
                      << "\n";
                ++count;
            }
    // The count must come before the pairs, so the pairs are gathered in their own stream first.
    info << "kernings count=" << count << "\n" << pairs.str();

    vek::Font font;
    const std::string info_text = info.str();
    vek::StringTStream in(info_text.c_str());
    font.read_info_form(in);
    vek::MemBuffer buffer(vek::Buffer::READ | vek::Buffer::WRITE);
    vek::BStream out(&buffer);
    font.write_binary(out);

    // The folder keeps its trailing slash, so the page lands beside the font.
    const std::string folder = entry.path.substr(0, entry.path.size() - font_name.size());
    return {{entry.path, std::string(buffer.data(), static_cast<std::size_t>(buffer.size()))},
            {folder + page_name, png_bytes(page)}};
}

} // namespace bake
