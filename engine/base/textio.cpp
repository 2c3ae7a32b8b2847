/*
 * Reads values as single tokens and converts them: numbers go through the numeric conversions, and
 * names go through interning and the type table. Writes literals raw and string values in double
 * quotes with quote and backslash escaped, and routes the stream operators to these methods.
 * Errors become syntax errors that carry the buffer's name and line.
 */
#include "base/textio.h"

#include "base/buffer.h"
#include "base/filepath.h"
#include "base/log.h"
#include "base/numconvert.h"
#include "base/strcache.h"
#include "base/type.h"

namespace vek {

TStream::TStream(Buffer* buffer) : TokenStream(buffer)
{
    // Only a readable buffer is primed, which gives the one token of look-ahead; a write-only
    // buffer has nothing to read.
    if (buffer->mode() & Buffer::READ)
        next_token();
}

void TStream::error(const char* message)
{
    // The message, the buffer's name and the line reached fill the three fields of the syntax
    // error.
    raise(errors::Syntax(std::string(message), m_buffer->name(), m_line));
}

void TStream::skip_n(int count)
{
    for (int i = 0; i < count; ++i)
        skip();
}

void TStream::expect(const char* symbol)
{
    const std::string token = read_token();
    if (token == symbol)
        return;
    // An empty token means the input ran out, so the message says the symbol was not found rather
    // than naming a token.
    if (token.empty())
        error((std::string("expected symbol '") + symbol + "' not found.").c_str());
    else
        error(("unexpected symbol '" + token + "', must be '" + symbol + "'.").c_str());
}

bool TStream::read_bool()
{
    const std::string token = read_token();
    // Any other token, such as "false", "0" or "yes", reads as false without an error.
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
    // Assigning the token string interns it.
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
    // Null and empty texts write nothing; any other text goes out raw, unquoted.
    std::string_view view(text ? text : "");
    if (!view.empty())
        write(view.data(), static_cast<int>(view.size()));
}

void TStream::write_string(const std::string& text)
{
    // Escapes only quote and backslash: a"b becomes "a\"b", six bytes.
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
    // An anonymous value has the c_str "", so it is written as two quotes.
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
    // std::to_string keeps values above the int range whole, where write_int would take an int.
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

// The whole token goes to string_to_int, which decides how a non-number converts.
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

// Passes the manipulator to the token stream's read_manip, the reading side of write_manip.
TStream& operator>>(TStream& stream, t_io manip)
{
    stream.read_manip(manip);
    return stream;
}

} // namespace vek
