/*
 * Plays one sample on one mixer channel and follows it. play takes a channel from the sample and
 * registers a looping sound with the audio service. It then sets loop, volume (the sound's own
 * times its group's), pan and start position before starting the channel. Later calls touch the
 * channel only while is_active finds it playing, stalled or paused, so a channel that ended or was
 * taken over is left alone. Destruction and assignment stop looping sounds and any one-shot sound
 * not meant to play out.
 */
#include "audio/sound.h"

#include "audio/audio.h"
#include "audio/errorreport.h"
#include "audio/sample.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace vek {

namespace {

// The library of a playing sound, null when it is silent.
Mixer* sound_mixer()
{
    Audio* audio = Audio::instance();
    return audio && audio->available() ? &audio->mixer() : nullptr;
}

const char* const k_set_volume = "BASS_ChannelSetAttribute(m_id, BASS_ATTRIB_VOL, m_volume * audio->group_volume(m_group))";
const char* const k_set_pan = "BASS_ChannelSetAttribute(m_id, BASS_ATTRIB_PAN, pan)";

} // namespace

double time_to_seconds(int ms)
{
    // Computed in float: 1234 ms gives about 1.234 s, with the float rounding carried into the
    // double.
    return static_cast<float>(ms) * 0.001f;
}

Sound::Sound() = default;

Sound::Sound(int tag) : m_tag(tag) {}

Sound::Sound(int group, int tag) : m_group(group), m_tag(tag) {}

Sound::Sound(const Sound& other)
    : SkinIO(other), m_play_out(other.m_play_out), m_group(other.m_group), m_volume(other.m_volume),
      m_tag(other.m_tag)
{
}

Sound& Sound::operator=(const Sound& other)
{
    if (this == &other)
        return *this;
    // Done first, while m_id and m_loop still describe this sound's own channel. Loop, channel and
    // initial frequency then return to their defaults, as in a fresh Sound.
    let_go();
    m_play_out = other.m_play_out;
    m_loop = false;
    m_id = 0;
    m_group = other.m_group;
    m_initial_frequency = 8000.0f;
    m_volume = other.m_volume;
    m_tag = other.m_tag;
    return *this;
}

Sound::~Sound()
{
    let_go();
}

void Sound::let_go()
{
    // A one-shot sound with play-out keeps sounding; its channel is not stopped here.
    if (m_loop || !m_play_out)
        stop();
}

void Sound::read_skin(const SkinPath&) {}

void Sound::play(const Sample* sample, bool loop, float pan, float volume, int start_ms)
{
    Mixer* mixer = sound_mixer();
    // Without a device the previous playback is left as it is.
    if (!mixer)
        return;
    // The previous channel is stopped and unregistered before a new one is taken, even when sample
    // is null.
    stop();
    if (!sample)
        return;
    m_id = sample->new_channel();
    if (m_id == 0)
        return;
    m_loop = loop;
    Audio& audio = *Audio::instance();
    if (loop)
        audio.add_looping(this, m_group);
    m_volume = volume;
    if (!mixer->channel_set_loop(m_id, loop))
        report_bass_error("BASS_ChannelFlags(m_id, channel_flags, channel_mask)");
    if (!mixer->channel_set_attribute(m_id, MIXER_ATTRIB_VOL, m_volume * audio.group_volume(m_group)))
        report_bass_error(k_set_volume);
    if (!mixer->channel_set_attribute(m_id, MIXER_ATTRIB_PAN, pan))
        report_bass_error(k_set_pan);
    // The source's own rate, kept so that set_pitch scales from it rather than from an already
    // re-pitched frequency.
    if (!mixer->channel_get_attribute(m_id, MIXER_ATTRIB_FREQ, &m_initial_frequency))
        report_bass_error("BASS_ChannelGetAttribute(m_id, BASS_ATTRIB_FREQ, &m_initial_frequency)");
    int start = std::max(start_ms, 0);
    // Random start: the length scaled by rand() % 32768. A 2000 ms sample and a roll of 16384
    // start at 1000 ms. The 64-bit length keeps the product from overflowing.
    if (start_ms == -1) {
        const std::int64_t length = sample->length_ms();
        start = static_cast<int>(length * (std::rand() % 32768) / 32768);
    }
    if (start > 0) {
        const std::int64_t frame = mixer->seconds_to_frames(m_id, time_to_seconds(start));
        if (!mixer->channel_set_position(m_id, frame))
            report_bass_error("BASS_ChannelSetPosition(m_id, BASS_ChannelSeconds2Bytes(m_id, "
                              "time_to_seconds(start_time)), BASS_POS_BYTE)");
    }
    if (!mixer->channel_play(m_id, start == 0))
        report_bass_error("BASS_ChannelPlay(m_id, start_time == 0)");
}

void Sound::stop()
{
    Audio* audio = Audio::instance();
    // The loop registration is removed even when the channel has already ended.
    if (audio && m_loop)
        audio->remove_looping(this, m_group);
    // is_active requires an available audio service, so audio is non-null whenever mixer() is
    // reached.
    if (is_active() && !audio->mixer().channel_stop(m_id))
        report_bass_error("BASS_ChannelStop(m_id)");
}

void Sound::pause(bool paused)
{
    if (!is_active())
        return;
    Mixer& mixer = Audio::instance()->mixer();
    // Only a playing channel pauses and only a paused one resumes; a stalled channel is left alone
    // either way.
    const MixerState state = mixer.channel_state(m_id);
    if (paused && state == MIXER_PLAYING) {
        if (!mixer.channel_pause(m_id))
            report_bass_error("BASS_ChannelPause(m_id)");
    } else if (!paused && state == MIXER_PAUSED) {
        if (!mixer.channel_play(m_id, false))
            report_bass_error("BASS_ChannelPlay(m_id, FALSE)");
    }
}

void Sound::set_volume(float volume)
{
    if (!is_active())
        return;
    m_volume = volume;
    Audio& audio = *Audio::instance();
    if (!audio.mixer().channel_set_attribute(m_id, MIXER_ATTRIB_VOL, volume * audio.group_volume(m_group)))
        report_bass_error(k_set_volume);
}

void Sound::reapply_volume()
{
    // Applies the stored own volume times the group's current volume, as needed after the group
    // volume changes.
    set_volume(m_volume);
}

void Sound::set_pan(float pan)
{
    if (is_active() && !Audio::instance()->mixer().channel_set_attribute(m_id, MIXER_ATTRIB_PAN, pan))
        report_bass_error(k_set_pan);
}

void Sound::set_pitch(float pitch)
{
    // Scales the frequency read at play: pitch 1.5 on a 22050 Hz source sets 33075 Hz. Skipped
    // when that read gave no positive rate.
    if (m_initial_frequency > 0.0f && is_active() &&
        !Audio::instance()->mixer().channel_set_attribute(m_id, MIXER_ATTRIB_FREQ, pitch * m_initial_frequency))
        report_bass_error("BASS_ChannelSetAttribute(m_id, BASS_ATTRIB_FREQ, pitch * m_initial_frequency)");
}

bool Sound::is_active() const
{
    Mixer* mixer = sound_mixer();
    // A channel that ended, was taken over or freed has a dead handle, which
    // the library answers as stopped.
    return mixer && m_id != 0 && mixer->channel_state(m_id) != MIXER_STOPPED;
}

int Sound::position_ms() const
{
    if (!is_active())
        return 0;
    Mixer& mixer = Audio::instance()->mixer();
    const std::int64_t frame = mixer.channel_position(m_id);
    // A failed position query reports the error and reads as 0 ms.
    if (frame < 0) {
        report_bass_error("BASS_ChannelGetPosition");
        return 0;
    }
    const double seconds = mixer.frames_to_seconds(m_id, frame);
    if (seconds < 0.0) {
        report_bass_error("BASS_ChannelBytes2Seconds");
        return 0;
    }
    return static_cast<int>(static_cast<float>(seconds) * 1000.0f);
}

} // namespace vek
