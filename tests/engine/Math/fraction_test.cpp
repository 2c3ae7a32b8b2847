/*
 * Checks Fraction and AngleRange against table-driven cases, and each failure message names the
 * input that broke. The cases cover normal form, gcd and lcm, arithmetic and ordering, and the
 * text and binary stream forms. They also cover how AngleRange wraps values into one turn, tests
 * membership and intersects ranges. Stream round trips run through the streamcheck.h helpers,
 * which hand a lambda a text or byte stream and return what it wrote or read.
 */
#include "Math/fraction.h"

#include "streamcheck.h"

#include <gtest/gtest.h>

#include <climits>
#include <ostream>
#include <string>

namespace vek {

// Google Test finds PrintTo through argument-dependent lookup, so failing expectations show a
// Fraction as num/den. That only works while this overload stays in namespace vek, beside
// Fraction.
void PrintTo(const Fraction& f, std::ostream* out)
{
    *out << f.num << "/" << f.den;
}

namespace {

using testing::read_bytes;
using testing::read_text;
using testing::written_bytes;
using testing::written_text;

TEST(Fraction, NormalForm)
{
    // Normal form puts the sign on the numerator and divides out the gcd. Zero becomes 0/1, any
    // x/0 with x nonzero becomes ±1/0, and 0/0 stays as it is. For example, 6/-8 has gcd 2, which
    // gives -3/4.
    const struct {
        Fraction in, out;
    } cases[] = {
        {{6, -8}, {-3, 4}}, {{0, 5}, {0, 1}},  {{-7, 0}, {-1, 0}}, {{5, 0}, {1, 0}},
        {{0, 0}, {0, 0}},   {{-4, -6}, {2, 3}}, {{12, 4}, {3, 1}},  {{0, -3}, {0, 1}},
    };
    for (const auto& c : cases) {
        Fraction f = c.in;
        EXPECT_EQ(f.normalize(), c.out) << c.in.num << "/" << c.in.den;
    }
    // The named constants are these exact normal forms, and nan is 0/0.
    EXPECT_EQ(Fraction::zero, Fraction(0, 1));
    EXPECT_EQ(Fraction::plus_infinity, Fraction(1, 0));
    EXPECT_EQ(Fraction::minus_infinity, Fraction(-1, 0));
    EXPECT_EQ(Fraction::nan, Fraction(0, 0));
}

TEST(Fraction, GcdAndLcm)
{
    // gcd comes out non-negative whatever the signs, gcd(x, 0) is |x|, and gcd(0, 0) is 0. Any lcm
    // with a zero operand is 0. For example, lcm(-12, 18) is 36 and lcm(9, -3) is 9.
    const struct {
        int a, b, gcd, lcm;
    } cases[] = {
        {-12, 18, 6, 36}, {7, 0, 7, 0}, {4, 6, 2, 12}, {0, 5, 5, 0},
        {-4, 6, 2, 12},   {0, 0, 0, 0}, {9, -3, 3, 9},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(gcd(c.a, c.b), c.gcd) << c.a << "," << c.b;
        EXPECT_EQ(lcm(c.a, c.b), c.lcm) << c.a << "," << c.b;
    }
}

TEST(Fraction, ArithmeticAndOrder)
{
    // 1/2 - 1/6 is 3/6 - 1/6 = 2/6, which must compare equal to 1/3.
    EXPECT_EQ(Fraction(1, 2) - Fraction(1, 6), Fraction(1, 3));
    EXPECT_EQ(Fraction(3, 4) - Fraction(1, 4), Fraction(1, 2));
    EXPECT_EQ(Fraction(1, 6) + 1, Fraction(7, 6));
    EXPECT_EQ(Fraction(7, 6) - 1, Fraction(1, 6));
    EXPECT_LT(Fraction(1, 3), Fraction(1, 2));
    EXPECT_LT(Fraction(-1, 2), Fraction(1, 3));
    // Ordering goes by value: 2/4 is not less than 1/2.
    EXPECT_FALSE(Fraction(2, 4) < Fraction(1, 2));
    // Cross products beyond int compare right.
    EXPECT_LT(Fraction(INT_MAX - 1, INT_MAX), Fraction(INT_MAX, INT_MAX - 1));
}

TEST(Fraction, TextForm)
{
    // The writer prints num/den with no spaces and writes 1/0 and 0/0 literally.
    const struct {
        Fraction value;
        const char* text;
    } written[] = {{{-3, 4}, "-3/4"}, {{1, 0}, "1/0"}, {{3, 4}, "3/4"}, {{0, 0}, "0/0"}};
    for (const auto& c : written) {
        EXPECT_EQ(written_text([&](TStream& s) { write_fraction(s, c.value); }), c.text);
        // What the writer makes reads back.
        EXPECT_EQ(read_text(c.text, [](TStream& s) { return read_fraction(s); }), c.value) << c.text;
    }
    // The reader accepts spaces around the slash, and a lone integer n reads as n/1. "10h/3" must
    // give 16/3.
    const struct {
        const char* text;
        Fraction value;
    } read[] = {
        {"3 / 4", {3, 4}}, {"5", {5, 1}}, {"6/-8", {6, -8}}, {"-1/0", {-1, 0}}, {"10h/3", {16, 3}},
    };
    for (const auto& c : read)
        EXPECT_EQ(read_text(c.text, [](TStream& s) { return read_fraction(s); }), c.value) << c.text;

    // A lone numerator leaves what follows it.
    StringTStream in("7 , 2/3");
    // A lone 7 reads as 7/1 and leaves the comma in the stream, so expect(",") must still match
    // before the next fraction.
    EXPECT_EQ(read_fraction(in), Fraction(7, 1));
    in.expect(",");
    EXPECT_EQ(read_fraction(in), Fraction(2, 3));
}

TEST(Fraction, BinaryForm)
{
    // The writer must produce exactly these eight bytes, and the reader must turn them back into
    // -3/4. Cut to six bytes, the input makes the reader throw errors::Structure instead of
    // returning a value.
    const testing::Bytes bytes = {0xfd, 0xff, 0xff, 0xff, 4, 0, 0, 0};
    EXPECT_EQ(written_bytes([](BStream& s) { write_fraction(s, Fraction(-3, 4)); }), bytes);
    EXPECT_EQ(read_bytes(bytes, [](BStream& s) { return read_fraction(s); }), Fraction(-3, 4));
    const testing::Bytes short_bytes(bytes.begin(), bytes.begin() + 6);
    EXPECT_THROW(read_bytes(short_bytes, [](BStream& s) { return read_fraction(s); }), errors::Structure);
}

TEST(AngleRange, WrapAndContains)
{
    // wrap moves x by whole turns into the window that starts at start and spans one turn. For
    // example, 0 is below 1/6, so it becomes 1, and -23/12 + 3 gives 13/12. contains then tests
    // whether the wrapped value falls between start and end.
    const AngleRange range{{1, 6}, {1, 3}};
    const struct {
        Fraction x, wrapped;
        bool inside;
    } cases[] = {
        {{7, 6}, {1, 6}, true},   {{-5, 6}, {1, 6}, true}, {{1, 4}, {1, 4}, true},
        {{1, 2}, {1, 2}, false},  {{0, 1}, {1, 1}, false}, {{13, 12}, {13, 12}, false},
        {{-23, 12}, {13, 12}, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(range.wrap(c.x), c.wrapped) << c.x.num << "/" << c.x.den;
        EXPECT_EQ(range.contains(c.x), c.inside) << c.x.num << "/" << c.x.den;
    }
    // The full range holds every finite value, negatives and values past one turn included.
    for (Fraction x : {Fraction(0, 1), Fraction(-7, 3), Fraction(5, 2), Fraction(1, 1)})
        EXPECT_TRUE(AngleRange::full.contains(x)) << x.num << "/" << x.den;
    EXPECT_TRUE(AngleRange::empty.is_empty());
    EXPECT_FALSE(AngleRange::full.is_empty());
}

// Infinities and 0/0 have no direction: wrapping one would divide by zero.
TEST(AngleRange, DirectionsThatAreNoNumberAreOutside)
{
    // For both infinities and 0/0, wrap returns nan instead of dividing.
    for (const Fraction& x : {Fraction::plus_infinity, Fraction::minus_infinity, Fraction::nan}) {
        EXPECT_EQ(AngleRange::full.wrap(x), Fraction::nan);
        EXPECT_FALSE(AngleRange::full.contains(x));
    }
}

TEST(AngleRange, Intersect)
{
    // Each intersection keeps the later start and the earlier end, and ranges with no overlap give
    // AngleRange::empty. In the last case the result stays in b's terms (-1/12 to 1/12) and not
    // a's (11/12 to 13/12). Only start and end are compared.
    const struct {
        AngleRange a, b, result;
    } cases[] = {
        {{{0, 1}, {1, 4}}, {{1, 6}, {1, 2}}, {{1, 6}, {1, 4}}},
        {{{0, 1}, {1, 12}}, {{1, 6}, {1, 3}}, AngleRange::empty},
        {AngleRange::full, {{1, 6}, {1, 3}}, {{1, 6}, {1, 3}}},
        {{{1, 6}, {1, 2}}, {{0, 1}, {1, 4}}, {{1, 6}, {1, 4}}},
        // Across the zero direction.
        {{{5, 6}, {7, 6}}, {{-1, 12}, {1, 12}}, {{-1, 12}, {1, 12}}},
    };
    for (const auto& c : cases) {
        AngleRange r = c.a;
        r.intersect(c.b);
        EXPECT_EQ(r.start, c.result.start) << c.a.start.num << "/" << c.a.start.den;
        EXPECT_EQ(r.end, c.result.end) << c.a.start.num << "/" << c.a.start.den;
    }
}

} // namespace
} // namespace vek
