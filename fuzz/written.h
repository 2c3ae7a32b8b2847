// The bytes a writer puts into a binary stream, for seeds and read-backs.
#pragma once

#include "base/bstream.h"
#include "base/membuffer.h"

#include <string>

namespace vek {
namespace fuzz {

template <class F>
std::string written(F&& write)
{
    MemBuffer buffer(Buffer::WRITE | Buffer::CREATE);
    {
        BStream stream(&buffer);
        write(stream);
    }
    return std::string(buffer.data(), static_cast<std::size_t>(buffer.size()));
}

// The bytes of an object's own binary form.
template <class T>
std::string written_object(const T& object)
{
    return written([&object](BStream& stream) { object.write(stream); });
}

// Reads the object's binary form from the bytes; what it leaves stays unread.
template <class T>
void read_object(T& object, const std::string& bytes)
{
    MemBuffer buffer(Buffer::READ, bytes.data(), static_cast<int>(bytes.size()));
    BStream stream(&buffer);
    object.read(stream);
}

} // namespace fuzz
} // namespace vek
