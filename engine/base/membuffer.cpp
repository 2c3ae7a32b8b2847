/*
 * Implements the in-memory buffer as a byte vector plus the cursor window inherited from Buffer.
 * Writes can move the cursor past m_size without a call, so each operation first calls settle to
 * fold that growth into m_size, then works on the vector. Afterwards it calls place to rebuild the
 * window, because resizing may move the vector's storage.
 */
#include "base/membuffer.h"

#include <algorithm>
#include <cstring>

namespace vek {

namespace {

// The smallest first growth: a 10-byte write into an empty buffer allocates max(10, 0, 64) = 64
// bytes.
const std::size_t first_capacity = 64;

} // namespace

MemBuffer::MemBuffer(int mode) : Buffer(mode) {}

MemBuffer::MemBuffer(int mode, const void* data, int length) : Buffer(mode)
{
    // assign leaves the position at 0; CREATE then drops the size but keeps the copied storage,
    // and APPEND moves to the end.
    assign(data, length);
    if (mode & CREATE)
        clear();
    if (mode & APPEND)
        place(m_size);
}

void MemBuffer::place(std::size_t position)
{
    char* base = m_data.data();
    m_cursor = base + position;
    m_read_end = base + m_size;
    m_write_end = base + m_data.size();
}

void MemBuffer::reserve_up_to(std::size_t end)
{
    // The position is read before the resize because the cursor would point into freed storage
    // afterwards.
    settle();
    if (end > m_data.size()) {
        const std::size_t at = position();
        // Resizing zero-fills, but only once per doubling.
        m_data.resize(std::max({end, 2 * m_data.size(), first_capacity}));
        place(at);
    }
    // Bytes between the size and `end`, such as stale ones kept by clear, are zeroed so they never
    // read back.
    if (end > m_size)
        std::memset(m_data.data() + m_size, 0, end - m_size);
}

int MemBuffer::write(const void* data, int length)
{
    if (length <= 0)
        return 0;
    const std::size_t count = static_cast<std::size_t>(length);
    const std::size_t end = position() + count;
    if (end > m_data.size())
        reserve_up_to(end);
    detail::copy_bytes(m_cursor, data, count);
    m_cursor += count;
    // The cursor may now pass m_size; settle raises the size, and the read end follows so the new
    // bytes are readable.
    settle();
    m_read_end = m_data.data() + m_size;
    return length;
}

int MemBuffer::read(void* data, int length)
{
    settle();
    std::size_t at = position();
    const int count = memory_read(data, length, m_data.data(), m_size, at);
    place(at);
    return count;
}

int MemBuffer::seek(int offset, const int& origin)
{
    settle();
    const std::size_t at = memory_seek(position(), m_size, offset, origin);
    place(at);
    return static_cast<int>(at);
}

bool MemBuffer::eof() const
{
    return position() >= used();
}

std::string MemBuffer::name() const
{
    return "[memory buffer]";
}

int MemBuffer::size() const
{
    return static_cast<int>(used());
}

int MemBuffer::remaining() const
{
    return static_cast<int>(used() - position());
}

void MemBuffer::swap_data(std::vector<char>& other, int position)
{
    settle();
    // Hands out exactly the bytes; the spare ones go without reallocation.
    m_data.resize(m_size);
    m_data.swap(other);
    m_size = m_data.size();
    // Placed as a seek from the start would place it.
    place(memory_seek(0, m_size, position, FROM_START));
}

void MemBuffer::reopen(int mode)
{
    settle();
    m_mode = mode;
    place(0);
}

void MemBuffer::clear()
{
    // The storage is kept for the next writes.
    m_size = 0;
    place(0);
}

char* MemBuffer::extend(int n)
{
    // A negative n counts as 0, returning the current address without moving.
    const std::size_t count = static_cast<std::size_t>(std::max(n, 0));
    const std::size_t at = position();
    reserve_up_to(at + count);
    // Size 20, position 10, n 4: size stays 20, cursor goes to 14.
    m_size = std::max(m_size, at + count);
    place(at + count);
    return m_data.data() + at;
}

void MemBuffer::assign(const void* data, int length)
{
    const char* bytes = static_cast<const char*>(data);
    if (bytes && length > 0)
        m_data.assign(bytes, bytes + length);
    else
        m_data.clear();
    m_size = m_data.size();
    place(0);
}

} // namespace vek
