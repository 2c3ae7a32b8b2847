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

} // namespace fuzz
} // namespace vek
