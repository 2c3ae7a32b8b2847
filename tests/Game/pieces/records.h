// Records written to bytes and read back from them, with the field entered
// under the id map files give it.
#pragma once

#include "Game/field/field.h"

#include "base/bstream.h"
#include "base/membuffer.h"
#include "base/ptrio.h"

#include <functional>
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

} // namespace testing
} // namespace vek
