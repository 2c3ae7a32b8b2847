/*
 * Implements BStream's out-of-line readers and writers: version bytes, float bits, strings,
 * interned strings, type names, paths and count blocks. An interned string or a block is written
 * in full the first time and by its id after that. Ids come from next_id, and add_reference
 * records each one with a kind, so find_pointer resolves a back-reference only to something of
 * that kind. Counts and lengths pass through require_left before any allocation. A short read
 * zero-fills what it could not read and raises through error.
 */
#include "base/bstream.h"

#include "base/buffer.h"
#include "base/filepath.h"
#include "base/refcounter.h"
#include "base/strcache.h"
#include "base/type.h"

#include <cstdint>
#include <cstring>

namespace vek {

namespace {

const char k_end_of_buffer[] = "unexpected end of buffer";

} // namespace

void BinaryIO::write_version(BStream& stream, int version)
{
    stream.write_byte(version);
}

unsigned char BinaryIO::read_version(BStream& stream, int current, int oldest)
{
    const unsigned char version = stream.read_byte();
    // Both bounds are narrowed to a byte first; with oldest 1 and current 3, only bytes 1 to 3
    // pass.
    if (version < static_cast<unsigned char>(oldest) || version > static_cast<unsigned char>(current))
        stream.error("unsupported version");
    return version;
}

BStream::BStream(Buffer* buffer) : AutoStream(buffer) {}

BStream::~BStream() = default;

void BStream::error(const char* message)
{
    const int position = m_buffer->seek(0, 2);
    raise(errors::Structure(std::string(message), m_buffer->name(), position));
}

void BStream::reset()
{
    AutoStream::reset();
    // Drops the object table, the kept blocks and the cached type names, so ids from an earlier
    // pass cannot resolve.
    m_objects.reset();
    m_blocks.clear();
    m_types.clear();
}

void BStream::keep_block(RefCounter* block, int id)
{
    m_blocks.emplace_back(block);
    add_reference(block, id, k_id_block);
}

void BStream::read_short(void* data, int length, int got)
{
    // A negative count from a failing read is treated as 0, and the unread tail is zeroed; for
    // length 4 and got 1, bytes 1 to 3 become 0.
    const int kept = got > 0 ? got : 0;
    std::memset(static_cast<char*>(data) + kept, 0, static_cast<std::size_t>(length - kept));
    error(k_end_of_buffer);
}

unsigned BStream::require_left(unsigned count, unsigned item_size)
{
    const int left = bytes_left();
    // An unknown remaining size (negative) or a zero item size skips the check.
    if (left < 0 || item_size == 0)
        return count;
    // With 10 bytes left and 4-byte items, 2 fit; a count of 3 raises, and if the error is
    // handled, 2 is returned.
    const unsigned fits = static_cast<unsigned>(left) / item_size;
    if (count <= fits)
        return count;
    error(k_end_of_buffer);
    return fits;
}

void BStream::write_float(float value)
{
    std::uint32_t bits;
    // The float's bit pattern is copied unchanged and written as a little-endian uint.
    std::memcpy(&bits, &value, 4);
    write_uint(bits);
}

void BStream::write_string(const std::string& value)
{
    write_uint(static_cast<unsigned>(value.size()));
    if (!value.empty())
        write(value.data(), static_cast<int>(value.size()));
}

void BStream::write_strcache(const StrCache& value)
{
    // A string already written in this stream is written as its id alone.
    const int known = find_id(value.id());
    if (known >= 0) {
        write_int(known);
        return;
    }
    const int id = next_id();
    add_reference(value.id(), id);
    write_int(id);
    // A unique string is written as flag 1 with no text; the reader makes a new unique string,
    // which keeps uniqueness but not the text.
    if (value.is_unique()) {
        write_byte(1);
    } else {
        write_byte(0);
        write_string(value.c_str());
    }
}

void BStream::write_strcache_vector(const std::vector<StrCache>& values)
{
    write_uint(static_cast<unsigned>(values.size()));
    for (const StrCache& value : values)
        write_strcache(value);
}

void BStream::write_type(const Type& type)
{
    write_strcache(type.name());
}

void BStream::write_path(const FilePath& path)
{
    write_string(path.str());
}

void BStream::write_ref_counter(const RefCounter* block)
{
    if (!block) {
        write_int(-1);
        return;
    }
    const int known = find_id(block);
    if (known >= 0) {
        write_int(known);
        return;
    }
    const int id = next_id();
    keep_block(const_cast<RefCounter*>(block), id);
    write_int(id);
}

void BStream::read_value4(void* value)
{
    const std::uint32_t bits = read_uint();
    std::memcpy(value, &bits, 4);
}

float BStream::read_float()
{
    const std::uint32_t bits = read_uint();
    float value;
    std::memcpy(&value, &bits, 4);
    return value;
}

std::string BStream::read_string()
{
    std::string value;
    read_string(value);
    return value;
}

void BStream::read_string(std::string& value)
{
    // Checked before anything is allocated: a corrupt length must not ask
    // for gigabytes.
    const unsigned length = require_left(read_uint(), 1);
    value.resize(length);
    if (length > 0)
        read_exact(&value[0], static_cast<int>(length));
}

StrCache BStream::read_strcache()
{
    StrCache value;
    read_strcache(value);
    return value;
}

void BStream::read_strcache(StrCache& value)
{
    const int id = read_int();
    int kind = k_id_other;
    // find_pointer reports the recorded kind; only an id recorded as a read string is accepted
    // here.
    if (const void* known = find_pointer(id, kind)) {
        if (kind == k_id_read_string) {
            value = StrCache(static_cast<const char*>(known), 0);
        } else {
            value = StrCache();
            error("invalid string reference");
        }
        return;
    }
    if (read_byte() != 0)
        value = StrCache::make_unique();
    else
        value = StrCache(read_string());
    // Recorded under the writer's id, so later back-references resolve to this string.
    add_reference(value.id(), id, k_id_read_string);
}

void BStream::read_strcache_vector(std::vector<StrCache>& values)
{
    // Each element takes at least its 4-byte id.
    const unsigned count = require_left(read_uint(), 4);
    values.clear();
    // Safe to reserve: count has already been bounded by the bytes left.
    values.reserve(count);
    for (unsigned i = 0; i < count; ++i)
        values.push_back(read_strcache());
}

Type BStream::read_type()
{
    Type type;
    read_type(type);
    return type;
}

void BStream::read_type(Type& type)
{
    const StrCache name = read_strcache();
    // Keyed by the interned text's id, so Type::from_name runs once per name per stream.
    auto found = m_types.find(name.id());
    if (found == m_types.end())
        found = m_types.emplace(name.id(), Type::from_name(name.c_str())).first;
    type = found->second;
}

FilePath BStream::read_path()
{
    FilePath path;
    read_path(path);
    return path;
}

void BStream::read_path(FilePath& path)
{
    // Normalised when it was made; read again as written.
    path = FilePath::verbatim(read_string());
}

RefCounter* BStream::read_ref_counter()
{
    const int id = read_int();
    if (id == -1)
        return nullptr;
    int kind = k_id_other;
    if (void* known = find_pointer(id, kind)) {
        if (kind == k_id_block)
            return static_cast<RefCounter*>(known);
        error("invalid block reference");
        return nullptr;
    }
    // A new id gets a new empty block, and keep_block holds it alive for later references.
    RefCounter* block = new RefCounter;
    keep_block(block, id);
    return block;
}

unsigned char BStream::read_version(int current, int oldest)
{
    const unsigned char version = read_byte();
    // Same range test as BinaryIO::read_version, but the error carries the version, both bounds
    // and the position.
    if (version < static_cast<unsigned char>(oldest) || version > static_cast<unsigned char>(current))
        raise(errors::InvalidVersion(unsigned(version), unsigned(static_cast<unsigned char>(oldest)),
                                     unsigned(static_cast<unsigned char>(current)), m_buffer->name(),
                                     m_buffer->seek(0, 2)));
    return version;
}

} // namespace vek
