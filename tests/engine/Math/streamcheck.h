// Helpers for the stream forms of the math and colour values: what a writer
// puts on a fresh stream, and what a reader makes of given text or bytes.
#pragma once

#include "base/bstream.h"
#include "base/membuffer.h"
#include "base/stringtstream.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vek {
namespace testing {

using Bytes = std::vector<unsigned char>;

template <class Write>
std::string written_text(Write write)
{
    StringTStream out;
    write(out);
    return out.str();
}

// The reader must take the whole text.
template <class Read>
auto read_text(const std::string& text, Read read)
{
    StringTStream in(text.c_str());
    auto value = read(in);
    EXPECT_TRUE(in.eof()) << "left after reading " << text << ": " << in.peek();
    return value;
}

template <class Write>
Bytes written_bytes(Write write)
{
    MemBuffer buffer(9);
    BStream out(&buffer);
    write(out);
    const unsigned char* data = reinterpret_cast<const unsigned char*>(buffer.data());
    return Bytes(data, data + buffer.size());
}

template <class Read>
auto read_bytes(const Bytes& data, Read read)
{
    MemBuffer buffer(4, data.data(), static_cast<int>(data.size()));
    BStream in(&buffer);
    return read(in);
}

// The little-endian bytes of the floats, as the binary forms lay them out.
inline Bytes float_bytes(std::initializer_list<float> values)
{
    return written_bytes([&](BStream& out) {
        for (float v : values)
            out.write_float(v);
    });
}

} // namespace testing
} // namespace vek
