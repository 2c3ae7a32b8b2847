// Number converters and small string functions used by the text forms,
// the type-name normalisation and the error messages.
#pragma once

#include <string>

namespace vek {

// Decimal digits, a minus sign for negatives, no grouping.
std::string int_to_string(int value);

// The last character picks the base: b/B 2, h/H 16, o/O 8, anything else 10.
// Leading blanks and a sign are accepted, the scan stops at the first
// non-digit of the base (so the suffix is never part of the value), no digit
// gives 0 and out-of-range values clamp to the int limits. "" gives 0.
int string_to_int(const std::string& text);

// Base 16 with an optional "0x"; "" gives 0; clamps like string_to_int.
int hex_to_int(const std::string& text);

// Up to nine significant digits (%.9g), always with '.' as the decimal point,
// and an exponent without "+" ("1e10"), so that the text stream reads it back.
std::string float_to_string(float value);

// The whole text must be a float; otherwise boost::bad_lexical_cast is thrown.
float string_to_float(const std::string& text);

// Replaces every occurrence of `what`, going on right after each inserted
// text, so inserted text is never scanned again.
void replace_all(std::string& text, const char* what, const char* with);

bool starts_with(const char* text, const char* prefix);
bool has_prefix(const char* text, int length, const char* prefix, int prefix_length);
bool ends_with(const char* text, const char* suffix);
// The text without its last n characters; empty when n is at least its length.
std::string drop_tail(const char* text, int n);
// The texts of a list ended by a null pointer, joined without separator.
std::string concat(const char* first, ...);

} // namespace vek
