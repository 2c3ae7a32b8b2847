// Records written to bytes and read back from them, with the field entered
// under the id map files give it.
#pragma once

#include "Game/field/field.h"

#include "base/bstream.h"
#include "base/membuffer.h"
#include "base/exceptions.h"
#include "base/ptrio.h"

#include <functional>
#include <string>
#include <vector>

namespace vek {
namespace testing {

using Bytes = std::vector<unsigned char>;

// Map files enter their field under this id before any piece.
constexpr int k_field_id = -100;

inline Bytes write_record(const Field* field, const std::function<void(BStream&)>& write)
{
    MemBuffer buffer(9);
    {
        BStream out(&buffer);
        if (field)
            out.add_object(field, k_field_id);
        write(out);
    }
    const auto* data = reinterpret_cast<const unsigned char*>(buffer.data());
    return Bytes(data, data + buffer.size());
}

inline void read_record(const Bytes& bytes, const Field* field, const std::function<void(BStream&)>& read)
{
    MemBuffer buffer(4, bytes.data(), static_cast<int>(bytes.size()));
    BStream in(&buffer);
    if (field)
        in.add_object(field, k_field_id);
    read(in);
}

// What reading the record into a new T says; empty when it reads.
template <class T>
std::string read_failure(const Bytes& bytes, const Field* field)
{
    T object;
    try {
        read_record(bytes, field, [&](BStream& in) { object.read(in); });
    } catch (const Exception& e) {
        return e.what();
    }
    return "";
}

} // namespace testing
} // namespace vek
