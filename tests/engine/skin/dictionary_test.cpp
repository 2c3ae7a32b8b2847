/*
 * Tests Dictionary, which maps dotted keys to wide strings read from XML or from a wide text form
 * with brace scopes. The tests cover how each form turns nesting into keys, which errors are
 * logged or thrown, how deep nesting is refused, how written XML reads back, how a held XML
 * document changes under set_word and remove_word, and how install() puts words into the table
 * that dictionary_word reads. Helpers near the top wrap bytes in a MemBuffer or WideInput and
 * return the words read, so most tests compare a table of cases against Words maps. LogCapture and
 * HandleAll are made per check to catch logged lines and handled errors.
 */
#include "skin/dictionary.h"

#include "alloccount.h"

#include "../base/errorcapture.h"
#include "../base/logcapture.h"
#include "../base/tempdir.h"
#include "../base/wideunits.h"

#include "skin/skinnode.h"

#include "base/encoding.h"
#include "base/filebuffer.h"
#include "base/filepath.h"
#include "base/membuffer.h"
#include "base/wtextio.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace vek {
namespace {

using testing::HandleAll;
using testing::LogCapture;
using testing::message_of;
using testing::units_of;
using testing::WideInput;
using Words = Dictionary::Words;

// Encodes the wide string, taken as UTF-16, into UTF-8 bytes so that failure messages are
// readable.
std::string dictionary_narrow(const std::wstring& text)
{
    std::string bytes;
    encode_wide(text, Encoding::utf16, bytes, Encoding::utf8);
    return bytes;
}

// Prints the words on a failure as key=value lines, in UTF-8.
std::string listed(const Words& words)
{
    std::string text;
    for (const auto& word : words)
        text += "[" + dictionary_narrow(word.first) + "]=[" + dictionary_narrow(word.second) + "]\n";
    return text;
}

// Reads the XML through an in-memory buffer, which names itself "[memory buffer]" in logged
// errors.
void read_xml(Dictionary& dictionary, const std::string& xml)
{
    MemBuffer buffer(Buffer::READ, xml.data(), static_cast<int>(xml.size()));
    dictionary.read_xml(buffer);
}

Words words_of_xml(const std::string& xml)
{
    Dictionary dictionary;
    read_xml(dictionary, xml);
    return dictionary.words();
}

// units_of gives the text's units as bytes, the form that WideInput serves to the WStream.
Words words_of_text(const std::wstring& text)
{
    WideInput input(units_of(text));
    WStream stream(&input.buffer);
    Dictionary dictionary;
    dictionary.read_text(stream);
    return dictionary.words();
}

// Keeps every byte that write_xml produced, including the leading byte order mark.
std::string xml_of(Dictionary& dictionary)
{
    MemBuffer buffer(Buffer::WRITE);
    dictionary.write_xml(buffer);
    return std::string(buffer.data(), static_cast<std::size_t>(buffer.size()));
}

TEST(Dictionary, ReadsXml)
{
    struct Case {
        const char* name;
        std::string xml;
        Words expected;
    };
    // Element names below the root are joined by dots into keys. An element's text sets its word
    // and its last text wins, while an element with no text yields no word. A malformed file keeps
    // whatever was read before the fault.
    const Case cases[] = {
        {"nested elements make dotted keys",
         "<Dictionary><ui><player>Anna</player><skip>Skip</skip></ui><rooms><map>Map</map></rooms>"
         "</Dictionary>",
         {{L"ui.player", L"Anna"}, {L"ui.skip", L"Skip"}, {L"rooms.map", L"Map"}}},
        {"the root's name is no part of a key", "<Words><a>x</a></Words>", {{L"a", L"x"}}},
        {"a text in the root is the empty key", "<Dictionary>Root<a>x</a></Dictionary>",
         {{L"", L"Root"}, {L"a", L"x"}}},
        {"a word may hold words", "<D><title>Menu<item>Play</item></title></D>",
         {{L"title", L"Menu"}, {L"title.item", L"Play"}}},
        {"the last text wins", "<D><a>one<!-- c -->two<b>x</b>three</a></D>",
         {{L"a", L"three"}, {L"a.b", L"x"}}},
        {"a repeated element sets the same word", "<D><a>one</a><a>two</a></D>", {{L"a", L"two"}}},
        {"CDATA is text", "<D><a><![CDATA[<b> & \"c\"]]></a></D>", {{L"a", L"<b> & \"c\""}}},
        {"an empty CDATA is an empty word", "<D><a><![CDATA[]]></a></D>", {{L"a", L""}}},
        {"an element without text is no word", "<D><a/><b></b></D>", {}},
        {"entities are decoded", "<D><a>&lt;&amp;&gt;&quot;&#x41;&#66;</a></D>", {{L"a", L"<&>\"AB"}}},
        {"UTF-8 texts", "<D><a>Gr\xC3\xBC\xC3\x9F" "e \xE2\x80\x94 \xD0\x9F\xD1\x80\xD0\xB8</a></D>",
         {{L"a", L"Gr\x00FC\x00DF" L"e \x2014 \x041F\x0440\x0438"}}},
        {"a byte order mark and a declaration",
         "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<D>\n  <a>x</a>\n</D>\n",
         {{L"a", L"x"}}},
        {"comments and declarations are skipped", "<!-- top --><D><!-- in --><a>x</a></D>",
         {{L"a", L"x"}}},
        {"no root element", "<!-- only a comment -->", {}},
        {"an empty file", "", {}},
        {"a character cut short in a name at the end", "<D><a>x</a><b\xF0", {{L"a", L"x"}}},
        {"a malformed file keeps what was read", "<D><a>x</a><b><c>y</c>", {{L"a", L"x"}, {L"b.c", L"y"}}},
    };
    // A fresh capture for each case takes the errors that malformed cases log; their text is
    // checked in another test.
    for (const Case& c : cases) {
        LogCapture log;
        const Words words = words_of_xml(c.xml);
        EXPECT_EQ(words, c.expected) << c.name << "\n" << listed(words);
    }
}

TEST(Dictionary, ReadingXmlReplacesTheWords)
{
    Dictionary dictionary;
    read_xml(dictionary, "<D><a>x</a><b>y</b></D>");
    // A second read drops the first read's words entirely, and the dictionary then holds the
    // document it read.
    read_xml(dictionary, "<D><c>z</c></D>");
    EXPECT_EQ(dictionary.words(), (Words{{L"c", L"z"}}));
    EXPECT_TRUE(dictionary.holds_document());
}

TEST(Dictionary, LogsXmlErrorsWithTheirPlace)
{
    struct Case {
        std::string xml;
        std::vector<std::string> lines;
    };
    // Errors are logged with the buffer's name and, where the reader knows it, the row and column;
    // a well-formed file logs nothing.
    const Case cases[] = {
        {"<D>\n  <a>x</b>\n</D>",
         {"XML error in dictionary \"[memory buffer]\" at row 2, column 7: Error reading end tag."}},
        // The reader knows no place for a text cut short.
        {"<D><a>x</a>", {"XML error in dictionary \"[memory buffer]\": Error reading Element value."}},
        {"", {"XML error in dictionary \"[memory buffer]\": Error document empty."}},
        {"<D><a>x</a></D>", {}},
    };
    for (const Case& c : cases) {
        LogCapture log;
        words_of_xml(c.xml);
        EXPECT_EQ(log.lines(), c.lines) << c.xml;
    }
}

TEST(Dictionary, RefusesXmlTextsThatAreNotUtf8)
{
    // A lone high byte is not valid UTF-8, so the read must throw MultiByteStringUnpresentable;
    // message_of yields "(not thrown)" when nothing is thrown.
    EXPECT_NE(message_of<errors::MultiByteStringUnpresentable>(
                  [] { words_of_xml("<D><a>caf\xE9</a></D>"); }),
              "(not thrown)");
}

TEST(Dictionary, ReadsTheWideTextForm)
{
    struct Case {
        const char* name;
        std::wstring text;
        Words expected;
        std::vector<std::string> reports;
    };
    // A name followed by a value is a word, a name followed by { opens a scope, and a word may
    // hold a value and also name a scope. A name left without a value at a scope's end or at the
    // end of the text is dropped. A repeated key keeps its later value and is reported with the
    // key quoted and escaped.
    const Case cases[] = {
        {"a scope", L"menu { title Play }", {{L"menu.title", L"Play"}}, {}},
        {"a word with a value that also names a scope", L"title Menu { item Play }",
         {{L"title", L"Menu"}, {L"title.item", L"Play"}}, {}},
        {"nested scopes", L"a { b { c d } e f } g h",
         {{L"a.b.c", L"d"}, {L"a.e", L"f"}, {L"g", L"h"}}, {}},
        {"a scope opened first has the empty name", L"{ a b }", {{L".a", L"b"}}, {}},
        {"quoted and bracketed values", L"a \"x { y }\" b [line\none] c \"\"",
         {{L"a", L"x { y }"}, {L"b", L"line\none"}, {L"c", L""}}, {}},
        {"comments", L"// words\na b /* c d */ e f", {{L"a", L"b"}, {L"e", L"f"}}, {}},
        {"non-ASCII words", L"ui { player \x0410\x043D\x043D\x0430 } \x4E2D \"\x00E9t\x00E9\"",
         {{L"ui.player", L"\x0410\x043D\x043D\x0430"}, {L"\x4E2D", L"\x00E9t\x00E9"}}, {}},
        {"a word without a value at the end", L"a b c", {{L"a", L"b"}}, {}},
        {"a scope left open", L"a { b c", {{L"a.b", L"c"}}, {}},
        {"a word left waiting by a scope's end", L"a { b } c d", {{L"c", L"d"}}, {}},
        {"a repeated word is reported and the later value kept", L"a x a \"y\"", {{L"a", L"y"}},
         {"The word [\"a\"] has repeated"}},
        {"a key reopened in a later scope", L"s { a x } s { a y }", {{L"s.a", L"y"}},
         {"The word [\"s.a\"] has repeated"}},
        {"a repeated key is quoted with escapes", L"\"q\\\"\\\\\" 1 \"q\\\"\\\\\" 2",
         {{L"q\"\\", L"2"}}, {"The word [\"q\\\"\\\\\"] has repeated"}},
        {"an empty text", L"", {}, {}},
    };
    for (const Case& c : cases) {
        LogCapture log;
        const Words words = words_of_text(c.text);
        EXPECT_EQ(words, c.expected) << c.name << "\n" << listed(words);
        std::vector<std::string> reports;
        // Only the report lines are compared; other logged lines, such as the source line, are
        // ignored.
        for (const std::string& line : log.lines()) {
            if (line.rfind("The word", 0) == 0)
                reports.push_back(line);
        }
        EXPECT_EQ(reports, c.reports) << c.name;
    }
}

TEST(Dictionary, ReportsARepeatedWordWithItsSource)
{
    LogCapture log;
    words_of_text(L"a x a y");
    // Two lines are logged: the report, then a line naming the source file and line of the code
    // that logged it.
    ASSERT_EQ(log.lines().size(), 2u);
    EXPECT_EQ(log.lines()[1].rfind("  File engine/skin/dictionary, line ", 0), 0u) << log.lines()[1];
}

TEST(Dictionary, AClosingBraceWithoutItsScopeIsASyntaxError)
{
    EXPECT_EQ(message_of<errors::WSyntax>([] { words_of_text(L"a b\n} c d"); }),
              "syntax error \"Unexpected '}'. Names stack underflow\" in stream \"[memory buffer]\" at line 2");

    // When the error is handled the brace is passed over.
    HandleAll handler;
    // With the error handled, reading goes on past the brace, and c then opens a scope.
    EXPECT_EQ(words_of_text(L"a b } c { d e }"), (Words{{L"a", L"b"}, {L"c.d", L"e"}}));
    EXPECT_EQ(handler.handled, 1);
}

// Nested `levels` deep in either form, with a word at the bottom.
std::string nested_xml(unsigned levels, const std::string& name = "a")
{
    // levels counts the root, so levels - 1 elements named name wrap the text. For example,
    // nested_xml(3) gives <Dictionary>, then <a><a>deep</a></a> on the next line.
    std::string xml = "<Dictionary>\n";
    for (unsigned i = 1; i < levels; ++i)
        xml += "<" + name + ">";
    xml += "deep";
    for (unsigned i = 1; i < levels; ++i)
        xml += "</" + name + ">";
    return xml + "\n</Dictionary>\n";
}

std::string nested_text(unsigned levels)
{
    std::wstring text = L"top 1\n";
    for (unsigned i = 0; i < levels; ++i)
        text += L"a {";
    text += L" b deep";
    return units_of(text);
}

TEST(Dictionary, RefusesNestingPastTheSkinReadersLimit)
{
    const unsigned limit = ReadDepthGuard::k_limit;
    struct Case {
        const char* name;
        const char* extension;
        std::string bytes;
        int line;
    };
    const Case cases[] = {
        // Before, the XML reader ran out of stack.
        {"XML 100000 deep", "xml", nested_xml(100000), 2},
        {"XML one past the limit", "xml", nested_xml(limit + 1), 2},
        {"XML deep in a quoted value's row count", "xml",
         "<D a=\"\n\n\">" + nested_xml(limit + 1).substr(13), 3},
        {"text 100000 deep", "dic", nested_text(100000), 2},
        {"text one past the limit", "dic", nested_text(limit + 1), 2},
    };
    testing::TempDir folder;
    for (const Case& c : cases) {
        const std::string name = std::string("deep.") + c.extension;
        folder.put(name, c.bytes);
        // Read from a real file so that the error names that file; write_error_arg quotes the name
        // the way the error does.
        FileBuffer file(Buffer::READ, FilePath(folder / name));
        std::string expected = "syntax error \"nesting too deep\" in stream ";
        write_error_arg(expected, file.name());
        expected += " at line " + std::to_string(c.line);
        EXPECT_EQ(message_of<Exception>([&] { read_dictionary(file, c.extension); }), expected) << c.name;
        EXPECT_NE(expected.find(name), std::string::npos) << expected;
    }
}

TEST(Dictionary, ReadsNestingUpToTheLimit)
{
    const unsigned limit = ReadDepthGuard::k_limit;
    std::wstring key;
    // nested_xml(limit) has limit - 1 elements under the root, so its key holds limit - 1 a's. One
    // more level fails, so the root counts toward the limit.
    for (unsigned i = 1; i < limit; ++i)
        key += L"a.";
    key.pop_back();
    EXPECT_EQ(words_of_xml(nested_xml(limit)), (Words{{key, L"deep"}}));

    std::wstring text_key = L"b";
    // The text form accepts limit open scopes, giving limit a's before b.
    for (unsigned i = 0; i < limit; ++i)
        text_key = L"a." + text_key;
    Dictionary dictionary;
    WideInput input(nested_text(limit));
    WStream stream(&input.buffer);
    dictionary.read_text(stream);
    EXPECT_EQ(dictionary.words(), (Words{{L"top", L"1"}, {text_key, L"deep"}}));
}

TEST(Dictionary, ReadsNothingDeeperOnceTooDeepIsHandled)
{
    HandleAll handler;
    // Once handled, the too-deep XML yields no words at all, while the text form below keeps the
    // word it read before the nesting.
    EXPECT_EQ(words_of_xml(nested_xml(100000)), Words());
    EXPECT_EQ(handler.handled, 1);

    // The wide form keeps what came before.
    WideInput input(nested_text(100000));
    WStream stream(&input.buffer);
    Dictionary dictionary;
    dictionary.read_text(stream);
    EXPECT_EQ(dictionary.words(), (Words{{L"top", L"1"}}));
    EXPECT_EQ(handler.handled, 2);
}

// Each level used to hold a copy of every name above it while the levels
// below were read.
TEST(Dictionary, ReadingDeepXmlTakesMemoryInProportionToItsSize)
{
    // With 200-byte names, a copy of the names above each level would cost memory on the order of
    // the depth squared times 200 bytes. The check allows only 40 bytes per input byte.
    const std::string xml = nested_xml(ReadDepthGuard::k_limit, std::string(200, 'n'));
    // Counts this thread's allocations from here to the end of the test, so the read below is
    // included.
    testing::AllocationCounter counter;
    const Words words = words_of_xml(xml);
    ASSERT_EQ(words.size(), 1u);
    EXPECT_LT(counter.bytes(), 40 * xml.size());
}

TEST(Dictionary, WritesXmlThatReadsBackToTheSameWords)
{
    // Values that need escaping, values of whitespace only, byte order marks inside text, control
    // characters and non-Latin scripts must all read back unchanged.
    const Words sets[] = {
        {},
        {{L"ui.player", L"Anna"}, {L"ui.skip", L"Skip \x00BB"}, {L"rooms.map", L"Map"}},
        {{L"", L"root text"}, {L"a", L"x"}},
        {{L"title", L"Menu"}, {L"title.item", L"Play"}, {L"title.item.more", L"More"}},
        {{L"a", L"<b> & \"c\" 'd'"}, {L"b", L"line\none\ttab\r"}, {L"c", L"]]>"}},
        {{L"empty", L""}, {L"spaced", L"  two  spaces  "}, {L"blank", L" "}},
        {{L"marked", L"\xFEFFmark"}, {L"inner", L"in\xFEFFner\xFEFF"}},
        {{L"line", L"\n"}, {L"blanks", L"\t\v\f\r\n"}},
        {{L"ru", L"\x041F\x0440\x0438\x0432\x0435\x0442"}, {L"zh", L"\x4E2D\x6587"},
         {L"emoji", L"\x1F600"}},
    };
    for (const Words& words : sets) {
        Dictionary dictionary;
        for (const auto& word : words)
            dictionary.set_word(word.first, word.second);
        const std::string xml = xml_of(dictionary);
        // Each written document begins with the UTF-8 byte order mark.
        EXPECT_EQ(xml.compare(0, 3, "\xEF\xBB\xBF"), 0);
        LogCapture log;
        const Words read = words_of_xml(xml);
        EXPECT_EQ(read, words) << xml << "\n" << listed(read);
        EXPECT_TRUE(log.lines().empty()) << xml;
    }
}

// The wide text form holds any units; a value with no UTF-8 form cannot be
// written, and what was built for it is freed.
TEST(Dictionary, RefusesToWriteAValueWithoutAUtf8Form)
{
    // 0xD800 on its own is an unpaired surrogate and has no UTF-8 form.
    const std::wstring value = std::wstring(L"a") + static_cast<wchar_t>(0xD800) + L"b";
    {
        Dictionary dictionary;
        dictionary.set_word(L"bad", value);
        EXPECT_NE(message_of<errors::WideStringUnpresentable>([&] { xml_of(dictionary); }),
                  "(not thrown)");
    }
    // Handled, the character is left out.
    HandleAll handler;
    Dictionary dictionary;
    dictionary.set_word(L"bad", value);
    // With the error handled, the unpaired unit is dropped and "ab" remains.
    EXPECT_EQ(words_of_xml(xml_of(dictionary)), (Words{{L"bad", L"ab"}}));
    EXPECT_EQ(handler.handled, 1);
}

TEST(Dictionary, WritesABuiltDocumentWithItsDeclaration)
{
    Dictionary dictionary;
    dictionary.set_word(L"ui.player", L"Anna");
    // A built document uses Dictionary as the root, turns dotted keys into nested elements and
    // indents by four spaces.
    EXPECT_EQ(xml_of(dictionary), "\xEF\xBB\xBF"
                                  "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\" ?>\n"
                                  "<Dictionary>\n"
                                  "    <ui>\n"
                                  "        <player>Anna</player>\n"
                                  "    </ui>\n"
                                  "</Dictionary>\n");
}

TEST(Dictionary, WritesTheDocumentItReadUntilInstalled)
{
    // A held document is written back as it was read, with its comment, its root name and its
    // repeated elements, until install() drops it.
    const std::string xml = "<Words><!-- kept --><a>x</a><a>y</a></Words>";
    Dictionary dictionary;
    read_xml(dictionary, xml);

    const std::string held = xml_of(dictionary);
    EXPECT_NE(held.find("<!-- kept -->"), std::string::npos) << held;
    EXPECT_NE(held.find("<Words>"), std::string::npos) << held;

    dictionary.install();
    EXPECT_FALSE(dictionary.holds_document());
    const std::string built = xml_of(dictionary);
    EXPECT_EQ(built.find("kept"), std::string::npos) << built;
    EXPECT_NE(built.find("<Dictionary>"), std::string::npos) << built;
    // The rebuilt document keeps only the last value of the repeated a.
    EXPECT_EQ(words_of_xml(built), (Words{{L"a", L"y"}}));
}

// A held document changes with the words: what is written reads back to
// the words, and the rest of the document stays.
TEST(Dictionary, ChangesTheHeldDocumentWithTheWords)
{
    using Change = std::function<void(Dictionary&)>;
    struct Case {
        const char* name;
        Change change;
        Words expected;
    };
    // The second "ui" repeats a word of the first: the later one is read.
    const std::string xml = "<Dictionary><!-- kept -->Root<ui><player>Anna</player>"
                            "<menu>Menu<item>Play</item></menu></ui><last>one<!-- x -->two</last>"
                            "<ui><skip>Skip</skip><player>Bea</player></ui></Dictionary>";
    // The words the document reads as: the later ui's player wins, and last takes its final text.
    const Words original = {{L"", L"Root"},
                            {L"ui.player", L"Bea"},
                            {L"ui.skip", L"Skip"},
                            {L"ui.menu", L"Menu"},
                            {L"ui.menu.item", L"Play"},
                            {L"last", L"two"}};
    // Builds an expected set from the original by applying one edit.
    auto with = [&](std::function<void(Words&)> edit) {
        Words words = original;
        edit(words);
        return words;
    };
    // Changes reach keys the document does not have yet, which need new elements. Removing a word
    // that holds words removes only its own text, so ui.menu.item stays. Removing a missing key
    // changes nothing.
    const Case cases[] = {
        {"replace a word", [](Dictionary& d) { d.set_word(L"ui.player", L"Bob"); },
         with([](Words& w) { w[L"ui.player"] = L"Bob"; })},
        {"add a word under new elements", [](Dictionary& d) { d.set_word(L"ui.new.deep", L"\x00E9"); },
         with([](Words& w) { w[L"ui.new.deep"] = L"\x00E9"; })},
        {"give a value to an element that had none", [](Dictionary& d) { d.set_word(L"ui", L"UI"); },
         with([](Words& w) { w[L"ui"] = L"UI"; })},
        {"replace the last of several texts", [](Dictionary& d) { d.set_word(L"last", L"three"); },
         with([](Words& w) { w[L"last"] = L"three"; })},
        {"replace the root's text", [](Dictionary& d) { d.set_word(L"", L"New root"); },
         with([](Words& w) { w[L""] = L"New root"; })},
        {"set an empty value", [](Dictionary& d) { d.set_word(L"ui.player", L""); },
         with([](Words& w) { w[L"ui.player"] = L""; })},
        {"remove a word", [](Dictionary& d) { d.remove_word(L"ui.player"); },
         with([](Words& w) { w.erase(L"ui.player"); })},
        {"replace a word of an element that came before", [](Dictionary& d) { d.set_word(L"ui.menu.item", L"Go"); },
         with([](Words& w) { w[L"ui.menu.item"] = L"Go"; })},
        {"remove a word that holds words", [](Dictionary& d) { d.remove_word(L"ui.menu"); },
         with([](Words& w) { w.erase(L"ui.menu"); })},
        {"remove the root's text", [](Dictionary& d) { d.remove_word(L""); },
         with([](Words& w) { w.erase(L""); })},
        {"remove a missing word", [](Dictionary& d) { d.remove_word(L"ui.none.deeper"); }, original},
        {"remove and set again",
         [](Dictionary& d) {
             d.remove_word(L"ui.menu.item");
             d.set_word(L"ui.menu.item", L"Again");
         },
         with([](Words& w) { w[L"ui.menu.item"] = L"Again"; })},
    };
    // Reads the document afresh for each case so that no change carries over. The written XML must
    // read back to the same words and keep the comment.
    for (const Case& c : cases) {
        Dictionary dictionary;
        read_xml(dictionary, xml);
        ASSERT_EQ(dictionary.words(), original);
        c.change(dictionary);
        EXPECT_EQ(dictionary.words(), c.expected) << c.name << "\n" << listed(dictionary.words());
        const std::string written = xml_of(dictionary);
        const Words read = words_of_xml(written);
        EXPECT_EQ(read, c.expected) << c.name << "\n" << written;
        EXPECT_NE(written.find("<!-- kept -->"), std::string::npos) << c.name;
    }
}

TEST(Dictionary, SetsWordsInADocumentWithoutARoot)
{
    Dictionary dictionary;
    {
        LogCapture log;
        // This document has no root element, yet set_word must still produce a word that reads
        // back.
        read_xml(dictionary, "<!-- nothing -->");
    }
    dictionary.set_word(L"a.b", L"x");
    EXPECT_EQ(words_of_xml(xml_of(dictionary)), (Words{{L"a.b", L"x"}}));
}

TEST(Dictionary, InstallsItsWordsInTheWordTable)
{
    // The word table is shared by the whole process; nothing under install. is set before this
    // test's dictionaries install.
    EXPECT_EQ(dictionary_word(L"install.first"), nullptr);

    Dictionary first;
    read_xml(first, "<D><install><first>one</first><both>first</both></install></D>");
    first.install();
    EXPECT_FALSE(first.holds_document());

    Dictionary second;
    second.set_word(L"install.both", L"second");
    second.set_word(L"install.second", L"\x0434\x0432\x0430");
    // A later install overrides an equal key, here install.both, and adds new keys without
    // removing the first dictionary's words.
    second.install();

    struct Case {
        const wchar_t* key;
        const wchar_t* value;
    };
    // install, an element that holds only elements, yields no word, and a null expected value
    // means the key must be absent.
    const Case cases[] = {
        {L"install.first", L"one"},
        {L"install.both", L"second"},
        {L"install.second", L"\x0434\x0432\x0430"},
        {L"install", nullptr},
        {L"install.none", nullptr},
    };
    for (const Case& c : cases) {
        const std::wstring* word = dictionary_word(c.key);
        if (!c.value) {
            EXPECT_EQ(word, nullptr) << dictionary_narrow(c.key);
        } else if (!word) {
            ADD_FAILURE() << dictionary_narrow(c.key) << " is missing";
        } else {
            EXPECT_EQ(*word, c.value) << dictionary_narrow(c.key);
        }
    }

    // Words stay installed when their dictionary changes or goes.
    second.remove_word(L"install.second");
    // Removing a word and installing again does not take it out of the table.
    second.install();
    ASSERT_NE(dictionary_word(L"install.second"), nullptr);
}

TEST(Dictionary, ReadsByTheFilesExtension)
{
    const std::string wide = units_of(L"a { b c }");
    const std::string xml = "<D><a><b>c</b></a></D>";
    struct Case {
        const char* extension;
        const std::string& bytes;
        bool made;
    };
    // Only the dic and xml extensions make a dictionary; any other extension returns null, even
    // for valid XML.
    const Case cases[] = {
        {"dic", wide, true},
        {"xml", xml, true},
        {"txt", xml, false},
        {"", xml, false},
    };
    for (const Case& c : cases) {
        MemBuffer buffer(Buffer::READ, c.bytes.data(), static_cast<int>(c.bytes.size()));
        SharedPtr<Dictionary> dictionary = read_dictionary(buffer, c.extension);
        ASSERT_EQ(dictionary.get() != nullptr, c.made) << c.extension;
        if (dictionary) {
            EXPECT_EQ(dictionary->words(), (Words{{L"a.b", L"c"}})) << c.extension;
        }
    }
}

TEST(Dictionary, ReadsTheShippedDictionary)
{
    LogCapture log;
    // The shipped dictionary, found relative to VEK_TEST_DATA, must read without logged errors,
    // contain ui.player and hold at least one non-ASCII character.
    FileBuffer file(Buffer::READ, FilePath(VEK_TEST_DATA "/../../resources/files_mac/skin/main/dic.xml"));
    SharedPtr<Dictionary> dictionary = read_dictionary(file, "xml");
    ASSERT_TRUE(dictionary.get());
    EXPECT_TRUE(log.lines().empty());

    const Words& words = dictionary->words();
    EXPECT_EQ(words.count(L"ui.player"), 1u);
    bool non_ascii = false;
    for (const auto& word : words) {
        for (wchar_t c : word.second)
            non_ascii = non_ascii || c > 0x7F;
    }
    EXPECT_TRUE(non_ascii) << listed(words);
}

} // namespace
} // namespace vek
