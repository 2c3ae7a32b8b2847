/*
 * Byte buffers held in memory. memory_read and memory_seek work over a byte range and a caller's
 * position. NullBuffer accepts and discards every write and never yields data. StringBuffer
 * appends writes to a string, or reads from a given text. The base view offers no direct bytes.
 */
#include "base/buffer.h"

#include <algorithm>
#include <cstring>

namespace vek {

Buffer::~Buffer() = default;

int Buffer::view(const char*& bytes) const
{
    // The base has no contiguous memory to show, so it gives null and 0 bytes.
    bytes = nullptr;
    return 0;
}

int Buffer::memory_read(void* data, int length, const char* bytes, std::size_t size, std::size_t& position)
{
    // A length of zero or less, or a position at or past the end, reads nothing.
    if (length <= 0 || position >= size)
        return 0;
    const std::size_t count = std::min(static_cast<std::size_t>(length), size - position);
    detail::copy_bytes(data, bytes + position, count);
    position += count;
    return static_cast<int>(count);
}

std::size_t Buffer::memory_seek(std::size_t position, std::size_t size, int offset, int origin)
{
    // Sign-extended, so that unsigned arithmetic wraps a negative offset.
    const std::size_t delta = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(offset));
    // Origin bits are applied in order: start, then end, then current; the result is clamped to
    // size. With size 10 and position 4, FROM_CURRENT -2 gives 2, and FROM_END 3 gives 7.
    if (origin & FROM_START)
        position = delta;
    if (origin & FROM_END)
        position = size - delta;
    if (origin & FROM_CURRENT)
        position += delta;
    return std::min(position, size);
}

int NullBuffer::write(const void*, int length)
{
    // Every write reports all its bytes as taken.
    return length;
}

int NullBuffer::read(void*, int)
{
    return 0;
}

int NullBuffer::seek(int, const int&)
{
    return 0;
}

bool NullBuffer::eof() const
{
    return true;
}

std::string NullBuffer::name() const
{
    return "[null buffer]";
}

int NullBuffer::size() const
{
    return 0;
}

int NullBuffer::remaining() const
{
    return 0;
}

StringBuffer::StringBuffer() : Buffer(WRITE | CREATE) {}

StringBuffer::StringBuffer(const char* text) : Buffer(READ), m_text(text ? text : "") {}

StringBuffer::StringBuffer(const std::string& text) : Buffer(READ), m_text(text) {}

int StringBuffer::write(const void* data, int length)
{
    if (length <= 0)
        return 0;
    // Writes always append at the end, whatever a seek did to the position.
    m_text.append(static_cast<const char*>(data), static_cast<std::size_t>(length));
    m_position += static_cast<std::size_t>(length);
    return length;
}

int StringBuffer::read(void* data, int length)
{
    return memory_read(data, length, m_text.data(), m_text.size(), m_position);
}

int StringBuffer::seek(int offset, const int& origin)
{
    m_position = memory_seek(m_position, m_text.size(), offset, origin);
    return static_cast<int>(m_position);
}

bool StringBuffer::eof() const
{
    return m_position >= m_text.size();
}

std::string StringBuffer::name() const
{
    // The name is the whole text in quotes.
    return "'" + m_text + "'";
}

int StringBuffer::size() const
{
    return static_cast<int>(m_text.size());
}

int StringBuffer::remaining() const
{
    return m_position >= m_text.size() ? 0 : static_cast<int>(m_text.size() - m_position);
}

int StringBuffer::view(const char*& bytes) const
{
    // Points at the current position, clamped to the end, with the bytes left as the count.
    bytes = m_text.data() + std::min(m_position, m_text.size());
    return remaining();
}

} // namespace vek
