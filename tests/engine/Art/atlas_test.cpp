/*
 * Tests atlas rules and texture atlases using the builders in atlases.h. Rules text is read,
 * written and read again, and a rule lookup is checked to need a whole-name regex match with the
 * atlas name placed in the asked folder. Pages are read from text descriptions and from binary
 * tables, and lookups and dependencies come from those pages. The loader picks a reader by the
 * resource name's extension. Each failure path is checked twice: once for the thrown error, and
 * once with an interceptor installed, where the lookup or read carries on.
 */
#include "atlases.h"

#include "../base/errorcapture.h"

#include "res/ressource.h"

#include "base/bstream.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace vek {
namespace {

using testing::atlas_bytes;
using testing::atlas_entry;
using testing::atlas_from_bytes;
using testing::atlas_rule;
using testing::description_text;
using testing::HandleAll;
using testing::rules_from_text;
using testing::rules_text;
using testing::same_entries;
using testing::same_rules;

// Each case runs three ways: text to rules, rules to the exact written text, and that written text
// back to the same rules. The third step proves the writer's output is something the reader
// accepts.
TEST(AtlasRules, ReadOptionsInAnyOrderAndWriteOneRuleALine)
{
    // `written` is the exact expected output, one rule per CRLF line. A rule without COMPRESS or
    // MAX_SIZE writes neither keyword, because atlas_rule defaults to false and {-1, -1}.
    struct Case {
        const char* label;
        const char* text;
        std::vector<AtlasRule> rules;
        const char* written;
    } cases[] = {
        {"no options", "ATLAS icons.res FILTER \"ui/icons/.*\"", {atlas_rule("icons.res", "ui/icons/.*")},
         "ATLAS \"icons.res\" FILTER \"ui/icons/.*\"\r\n"},
        {"repeated options: compress once, the last size",
         "ATLAS a.ta FILTER x MAX_SIZE (64, 32) COMPRESS COMPRESS MAX_SIZE(512,256)",
         {atlas_rule("a.ta", "x", true, {512, 256})}, "ATLAS \"a.ta\" FILTER \"x\" COMPRESS MAX_SIZE(512,256)\r\n"},
        {"sizes with base suffixes", "ATLAS a.ta FILTER x MAX_SIZE(100h,10b)", {atlas_rule("a.ta", "x", false, {256, 2})},
         "ATLAS \"a.ta\" FILTER \"x\" MAX_SIZE(256,2)\r\n"},
        {"names normalised, patterns kept, comments skipped",
         "// atlases of the menus\r\nATLAS \"Menu\\\\Big.RES\" /* the buttons */ FILTER \"menu/b[0-9]+\\\\.png\"\r\n"
         "ATLAS small.res FILTER \"say \\\"hi\\\"\" COMPRESS\r\n",
         {atlas_rule("menu/big.res", "menu/b[0-9]+\\.png"), atlas_rule("small.res", "say \"hi\"", true)},
         "ATLAS \"menu/big.res\" FILTER \"menu/b[0-9]+\\\\.png\"\r\nATLAS \"small.res\" FILTER \"say \\\"hi\\\"\" "
         "COMPRESS\r\n"},
        {"empty", "  // nothing\r\n", {}, ""},
    };
    // Worked numbers from the cases. MAX_SIZE(100h,10b) reads as hex 100 = 256 and binary 10 = 2.
    // A repeated COMPRESS is written once. Of two MAX_SIZE options, only the later (512,256)
    // survives.
    for (const Case& c : cases) {
        const AtlasRules rules = rules_from_text(c.text);
        EXPECT_TRUE(same_rules(rules.rules(), c.rules)) << c.label;
        const std::string written = rules_text(rules);
        EXPECT_EQ(written, c.written) << c.label;
        // "Menu\\Big.RES" has already become "menu/big.res" at this point, so the reread shows
        // that normalised names stay stable.
        EXPECT_TRUE(same_rules(rules_from_text(written).rules(), c.rules)) << c.label;
    }
}

TEST(AtlasRules, MalformedRulesAreSyntaxErrors)
{
    // Each text lacks one required piece: the ATLAS keyword, the FILTER keyword, MAX_SIZE's
    // parentheses, a closing parenthesis, the whole FILTER clause, or a closing quote.
    for (const char* text : {"FILTER x", "ATLAS a.res x", "ATLAS a.res FILTER x MAX_SIZE 3", "ATLAS a.res FILTER x (",
                             "ATLAS a.res FILTER x MAX_SIZE(1,2", "ATLAS a.res", "ATLAS a.res FILTER \"open"}) {
        EXPECT_THROW(rules_from_text(text), errors::Syntax) << text;
    }
}

// find(folder, file, atlas) tries rules in list order. The first filter that matches the whole
// file name sets `atlas` to the folder joined with the rule's name.
TEST(AtlasRules, TheFirstRuleMatchingTheWholeNameGivesTheAtlas)
{
    AtlasRules rules;
    // Order decides overlaps. "ui/icons/12.png" also matches the shared/common.ta pattern, but
    // second.res comes earlier and wins. "ui/icons/star.png" matches first.res before second.res.
    rules.rules() = {atlas_rule("icons.res", "icons/.*"), atlas_rule("first.res", "ui/icons/s.*"),
                     atlas_rule("second.res", "ui/icons/.*"), atlas_rule("shared/common.ta", "ui/icons/[0-9]+\\.png")};
    struct Case {
        const char* file;
        const char* atlas;
    } cases[] = {
        {"ui/icons/star.png", "ui/icons/first.res"},
        {"ui/icons/moon.png", "ui/icons/second.res"},
        {"ui/icons/12.png", "ui/icons/second.res"},
        {"icons/star.png", "ui/icons/icons.res"},
        {"ui/icon", nullptr},
        {"x/ui/icons/star.png", nullptr},
    };
    for (const Case& c : cases) {
        // This sentinel shows that a miss leaves the out-parameter untouched, not cleared.
        std::string atlas = "unchanged";
        const AtlasRule* rule = rules.find("ui/icons/", c.file, atlas);
        // "x/ui/icons/star.png" misses every rule: "ui/icons/.*" would match a suffix of it, but
        // the filter must cover the whole name.
        if (!c.atlas) {
            EXPECT_EQ(rule, nullptr) << c.file;
            EXPECT_EQ(atlas, "unchanged") << c.file;
            continue;
        }
        ASSERT_NE(rule, nullptr) << c.file;
        EXPECT_EQ(atlas, c.atlas) << c.file;
    }

    // A name with a folder of its own is taken as it stands.
    AtlasRules shared;
    // "shared/common.ta" already has a folder, so it is not prefixed with "ui/icons/".
    shared.rules() = {atlas_rule("shared/common.ta", ".*")};
    std::string atlas;
    ASSERT_NE(shared.find("ui/icons/", "ui/icons/x.png", atlas), nullptr);
    EXPECT_EQ(atlas, "shared/common.ta");
}

TEST(AtlasRules, APatternThatIsNoRegularExpressionFailsWhenTestedNamingItsRules)
{
    // Rule a's filter never matches "ui/x.png", so the lookup reaches rule b, whose "ui/(" has an
    // unclosed group.
    AtlasRules rules = rules_from_text("ATLAS a.res FILTER never\r\nATLAS b.res FILTER \"ui/(\"\r\n");
    std::string atlas;
    try {
        rules.find("ui/", "ui/x.png", atlas);
        ADD_FAILURE() << "no error";
    } catch (const errors::BadAtlasFilter& error) {
        const std::string message = error.what();
        // rfind with position 0 checks a prefix: the message must start with the quoted bad filter
        // and then name where the rules came from.
        EXPECT_EQ(message.rfind("bad FILTER \"ui/(\" in ", 0), 0u) << message;
        // A text buffer names itself by its text.
        EXPECT_NE(message.find("ATLAS b.res"), std::string::npos) << message;
        EXPECT_NE(message.find("parenthesis"), std::string::npos) << "the library's reason: " << message;
    }
    // With the first rule matching, find returns before compiling rule b, so a bad filter fails
    // only when a lookup reaches it.
    rules.rules().front().m_filter = "ui/.*";
    EXPECT_NE(rules.find("ui/", "ui/x.png", atlas), nullptr) << "an earlier match never tests the bad pattern";
    // The never-matching filter is restored so the next block reaches the bad rule again.
    rules.rules().front().m_filter = "never";
    {
        // Handled, the bad rule matches nothing and the lookup goes on.
        struct Handle : SimpleExceptionInterceptor<errors::BadAtlasFilter> {
            // The interceptor is active only inside this block, so the earlier try block still saw
            // the throw.
            int handle(const errors::BadAtlasFilter&) override { return 2; }
        } handle;
        // This rule sits after the bad one, so getting "ui/c.res" back proves the lookup went past
        // the bad rule instead of stopping there.
        rules.rules().push_back(atlas_rule("c.res", "ui/.*"));
        ASSERT_NE(rules.find("ui/", "ui/x.png", atlas), nullptr);
        EXPECT_EQ(atlas, "ui/c.res");
    }
}

// Each successful read_description appends one page to whatever is already there. Page and sprite
// names are normalised to lower case with forward slashes.
TEST(TextureAtlas, TextDescriptionsAppendOnePageEach)
{
    TextureAtlas atlas;
    // Two sprite names here normalise to the same key, "ui/icons/star.png". Only the later
    // rectangle {1, 2, 3, 4} is kept, as the expected entries show. The negative height -8 is
    // carried through unchanged.
    const std::string first = description_text("Icons\\Page0.PNG", {{"UI\\Icons\\Star.png", {0, 0, 16, 16}},
                                                                    {"ui/icons/moon.png", {16, 0, 8, -8}},
                                                                    {"ui/icons/star.png", {1, 2, 3, 4}}});
    const std::string second = description_text("icons/page1.png", {});
    for (const std::string& text : {first, second}) {
        StringBuffer buffer(text);
        EXPECT_TRUE(atlas.read_description(&buffer));
    }
    const std::vector<TextureAtlas::Entry> expected = {
        atlas_entry("icons/page0.png", {{"ui/icons/star.png", {1, 2, 3, 4}}, {"ui/icons/moon.png", {16, 0, 8, -8}}}),
        atlas_entry("icons/page1.png", {})};
    EXPECT_TRUE(same_entries(atlas.entries(), expected));
    // The page ID gets number 16, the same number atlas_entry sets through k_page_number, since
    // same_entries above compares whole IDs.
    EXPECT_EQ(atlas.entries()[0].m_texture.id().m_number, 16);

    // Base suffixes as everywhere in the text syntax.
    StringBuffer suffixes("Texture t { filename = p.png resgroup = g } Sprite s.png { texture = t rect = 10h, 11b, "
                          "10o, -1 resgroup = g }");
    TextureAtlas other;
    ASSERT_TRUE(other.read_description(&suffixes));
    // 10h = 16, 11b = 3, 10o = 8, and -1 stays negative, giving RectI(16, 3, 8, -1).
    EXPECT_EQ(other.entries()[0].m_sprites.at("s.png"), RectI(16, 3, 8, -1));
}

TEST(TextureAtlas, ADescriptionThatDoesNotStartWithTextureIsNoAtlas)
{
    TextureAtlas atlas;
    // A first token other than the exact word "Texture", including empty text and lower-case
    // "texture", makes the read return false without throwing. No page is added.
    for (const char* text : {"Sprite a.png { texture = t rect = 0, 0, 1, 1 resgroup = g }", "", "texture t { }"}) {
        StringBuffer buffer(text);
        EXPECT_FALSE(atlas.read_description(&buffer)) << text;
    }
    EXPECT_TRUE(atlas.entries().empty());
}

TEST(TextureAtlas, EveryTruncatedOrAlteredDescriptionIsASyntaxError)
{
    const std::vector<std::string> tokens = {"Texture", "t", "{", "filename", "=", "p.png", "resgroup", "=", "g",
                                             "}", "Sprite", "s.png", "{", "texture", "=", "t", "rect", "=", "1",
                                             ",", "2", ",", "3", ",", "4", "resgroup", "=", "g", "}"};
    // Cut after each token but where a page or a sprite is complete.
    std::vector<std::string> broken;
    std::string text;
    // Stopping at n + 1 < size leaves out the full, valid text. There are 29 tokens, so 28
    // prefixes are built, of which 27 are kept.
    for (std::size_t n = 0; n + 1 < tokens.size(); ++n) {
        text += tokens[n] + " ";
        // After token 9, the closing brace, the text is a complete one-page description, so that
        // prefix would read successfully and is skipped.
        if (n != 9)
            broken.push_back(text);
    }
    for (const char* altered : {"Texture t [ filename = p.png resgroup = g }",
                                "Texture t { filename p.png resgroup = g }",
                                "Texture t { filename = p.png group = g }",
                                "Texture t { filename = p.png resgroup = g } Sprite s.png { rect = 1, 2, 3, 4 }",
                                "Texture t { filename = p.png resgroup = g } Sprite s.png { texture = t rect = 1 2 "
                                "3 4 resgroup = g }",
                                "Texture t { filename = p.png resgroup = g } Texture u { }"})
        broken.push_back(altered);
    // 27 prefixes plus the 6 altered texts give 33. This guards against the list being built
    // empty.
    ASSERT_GT(broken.size(), 20u);
    for (const std::string& bad : broken) {
        TextureAtlas atlas;
        StringBuffer buffer(bad);
        EXPECT_THROW(atlas.read_description(&buffer), errors::Syntax) << bad;
        // The cut just after "Sprite" holds a complete page, yet it still leaves no entries. A
        // failing read commits nothing.
        EXPECT_TRUE(atlas.entries().empty()) << bad;
    }
}

std::vector<TextureAtlas::Entry> three_pages()
{
    // The middle page has no sprites. The last page's rectangle uses -1, 0, INT_MAX and INT_MIN,
    // so every field must survive the table as a full 32-bit signed value.
    return {atlas_entry("atlas/p0.png", {{"a.png", {0, 0, 16, 16}}, {"b.png", {16, 0, 16, 16}}}),
            atlas_entry("atlas/p1.png", {}),
            atlas_entry("atlas/p2.png", {{"c.png", {-1, 2147483647, 0, -2147483647 - 1}}})};
}

TEST(TextureAtlas, TheBinaryTableReadsBackToTheSameBytes)
{
    const std::string bytes = atlas_bytes(three_pages());
    const TextureAtlas atlas = atlas_from_bytes(bytes);
    EXPECT_TRUE(same_entries(atlas.entries(), three_pages()));
    // Writing what was read gives byte-identical output, not just equal entries.
    EXPECT_EQ(atlas_bytes(atlas), bytes);

    // The layout: count, then per page the handle (version 0, the ResID
    // with its own version byte), the sprite count and the sprites.
    MemBuffer buffer(Buffer::READ, bytes.data(), static_cast<int>(bytes.size()));
    BStream in(&buffer);
    EXPECT_EQ(in.read_uint(), 3u);
    EXPECT_EQ(in.read_byte(), 0);
    EXPECT_EQ(in.read_byte(), 0);
    EXPECT_EQ(in.read_string(), "atlas/p0.png");
    // This is the page number 16 that atlas_entry put in the ResID.
    EXPECT_EQ(in.read_int(), 16);
    EXPECT_EQ(in.read_uint(), 2u);
    EXPECT_EQ(in.read_string(), "a.png");

    // A text description and the table it is written as hold the same pages.
    TextureAtlas described;
    StringBuffer text(description_text("atlas/p0.png", {{"a.png", {0, 0, 16, 16}}, {"b.png", {16, 0, 16, 16}}}));
    ASSERT_TRUE(described.read_description(&text));
    // A page read from text and a hand-built page produce the same table. Both have the name
    // "atlas/p0.png", page number 16 and the same two sprites.
    EXPECT_TRUE(same_entries(atlas_from_bytes(atlas_bytes(described)).entries(), {three_pages()[0]}));

    // Reading replaces what was there.
    MemBuffer again(Buffer::READ, bytes.data(), static_cast<int>(bytes.size()));
    // `described` held one page before this read. It now holds the table's 3 pages, not 4.
    ASSERT_TRUE(described.read_binary(&again));
    EXPECT_EQ(described.entries().size(), 3u);
}

TEST(TextureAtlas, TruncatedTablesEndWithoutReservingFromTheirCounts)
{
    const std::string bytes = atlas_bytes(three_pages());
    // Every proper prefix, from zero bytes up to one byte short, must throw Structure. The page
    // added before each read must survive, so a failed binary read leaves existing entries alone.
    for (std::size_t length = 0; length < bytes.size(); ++length) {
        TextureAtlas atlas;
        atlas.add_entry(atlas_entry("kept.png", {}));
        MemBuffer buffer(Buffer::READ, bytes.data(), static_cast<int>(length));
        EXPECT_THROW(atlas.read_binary(&buffer), errors::Structure) << length;
        EXPECT_EQ(atlas.entries().size(), 1u) << length;
    }

    // Counts far beyond the bytes that follow: nothing is set aside for them,
    // and with the error handled the read stops at what the bytes can hold.
    std::string huge_pages = bytes;
    // The first four bytes are the page count, and this sets it to all ones.
    huge_pages.replace(0, 4, "\xff\xff\xff\xff");
    std::string huge_sprites = atlas_bytes({atlas_entry("p.png", {{"a.png", {1, 2, 3, 4}}})});
    // Counting back from the end, the offset skips the 16-byte rectangle, the 5-character name and
    // a 4-byte length. That lands on the page's sprite count, which is overwritten with a huge
    // value.
    huge_sprites.replace(huge_sprites.size() - 4 - 16 - 4 - 5, 4, "\xff\xff\xff\x7f");
    for (const std::string& input : {huge_pages, huge_sprites}) {
        {
            TextureAtlas atlas;
            MemBuffer buffer(Buffer::READ, input.data(), static_cast<int>(input.size()));
            EXPECT_THROW(atlas.read_binary(&buffer), errors::Structure);
        }
        HandleAll handled;
        TextureAtlas atlas;
        MemBuffer buffer(Buffer::READ, input.data(), static_cast<int>(input.size()));
        // With every error handled, the read reports success and keeps only what was really
        // decoded.
        EXPECT_TRUE(atlas.read_binary(&buffer));
        EXPECT_GT(handled.handled, 0);
        // The page count stays bounded by the input length, so the huge count in the header never
        // decided how many pages exist.
        EXPECT_LE(atlas.entries().size(), input.size() / 14);
    }
}

TEST(TextureAtlas, TheFirstPageWithTheSpriteGivesItsHandleAndRectangle)
{
    TextureAtlas atlas;
    // "a.png" is on both pages, with different rectangles, so the test can tell which page
    // answers.
    atlas.add_entry(atlas_entry("p0.png", {{"a.png", {1, 1, 1, 1}}}));
    atlas.add_entry(atlas_entry("p1.png", {{"b.png", {2, 2, 2, 2}}, {"a.png", {3, 3, 3, 3}}}));
    struct Case {
        const char* name;
        bool found;
        const char* page;
        RectI rect;
    } cases[] = {{"a.png", true, "p0.png", {1, 1, 1, 1}},
                 {"b.png", true, "p1.png", {2, 2, 2, 2}},
                 {"c.png", false, "old.png", {9, 9, 9, 9}},
                 {"A.PNG", false, "old.png", {9, 9, 9, 9}}};
    for (const Case& c : cases) {
        ResHandle<Texture> texture(ResID("old.png", 0));
        RectI rect(9, 9, 9, 9);
        EXPECT_EQ(atlas.find_sprite(c.name, texture, rect), c.found) << c.name;
        EXPECT_EQ(texture.id().m_name.str(), c.page) << c.name;
        EXPECT_EQ(rect, c.rect) << c.name;
        // A hit replaces the whole handle, so the page number 16 comes with it.
        EXPECT_EQ(texture.id().m_number, c.found ? 16 : 0) << c.name;
    }
}

TEST(TextureAtlas, DependenciesAreThePageHandles)
{
    TextureAtlas atlas;
    atlas.add_entry(atlas_entry("p0.png", {}));
    atlas.add_entry(atlas_entry("p1.png", {}));
    std::vector<std::string> names;
    // The callback runs once for each page, in page order. A page without sprites still counts as
    // a dependency.
    atlas.collect_dependencies([&names](ResHandleBase& handle) { names.push_back(handle.id().m_name.str()); });
    EXPECT_EQ(names, (std::vector<std::string>{"p0.png", "p1.png"}));
}

TEST(TextureAtlasLoader, ReadsByTheExtensionOfTheName)
{
    const std::string table = atlas_bytes(three_pages());
    const std::string text = description_text("p.png", {{"a.png", {0, 0, 1, 1}}});
    struct Case {
        const char* name;
        const std::string* bytes;
        std::size_t pages;
    } cases[] = {{"a/atlas.ta", &table, 3},     {"a/atlas.res", &text, 1}, {"a/atlas.txt", &text, 0},
                 {"a/atlas", &table, 0},        {"a/atlas.res", &table, 0}, {"a/atlas.tah", &text, 0}};
    TextureAtlasLoader loader;
    for (const Case& c : cases) {
        SharedPtr<ResImage> image(new ResImage);
        image->m_buffer = SharedPtr<Buffer>(new StringBuffer(*c.bytes));
        const SharedPtr<Resource> made = loader.create(ResDesc(type_of<TextureAtlas>(), ResID(c.name, 0)), image);
        const auto* atlas = dynamic_cast<const TextureAtlas*>(made.get());
        EXPECT_EQ(atlas ? atlas->entries().size() : 0u, c.pages) << c.name;
        EXPECT_EQ(bool(made), c.pages != 0) << c.name;
    }
    SharedPtr<ResImage> empty(new ResImage);
    // An image with no buffer produces no resource.
    EXPECT_FALSE(loader.create(ResDesc(type_of<TextureAtlas>(), ResID("a.ta", 0)), empty));
}

} // namespace
} // namespace vek
