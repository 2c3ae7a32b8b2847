// The text sprite: words and lines, alignment, missing glyphs, fitting the
// text, the displayed text, its binary and skin forms and its property.
#include "../Art/fonts.h"
#include "../Art/recordingartist.h"

#include "../base/binaryform.h"
#include "../skin/skintest.h"

#include "sprite/textsprite.h"

#include "base/typedesc.h"
#include "res/resrecord.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

namespace vek {
namespace textsprite_test {

// Every glyph advances 10 and is 20 high; a glyph's picture width is its
// place in this alphabet (1 for the space), so that a quad tells which
// character it shows.
const std::wstring k_alphabet = L" abcdefghijklmnopqrstuvwxyz.\x4F60\x597D\x4E16\x754C\xFF0C\x3002\xFF01";

testing::InfoFile fixed_font()
{
    testing::InfoFile file;
    file.hspacing = 0;
    file.vspacing = 0;
    file.line_height = 20;
    for (std::size_t i = 0; i < k_alphabet.size(); ++i)
        file.glyphs.push_back({int(k_alphabet[i]), 0, 0, int(i) + 1, 20, 0, 0, 10});
    return file;
}

// A font held in code under a name, so that handles resolve without the
// resource service.
struct HeldFont {
    // font is declared before record, so it exists when the record adopts it through
    // SharedPtr<Resource>. The record then owns it.
    HeldFont() : font(new Font), record(ResRecord::from_resource(SharedPtr<Resource>(font)))
    {
        EXPECT_TRUE(testing::read_font(*font, testing::info_text(fixed_font()), "fnt"));
        // The handle points at the held record under "fixed.fnt", so set_font needs no resource
        // lookup.
        handle.assign(record, ResID("fixed.fnt", 0));
    }
    // A raw pointer kept for comparisons such as get_font(). Its lifetime belongs to record.
    Font* font;
    SharedPtr<ResRecord> record;
    ResHandle<Font> handle;
};

// The quads of one text line: its pen position and its characters, each at
// its column of 10 units from the line's start ('_' where nothing is drawn).
struct DrawnLine {
    int x, y;
    std::wstring text;
    bool operator==(const DrawnLine& o) const { return x == o.x && y == o.y && text == o.text; }
};

std::ostream& operator<<(std::ostream& out, const DrawnLine& line)
{
    std::string narrow;
    for (wchar_t c : line.text)
        narrow += c < 128 ? char(c) : '?';
    return out << "(" << line.x << ", " << line.y << ", \"" << narrow << "\")";
}

std::vector<DrawnLine> drawn_lines(TextSprite& sprite)
{
    // std::map keeps the lines sorted by their rounded y, top line first.
    std::map<int, std::vector<const SpriteQuads::quad*>> by_y;
    for (const SpriteQuads::quad& quad : sprite.vertices())
        by_y[int(std::lround(quad[0].y))].push_back(&quad);
    std::vector<DrawnLine> lines;
    for (const auto& [y, quads] : by_y) {
        // The line's x comes from its first quad in vertex order, so the first quad of each line
        // must be its leftmost.
        DrawnLine line{int(std::lround(quads.front()->at(0).x)), y, L""};
        for (const SpriteQuads::quad* quad : quads) {
            // The column and the glyph both come from the quad. For example, a quad at x 20 that
            // is 3 wide on a line starting at 0 lands in column 2 and shows 'b'. Skipped columns
            // fill with '_'.
            const std::size_t column = std::size_t(std::lround(((*quad)[0].x - float(line.x)) / 10));
            const long glyph = std::lround((*quad)[1].x - (*quad)[0].x);
            if (line.text.size() < column + 1)
                line.text.resize(column + 1, L'_');
            // A width outside the alphabet's range makes at() throw rather than read past the end.
            line.text[column] = k_alphabet.at(std::size_t(glyph - 1));
        }
        lines.push_back(line);
    }
    return lines;
}

struct TextSpriteTest : ::testing::Test {
    TextSpriteTest()
    {
        text_sprite_anchor();
        sprite->set_font(held.handle);
        // Each test gets a new sprite with the held font and a (0, 0) pivot, so quad positions
        // equal layout positions.
        sprite->set_pivot(Vector2<float>(0, 0));
    }

    HeldFont held;
    SharedPtr<TextSprite> sprite{new TextSprite};
};

TEST_F(TextSpriteTest, LaysTextOutInLines)
{
    struct Case {
        const char* name;
        std::string text;
        Vector2<float> size;
        ArtAlign valign, halign;
        int line_count;
        // line_count can exceed the drawn lines. "ab\n\ncd" counts 3 lines, yet the empty one
        // draws nothing and "cd" lands at y 40.
        std::vector<DrawnLine> lines;
    };
    // {&zh} stands for a sentence without spaces: 你好，世界。！你好
    const Case cases[] = {
        {"blanks at a line start dropped", "ab  cd", {30, 100}, align_begin, align_begin, 2,
         {{0, 0, L"ab"}, {0, 20, L"cd"}}},
        {"blanks inside a line kept", "ab  cd", {60, 100}, align_begin, align_begin, 1, {{0, 0, L"ab  cd"}}},
        {"empty middle line", "ab\n\ncd", {100, 100}, align_begin, align_begin, 3, {{0, 0, L"ab"}, {0, 40, L"cd"}}},
        {"spaces only", "   ", {100, 100}, align_begin, align_begin, 0, {}},
        {"empty text", "", {100, 100}, align_begin, align_begin, 0, {}},
        {"valign end", "ab\ncd\nef", {100, 100}, align_end, align_begin, 3,
         {{0, 40, L"ab"}, {0, 60, L"cd"}, {0, 80, L"ef"}}},
        {"valign center", "ab\ncd\nef", {100, 100}, align_center, align_begin, 3,
         {{0, 20, L"ab"}, {0, 40, L"cd"}, {0, 60, L"ef"}}},
        // (15 - 40) / 2 is -12 toward zero, not -13.
        {"halign center toward zero", "abcd", {15, 15}, align_center, align_center, 1, {{-12, -2, L"abcd"}}},
        {"halign end", "ab\nabc", {35, 100}, align_begin, align_end, 2, {{15, 0, L"ab"}, {5, 20, L"abc"}}},
        {"overlong word alone, not split", "ab abcdefg ab", {30, 100}, align_begin, align_begin, 3,
         {{0, 0, L"ab"}, {0, 20, L"abcdefg"}, {0, 40, L"ab"}}},
        {"exact fit stays on the line", "ab c", {40, 100}, align_begin, align_begin, 1, {{0, 0, L"ab c"}}},
        {"break characters without spaces", "{&zh}", {30, 100}, align_begin, align_begin, 3,
         {{0, 0, L"\x4F60\x597D\xFF0C"}, {0, 20, L"\x4E16\x754C\x3002\xFF01"}, {0, 40, L"\x4F60\x597D"}}},
        {"a word's first character is not tested", "{&lead}", {10, 100}, align_begin, align_begin, 1,
         {{0, 0, L"\xFF0C" L"ab"}}},
        {"a missing glyph draws and advances nothing", "a#b", {100, 100}, align_begin, align_begin, 1,
         {{0, 0, L"ab"}}},
    };
    // The resolver writes a value only for "zh" and "lead" and returns false for any other name.
    sprite->set_resolver([](const std::string& name, std::string& value) {
        if (name == "zh")
            value = "\xE4\xBD\xA0\xE5\xA5\xBD\xEF\xBC\x8C\xE4\xB8\x96\xE7\x95\x8C\xE3\x80\x82\xEF\xBC\x81"
                    "\xE4\xBD\xA0\xE5\xA5\xBD";
        else if (name == "lead")
            value = "\xEF\xBC\x8C" "ab";
        else
            return false;
        return true;
    });
    // One sprite serves every case. Each case sets the text, size and both alignments, so only the
    // resolver carries over.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sprite->set_text(c.text);
        sprite->set_size(c.size);
        sprite->set_valign(c.valign);
        sprite->set_halign(c.halign);
        EXPECT_EQ(drawn_lines(*sprite), c.lines);
        EXPECT_EQ(sprite->line_count(), c.line_count);
    }
}

TEST_F(TextSpriteTest, BreakCharacters)
{
    // Only the listed full-width and ideographic punctuation break a line, never ASCII punctuation
    // or the neighbouring code points.
    for (int c : {0x2026, 0x3001, 0x3002, 0xFF01, 0xFF0C, 0xFF1A, 0xFF1B, 0xFF1F})
        EXPECT_TRUE(TextSprite::is_break_char(c)) << c;
    for (int c : {int(' '), int('\n'), int('.'), int(','), 0x2025, 0x3003, 0xFF0D, 0x4F60})
        EXPECT_FALSE(TextSprite::is_break_char(c)) << c;
}

TEST_F(TextSpriteTest, DisplayTextFollowsTextAndResolver)
{
    std::string value = "one";
    // The resolver writes a value for every name but answers true only for "n". "{&m}" therefore
    // shows as "!&m!" and does not take the value.
    sprite->set_resolver([&](const std::string& name, std::string& out) {
        out = value;
        return name == "n";
    });
    sprite->set_text("x{&n}y{&m}\xE9");
    // The text's own bytes widen one to one; references decode as UTF-8.
    EXPECT_EQ(sprite->get_display_text(), L"xoney!&m!\xE9");
    sprite->set_size({1000, 100});
    // '!', '&' and the widened 0xE9 have no glyph in the fixed font. They advance nothing, so
    // "xoneym" sits in adjacent columns.
    EXPECT_EQ(drawn_lines(*sprite), (std::vector<DrawnLine>{{0, 0, L"xoneym"}}));

    // A new resolver lays the text out again, and so does a new text.
    value = "\xC3\xA9t\xC3\xA9";
    sprite->set_resolver([&](const std::string& name, std::string& out) {
        out = value;
        return name == "n";
    });
    // Setting a resolver alone recomputes the display text from the unchanged text.
    EXPECT_EQ(sprite->get_display_text(), L"x\xE9t\xE9y!&m!\xE9");
    sprite->set_text("{&n}");
    EXPECT_EQ(sprite->get_display_text(), L"\xE9t\xE9");
    // Only 't' has a glyph in the fixed font, so a single quad is drawn.
    EXPECT_EQ(drawn_lines(*sprite), (std::vector<DrawnLine>{{0, 0, L"t"}}));

    // A value that is no UTF-8, and a resolver that throws, leave the text
    // as written: drawing never throws.
    value = "\xFF\xFE";
    sprite->set_text("a{&n}");
    EXPECT_NO_THROW(drawn_lines(*sprite));
    EXPECT_EQ(sprite->get_display_text(), L"a{&n}");
    // A resolver that throws is caught during layout and drawing. The display text keeps the
    // written form.
    sprite->set_resolver([](const std::string&, std::string&) -> bool { throw std::runtime_error("gone"); });
    testing::RecordingArtist artist;
    ASSERT_TRUE(artist.begin_scene());
    EXPECT_NO_THROW(sprite->draw(artist));
    artist.end_scene();
    EXPECT_EQ(sprite->get_display_text(), L"a{&n}");
}

// A change in what the texts read (a price behind a macro) reaches every text
// below the sprite told of it, in child order, without a new resolver.
struct HeardSprite : Sprite {
    // heard belongs to the test and must outlive the sprite.
    HeardSprite(std::vector<std::string>& heard, const char* name) : heard(heard) { set_name(StrCache(name)); }
    void handler_changed() override
    {
        heard.push_back(name().c_str());
        // The base call is what passes the notice on to the children. Without it, nothing below
        // this sprite would lay out again.
        Sprite::handler_changed();
    }
    std::vector<std::string>& heard;
};

TEST_F(TextSpriteTest, HandlerChangedLaysOutEveryTextBelowAgain)
{
    std::vector<std::string> heard;
    SharedPtr<Sprite> scene(new HeardSprite(heard, "scene"));
    SharedPtr<Sprite> panel(new HeardSprite(heard, "panel"));
    SharedPtr<Sprite> last(new HeardSprite(heard, "last"));
    SharedPtr<TextSprite> nested(new TextSprite);
    nested->set_font(held.handle);
    std::string price = "ab";
    scene->set_resolver([&](const std::string& name, std::string& out) {
        out = price;
        return name == "p";
    });
    // Tree: scene holds sprite, panel and last in that order, and panel holds nested. Only the
    // HeardSprite nodes record their names.
    scene->add_child(SharedPtr<Sprite>(sprite));
    scene->add_child(panel);
    panel->add_child(SharedPtr<Sprite>(nested));
    scene->add_child(last);
    sprite->set_text("{&p}");
    nested->set_text("x{&p}");
    sprite->set_size({100, 100});
    EXPECT_EQ(sprite->get_display_text(), L"ab");
    // nested has no resolver of its own, yet resolves "{&p}", so its text reads the scene's
    // resolver from above.
    EXPECT_EQ(nested->get_display_text(), L"xab");
    EXPECT_EQ(sprite->vertices().size(), 2u);

    // The value alone changes: the laid-out texts keep the old one.
    price = "abc";
    // The display text is cached from the last layout and does not call the resolver again by
    // itself.
    EXPECT_EQ(sprite->get_display_text(), L"ab");
    scene->handler_changed();
    // The notice is heard depth first in child order. The text sprites are not HeardSprite, so
    // only their new layout shows they heard it.
    EXPECT_EQ(heard, (std::vector<std::string>{"scene", "panel", "last"}));
    EXPECT_EQ(sprite->get_display_text(), L"abc");
    EXPECT_EQ(nested->get_display_text(), L"xabc");
    // Three quads now, one for each glyph of "abc".
    EXPECT_EQ(sprite->vertices().size(), 3u);

    // A sprite without children hears it and passes nothing on.
    heard.clear();
    last->handler_changed();
    EXPECT_EQ(heard, (std::vector<std::string>{"last"}));
}

TEST_F(TextSpriteTest, ChangesInvalidateTheQuads)
{
    sprite->set_text("ab");
    sprite->set_size({100, 100});
    EXPECT_EQ(sprite->vertices().size(), 2u);
    // vertices() has just laid the text out, so every bit of 0x10F is set. Setting an identical
    // text clears none of them.
    EXPECT_EQ(sprite->valid() & 0x10F, 0x10F);
    sprite->set_text("ab");
    EXPECT_EQ(sprite->valid() & 0x10F, 0x10F);
    // A new text needs new quads.
    sprite->set_text("abc");
    // A different text clears all of 0x10E at once, and vertices() rebuilds the quads.
    EXPECT_EQ(sprite->valid() & 0x10E, 0);
    EXPECT_EQ(sprite->vertices().size(), 3u);
    // Alignment and font keep the text.
    sprite->set_halign(align_end);
    EXPECT_EQ(sprite->valid() & 0x10E, 0x100);
    // Right alignment in width 100 puts "abc", 30 wide, at 100 - 30 = 70.
    EXPECT_EQ(sprite->vertices()[0][0].x, 70);
    sprite->vertices();
    sprite->set_font(held.handle);
    // The vertices() call before this revalidates, and setting the same handle again clears
    // nothing.
    EXPECT_EQ(sprite->valid() & 0x10E, 0x10E);
    // Without the font nothing is laid out or drawn.
    sprite->set_font_name("gone.fnt");
    // A font name that does not resolve leaves get_font null, no quads and no batches. Only 0x100
    // stays set among these bits.
    EXPECT_EQ(sprite->valid() & 0x10E, 0x100);
    EXPECT_EQ(sprite->get_font(), nullptr);
    EXPECT_EQ(sprite->vertices().size(), 0u);
    testing::RecordingArtist artist;
    ASSERT_TRUE(artist.begin_scene());
    sprite->draw(artist);
    artist.end_scene();
    EXPECT_TRUE(artist.batches.empty());
    sprite->set_font(held.handle);
    EXPECT_EQ(sprite->get_font(), held.font);
    ASSERT_TRUE(artist.begin_scene());
    sprite->draw(artist);
    artist.end_scene();
    ASSERT_EQ(artist.batches.size(), 1u);
    // Twelve vertices for the three glyphs of "abc", four each, all in one batch.
    EXPECT_EQ(artist.batches[0].vertices.size(), 12u);
}

TEST_F(TextSpriteTest, FitToText)
{
    struct Case {
        const char* name;
        std::string text;
        float max_width, factor;
        Vector2<float> size;
    };
    // 40 characters: total 400, line height 20, the longest word 60.
    const std::string forty = "abcdef abcdef abcdef abcdef abcdef abcde";
    const Case cases[] = {
        // round(sqrt(20 * 400)) = round(89.44) = 89; six lines of at most 89.
        {"area shape", forty, 300, 1, {89, 120}},
        {"narrow maximum", forty, 70, 1, {70, 120}},
        {"no narrower than the longest word", forty, 30, 1, {60, 120}},
        {"wide factor", forty, 1000, 16, {358, 40}},
        {"a word wider than the maximum", "abcdefghij", 50, 1, {100, 20}},
        {"a negative factor sets no limit", forty, 130, -1, {130, 60}},
        {"empty text", "", 300, 1, {0, 0}},
        {"no width", forty, 0, 1, {0, 0}},
        {"no number", forty, std::nanf(""), 1, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sprite->set_text(c.text);
        sprite->fit_to_text(c.max_width, c.factor);
        EXPECT_EQ(sprite->size(), c.size);
    }
    // The maximum counts in the sprite's scale.
    sprite->set_text(forty);
    sprite->set_scale({2, 2});
    // With scale 2, a maximum of 140 allows only 70 in the sprite's own units. A font that does
    // not resolve fits to (0, 0).
    sprite->fit_to_text(140, 1);
    EXPECT_EQ(sprite->size(), Vector2<float>(70, 120));
    sprite->set_font_name("gone.fnt");
    sprite->fit_to_text(140, 1);
    EXPECT_EQ(sprite->size(), Vector2<float>(0, 0));
}

TEST_F(TextSpriteTest, TextProperty)
{
    std::vector<int> ids;
    // op_list fills ids for every property, and the text property comes first, ahead of inherited
    // ones such as SP_POSITION.
    sprite->property(PropertyOwner::op_list, PropertyOwner::k_all, &ids);
    ASSERT_FALSE(ids.empty());
    EXPECT_EQ(ids.front(), SP_TEXT);
    EXPECT_NE(std::find(ids.begin(), ids.end(), SP_POSITION), ids.end());
    std::string name;
    sprite->property(PropertyOwner::op_name, SP_TEXT, &name);
    EXPECT_EQ(name, "Text");
    Type type;
    sprite->property(PropertyOwner::op_type, SP_TEXT, &type);
    EXPECT_EQ(type, type_of<std::string>());
    std::string text = "set";
    sprite->property(PropertyOwner::op_set, SP_TEXT, &text);
    EXPECT_EQ(sprite->text(), "set");
    std::string got;
    sprite->property(PropertyOwner::op_get, SP_TEXT, &got);
    EXPECT_EQ(got, "set");
    // The class is also found by its plain registered name.
    EXPECT_EQ(TypeRegistry::find_class(Type("vek::TextSprite")) != nullptr, true);
}

TEST_F(TextSpriteTest, BinaryFormRoundTripsAndReadsVersionZero)
{
    sprite->set_text("two words");
    sprite->set_valign(align_end);
    sprite->set_halign(align_center);
    sprite->set_size({77, 33});
    const std::vector<char> bytes = testing::binary_form(*sprite);
    TextSprite read;
    testing::read_binary(read, bytes);
    EXPECT_EQ(read.text(), "two words");
    EXPECT_EQ(read.font().id().m_name.str(), "fixed.fnt");
    EXPECT_EQ(read.valign(), align_end);
    EXPECT_EQ(read.halign(), align_center);
    EXPECT_EQ(read.font_scale(), Vector2<float>(1, 1));
    EXPECT_EQ(read.size(), Vector2<float>(77, 33));
    // Writing the read sprite again gives the same bytes, so no field is lost or added in the
    // round trip.
    EXPECT_EQ(testing::binary_form(read), bytes);
    // Every strict prefix of the bytes must throw, from the empty one to one byte short.
    for (std::size_t cut = 0; cut < bytes.size(); ++cut) {
        TextSprite partial;
        const std::vector<char> prefix(bytes.begin(), bytes.begin() + std::ptrdiff_t(cut));
        EXPECT_THROW(testing::read_binary(partial, prefix), std::exception) << cut;
    }

    // Version 0 ends before the font scale, which reads as (1, 1).
    std::vector<char> old(bytes.begin(), bytes.end() - 8);
    old[0] = 0;
    TextSprite zero;
    testing::read_binary(zero, old);
    EXPECT_EQ(zero.text(), "two words");
    EXPECT_EQ(zero.font_scale(), Vector2<float>(1, 1));
    // The same shortened bytes marked as version 2 are refused.
    old[0] = 2;
    EXPECT_THROW(testing::read_binary(zero, old), std::exception);
}

struct TextSpriteSkin : testing::SkinTest {
    TextSpriteSkin() { text_sprite_anchor(); }
    HeldFont held;
};

TEST_F(TextSpriteSkin, ReadsEveryKeyAndTruncatesTheLineHeight)
{
    const std::string sprite_keys = "state_mask 0 state_value 0 position \"(0, 0)\" pivot \"(0, 0)\" size \"(20, 100)\""
                                    " rotation 0 scale \"(1, 1)\" depth 0 color \"(1, 1, 1)\" shape rectangle"
                                    " clickability full blend_type 0 tex_adress 0 inherit 0";
    const std::string text_keys = " font \"Fonts/Big.FNT\" text \"ab cd ef\" valign bottom halign center"
                                  " brilliance 0.5";
    // "full" carries every key. "short" lacks font_scale, so reading it must throw.
    add("full { " + sprite_keys + text_keys + " font_scale \"(1, 0.99)\" }\nshort { " + sprite_keys + text_keys +
        " }");
    SharedPtr<TextSprite> sprite(new TextSprite);
    sprite->read_skin(SkinPath("full"));
    // The font name is stored lower-cased, so "Fonts/Big.FNT" becomes "fonts/big.fnt". "bottom"
    // reads as align_end.
    EXPECT_EQ(sprite->font().id().m_name.str(), "fonts/big.fnt");
    EXPECT_EQ(sprite->text(), "ab cd ef");
    EXPECT_EQ(sprite->valign(), align_end);
    EXPECT_EQ(sprite->halign(), align_center);
    EXPECT_EQ(sprite->brilliance(), 0.5f);
    EXPECT_EQ(sprite->font_scale(), Vector2<float>(1, 0.99f));

    // 20 x 0.99 gives lines 19 apart: 100 - 3 x 19 = 43.
    sprite->set_font(held.handle);
    EXPECT_EQ(drawn_lines(*sprite), (std::vector<DrawnLine>{{0, 43, L"ab"}, {0, 62, L"cd"}, {0, 81, L"ef"}}));
    const std::vector<char> bytes = testing::binary_form(*sprite);
    TextSprite read;
    testing::read_binary(read, bytes);
    EXPECT_EQ(read.font_scale(), Vector2<float>(1, 0.99f));
    EXPECT_EQ(read.brilliance(), 0.5f);

    // A missing font_scale key fails the whole read with NodeNotFound instead of defaulting to (1,
    // 1).
    EXPECT_THROW(sprite->read_skin(SkinPath("short")), errors::NodeNotFound);
}

} // namespace textsprite_test
} // namespace vek
