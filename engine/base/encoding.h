// Conversions between wide strings (one code point a character) and byte
// strings: by a named Encoding (the current locale, the code pages 1250 to
// 1252, UTF-8) and by a named locale, with private code-page tables for the
// Windows-style locale names the system library does not know.
#pragma once

#include "base/basetypes.h"
#include "base/exceptions.h"

#include <string>

namespace vek {

// By its registered name, without quotes; a value without one in decimal.
void write_error_arg(std::string& out, Encoding value);

namespace errors {
// The third argument is the byte written in the character's place when an
// interceptor handles the error.
VEK_ERROR(WideCharUnpresentable, Encoding, "character {0} can not be repesented in {1} encoding",
          wchar_t, ::vek::Encoding, char);
VEK_ERROR(WideStringUnpresentable, Encoding, "string {0} can not be repesented in {1} encoding",
          std::wstring, ::vek::Encoding);
VEK_ERROR(MultiByteStringUnpresentable, Encoding, "string {0} can not be repesented in {1} encoding",
          std::string, ::vek::Encoding);
// The size is 4 for an encoding passed for a wide string, 8 for one passed
// for a byte string.
VEK_ERROR(InvalidEncodingStorage, Encoding, "encoding {0} doesn't fits for {1}-byte storage",
          ::vek::Encoding, int);
VEK_ERROR(EncodingUnimplemented, Encoding, "encoding {0} is not implemented here", ::vek::Encoding);
} // namespace errors

// `from` must be utf16. ascii_default maps the characters 0 to 255 onto the
// bytes of the same value, whatever the machine's locale.
void encode_wide(const std::wstring& text, Encoding from, std::string& out, Encoding to);
// `to` must be utf16.
void decode_bytes(const std::string& bytes, Encoding from, std::wstring& out, Encoding to);
// Equal encodings copy the bytes unchecked.
void recode_bytes(const std::string& in, Encoding from, std::string& out, Encoding to);

// The system library's LC_CTYPE locale; a name it refuses selects the
// private table registered under that name (".1251", ".1252") or none.
void select_locale(const char* name);
// Back to ".ACP", or to "C" where the system library refuses that name,
// and no private table.
void reset_locale();
void select_locale_table(const char* name);
bool has_locale_table();

// A null locale converts in the current locale and switches nothing; a
// name is selected for the call and reset after it. The current locale is
// the selected private table if any, else the one-to-one mapping of the
// bytes 0 to 255 onto the code points of the same value; a named locale
// the system library accepts converts through the system library.
bool locale_wide_char_to_byte(wchar_t c, char* out, const char* locale);
// False at the first character that has no byte.
bool locale_wide_to_bytes(const std::wstring& text, std::string& out, const char* locale);
// A byte the system library cannot convert gives U+FFFD.
wchar_t locale_char_to_wide(char b, const char* locale);
void locale_bytes_to_wide(const std::string& bytes, std::wstring& out, const char* locale);

} // namespace vek
