#include "base/membuffer.h"

#include <algorithm>
#include <cstring>

namespace vek {

MemBuffer::MemBuffer(int mode) : Buffer(mode) {}

MemBuffer::MemBuffer(int mode, const void* data, int length) : Buffer(mode)
{
    assign(data, length);
    if (mode & CREATE)
        m_data.clear();
    if (mode & APPEND)
        m_position = m_data.size();
}

int MemBuffer::write(const void* data, int length)
{
    if (length <= 0)
        return 0;
    const std::size_t count = static_cast<std::size_t>(length);
    if (m_position + count > m_data.size())
        m_data.resize(m_position + count);
    std::memcpy(m_data.data() + m_position, data, count);
    m_position += count;
    return length;
}

int MemBuffer::read(void* data, int length)
{
    return memory_read(data, length, m_data.data(), m_data.size(), m_position);
}

int MemBuffer::seek(int offset, const int& origin)
{
    m_position = memory_seek(m_position, m_data.size(), offset, origin);
    return static_cast<int>(m_position);
}

bool MemBuffer::eof() const
{
    return m_position >= m_data.size();
}

std::string MemBuffer::name() const
{
    return "[memory buffer]";
}

int MemBuffer::size() const
{
    return static_cast<int>(m_data.size());
}

int MemBuffer::remaining() const
{
    return static_cast<int>(m_data.size() - m_position);
}

void MemBuffer::swap_data(std::vector<char>& other, int position)
{
    m_data.swap(other);
    // Placed as a seek from the start would place it.
    m_position = memory_seek(0, m_data.size(), position, FROM_START);
}

void MemBuffer::reopen(int mode)
{
    m_mode = mode;
    m_position = 0;
}

void MemBuffer::clear()
{
    m_data.clear();
    m_position = 0;
}

char* MemBuffer::extend(int n)
{
    const std::size_t count = static_cast<std::size_t>(std::max(n, 0));
    if (m_position + count > m_data.size())
        m_data.resize(m_position + count);
    char* at = m_data.data() + m_position;
    m_position += count;
    return at;
}

void MemBuffer::assign(const void* data, int length)
{
    const char* bytes = static_cast<const char*>(data);
    if (bytes && length > 0)
        m_data.assign(bytes, bytes + length);
    else
        m_data.clear();
    m_position = 0;
}

} // namespace vek
