// The UI's part of a player profile read from any bytes: its version, the
// fragment's version, the hardware-cursor flag and, from version 1 on, the
// second flag.
//
// Checks beside the sanitizers: a version-0 read keeps the second flag; a
// read that succeeds gives back, written again, the bytes it read with any
// non-zero flag byte as 1 (and a version-0 profile as version 1).
#include "fuzz.h"

#include "UI/uiprofile.h"

#include "base/bstream.h"
#include "base/membuffer.h"

#include <string>

namespace vek {
namespace fuzz {

namespace {

std::string written(const UIProfile& profile)
{
    MemBuffer buffer(Buffer::WRITE | Buffer::CREATE);
    {
        BStream stream(&buffer);
        profile.write(stream);
    }
    return std::string(buffer.data(), static_cast<std::size_t>(buffer.size()));
}

UIProfile with_flags(bool hardware, bool second)
{
    UIProfile profile;
    profile.m_hardware_cursor = hardware;
    profile.m_second_flag = second;
    return profile;
}

} // namespace

void run(const std::uint8_t* data, std::size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    ErrorCount errors;
    UIProfile profile = with_flags(false, true);
    MemBuffer buffer(Buffer::READ, bytes.data(), static_cast<int>(bytes.size()));
    BStream stream(&buffer);
    profile.read(stream);
    if (errors.count != 0)
        return;
    const bool version_one = bytes[0] == 1;
    VEK_FUZZ_CHECK(stream.tell() == (version_one ? 4 : 3));
    if (!version_one)
        VEK_FUZZ_CHECK(profile.m_second_flag);
    std::string expected = bytes.substr(0, version_one ? 4 : 3);
    expected[0] = 1;
    expected[2] = bytes[2] != 0 ? 1 : 0;
    expected.resize(4, 1);
    if (version_one)
        expected[3] = bytes[3] != 0 ? 1 : 0;
    VEK_FUZZ_CHECK(written(profile) == expected);
}

void write_seeds(Seeds& seeds)
{
    seeds.add("plain", written(UIProfile()));
    seeds.add("hardware", written(with_flags(true, false)));
    seeds.add("both", written(with_flags(true, true)));
    seeds.add("version_0", std::string("\0\0\1", 3));
    // Followed by the next fragment, which this reader leaves.
    seeds.add("with_more", written(with_flags(false, true)) + std::string("\0\0\1", 3));
}

} // namespace fuzz
} // namespace vek
