// Binary forms laid out by hand for the readers of older versions: numbers
// in the little-endian order of the streams, and parts joined in order.
#pragma once

#include <cstring>
#include <initializer_list>
#include <vector>

namespace vek {
namespace testing {

using ByteParts = std::vector<char>;

inline ByteParts i32(int value)
{
    ByteParts bytes(4);
    for (int i = 0; i < 4; ++i)
        bytes[i] = static_cast<char>((static_cast<unsigned>(value) >> (8 * i)) & 0xff);
    return bytes;
}

inline ByteParts f32(float value)
{
    int bits = 0;
    std::memcpy(&bits, &value, 4);
    return i32(bits);
}

inline ByteParts join(std::initializer_list<ByteParts> parts)
{
    ByteParts all;
    for (const ByteParts& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

} // namespace testing
} // namespace vek
