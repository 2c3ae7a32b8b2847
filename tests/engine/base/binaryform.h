// The binary form an object writes, and an object read back from bytes.
#pragma once

#include "base/bstream.h"
#include "base/membuffer.h"

#include <vector>

namespace vek {
namespace testing {

template <class T>
std::vector<char> binary_form(const T& object)
{
    MemBuffer buffer(Buffer::CREATE | Buffer::WRITE);
    BStream stream(&buffer);
    object.write(stream);
    return std::vector<char>(buffer.data(), buffer.data() + buffer.size());
}

template <class T>
void read_binary(T& object, const std::vector<char>& bytes)
{
    MemBuffer buffer(Buffer::READ, bytes.data(), static_cast<int>(bytes.size()));
    BStream stream(&buffer);
    object.read(stream);
}

} // namespace testing
} // namespace vek
