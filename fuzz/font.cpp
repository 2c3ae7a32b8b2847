// Font files. The first byte chooses the extension: even "fnt" (the binary
// form after "bfnt", or either text form), odd "fnb" (the bare binary form).
//
// Checks beside the sanitizers: a font read without errors writes a binary
// form that reads back to the same bytes; drawing moves the pen by the width
// the font measures and lays one quad per character that has a glyph.
#include "fuzz.h"

#include "../tests/engine/Art/fonts.h"

#include "Art/spritequads.h"

#include <string>
#include <vector>

namespace vek {
namespace fuzz {

namespace {

void exercise(Font& font)
{
    // Every code the font has, some it lacks, and a kerned pair.
    std::vector<int> text;
    for (const auto& [code, glyph] : font.glyphs()) {
        if (text.size() >= 64)
            break;
        text.push_back(code);
    }
    text.push_back(0);
    text.push_back('\n');
    if (!font.kerning().empty()) {
        text.push_back(font.kerning().begin()->first.first);
        text.push_back(font.kerning().begin()->first.second);
    }
    std::size_t drawable = 0;
    for (int code : text)
        drawable += font.has_glyph(code);

    for (const Vector2<float>& scale : {Vector2<float>(1, 1), Vector2<float>(0.5f, 2), Vector2<float>(-3, 1e9f)}) {
        const int width = font.text_width(text.data(), text.data() + text.size(), scale.x);
        SpriteQuads quads;
        const Vector2<int> start(17, -5);
        Vector2<int> pen;
        font.draw(quads, start, pen, text.data(), text.data() + text.size(), Color(0.5f, 0.5f, 0.5f, 1), 0.5f,
                  scale);
        VEK_FUZZ_CHECK(quads.size() == drawable);
        VEK_FUZZ_CHECK(pen.y == start.y);
        VEK_FUZZ_CHECK(static_cast<unsigned>(pen.x) - static_cast<unsigned>(start.x) == static_cast<unsigned>(width));
    }
    font.for_each_glyph([](int, const Font::Glyph&) {});
}

} // namespace

void run(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return;
    const std::string extension = data[0] % 2 == 0 ? "fnt" : "fnb";
    const std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    Font font;
    ErrorCount errors;
    bool read = false;
    try {
        read = testing::read_font(font, bytes, extension);
    } catch (const Exception&) {
        return;
    }
    if (!read)
        return;
    if (errors.count == 0) {
        const std::string written = testing::write_font(font, "fnb");
        expect_no_error("a written font reads back to the same bytes", [&] {
            Font again;
            VEK_FUZZ_CHECK(testing::read_font(again, written, "fnb"));
            VEK_FUZZ_CHECK(testing::write_font(again, "fnb") == written);
        });
    }
    exercise(font);
}

void write_seeds(Seeds& seeds)
{
    testing::InfoFile wide = testing::sample_info();
    wide.glyphs.push_back({0x0410, 1, 2, 3, 4, -5, -6, 70000});
    wide.kernings = false;
    const std::string texts[] = {
        testing::info_text(testing::sample_info()),
        testing::info_text(wide),
        "[HGEFONT]\nBitmap=font.png\nChar=\" \",1,1,5,24,0,0\nChar=\"A\",10,1,12,20,1,2\nChar=42,30,1,10,22,-1,1\n",
        "[HGEFONT]\nLocale .1251\nBitmap=font.png\nChar=C0,1,1,5,24,0,0\nChar=5,10,1,12,20,1,2\n"
        "Padding=2,3,4,5\n",
    };
    int count = 0;
    for (const std::string& text : texts) {
        Font font;
        testing::read_font(font, text, "fnt");
        seeds.add(std::to_string(count++), std::string(1, '\0') + text);
        seeds.add(std::to_string(count++), std::string(1, '\0') + testing::write_font(font, "fnt"));
        seeds.add(std::to_string(count++), std::string(1, '\1') + testing::write_font(font, "fnb"));
    }
}

} // namespace fuzz
} // namespace vek
