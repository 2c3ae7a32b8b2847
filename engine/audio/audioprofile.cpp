/*
 * Holds the volume of each sound group for the player profile, reads and writes them as part of
 * the profile stream, and hands them to the audio service. read only fills the map; nothing is
 * heard until apply runs afterwards.
 */
#include "audio/audioprofile.h"

#include "audio/audio.h"

#include "base/bstream.h"

namespace vek {

namespace {

// A group number and its volume.
const unsigned k_entry_bytes = 8;

} // namespace

AudioProfile::AudioProfile() : m_volumes{{0, 0.7f}, {1, 0.7f}, {2, 0.7f}} {}

void AudioProfile::write(BStream& stream) const
{
    write_version(stream, 0);
    ProfileFragment::write(stream);
    stream.write_uint(static_cast<unsigned>(m_volumes.size()));
    for (const auto& [group, volume] : m_volumes) {
        stream.write_int(group);
        stream.write_float(volume);
    }
}

void AudioProfile::read(BStream& stream)
{
    read_version(stream, 0, 0);
    ProfileFragment::read(stream);
    // The map is cleared before the count is checked, so a stream that fails there leaves no
    // volumes at all.
    m_volumes.clear();
    // A count the stream cannot hold fails before anything is read.
    const unsigned count = stream.require_left(stream.read_uint(), k_entry_bytes);
    for (unsigned i = 0; i < count; ++i) {
        const int group = stream.read_int();
        m_volumes[group] = stream.read_float();
    }
}

void AudioProfile::apply() const
{
    Audio* audio = Audio::instance();
    if (!audio)
        return;
    // Each entry goes through set_group_volume, so a group missing from the map keeps whatever
    // volume the service already had.
    for (const auto& [group, volume] : m_volumes)
        audio->set_group_volume(volume, group);
}

} // namespace vek
