// The archive of named volumes read from any bytes.
//
// Checks beside the sanitizers: a table read leaves the buffer, once closed,
// inside the bytes, past the version and the count when no error was
// handled; a volume found is positioned inside the bytes too. The reader's loop is bounded by the bytes, never by the count
// alone (a hang is a finding).
#include "fuzz.h"

#include "base/archive.h"
#include "base/membuffer.h"

#include <string>
#include <utility>
#include <vector>

namespace vek {
namespace fuzz {

namespace {

const char* const k_names[] = {"a", "b", "", "volume", "data"};

std::string archived(const std::vector<std::pair<std::string, std::string>>& volumes)
{
    MemBuffer buffer(Buffer::CREATE | Buffer::WRITE);
    Archive archive;
    archive.create(&buffer);
    for (const auto& v : volumes)
        archive.volume(v.first)->write(v.second.data(), static_cast<int>(v.second.size()));
    archive.close();
    return std::string(buffer.data(), static_cast<std::size_t>(buffer.size()));
}

} // namespace

void run(const std::uint8_t* data, std::size_t size)
{
    ErrorCount errors;
    MemBuffer buffer(Buffer::READ, data, static_cast<int>(size));
    Archive archive;
    archive.open(&buffer);
    for (const char* name : k_names) {
        try {
            Buffer* in = archive.volume(name);
            const int at = in->seek(0, Buffer::FROM_CURRENT);
            VEK_FUZZ_CHECK(at >= 0 && at <= static_cast<int>(size));
            char first[16];
            in->read(first, sizeof first);
        } catch (const errors::VolumeNotFound&) {
        }
    }
    archive.close();
    const int end = buffer.seek(0, Buffer::FROM_CURRENT);
    VEK_FUZZ_CHECK(end >= 0 && end <= static_cast<int>(size));
    // Past the version and the count, unless a handled error read zeros.
    VEK_FUZZ_CHECK(errors.count != 0 || end >= 5);
    VEK_FUZZ_CHECK(archive.state() == Archive::CLOSED);
}

void write_seeds(Seeds& seeds)
{
    seeds.add("empty", archived({}));
    seeds.add("two", archived({{"a", "xyz"}, {"b", ""}}));
    seeds.add("several", archived({{"volume", std::string(200, 'v')}, {"data", std::string("\0\1\2\3", 4)},
                                   {"", "unnamed"}}));
    // A name stored twice, as older writers could leave it.
    const std::string entry_1("\1\0\0\0a\1\0\0\0" "1", 10);
    const std::string entry_2("\1\0\0\0a\1\0\0\0" "2", 10);
    seeds.add("twice", std::string("\0\2\0\0\0", 5) + entry_1 + entry_2);
}

} // namespace fuzz
} // namespace vek
