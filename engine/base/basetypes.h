// The built-in reflected types: the fundamental values, the count block and
// the enumerations of platforms, languages (api::PlatformID, api::LanguageID,
// in base/platform.h) and byte encodings.
#pragma once

namespace vek {

// Byte encodings of text; 16 tags wide strings, 11 to 15 are unused.
enum class Encoding : int {
    ascii_default = 0,
    ascii_cp1250 = 1,
    ascii_cp1251 = 2,
    ascii_cp1252 = 3,
    ascii_cp1253 = 4,
    ascii_cp1254 = 5,
    ascii_cp1255 = 6,
    ascii_cp1256 = 7,
    ascii_cp1257 = 8,
    ascii_cp1258 = 9,
    utf8 = 10,
    utf16 = 16,
};

// Units that use reflected types call this from their static initialiser,
// which keeps the built-in registrations in the program.
void base_types_anchor();

} // namespace vek
