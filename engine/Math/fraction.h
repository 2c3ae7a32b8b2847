// Exact rationals kept in normal form, with signed infinities and an
// undefined value, and arcs of directions measured in them (1 = a full turn).
#pragma once

namespace vek {

class BStream;
class TStream;

int gcd(int a, int b);
int lcm(int a, int b);

struct Fraction {
    int num = 0;
    int den = 1;

    constexpr Fraction() = default;
    constexpr Fraction(int num_, int den_) : num(num_), den(den_) {}

    // den >= 0; no common divisor when den > 0; num is its sign when den is 0.
    Fraction& normalize();
    bool is_finite() const { return den != 0; }

    static const Fraction zero;
    static const Fraction plus_infinity;
    static const Fraction minus_infinity;
    static const Fraction nan;
};

// On normalised operands; results normalised. Compared and subtracted in
// 64 bits, so large terms do not overflow before the result is narrowed.
Fraction operator-(const Fraction& a, const Fraction& b);
Fraction operator+(const Fraction& a, int whole);
Fraction operator-(const Fraction& a, int whole);
bool operator<(const Fraction& a, const Fraction& b);
inline bool operator>(const Fraction& a, const Fraction& b) { return b < a; }
inline bool operator<=(const Fraction& a, const Fraction& b) { return !(b < a); }
inline bool operator>=(const Fraction& a, const Fraction& b) { return !(a < b); }
inline bool operator==(const Fraction& a, const Fraction& b) { return a.num == b.num && a.den == b.den; }
inline bool operator!=(const Fraction& a, const Fraction& b) { return !(a == b); }

// Text: num "/" den without blanks. Read back from "3/4", "3 / 4" or a lone
// numerator (denominator 1); not normalised.
void write_fraction(TStream& stream, const Fraction& value);
Fraction read_fraction(TStream& stream);
// Binary: num then den, 4 bytes each.
void write_fraction(BStream& stream, const Fraction& value);
Fraction read_fraction(BStream& stream);

// The arc from start up to end, in turns; empty when end < start.
struct AngleRange {
    Fraction start;
    Fraction end;

    bool is_empty() const { return end < start; }
    // x moved by whole turns into [start, start + 1). A direction that is
    // no number (an infinity or 0/0) has no place on the circle: nan.
    Fraction wrap(const Fraction& x) const;
    bool contains(const Fraction& x) const;
    AngleRange& intersect(const AngleRange& other);

    static const AngleRange empty;
    static const AngleRange full;
};

inline bool operator==(const AngleRange& a, const AngleRange& b)
{
    return a.start == b.start && a.end == b.end;
}

} // namespace vek
