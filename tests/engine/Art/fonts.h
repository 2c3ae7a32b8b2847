// Font files made in code for the font tests and the font fuzz target: the
// generator's "info" layout, the section form, and reading or writing a font
// through a buffer in memory.
#pragma once

#include "Art/font.h"

#include "base/membuffer.h"

#include <array>
#include <sstream>
#include <string>
#include <vector>

namespace vek {
namespace testing {

struct InfoGlyph {
    int id, x, y, width, height, xoffset, yoffset, xadvance;
};

// (first, second, amount)
using InfoPair = std::array<int, 3>;

struct InfoFile {
    std::vector<InfoGlyph> glyphs;
    std::vector<InfoPair> kerning;
    int hspacing = 1;
    int vspacing = 2;
    int line_height = 20;
    std::string page = "Pages/Test_0.PNG";
    // Files without kerning have no "kernings" line.
    bool kernings = true;
};

// As the generator lays its text files out.
inline std::string info_text(const InfoFile& file)
{
    std::ostringstream out;
    out << "info face=\"Test Sans\" size=16 bold=0 italic=0 charset=\"\" unicode=1 stretchH=100 smooth=1 aa=1 "
           "padding=0,0,0,0 spacing="
        << file.hspacing << "," << file.vspacing << " outline=0\n";
    out << "common lineHeight=" << file.line_height
        << " base=13 scaleW=256 scaleH=128 pages=1 packed=0 alphaChnl=1 redChnl=0 greenChnl=0 blueChnl=0\n";
    out << "page id=0 file=\"" << file.page << "\"\n";
    out << "chars count=" << file.glyphs.size() << "\n";
    for (const InfoGlyph& g : file.glyphs)
        out << "char id=" << g.id << "   x=" << g.x << "   y=" << g.y << "   width=" << g.width
            << "   height=" << g.height << "   xoffset=" << g.xoffset << "   yoffset=" << g.yoffset
            << "   xadvance=" << g.xadvance << "   page=0  chnl=15\n";
    if (file.kernings) {
        out << "kernings count=" << file.kerning.size() << "\n";
        for (const InfoPair& k : file.kerning)
            out << "kerning first=" << k[0] << "  second=" << k[1] << "  amount=" << k[2] << "\n";
    }
    return out.str();
}

// A small font: A, V, W, the digit 5 and a space, with A-V and V-A kerned.
inline InfoFile sample_info()
{
    InfoFile file;
    file.glyphs = {
        {32, 0, 0, 0, 0, 0, 13, 4},     {53, 40, 0, 8, 12, 1, 1, 9},   {65, 0, 16, 10, 12, -1, 1, 9},
        {86, 12, 16, 11, 12, 0, 1, 10}, {87, 24, 16, 14, 12, 0, 1, 15},
    };
    file.kerning = {{65, 86, -2}, {86, 65, -1}};
    return file;
}

inline bool read_font(Font& font, const std::string& bytes, const std::string& extension)
{
    MemBuffer buffer(Buffer::READ, bytes.data(), static_cast<int>(bytes.size()));
    return font.read(&buffer, extension);
}

// Empty when the font does not write that extension.
inline std::string write_font(const Font& font, const std::string& extension)
{
    MemBuffer buffer(Buffer::WRITE | Buffer::CREATE);
    if (!font.write(&buffer, extension))
        return std::string();
    return std::string(buffer.data(), static_cast<std::size_t>(buffer.size()));
}

} // namespace testing
} // namespace vek
