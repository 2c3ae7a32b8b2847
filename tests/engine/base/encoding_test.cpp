/*
 * Tests the conversions between wide strings and byte strings. encode_wide, decode_bytes and
 * recode_bytes are run across Encoding values for fixed code pages, UTF-8 and the current locale.
 * The lower locale_* helpers are also tested; they convert through private tables or through the
 * system C library. Each table-driven case pairs an input with its expected output, and each
 * output starts as a "stale" value. Errors are checked by message through message_of, or counted
 * under HandleAll, where the conversion goes on. The Locale fixture calls reset_locale after each
 * test, because select_locale changes state that later conversions read.
 */
#include "base/encoding.h"

#include "errorcapture.h"
#include "logcapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <functional>
#include <string>
#include <vector>

namespace vek {
namespace {

using testing::HandleAll;
using testing::message_of;

// Every test leaves the locale as the program starts with it.
class Locale : public ::testing::Test {
protected:
    // Runs after every TEST_F(Locale, ...) even when a check fails, so a table left selected by
    // one test cannot change another test's results.
    void TearDown() override { reset_locale(); }
};

// setlocale with a null name only queries; its result is copied into a std::string before any
// later setlocale call can change it.
std::string current_ctype()
{
    return std::setlocale(LC_CTYPE, nullptr);
}

TEST(Encoding, EncodeWide)
{
    struct Case {
        std::wstring text;
        Encoding to;
        std::string bytes;
    };
    // Covers code points above 0xFFFF held in one wchar_t, an empty input, and an embedded zero
    // that must pass through rather than end the string.
    const Case cases[] = {
        {L"\x20AC", Encoding::ascii_cp1252, "\x80"},
        // A blank is its own byte, never an undefined position.
        {L" ", Encoding::ascii_cp1252, " "},
        {L"Az\x7F", Encoding::ascii_cp1252, "Az\x7F"},
        {L"\x0178\x00FF", Encoding::ascii_cp1252, "\x9F\xFF"},
        {L"\x0160\x02D9", Encoding::ascii_cp1250, "\x8A\xFF"},
        {L"\x0410\x0401\x044F", Encoding::ascii_cp1251, "\xC0\xA8\xFF"},
        {L"\x00E9", Encoding::utf8, "\xC3\xA9"},
        {L"a\x20AC\x1F600\x10FFFF", Encoding::utf8, "a\xE2\x82\xAC\xF0\x9F\x98\x80\xF4\x8F\xBF\xBF"},
        {L"", Encoding::utf8, ""},
        // The current locale maps 0 to 255 one to one, on every machine.
        {L"\x00E9\x0080\x00FF", Encoding::ascii_default, "\xE9\x80\xFF"},
        {std::wstring(L"a\0b", 3), Encoding::ascii_default, std::string("a\0b", 3)},
    };
    for (const Case& c : cases) {
        // out starts as "stale", so an exact match shows that the call replaces the output instead
        // of appending to it.
        std::string out = "stale";
        // The second argument says how the wide input is stored, and the last says which byte
        // encoding to produce; every case uses utf16 for the wide side.
        encode_wide(c.text, Encoding::utf16, out, c.to);
        EXPECT_EQ(out, c.bytes) << static_cast<int>(c.to) << " " << c.bytes;
    }
}

TEST(Encoding, DecodeBytes)
{
    struct Case {
        std::string bytes;
        Encoding from;
        std::wstring text;
    };
    // The cases that map a byte to a blank use positions the page leaves undefined, as listed in
    // CodePagesRoundTrip.
    const Case cases[] = {
        {"\x81", Encoding::ascii_cp1250, L" "},
        {"\x8A\xFF", Encoding::ascii_cp1250, L"\x0160\x02D9"},
        {"\xC0", Encoding::ascii_cp1251, L"\x0410"},
        {"\x98", Encoding::ascii_cp1251, L" "},
        {"\x80\x9D", Encoding::ascii_cp1252, L"\x20AC "},
        {"ab", Encoding::ascii_cp1252, L"ab"},
        {"\xC3\xA9", Encoding::utf8, L"\x00E9"},
        {"\xF0\x9F\x98\x80", Encoding::utf8, L"\x1F600"},
        {"", Encoding::utf8, L""},
        {"\xE9\x80", Encoding::ascii_default, L"\x00E9\x0080"},
        {std::string("a\0b", 3), Encoding::ascii_default, std::wstring(L"a\0b", 3)},
    };
    for (const Case& c : cases) {
        std::wstring out = L"stale";
        // Here the wide storage encoding comes last and the byte source comes second, the reverse
        // of encode_wide's order.
        decode_bytes(c.bytes, c.from, out, Encoding::utf16);
        EXPECT_EQ(out, c.text) << static_cast<int>(c.from) << " " << c.bytes;
    }
}

// Each page gives every byte it defines a code point of its own, and gives
// that byte back for it; its undefined positions read as blanks.
TEST(Encoding, CodePagesRoundTrip)
{
    struct Page {
        Encoding encoding;
        std::vector<int> undefined;
    };
    const Page pages[] = {
        {Encoding::ascii_cp1250, {0x81, 0x83, 0x88, 0x90, 0x98}},
        {Encoding::ascii_cp1251, {0x98}},
        {Encoding::ascii_cp1252, {0x81, 0x8D, 0x8F, 0x90, 0x9D}},
    };
    for (const Page& page : pages) {
        std::string all;
        // all holds each byte value 0 to 255 once, so a full decode must give exactly 256
        // characters, one per byte, which the size check asserts.
        for (int b = 0; b < 0x100; ++b)
            all += static_cast<char>(b);
        std::wstring wide;
        decode_bytes(all, page.encoding, wide, Encoding::utf16);
        ASSERT_EQ(wide.size(), 256u);
        // Each defined byte must encode back to itself from its decoded character; this also shows
        // that no two defined bytes share a character.
        for (int b = 0; b < 0x100; ++b) {
            const bool undefined =
                std::find(page.undefined.begin(), page.undefined.end(), b) != page.undefined.end();
            if (undefined) {
                // Undefined positions are only checked for the blank and are not encoded back,
                // since a blank encodes to the space byte, not to the undefined byte.
                EXPECT_EQ(wide[b], L' ') << static_cast<int>(page.encoding) << " " << b;
                continue;
            }
            std::string back;
            encode_wide(std::wstring(1, wide[b]), Encoding::utf16, back, page.encoding);
            EXPECT_EQ(back, std::string(1, static_cast<char>(b)))
                << static_cast<int>(page.encoding) << " " << b;
        }
    }
}

TEST(Encoding, Errors)
{
    struct Case {
        const char* label;
        std::function<void()> call;
        std::string message;
    };
    // Every case lambda captures these by reference and writes into them; their contents after an
    // error are not checked.
    std::string bytes;
    std::wstring wide;
    // In the messages, a character prints in decimal: 0x0410 gives 1040, and 0xFFFFFFC1 read as a
    // signed wchar_t gives -63. A byte string is quoted with its quotes and backslashes escaped.
    // An encoding used on the wrong side of a conversion is reported with the storage it does not
    // fit.
    const Case cases[] = {
        {"outside the code page", [&] { encode_wide(L"a\x0410", Encoding::utf16, bytes, Encoding::ascii_cp1252); },
         "character 1040 can not be repesented in ascii_cp1252 encoding"},
        {"negative character", [&] { encode_wide(std::wstring(1, static_cast<wchar_t>(0xFFFFFFC1)), Encoding::utf16, bytes, Encoding::ascii_cp1250); },
         "character -63 can not be repesented in ascii_cp1250 encoding"},
        // A wide string has no text form: its place stays empty.
        {"surrogate", [&] { encode_wide(L"\xD800", Encoding::utf16, bytes, Encoding::utf8); },
         "string  can not be repesented in utf8 encoding"},
        {"non-character", [&] { encode_wide(L"\xFFFE", Encoding::utf16, bytes, Encoding::utf8); },
         "string  can not be repesented in utf8 encoding"},
        {"beyond U+10FFFF", [&] { encode_wide(L"\x110000", Encoding::utf16, bytes, Encoding::utf8); },
         "string  can not be repesented in utf8 encoding"},
        {"above 255 in the current locale",
         [&] { encode_wide(L"\x0100", Encoding::utf16, bytes, Encoding::ascii_default); },
         "string  can not be repesented in ascii_default encoding"},
        {"truncated", [&] { decode_bytes("\xC3", Encoding::utf8, wide, Encoding::utf16); },
         "string \"\xC3\" can not be repesented in utf16 encoding"},
        {"overlong", [&] { decode_bytes("\xC0\x80", Encoding::utf8, wide, Encoding::utf16); },
         "string \"\xC0\x80\" can not be repesented in utf16 encoding"},
        {"encoded surrogate", [&] { decode_bytes("\xED\xA0\x80", Encoding::utf8, wide, Encoding::utf16); },
         "string \"\xED\xA0\x80\" can not be repesented in utf16 encoding"},
        {"encoded non-character", [&] { decode_bytes("\xEF\xBF\xBF", Encoding::utf8, wide, Encoding::utf16); },
         "string \"\xEF\xBF\xBF\" can not be repesented in utf16 encoding"},
        {"stray continuation", [&] { decode_bytes("a\x80", Encoding::utf8, wide, Encoding::utf16); },
         "string \"a\x80\" can not be repesented in utf16 encoding"},
        {"quoted as text", [&] { decode_bytes("\"\\\xFF", Encoding::utf8, wide, Encoding::utf16); },
         "string \"\\\"\\\\\xFF\" can not be repesented in utf16 encoding"},
        {"unimplemented page", [&] { encode_wide(L"a", Encoding::utf16, bytes, Encoding::ascii_cp1254); },
         "encoding ascii_cp1254 is not implemented here"},
        {"unimplemented source", [&] { decode_bytes("a", Encoding::ascii_cp1256, wide, Encoding::utf16); },
         "encoding ascii_cp1256 is not implemented here"},
        {"bytes as wide source", [&] { encode_wide(L"a", Encoding::utf8, bytes, Encoding::utf8); },
         "encoding utf8 doesn't fits for 4-byte storage"},
        {"wide as byte target", [&] { encode_wide(L"a", Encoding::utf16, bytes, Encoding::utf16); },
         "encoding utf16 doesn't fits for 8-byte storage"},
        {"wide as byte source", [&] { decode_bytes("a", Encoding::utf16, wide, Encoding::utf16); },
         "encoding utf16 doesn't fits for 8-byte storage"},
        {"bytes as wide target", [&] { decode_bytes("a", Encoding::utf8, wide, Encoding::ascii_cp1251); },
         "encoding ascii_cp1251 doesn't fits for 4-byte storage"},
        // A value without a name prints as its number.
        {"unnamed target", [&] { recode_bytes("a", Encoding::utf8, bytes, static_cast<Encoding>(12)); },
         "encoding 12 doesn't fits for 8-byte storage"},
        {"unnamed source", [&] { recode_bytes("a", static_cast<Encoding>(17), bytes, Encoding::utf8); },
         "encoding 17 doesn't fits for 8-byte storage"},
    };
    // Each call must raise an error caught as errors::Encoding, and the label names the case whose
    // message differs.
    for (const Case& c : cases)
        EXPECT_EQ(message_of<errors::Encoding>(c.call), c.message) << c.label;

    try {
        encode_wide(L"\x0410", Encoding::utf16, bytes, Encoding::ascii_cp1252);
    } catch (const errors::WideCharUnpresentable& e) {
        EXPECT_EQ(e.group_path(), "vek.core.encoding");
    }
}

TEST(Encoding, WideStringArgumentIsReported)
{
    // LogCapture collects the log while the call runs; reporting the wide string writes a line
    // containing "Unimplemented code reached.", in line with the empty place left for wide strings
    // in the messages above.
    testing::LogCapture log;
    std::string out;
    message_of<errors::WideStringUnpresentable>(
        [&] { encode_wide(L"\xDFFF", Encoding::utf16, out, Encoding::utf8); });
    ASSERT_FALSE(log.lines().empty());
    EXPECT_NE(log.lines().front().find("Unimplemented code reached."), std::string::npos);
}

TEST(Encoding, HandledErrorsGoOn)
{
    struct Case {
        const char* label;
        std::function<std::string()> call;
        std::string result;
        int handled;
    };
    const Case cases[] = {
        {"a blank in the character's place",
         [] {
             std::string out;
             // Two characters outside the page give two handled errors and one blank each: "a",
             // two blanks, then "z".
             encode_wide(L"a\x0410\x0411z", Encoding::utf16, out, Encoding::ascii_cp1252);
             return out;
         },
         "a  z", 2},
        {"UTF-8 goes on with the next character",
         [] {
             std::string out;
             encode_wide(L"a\xD800\x00E9", Encoding::utf16, out, Encoding::utf8);
             return out;
         },
         "a\xC3\xA9", 1},
        // A broken sequence is one error, and goes as a whole.
        {"broken sequences are dropped",
         [] {
             std::wstring wide;
             // The lead byte \xE2 with only \x82 after it before z is one error, and the overlong
             // \xC0\x80 is another; only a, z and y survive.
             decode_bytes("a\xE2\x82z\xC0\x80y", Encoding::utf8, wide, Encoding::utf16);
             std::string out;
             // The decoded text is encoded back to UTF-8 so that the result compares as a byte
             // string.
             encode_wide(wide, Encoding::utf16, out, Encoding::utf8);
             return out;
         },
         "azy", 2},
        // The current locale stops at the first character it cannot convert.
        {"current locale keeps what it converted",
         [] {
             std::string out;
             // Even when handled, the current-locale path keeps only "ab": the z after the failing
             // character is lost, unlike with the code page above.
             encode_wide(L"ab\x0100z", Encoding::utf16, out, Encoding::ascii_default);
             return out;
         },
         "ab", 1},
    };
    for (const Case& c : cases) {
        // A fresh handler for each case makes every count start at zero.
        HandleAll handler;
        EXPECT_EQ(c.call(), c.result) << c.label;
        EXPECT_EQ(handler.handled, c.handled) << c.label;
    }

    // Unhandled, the characters decoded before the error stay.
    std::wstring wide;
    // The unhandled throw leaves the characters decoded before the bad byte in the output; it
    // neither clears the output nor leaves it as it was.
    EXPECT_THROW(decode_bytes("ab\xFF", Encoding::utf8, wide, Encoding::utf16),
                 errors::MultiByteStringUnpresentable);
    EXPECT_EQ(wide, L"ab");
    std::string bytes;
    EXPECT_THROW(encode_wide(L"ab\x110000", Encoding::utf16, bytes, Encoding::utf8),
                 errors::WideStringUnpresentable);
    EXPECT_EQ(bytes, "ab");
}

TEST(Encoding, Recode)
{
    struct Case {
        std::string in;
        Encoding from;
        Encoding to;
        std::string out;
    };
    const Case cases[] = {
        // Equal encodings copy, even bytes that are no UTF-8.
        {"\xFF\xC0", Encoding::utf8, Encoding::utf8, "\xFF\xC0"},
        {"\xC0\xE9", Encoding::ascii_cp1251, Encoding::utf8, "\xD0\x90\xD0\xB9"},
        {"\xE2\x82\xAC\xC3\xA9", Encoding::utf8, Encoding::ascii_cp1252, "\x80\xE9"},
        {"\x8A", Encoding::ascii_cp1250, Encoding::ascii_cp1252, "\x8A"},
        {"\xE9", Encoding::ascii_default, Encoding::utf8, "\xC3\xA9"},
    };
    for (const Case& c : cases) {
        std::string out;
        // Between two code pages the byte passes through a character; \x8A comes back unchanged
        // because, as the expected output shows, both pages give it the same character.
        recode_bytes(c.in, c.from, out, c.to);
        EXPECT_EQ(out, c.out) << c.in;
    }
}

TEST_F(Locale, PrivateTables)
{
    // The system library does not know these names: the tables serve.
    EXPECT_EQ(locale_char_to_wide('\xC0', ".1251"), L'\x0410');
    // A conversion given a name leaves no table selected afterwards, as the checks after each call
    // confirm.
    EXPECT_FALSE(has_locale_table());
    EXPECT_EQ(locale_char_to_wide('\x80', ".1252"), L'\x20AC');
    EXPECT_EQ(locale_char_to_wide('\x98', ".1251"), L' ');

    struct ToBytes {
        const char* locale;
        std::wstring text;
        bool converted;
        std::string bytes;
    };
    // converted reports whether every character had a byte. On false, the table path keeps the
    // full length with zeros after the stop, "ab\0\0", while the current-locale path shrinks to
    // its converted prefix "a".
    const ToBytes to_bytes[] = {
        {".1251", L"a\x0410\x044F", true, "a\xC0\xFF"},
        {".1252", L"\x20AC\x00E9", true, "\x80\xE9"},
        // The first character without a byte ends it; the rest stay zero.
        {".1252", L"ab\x0410z", false, std::string("ab\0\0", 4)},
        // Null and a name that has no table: the current locale.
        {nullptr, L"\x00E9\x00FF", true, "\xE9\xFF"},
        {".1250", L"\x00C0", true, "\xC0"},
        {nullptr, L"a\x0100", false, "a"},
    };
    for (const ToBytes& c : to_bytes) {
        std::string out = "stale";
        EXPECT_EQ(locale_wide_to_bytes(c.text, out, c.locale), c.converted) << c.bytes;
        EXPECT_EQ(out, c.bytes);
        EXPECT_FALSE(has_locale_table());
    }

    struct ToWide {
        const char* locale;
        std::string bytes;
        std::wstring text;
    };
    // Expected results start from the stale value, which the exact match shows is fully replaced,
    // zeros included.
    const ToWide to_wide[] = {
        {".1251", "\xC0\xC1", L"\x0410\x0411"},
        // The tables stop at a zero byte; what follows stays zero.
        {".1251", std::string("a\0\xC0", 3), std::wstring(L"a\0\0", 3)},
        {nullptr, "\xC0\xE9", L"\x00C0\x00E9"},
        {".1250", "\xC0", L"\x00C0"},
    };
    for (const ToWide& c : to_wide) {
        std::wstring out = L"stale";
        locale_bytes_to_wide(c.bytes, out, c.locale);
        EXPECT_EQ(out, c.text) << c.bytes;
    }

    struct CharToByte {
        const char* locale;
        wchar_t c;
        bool converted;
        char byte;
    };
    // On failure the caller's '-' is left in place, so nothing is written. 0xFFFFFFE9 is negative
    // as a signed wchar_t and is refused instead of being read as byte 0xE9.
    const CharToByte chars[] = {
        {".1252", L'\x20AC', true, '\x80'},
        {".1252", L' ', true, ' '},
        {".1252", L'\x0410', false, '-'},
        {".1251", L'\x0410', true, '\xC0'},
        {nullptr, L'\x00E9', true, '\xE9'},
        {nullptr, L'\x0100', false, '-'},
        {nullptr, static_cast<wchar_t>(0xFFFFFFE9), false, '-'},
    };
    for (const CharToByte& c : chars) {
        char out = '-';
        EXPECT_EQ(locale_wide_char_to_byte(c.c, &out, c.locale), c.converted) << static_cast<int>(c.c);
        EXPECT_EQ(out, c.byte) << static_cast<int>(c.c);
    }
    // None of the named conversions leaves LC_CTYPE changed from "C".
    EXPECT_EQ(current_ctype(), "C");
}

TEST_F(Locale, SelectedTableServesTheCurrentLocale)
{
    // select_locale installs a table that then serves calls made with a null locale name.
    select_locale(".1251");
    EXPECT_TRUE(has_locale_table());
    EXPECT_EQ(locale_char_to_wide('\xC0', nullptr), L'\x0410');
    // A conversion with a name resets the selection when it ends.
    EXPECT_EQ(locale_char_to_wide('\xC0', ".1252"), L'\x00C0');
    EXPECT_FALSE(has_locale_table());
    EXPECT_EQ(locale_char_to_wide('\xC0', nullptr), L'\x00C0');

    select_locale(".1252");
    // reset_locale also clears a table chosen by select_locale.
    reset_locale();
    EXPECT_FALSE(has_locale_table());
}

// A name the system library accepts converts through it, with as many
// bytes or characters as the conversion gives, and is reset afterwards.
TEST_F(Locale, SystemLibrary)
{
    // The probe itself switches LC_CTYPE, so it is set back to "C" before the checks; machines
    // without C.UTF-8 skip the test.
    if (!std::setlocale(LC_CTYPE, "C.UTF-8"))
        GTEST_SKIP() << "no C.UTF-8 locale";
    std::setlocale(LC_CTYPE, "C");
    const char* utf8 = "C.UTF-8";

    std::string bytes = "stale";
    EXPECT_TRUE(locale_wide_to_bytes(L"a\x00E9\x20AC", bytes, utf8));
    EXPECT_EQ(bytes, "a\xC3\xA9\xE2\x82\xAC");
    // The system library cannot convert a lone surrogate, so the call reports false.
    EXPECT_FALSE(locale_wide_to_bytes(L"a\xD800", bytes, utf8));

    std::wstring wide = L"stale";
    locale_bytes_to_wide("\xC3\xA9x", wide, utf8);
    EXPECT_EQ(wide, L"\x00E9x");
    // A trailing incomplete sequence is dropped without an error: only "ab" comes back.
    locale_bytes_to_wide("ab\xC3", wide, utf8);
    EXPECT_EQ(wide, L"ab");

    char byte = '-';
    EXPECT_TRUE(locale_wide_char_to_byte(L'A', &byte, utf8));
    EXPECT_EQ(byte, 'A');
    // Two bytes do not fit the one.
    byte = '-';
    // \x00E9 needs two UTF-8 bytes, so the one-byte conversion fails and leaves byte untouched.
    EXPECT_FALSE(locale_wide_char_to_byte(L'\x00E9', &byte, utf8));
    EXPECT_EQ(byte, '-');

    EXPECT_EQ(locale_char_to_wide('z', utf8), L'z');
    // A lone lead byte gives 0xFFFD instead of failing.
    EXPECT_EQ(locale_char_to_wide('\xC3', utf8), L'\xFFFD');

    // Afterwards LC_CTYPE is still "C", and LC_NUMERIC is unchanged at "C".
    EXPECT_EQ(current_ctype(), "C");
    EXPECT_EQ(std::string(std::setlocale(LC_NUMERIC, nullptr)), "C");
}

} // namespace
} // namespace vek
