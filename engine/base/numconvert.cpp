#include "base/numconvert.h"

#include <boost/lexical_cast/bad_lexical_cast.hpp>

#include <charconv>
#include <cmath>
#include <climits>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <limits>

#include <locale.h>

namespace vek {

namespace {

// strtol gives a 64-bit long here; the values stored in files were made where
// long was 32 bits and strtol saturated at the int limits.
int clamped_strtol(const char* text, int base)
{
    long value = std::strtol(text, nullptr, base);
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return static_cast<int>(value);
}

// Whether the n characters at text spell `lower`, in either case.
bool equal_letters(const char* text, const char* lower, std::size_t n)
{
    for (std::size_t i = 0; i < n; ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        if (c != lower[i])
            return false;
    }
    return true;
}

} // namespace

std::string int_to_string(int value)
{
    char text[16];
    auto result = std::to_chars(text, text + sizeof text, value);
    return std::string(text, result.ptr);
}

int string_to_int(const std::string& text)
{
    if (text.empty())
        return 0;
    int base = 10;
    switch (text.back()) {
    case 'b':
    case 'B':
        base = 2;
        break;
    case 'h':
    case 'H':
        base = 16;
        break;
    case 'o':
    case 'O':
        base = 8;
        break;
    default:
        break;
    }
    return clamped_strtol(text.c_str(), base);
}

int hex_to_int(const std::string& text)
{
    if (text.empty())
        return 0;
    return clamped_strtol(text.c_str(), 16);
}

std::string float_to_string(float value)
{
    // to_chars ignores the C locale, unlike printf, and writes what %.9g does.
    char text[48];
    auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::general, 9);
    std::string written(text, result.ptr);
    // The text syntax reads "+" as a symbol of its own: "1e+10" would come
    // back as three tokens, "1e10" comes back as the float.
    const std::size_t plus = written.find("e+");
    if (plus != std::string::npos)
        written.erase(plus + 1, 1);
    return written;
}

float string_to_float(const std::string& text)
{
    // What a stream read of the whole text accepts, without a stream: one
    // sign, then "inf", "infinity", "nan" or "nan(...)" in any case, or a
    // decimal number.
    const char* first = text.data();
    const char* last = first + text.size();
    const char* p = first;
    bool minus = false;
    if (p != last && (*p == '+' || *p == '-')) {
        minus = *p == '-';
        ++p;
    }
    const std::size_t rest = static_cast<std::size_t>(last - p);
    if (rest >= 3 && equal_letters(p, "nan", 3)) {
        const char* q = p + 3;
        if (q != last && (last - q < 2 || *q != '(' || last[-1] != ')'))
            throw boost::bad_lexical_cast();
        const float nan = std::numeric_limits<float>::quiet_NaN();
        return minus ? -nan : nan;
    }
    if ((rest == 3 && equal_letters(p, "inf", 3)) || (rest == 8 && equal_letters(p, "infinity", 8))) {
        const float inf = std::numeric_limits<float>::infinity();
        return minus ? -inf : inf;
    }
    // from_chars takes no "+" and reads the sign itself.
    if (p == last || *p == '+' || *p == '-')
        throw boost::bad_lexical_cast();
    float value = 0.0f;
    const std::from_chars_result read = std::from_chars(*first == '+' ? first + 1 : first, last, value);
    if (read.ptr != last)
        throw boost::bad_lexical_cast();
    if (read.ec == std::errc::result_out_of_range) {
        // Too small comes out as a zero of its sign, too large is refused.
        static const locale_t c_locale = newlocale(LC_ALL_MASK, "C", locale_t());
        if (!c_locale)
            throw boost::bad_lexical_cast();
        const float near = strtof_l(text.c_str(), nullptr, c_locale);
        if (std::abs(near) > std::numeric_limits<float>::max())
            throw boost::bad_lexical_cast();
        return near;
    }
    if (read.ec != std::errc())
        throw boost::bad_lexical_cast();
    return value;
}

void replace_all(std::string& text, const char* what, const char* with)
{
    const std::size_t what_length = std::strlen(what);
    if (what_length == 0)
        return;
    const std::size_t with_length = std::strlen(with);
    std::string::size_type pos = 0;
    while ((pos = text.find(what, pos, what_length)) != std::string::npos) {
        text.replace(pos, what_length, with, with_length);
        pos += with_length;
    }
}

bool starts_with(const char* text, const char* prefix)
{
    return has_prefix(text, static_cast<int>(std::strlen(text)), prefix,
                      static_cast<int>(std::strlen(prefix)));
}

bool has_prefix(const char* text, int length, const char* prefix, int prefix_length)
{
    return length >= prefix_length && std::memcmp(text, prefix, prefix_length) == 0;
}

bool ends_with(const char* text, const char* suffix)
{
    const std::size_t length = std::strlen(text);
    const std::size_t suffix_length = std::strlen(suffix);
    return length >= suffix_length &&
           std::memcmp(text + length - suffix_length, suffix, suffix_length) == 0;
}

std::string drop_tail(const char* text, int n)
{
    const int length = static_cast<int>(std::strlen(text));
    if (n >= length)
        return std::string();
    return std::string(text, length - (n > 0 ? n : 0));
}

std::string concat(const char* first, ...)
{
    std::string result;
    va_list args;
    va_start(args, first);
    for (const char* part = first; part; part = va_arg(args, const char*))
        result += part;
    va_end(args);
    return result;
}

} // namespace vek
