/*
 * Tests for Font. They cover reading a font in three forms: key=value info text, a bracketed
 * section text, and a binary layout that the "fnt" extension reads after a four-byte magic and
 * "fnb" reads bare. They also cover writing the binary form back, measuring text with scaled,
 * rounded advances and kerning, laying one quad per glyph for drawing, and the shimmer colours.
 * Helpers flatten a font's glyph and kerning tables into maps so that whole tables compare in one
 * assertion, and they build section text or binary bytes by hand. The FontResources fixture serves
 * a folder of files through the resource service, with a texture loader that records the names it
 * is asked for, so tests can check which page a font loads and how glyphs bind to it.
 */
#include "Art/font.h"

#include "Art/draw.h"
#include "Art/spritequads.h"

#include "fonts.h"

#include "../base/errorcapture.h"
#include "../skin/alloccount.h"
#include "../res/resfixture.h"

#include "base/bstream.h"
#include "base/membuffer.h"
#include "base/textio.h"

#include <boost/function.hpp>

#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include <cmath>
#include <string>
#include <vector>

namespace vek {
namespace font_test {

using testing::InfoFile;
using testing::message_of;
using testing::read_font;
using testing::write_font;
using ::testing::HasSubstr;

// The fields of a glyph the files carry, for comparing whole tables.
std::vector<int> fields(const Font::Glyph& g)
{
    // The order here is xoffset, yoffset, x, y, width, height, xadvance, and every expected table
    // below lists values in this order. It is not the order the info form gives them: an info
    // glyph {66, 1, 2, 3, 4, 5, 6, 7} reads back as {5, 6, 1, 2, 3, 4, 7}.
    return {g.xoffset, g.yoffset, g.x, g.y, g.width, g.height, g.xadvance};
}

// Keyed by code, so two fonts compare equal exactly when they hold the same codes with the same
// seven fields, and a failure prints the whole table sorted by code.
std::map<int, std::vector<int>> glyph_table(const Font& font)
{
    std::map<int, std::vector<int>> table;
    for (const auto& [code, glyph] : font.glyphs())
        table[code] = fields(glyph);
    return table;
}

std::map<std::pair<int, int>, int> kerning_table(const Font& font)
{
    // Copies each kerning entry, a (first, second) code pair mapped to its amount, into a std::map
    // so that whole tables compare and print in pair order.
    return {font.kerning().begin(), font.kerning().end()};
}

Font sample_font()
{
    Font font;
    // EXPECT_TRUE rather than ASSERT_TRUE, because gtest's ASSERT macros can only be used in
    // functions returning void; a failed read still returns the font and the caller's checks then
    // fail too.
    EXPECT_TRUE(read_font(font, testing::info_text(testing::sample_info()), "fnt"));
    return font;
}

// The binary form laid out by hand: per glyph the code and seven values.
struct BinaryGlyph {
    int code;
    std::array<int, 7> values;
};

// Lays out the binary form without the magic, so the result is read under "fnb". The layout is a
// zero version byte, the page handle as ResHandle::write puts it, a glyph count, and then per
// glyph an int code, a zero byte and seven two-byte values (19 bytes with 4-byte ints). After that
// come the pair count, three ints per pair, the line height and the spacing.
std::string binary_file(const std::vector<BinaryGlyph>& glyphs, const std::vector<testing::InfoPair>& pairs,
                        int line_height, int spacing)
{
    MemBuffer buffer(Buffer::WRITE | Buffer::CREATE);
    BStream stream(&buffer);
    stream.write_byte(0);
    ResHandle<Texture> page;
    page.set_name("page.png");
    page.write(stream);
    stream.write_uint(static_cast<unsigned>(glyphs.size()));
    for (const BinaryGlyph& glyph : glyphs) {
        stream.write_int(glyph.code);
        stream.write_byte(0);
        for (int value : glyph.values) {
            // Low byte first, and only bits 0 to 15 survive: 40000 (0x9C40) is read back
            // sign-extended as 40000 - 65536 = -25536, and 65535 as -1.
            const unsigned char bytes[2] = {static_cast<unsigned char>(value), static_cast<unsigned char>(value >> 8)};
            stream.write(bytes, 2);
        }
    }
    stream.write_uint(static_cast<unsigned>(pairs.size()));
    for (const testing::InfoPair& pair : pairs)
        for (int value : pair)
            stream.write_int(value);
    stream.write_int(line_height);
    stream.write_int(spacing);
    return std::string(buffer.data(), static_cast<std::size_t>(buffer.size()));
}

TEST(FontInfoForm, ReadsSpacingLineHeightPageGlyphsAndKerning)
{
    const Font font = sample_font();
    EXPECT_EQ(font.spacing(), 1);
    // The line height takes the vertical spacing.
    EXPECT_EQ(font.line_height(), 22);
    EXPECT_EQ(font.texture().id().m_name.str(), "pages/test_0.png");
    // A font that has just been read has not yet bound its glyphs to the page; the resource tests
    // show that finding a glyph binds them.
    EXPECT_FALSE(font.bound());
    // Row 65 reads xoffset -1, yoffset 1, texel (0, 16), 10 by 12, xadvance 9.
    const std::map<int, std::vector<int>> expected = {
        {32, {0, 13, 0, 0, 0, 0, 4}},    {53, {1, 1, 40, 0, 8, 12, 9}},  {65, {-1, 1, 0, 16, 10, 12, 9}},
        {86, {0, 1, 12, 16, 11, 12, 10}}, {87, {0, 1, 24, 16, 14, 12, 15}},
    };
    EXPECT_EQ(glyph_table(font), expected);
    const std::map<std::pair<int, int>, int> kerning = {{{65, 86}, -2}, {{86, 65}, -1}};
    EXPECT_EQ(kerning_table(font), kerning);
}

TEST(FontInfoForm, WithoutKerningLinesTheTableIsEmptied)
{
    // Reading into a font that already holds the sample checks that the earlier kerning does not
    // survive: the table is empty while the five glyphs are read again.
    Font font = sample_font();
    InfoFile file = testing::sample_info();
    file.kernings = false;
    ASSERT_TRUE(read_font(font, testing::info_text(file), "fnt"));
    EXPECT_TRUE(font.kerning().empty());
    EXPECT_EQ(font.glyphs().size(), 5u);
}

TEST(FontInfoForm, ALaterLoadReplacesTheTablesAndUnbinds)
{
    Font font = sample_font();
    // Bound first, so the test shows that a later read clears the bound state as well as the
    // tables.
    font.bind_glyphs();
    InfoFile file;
    file.glyphs = {{66, 1, 2, 3, 4, 5, 6, 7}};
    file.kerning = {{66, 66, 3}};
    ASSERT_TRUE(read_font(font, testing::info_text(file), "fnt"));
    EXPECT_FALSE(font.bound());
    // Nothing of the sample is merged in: the only glyph is 66, with the info order x, y, width,
    // height, xoffset, yoffset, xadvance rearranged into the fields() order.
    EXPECT_EQ(glyph_table(font), (std::map<int, std::vector<int>>{{66, {5, 6, 1, 2, 3, 4, 7}}}));
    EXPECT_EQ(kerning_table(font), (std::map<std::pair<int, int>, int>{{{66, 66}, 3}}));
}

TEST(FontInfoForm, MisplacedOrMissingWordsAreSyntaxErrors)
{
    const std::string good = testing::info_text(testing::sample_info());
    struct Case {
        const char* label;
        std::string text;
        const char* message;
    };
    // Replaces only the first occurrence, so each key below has to appear in the good text, or
    // find gives npos and replace throws std::out_of_range before the parser runs.
    auto replaced = [&](const std::string& what, const std::string& with) {
        std::string text = good;
        text.replace(text.find(what), what.size(), with);
        return text;
    };
    const Case cases[] = {
        {"a key renamed", replaced("xoffset=-1", "xoff=-1"), "unexpected symbol 'xoff', must be 'xoffset'"},
        {"spacing without its comma", replaced("spacing=1,2", "spacing=1 2"), "unexpected symbol '2', must be ','"},
        {"a char line without its id", replaced("char id=65", "char key=65"), "unexpected symbol 'key', must be 'id'"},
        {"cut inside a char line", good.substr(0, good.find("xadvance=10")), "unexcepted end of file reached"},
        {"cut inside the info line", good.substr(0, 40), "unexcepted end of file reached"},
        {"cut inside a kerning line", good.substr(0, good.rfind("amount")), "unexcepted end of file reached"},
    };
    for (const Case& c : cases) {
        // A fresh Font for each case, so an exception from one case leaves nothing behind for the
        // next; the label is streamed so a failure names its case.
        Font font;
        EXPECT_THAT(message_of<errors::Syntax>([&] { read_font(font, c.text, "fnt"); }), HasSubstr(c.message))
            << c.label;
    }
}

// A section-form file with one glyph per Char line.
std::string section_file(const std::string& head, const std::vector<std::string>& chars,
                         const std::string& padding = std::string())
{
    // The page name is written in mixed case; the test below expects "font.png", so the page name
    // comes back lower-cased.
    std::string text = "[HGEFONT]\n" + head + "Bitmap=Font.PNG\n";
    for (const std::string& line : chars)
        text += "Char=" + line + "\n";
    return text + padding;
}

TEST(FontSectionForm, WithoutPaddingGlyphsKeepTheirAdvanceAndTheLineIsTheTallest)
{
    Font font;
    // Char fields are token, x, y, width, height, a, c. For "A": texel (10, 1), 12 by 20, and
    // xadvance 1 + 12 + 2 = 15. The token 42 is read as hex, giving 'B'.
    ASSERT_TRUE(read_font(font, section_file("", {"\"A\",10,1,12,20,1,2", "42,30,1,10,22,-1,1", "\" \",1,1,5,24,0,0"}),
                          "fnt"));
    EXPECT_EQ(font.texture().id().m_name.str(), "font.png");
    // xoffset a, yoffset 0, xadvance a + w + c.
    const std::map<int, std::vector<int>> expected = {
        {' ', {0, 0, 1, 1, 5, 24, 5}},
        {'A', {1, 0, 10, 1, 12, 20, 15}},
        {'B', {-1, 0, 30, 1, 10, 22, 10}},
    };
    EXPECT_EQ(glyph_table(font), expected);
    // The space is the tallest glyph at 24, so the line height is 24.
    EXPECT_EQ(font.line_height(), 24);
    EXPECT_TRUE(font.kerning().empty());
}

TEST(FontSectionForm, PaddingMovesOffsetsAndNarrowsAdvancesAndLines)
{
    Font font;
    const std::vector<std::string> chars = {"\"A\",10,1,12,20,1,2", "42,30,1,10,22,-1,1"};
    // With Padding=2,3,4,5, xoffset loses the third value (1 - 4 = -3) and yoffset loses the first
    // (-2). Advances lose the third plus the fourth (15 - 9 = 6), and the tallest height 22 loses
    // the first plus the second (22 - 5 = 17).
    ASSERT_TRUE(read_font(font, section_file("", chars, "Padding=2,3,4,5\n"), "fnt"));
    const std::map<int, std::vector<int>> expected = {
        {'A', {1 - 4, -2, 10, 1, 12, 20, 15 - 9}},
        {'B', {-1 - 4, -2, 30, 1, 10, 22, 10 - 9}},
    };
    EXPECT_EQ(glyph_table(font), expected);
    EXPECT_EQ(font.line_height(), 22 - 5);

    // 22 - (20 + 3) would be -1, but the expected line height is 0, so the line height stops at
    // zero.
    ASSERT_TRUE(read_font(font, section_file("", chars, "Padding=20,3,0,0\n"), "fnt"));
    EXPECT_EQ(font.line_height(), 0);
}

TEST(FontSectionForm, OneByteTokensStandForThemselvesOthersAreHexadecimal)
{
    struct Case {
        const char* token;
        int code;
    };
    // Quoted or single-character tokens give that character; any other token is hex. "141" gives
    // 'A', so only the low byte of 0x141 is kept. An empty quote and the non-hex "zz" both give
    // code 0.
    const Case cases[] = {
        {"\"A\"", 'A'}, {"41", 'A'},   {"5", '5'},     {"\"5\"", '5'},   {"0x35", '5'},
        {"\",\"", ','}, {"141", 'A'}, {"\"\"", 0},    {"zz", 0},        {"7e", '~'},
    };
    for (const Case& c : cases) {
        Font font;
        ASSERT_TRUE(read_font(font, section_file("", {std::string(c.token) + ",0,0,1,1,0,0"}), "fnt")) << c.token;
        ASSERT_EQ(font.glyphs().size(), 1u) << c.token;
        EXPECT_EQ(font.glyphs().begin()->first, c.code) << c.token;
    }
}

TEST(FontSectionForm, ALaterLineOfTheSameByteReplacesTheEarlier)
{
    Font font;
    ASSERT_TRUE(read_font(font, section_file("", {"\"A\",1,1,1,1,0,0", "41,7,7,7,7,0,0"}), "fnt"));
    // Only the later line's fields remain: a and c are 0, so xadvance is just the width 7.
    EXPECT_EQ(glyph_table(font), (std::map<int, std::vector<int>>{{'A', {0, 0, 7, 7, 7, 7, 7}}}));
}

TEST(FontSectionForm, TheLocaleMapsBytesToCharacters)
{
    Font font;
    // With the Locale head line, the unquoted byte C0 is stored under code 0x0410 and no longer
    // under 0xC0, while the quoted 'a' keeps its own code.
    ASSERT_TRUE(read_font(font, section_file("Locale .1251\n", {"C0,0,0,4,4,0,0", "\"a\",0,0,4,4,0,0"}), "fnt"));
    EXPECT_TRUE(font.has_glyph(0x0410));
    EXPECT_TRUE(font.has_glyph('a'));
    EXPECT_FALSE(font.has_glyph(0xC0));

    // Reading again without that line stores C0 under 0xC0, so the mapping comes from each file
    // and is not kept by the font.
    ASSERT_TRUE(read_font(font, section_file("", {"C0,0,0,4,4,0,0"}), "fnt"));
    EXPECT_TRUE(font.has_glyph(0xC0));
}

TEST(FontSectionForm, BrokenFilesAreSyntaxErrors)
{
    struct Case {
        const char* label;
        std::string text;
        const char* message;
    };
    const Case cases[] = {
        {"another header", "[OTHERFONT]\nBitmap=a.png\n", "unexpected symbol 'OTHERFONT', must be 'HGEFONT'"},
        {"no page", "[HGEFONT]\nChar=41,0,0,1,1,0,0\n", "unexpected symbol 'Char', must be 'Bitmap'"},
        {"a short Char line", section_file("", {"41,0,0,1,1,0", "42,0,0,1,1,0,0"}),
         "unexpected symbol 'Char', must be ','"},
        {"an empty symbol in place of a comma", section_file("", {"41,0,0,1,1,0\"\"0"}),
         "expected symbol ',' not found"},
        {"a short Padding", section_file("", {}, "Padding=1,2,3"), "unexcepted end of file reached"},
        {"only the header", "[HGEFONT]", "unexcepted end of file reached"},
    };
    for (const Case& c : cases) {
        Font font;
        EXPECT_THAT(message_of<errors::Syntax>([&] { read_font(font, c.text, "fnt"); }), HasSubstr(c.message))
            << c.label;
    }
}

TEST(FontBinaryForm, WritesReadBackTheSameFontUnderBothExtensions)
{
    const Font font = sample_font();
    const std::string fnb = write_font(font, "fnb");
    const std::string fnt = write_font(font, "fnt");
    // The "fnt" writer puts the four-byte magic "bfnt" in front of exactly the bytes the "fnb"
    // writer gives.
    EXPECT_EQ(fnt, "bfnt" + fnb);
    // std::pair deduces pair<std::string, const char*>, and both forms must read back every table,
    // the line height, the spacing and the page id unchanged.
    for (const auto& [bytes, extension] : {std::pair(fnb, "fnb"), std::pair(fnt, "fnt")}) {
        Font again;
        ASSERT_TRUE(read_font(again, bytes, extension)) << extension;
        EXPECT_EQ(glyph_table(again), glyph_table(font)) << extension;
        EXPECT_EQ(kerning_table(again), kerning_table(font)) << extension;
        EXPECT_EQ(again.line_height(), font.line_height()) << extension;
        EXPECT_EQ(again.spacing(), font.spacing()) << extension;
        EXPECT_EQ(again.texture().id(), font.texture().id()) << extension;
    }
}

TEST(FontBinaryForm, OtherExtensionsWriteNothingAndReadNothing)
{
    const Font font = sample_font();
    MemBuffer buffer(Buffer::WRITE | Buffer::CREATE);
    // Extensions are matched case-sensitively: "FNT" is refused like "png", and a refused write
    // leaves the buffer empty.
    EXPECT_FALSE(font.write(&buffer, "png"));
    EXPECT_FALSE(font.write(&buffer, "FNT"));
    EXPECT_EQ(buffer.size(), 0);

    Font other;
    // A refused read returns false and leaves the font without glyphs, instead of throwing.
    EXPECT_FALSE(read_font(other, write_font(font, "fnb"), "png"));
    EXPECT_FALSE(read_font(other, write_font(font, "fnb"), ""));
    EXPECT_TRUE(other.glyphs().empty());
}

TEST(FontBinaryForm, MatchesTheLayoutAndKeepsSixteenBitsOfEachGlyphValue)
{
    // Code 65 twice: the later one stays; values read back sign-extended.
    const std::string bytes = binary_file({{65, {1, 2, 3, 4, 5, 6, 7}},
                                           {66, {-1, -32768, 32767, 40000, 0, 0, 65535}},
                                           {65, {-7, 0, 10, 20, 8, 9, 11}}},
                                          {{65, 66, -3}, {65, 66, 4}, {-5, 70000, 2}}, 18, -1);
    Font font;
    ASSERT_TRUE(read_font(font, bytes, "fnb"));
    const std::map<int, std::vector<int>> expected = {
        {65, {-7, 0, 10, 20, 8, 9, 11}},
        {66, {-1, -32768, 32767, 40000 - 65536, 0, 0, -1}},
    };
    EXPECT_EQ(glyph_table(font), expected);
    EXPECT_EQ(kerning_table(font), (std::map<std::pair<int, int>, int>{{{-5, 70000}, 2}, {{65, 66}, 4}}));
    EXPECT_EQ(font.line_height(), 18);
    EXPECT_EQ(font.spacing(), -1);
    EXPECT_EQ(font.texture().id().m_name.str(), "page.png");

    // Written again, the glyph values keep only their low 16 bits.
    Font wide;
    InfoFile file;
    // In info order this glyph has x = 70000 and xoffset = -40000. Kept to 16 bits, they come back
    // as 70000 - 65536 = 4464 and -40000 + 65536 = 25536.
    file.glyphs = {{90, 70000, 0, 0, 0, -40000, 0, 0}};
    ASSERT_TRUE(read_font(wide, testing::info_text(file), "fnt"));
    ASSERT_TRUE(read_font(font, write_font(wide, "fnb"), "fnb"));
    EXPECT_EQ(glyph_table(font), (std::map<int, std::vector<int>>{{90, {-40000 + 65536, 0, 70000 - 65536, 0, 0, 0, 0}}}));
}

TEST(FontBinaryForm, EveryTruncationIsAnEndOfBufferError)
{
    const std::string whole = write_font(sample_font(), "fnt");
    // Every prefix from the empty one up to one byte short of the whole must fail with the same
    // end-of-buffer error, including cuts too short to hold the magic.
    for (std::size_t length = 0; length < whole.size(); ++length) {
        Font font;
        EXPECT_THAT(message_of<errors::Structure>([&] { read_font(font, whole.substr(0, length), "fnt"); }),
                    HasSubstr("unexpected end of buffer"))
            << length;
    }
}

TEST(FontBinaryForm, CountsBeyondTheBytesLeftAreEndOfBufferErrors)
{
    const std::string fixture = binary_file({{65, {1, 2, 3, 4, 5, 6, 7}}}, {{65, 65, 1}}, 10, 0);
    // The counts' places: after the version and the page handle; the pair
    // count after the one glyph of 19 bytes.
    const std::size_t glyph_count = fixture.size() - 4 - 12 - 4 - 19 - 4 - 4;
    const std::size_t pair_count = glyph_count + 4 + 19;
    for (const std::size_t at : {glyph_count, pair_count}) {
        // Each claimed count is larger than the records that follow, from a small 2 up to the
        // largest 32-bit value, and all must end in the end-of-buffer error.
        for (const unsigned claimed : {2u, 0x10000u, 0xFFFFFFFFu}) {
            std::string bytes = fixture;
            // Overwrites the four count bytes low byte first with the claimed value.
            for (int i = 0; i < 4; ++i)
                bytes[at + static_cast<std::size_t>(i)] = static_cast<char>(claimed >> (8 * i));
            Font font;
            EXPECT_THAT(message_of<errors::Structure>([&] { read_font(font, bytes, "fnb"); }),
                        HasSubstr("unexpected end of buffer"))
                << at << " " << claimed;
        }
    }
}

TEST(FontFile, TheFirstBytesOrTokenPickTheForm)
{
    struct Case {
        const char* label;
        std::string bytes;
        bool read;
    };
    // Only the lower-case magic opens the binary form. Text that starts with neither form's first
    // token, including text of only blanks, reads as no font and returns false rather than
    // throwing.
    const Case cases[] = {
        {"binary after the magic", write_font(sample_font(), "fnt"), true},
        {"info form", testing::info_text(testing::sample_info()), true},
        {"section form", section_file("", {"41,0,0,1,1,0,0"}), true},
        {"another first token", "hello world, this is not a font", false},
        {"a magic in other case", "BFNT and more text", false},
        {"nothing but blanks", "     \n  ", false},
    };
    for (const Case& c : cases) {
        Font font;
        EXPECT_EQ(read_font(font, c.bytes, "fnt"), c.read) << c.label;
    }
    // Fewer than four bytes cannot hold the magic.
    Font font;
    EXPECT_THAT(message_of<errors::Structure>([&] { read_font(font, "[ ]", "fnt"); }),
                HasSubstr("unexpected end of buffer"));
}

TEST(FontFile, ReadsFromWhereTheBufferStands)
{
    const std::string font_text = section_file("", {"41,0,0,1,1,0,0"});
    const std::string bytes = "prefix" + font_text;
    MemBuffer buffer(Buffer::READ, bytes.data(), static_cast<int>(bytes.size()));
    // Skips the six bytes of "prefix"; the read starts at the buffer's current position, not at
    // its start.
    buffer.seek(6, Buffer::FROM_START);
    Font font;
    ASSERT_TRUE(font.read(&buffer, "fnt"));
    EXPECT_TRUE(font.has_glyph('A'));
}

// The sample at scale 1: A 1 + 9, V 1 + 10, W 1 + 15; A-V -2, V-A -1.
TEST(FontMeasure, WidthsAddRoundedAdvancesAndKerning)
{
    const Font font = sample_font();
    struct Case {
        std::wstring text;
        float scale;
        int width;
    };
    // Pairs not in the kerning table add nothing, as in "AW": 10 + 16. A negative scale negates
    // every term, kerning included.
    const Case cases[] = {
        {L"", 1, 0},
        {L"A", 1, 10},
        {L"AV", 1, 10 + 11 - 2},
        {L"VA", 1, 11 + 10 - 1},
        {L"AVA", 1, 10 + 11 - 2 + 10 - 1},
        {L"AW", 1, 10 + 16},
        // Each term halved and rounded on its own: 5 + 5.5 -> 6 + -1 -> -1.
        {L"AV", 0.5f, 5 + 6 - 1},
        // -0.5 rounds away from zero too.
        {L"VA", 0.5f, 6 + 5 - 1},
        {L"VA", 0.25f, 3 + 3 + 0},
        // Characters without a glyph count nothing and keep the previous
        // character for kerning: a line break between A and V still kerns.
        {L"A\nV", 1, 10 + 11 - 2},
        {L"\x0410\x0411", 1, 0},
        {L"?A?", 1, 10},
        {L"A V", 1, 10 + 5 + 11},
        {L"55", 2, 20 + 20},
        {L"AV", -1, -10 - 11 + 2},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(font.text_width(c.text, c.scale), c.width) << c.scale;
        // The same text as an int range goes through the other overload, which must give the same
        // width.
        const std::vector<int> codes(c.text.begin(), c.text.end());
        EXPECT_EQ(font.text_width(codes.data(), codes.data() + codes.size(), c.scale), c.width) << c.scale;
    }
}

TEST(FontMeasure, MeasuringAndDrawingIntoRoomAllocateNothing)
{
    Font font = sample_font();
    const std::wstring text = L"AVAW 5?";
    const std::vector<int> codes(text.begin(), text.end());
    SpriteQuads quads;
    // Room for eight quads is made before counting: the seven characters with '?' left out give
    // six quads, so the draw can stay within the reserved room.
    quads.reserve(8);
    font.bind_glyphs();
    Vector2<int> pen;
    testing::AllocationCounter counter;
    EXPECT_EQ(font.text_width(text, 0.5f), font.text_width(codes.data(), codes.data() + codes.size(), 0.5f));
    font.draw(quads, Vector2<int>(1, 2), pen, codes.data(), codes.data() + codes.size(), Color(1, 1, 1, 1), 1,
              Vector2<float>(1, 1));
    EXPECT_EQ(counter.count(), 0);
    EXPECT_EQ(quads.size(), 6u);
}

TEST(FontMeasure, TheFirstCharacterIsKernedAfterCodeZero)
{
    Font font;
    InfoFile file = testing::sample_info();
    // The only kerning pair is (0, 65), so 3 is added only when A comes first. V then A gets no
    // kerning, because the sample's pairs were replaced.
    file.kerning = {{0, 65, 3}};
    ASSERT_TRUE(read_font(font, testing::info_text(file), "fnt"));
    EXPECT_EQ(font.text_width(L"A", 1), 10 + 3);
    EXPECT_EQ(font.text_width(L"AA", 1), 10 + 3 + 10);
    EXPECT_EQ(font.text_width(L"VA", 1), 11 + 10);
}

TEST(FontMeasure, KerningStepsRememberTheCharacter)
{
    const Font font = sample_font();
    int previous = 0;
    // previous starts at 0 and (0, 'A') is not in the sample's table, so the step is 0; previous
    // is still set to 'A'.
    EXPECT_EQ(font.kerning_step(previous, 'A'), 0);
    EXPECT_EQ(previous, 'A');
    EXPECT_EQ(font.kerning_step(previous, 'V'), -2);
    EXPECT_EQ(font.kerning_step(previous, 'A'), -1);
    // 'x' has no glyph and no pair, so the step is 0, but previous still moves on to it.
    EXPECT_EQ(font.kerning_step(previous, 'x'), 0);
    EXPECT_EQ(previous, 'x');
}

TEST(FontMeasure, ExtremeFileValuesStayDefined)
{
    Font font;
    // Section values near the int limits, padding included, must still load without failing.
    ASSERT_TRUE(read_font(font,
                          section_file("", {"41,0,0,2147483647,1,2147483647,2147483647", "42,0,0,1,1,0,0"},
                                       "Padding=2147483647,-2147483648,-2147483648,-1\n"),
                          "fnt"));
    InfoFile file;
    file.hspacing = 2147483647;
    file.vspacing = 2147483647;
    file.line_height = 2147483647;
    file.glyphs = {{65, 0, 0, 1, 1, 0, 0, 2147483647}};
    file.kerning = {{65, 65, -2147483647}};
    // The second read replaces the first font's tables. "A" alone sums xadvance and spacing, both
    // INT_MAX, and gets no kerning before it.
    ASSERT_TRUE(read_font(font, testing::info_text(file), "fnt"));
    // Each term stops at the int range; the sum wraps as ints do.
    EXPECT_EQ(font.text_width(L"A", 1), 2147483647);
    EXPECT_EQ(font.text_width(L"A", 1e30f), 2147483647);
    EXPECT_EQ(font.text_width(L"A", -1e30f), -2147483647 - 1);
    // A NaN scale gives a width of 0 rather than an undefined conversion.
    EXPECT_EQ(font.text_width(L"A", std::nanf("")), 0);
}

// A texture of a given size, for the glyphs' texture rectangles.
class SizedTexture : public Texture {
public:
    SizedTexture(int width, int height)
    {
        m_width = width;
        m_height = height;
    }
    int native_handle() const override { return 1; }
    void reserved() override {}
    std::uint32_t pixel_at_uv(const Vector2<float>&) override { return 0; }
    std::uint32_t pixel_at(const Vector2<int>&) override { return 0; }
};

// Within font_test this name refers to this class, not to vek's TextureLoader. It ignores the
// image bytes, makes every page 256 by 128, and records each name it is given.
class TextureLoader : public SimpleResLoader {
public:
    SharedPtr<Resource> create(const ResDesc& desc, const SharedPtr<ResImage>&) override
    {
        asked.push_back(desc.m_id.m_name.str());
        return SharedPtr<Resource>(new SizedTexture(256, 128));
    }
    std::vector<std::string> asked;
};

// The resource service over a folder holding fonts and a page.
class FontResources : public testing::ResFixture {
protected:
    FontResources()
    {
        InfoFile file = testing::sample_info();
        // The page is named in mixed case; the tests expect "fonts/page.tex" to be loaded,
        // resolved beside the font and lower-cased.
        file.page = "Page.tex";
        start({{"fonts/sample.fnt", testing::info_text(file)},
               {"fonts/sample.fnb", write_font(sample_font(), "fnb")},
               {"fonts/page.tex", "texels"},
               {"fonts/pages/test_0.png", "texels"},
               {"fonts/unknown.fnt", "unknown form"},
               {"fonts/broken.fnt", "[HGEFONT]\nBitmap"}});
        // Kept as a member so tests can read the names the loader was asked for.
        textures = SharedPtr<TextureLoader>(new TextureLoader);
        res->add_loader(SharedPtr<ResLoader>(new FontLoader), type_of<Font>());
        res->add_loader(textures, type_of<Texture>());
    }
    SharedPtr<TextureLoader> textures;
};

TEST_F(FontResources, AFontLoadsItsPageBesideItAndBindsTheGlyphsToIt)
{
    ResHandle<Font> handle(ResID("fonts/sample.fnt", 0));
    Font* font = handle.get();
    ASSERT_NE(font, nullptr);
    // Getting the font loads its page exactly once, under the path beside the font.
    EXPECT_EQ(textures->asked, (std::vector<std::string>{"fonts/page.tex"}));
    const Font::Glyph* v = font->find_glyph('V');
    ASSERT_NE(v, nullptr);
    EXPECT_TRUE(font->bound());
    // The uv rectangle is the texel rectangle divided by the 256 by 128 page: V's (12, 16, 11, 12)
    // gives (12/256, 16/128, 11/256, 12/128).
    EXPECT_EQ(v->uv, RectF(12 / 256.0f, 16 / 128.0f, 11 / 256.0f, 12 / 128.0f));
    EXPECT_EQ(font->find_glyph('x'), nullptr);

    std::vector<ResHandleBase*> held;
    font->collect_dependencies([&](ResHandleBase& h) { held.push_back(&h); });
    ASSERT_EQ(held.size(), 1u);
    // The dependency keeps the page name as the file gave it, lower-cased ("page.tex"), while the
    // loader was asked for the path beside the font.
    EXPECT_EQ(held[0]->id().m_name.str(), "page.tex");
    EXPECT_NE(held[0]->record(), nullptr);
}

TEST_F(FontResources, BinaryFontsLoadByTheirExtension)
{
    ResHandle<Font> handle(ResID("fonts/sample.fnb", 0));
    Font* font = handle.get();
    ASSERT_NE(font, nullptr);
    // The binary copy of the sample names "pages/test_0.png", which is resolved beside the font
    // just as the info form's page is.
    EXPECT_EQ(textures->asked, (std::vector<std::string>{"fonts/pages/test_0.png"}));
    EXPECT_EQ(glyph_table(*font), glyph_table(sample_font()));
}

TEST(FontGlyphs, WithoutThePageTheGlyphsStayUnboundButMeasure)
{
    // No resource service: the page cannot be had.
    Font font = sample_font();
    const Font::Glyph* a = font.find_glyph('A');
    ASSERT_NE(a, nullptr);
    EXPECT_TRUE(font.bound());
    // Finding a glyph still marks the font bound, but with no page the uv rectangle stays empty,
    // while widths (10 + 11 - 2 = 19) need no page.
    EXPECT_EQ(a->uv, RectF());
    EXPECT_EQ(font.text_width(L"AV", 1), 19);
}

TEST_F(FontResources, AFileInNoKnownFormIsNoFontAndSyntaxErrorsFailTheLoad)
{
    ResDesc unknown(type_of<Font>(), ResID("fonts/unknown.fnt", 0));
    // With Res::TRY, a file in no known form loads as null instead of throwing.
    EXPECT_EQ(res->load(unknown, Res::TRY), nullptr);
    ResDesc broken(type_of<Font>(), ResID("fonts/broken.fnt", 0));
    // With flags 0, a syntax error in the file surfaces as ResourceFailedToLoad, whose message
    // mentions the syntax error.
    EXPECT_THAT(message_of<errors::ResourceFailedToLoad>([&] { res->load(broken, 0); }),
                HasSubstr("syntax error"));
}

// A draw service that packs every colour into a number of its own and
// keeps the colours it was given.
class RecordingDraw : public Draw {
public:
    RecordingDraw() : Draw("recording") {}
    void clear(const Color&) override {}
    std::uint32_t pack_color(const Color& color) const override
    {
        packed.push_back(color);
        return static_cast<std::uint32_t>(packed.size());
    }
    mutable std::vector<Color> packed;
};

struct Corner {
    float x, y, u, v;
};

// Each vertex's second uv pair must be zero; only position and the first uv pair are compared.
std::vector<std::vector<Corner>> corners_of(const SpriteQuads& quads)
{
    std::vector<std::vector<Corner>> out;
    for (const SpriteQuads::quad& quad : quads) {
        out.emplace_back();
        for (const ArtVertex& vertex : quad) {
            out.back().push_back({vertex.x, vertex.y, vertex.u0, vertex.v0});
            EXPECT_EQ(vertex.u1, 0.0f);
            EXPECT_EQ(vertex.v1, 0.0f);
        }
    }
    return out;
}

// Exact float comparison; the expected values are sums of halves and fractions over 256 and 128,
// which floats hold exactly.
bool operator==(const Corner& a, const Corner& b)
{
    return a.x == b.x && a.y == b.y && a.u == b.u && a.v == b.v;
}

std::ostream& operator<<(std::ostream& out, const Corner& c)
{
    return out << "(" << c.x << ", " << c.y << " / " << c.u << ", " << c.v << ")";
}

// The corners of a picture at (x0, y0) of size (w, h) cut from (tx, ty) of
// the 256 by 128 page.
std::vector<Corner> quad_at(float x0, float y0, float w, float h, int tx, int ty, int tw, int th)
{
    const float u = tx / 256.0f, v = ty / 128.0f, du = tw / 256.0f, dv = th / 128.0f;
    return {{x0, y0, u, v}, {x0 + w, y0, u + du, v}, {x0 + w, y0 + h, u + du, v + dv}, {x0, y0 + h, u, v + dv}};
}

TEST_F(FontResources, DrawingLaysOneQuadPerGlyphAlongThePen)
{
    ResHandle<Font> handle(ResID("fonts/sample.fnt", 0));
    Font* font = handle.get();
    ASSERT_NE(font, nullptr);
    // A: offset (-1, 1), 10 x 12 at (0, 16); V: offset (0, 1), 11 x 12 at
    // (12, 16); 5: offset (1, 1), 8 x 12 at (40, 0).
    struct Case {
        const char* label;
        std::vector<int> text;
        Vector2<float> scale;
        std::vector<std::vector<Corner>> quads;
        int pen_x;
    };
    // For "kerned pair", A is placed at (100 - 1, 50 + 1) = (99, 51) and the pen moves to 110. V's
    // kerning of -2 brings it to 108, and 108 + 11 = 119.
    const Case cases[] = {
        {"nothing", {}, {1, 1}, {}, 100},
        {"one glyph", {'A'}, {1, 1}, {quad_at(99, 51, 10, 12, 0, 16, 10, 12)}, 110},
        {"kerned pair", {'A', 'V'}, {1, 1},
         {quad_at(99, 51, 10, 12, 0, 16, 10, 12), quad_at(108, 51, 11, 12, 12, 16, 11, 12)}, 119},
        {"kerned across a line break", {'A', '\n', 'V'}, {1, 1},
         {quad_at(99, 51, 10, 12, 0, 16, 10, 12), quad_at(108, 51, 11, 12, 12, 16, 11, 12)}, 119},
        {"characters without glyphs", {0x0410, '?', 0x0411}, {1, 1}, {}, 100},
        // Half size: the pen moves by rounded terms, the picture by exact ones.
        {"half size", {'A', 'V', '5'}, {0.5f, 0.5f},
         {quad_at(99.5f, 50.5f, 5, 6, 0, 16, 10, 12), quad_at(104, 50.5f, 5.5f, 6, 12, 16, 11, 12),
          quad_at(110.5f, 50.5f, 4, 6, 40, 0, 8, 12)},
         115},
        {"stretched", {'5'}, {2, 3}, {quad_at(102, 53, 16, 36, 40, 0, 8, 12)}, 120},
    };
    for (const Case& c : cases) {
        SpriteQuads quads;
        const Vector2<int> start(100, 50);
        // The pen starts at (-7, -7) to show that draw sets it from start rather than adding to
        // it; its y stays at start's 50.
        Vector2<int> pen(-7, -7);
        font->draw(quads, start, pen, c.text.data(), c.text.data() + c.text.size(), Color(1, 1, 1, 1), 0, c.scale);
        EXPECT_EQ(corners_of(quads), c.quads) << c.label;
        EXPECT_EQ(pen.x, c.pen_x) << c.label;
        EXPECT_EQ(pen.y, 50) << c.label;
        // The pen moves by the widths the font measures.
        EXPECT_EQ(pen.x - start.x, font->text_width(c.text.data(), c.text.data() + c.text.size(), c.scale.x))
            << c.label;
    }
}

TEST(FontDraw, QuadsAreAppendedAfterThoseInTheList)
{
    Font font = sample_font();
    SpriteQuads quads;
    SpriteQuads::quad first;
    first[0].x = 42;
    quads.insert(quads.end(), first);
    const int text[] = {'V', 'A', 'W'};
    Vector2<int> pen;
    font.draw(quads, Vector2<int>(0, 0), pen, text, text + 3, Color(1, 1, 1, 1), 0, Vector2<float>(1, 1));
    ASSERT_EQ(quads.size(), 4u);
    // The quad already in the list is left as it is, and the glyph quads follow it.
    EXPECT_EQ(quads[0][0].x, 42);
    EXPECT_EQ(quads[1][0].x, 0);
    // V ends at 11; the V-A kerning of -1 and A's xoffset of -1 put A at 9. The pen is then 10 +
    // 10 = 20, where W starts with no A-W kerning, and W's 16 makes 36.
    EXPECT_EQ(quads[2][0].x, 11 - 1 - 1);
    EXPECT_EQ(quads[3][0].x, 11 - 1 + 10);
    EXPECT_EQ(pen, Vector2<int>(11 - 1 + 10 + 16, 0));
}

TEST(FontDraw, VertexColoursComeFromTheDrawServiceWithTheShimmerAtEachCorner)
{
    Font font = sample_font();
    const int text[] = {'A', 'V'};
    const Color color(0.2f, 0.4f, 0.6f, 0.8f);
    const Vector2<float> scale(1, 1);
    Vector2<int> pen;

    // Without a draw service the colour takes the batch vertices' form.
    SpriteQuads plain;
    // No RecordingDraw exists yet, so every corner of every quad gets the same colour from
    // Draw::pack_bytes.
    font.draw(plain, Vector2<int>(3, 4), pen, text, text + 2, color, 0, scale);
    for (const SpriteQuads::quad& quad : plain)
        for (const ArtVertex& vertex : quad)
            EXPECT_EQ(vertex.color, Draw::pack_bytes(color));

    RecordingDraw draw;
    for (const float brilliance : {0.0f, 0.75f}) {
        // Cleared so that the call numbers, which are also the vertex colours, start again at 1.
        draw.packed.clear();
        SpriteQuads quads;
        font.draw(quads, Vector2<int>(3, 4), pen, text, text + 2, color, brilliance, scale);
        // Two glyphs with four corners each give eight calls, one per corner.
        ASSERT_EQ(draw.packed.size(), 8u);
        std::uint32_t count = 0;
        for (const SpriteQuads::quad& quad : quads) {
            for (const ArtVertex& vertex : quad) {
                EXPECT_EQ(vertex.color, ++count);
                Color expected;
                const float position[2] = {vertex.x, vertex.y};
                // Each packed colour equals shimmer_color at that corner's own position, so at
                // brilliance 0.75 the first two corners of a quad differ.
                font.shimmer_color(color, expected, brilliance, position);
                const Color& packed = draw.packed[count - 1];
                EXPECT_EQ(packed.r, expected.r) << brilliance << " " << count;
                EXPECT_EQ(packed.g, expected.g) << brilliance << " " << count;
                EXPECT_EQ(packed.b, expected.b) << brilliance << " " << count;
                EXPECT_EQ(packed.a, color.a);
            }
        }
        if (brilliance != 0) {
            EXPECT_NE(draw.packed[0], draw.packed[1]);
        }
    }
}

TEST(FontGlyphs, VisitsInCodeOrderAndRefusesAnEmptyVisitor)
{
    Font font = sample_font();
    std::vector<int> codes;
    font.for_each_glyph([&](int code, const Font::Glyph&) { codes.push_back(code); });
    // Codes come in ascending order whatever order the file had, and visiting binds the glyphs.
    EXPECT_EQ(codes, (std::vector<int>{32, 53, 65, 86, 87}));
    EXPECT_TRUE(font.bound());
    // An empty boost::function throws bad_function_call when it is called, and the test expects
    // that to reach the caller.
    EXPECT_THROW(font.for_each_glyph(Font::GlyphVisitor()), boost::bad_function_call);
}

TEST(FontShimmer, NoBrillianceKeepsTheColourAndAnyStaysInRange)
{
    Font font;
    const Color in(0.25f, 0.5f, 0.75f, 0.4f);
    const float origin[2] = {0, 0};
    for (const float brilliance : {0.0f, 1e-8f, -1e-8f}) {
        // out starts at 9 in every channel, so all four, alpha included, must be written even when
        // nothing changes.
        Color out(9, 9, 9, 9);
        font.shimmer_color(in, out, brilliance, origin);
        EXPECT_EQ(out.r, in.r);
        EXPECT_EQ(out.g, in.g);
        EXPECT_EQ(out.b, in.b);
        EXPECT_EQ(out.a, in.a);
    }
    EXPECT_TRUE(font.bound());

    int changed = 0;
    for (const Color& base : {in, Color(0, 0, 0, 1), Color(1, 1, 1, 0)}) {
        for (const float brilliance : {1.0f, -1.0f, 5.0f}) {
            for (int i = 0; i < 50; ++i) {
                const float position[2] = {i * 3.7f - 40, i * 1.3f + 2};
                Color out = base;
                // in and out are the same object, so shimmer_color has to work when its input and
                // output alias.
                font.shimmer_color(out, out, brilliance, position);
                for (const float channel : {out.r, out.g, out.b}) {
                    EXPECT_GE(channel, 0.0f);
                    EXPECT_LE(channel, 1.0f);
                }
                EXPECT_EQ(out.a, base.a);
                // Across 3 colours, 3 brilliances and 50 positions, 450 calls, at least one colour
                // must change.
                changed += out != base;
            }
        }
    }
    EXPECT_GT(changed, 0);
}

TEST(FontShimmer, ThePatternIsFixedInVertexCoordinates)
{
    Font font;
    const Color in(0.5f, 0.5f, 0.5f, 1);
    // At x = 0 the red wave is sin(0); at y = 143 the blue wave's cosine
    // is 1 and its sine is that of 132 / 1.1 = 120.
    const float position[2] = {0, 143};
    Color out;
    font.shimmer_color(in, out, 0.25f, position);
    // At x = 0 the red term is sin(0) = 0, so red stays exactly 0.5.
    EXPECT_EQ(out.r, 0.5f);
    EXPECT_NEAR(out.b, 0.5f + 0.25f * std::sin(120.0), 1e-6);
    Color again;
    // A second call with the same inputs gives the same colour, so no state advances from one call
    // to the next.
    font.shimmer_color(in, again, 0.25f, position);
    EXPECT_EQ(again.g, out.g);
    EXPECT_EQ(again.b, out.b);
}

} // namespace font_test
} // namespace vek
