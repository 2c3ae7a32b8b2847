// The software mixer under the audio service: samples decoded whole, streams
// decoded while they play, channels with a loop flag, volume, pan,
// frequency, position and state, rendered to float stereo at 44100 Hz.
// Nothing here knows the sound device: an output renders the mixer and
// guards the calls made from the main thread (mixer_sdl.h).
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

namespace vek {

// Error codes: every call sets the last error, 0 on success.
enum MixerError {
    MIXER_OK = 0,
    MIXER_ERROR_MEM = 1,
    MIXER_ERROR_FILEOPEN = 2,
    MIXER_ERROR_HANDLE = 5,
    MIXER_ERROR_POSITION = 7,
    MIXER_ERROR_ILLPARAM = 20,
    MIXER_ERROR_ILLTYPE = 19,
    MIXER_ERROR_DEVICE = 23,
    MIXER_ERROR_NOTAVAIL = 37,
    MIXER_ERROR_FILEFORM = 41,
    MIXER_ERROR_CODEC = 44,
    MIXER_ERROR_UNKNOWN = -1,
};

enum MixerConfig {
    MIXER_CONFIG_BUFFER = 0,
    MIXER_CONFIG_GVOL_SAMPLE = 4,
    MIXER_CONFIG_GVOL_STREAM = 5,
    MIXER_CONFIG_PAUSE_NOPLAY = 13,
};

enum MixerAttribute {
    MIXER_ATTRIB_FREQ = 1,
    MIXER_ATTRIB_VOL = 2,
    MIXER_ATTRIB_PAN = 3,
};

enum MixerState {
    MIXER_STOPPED = 0,
    MIXER_PLAYING = 1,
    MIXER_STALLED = 2,
    MIXER_PAUSED = 3,
};

using MixerHandle = std::uint32_t;

// The file of a stream, read through the caller. Seeks are absolute.
struct MixerFileProcs {
    void (*close)(void* user);
    std::uint64_t (*length)(void* user);
    int (*read)(void* dest, int length, void* user);  // bytes read, -1 on failure
    bool (*seek)(std::uint64_t offset, void* user);
};

class Mixer;

// Guards the mixer's state against the thread that renders it.
class MixerOutput {
public:
    // A mixer still pointing at the output forgets it.
    virtual ~MixerOutput();
    virtual void lock() = 0;
    virtual void unlock() = 0;

private:
    friend class Mixer;
    // The mixer whose output or device this is, if any.
    Mixer* m_user = nullptr;
};

// An output that is opened and closed: the sound device, or one a test
// renders by hand. Opening makes it the mixer's output.
class MixerDevice : public MixerOutput {
public:
    virtual bool open() = 0;
    virtual void close() = 0;
};

struct Pcm;

class Mixer {
public:
    static const int RATE = 44100;
    // Voices of a flat sample sounding at once; one more takes over the
    // voice that has played furthest.
    static const int MAX_SAMPLE_VOICES = 4;

    Mixer();
    ~Mixer();
    Mixer(const Mixer&) = delete;
    Mixer& operator=(const Mixer&) = delete;

    // Not owned; null leaves the calls unguarded (rendering on the caller's
    // own thread).
    void set_output(MixerOutput* output);

    int last_error() const { return m_error; }

    // Plays through the device, opening it; null is the no-sound device,
    // which always opens and is never rendered. A device that does not open
    // fails with MIXER_ERROR_DEVICE and leaves the mixer silent.
    bool open(MixerDevice* device);
    // Frees every sample and stream, then closes the device.
    bool close();
    // Stops every channel.
    bool stop();

    bool set_config(MixerConfig option, int value);
    int config(MixerConfig option) const;

    // A copy of the decoded data is kept; the caller's block may go.
    MixerHandle sample_load(const void* data, std::size_t size, int max_voices);
    MixerHandle sample_get_channel(MixerHandle sample);
    bool sample_stop(MixerHandle sample);
    bool sample_free(MixerHandle sample);
    // Whether the handle names a live sample or stream of this mixer.
    bool owns(MixerHandle handle);

    MixerHandle stream_create(const MixerFileProcs& procs, void* user);
    bool stream_free(MixerHandle stream);

    bool channel_set_loop(MixerHandle channel, bool loop);
    bool channel_set_attribute(MixerHandle channel, MixerAttribute attribute, float value);
    bool channel_get_attribute(MixerHandle channel, MixerAttribute attribute, float* value);
    bool channel_play(MixerHandle channel, bool restart);
    bool channel_pause(MixerHandle channel);
    bool channel_stop(MixerHandle channel);
    MixerState channel_state(MixerHandle channel);
    // Lengths and positions count frames of the channel's source; -1 on
    // failure. The length and the conversions also take a sample's handle.
    std::int64_t channel_length(MixerHandle channel);
    std::int64_t channel_position(MixerHandle channel);
    bool channel_set_position(MixerHandle channel, std::int64_t frame);
    double frames_to_seconds(MixerHandle channel, std::int64_t frames);
    std::int64_t seconds_to_frames(MixerHandle channel, double seconds);

    // Frees every sample and stream.
    void clear();

    // Mixes `frames` stereo frames into out (overwritten). Called by the
    // output, under its own guard; never throws.
    void render(float* out, int frames) noexcept;

    class Source;
    struct Voice;

private:
    struct Sample;
    class Guard;

    static MixerHandle new_handle();
    Voice* find_voice(MixerHandle channel);
    // The rate of a channel's or a sample's source, 0 (MIXER_ERROR_HANDLE)
    // for neither.
    int source_rate(MixerHandle handle);
    void prime(Voice& voice);
    void mix_voice(Voice& voice, float* out, int frames);
    bool fail(int code);
    bool succeed();
    // Keeps the output's link back to this mixer while it is the output or
    // the device, so that whichever goes first clears the other's pointer.
    void relink(MixerOutput* output);
    void forget(MixerOutput* gone);

    friend class MixerOutput;

    MixerOutput* m_output = nullptr;
    MixerDevice* m_device = nullptr;
    int m_error = MIXER_OK;
    int m_gvol_sample = 10000;
    int m_gvol_stream = 10000;
    int m_buffer_ms = 500;
    int m_pause_noplay = 1;
    std::map<MixerHandle, std::unique_ptr<Sample>> m_samples;
    std::map<MixerHandle, std::unique_ptr<Voice>> m_voices;
};

} // namespace vek
