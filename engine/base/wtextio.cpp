/*
 * Implements the wide text stream over TokenStream: writing goes through write_cstr, which
 * write_string feeds after quoting and escaping, while reading is handed to the base class's token
 * and manipulator readers. The stream operators only forward to these members and return the
 * stream, so calls can chain.
 */
#include "base/wtextio.h"

#include "base/buffer.h"

namespace vek {

WStream::WStream(Buffer* buffer) : TokenStream(buffer)
{
    // A readable buffer has its first token read at once; a write-only buffer has nothing to read.
    if (buffer->mode() & Buffer::READ)
        next_token();
}

WStream::~WStream() = default;

void WStream::error(const char* message)
{
    raise(errors::WSyntax(std::string(message), m_buffer->name(), m_line));
}

void WStream::write_cstr(const wchar_t* text)
{
    if (!text) {
        error("Unable to store null-string!");
        return;
    }
    write_units(text, std::char_traits<wchar_t>::length(text));
}

void WStream::write_string(const std::wstring& text)
{
    std::wstring quoted;
    quoted.reserve(text.size() + 2);
    quoted += L'"';
    for (wchar_t c : text) {
        if (c == L'\0')
            break;
        if (c == L'"' || c == L'\\')
            quoted += L'\\';
        quoted += c;
    }
    quoted += L'"';
    write_cstr(quoted.c_str());
}

WStream& operator<<(WStream& stream, const wchar_t* text)
{
    stream.write_cstr(text);
    return stream;
}

WStream& operator<<(WStream& stream, const std::wstring& text)
{
    stream.write_string(text);
    return stream;
}

WStream& operator<<(WStream& stream, t_io manip)
{
    stream.write_manip(manip);
    return stream;
}

WStream& operator>>(WStream& stream, std::wstring& value)
{
    stream.read_token_into(value);
    return stream;
}

WStream& operator>>(WStream& stream, t_io manip)
{
    stream.read_manip(manip);
    return stream;
}

} // namespace vek
