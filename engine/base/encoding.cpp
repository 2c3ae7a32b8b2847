/*
 * Converts between wide strings and byte strings, either in a named Encoding (three code pages,
 * UTF-8, or a default form where byte values equal code points) or through a locale. encode_wide
 * and decode_bytes check their arguments and dispatch on the encoding, and recode_bytes passes
 * through a wide string between them. Each locale function opens a LocaleScope, which tries the C
 * library locale first and otherwise selects a private table. The conversion then runs in one of
 * three modes: that table, the system locale, or the plain byte mapping. The system LC_CTYPE and
 * g_locale_table are shared process state that reset_locale restores, and errors go through raise,
 * after which a handled error lets the conversion carry on.
 */
#include "base/encoding.h"

#include "base/typedesc.h"

#include <utf8.h>

#include <climits>
#include <clocale>
#include <cstdint>
#include <cwchar>
#include <iterator>
#include <map>

namespace vek {

namespace {

#include "base/codepages.inc"

// Bytes below 0x80 map to themselves. upper holds the 128 wide characters for bytes 0x80 to 0xFF
// in order.
struct CodePage {
    Encoding encoding;
    const wchar_t* upper;
};

// code_page indexes this array by the offset from ascii_cp1250, so the entries must follow the
// Encoding values in order, and callers pass only these three encodings.
constexpr CodePage k_code_pages[] = {
    {Encoding::ascii_cp1250, k_cp1250_upper},
    {Encoding::ascii_cp1251, k_cp1251_upper},
    {Encoding::ascii_cp1252, k_cp1252_upper},
};

const CodePage& code_page(Encoding encoding)
{
    return k_code_pages[static_cast<int>(encoding) - static_cast<int>(Encoding::ascii_cp1250)];
}

// Compared as unsigned so that a value converted from a negative number counts as above last as
// well.
bool above(Encoding encoding, Encoding last)
{
    return static_cast<unsigned>(encoding) > static_cast<unsigned>(last);
}

// Compared unsigned: a negative character is no byte.
bool is_byte_code(wchar_t c)
{
    return static_cast<std::uint32_t>(c) < 0x100;
}

// Characters below 0x80 pass through. Others are found by a linear search of the upper half, so if
// page.upper[5] == c the byte is 0x85. An unmatched character raises WideCharUnpresentable
// carrying a space, and when that is handled the space is written instead.
char codepage_encode_char(wchar_t c, const CodePage& page)
{
    if (static_cast<std::uint32_t>(c) < 0x80)
        return static_cast<char>(c);
    for (int i = 0; i < 128; ++i) {
        if (page.upper[i] == c)
            return static_cast<char>(0x80 + i);
    }
    const errors::WideCharUnpresentable error(c, page.encoding, ' ');
    raise(error);
    return boost::get<2>(error.args());
}

void codepage_encode(const std::wstring& text, const CodePage& page, std::string& out)
{
    // Exactly one byte per character, so the output has the same length as the text.
    out.resize(text.size());
    for (std::size_t i = 0; i < text.size(); ++i)
        out[i] = codepage_encode_char(text[i], page);
}

void codepage_decode(const std::string& bytes, const CodePage& page, std::wstring& out)
{
    out.resize(bytes.size());
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // Read as unsigned so that bytes from 0x80 index the upper half, and 0x9A picks
        // upper[0x1A].
        const auto b = static_cast<unsigned char>(bytes[i]);
        out[i] = b < 0x80 ? static_cast<wchar_t>(b) : page.upper[b - 0x80];
    }
}

// The code points UTF-8 may carry here: the non-characters U+FFFE and
// U+FFFF are refused both ways.
bool is_utf8_code_point(std::uint32_t cp)
{
    // Also excludes the surrogate range and anything above U+10FFFF, which a wchar_t could
    // otherwise hold.
    return cp <= 0x10FFFF && (cp < 0xD800 || cp > 0xDFFF) && cp != 0xFFFE && cp != 0xFFFF;
}

void utf8_encode(const std::wstring& text, std::string& out)
{
    out.clear();
    for (wchar_t c : text) {
        const auto cp = static_cast<std::uint32_t>(c);
        // A refused character raises once for the whole text. When handled, only that character is
        // dropped, and the unchecked append is then given valid code points only.
        if (!is_utf8_code_point(cp)) {
            raise(errors::WideStringUnpresentable(text, Encoding::utf8));
            continue;
        }
        utf8::unchecked::append(cp, std::back_inserter(out));
    }
}

bool is_continuation(char b)
{
    // Continuation bytes have the form 10xxxxxx.
    return (static_cast<unsigned char>(b) & 0xC0) == 0x80;
}

void utf8_decode(const std::string& bytes, std::wstring& out, Encoding to)
{
    out.clear();
    auto it = bytes.begin();
    while (it != bytes.end()) {
        const auto start = it;
        std::uint32_t cp = 0;
        bool valid = true;
        try {
            // utf8::next advances it past one sequence and throws on a malformed one. A
            // well-formed sequence that decodes to a refused code point is treated the same way.
            cp = utf8::next(it, bytes.end());
            valid = is_utf8_code_point(cp);
        } catch (const utf8::exception&) {
            valid = false;
        }
        if (valid) {
            out.push_back(static_cast<wchar_t>(cp));
            continue;
        }
        raise(errors::MultiByteStringUnpresentable(bytes, to));
        // Handled: the broken sequence goes, the next character follows.
        it = start + 1;
        for (int i = 0; i < 3 && it != bytes.end() && is_continuation(*it); ++i)
            ++it;
    }
}

// The current locale: the bytes 0 to 255 are the code points of the same
// value. The program never sets a locale, and this is what the classic
// locale of its first platform did; glibc's refuses every byte from 0x80.
bool own_encode(const std::wstring& text, std::string& out)
{
    out.clear();
    out.reserve(text.size());
    // Stops at the first character outside 0 to 255 and returns false, leaving out holding the
    // bytes converted before it.
    for (wchar_t c : text) {
        if (!is_byte_code(c))
            return false;
        out += static_cast<char>(c);
    }
    return true;
}

void own_decode(const std::string& bytes, std::wstring& out)
{
    out.resize(bytes.size());
    // Each byte is taken unsigned, so byte 0xE9 becomes code point 0xE9.
    for (std::size_t i = 0; i < bytes.size(); ++i)
        out[i] = static_cast<unsigned char>(bytes[i]);
}

// Private locale tables: whole code pages, indexed by byte.
struct LocaleTable {
    // Matched exactly against the name given to select_locale_table.
    const char* name;
    wchar_t points[256];
};

constexpr LocaleTable make_locale_table(const char* name, const wchar_t* upper)
{
    // The lower half maps to itself and the upper half copies the code page table.
    LocaleTable table{name, {}};
    for (int b = 0; b < 0x80; ++b)
        table.points[b] = static_cast<wchar_t>(b);
    for (int b = 0x80; b < 0x100; ++b)
        table.points[b] = upper[b - 0x80];
    return table;
}

// Built at compile time: nothing converts with them before they exist.
constexpr LocaleTable k_locale_tables[] = {
    make_locale_table(".1251", k_cp1251_upper),
    make_locale_table(".1252", k_cp1252_upper),
};

// While set, every LocaleScope converts through this table, whatever the system locale is.
const LocaleTable* g_locale_table = nullptr;

// -1 when the table has no byte for the character.
int table_position(const LocaleTable& table, wchar_t c)
{
    // Linear search that returns the first byte whose point equals c, so a character below 0x80
    // returns itself.
    for (int b = 0; b < 0x100; ++b) {
        if (table.points[b] == c)
            return b;
    }
    return -1;
}

// A refused name costs the system library a search of its locales on every
// call, so each name is asked once.
bool switch_system_locale(const char* name)
{
    // Only refusals short-circuit. An accepted name is passed to setlocale again on each call,
    // because the locale may have been switched in between.
    static std::map<std::string, bool> answers;
    auto known = answers.find(name);
    if (known != answers.end() && !known->second)
        return false;
    const bool accepted = std::setlocale(LC_CTYPE, name) != nullptr;
    answers[name] = accepted;
    return accepted;
}

// Whether the named locale now converts through the system library.
bool apply_locale(const char* name)
{
    // On refusal, the private table of that name is selected, and an unknown name clears the
    // table.
    if (switch_system_locale(name))
        return true;
    select_locale_table(name);
    return false;
}

// Selects a named locale for the life of one conversion.
class LocaleScope {
public:
    enum Mode { table, system, own };

    // A null name leaves the locale and table untouched, and the destructor then resets nothing.
    explicit LocaleScope(const char* name) : m_named(name != nullptr)
    {
        if (m_named)
            m_system = apply_locale(name);
    }
    ~LocaleScope()
    {
        if (m_named)
            reset_locale();
    }
    LocaleScope(const LocaleScope&) = delete;
    LocaleScope& operator=(const LocaleScope&) = delete;

    // The table takes priority. The system locale is used only when this scope applied a name the
    // library accepted, so an unnamed scope falls to own unless a table is selected.
    Mode mode() const
    {
        if (g_locale_table)
            return table;
        return m_system ? system : own;
    }

private:
    bool m_named;
    bool m_system = false;
};

const wchar_t k_unconvertible = 0xFFFD;

} // namespace

void write_error_arg(std::string& out, Encoding value)
{
    // Writes the registered name of the value, or its number when the enum has no name for it.
    base_types_anchor();
    const rtti::EnumBase* desc = rtti::EnumDesc<Encoding>::instance();
    const auto found = desc->names.find(static_cast<int>(value));
    if (found != desc->names.end())
        out += found->second;
    else
        out += std::to_string(static_cast<int>(value));
}

void encode_wide(const std::wstring& text, Encoding from, std::string& out, Encoding to)
{
    // A handled error does not stop the call: the switch below still runs on the given encodings.
    if (from != Encoding::utf16)
        raise(errors::InvalidEncodingStorage(from, 4));
    if (above(to, Encoding::utf8))
        raise(errors::InvalidEncodingStorage(to, 8));
    switch (to) {
    case Encoding::ascii_default:
        if (!own_encode(text, out))
            raise(errors::WideStringUnpresentable(text, to));
        break;
    case Encoding::ascii_cp1250:
    case Encoding::ascii_cp1251:
    case Encoding::ascii_cp1252:
        codepage_encode(text, code_page(to), out);
        break;
    case Encoding::utf8:
        utf8_encode(text, out);
        break;
    default:
        raise(errors::EncodingUnimplemented(to));
        break;
    }
}

void decode_bytes(const std::string& bytes, Encoding from, std::wstring& out, Encoding to)
{
    // As in encode_wide, a handled argument error lets the conversion go ahead.
    if (above(from, Encoding::utf8))
        raise(errors::InvalidEncodingStorage(from, 8));
    if (to != Encoding::utf16)
        raise(errors::InvalidEncodingStorage(to, 4));
    switch (from) {
    case Encoding::ascii_default:
        own_decode(bytes, out);
        break;
    case Encoding::ascii_cp1250:
    case Encoding::ascii_cp1251:
    case Encoding::ascii_cp1252:
        codepage_decode(bytes, code_page(from), out);
        break;
    case Encoding::utf8:
        utf8_decode(bytes, out, to);
        break;
    default:
        raise(errors::EncodingUnimplemented(from));
        break;
    }
}

void recode_bytes(const std::string& in, Encoding from, std::string& out, Encoding to)
{
    if (above(from, Encoding::utf8))
        raise(errors::InvalidEncodingStorage(from, 8));
    if (above(to, Encoding::utf8))
        raise(errors::InvalidEncodingStorage(to, 8));
    // Equal encodings copy the bytes without checking them. Otherwise errors from either half are
    // raised separately.
    if (from == to) {
        out = in;
        return;
    }
    std::wstring wide;
    decode_bytes(in, from, wide, Encoding::utf16);
    encode_wide(wide, Encoding::utf16, out, to);
}

void select_locale(const char* name)
{
    // The locale stays in force until reset_locale. A null name changes nothing.
    if (name)
        apply_locale(name);
}

void reset_locale()
{
    // The program's own locale is the classic one it starts in.
    if (!switch_system_locale(".ACP"))
        std::setlocale(LC_CTYPE, "C");
    // Clears any table so that later scopes stop using table mode.
    select_locale_table(nullptr);
}

void select_locale_table(const char* name)
{
    // Cleared first, so an unknown name leaves no table. If names repeated, the last match would
    // win.
    g_locale_table = nullptr;
    if (!name)
        return;
    for (const LocaleTable& table : k_locale_tables) {
        if (std::string(table.name) == name)
            g_locale_table = &table;
    }
}

bool has_locale_table()
{
    return g_locale_table != nullptr;
}

bool locale_wide_char_to_byte(wchar_t c, char* out, const char* locale)
{
    LocaleScope scope(locale);
    switch (scope.mode()) {
    case LocaleScope::table: {
        const int b = table_position(*g_locale_table, c);
        if (b < 0)
            return false;
        *out = static_cast<char>(b);
        return true;
    }
    case LocaleScope::system: {
        // Converted aside: a character of several bytes has no one byte.
        char bytes[MB_LEN_MAX];
        std::mbstate_t state{};
        // wcrtomb must produce exactly one byte. A multibyte or failed conversion returns false,
        // and *out is left as it was.
        if (std::wcrtomb(bytes, c, &state) != 1)
            return false;
        *out = bytes[0];
        return true;
    }
    case LocaleScope::own:
        if (!is_byte_code(c))
            return false;
        *out = static_cast<char>(c);
        return true;
    }
    return false;
}

bool locale_wide_to_bytes(const std::wstring& text, std::string& out, const char* locale)
{
    LocaleScope scope(locale);
    switch (scope.mode()) {
    case LocaleScope::table:
        // Filled in place, so on failure out keeps its full length with the unconverted positions
        // still zero.
        out.assign(text.size(), '\0');
        for (std::size_t i = 0; i < text.size(); ++i) {
            const int b = table_position(*g_locale_table, text[i]);
            if (b < 0)
                return false;
            out[i] = static_cast<char>(b);
        }
        return true;
    case LocaleScope::system: {
        // As many bytes as the characters convert to.
        out.clear();
        std::mbstate_t state{};
        char bytes[MB_LEN_MAX];
        // The shift state carries across characters. An unconvertible one returns false with the
        // bytes converted so far in out.
        for (wchar_t c : text) {
            const std::size_t n = std::wcrtomb(bytes, c, &state);
            if (n == static_cast<std::size_t>(-1))
                return false;
            out.append(bytes, n);
        }
        return true;
    }
    case LocaleScope::own:
        return own_encode(text, out);
    }
    return false;
}

wchar_t locale_char_to_wide(char b, const char* locale)
{
    LocaleScope scope(locale);
    switch (scope.mode()) {
    case LocaleScope::table:
        return g_locale_table->points[static_cast<unsigned char>(b)];
    case LocaleScope::system: {
        std::mbstate_t state{};
        wchar_t c = 0;
        // A single byte: a result of 0 (the null byte) or 1 yields c. An incomplete or invalid
        // byte yields the unconvertible mark.
        const std::size_t n = std::mbrtowc(&c, &b, 1, &state);
        return n <= 1 ? c : k_unconvertible;
    }
    case LocaleScope::own:
        return static_cast<unsigned char>(b);
    }
    return k_unconvertible;
}

void locale_bytes_to_wide(const std::string& bytes, std::wstring& out, const char* locale)
{
    LocaleScope scope(locale);
    switch (scope.mode()) {
    case LocaleScope::table:
        out.assign(bytes.size(), L'\0');
        // Conversion stops at the first null byte, and the rest of out stays L'\0', so its length
        // always equals the byte count.
        for (std::size_t i = 0; i < bytes.size() && bytes[i] != '\0'; ++i)
            out[i] = g_locale_table->points[static_cast<unsigned char>(bytes[i])];
        break;
    case LocaleScope::system: {
        // As many characters as the bytes convert to, up to a byte that
        // does not convert.
        out.clear();
        std::mbstate_t state{};
        std::size_t i = 0;
        while (i < bytes.size()) {
            wchar_t c = 0;
            // An invalid or incomplete sequence ends the conversion with what was read so far. A
            // result of 0 means a null byte, which still advances by one.
            std::size_t n = std::mbrtowc(&c, bytes.data() + i, bytes.size() - i, &state);
            if (n == static_cast<std::size_t>(-1) || n == static_cast<std::size_t>(-2))
                break;
            out += c;
            i += n == 0 ? 1 : n;
        }
        break;
    }
    case LocaleScope::own:
        // Every byte converts, including null bytes.
        own_decode(bytes, out);
        break;
    }
}

} // namespace vek
