// Wide text as the wide stream stores it, and a read buffer over such bytes.
#pragma once

#include "base/membuffer.h"

#include <cstdint>
#include <string>

namespace vek {
namespace testing {

// Four bytes a unit, little-endian.
inline std::string units_of(const std::wstring& text)
{
    std::string bytes;
    for (wchar_t c : text) {
        const auto value = static_cast<std::uint32_t>(c);
        for (int i = 0; i < 4; ++i)
            bytes += static_cast<char>((value >> (8 * i)) & 0xFF);
    }
    return bytes;
}

struct WideInput {
    explicit WideInput(const std::string& bytes)
        : buffer(Buffer::READ, bytes.data(), static_cast<int>(bytes.size()))
    {
    }
    MemBuffer buffer;
};

} // namespace testing
} // namespace vek
