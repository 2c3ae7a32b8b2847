// A text stream over its own string: formats messages and parses single values.
#pragma once

#include "base/buffer.h"
#include "base/textio.h"

#include <string>

namespace vek {

namespace detail {
struct StringBufferHolder {
    StringBufferHolder() = default;
    explicit StringBufferHolder(const char* text) : m_string_buffer(text ? text : "") {}
    StringBuffer m_string_buffer;
};
} // namespace detail

class StringTStream : private detail::StringBufferHolder, public TStream {
public:
    // For writing: an empty text in mode 9.
    StringTStream() : TStream(&m_string_buffer) {}
    // For reading: the first token is read at once.
    explicit StringTStream(const char* text) : StringBufferHolder(text), TStream(&m_string_buffer) {}

    const std::string& str() const { return m_string_buffer.text(); }

    void write_int(int value) { TStream::write_int(value); }
    void write_int32(int value) { TStream::write_int(value); }
    int read_int() { return TStream::read_int(); }
};

} // namespace vek
