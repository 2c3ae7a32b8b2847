// Settings profiles read from any bytes: the saved player data starts with
// the profile's version and name.
//
// Checks beside the sanitizers: a read that fails leaves the profile's name
// as it was; one that succeeds writes back exactly the bytes it read.
#include "fuzz.h"

#include "base/bstream.h"
#include "base/membuffer.h"
#include "base/profile.h"

#include <string>

namespace vek {
namespace fuzz {

namespace {

const char k_before[] = "before the read";

std::string written(const ProfileBase& profile)
{
    MemBuffer buffer(Buffer::WRITE | Buffer::CREATE);
    {
        BStream stream(&buffer);
        profile.write(stream);
    }
    return std::string(buffer.data(), static_cast<std::size_t>(buffer.size()));
}

} // namespace

void run(const std::uint8_t* data, std::size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    ErrorCount errors;
    ProfileBase profile(k_before);
    MemBuffer buffer(Buffer::READ, bytes.data(), static_cast<int>(bytes.size()));
    BStream stream(&buffer);
    try {
        profile.read(stream);
    } catch (const Exception&) {
        VEK_FUZZ_CHECK(profile.name() == k_before);
        throw;
    }
    if (errors.count == 0)
        VEK_FUZZ_CHECK(written(profile) == bytes.substr(0, static_cast<std::size_t>(stream.tell())));
}

void write_seeds(Seeds& seeds)
{
    seeds.add("player", written(ProfileBase("Player")));
    seeds.add("unnamed", written(ProfileBase()));
    seeds.add("odd_name", written(ProfileBase(std::string("\0\xff\"name\"\r\n", 11))));
    // Followed by the fields of a derived profile, which this reader leaves.
    seeds.add("with_more", written(ProfileBase("Second")) + std::string("\0\1\0\0\0", 5));
}

} // namespace fuzz
} // namespace vek
