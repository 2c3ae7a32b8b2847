#include "base/archive.h"

#include "base/bstream.h"

#include <utility>

namespace vek {

Archive::~Archive()
{
    try {
        close();
    } catch (...) {
        // The buffer could not take the last size or the count; nothing to tell.
    }
}

void Archive::create(Buffer* buffer)
{
    close();
    m_buffer = buffer;
    m_state = WRITING;
    BStream stream(m_buffer);
    stream.write_byte(0);
    m_count_offset = stream.tell();
    stream.write_uint(0);
}

void Archive::open(Buffer* buffer)
{
    close();
    BStream stream(buffer);
    stream.read_byte();
    // Every entry takes at least its name's length and its size.
    const unsigned count = stream.require_left(stream.read_uint(), 8);
    // Entries are counted, not names: a name stored twice must not make the
    // reader look past the last entry. The later one is found.
    std::map<std::string, int> volumes;
    for (unsigned i = 0; i < count; ++i) {
        std::string name = stream.read_string();
        const unsigned size = stream.require_left(stream.read_uint(), 1);
        volumes[std::move(name)] = stream.tell();
        stream.seek(static_cast<int>(size), Buffer::FROM_CURRENT);
    }
    m_buffer = buffer;
    m_state = READING;
    m_volumes.swap(volumes);
    m_end = stream.tell();
}

Buffer* Archive::volume(const std::string& name)
{
    if (m_state == WRITING) {
        if (m_volumes.count(name) != 0)
            throw errors::VolumeAlreadyExists(name);
        finish_volume();
        BStream stream(m_buffer);
        stream.write_string(name);
        m_size_offset = stream.tell();
        stream.write_uint(0);
        m_volumes[name] = stream.tell();
        return m_buffer;
    }
    if (m_state == READING) {
        const auto found = m_volumes.find(name);
        if (found == m_volumes.end())
            throw errors::VolumeNotFound(name);
        m_buffer->seek(found->second, Buffer::FROM_START);
        return m_buffer;
    }
    throw errors::ArchiveIsClosed();
}

void Archive::finish_volume()
{
    if (m_state != WRITING || m_size_offset == 0)
        return;
    BStream stream(m_buffer);
    const int size = stream.tell() - m_size_offset - 4;
    stream.seek(m_size_offset, Buffer::FROM_START);
    stream.write_uint(static_cast<unsigned>(size));
    stream.seek(0, Buffer::FROM_END);
    m_size_offset = 0;
}

void Archive::close()
{
    if (m_state == WRITING) {
        finish_volume();
        BStream stream(m_buffer);
        stream.seek(m_count_offset, Buffer::FROM_START);
        stream.write_uint(static_cast<unsigned>(m_volumes.size()));
        stream.seek(0, Buffer::FROM_END);
    } else if (m_state == READING) {
        m_buffer->seek(m_end, Buffer::FROM_START);
    }
    m_state = CLOSED;
    m_volumes.clear();
    m_size_offset = 0;
}

} // namespace vek
