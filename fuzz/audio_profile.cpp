// The audio part of a player profile read from any bytes: its version, the
// fragment's version, a count and that many (group, volume) entries.
//
// Checks beside the sanitizers: a read that succeeds holds at most as many
// groups as the stream named and, written again and read back, writes the
// same bytes (the written form is the normal one: ascending, no repeats).
#include "fuzz.h"
#include "written.h"

#include "audio/audioprofile.h"

#include <map>
#include <string>

namespace vek {
namespace fuzz {

namespace {

AudioProfile with(std::map<int, float> volumes)
{
    AudioProfile profile;
    profile.m_volumes = std::move(volumes);
    return profile;
}

} // namespace

void run(const std::uint8_t* data, std::size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    ErrorCount errors;
    AudioProfile profile;
    read_object(profile, bytes);
    if (errors.count != 0)
        return;
    // Version bytes, the count, then 8 bytes an entry.
    VEK_FUZZ_CHECK(6 + 8 * profile.m_volumes.size() <= bytes.size());
    const std::string once = written_object(profile);
    AudioProfile again;
    expect_no_error("reading a written profile", [&] { read_object(again, once); });
    VEK_FUZZ_CHECK(written_object(again) == once);
}

void write_seeds(Seeds& seeds)
{
    seeds.add("new", written_object(AudioProfile()));
    seeds.add("empty", written_object(with({})));
    seeds.add("groups", written_object(with({{-1, 0.0f}, {3, 1.0f}, {100, 0.25f}})));
    // Followed by the next fragment, which this reader leaves.
    seeds.add("with_more", written_object(with({{1, 0.5f}})) + std::string("\0\0\1", 3));
}

} // namespace fuzz
} // namespace vek
