#include "base/textio.h"

#include "base/buffer.h"
#include "base/filepath.h"
#include "base/log.h"
#include "base/numconvert.h"
#include "base/strcache.h"
#include "base/type.h"

namespace vek {

namespace {

const char k_eof_token[] = "#EOF#";

enum ByteClass : unsigned char { separator, quote_byte, word, symbol };

struct ByteClasses {
    ByteClass of[256];

    constexpr ByteClasses() : of()
    {
        for (int b = 0; b < 256; ++b) {
            if (b <= 0x20)
                of[b] = separator;
            else if (b == 0x22)
                of[b] = quote_byte;
            else if (b == 0x2D || b == 0x2E || (b >= 0x30 && b <= 0x39) || (b >= 0x41 && b <= 0x5A) ||
                     (b >= 0x5F && b <= 0x7A) || b >= 0x80)
                of[b] = word;
            else
                of[b] = symbol;
        }
    }
};

constexpr ByteClasses k_classes;

ByteClass classify(int b)
{
    return k_classes.of[b];
}

bool is_eof_token(const std::string& token)
{
    return token.size() == sizeof k_eof_token - 1 && token == k_eof_token;
}

} // namespace

TStream::TStream(Buffer* buffer) : Stream(buffer)
{
    if (buffer->mode() & 4)
        next_token();
}

void TStream::error(const char* message)
{
    raise(errors::Syntax(std::string(message), m_buffer->name(), m_line));
}

void TStream::require_not_eof()
{
    if (eof())
        error("unexcepted end of file reached");
}

void TStream::open_scan()
{
    const char* bytes = nullptr;
    int length = m_buffer->readable(bytes);
    m_scan_in_window = length > 0;
    if (!m_scan_in_window) {
        const char* viewed = nullptr;
        length = m_buffer->view(viewed);
        bytes = viewed;
    }
    m_scan_begin = bytes;
    m_scan = bytes;
    m_scan_end = length > 0 ? bytes + length : bytes;
}

void TStream::close_scan()
{
    const int taken = static_cast<int>(m_scan - m_scan_begin);
    if (taken > 0) {
        if (m_scan_in_window)
            m_buffer->consume(taken);
        else
            m_buffer->seek(taken, Buffer::FROM_CURRENT);
    }
    m_scan_begin = m_scan = m_scan_end = nullptr;
}

int TStream::read_byte_slow()
{
    close_scan();
    unsigned char byte;
    const int b = read(&byte, 1) == 1 ? byte : -1;
    // A read may have brought more bytes to hand (a file's next block).
    open_scan();
    return b;
}

void TStream::push_back()
{
    if (m_scan != m_scan_begin) {
        --m_scan;
        return;
    }
    close_scan();
    seek(-1, 2);
    open_scan();
}

void TStream::fail(const char* message)
{
    close_scan();
    m_at_end = is_eof_token(m_token);
    error(message);
    // Handled: reading goes on from where the buffer now stands.
    open_scan();
}

void TStream::next_token()
{
    open_scan();
    read_token_bytes();
    close_scan();
    m_at_end = is_eof_token(m_token);
}

void TStream::read_token_bytes()
{
    m_token.clear();
    bool content = false;
    for (;;) {
        const int b = read_byte();
        if (b < 0) {
            if (!content)
                m_token = k_eof_token;
            return;
        }
        if (b == '\n')
            ++m_line;
        switch (classify(b)) {
        case separator:
            if (content)
                return;
            continue;
        case quote_byte:
            if (content) {
                push_back();
                return;
            }
            read_quoted();
            return;
        case word: {
            // The rest of the word, as far as it lies in view, in one piece.
            const char* end = m_scan;
            while (end < m_scan_end && classify(static_cast<unsigned char>(*end)) == word)
                ++end;
            m_token += static_cast<char>(b);
            m_token.append(m_scan, static_cast<std::size_t>(end - m_scan));
            m_scan = end;
            content = true;
            continue;
        }
        case symbol:
            if (content) {
                push_back();
                return;
            }
            if (b == '/') {
                if (skip_comment())
                    continue;
                // A slash starts a word of its own: "/4" or "/abc".
                m_token = "/";
                content = true;
                continue;
            }
            m_token = static_cast<char>(b);
            return;
        }
    }
}

bool TStream::skip_comment()
{
    const int b = read_byte();
    if (b == '/') {
        for (int c = read_byte(); c >= 0; c = read_byte()) {
            if (c == '\n') {
                ++m_line;
                break;
            }
        }
        return true;
    }
    if (b == '*') {
        skip_block_comment();
        return true;
    }
    // Pushed back uncounted: an LF is counted when it is read again.
    if (b >= 0)
        push_back();
    return false;
}

void TStream::skip_block_comment()
{
    const int opened = m_line;
    for (;;) {
        const int b = read_byte();
        if (b < 0) {
            fail(("comment '/*' opened on line " + int_to_string(opened) + " not matched by '*/'").c_str());
            return;
        }
        if (b == '\n') {
            ++m_line;
        } else if (b == '*') {
            const int next = read_byte();
            if (next == '/')
                return;
            if (next >= 0)
                push_back();
        }
    }
}

void TStream::read_quoted()
{
    const int opened = m_line;
    for (;;) {
        const int b = read_byte();
        if (b < 0) {
            fail(("quote opened on line " + int_to_string(opened) + " not matched").c_str());
            return;
        }
        if (b == '"')
            return;
        if (b == '\\') {
            read_escape();
            continue;
        }
        if (b == '\n')
            ++m_line;
        m_token += static_cast<char>(b);
        // Plain text up to the next quote, backslash or line end, in one piece.
        const char* end = m_scan;
        while (end < m_scan_end && *end != '"' && *end != '\\' && *end != '\n')
            ++end;
        m_token.append(m_scan, static_cast<std::size_t>(end - m_scan));
        m_scan = end;
    }
}

void TStream::read_escape()
{
    int b = read_byte();
    switch (b) {
    case -1:
        m_token += '\\';
        return;
    case '"':
        m_token += '"';
        return;
    case '\\':
        m_token += '\\';
        return;
    case 'n':
        m_token += '\n';
        return;
    case 'r':
        m_token += '\r';
        return;
    case 't':
        m_token += '\t';
        return;
    default:
        break;
    }
    const bool spaced = b == ' ' || b == '\t';
    while (b == ' ' || b == '\t')
        b = read_byte();
    if (b == '\r') {
        // Line continuation: CR, optionally LF.
        const int next = read_byte();
        if (next >= 0 && next != '\n')
            push_back();
        ++m_line;
        return;
    }
    if (spaced) {
        if (b >= 0)
            push_back();
        fail("spare symbols between backslash and enter");
        return;
    }
    std::string message = "unknown backslash sequence \"\\";
    message += static_cast<char>(b);
    message += '"';
    fail(message.c_str());
}

const std::string& TStream::peek()
{
    require_not_eof();
    return m_token;
}

bool TStream::peek_is(const char* text)
{
    return !eof() && m_token == text;
}

bool TStream::peek_is_manip(t_io manip)
{
    if (eof())
        return false;
    if (manip == t_io::open_block)
        return m_token == "{";
    if (manip == t_io::close_block)
        return m_token == "}";
    return false;
}

std::string TStream::read_token()
{
    std::string token;
    read_token_into(token);
    return token;
}

void TStream::read_token_into(std::string& token)
{
    require_not_eof();
    token.swap(m_token);
    next_token();
}

void TStream::skip()
{
    require_not_eof();
    next_token();
}

void TStream::skip_n(int count)
{
    for (int i = 0; i < count; ++i)
        skip();
}

void TStream::read_manip(t_io manip)
{
    if (manip == t_io::open_block || manip == t_io::close_block)
        next_token();
}

void TStream::expect(const char* symbol)
{
    const std::string token = read_token();
    if (token == symbol)
        return;
    if (token.empty())
        error((std::string("expected symbol '") + symbol + "' not found.").c_str());
    else
        error(("unexpected symbol '" + token + "', must be '" + symbol + "'.").c_str());
}

void TStream::reload()
{
    next_token();
}

bool TStream::read_bool()
{
    const std::string token = read_token();
    return token == "true" || token == "1";
}

int TStream::read_int()
{
    return string_to_int(read_token());
}

float TStream::read_float()
{
    return string_to_float(read_token());
}

void TStream::read_strcache(StrCache& value)
{
    value = read_token();
}

StrCache TStream::read_strcache()
{
    return StrCache(read_token());
}

void TStream::read_wstring(std::wstring&)
{
    report_assertion("engine/base/textio", 93, "Unimplemented code reached.");
}

void TStream::read_type(Type& type)
{
    type = Type::from_name(read_token().c_str());
}

Type TStream::read_type()
{
    Type type;
    read_type(type);
    return type;
}

void TStream::read_path(FilePath& path)
{
    path = read_token();
}

FilePath TStream::read_path()
{
    FilePath path;
    read_path(path);
    return path;
}

void TStream::write_type(const Type& type)
{
    write_string(type.c_str());
}

void TStream::write_path(const FilePath& path)
{
    write_string(path.str());
}

void TStream::write_cstr(const char* text)
{
    std::string_view view(text ? text : "");
    if (!view.empty())
        write(view.data(), static_cast<int>(view.size()));
}

void TStream::write_char(int c)
{
    const char byte = static_cast<char>(c);
    write(&byte, 1);
}

void TStream::write_string(const std::string& text)
{
    std::string quoted;
    quoted.reserve(text.size() + 2);
    quoted += '"';
    for (char c : text) {
        if (c == '"' || c == '\\')
            quoted += '\\';
        quoted += c;
    }
    quoted += '"';
    write(quoted.data(), static_cast<int>(quoted.size()));
}

void TStream::write_manip(t_io manip)
{
    switch (manip) {
    case t_io::endl:
        write_cstr("\r\n");
        for (int i = 0; i < m_depth; ++i)
            write_cstr(m_tab.c_str());
        break;
    case t_io::tab:
        write_cstr(m_tab.c_str());
        break;
    case t_io::untab:
        seek(-static_cast<int>(m_tab.size()), 2);
        break;
    case t_io::push_tab:
        ++m_depth;
        write_cstr(m_tab.c_str());
        break;
    case t_io::pop_tab:
        if (m_depth == 0) {
            error("mismatched t_io::pop_tab without t_io::push_tab");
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

void TStream::write_bool(bool value)
{
    write_cstr(value ? "true" : "false");
}

void TStream::write_int(int value)
{
    write_cstr(int_to_string(value).c_str());
}

void TStream::write_float(float value)
{
    write_cstr(float_to_string(value).c_str());
}

void TStream::write_strcache(const StrCache& value)
{
    write_string(value.c_str());
}

void TStream::write_wstring(const std::wstring&)
{
    report_assertion("engine/base/textio", 87, "Unimplemented code reached.");
}

TStream& operator<<(TStream& stream, const char* text)
{
    stream.write_cstr(text);
    return stream;
}

TStream& operator<<(TStream& stream, const std::string& text)
{
    stream.write_string(text);
    return stream;
}

TStream& operator<<(TStream& stream, t_io manip)
{
    stream.write_manip(manip);
    return stream;
}

TStream& operator<<(TStream& stream, bool value)
{
    stream.write_bool(value);
    return stream;
}

TStream& operator<<(TStream& stream, int value)
{
    stream.write_int(value);
    return stream;
}

TStream& operator<<(TStream& stream, unsigned value)
{
    stream.write_cstr(std::to_string(value).c_str());
    return stream;
}

TStream& operator<<(TStream& stream, float value)
{
    stream.write_float(value);
    return stream;
}

TStream& operator<<(TStream& stream, const StrCache& value)
{
    stream.write_strcache(value);
    return stream;
}

TStream& operator<<(TStream& stream, const Type& value)
{
    stream.write_type(value);
    return stream;
}

TStream& operator<<(TStream& stream, const FilePath& value)
{
    stream.write_path(value);
    return stream;
}

TStream& operator>>(TStream& stream, Type& value)
{
    stream.read_type(value);
    return stream;
}

TStream& operator>>(TStream& stream, FilePath& value)
{
    stream.read_path(value);
    return stream;
}

TStream& operator>>(TStream& stream, std::string& value)
{
    stream.read_string(value);
    return stream;
}

TStream& operator>>(TStream& stream, bool& value)
{
    value = stream.read_bool();
    return stream;
}

TStream& operator>>(TStream& stream, int& value)
{
    value = stream.read_int();
    return stream;
}

TStream& operator>>(TStream& stream, float& value)
{
    value = stream.read_float();
    return stream;
}

TStream& operator>>(TStream& stream, StrCache& value)
{
    stream.read_strcache(value);
    return stream;
}

TStream& operator>>(TStream& stream, t_io manip)
{
    stream.read_manip(manip);
    return stream;
}

} // namespace vek
