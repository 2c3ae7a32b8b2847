#include "base/textio.h"

#include "base/membuffer.h"
#include "base/filepath.h"
#include "base/strcache.h"
#include "base/type.h"
#include "base/stringtstream.h"

#include "tempdir.h"
#include "tokentranscript.h"

#include <boost/lexical_cast.hpp>
#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace vek {
namespace {

// Every token of the text joined with "|", then "@" and the line reached.
std::string textio_tokens_of(const std::string& text)
{
    StringTStream in(text.c_str());
    std::string joined;
    while (!in.eof())
        joined += in.read_token() + "|";
    return joined + "@" + std::to_string(in.line());
}

TEST(TStream, Tokens)
{
    struct Case {
        std::string text;
        std::string expected;
    };
    const Case cases[] = {
        {"", "@1"},
        {"  \t\r\n ", "@2"},
        {"a \"b\"", "a|b|@1"},
        {"\"x y\"z", "x y|z|@1"},
        {"\"\"", "|@1"},
        {"abc{", "abc|{|@1"},
        {"abc {", "abc|{|@1"},
        {"abc\n{", "abc|{|@2"},
        {"-12.5e-3", "-12.5e-3|@1"},
        {"+5", "+|5|@1"},
        {"a/b", "a|/b|@1"},
        {"/4 /abc", "/4|/abc|@1"},
        {"/ x", "/|x|@1"},
        {"/{", "/|{|@1"},
        {"/\"q\"", "/|q|@1"},
        {"/", "/|@1"},
        {"abc// remark\nd", "abc|d|@2"},
        {"// only a remark", "@1"},
        {"a /* x * y / z \n */ b", "a|b|@2"},
        {"a/**/b", "a|b|@1"},
        {"a/***/b", "a|b|@1"},
        // High bytes are word bytes; symbols stand alone.
        {"\xc3\xa9t\xc3\xa9;x", "\xc3\xa9t\xc3\xa9|;|x|@1"},
        {"x=(1,2)", "x|=|(|1|,|2|)|@1"},
        {"`_a", "`_a|@1"},
        // Escapes inside quotes; a backslash, CR and LF continue the line.
        {"\"a\\\"b\\\\c\\nd\\re\\tf\"", "a\"b\\c\nd\re\tf|@1"},
        {"\"ab\\\r\ncd\" e", "abcd|e|@2"},
        {"\"ab\\  \t\rcd\"", "abcd|@2"},
        {"\"line\nbreak\"", "line\nbreak|@2"},
        // The line is the one reached after reading the look-ahead.
        {"a/\nb", "a|/|b|@2"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(textio_tokens_of(c.text), c.expected) << c.text;
}

TEST(TStream, LineOfTheLookAhead)
{
    // The LF after the slash is pushed back uncounted, then counted once
    // when the slash's token ends on it.
    StringTStream in("a /\nb\n\nc");
    EXPECT_EQ(in.line(), 1);
    EXPECT_EQ(in.read_token(), "a");
    EXPECT_EQ(in.line(), 2);
    EXPECT_EQ(in.read_token(), "/");
    EXPECT_EQ(in.line(), 3);
    EXPECT_EQ(in.read_token(), "b");
    EXPECT_EQ(in.line(), 4);
}

// The message of the Syntax error the text raises while being read whole.
std::string textio_syntax_error_of(const std::string& text)
{
    try {
        StringTStream in(text.c_str());
        while (!in.eof())
            in.read_token();
    } catch (const errors::Syntax& e) {
        return e.what();
    }
    return "no error";
}

std::string quoted(const std::string& text)
{
    std::string result = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\')
            result += '\\';
        result += c;
    }
    return result + "\"";
}

// A string buffer is named by its text between single quotes.
std::string textio_syntax(const std::string& message, const std::string& text, int line)
{
    return "syntax error " + quoted(message) + " in stream " + quoted("'" + text + "'") + " at line " +
           std::to_string(line);
}

TEST(TStream, SyntaxErrors)
{
    struct Case {
        std::string text;
        std::string message;
        int line;
    };
    const Case cases[] = {
        {"a \"open\n\nstill", "quote opened on line 1 not matched", 3},
        {"\n/* never\n closed *", "comment '/*' opened on line 2 not matched by '*/'", 3},
        {"\"a\\  x\"", "spare symbols between backslash and enter", 1},
        {"\"a\\q\"", "unknown backslash sequence \"\\q\"", 1},
        // Line continuation needs CR: a backslash then LF is an unknown sequence.
        {"\"a\\\nb\"", "unknown backslash sequence \"\\\n\"", 1},
        // A backslash at the end of input: the string is left open.
        {"\"a\\", "quote opened on line 1 not matched", 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(textio_syntax_error_of(c.text), textio_syntax(c.message, c.text, c.line)) << c.text;
}

TEST(TStream, EndOfInput)
{
    StringTStream empty("");
    EXPECT_TRUE(empty.eof());
    EXPECT_FALSE(empty.peek_is(""));
    EXPECT_FALSE(empty.peek_is_manip(t_io::open_block));
    try {
        empty.peek();
        FAIL() << "peek at the end did not raise";
    } catch (const errors::Syntax& e) {
        EXPECT_EQ(std::string(e.what()), textio_syntax("unexcepted end of file reached", "", 1));
    }
    EXPECT_THROW(empty.read_token(), errors::Syntax);
    EXPECT_THROW(empty.skip(), errors::Syntax);
    // read_manip and reload do not check for the end.
    empty.read_manip(t_io::open_block);
    empty.reload();
    EXPECT_TRUE(empty.eof());

    // A quoted "#EOF#" reads as the end of input too, as does one whose
    // quote is left open, once the error is caught.
    StringTStream marker("\"#EOF#\"");
    EXPECT_TRUE(marker.eof());
    StringTStream open_marker("x \"#EOF#");
    EXPECT_THROW(open_marker.skip(), errors::Syntax);
    EXPECT_TRUE(open_marker.eof());
    StringTStream open_text("x \"#EOF");
    EXPECT_THROW(open_text.skip(), errors::Syntax);
    EXPECT_FALSE(open_text.eof());
}

TEST(TStream, Expect)
{
    StringTStream in("{ } \"\" x");
    in.expect("{");
    EXPECT_TRUE(in.peek_is_manip(t_io::close_block));
    EXPECT_FALSE(in.peek_is_manip(t_io::open_block));
    EXPECT_FALSE(in.peek_is_manip(t_io::tab));
    in.read_manip(t_io::close_block);
    try {
        in.expect("{");
        FAIL();
    } catch (const errors::Syntax& e) {
        EXPECT_NE(std::string(e.what()).find("expected symbol '{' not found."), std::string::npos);
    }
    try {
        in.expect("{");
        FAIL();
    } catch (const errors::Syntax& e) {
        EXPECT_NE(std::string(e.what()).find("unexpected symbol 'x', must be '{'."), std::string::npos);
    }
}

TEST(TStream, HandledErrorGoesOn)
{
    struct Swallow : SimpleExceptionInterceptor<errors::Syntax> {
        int handle(const errors::Syntax&) override
        {
            ++count;
            return 2;
        }
        int count = 0;
    } swallow;
    StringTStream in("\"a\\qb\" c");
    EXPECT_EQ(in.read_token(), "ab");
    EXPECT_EQ(in.read_token(), "c");
    EXPECT_EQ(swallow.count, 1);
}

// The buffers that lay their bytes open are read in place; the debug parse
// buffer, which wraps another, is read one byte at a time. Both must give
// the same tokens, lines, positions and errors, also where a token, a
// quote or a comment runs across the end of a file buffer's block.
TEST(TStream, InPlaceAndByteByByteReadAlike)
{
    std::vector<std::string> documents = {
        "",
        "  \t\r\n ",
        "a \"b\"",
        "\"x y\"z",
        "\"\"",
        "abc{ abc {\n{",
        "-12.5e-3 +5 a/b /4 /abc / x /{ /\"q\" /",
        "abc// remark\nd",
        "// only a remark",
        "a /* x * y / z \n */ b a/**/b a/***/b",
        "\xc3\xa9t\xc3\xa9;x x=(1,2) `_a",
        "\"a\\\"b\\\\c\\nd\\re\\tf\"",
        "\"ab\\\r\ncd\" e \"ab\\  \t\rcd\" \"line\nbreak\"",
        "a/\nb",
        "a /\nb\n\nc",
        "\"#EOF#\" after",
        "x \"#EOF#",
        // Errors.
        "a \"open\n\nstill",
        "\n/* never\n closed *",
        "\"a\\  x\" more",
        "\"a\\q\" more",
        "\"a\\\nb\" more",
        "\"a\\",
        "/",
        "/*",
    };
    // Tokens, quotes, escapes and comments across the 4096-byte blocks.
    const std::string tails[] = {"ab\"cd\" e", "\"q\\\r\nr\"s", "x/* \n */y", "z// c\nw", "/a/", "k\"\"", "m\\n\n"};
    for (int offset = 4090; offset <= 4100; ++offset) {
        for (const std::string& tail : tails)
            documents.push_back(std::string(static_cast<std::size_t>(offset), ' ') + tail);
    }
    std::string long_document;
    for (int i = 0; long_document.size() < 20000; ++i)
        long_document += "node_" + std::to_string(i) + " { size (" + std::to_string(i) + ",2) \"c\\\"" +
                         std::to_string(i) + "\" /* n */ } // end\r\n";
    documents.push_back(long_document);

    testing::TempDir folder;
    int index = 0;
    for (const std::string& text : documents) {
        SCOPED_TRACE(text.substr(0, 200));
        const std::string name = "doc" + std::to_string(index++);
        folder.put(name, text);
        testing::expect_read_alike<TStream, errors::Syntax>(text, folder / name);
    }
}

TEST(TStream, TextAddedAfterTheEnd)
{
    // The owner of a string buffer may change its text between tokens, even
    // so that it moves; reload reads on from the position.
    StringBuffer text("a b");
    TStream in(&text);
    EXPECT_EQ(in.read_token(), "a");
    const std::string far(1000, 'c');
    text.text() += " " + far;
    EXPECT_EQ(in.read_token(), "b");
    EXPECT_EQ(in.read_token(), far);
    EXPECT_TRUE(in.eof());
    text.text() += " \"d e\"";
    in.reload();
    EXPECT_FALSE(in.eof());
    EXPECT_EQ(in.read_token(), "d e");
    EXPECT_TRUE(in.eof());

    // So may a memory buffer's bytes, written through a binary stream's
    // inline path behind the reader's back.
    MemBuffer memory(Buffer::READ | Buffer::WRITE, "x", 1);
    TStream reader(&memory);
    EXPECT_EQ(reader.peek(), "x");
    memory.quick_write(" yz", 3);
    memory.seek(1, Buffer::FROM_START);
    reader.reload();
    EXPECT_EQ(reader.read_token(), "yz");
    EXPECT_TRUE(reader.eof());
}

TEST(TStream, Values)
{
    struct IntCase {
        const char* text;
        int value;
    };
    const IntCase ints[] = {{"10h", 16}, {"101b", 5}, {"17o", 15}, {"12", 12}, {"-7", -7}, {"\"\"", 0}};
    for (const IntCase& c : ints) {
        StringTStream in(c.text);
        EXPECT_EQ(in.read_int(), c.value) << c.text;
    }

    struct BoolCase {
        const char* text;
        bool value;
    };
    const BoolCase bools[] = {{"true", true}, {"1", true}, {"yes", false}, {"false", false}, {"True", false}};
    for (const BoolCase& c : bools) {
        StringTStream in(c.text);
        EXPECT_EQ(in.read_bool(), c.value) << c.text;
    }

    StringTStream bad("1.5x");
    EXPECT_THROW(bad.read_float(), boost::bad_lexical_cast);

    StringTStream out;
    out << 0.5f << " " << 0.1f << " " << 1e10f << " " << -3 << " " << true << " " << StrCache("a b");
    EXPECT_EQ(out.str(), "0.5 0.100000001 1e10 -3 true \"a b\"");

    StringTStream back(out.str().c_str());
    float f;
    back >> f;
    EXPECT_EQ(f, 0.5f);
    back >> f;
    EXPECT_EQ(f, 0.1f);
    back >> f;
    EXPECT_EQ(f, 1e10f);
    int i;
    bool b;
    StrCache s;
    back >> i >> b >> s;
    EXPECT_EQ(i, -3);
    EXPECT_TRUE(b);
    EXPECT_EQ(s, StrCache("a b"));
}

TEST(TStream, FloatsReadBackWhatItWrote)
{
    // "+" is a symbol of the syntax: an exponent written with it would split
    // the number into three tokens.
    const float values[] = {1e9f,          1e10f,    -2.5e20f,        123456789e3f,
                            3.40282347e38f, 1e-5f,    -1e-7f,          1.17549435e-38f,
                            1.4e-45f,       0.1f,     999999999.0f,    0.0001f,
                            -0.0f,          std::numeric_limits<float>::infinity()};
    StringTStream out;
    for (float value : values)
        out << value << " ";
    StringTStream in(out.str().c_str());
    for (float value : values) {
        float back = 0;
        ASSERT_NO_THROW(in >> back) << value << " in " << out.str();
        EXPECT_EQ(back, value) << out.str();
    }
    EXPECT_TRUE(in.eof()) << out.str();
}

TEST(TStream, TypesAndPaths)
{
    StringTStream out;
    out << FilePath("A\\B.TXT") << " " << Type::from_name("std::vector<int>");
    EXPECT_EQ(out.str(), "\"a/b.txt\" \"std::vector<int>\"");
    // Read forms normalise what they read.
    StringTStream in("\"C:\\\\Dir\\\\X.Png\" \"std::vector<int >\"");
    EXPECT_EQ(in.read_path().str(), "c:/dir/x.png");
    EXPECT_EQ(in.read_type(), Type::from_name("std::vector<int>"));
}

TEST(TStream, StringRoundTrip)
{
    const std::string original("a\"b\\c", 5);
    StringTStream out;
    out.write_string(original);
    EXPECT_EQ(out.str(), "\"a\\\"b\\\\c\"");
    StringTStream in(out.str().c_str());
    EXPECT_EQ(in.read_string(), original);

    // Anonymous interned values write as an empty string and read back empty.
    StringTStream anon;
    anon << StrCache::make_unique();
    EXPECT_EQ(anon.str(), "\"\"");
    StringTStream anon_in(anon.str().c_str());
    EXPECT_TRUE(anon_in.read_strcache().empty());
}

TEST(TStream, Indentation)
{
    // Over a memory buffer, writes land at the position: untab takes a unit back.
    MemBuffer memory(9);
    {
        TStream out(&memory);
        out << "{" << t_io::endl << t_io::push_tab << "a" << t_io::endl << "b" << t_io::endl
            << t_io::pop_tab << "}";
        EXPECT_EQ(out.depth(), 0);
    }
    EXPECT_EQ(std::string(memory.data(), memory.size()), "{\r\n  a\r\n  b\r\n} ");

    // Over a string, writes always append: only the depth changes.
    StringTStream text;
    text << "{" << t_io::endl << t_io::push_tab << "a" << t_io::endl << t_io::pop_tab << "}";
    EXPECT_EQ(text.str(), "{\r\n  a\r\n  }");

    StringTStream manips;
    manips << t_io::open_block << t_io::quote << t_io::tab << t_io::close_block;
    EXPECT_EQ(manips.str(), "{\"  }");

    StringTStream unbalanced;
    try {
        unbalanced << t_io::pop_tab;
        FAIL();
    } catch (const errors::Syntax& e) {
        EXPECT_NE(std::string(e.what()).find("mismatched t_io::pop_tab without t_io::push_tab"),
                  std::string::npos);
    }
}

} // namespace
} // namespace vek
