// The window's part of a player profile read from any bytes: the fragment's
// version, the window part's version and the full-screen byte.
//
// Checks beside the sanitizers: a read that fails leaves the mode as it
// was; one that succeeds writes back exactly the bytes it read.
#include "fuzz.h"

#include "base/bstream.h"
#include "base/membuffer.h"
#include "window/windowprofile.h"

#include <string>

namespace vek {
namespace fuzz {

namespace {

const unsigned char k_before = 7;

std::string written(const WindowProfile& profile)
{
    MemBuffer buffer(Buffer::WRITE | Buffer::CREATE);
    {
        BStream stream(&buffer);
        profile.write(stream);
    }
    return std::string(buffer.data(), static_cast<std::size_t>(buffer.size()));
}

WindowProfile with_mode(unsigned char fullscreen)
{
    WindowProfile profile;
    profile.m_fullscreen = fullscreen;
    return profile;
}

} // namespace

void run(const std::uint8_t* data, std::size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    ErrorCount errors;
    WindowProfile profile = with_mode(k_before);
    MemBuffer buffer(Buffer::READ, bytes.data(), static_cast<int>(bytes.size()));
    BStream stream(&buffer);
    try {
        profile.read(stream);
    } catch (const Exception&) {
        VEK_FUZZ_CHECK(profile.m_fullscreen == k_before);
        throw;
    }
    if (errors.count == 0)
        VEK_FUZZ_CHECK(written(profile) == bytes.substr(0, static_cast<std::size_t>(stream.tell())));
}

void write_seeds(Seeds& seeds)
{
    seeds.add("fullscreen", written(WindowProfile()));
    seeds.add("windowed", written(with_mode(0)));
    // Followed by the next fragment, which this reader leaves.
    seeds.add("with_more", written(with_mode(0)) + std::string("\0\0\1", 3));
}

} // namespace fuzz
} // namespace vek
