/*
 * Tests for WStream, which reads tokens from text stored as four-byte little-endian units and
 * writes such text back. Each read test wraps encoded bytes in a read-only memory buffer
 * (WideInput), reads tokens until eof, and compares the joined result or the thrown WSyntax
 * message against expected text. The cases cover quoted strings and escapes, comments, bracketed
 * groups, units above a byte, a partial unit at the end, the same bytes read from a file, peeking
 * and block manipulators. The last two tests write through the same stream class into a memory
 * buffer and read the result back.
 */
#include "base/wtextio.h"

#include "base/membuffer.h"

#include "errorcapture.h"
#include "tempdir.h"
#include "tokentranscript.h"
#include "wideunits.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace vek {
namespace {

using testing::message_of;
using testing::units_of;
using testing::WideInput;

// Every token joined with "|", then "@" and the line reached.
std::wstring wtextio_tokens_of(const std::string& bytes)
{
    // `input` is declared before `in` so the buffer it owns outlives the stream, which holds only
    // a pointer to it.
    WideInput input(bytes);
    WStream in(&input.buffer);
    std::wstring joined;
    // eof is tested before each read and every token gets its own trailing "|". Empty input gives
    // just "@1", and "a \"b\" c" gives "a|b|c|@1".
    while (!in.eof())
        joined += in.read_token() + L"|";
    return joined + L"@" + std::to_wstring(in.line());
}

// Each unit is converted to char on its own, so units above a byte do not print as themselves. The
// result only labels failing cases.
std::string narrow(const std::wstring& text)
{
    return std::string(text.begin(), text.end());
}

TEST(WStream, Tokens)
{
    struct Case {
        std::wstring text;
        std::wstring expected;
    };
    const Case cases[] = {
        {L"", L"@1"},
        {L"a \"b\" c", L"a|b|c|@1"},
        {L"\"x y\"z", L"x y|z|@1"},
        {L"abc{ } -12.5e-3 +5 a/b", L"abc|{|}|-12.5e-3|+|5|a|/b|@1"},
        {L"abc// remark\nd /* x * y / z \n */ e", L"abc|d|e|@3"},
        {L"\"a\\\"b\\\\c\\nd\\re\\tf\"", L"a\"b\\c\nd\re\tf|@1"},
        {L"\"ab\\  \r\ncd\" e", L"abcd|e|@2"},
        // A group is one token, brackets nested and quoted included.
        {L"[a [b] \"]\" c] next", L"a [b] \"]\" c|next|@1"},
        {L"word[x]", L"word|x|@1"},
        {L"[] x", L"|x|@1"},
        // Inside a group nothing is an escape or a comment.
        {L"[a \\n // b /* c] d", L"a \\n // b /* c|d|@1"},
        {L"[line\nbreak] z", L"line\nbreak|z|@2"},
        {L"\"x[y\" [\"[\"]", L"x[y|\"[\"|@1"},
        // Units far above a byte are word units; the top bit separates.
        {L"\x0410\x0411 \x4E2D!", L"\x0410\x0411|\x4E2D|!|@1"},
        {std::wstring(L"a") + static_cast<wchar_t>(0x80000000) + L"b", L"a|b|@1"},
        {L"a/\nb", L"a|/|b|@2"},
    };
    // Each text is encoded by units_of first, so the stream always sees four bytes per unit.
    for (const Case& c : cases)
        EXPECT_EQ(wtextio_tokens_of(units_of(c.text)), c.expected) << narrow(c.text);
}

// Read in place and unit by unit alike, also with a partial unit at the
// end and where units run across a file buffer's blocks.
TEST(WStream, InPlaceAndUnitByUnitReadAlike)
{
    std::vector<std::string> documents;
    const std::wstring texts[] = {
        L"",
        L"a \"b\" c abc{ } -12.5e-3 +5 a/b /",
        L"abc// remark\nd /* x * y / z \n */ e",
        L"\"a\\\"b\\\\c\\nd\\re\\tf\" \"ab\\  \r\ncd\" e",
        L"[a [b] \"]\" c] next word[x] [] x [a \\n // b /* c] d [line\nbreak] z",
        L"\x0410\x0411 \x4E2D! a/\nb",
        std::wstring(L"a") + static_cast<wchar_t>(0x80000000) + L"b",
        // Errors.
        L"a \"open\n\nstill",
        L"\n/* never\n closed *",
        L"\"a\\  x\" more \"a\\q\" more",
        L"[open\n group",
        L"x ] y",
    };
    for (const std::wstring& text : texts) {
        documents.push_back(units_of(text));
        // "\"z" adds only two bytes, which is less than one unit. Every document therefore also
        // has a version that ends in a partial unit holding a quote.
        documents.push_back(units_of(text) + "\"z");
    }
    // 1020 to 1026 units of spaces are 4080 to 4104 bytes. The tokens that follow them therefore
    // start on either side of byte 4096, one unit further each time.
    for (int units = 1020; units <= 1026; ++units)
        documents.push_back(units_of(std::wstring(static_cast<std::size_t>(units), L' ') + L"ab\"cd\" e/* \n */f/g"));

    testing::TempDir folder;
    int index = 0;
    for (const std::string& bytes : documents) {
        SCOPED_TRACE(index);
        const std::string name = "doc" + std::to_string(index++);
        // Each document is saved under its own name. expect_read_alike then compares reading the
        // bytes in memory with reading the saved file, including any WSyntax error thrown.
        folder.put(name, bytes);
        testing::expect_read_alike<WStream, errors::WSyntax>(bytes, folder / name);
    }
}

TEST(WStream, PartialUnitAtTheEnd)
{
    // A trailing partial unit is left unread, as the end of the input.
    EXPECT_EQ(wtextio_tokens_of(units_of(L"ab") + "c"), L"ab|@1");
    // A quote in a partial unit does not close a string.
    EXPECT_EQ(message_of<errors::WSyntax>([] { wtextio_tokens_of(units_of(L"\"ab") + "\""); }),
              "syntax error \"quote opened on line 1 not matched.\" in stream \"[memory buffer]\" at line 1");
}

// Builds the full expected WSyntax text: the message in quotes with each quote and backslash
// escaped, then "[memory buffer]" as the stream name and the line reached. For example, message
// a"b becomes "a\"b".
std::string wtextio_syntax(const std::string& message, int line)
{
    std::string quoted = "\"";
    for (char c : message) {
        if (c == '"' || c == '\\')
            quoted += '\\';
        quoted += c;
    }
    return "syntax error " + quoted + "\" in stream \"[memory buffer]\" at line " + std::to_string(line);
}

std::string wtextio_syntax_error_of(const std::wstring& text)
{
    // The input is built inside the lambda, so the bytes live exactly as long as the stream that
    // reads them. message_of returns the caught WSyntax text.
    return message_of<errors::WSyntax>([&] {
        WideInput input(units_of(text));
        WStream in(&input.buffer);
        while (!in.eof())
            in.read_token();
    });
}

TEST(WStream, SyntaxErrors)
{
    struct Case {
        std::wstring text;
        std::string message;
        int line;
    };
    const Case cases[] = {
        {L"a \"open\n\nstill", "quote opened on line 1 not matched.", 3},
        {L"\n/* never\n closed *", "comment '/*' opened on line 2 not matched by '*/'.", 3},
        {L"x\n[ open [ ] \n", "square bracket '[' opened on line 2 not matched.", 3},
        {L"a ] b", "mismatched closing bracked ']'.", 1},
        {L"\"a\\  x\"", "spare symbols between backslash and enter", 1},
        {L"\"a\\q\"", "unknown backslash sequence \"\\q\"", 1},
        // A wide unit shows as its little-endian bytes up to the first zero.
        {L"\"a\\\x0410\"", "unknown backslash sequence \"\\\x10\x04\"", 1},
        {L"\"a\\\x12345678\"", "unknown backslash sequence \"\\\x78\x56\x34\x12\"", 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(wtextio_syntax_error_of(c.text), wtextio_syntax(c.message, c.line)) << c.message;

    // On empty input, eof holds at once and peek_is is false even for an empty string. peek,
    // read_token and skip throw, while read_manip(close_block) and reload do not, and eof still
    // holds after them.
    WideInput empty("");
    WStream in(&empty.buffer);
    EXPECT_TRUE(in.eof());
    EXPECT_FALSE(in.peek_is(L""));
    EXPECT_EQ(message_of<errors::WSyntax>([&] { in.peek(); }), wtextio_syntax("unexcepted end of file reached.", 1));
    EXPECT_THROW(in.read_token(), errors::WSyntax);
    EXPECT_THROW(in.skip(), errors::WSyntax);
    in.read_manip(t_io::close_block);
    in.reload();
    EXPECT_TRUE(in.eof());
}

TEST(WStream, HandledBracketStandsAlone)
{
    // While a HandleAll handler is in scope, the stray ']' is counted as handled instead of
    // thrown, and it is returned as a token of its own.
    testing::HandleAll handler;
    EXPECT_EQ(wtextio_tokens_of(units_of(L"a ] b")), L"a|]|b|@1");
    EXPECT_EQ(handler.handled, 1);
}

TEST(WStream, PeekAndBlocks)
{
    WideInput input(units_of(L"{ } x"));
    WStream in(&input.buffer);
    // peek_is_manip consumes nothing. The "}" only becomes next after the open block is read with
    // >>.
    EXPECT_TRUE(in.peek_is_manip(t_io::open_block));
    EXPECT_FALSE(in.peek_is_manip(t_io::close_block));
    EXPECT_FALSE(in.peek_is_manip(t_io::tab));
    in >> t_io::open_block;
    EXPECT_TRUE(in.peek_is(L"}"));
    in.skip();
    std::wstring value;
    in >> value;
    EXPECT_EQ(value, L"x");
    EXPECT_TRUE(in.eof());
}

// Writing into memory, where writes land at the position.
struct WideOutput {
    // Opened for writing and creating. bytes() copies data() up to size(), which is everything
    // written so far.
    MemBuffer buffer{Buffer::WRITE | Buffer::CREATE};
    std::string bytes() const { return std::string(buffer.data(), buffer.size()); }
};

TEST(WStream, WriteAndReadBack)
{
    const std::wstring original = L"a\"b\\c \x0410 [x]";
    WideOutput output;
    {
        // The stream has its own scope and is gone before the bytes are compared.
        WStream out(&output.buffer);
        // The expected bytes show how the writer works: endl writes "\r\n", push_tab indents the
        // next line by two spaces, and original comes out quoted with its quote and backslash
        // escaped.
        out << L"{" << t_io::endl << t_io::push_tab << L"key" << L" " << original << t_io::endl
            << t_io::pop_tab << L"}";
        out.write_char(0x4E2D);
        // depth() is back at 0 because each push_tab was matched by a pop_tab.
        EXPECT_EQ(out.depth(), 0);
    }
    // The unit taken back by pop_tab is four bytes a unit.
    EXPECT_EQ(output.bytes(), units_of(L"{\r\n  key \"a\\\"b\\\\c \x0410 [x]\"\r\n}\x4E2D"));

    WideInput input(output.bytes());
    WStream in(&input.buffer);
    EXPECT_EQ(in.read_token(), L"{");
    EXPECT_EQ(in.read_token(), L"key");
    EXPECT_EQ(in.read_token(), original);
    EXPECT_EQ(in.read_token(), L"}");
    EXPECT_EQ(in.read_token(), L"\x4E2D");
    EXPECT_TRUE(in.eof());
}

TEST(WStream, WriteErrorsAndZeros)
{
    WideOutput output;
    WStream out(&output.buffer);
    EXPECT_EQ(message_of<errors::WSyntax>([&] { out.write_cstr(nullptr); }),
              wtextio_syntax("Unable to store null-string!", 1));
    EXPECT_EQ(message_of<errors::WSyntax>([&] { out << t_io::pop_tab; }),
              wtextio_syntax("mismatched t_io::pop_tab without t_io::push_tab.", 1));

    // A string ends at its first zero unit, and is still closed.
    out.write_string(std::wstring(L"ab\0cd", 5));
    // As the expected bytes show, tab writes two spaces and quote writes one quote unit.
    out << t_io::tab << t_io::quote;
    EXPECT_EQ(output.bytes(), units_of(L"\"ab\"  \""));
}

} // namespace
} // namespace vek
