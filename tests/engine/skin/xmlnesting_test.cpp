/*
 * Tests xml_nesting, a quick pass over zero-terminated text that reports how deeply elements nest,
 * against the depth TinyXML actually builds from the same bytes. The pass may count more levels
 * than the reader builds but never fewer, and on well-formed text it must count exactly. Comments,
 * CDATA, quoted values, declarations, entities and multi-byte characters are where the two could
 * disagree, so the cases and the random texts lean on them. Given a limit, the pass stops at the
 * first element deeper than that limit and can report where that element starts.
 */
#include "skin/xmlnesting.h"

#include <gtest/gtest.h>

#include <tinyxml.h>

#include <climits>
#include <random>
#include <string>
#include <vector>

namespace vek {
namespace {

// UINT_MAX as the limit lets the pass run to the end of the text.
const unsigned k_no_limit = UINT_MAX;

// Zeros after the text, as the dictionary gives them to the reader.
std::string padded(const std::string& text)
{
    return text + std::string(8, '\0');
}

unsigned element_depth(const TiXmlNode& node)
{
    unsigned deepest = 0;
    for (const TiXmlNode* child = node.FirstChild(); child; child = child->NextSibling()) {
        // Only element nodes add a level; text, comments and declarations pass on their children's
        // depth. For "<D><a/></D>", a gives 1 and D gives 2.
        const unsigned depth = element_depth(*child) + (child->ToElement() ? 1 : 0);
        deepest = std::max(deepest, depth);
    }
    return deepest;
}

// What the reader builds, errors or not: every node it began is kept.
unsigned read_depth(const std::string& text)
{
    const std::string bytes = padded(text);
    TiXmlDocument document;
    // Parse errors are not checked: the depth of whatever tree was built is what gets compared.
    document.Parse(bytes.c_str(), nullptr, TIXML_ENCODING_UTF8);
    return element_depth(document);
}

unsigned scanned_depth(const std::string& text)
{
    return xml_nesting(padded(text).c_str(), k_no_limit);
}

TEST(XmlNesting, CountsTheElementsTheReaderNests)
{
    struct Case {
        const char* name;
        std::string text;
        unsigned depth;
    };
    const Case cases[] = {
        {"empty", "", 0},
        {"one root", "<D/>", 1},
        {"siblings", "<D><a>x</a><b/><c></c></D>", 2},
        {"nested", "<D><a><b><c>x</c></b></a></D>", 4},
        {"a declaration and comments", "\xEF\xBB\xBF<?xml version=\"1.0\"?><!-- <a><a> --><D><a/></D>", 2},
        {"markup in CDATA", "<D><![CDATA[<a><b><c>]]><a/></D>", 2},
        {"markup in a quoted value", "<D x=\"<a><b>\" y='</D>'><a/></D>", 2},
        {"an end tag in a quoted value", "<D><a x=\"</a>\"><b/></a></D>", 3},
        {"an end tag in a declaration's value", "<D><?xml version=\"</D>\"?><a><b/></a></D>", 3},
        {"an end tag in other markup", "<D><!x </D>><a/></D>", 2},
        {"an end tag swallowed by a character", "<D><a>\xF0</a><b>y</b></a></D>", 3},
        {"an end tag swallowed by an entity", "<D><a>&#x</a>x1;<b/></a></D>", 3},
        {"a character stepping over a zero", std::string("<D><a>\xF0\0<b><c/></b></a></D>", 28), 3},
        {"byte 127 starts a name", "<D><\x7F><a>x</a></D>", 3},
        {"text outside the root ends the reading", "x<D><a/></D>", 0},
        {"what follows an error is read on", "<D><a></b><c><d/></c></D>", 2},
        {"unclosed elements", "<D><a><b>", 3},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(read_depth(c.text), c.depth) << c.name << " (the reader)";
        // Only a lower bound is required here, since the pass may count more where the reader
        // recovers differently; exact counts are checked on well-formed text below.
        EXPECT_GE(scanned_depth(c.text), c.depth) << c.name;
    }
}

TEST(XmlNesting, StopsAtTheFirstElementPastTheLimit)
{
    const std::string text = padded("<D>\n<a><b/><b><c/></b></a></D>");
    const char* where = nullptr;
    // The levels are D 1, a 2, b 3 and c 4, so with a limit of 3 the pass returns 4 and points at
    // "<c/>".
    EXPECT_EQ(xml_nesting(text.c_str(), 3, &where), 4u);
    ASSERT_NE(where, nullptr);
    EXPECT_EQ(std::string(where, 4), "<c/>");
    where = nullptr;
    EXPECT_EQ(xml_nesting(text.c_str(), 4, &where), 4u);
    // Depth 4 is not past a limit of 4, so where stays untouched.
    EXPECT_EQ(where, nullptr);
}

// Texts made of the pieces that change how the reader reads what follows:
// the pass never counts fewer levels than the reader builds.
TEST(XmlNesting, NeverCountsFewerLevelsThanTheReaderBuilds)
{
    // The pieces open and close elements and quotes, start and end comments, CDATA and
    // declarations, begin entities, lead multi-byte characters and include a zero byte.
    const std::vector<std::string> pieces = {
        "<a>", "<b x=\"1\">", "</a>", "</b>", "<c/>", "x", " ", "\n", "\"", "'", "=", ">", "<", "/",
        "<!--", "-->", "<![CDATA[", "]]>", "<?xml version=\"", "<?xml ", "?>", "<!", "&", "&#", "&#x",
        ";", "1", "\xC3", "\xE2", "\xF0", "\xEF\xBB\xBF", std::string(1, '\0'), "<\x7F>", "<d y=",
    };
    // A fixed seed makes every run try the same 20000 texts.
    std::mt19937 random(20261213);
    std::uniform_int_distribution<std::size_t> piece(0, pieces.size() - 1);
    std::uniform_int_distribution<int> length(1, 40);
    for (int i = 0; i < 20000; ++i) {
        // Each text starts with a root element, so the reader has something to build under.
        std::string text = "<D>";
        for (int n = length(random); n > 0; --n)
            text += pieces[piece(random)];
        const unsigned read = read_depth(text);
        const unsigned scanned = scanned_depth(text);
        // ASSERT stops at the first failing text and prints it.
        ASSERT_GE(scanned, read) << ::testing::PrintToString(text);
    }
}

TEST(XmlNesting, CountsWellFormedTextExactly)
{
    // Texts the dictionary writer makes, and hands write.
    const std::string texts[] = {
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\" ?>\n<Dictionary>\n    <ui>\n"
        "        <player>Anna &amp; &#x41;</player>\n        <skip><![CDATA[  <b> ]]></skip>\n"
        "    </ui>\n    <rooms a='1' b=\"&quot;&gt;\">\n        <map>Gr\xC3\xBC\xC3\x9F" "e</map>\n"
        "    </rooms>\n</Dictionary>\n",
        "<D><a><b><c><d><e/></d></c></b></a><a/></D>",
    };
    for (const std::string& text : texts)
        EXPECT_EQ(scanned_depth(text), read_depth(text)) << text;
}

} // namespace
} // namespace vek
