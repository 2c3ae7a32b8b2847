/*
 * Tests the conversions between numbers and text, plus small string helpers. For integers, the
 * suffix picks the base and results are clamped to int. Floats are written with nine significant
 * digits and read back strictly. The helpers cover in-place replacement, prefix and suffix checks,
 * dropping a tail and a null-terminated concat. Each test walks a table of cases and prints the
 * input on failure.
 */
#include "base/numconvert.h"

#include <boost/lexical_cast/bad_lexical_cast.hpp>
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

namespace vek {
namespace {

TEST(NumConvert, IntToString)
{
    const struct {
        int value;
        const char* text;
    } cases[] = {{0, "0"}, {7, "7"}, {-12, "-12"}, {1000000, "1000000"},
                 {INT_MAX, "2147483647"}, {INT_MIN, "-2147483648"}};
    for (const auto& c : cases)
        EXPECT_EQ(int_to_string(c.value), c.text) << c.value;
}

// A trailing h or H means base 16, b or B base 2, o or O base 16 is not it but base 8, and
// anything else base 10. Leading spaces and a sign are accepted, and reading stops at the first
// character that is not a digit of that base. For example, "-10h" reads hex 10, which is 16, then
// negates it to -16. "1e" has no base suffix, so decimal reading stops at the e and gives 1.
TEST(NumConvert, StringToIntSuffixSelectsBase)
{
    const struct {
        const char* text;
        int value;
    } cases[] = {
        {"", 0},
        {"-12", -12},
        {"+7", 7},
        {"  42", 42},
        {"12 ", 12},
        {"FFh", 255},
        {"ffH", 255},
        {"0x1Fh", 31},    // base 16 takes an optional 0x
        {"101b", 5},
        {"1B", 1},        // base 2: the B is the suffix, not a digit
        {"17o", 15},
        {"17O", 15},
        {"19o", 1},       // stops at the first non-digit of the base
        {"0x1F", 0},      // base 10 stops at the x
        {"abc", 0},       // no digit first
        {"1e", 1},
        {"-10h", -16},
    };
    for (const auto& c : cases)
        EXPECT_EQ(string_to_int(c.text), c.value) << '"' << c.text << '"';
}

// Out-of-range values stick at the limit instead of wrapping. "80000000h" is 2147483648, one past
// INT_MAX, so it gives INT_MAX, while "-80000000h" is exactly INT_MIN.
TEST(NumConvert, StringToIntClampsToIntLimits)
{
    const struct {
        const char* text;
        int value;
    } cases[] = {
        {"2147483647", INT_MAX},
        {"2147483648", INT_MAX},
        {"99999999999", INT_MAX},
        {"999999999999999999999999", INT_MAX},
        {"-2147483648", INT_MIN},
        {"-2147483649", INT_MIN},
        {"-99999999999", INT_MIN},
        {"7FFFFFFFh", INT_MAX},
        {"80000000h", INT_MAX},
        {"FFFFFFFFh", INT_MAX},
        {"-80000000h", INT_MIN},
    };
    for (const auto& c : cases)
        EXPECT_EQ(string_to_int(c.text), c.value) << c.text;
    // hex_to_int clamps the same way: FFFFFFFF is 4294967295 and gives INT_MAX, not -1.
    EXPECT_EQ(hex_to_int("FFFFFFFF"), INT_MAX);
    EXPECT_EQ(hex_to_int("0x1f"), 31);
    EXPECT_EQ(hex_to_int(""), 0);
}

// Nine significant digits expose the float actually stored. 0.1f is stored as 0.100000001, and
// 123456789 rounds to the nearest float, 123456792. Exponents keep at least two digits and drop
// the "+".
TEST(NumConvert, FloatToStringIsNineSignificantDigits)
{
    const struct {
        float value;
        const char* text;
    } cases[] = {
        {0.0f, "0"},
        {-0.0f, "-0"},
        {1.5f, "1.5"},
        {-2.0f, "-2"},
        {0.1f, "0.100000001"},
        {123456789.0f, "123456792"},
        {1e10f, "1e10"},
        {1e9f, "1e09"},
        {3.40282347e38f, "3.40282347e38"},
        {1e-5f, "9.99999975e-06"},
        {std::numeric_limits<float>::infinity(), "inf"},
        {-std::numeric_limits<float>::infinity(), "-inf"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(float_to_string(c.value), c.text) << c.text;
    EXPECT_EQ(float_to_string(std::numeric_limits<float>::quiet_NaN()), "nan");

    // Agrees with the printf form the files were written in, but for the "+"
    // of an exponent, which the text syntax would read as a token of its own.
    for (float v : {3.14159265f, 1.0f / 3.0f, 65536.5f, 1e-38f, 3.4e38f, 1e-45f, 0.5f, 100.0f}) {
        char printed[48];
        std::snprintf(printed, sizeof printed, "%.9g", static_cast<double>(v));
        std::string expected = printed;
        // The '+' sits one character after the position of "e+", so erasing one character there
        // turns "e+38" into "e38".
        const std::size_t plus = expected.find("e+");
        if (plus != std::string::npos)
            expected.erase(plus + 1, 1);
        EXPECT_EQ(float_to_string(v), expected);
    }
}

// The forms a stream read of the whole text took, and only those.
TEST(NumConvert, StringToFloat)
{
    const float inf = std::numeric_limits<float>::infinity();
    const struct {
        const char* text;
        float value;
    } cases[] = {{"1.5", 1.5f},
                 {"-2", -2.0f},
                 {"1e3", 1000.0f},
                 {"0.100000001", 0.1f},
                 {".5", 0.5f},
                 {"+4", 4.0f},
                 {"-.5", -0.5f},
                 {"5.", 5.0f},
                 {"00012", 12.0f},
                 {"1E+5", 1e5f},
                 {"+1e-5", 1e-5f},
                 {"3.4028235e38", 3.4028235e38f},
                 {"1.4e-45", 1e-45f},
                 {"123456789012345678901234567890", 123456789012345678901234567890.0f},
                 // Too small to tell from zero: a zero of its sign.
                 {"1e-50", 0.0f},
                 {"-004E-96", -0.0f},
                 {"inf", inf},
                 {"-INF", -inf},
                 {"+Infinity", inf}};
    // EXPECT_EQ treats -0.0f and 0.0f as equal, so the sign bit is compared separately; this makes
    // "-004E-96" have to give a negative zero.
    for (const auto& c : cases) {
        const float value = string_to_float(c.text);
        EXPECT_EQ(value, c.value) << c.text;
        EXPECT_EQ(std::signbit(value), std::signbit(c.value)) << c.text;
    }
    // A NaN never equals itself, so these cases are checked with isnan. The "nan(...)" form with
    // any characters in the parentheses is accepted.
    for (const char* nan : {"nan", "NaN", "-nan", "+nan", "nan()", "nan(x)", "nan(+-)"})
        EXPECT_TRUE(std::isnan(string_to_float(nan))) << nan;
    EXPECT_TRUE(std::signbit(string_to_float("-nan")));

    // Any text that is not wholly a number throws, including surrounding whitespace, hex forms,
    // and magnitudes beyond the largest float (about 3.4028235e38), such as 1e40 or
    // "3.40282357e38". Values too small to represent, by contrast, become a signed zero.
    for (const char* bad : {"", " 1", "1 ", "\t1", "1\n", "abc", "1.5x", "1.0e", "1e+", "1,5", "1..2", "1e5.5", ".",
                            "+", "-", "+-1", "-+1", "--1", "++1", "0x10", "0x1p3", "1e40", "-1e40",
                            "3.40282357e38", "infinit", "infx", "-infinityy", "nanx", "nan(", "nan)", "+ 1"})
        EXPECT_THROW(string_to_float(bad), boost::bad_lexical_cast) << '"' << bad << '"';

    // Nine significant digits are enough to read every float back to exactly the same value.
    for (float v : {0.1f, 1.0f / 3.0f, -123.456f, 1e-30f, 3.4e38f, 1e-45f})
        EXPECT_EQ(string_to_float(float_to_string(v)), v) << float_to_string(v);
}

TEST(NumConvert, ReplaceAll)
{
    const struct {
        const char* text;
        const char* what;
        const char* with;
        const char* result;
    } cases[] = {
        {"a<b<c<d > > >", " >", ">", "a<b<c<d>>>"},
        {"aaa", "a", "aa", "aaaaaa"},     // inserted text is not scanned again
        {"x, y, z", ", ", ",", "x,y,z"},
        {"class class A", "class ", "", "A"},
        {"abc", "d", "e", "abc"},
        {"", "a", "b", ""},
        {"abc", "", "x", "abc"},          // an empty pattern changes nothing
    };
    // The scan resumes after each inserted replacement, so "aaa" with a to aa gives six a's
    // instead of looping forever.
    for (const auto& c : cases) {
        std::string text = c.text;
        replace_all(text, c.what, c.with);
        EXPECT_EQ(text, c.result) << c.text;
    }
}

TEST(NumConvert, StringFunctions)
{
    EXPECT_TRUE(starts_with("texture", "tex"));
    EXPECT_TRUE(starts_with("tex", "tex"));
    EXPECT_TRUE(starts_with("tex", ""));
    EXPECT_FALSE(starts_with("te", "tex"));
    EXPECT_FALSE(starts_with("text", "tey"));
    // The lengths are explicit: "texture" cut to 2 characters is "te", which cannot start with the
    // 3-character "tex".
    EXPECT_TRUE(has_prefix("texture", 3, "tex", 3));
    EXPECT_FALSE(has_prefix("texture", 2, "tex", 3));

    EXPECT_TRUE(ends_with("image.png", ".png"));
    EXPECT_TRUE(ends_with(".png", ".png"));
    EXPECT_FALSE(ends_with("png", ".png"));
    EXPECT_FALSE(ends_with("image.jpg", ".png"));

    EXPECT_EQ(drop_tail("abcd", 1), "abc");
    EXPECT_EQ(drop_tail("abcd", 0), "abcd");
    EXPECT_EQ(drop_tail("abcd", 4), "");
    // A count larger than the string empties it instead of failing.
    EXPECT_EQ(drop_tail("abcd", 9), "");

    // The argument list ends at nullptr; a lone nullptr gives an empty string.
    EXPECT_EQ(concat("data/", "skin", "/", "main.sdt", nullptr), "data/skin/main.sdt");
    EXPECT_EQ(concat(nullptr), "");
}

} // namespace
} // namespace vek
