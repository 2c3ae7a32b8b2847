// The binary stream: raw little-endian values without padding, every object
// led by its version byte, interned strings and count blocks written once
// per stream and referred to by id afterwards.
#pragma once

#include "base/binaryio.h"
#include "base/exceptions.h"
#include "base/intrusive.h"
#include "base/stream.h"
#include "base/type.h"

#include <cstdint>
#include <cstring>
#include <list>
#include <memory>
#include <string>
#include <typeinfo>
#include <unordered_map>
#include <vector>

namespace vek {

class BStream;
class FilePath;
class RefCounter;
class SharedObject;
class StrCache;
template <class T>
class SharedPtr;

namespace errors {
VEK_ERROR(Structure, Stream, "structure error {0} in buffer {1} at position {2}", std::string,
          std::string, int);
VEK_ERROR(InvalidVersion, Stream,
          "invalid version {0} (valid range [{1}, {2}]) in buffer {3} at position {4}", unsigned,
          unsigned, unsigned, std::string, int);
} // namespace errors

// Final, so that its primitives reach the buffer's inline paths directly.
class BStream final : public AutoStream {
public:
    // Objects read inside objects deeper than this are a structure error:
    // the reader recurses once per level, and no saved graph comes near it.
    static constexpr int k_max_object_depth = 256;

    explicit BStream(Buffer* buffer);
    ~BStream() override;

    void error(const char* message) override;
    void reset() override;

    void write_int(int value) { write_uint(static_cast<unsigned>(value)); }
    void write_uint(unsigned value)
    {
        unsigned char bytes[4];
        put_u32(bytes, value);
        write(bytes, 4);
    }
    void write_byte(int value)
    {
        const unsigned char byte = static_cast<unsigned char>(value);
        write(&byte, 1);
    }
    void write_bool(bool value) { write_byte(value ? 1 : 0); }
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
    int read_int() { return static_cast<int>(read_uint()); }
    unsigned read_uint()
    {
        unsigned char bytes[4];
        read_exact(bytes, 4);
        return get_u32(bytes);
    }
    void read_value4(void* value);
    unsigned char read_byte()
    {
        unsigned char byte;
        read_exact(&byte, 1);
        return byte;
    }
    bool read_bool() { return read_byte() != 0; }
    float read_float();
    std::string read_string();
    void read_string(std::string& value);
    StrCache read_strcache();
    void read_strcache(StrCache& value);
    void read_strcache_vector(std::vector<StrCache>& values);
    // The name read is normalised as a written type name.
    Type read_type();
    void read_type(Type& type);
    // The text as written, not normalised again.
    FilePath read_path();
    void read_path(FilePath& path);
    // A block first met in this stream comes fresh from the pool, empty.
    RefCounter* read_ref_counter();

    // As BinaryIO::read_version, with InvalidVersion for a byte out of range.
    unsigned char read_version(int current, int oldest);

    // Raises "unexpected end of buffer" unless `count` items of `item_size`
    // bytes can still be read; returns how many can (all, unless handled).
    unsigned require_left(unsigned count, unsigned item_size);

    // Object references, defined in base/ptrio.h. An object is written once,
    // with its class's name and body, and named by its id after; null is -1.
    template <class T>
    void write_object(const T* object);
    // Creates the class the stream names, which must be T or derive from it.
    template <class T>
    void read_object(T*& object);
    // A reference that may only name an object already in the stream (read
    // before, or entered with add_object); a new one is a structure error.
    // For back pointers, which own nothing.
    template <class T>
    void read_known_object(T*& object);
    // Enters an object the caller keeps under a chosen id: writers name it by
    // the id, readers resolve the id to it. Its class must be registered.
    template <class T>
    void add_object(const T* object, int id);
    // The object reference, then (unless null) the count block reference.
    template <class T>
    void write_shared(const SharedPtr<T>& pointer);
    template <class T>
    void read_shared(SharedPtr<T>& pointer);
    template <class T>
    void read_intrusive(IntrusivePtr<T>& pointer);
    // A 4-byte count, then each element as a counted pointer.
    template <class T>
    void write_shared_list(const std::list<SharedPtr<T>>& list);
    template <class T>
    void read_shared_list(std::list<SharedPtr<T>>& list);

private:
    // Little-endian, whatever the machine. Moved as one word: bytes
    // assembled one by one and then copied as a word stall the processor.
    static std::uint32_t little_endian(std::uint32_t value)
    {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
        return __builtin_bswap32(value);
#else
        return value;
#endif
    }
    static void put_u32(unsigned char* bytes, std::uint32_t value)
    {
        value = little_endian(value);
        std::memcpy(bytes, &value, 4);
    }
    static std::uint32_t get_u32(const unsigned char* bytes)
    {
        std::uint32_t value;
        std::memcpy(&value, bytes, 4);
        return little_endian(value);
    }
    void read_exact(void* data, int length)
    {
        const int got = read(data, length);
        if (got < length)
            read_short(data, length, got);
    }
    // Zeroes what a short read left and raises "unexpected end of buffer".
    void read_short(void* data, int length, int got);

    // The untyped halves of the object references (ptrio.cpp).
    struct ObjectTable;
    struct ObjectKind;
    class ReadScope;
    template <class T>
    static const ObjectKind& kind_of();
    ObjectTable& objects();
    // Writes the reference; true when the object is new here and its body follows.
    bool write_object_ref(const void* complete, const std::type_info& dynamic_type);
    void hold_written(RefCounter* block);
    // The object read, seen as the kind's type; null for -1 (id -1) or a
    // handled failure. `created`: the object was new here (its body was due).
    void* read_object_ref(const ObjectKind& kind, int& id, bool& created);
    // The object a known id names, seen as the kind's type.
    void* known_object(const ObjectKind& kind, int id, void* known);
    void* read_known_object_ref(const ObjectKind& kind);
    void enter_object(const void* complete, const std::type_info& dynamic_type, int id);
    // An object reference and its count block; null for -1 or a handled failure.
    void* read_shared_ref(const ObjectKind& kind, RefCounter*& block);
    RefCounter* bind_block(int id, RefCounter* block, const SharedObject* shared, void* object,
                           void (*deleter)(void*));
    // Records a block under its id and keeps it alive.
    void keep_block(RefCounter* block, int id);

    // What an id names, kept with its pointer: a back-reference to a string
    // must name one read as a string, and one to a block a block, never an
    // object or anything else of the same stream.
    enum IdKind { k_id_other = 0, k_id_read_string, k_id_block };

    // Blocks this stream has met stay alive while it may still name them.
    std::vector<IntrusivePtr<RefCounter>> m_blocks;
    // Type names read, normalised, by their interned text: every object
    // names its class, and a stream holds few classes.
    std::unordered_map<const void*, Type> m_types;
    // What the object references know of the objects this stream names. A
    // shared_ptr, whose deleter is fixed in ptrio.cpp, so that the table's
    // definition stays out of this header.
    std::shared_ptr<ObjectTable> m_objects;
};

} // namespace vek
