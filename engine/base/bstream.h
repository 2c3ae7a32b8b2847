// The binary stream: raw little-endian values without padding, every object
// led by its version byte, interned strings and count blocks written once
// per stream and referred to by id afterwards.
#pragma once

#include "base/binaryio.h"
#include "base/exceptions.h"
#include "base/intrusive.h"
#include "base/stream.h"

#include <string>
#include <vector>

namespace vek {

class BStream;
class FilePath;
class RefCounter;
class StrCache;
class Type;

namespace errors {
VEK_ERROR(Structure, Stream, "structure error {0} in buffer {1} at position {2}", std::string,
          std::string, int);
VEK_ERROR(InvalidVersion, Stream,
          "invalid version {0} (valid range [{1}, {2}]) in buffer {3} at position {4}", unsigned,
          unsigned, unsigned, std::string, int);
} // namespace errors

class BStream : public AutoStream {
public:
    explicit BStream(Buffer* buffer);
    ~BStream() override;

    void error(const char* message) override;
    void reset() override;

    void write_int(int value);
    void write_uint(unsigned value);
    void write_byte(int value);
    void write_bool(bool value);
    void write_float(float value);
    void write_string(const std::string& value);
    void write_strcache(const StrCache& value);
    void write_strcache_vector(const std::vector<StrCache>& values);
    // The name's interned string.
    void write_type(const Type& type);
    void write_path(const FilePath& path);
    // No block: -1; a block met before: its id; a new block: a fresh id, nothing after it.
    void write_ref_counter(const RefCounter* block);

    // A short read raises "unexpected end of buffer"; when an interceptor
    // handles it, the value is zero.
    int read_int();
    unsigned read_uint();
    void read_value4(void* value);
    unsigned char read_byte();
    bool read_bool();
    float read_float();
    std::string read_string();
    void read_string(std::string& value);
    StrCache read_strcache();
    void read_strcache(StrCache& value);
    void read_strcache_vector(std::vector<StrCache>& values);
    // The name read is normalised as a written type name.
    Type read_type();
    void read_type(Type& type);
    FilePath read_path();
    void read_path(FilePath& path);
    // A block first met in this stream comes fresh from the pool, empty.
    RefCounter* read_ref_counter();

    // As BinaryIO::read_version, with InvalidVersion for a byte out of range.
    unsigned char read_version(int current, int oldest);

    // Raises "unexpected end of buffer" unless `count` items of `item_size`
    // bytes can still be read; returns how many can (all, unless handled).
    unsigned require_left(unsigned count, unsigned item_size);

private:
    void read_exact(void* data, int length);

    // Blocks this stream has met stay alive while it may still name them.
    std::vector<IntrusivePtr<RefCounter>> m_blocks;
};

} // namespace vek
