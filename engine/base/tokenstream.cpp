/*
 * Splits a buffer's contents into tokens of one-byte or four-byte little-endian units, and writes
 * units back with indentation. One token is always held ahead in m_token: next_token opens a scan
 * over the bytes the buffer lays open, reads units in place (falling back to read and seek where
 * the view runs short), then closes the scan so that the buffer's position sits just after the
 * token. The public readers hand over that look-ahead and read the next one. When input runs out
 * before any content, m_token becomes the end marker and eof() turns true.
 */
#include "base/tokenstream.h"

#include "base/buffer.h"
#include "base/numconvert.h"

namespace vek {

namespace {

// The roles a unit can play in read_token_units.
enum UnitClass : unsigned char { separator, quote_unit, word, symbol };

struct ByteClasses {
    UnitClass of[256];

    // Built at compile time, so k_byte_classes needs no start-up code: every byte up to 0x20 is a
    // separator, every byte from 0x80 is a word byte (so multi-byte UTF-8 text stays inside one
    // word), ASCII letters, digits and a few punctuation bytes are word bytes too, and the rest
    // are one-unit symbols.
    constexpr ByteClasses() : of()
    {
        for (int b = 0; b < 256; ++b) {
            if (b <= 0x20)
                of[b] = separator;
            else if (b == 0x22)
                of[b] = quote_unit;
            else if (b == 0x2D || b == 0x2E || (b >= 0x30 && b <= 0x39) || (b >= 0x41 && b <= 0x5A) ||
                     (b >= 0x5F && b <= 0x7A) || b >= 0x80)
                of[b] = word;
            else
                of[b] = symbol;
        }
    }
};

constexpr ByteClasses k_byte_classes;

// Units compare as signed values: bytes are 0 to 255, and a wide unit with
// its top bit set is a separator.
template <class Units>
UnitClass classify(std::int32_t u)
{
    // Wide units outside 0 to 255 never index the table: negative ones are separators, and larger
    // ones always continue a word.
    if constexpr (Units::k_size > 1) {
        if (u < 0)
            return separator;
        if (u >= 0x100)
            return word;
    }
    return k_byte_classes.of[u];
}

template <class String>
const String& eof_marker()
{
    static const char text[] = "#EOF#";
    // Built once per string type by widening the narrow text unit by unit, so both streams share
    // one spelling.
    static const String marker(text, text + sizeof text - 1);
    return marker;
}

template <class String>
bool is_eof_marker(const String& token)
{
    return token.size() == 5 && token == eof_marker<String>();
}

} // namespace

// The indentation unit is two spaces, written once per depth level after each endl.
template <class Units>
TokenStream<Units>::TokenStream(Buffer* buffer) : Stream(buffer), m_tab(2, Char(' '))
{
}

template <class Units>
void TokenStream<Units>::stopped_error(const std::string& message)
{
    // k_stop is empty for byte units and a full stop for wide ones.
    error((message + Units::k_stop).c_str());
}

template <class Units>
void TokenStream<Units>::open_scan()
{
    const char* bytes = nullptr;
    // The readable window is preferred; the view is used only when the window is empty.
    int length = m_buffer->readable(bytes);
    // Recorded because close_scan must return the scanned bytes by consume for the window but by
    // seek for the view.
    m_scan_in_window = length > 0;
    if (!m_scan_in_window) {
        const char* viewed = nullptr;
        length = m_buffer->view(viewed);
        bytes = viewed;
    }
    m_scan_begin = bytes;
    m_scan = bytes;
    // A non-positive length leaves an empty span, so the first read_unit takes the slow path.
    m_scan_end = length > 0 ? bytes + length : bytes;
}

template <class Units>
void TokenStream<Units>::close_scan()
{
    const int taken = static_cast<int>(m_scan - m_scan_begin);
    // A scan that took nothing leaves the buffer untouched.
    if (taken > 0) {
        if (m_scan_in_window)
            m_buffer->consume(taken);
        else
            m_buffer->seek(taken, Buffer::FROM_CURRENT);
    }
    // With all three pointers null, read_unit sees no units in view and goes through
    // read_unit_slow until the scan is opened again.
    m_scan_begin = m_scan = m_scan_end = nullptr;
}

template <class Units>
bool TokenStream<Units>::read_unit_slow(std::int32_t& unit)
{
    close_scan();
    // A partial unit at the end of the buffer is left unread, as the end.
    unsigned char bytes[Units::k_size];
    // The scan is closed first so that Stream::read starts from the buffer's current position.
    const bool whole = read(bytes, Units::k_size) == Units::k_size;
    // A read may have brought more bytes to hand (a file's next block).
    open_scan();
    if (!whole)
        return false;
    std::uint32_t value = 0;
    // Little-endian assembly: bytes 41 00 00 00 give 0x41; values from 0x80000000 turn negative in
    // the cast below and classify as separators.
    for (int i = 0; i < Units::k_size; ++i)
        value |= static_cast<std::uint32_t>(bytes[i]) << (8 * i);
    unit = static_cast<std::int32_t>(value);
    return true;
}

template <class Units>
void TokenStream<Units>::push_back()
{
    // When the unit lies in the current view, only the scan pointer moves back.
    if (m_scan - m_scan_begin >= Units::k_size) {
        m_scan -= Units::k_size;
        return;
    }
    // Otherwise the unit came through read_unit_slow: the position is brought up to date, seeked
    // back one unit, and the scan reopened there.
    close_scan();
    seek(-Units::k_size, Buffer::FROM_CURRENT);
    open_scan();
}

template <class Units>
void TokenStream<Units>::fail(const std::string& message)
{
    // Closed first so that error sees the position where the fault lies.
    close_scan();
    // Refreshed before error runs, so that eof() agrees with the partial token.
    m_at_end = is_eof_marker(m_token);
    error(message.c_str());
    // Handled: reading goes on from where the buffer now stands.
    open_scan();
}

template <class Units>
template <class Take>
void TokenStream<Units>::append_run(Take take)
{
    // Byte units only: a run is appended as it lies in the buffer.
    if constexpr (Units::k_size == 1) {
        // The run stops at the end of the view; any rest is picked up unit by unit by the caller's
        // loop. Wide units append nothing here.
        const char* end = m_scan;
        while (end < m_scan_end && take(static_cast<unsigned char>(*end)))
            ++end;
        m_token.append(m_scan, static_cast<std::size_t>(end - m_scan));
        m_scan = end;
    }
}

template <class Units>
void TokenStream<Units>::next_token()
{
    // The buffer's position moves only at the bounds of this scan, so it ends right after the
    // token.
    open_scan();
    read_token_units();
    close_scan();
    m_at_end = is_eof_marker(m_token);
}

template <class Units>
void TokenStream<Units>::read_token_units()
{
    // Separators are skipped before a token and end one after it; a quote or symbol after a word
    // is pushed back to start the next token. For example, ab(c yields "ab", "(" and "c".
    m_token.clear();
    bool content = false;
    for (;;) {
        std::int32_t u;
        if (!read_unit(u)) {
            // A token already begun is kept at the end of input; only an empty one becomes the end
            // marker.
            if (!content)
                m_token = eof_marker<String>();
            return;
        }
        // An LF is a separator and is never pushed back here, so each one is counted once.
        if (u == '\n')
            ++m_line;
        switch (classify<Units>(u)) {
        case separator:
            if (content)
                return;
            continue;
        case quote_unit:
            if (content) {
                push_back();
                return;
            }
            // The token is the quoted text without its quotes, and it ends at the closing quote:
            // "a"b yields "a", then "b".
            read_quoted();
            return;
        case word:
            m_token += static_cast<Char>(u);
            append_run([](unsigned char b) { return classify<Units>(b) == word; });
            content = true;
            continue;
        case symbol:
            if (content) {
                push_back();
                return;
            }
            // content is false here, so a skipped comment simply lets the search for a token go
            // on.
            if (u == '/') {
                if (skip_comment())
                    continue;
                // A slash starts a word of its own: "/4" or "/abc".
                m_token.assign(1, Char('/'));
                content = true;
                continue;
            }
            if constexpr (Units::k_groups) {
                if (u == '[') {
                    // The token is the group's text without its outer brackets.
                    read_bracketed();
                    return;
                }
                // Handled, the bracket stands as a symbol of its own.
                if (u == ']')
                    fail("mismatched closing bracked ']'.");
            }
            // Every other symbol is a token of one unit.
            m_token.assign(1, static_cast<Char>(u));
            return;
        }
    }
}

template <class Units>
bool TokenStream<Units>::skip_comment()
{
    std::int32_t u;
    // A slash at the end of input is no comment; the token becomes "/" alone.
    if (!read_unit(u))
        return false;
    if (u == '/') {
        // A line comment ends at its LF, which is counted, or at the end of input.
        while (read_unit(u)) {
            if (u == '\n') {
                ++m_line;
                break;
            }
        }
        return true;
    }
    if (u == '*') {
        skip_block_comment();
        return true;
    }
    // Pushed back uncounted: an LF is counted when it is read again.
    push_back();
    return false;
}

template <class Units>
void TokenStream<Units>::skip_block_comment()
{
    // Kept for the message, since m_line advances while the comment is skipped.
    const int opened = m_line;
    std::int32_t u;
    for (;;) {
        if (!read_unit(u)) {
            fail("comment '/*' opened on line " + int_to_string(opened) + " not matched by '*/'" + Units::k_stop);
            return;
        }
        if (u == '\n') {
            ++m_line;
        } else if (u == '*') {
            std::int32_t next;
            // A '*' at the end of input goes round again and reaches the unmatched-comment error.
            if (!read_unit(next))
                continue;
            if (next == '/')
                return;
            push_back();
        }
    }
}

template <class Units>
void TokenStream<Units>::read_quoted()
{
    const int opened = m_line;
    std::int32_t u;
    for (;;) {
        // The text read so far stays in m_token after the error.
        if (!read_unit(u)) {
            fail("quote opened on line " + int_to_string(opened) + " not matched" + Units::k_stop);
            return;
        }
        if (u == '"')
            return;
        if (u == '\\') {
            read_escape();
            continue;
        }
        if (u == '\n')
            ++m_line;
        m_token += static_cast<Char>(u);
        // Plain text up to the next quote, backslash or line end.
        append_run([](unsigned char b) { return b != '"' && b != '\\' && b != '\n'; });
    }
}

template <class Units>
void TokenStream<Units>::read_escape()
{
    std::int32_t u;
    // A backslash at the end of input is kept as it is.
    if (!read_unit(u)) {
        m_token += Char('\\');
        return;
    }
    switch (u) {
    case '"':
        m_token += Char('"');
        return;
    case '\\':
        m_token += Char('\\');
        return;
    case 'n':
        m_token += Char('\n');
        return;
    case 'r':
        m_token += Char('\r');
        return;
    case 't':
        m_token += Char('\t');
        return;
    default:
        break;
    }
    // Spaces or tabs may come between the backslash and a line continuation.
    const bool spaced = u == ' ' || u == '\t';
    bool more = true;
    while (more && (u == ' ' || u == '\t'))
        more = read_unit(u);
    if (more && u == '\r') {
        // Line continuation: CR, optionally LF.
        std::int32_t next;
        // CR LF counts as one line, a lone CR as one too; the unit after a lone CR is pushed back
        // and read again as string text.
        if (read_unit(next) && next != '\n')
            push_back();
        ++m_line;
        return;
    }
    if (spaced) {
        // The unit after the spaces is read again as string text; at the end of input there is
        // none.
        if (more)
            push_back();
        fail("spare symbols between backslash and enter");
        return;
    }
    std::string message = "unknown backslash sequence \"\\";
    // The unknown unit is not appended to the token.
    if constexpr (Units::k_size == 1) {
        message += static_cast<char>(u);
    } else {
        // A wide unit shows as its little-endian bytes up to the first zero.
        for (int i = 0; i < Units::k_size; ++i) {
            // For example, unit 0x4E2D shows as bytes 0x2D then 0x4E.
            const char byte = static_cast<char>((static_cast<std::uint32_t>(u) >> (8 * i)) & 0xFF);
            if (byte == 0)
                break;
            message += byte;
        }
    }
    message += '"';
    fail(message);
}

template <class Units>
void TokenStream<Units>::read_bracketed()
{
    // Everything up to the matching bracket, as written: brackets inside
    // quotes do not count, and there are no escapes or comments.
    const int opened = m_line;
    // Counts inner '[' so that [a[b]c] yields a[b]c; quotes inside the group are kept in the
    // token.
    int nesting = 0;
    bool quoted = false;
    std::int32_t u;
    for (;;) {
        if (!read_unit(u)) {
            fail("square bracket '[' opened on line " + int_to_string(opened) + " not matched.");
            return;
        }
        if (u == '\n') {
            ++m_line;
        } else if (u == '"') {
            quoted = !quoted;
        } else if (!quoted && u == '[') {
            ++nesting;
        } else if (!quoted && u == ']') {
            // Only the outermost ']' ends the group, and it is not appended.
            if (nesting == 0)
                return;
            --nesting;
        }
        m_token += static_cast<Char>(u);
    }
}

template <class Units>
auto TokenStream<Units>::peek() -> const String&
{
    // At the end the error comes first; should it return, the end marker itself is returned.
    require_not_eof();
    return m_token;
}

template <class Units>
bool TokenStream<Units>::peek_is(const Char* text)
{
    // False at the end, so the marker text never matches.
    return !eof() && m_token == text;
}

template <class Units>
bool TokenStream<Units>::peek_is_manip(t_io manip)
{
    if (eof())
        return false;
    // Only the two braces can match, each as a one-unit token.
    if (manip == t_io::open_block)
        return m_token == String(1, Char('{'));
    if (manip == t_io::close_block)
        return m_token == String(1, Char('}'));
    return false;
}

template <class Units>
auto TokenStream<Units>::read_token() -> String
{
    String token;
    read_token_into(token);
    return token;
}

template <class Units>
void TokenStream<Units>::read_token_into(String& token)
{
    require_not_eof();
    // The swap hands over the look-ahead without copying; the caller's old contents land in
    // m_token, which next_token clears.
    token.swap(m_token);
    next_token();
}

template <class Units>
void TokenStream<Units>::skip()
{
    require_not_eof();
    next_token();
}

template <class Units>
void TokenStream<Units>::read_manip(t_io manip)
{
    // Only braces advance the stream; the other manipulators are not read.
    if (manip == t_io::open_block || manip == t_io::close_block)
        next_token();
}

template <class Units>
void TokenStream<Units>::reload()
{
    // Drops the look-ahead and reads a fresh one from the buffer's current position.
    next_token();
}

template <class Units>
void TokenStream<Units>::write_units(const Char* units, std::size_t count)
{
    if (count == 0)
        return;
    if constexpr (Units::k_size == 1) {
        write(units, static_cast<int>(count));
    } else {
        // Each wide unit becomes four little-endian bytes: '{' gives 7B 00 00 00.
        std::string bytes(count * Units::k_size, '\0');
        for (std::size_t i = 0; i < count; ++i) {
            const auto value = static_cast<std::uint32_t>(units[i]);
            for (int b = 0; b < Units::k_size; ++b)
                bytes[i * Units::k_size + b] = static_cast<char>((value >> (8 * b)) & 0xFF);
        }
        write(bytes.data(), static_cast<int>(bytes.size()));
    }
}

template <class Units>
void TokenStream<Units>::write_char(int c)
{
    const Char unit = static_cast<Char>(c);
    write_units(&unit, 1);
}

template <class Units>
void TokenStream<Units>::write_manip(t_io manip)
{
    switch (manip) {
    case t_io::endl: {
        // CR LF, then one tab per depth level for the new line.
        const Char line_end[] = {'\r', '\n'};
        write_units(line_end, 2);
        for (int i = 0; i < m_depth; ++i)
            write_units(m_tab.data(), m_tab.size());
        break;
    }
    case t_io::tab:
        write_units(m_tab.data(), m_tab.size());
        break;
    case t_io::untab:
        // Moves the position back by one tab's bytes (2 for byte units, 8 for wide) so that what
        // follows is written where that tab began.
        seek(-static_cast<int>(m_tab.size()) * Units::k_size, Buffer::FROM_CURRENT);
        break;
    case t_io::push_tab:
        // The tab is written now because the current line has already begun.
        ++m_depth;
        write_units(m_tab.data(), m_tab.size());
        break;
    case t_io::pop_tab:
        // At depth zero an error is raised and the depth stays at zero.
        if (m_depth == 0) {
            stopped_error("mismatched t_io::pop_tab without t_io::push_tab");
            break;
        }
        --m_depth;
        write_manip(t_io::untab);
        break;
    case t_io::open_block:
        write_char('{');
        break;
    case t_io::close_block:
        write_char('}');
        break;
    case t_io::quote:
        write_char('"');
        break;
    }
}

// Only these two instantiations are compiled; the header's extern declarations keep other files
// from making their own.
template class TokenStream<detail::ByteUnits>;
template class TokenStream<detail::WideUnits>;

} // namespace vek
