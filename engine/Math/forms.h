// Helpers shared by the stream forms of the math and colour values: in text,
// a list of numbers between parentheses with a fixed separator; in binary,
// raw floats without a version byte.
#pragma once

#include "base/bstream.h"
#include "base/textio.h"

namespace vek {

namespace math_forms {

// One float token, as the stream reads it: a token that is no float, a
// misplaced "," or ")" too, fails with the number converter's own error
// (boost::bad_lexical_cast), which no error handler takes.
float read_float(TStream& stream);

// "(" v0 separator v1 ... ")".
void write_floats(TStream& stream, const float* values, int count, const char* separator);
void write_ints(TStream& stream, const int* values, int count, const char* separator);

// "(" and `count` numbers, with a "," between them when `commas` is set, then
// ")". Blanks are free: the tokenizer separates the punctuation.
void read_floats(TStream& stream, float* values, int count, bool commas);
void read_ints(TStream& stream, int* values, int count, bool commas);
// As above with commas, and one more number when a "," follows the last:
// values[count] is left as it is when none does.
void read_floats_optional_last(TStream& stream, float* values, int count);
void read_ints_optional_last(TStream& stream, int* values, int count);

// Each value through the checked float read: a short stream raises the
// stream's error, never leaves old values behind.
void write_floats(BStream& stream, const float* values, int count);
void read_floats(BStream& stream, float* values, int count);

// The round bodies, circle and sphere: "(" centre ", " radius ")" in text,
// the centre and the radius in binary.
template <class Centre>
void write_round(TStream& stream, const Centre& centre, float radius,
                 void (*write_centre)(TStream&, const Centre&))
{
    stream.write_char('(');
    write_centre(stream, centre);
    stream.write_cstr(", ");
    stream.write_float(radius);
    stream.write_char(')');
}

template <class Centre>
void read_round(TStream& stream, Centre& centre, float& radius, Centre (*read_centre)(TStream&))
{
    stream.expect("(");
    centre = read_centre(stream);
    stream.expect(",");
    radius = read_float(stream);
    stream.expect(")");
}

template <class Centre>
void write_round(BStream& stream, const Centre& centre, float radius,
                 void (*write_centre)(BStream&, const Centre&))
{
    write_centre(stream, centre);
    write_floats(stream, &radius, 1);
}

template <class Centre>
void read_round(BStream& stream, Centre& centre, float& radius, Centre (*read_centre)(BStream&))
{
    centre = read_centre(stream);
    read_floats(stream, &radius, 1);
}

} // namespace math_forms
} // namespace vek
