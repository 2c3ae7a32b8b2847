#include "base/stream.h"

namespace vek {

Stream::Stream(Buffer* buffer) : m_buffer(buffer) {}

Stream::~Stream() = default;

bool Stream::eof()
{
    return m_buffer->eof();
}

int Stream::seek(int offset, const int& origin)
{
    return m_buffer->seek(offset, origin);
}

int Stream::tell()
{
    return m_buffer->seek(0, 2);
}

int Stream::size()
{
    return m_buffer->size();
}

void Stream::reset() {}

int Stream::property(unsigned key, int default_value) const
{
    auto found = m_properties.find(key);
    return found == m_properties.end() ? default_value : found->second;
}

void Stream::set_property(unsigned key, int value)
{
    m_properties[key] = value;
}

int Stream::bytes_left()
{
    return m_buffer->remaining();
}

AutoStream::AutoStream(Buffer* buffer) : Stream(buffer) {}

void AutoStream::reset()
{
    m_ids.clear();
    m_pointers.clear();
    m_next_id = 0;
}

int AutoStream::next_id()
{
    return m_next_id++;
}

int AutoStream::find_id(const void* pointer) const
{
    auto found = m_ids.find(pointer);
    return found == m_ids.end() ? -1 : found->second;
}

void* AutoStream::find_pointer(int id) const
{
    auto found = m_pointers.find(id);
    return found == m_pointers.end() ? nullptr : found->second;
}

void AutoStream::add_reference(const void* pointer, int id)
{
    m_ids[pointer] = id;
    m_pointers[id] = const_cast<void*>(pointer);
}

} // namespace vek
