/*
 * Every difference and sum is computed in 64-bit integers and passed through normal(). It moves
 * the sign to the numerator, divides out the gcd and narrows to int; a zero denominator collapses
 * the numerator to its sign. Comparisons cross-multiply in 64 bits. AngleRange's wrap is built
 * from these operators, and contains and intersect both test through wrap.
 */
#include "Math/fraction.h"

#include "base/bstream.h"
#include "base/numconvert.h"
#include "base/textio.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace vek {

namespace {

using Wide = std::int64_t;

// a % b keeps the sign of a, so the absolute value is taken only at the end; gcd(0, 0) is 0 and
// gcd(0, b) is |b|.
Wide wide_gcd(Wide a, Wide b)
{
    while (b != 0) {
        const Wide r = a % b;
        a = b;
        b = r;
    }
    return a < 0 ? -a : a;
}

// The normal form of num/den computed wide, then narrowed.
Fraction normal(Wide num, Wide den)
{
    // 5/0 becomes 1/0, and 0/0 stays the undefined value.
    if (den == 0)
        return Fraction(num > 0 ? 1 : num < 0 ? -1 : 0, 0);
    if (den < 0) {
        num = -num;
        den = -den;
    }
    // den is positive here, so g is at least 1: 6/-4 is flipped to -6/4, g = 2, giving -3/2.
    const Wide g = wide_gcd(num, den);
    return Fraction(static_cast<int>(num / g), static_cast<int>(den / g));
}

} // namespace

int gcd(int a, int b)
{
    return static_cast<int>(wide_gcd(a, b));
}

int lcm(int a, int b)
{
    if (a == 0 || b == 0)
        return 0;
    const Wide l = static_cast<Wide>(b) * (a / gcd(a, b));
    return static_cast<int>(l < 0 ? -l : l);
}

const Fraction Fraction::zero = Fraction(0, 1).normalize();
const Fraction Fraction::plus_infinity = Fraction(1, 0).normalize();
const Fraction Fraction::minus_infinity = Fraction(-1, 0).normalize();
const Fraction Fraction::nan = Fraction(0, 0).normalize();

Fraction& Fraction::normalize()
{
    *this = normal(num, den);
    return *this;
}

Fraction operator-(const Fraction& a, const Fraction& b)
{
    // Two infinities share denominator 0 and take this branch: 1/0 - 1/0 gives 0/0.
    if (a.den == b.den)
        return normal(Wide(a.num) - b.num, a.den);
    return normal(Wide(a.num) * b.den - Wide(b.num) * a.den, Wide(a.den) * b.den);
}

Fraction operator+(const Fraction& a, int whole)
{
    return normal(a.num + Wide(whole) * a.den, a.den);
}

Fraction operator-(const Fraction& a, int whole)
{
    return normal(a.num - Wide(whole) * a.den, a.den);
}

bool operator<(const Fraction& a, const Fraction& b)
{
    if (a.den == b.den)
        return a.num < b.num;
    // This keeps order only because normalised denominators are never negative; 0/0 is neither
    // below nor above any finite value.
    return Wide(a.num) * b.den < Wide(b.num) * a.den;
}

void write_fraction(TStream& stream, const Fraction& value)
{
    stream.write_cstr((int_to_string(value.num) + "/" + int_to_string(value.den)).c_str());
}

Fraction read_fraction(TStream& stream)
{
    Fraction value;
    value.num = stream.read_int();
    value.den = 1;
    if (stream.eof())
        return value;
    // The tokenizer keeps "/" with the word after it, so "3/4" arrives as
    // "3" and "/4"; "3 / 4" as three tokens.
    const std::string& next = stream.peek();
    if (next == "/") {
        stream.skip();
        value.den = stream.read_int();
    } else if (next.size() > 1 && next[0] == '/') {
        value.den = string_to_int(next.substr(1));
        stream.skip();
    }
    return value;
}

void write_fraction(BStream& stream, const Fraction& value)
{
    stream.write_int(value.num);
    stream.write_int(value.den);
}

Fraction read_fraction(BStream& stream)
{
    Fraction value;
    value.num = stream.read_int();
    value.den = stream.read_int();
    return value;
}

// end below start makes empty empty; full ends one turn after its start, so contains accepts any
// finite direction.
const AngleRange AngleRange::empty = {Fraction(0, 1).normalize(), Fraction(-1, 1).normalize()};
const AngleRange AngleRange::full = {Fraction(0, 1).normalize(), Fraction(1, 1).normalize()};

Fraction AngleRange::wrap(const Fraction& x) const
{
    if (!x.is_finite() || !start.is_finite())
        return Fraction::nan;
    const Fraction p = x - start;
    // Division truncates toward zero, so q - start keeps p's sign and lies strictly between -1 and
    // 1, and one added turn is enough. With start 0 and x = -5/4: g = -1, q = -1/4, raised to 3/4.
    const int g = p.num / p.den;
    Fraction q = x - g;
    if (q < start)
        q = q + 1;
    return q.normalize();
}

bool AngleRange::contains(const Fraction& x) const
{
    const Fraction w = wrap(x);
    return w.is_finite() && w <= end;
}

AngleRange& AngleRange::intersect(const AngleRange& other)
{
    Fraction new_start;
    if (contains(other.start))
        new_start = other.start;
    else if (other.contains(start))
        new_start = start;
    else
        return *this = empty;
    Fraction new_end;
    if (contains(other.end))
        new_end = other.end;
    else if (other.contains(end))
        new_end = end;
    else
        return *this = empty;
    start = new_start;
    // end is wrapped into the new start's turn: [3/4, 5/4] with [0, 1/2] gives start 0 and end 5/4
    // wrapped to 1/4.
    end = AngleRange{new_start, new_end}.wrap(new_end);
    return *this;
}

} // namespace vek
