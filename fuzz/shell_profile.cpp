// The engine's part of a player profile read from any bytes: its version,
// the name's part, then the audio, window and UI parts.
//
// Checks beside the sanitizers: a read that succeeds, written again and
// read back, writes the same bytes.
#include "fuzz.h"
#include "written.h"

#include "UI/shellprofile.h"

#include <string>

namespace vek {
namespace fuzz {

namespace {

ShellProfile sample(const std::string& name, bool fullscreen, bool hardware)
{
    ShellProfile profile;
    profile.set_name(name);
    profile.m_audio.m_volumes = {{0, 0.25f}, {1, 1.0f}, {3, 0.5f}};
    profile.m_window.m_fullscreen = fullscreen ? 1 : 0;
    profile.m_ui.m_hardware_cursor = hardware;
    return profile;
}

} // namespace

void run(const std::uint8_t* data, std::size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    ErrorCount errors;
    ShellProfile profile;
    read_object(profile, bytes);
    if (errors.count != 0)
        return;
    const std::string once = written_object(profile);
    ShellProfile again;
    expect_no_error("reading a written profile", [&] { read_object(again, once); });
    VEK_FUZZ_CHECK(again.name() == profile.name());
    VEK_FUZZ_CHECK(written_object(again) == once);
}

void write_seeds(Seeds& seeds)
{
    seeds.add("new", written_object(ShellProfile()));
    seeds.add("named", written_object(sample("Player One", false, true)));
    seeds.add("empty_audio", [] {
        ShellProfile profile = sample("x", true, false);
        profile.m_audio.m_volumes.clear();
        return written_object(profile);
    }());
    // Followed by the game's part, which this reader leaves.
    seeds.add("with_more", written_object(sample("Ann", true, true)) + std::string("\0\1\2", 3));
}

} // namespace fuzz
} // namespace vek
