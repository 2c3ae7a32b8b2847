/*
 * Implements the list forms declared beside it. Every text list function, the optional-last
 * variants included, goes through the write_list or read_list template. The put/get overloads pick
 * the float or int token call by element type. The binary pair loops over raw floats.
 */
#include "Math/forms.h"

#include "base/bstream.h"
#include "base/textio.h"

namespace vek {
namespace math_forms {

float read_float(TStream& stream)
{
    return stream.read_float();
}

namespace {

// These overloads let one template serve both element types; the float get goes through
// read_float.
void put(TStream& stream, float value) { stream.write_float(value); }
void put(TStream& stream, int value) { stream.write_int(value); }
void get(TStream& stream, float& value) { value = read_float(stream); }
void get(TStream& stream, int& value) { value = stream.read_int(); }

template <class T>
void write_list(TStream& stream, const T* values, int count, const char* separator)
{
    // With count 0 the output is just "()".
    stream.write_char('(');
    for (int i = 0; i < count; ++i) {
        if (i > 0)
            stream.write_cstr(separator);
        put(stream, values[i]);
    }
    stream.write_char(')');
}

template <class T>
void read_list(TStream& stream, T* values, int count, bool commas, bool optional_last)
{
    stream.expect("(");
    for (int i = 0; i < count; ++i) {
        if (i > 0 && commas)
            stream.expect(",");
        get(stream, values[i]);
    }
    // The extra number lands in values[count], so the caller needs count + 1 slots.
    if (optional_last && stream.peek_is(",")) {
        stream.skip();
        get(stream, values[count]);
    }
    stream.expect(")");
}

} // namespace

void write_floats(TStream& stream, const float* values, int count, const char* separator)
{
    write_list(stream, values, count, separator);
}

void write_ints(TStream& stream, const int* values, int count, const char* separator)
{
    write_list(stream, values, count, separator);
}

void read_floats(TStream& stream, float* values, int count, bool commas)
{
    read_list(stream, values, count, commas, false);
}

void read_ints(TStream& stream, int* values, int count, bool commas)
{
    read_list(stream, values, count, commas, false);
}

void read_floats_optional_last(TStream& stream, float* values, int count)
{
    read_list(stream, values, count, true, true);
}

void read_ints_optional_last(TStream& stream, int* values, int count)
{
    read_list(stream, values, count, true, true);
}

void write_floats(BStream& stream, const float* values, int count)
{
    for (int i = 0; i < count; ++i)
        stream.write_float(values[i]);
}

void read_floats(BStream& stream, float* values, int count)
{
    for (int i = 0; i < count; ++i)
        values[i] = stream.read_float();
}

} // namespace math_forms
} // namespace vek
