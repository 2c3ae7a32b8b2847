/*
 * Implements a software mixer behind a handle-based interface: samples are decoded once into
 * shared PCM and each play of one gets its own voice, while streams own a decoder or an in-memory
 * PCM as their voice's source. render adds every playing voice into an interleaved stereo float
 * buffer, resampling each by its frequency and ramping its per-side gain across the buffer. Every
 * call records its outcome in m_error through fail or succeed. Calls that change voices or samples
 * lock the current output, if any, through Guard. The output and the device point back at the
 * mixer through relink and clear the mixer's pointers through forget when they are destroyed.
 */
#include "audio/mixer.h"

#include "audio/pcm.h"
#include "audio/vorbisreader.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <new>

namespace vek {

// An output still linked to a mixer clears that mixer's pointers to it, so the mixer never calls a
// destroyed output.
MixerOutput::~MixerOutput()
{
    if (m_user)
        m_user->forget(this);
}

// Where a voice's frames come from, one at a time.
class Mixer::Source {
public:
    virtual ~Source() = default;
    virtual int rate() const = 0;
    virtual std::int64_t length() = 0;
    // The next frame and its index; at the end of a looping source the
    // first frame again. False at the end.
    virtual bool read(float* lr, bool loop, std::int64_t& index) = 0;
    // Up to `count` frames as read gives them, interleaved into lr, their
    // indices into `indices`; the number read, fewer only at the end.
    virtual int read_many(float* lr, int count, bool loop, std::int64_t* indices)
    {
        // The default calls read once per frame; both sources below override it to copy whole
        // runs.
        int done = 0;
        while (done < count && read(lr + 2 * done, loop, indices[done]))
            ++done;
        return done;
    }
    // Moves the next read to the given frame; false when the source cannot go there.
    virtual bool seek(std::int64_t frame) = 0;
};

namespace {

// Plays a decoded Pcm from memory. The Pcm is shared, so it stays alive as long as any source
// holding it does.
class PcmSource : public Mixer::Source {
public:
    explicit PcmSource(std::shared_ptr<const Pcm> pcm) : m_pcm(std::move(pcm)) {}

    int rate() const override { return m_pcm->rate; }
    std::int64_t length() override { return m_pcm->frames(); }

    bool read(float* lr, bool loop, std::int64_t& index) override
    {
        const std::int64_t frames = m_pcm->frames();
        // At the end a looping source restarts at frame 0, but an empty one still returns false so
        // that frame 0 of no frames is never read.
        if (m_pos >= frames) {
            if (!loop || frames == 0)
                return false;
            m_pos = 0;
        }
        const int channels = m_pcm->channels;
        const float* frame = m_pcm->samples.data() + m_pos * channels;
        lr[0] = frame[0];
        // Mono gives its one sample to both sides.
        lr[1] = channels == 2 ? frame[1] : frame[0];
        index = m_pos++;
        return true;
    }

    int read_many(float* lr, int count, bool loop, std::int64_t* indices) override
    {
        const std::int64_t frames = m_pcm->frames();
        const int channels = m_pcm->channels;
        const float* samples = m_pcm->samples.data();
        int done = 0;
        while (done < count) {
            if (m_pos >= frames) {
                if (!loop || frames == 0)
                    break;
                m_pos = 0;
            }
            // Copies the longest run that fits both the request and the data left; e.g. 1000
            // frames, m_pos 900 and count 256 copy 100, then, when looping, wrap and copy 156
            // more.
            const int n = static_cast<int>(std::min<std::int64_t>(count - done, frames - m_pos));
            const float* frame = samples + m_pos * channels;
            for (int k = 0; k < n; ++k, frame += channels) {
                lr[2 * (done + k)] = frame[0];
                // For stereo this is the right sample; for mono it is the one sample again.
                lr[2 * (done + k) + 1] = frame[channels - 1];
                indices[done + k] = m_pos + k;
            }
            m_pos += n;
            done += n;
        }
        return done;
    }

    bool seek(std::int64_t frame) override
    {
        // A frame equal to the length is accepted: the next read then reports the end, or wraps
        // when looping.
        if (frame < 0 || frame > m_pcm->frames())
            return false;
        m_pos = frame;
        return true;
    }

private:
    std::shared_ptr<const Pcm> m_pcm;
    std::int64_t m_pos = 0;
};

// Streams frames from a VorbisReader; frame indices come from m_pos, counted here since the last
// seek or wrap.
class VorbisSource : public Mixer::Source {
public:
    VorbisReader reader;

    int rate() const override { return reader.rate(); }
    std::int64_t length() override { return reader.length(); }

    bool read(float* lr, bool loop, std::int64_t& index) override
    {
        int got = reader.read(lr);
        // At the end a looping source seeks back once and retries; m_pos > 0 keeps a source that
        // gave no frame since its last seek from rewinding forever.
        if (got == 0 && loop && m_pos > 0 && reader.seek(0)) {
            m_pos = 0;
            got = reader.read(lr);
        }
        if (got <= 0)
            return false;
        index = m_pos++;
        return true;
    }

    int read_many(float* lr, int count, bool loop, std::int64_t* indices) override
    {
        int done = 0;
        while (done < count) {
            int got = reader.read_many(lr + 2 * done, count - done);
            if (got == 0 && loop && m_pos > 0 && reader.seek(0)) {
                m_pos = 0;
                got = reader.read_many(lr + 2 * done, count - done);
            }
            if (got <= 0)
                break;
            for (int k = 0; k < got; ++k)
                indices[done + k] = m_pos + k;
            m_pos += got;
            done += got;
        }
        return done;
    }

    bool seek(std::int64_t frame) override
    {
        if (frame < 0 || !reader.seek(frame))
            return false;
        m_pos = frame;
        return true;
    }

private:
    std::int64_t m_pos = 0;
};

} // namespace

// One loaded sample: its shared PCM, the most voices it may play at once, and the channel handles
// of its voices, some of which may already be gone from m_voices.
struct Mixer::Sample {
    std::shared_ptr<const Pcm> pcm;
    int max_voices = 1;
    std::vector<MixerHandle> voices;
};

// One playing instance of a sample or one stream. played marks a voice that was started, stopped
// or positioned, so a later plain play resumes instead of priming again.
struct Mixer::Voice {
    MixerHandle sample = 0;  // 0 for a stream
    std::unique_ptr<Source> source;
    MixerState state = MIXER_STOPPED;
    bool played = false;
    bool loop = false;
    float volume = 1.0f;
    float pan = 0.0f;
    float freq = 0.0f;
    // False until the first mix, which starts at the target gain instead of ramping up from
    // silence.
    bool gains_set = false;
    float gain[2] = {0.0f, 0.0f};
    // The resampler sits between frame a (at pos_a) and frame b.
    float a[2] = {0.0f, 0.0f};
    float b[2] = {0.0f, 0.0f};
    bool have_b = false;
    // The position between a and b, kept in [0, 1) after each output frame.
    double frac = 0.0;
    std::int64_t pos_a = 0;
    std::int64_t pos_b = 0;
};

// Holds the given output's lock for its own lifetime; with no output, calls run unlocked.
class Mixer::Guard {
public:
    explicit Guard(MixerOutput* output) : m_output(output)
    {
        if (m_output)
            m_output->lock();
    }
    ~Guard()
    {
        if (m_output)
            m_output->unlock();
    }
    Guard(const Guard&) = delete;
    Guard& operator=(const Guard&) = delete;

private:
    MixerOutput* m_output;
};

Mixer::Mixer() = default;

Mixer::~Mixer()
{
    // The device renders this mixer until it is closed.
    if (m_device)
        m_device->close();
    // Both may outlive the mixer.
    MixerOutput* const linked[] = {m_output, m_device};
    m_output = nullptr;
    m_device = nullptr;
    // Both pointers are null by now, so relink takes this mixer out of any output still pointing
    // at it.
    for (MixerOutput* output : linked)
        relink(output);
    m_voices.clear();
    m_samples.clear();
}

// The old output is relinked after the swap, so it loses its pointer to this mixer unless it is
// also the device; the new one gains it.
void Mixer::set_output(MixerOutput* output)
{
    MixerOutput* const previous = m_output;
    m_output = output;
    relink(previous);
    relink(output);
}

void Mixer::relink(MixerOutput* output)
{
    if (!output)
        return;
    // An output points at this mixer exactly while it is the mixer's output or device.
    if (output == m_output || output == m_device)
        output->m_user = this;
    else if (output->m_user == this)
        output->m_user = nullptr;
}

void Mixer::forget(MixerOutput* gone)
{
    if (m_output == gone)
        m_output = nullptr;
    if (m_device == gone)
        m_device = nullptr;
}

bool Mixer::fail(int code)
{
    m_error = code;
    return false;
}

bool Mixer::succeed()
{
    m_error = MIXER_OK;
    return true;
}

MixerHandle Mixer::new_handle()
{
    // Never reused, not even by another mixer, so a handle kept after its
    // channel, its sample or its library went stays dead.
    static std::atomic<MixerHandle> last{0};
    return ++last;
}

// Any open device is closed and unlinked first; a null device leaves the mixer without one and
// still succeeds.
bool Mixer::open(MixerDevice* device)
{
    if (MixerDevice* const previous = m_device) {
        previous->close();
        m_device = nullptr;
        relink(previous);
    }
    if (device && !device->open())
        return fail(MIXER_ERROR_DEVICE);
    m_device = device;
    relink(device);
    return succeed();
}

bool Mixer::close()
{
    // Samples and voices are freed before the device closes, and the output is detached last.
    clear();
    if (MixerDevice* const device = m_device) {
        device->close();
        m_device = nullptr;
        relink(device);
    }
    set_output(nullptr);
    return succeed();
}

bool Mixer::stop()
{
    Guard guard(m_output);
    // Unlike channel_stop this leaves played as it was, so sample_get_channel does not reclaim
    // voices that were never started.
    for (auto& entry : m_voices)
        entry.second->state = MIXER_STOPPED;
    return succeed();
}

bool Mixer::owns(MixerHandle handle)
{
    Guard guard(m_output);
    const auto voice = m_voices.find(handle);
    // True for a sample handle or a stream channel; a voice made from a sample is not counted as
    // owned.
    if (m_samples.count(handle) != 0 || (voice != m_voices.end() && voice->second->sample == 0))
        return succeed();
    return fail(MIXER_ERROR_HANDLE);
}

// The rate of a sample's PCM or of a voice's source; 0 for an unknown handle, with find_voice
// setting the handle error.
int Mixer::source_rate(MixerHandle handle)
{
    const auto sample = m_samples.find(handle);
    if (sample != m_samples.end())
        return sample->second->pcm->rate;
    Voice* voice = find_voice(handle);
    return voice ? voice->source->rate() : 0;
}

// Sets the handle error only on a miss; on success callers call succeed themselves.
Mixer::Voice* Mixer::find_voice(MixerHandle channel)
{
    const auto it = m_voices.find(channel);
    if (it == m_voices.end()) {
        m_error = MIXER_ERROR_HANDLE;
        return nullptr;
    }
    return it->second.get();
}

bool Mixer::set_config(MixerConfig option, int value)
{
    Guard guard(m_output);
    switch (option) {
    case MIXER_CONFIG_BUFFER:
        // The buffer size clamps at 0; the two global volumes take 0 to 10000, and mix_voice
        // treats 10000 as full level.
        m_buffer_ms = std::max(value, 0);
        return succeed();
    case MIXER_CONFIG_GVOL_SAMPLE:
    case MIXER_CONFIG_GVOL_STREAM:
        if (value < 0 || value > 10000)
            return fail(MIXER_ERROR_ILLPARAM);
        (option == MIXER_CONFIG_GVOL_SAMPLE ? m_gvol_sample : m_gvol_stream) = value;
        return succeed();
    case MIXER_CONFIG_PAUSE_NOPLAY:
        m_pause_noplay = value != 0;
        return succeed();
    }
    return fail(MIXER_ERROR_ILLTYPE);
}

int Mixer::config(MixerConfig option) const
{
    switch (option) {
    case MIXER_CONFIG_BUFFER:
        return m_buffer_ms;
    case MIXER_CONFIG_GVOL_SAMPLE:
        return m_gvol_sample;
    case MIXER_CONFIG_GVOL_STREAM:
        return m_gvol_stream;
    case MIXER_CONFIG_PAUSE_NOPLAY:
        return m_pause_noplay;
    }
    // An unknown option gives -1 without touching m_error.
    return -1;
}

MixerHandle Mixer::sample_load(const void* data, std::size_t size, int max_voices)
{
    // Returns 0 with the error set for no data, max_voices below 1, a failed decode or running out
    // of memory.
    if (!data || max_voices < 1) {
        fail(MIXER_ERROR_ILLPARAM);
        return 0;
    }
    // Decoded outside the guard: the output keeps playing meanwhile.
    auto pcm = std::make_shared<Pcm>();
    int error;
    try {
        error = decode_pcm(data, size, *pcm);
    } catch (const std::bad_alloc&) {
        error = MIXER_ERROR_MEM;
    }
    if (error != MIXER_OK) {
        fail(error);
        return 0;
    }
    Guard guard(m_output);
    auto sample = std::make_unique<Sample>();
    sample->pcm = std::move(pcm);
    sample->max_voices = max_voices;
    const MixerHandle handle = new_handle();
    m_samples[handle] = std::move(sample);
    succeed();
    return handle;
}

MixerHandle Mixer::sample_get_channel(MixerHandle handle)
{
    Guard guard(m_output);
    const auto it = m_samples.find(handle);
    if (it == m_samples.end()) {
        fail(MIXER_ERROR_HANDLE);
        return 0;
    }
    Sample& sample = *it->second;
    // Voices that played to their end or were stopped make room.
    auto& voices = sample.voices;
    // Drops handles whose voice is already gone and erases voices that played and then stopped, so
    // they no longer count against max_voices.
    voices.erase(std::remove_if(voices.begin(), voices.end(),
                                [this](MixerHandle v) {
                                    const auto found = m_voices.find(v);
                                    if (found == m_voices.end())
                                        return true;
                                    if (found->second->played && found->second->state == MIXER_STOPPED) {
                                        m_voices.erase(found);
                                        return true;
                                    }
                                    return false;
                                }),
                 voices.end());
    // Still full: the voice furthest into the sample (largest pos_a) is erased to make room; e.g.
    // with max 2 and voices at frames 500 and 12000, the one at 12000 goes.
    if (static_cast<int>(voices.size()) >= sample.max_voices) {
        auto furthest = voices.begin();
        for (auto v = voices.begin(); v != voices.end(); ++v)
            if (m_voices[*v]->pos_a > m_voices[*furthest]->pos_a)
                furthest = v;
        m_voices.erase(*furthest);
        voices.erase(furthest);
    }
    auto voice = std::make_unique<Voice>();
    voice->sample = handle;
    voice->source = std::make_unique<PcmSource>(sample.pcm);
    // freq starts at the PCM's own rate, which mix_voice divides by RATE to get its step.
    voice->freq = static_cast<float>(sample.pcm->rate);
    const MixerHandle channel = new_handle();
    m_voices[channel] = std::move(voice);
    voices.push_back(channel);
    succeed();
    return channel;
}

bool Mixer::sample_stop(MixerHandle handle)
{
    Guard guard(m_output);
    const auto it = m_samples.find(handle);
    if (it == m_samples.end())
        return fail(MIXER_ERROR_HANDLE);
    // The voices stay; sample_get_channel reclaims only those that are also marked played.
    for (MixerHandle v : it->second->voices) {
        const auto found = m_voices.find(v);
        if (found != m_voices.end())
            found->second->state = MIXER_STOPPED;
    }
    return succeed();
}

bool Mixer::sample_free(MixerHandle handle)
{
    Guard guard(m_output);
    const auto it = m_samples.find(handle);
    if (it == m_samples.end())
        return fail(MIXER_ERROR_HANDLE);
    // The sample's voices are erased with it, so their channel handles stop working at once.
    for (MixerHandle v : it->second->voices)
        m_voices.erase(v);
    m_samples.erase(it);
    return succeed();
}

MixerHandle Mixer::stream_create(const MixerFileProcs& procs, void* user)
{
    // All four procedures are required.
    if (!procs.close || !procs.length || !procs.read || !procs.seek) {
        fail(MIXER_ERROR_ILLPARAM);
        return 0;
    }
    auto voice = std::make_unique<Voice>();
    int error = MIXER_OK;
    try {
        char magic[12] = {};
        // Up to 12 bytes tell the format, then the stream is rewound to 0; a failed read or seek
        // counts as no bytes at all, which sound_format then judges.
        int got = procs.read(magic, sizeof magic, user);
        if (got < 0 || !procs.seek(0, user))
            got = 0;
        const int format = sound_format(magic, static_cast<std::size_t>(got));
        if (format == 1) {
            auto source = std::make_unique<VorbisSource>();
            error = source->reader.open(procs, user);
            // Nothing to play is no sound, as for a flat sample.
            if (error == MIXER_OK && source->reader.length() <= 0)
                error = MIXER_ERROR_FILEFORM;
            voice->source = std::move(source);
        } else if (format == 2) {
            // A wave file is read whole through the procedures and played
            // from memory.
            std::vector<char> bytes;
            char block[4096];
            int n;
            // Reading stops at the first result of 0 or less; the min keeps a count larger than
            // the block from reading past it.
            while ((n = procs.read(block, sizeof block, user)) > 0)
                bytes.insert(bytes.end(), block, block + std::min<int>(n, sizeof block));
            auto pcm = std::make_shared<Pcm>();
            error = decode_pcm(bytes.data(), bytes.size(), *pcm);
            if (error == MIXER_OK)
                voice->source = std::make_unique<PcmSource>(std::move(pcm));
        } else {
            error = MIXER_ERROR_FILEFORM;
        }
    } catch (const std::bad_alloc&) {
        error = MIXER_ERROR_MEM;
    } catch (...) {
        // Any other exception from the procedures or decoders counts as a failure to open.
        error = MIXER_ERROR_FILEOPEN;
    }
    if (error != MIXER_OK) {
        fail(error);
        return 0;
    }
    voice->freq = static_cast<float>(voice->source->rate());
    // The source is fully built before the guard is taken, so reading the file never holds the
    // output's lock.
    Guard guard(m_output);
    const MixerHandle handle = new_handle();
    m_voices[handle] = std::move(voice);
    succeed();
    return handle;
}

bool Mixer::stream_free(MixerHandle handle)
{
    Guard guard(m_output);
    Voice* voice = find_voice(handle);
    // Voices of a sample are refused here; sample_free or sample_get_channel removes those.
    if (!voice || voice->sample != 0)
        return fail(MIXER_ERROR_HANDLE);
    m_voices.erase(handle);
    return succeed();
}

bool Mixer::channel_set_loop(MixerHandle channel, bool loop)
{
    Guard guard(m_output);
    Voice* voice = find_voice(channel);
    if (!voice)
        return false;
    voice->loop = loop;
    return succeed();
}

bool Mixer::channel_set_attribute(MixerHandle channel, MixerAttribute attribute, float value)
{
    Guard guard(m_output);
    Voice* voice = find_voice(channel);
    if (!voice)
        return false;
    // Infinite and NaN values are refused for all three attributes.
    if (!std::isfinite(value))
        return fail(MIXER_ERROR_ILLPARAM);
    switch (attribute) {
    case MIXER_ATTRIB_FREQ:
        if (value < 0.0f)
            return fail(MIXER_ERROR_ILLPARAM);
        // 0 is the source's own rate.
        voice->freq = value == 0.0f ? static_cast<float>(voice->source->rate()) : value;
        return succeed();
    case MIXER_ATTRIB_VOL:
        // Volume has a floor of 0 but no ceiling; pan is clamped to -1 through 1.
        voice->volume = std::max(value, 0.0f);
        return succeed();
    case MIXER_ATTRIB_PAN:
        voice->pan = std::min(std::max(value, -1.0f), 1.0f);
        return succeed();
    }
    return fail(MIXER_ERROR_ILLTYPE);
}

bool Mixer::channel_get_attribute(MixerHandle channel, MixerAttribute attribute, float* value)
{
    Guard guard(m_output);
    Voice* voice = find_voice(channel);
    if (!voice)
        return false;
    if (!value)
        return fail(MIXER_ERROR_ILLPARAM);
    switch (attribute) {
    case MIXER_ATTRIB_FREQ:
        *value = voice->freq;
        return succeed();
    case MIXER_ATTRIB_VOL:
        *value = voice->volume;
        return succeed();
    case MIXER_ATTRIB_PAN:
        *value = voice->pan;
        return succeed();
    }
    return fail(MIXER_ERROR_ILLTYPE);
}

// Loads a and b from the source's current position and resets the fraction. With no frame left the
// voice stops; with only one, have_b stays false and the voice ends after that frame.
void Mixer::prime(Voice& voice)
{
    voice.frac = 0.0;
    voice.have_b = false;
    if (!voice.source->read(voice.a, voice.loop, voice.pos_a)) {
        voice.state = MIXER_STOPPED;
        return;
    }
    voice.have_b = voice.source->read(voice.b, voice.loop, voice.pos_b);
}

bool Mixer::channel_play(MixerHandle channel, bool restart)
{
    Guard guard(m_output);
    Voice* voice = find_voice(channel);
    if (!voice)
        return false;
    // restart seeks to 0 and primes; a stopped voice that never played is primed where its source
    // stands; a paused voice, or one stopped after playing, resumes from its current a and b.
    if (restart) {
        if (!voice->source->seek(0))
            return fail(MIXER_ERROR_POSITION);
        voice->state = MIXER_PLAYING;
        prime(*voice);
    } else if (voice->state == MIXER_STOPPED && !voice->played) {
        voice->state = MIXER_PLAYING;
        prime(*voice);
    } else {
        voice->state = MIXER_PLAYING;
    }
    // Only priming can leave the voice stopped here, meaning there was nothing to play.
    if (voice->state != MIXER_PLAYING)
        return fail(MIXER_ERROR_POSITION);
    voice->played = true;
    return succeed();
}

bool Mixer::channel_pause(MixerHandle channel)
{
    Guard guard(m_output);
    Voice* voice = find_voice(channel);
    if (!voice)
        return false;
    // Pausing a voice that is paused or stopped is an error.
    if (voice->state != MIXER_PLAYING)
        return fail(MIXER_ERROR_NOTAVAIL);
    voice->state = MIXER_PAUSED;
    return succeed();
}

bool Mixer::channel_stop(MixerHandle channel)
{
    Guard guard(m_output);
    Voice* voice = find_voice(channel);
    if (!voice)
        return false;
    voice->state = MIXER_STOPPED;
    // Marked played so sample_get_channel may reclaim it and a later plain play does not prime
    // again.
    voice->played = true;
    return succeed();
}

MixerState Mixer::channel_state(MixerHandle channel)
{
    Guard guard(m_output);
    Voice* voice = find_voice(channel);
    // An unknown handle reports stopped, with the handle error set.
    if (!voice)
        return MIXER_STOPPED;
    succeed();
    return voice->state;
}

std::int64_t Mixer::channel_length(MixerHandle channel)
{
    Guard guard(m_output);
    const auto sample = m_samples.find(channel);
    // A sample handle gives its PCM length directly; a voice asks its source, and a negative
    // length is reported as not available.
    if (sample != m_samples.end()) {
        succeed();
        return sample->second->pcm->frames();
    }
    Voice* voice = find_voice(channel);
    if (!voice)
        return -1;
    const std::int64_t length = voice->source->length();
    if (length < 0) {
        fail(MIXER_ERROR_NOTAVAIL);
        return -1;
    }
    succeed();
    return length;
}

std::int64_t Mixer::channel_position(MixerHandle channel)
{
    Guard guard(m_output);
    Voice* voice = find_voice(channel);
    if (!voice)
        return -1;
    succeed();
    // pos_a is the frame the resampler is interpolating from, not the next frame to be read.
    return voice->pos_a;
}

bool Mixer::channel_set_position(MixerHandle channel, std::int64_t frame)
{
    Guard guard(m_output);
    Voice* voice = find_voice(channel);
    if (!voice)
        return false;
    // Seeks, then primes so a and b come from the new frame, and restores the earlier state so a
    // paused voice stays paused; only a voice that was already stopped may be positioned where
    // priming finds nothing.
    if (!voice->source->seek(frame))
        return fail(MIXER_ERROR_POSITION);
    const MixerState state = voice->state;
    prime(*voice);
    if (voice->state == MIXER_STOPPED && state != MIXER_STOPPED)
        return fail(MIXER_ERROR_POSITION);
    voice->state = state;
    // A positioned channel that has not played yet keeps its position.
    voice->played = true;
    return succeed();
}

double Mixer::frames_to_seconds(MixerHandle channel, std::int64_t frames)
{
    Guard guard(m_output);
    const int rate = source_rate(channel);
    if (rate == 0)
        return -1.0;
    if (frames < 0) {
        fail(MIXER_ERROR_ILLPARAM);
        return -1.0;
    }
    succeed();
    // E.g. 22050 frames at 44100 Hz give 0.5 seconds.
    return static_cast<double>(frames) / rate;
}

std::int64_t Mixer::seconds_to_frames(MixerHandle channel, double seconds)
{
    Guard guard(m_output);
    const int rate = source_rate(channel);
    if (rate == 0)
        return -1;
    // The negated test also refuses NaN; the 1e9 cap keeps seconds times any int rate inside
    // int64. The result truncates toward zero.
    if (!(seconds >= 0.0) || seconds > 1e9) {
        fail(MIXER_ERROR_ILLPARAM);
        return -1;
    }
    succeed();
    return static_cast<std::int64_t>(seconds * rate);
}

void Mixer::clear()
{
    Guard guard(m_output);
    m_voices.clear();
    m_samples.clear();
    succeed();
}

// Adds one voice's frames into out, each side scaled by a gain that moves from the last buffer's
// gain to this buffer's target.
void Mixer::mix_voice(Voice& voice, float* out, int frames)
{
    const int gvol = voice.sample ? m_gvol_sample : m_gvol_stream;
    // gvol 10000 is unity; e.g. volume 0.8 at gvol 5000 gives level 0.4.
    const float level = voice.volume * static_cast<float>(gvol) / 10000.0f;
    // Balance: the far side is turned down, the near side stays at unity.
    const float target[2] = {level * std::min(1.0f, 1.0f - voice.pan), level * std::min(1.0f, 1.0f + voice.pan)};
    if (!voice.gains_set) {
        voice.gain[0] = target[0];
        voice.gain[1] = target[1];
        voice.gains_set = true;
    }
    // Gains move linearly across the buffer so that level steps do not click.
    const float start[2] = {voice.gain[0], voice.gain[1]};
    // The gain for frame i is start + slope * (i + 1), which reaches the target exactly on the
    // last frame.
    const float slope[2] = {(target[0] - start[0]) / frames, (target[1] - start[1]) / frames};
    // Source frames per output frame; with freq at half of RATE, step is 0.5 and each source frame
    // spans two output frames.
    const double step = static_cast<double>(voice.freq) / RATE;
    int i = 0;
    // The fast path runs only when a voice is exactly on a frame at a step of 1, where
    // interpolation would give a unchanged.
    if (step == 1.0 && voice.frac == 0.0) {
        // At the output's own rate the resampler only passes frames through:
        // a, b and the frames after them, read a block at a time.
        const int block = 256;
        // f holds a, b and then up to block frames read after them; index holds their frame
        // indices in the same order.
        float f[2 * (block + 2)];
        std::int64_t index[block + 2];
        while (i < frames && voice.have_b) {
            const int n = std::min(block, frames - i);
            f[0] = voice.a[0];
            f[1] = voice.a[1];
            f[2] = voice.b[0];
            f[3] = voice.b[1];
            index[0] = voice.pos_a;
            index[1] = voice.pos_b;
            const int got = voice.source->read_many(f + 4, n, voice.loop, index + 2);
            // Each frame played has one after it, as in the resampler.
            const int played = std::min(n, got + 1);
            for (int k = 0; k < played; ++k, ++i) {
                out[2 * i] += f[2 * k] * (start[0] + slope[0] * (i + 1));
                out[2 * i + 1] += f[2 * k + 1] * (start[1] + slope[1] * (i + 1));
            }
            // The frame after the last one played becomes a, and the one after that, if it was
            // read, becomes b.
            voice.a[0] = f[2 * played];
            voice.a[1] = f[2 * played + 1];
            voice.pos_a = index[played];
            // Without b the fast loop ends and the loop below plays a once and then stops the
            // voice.
            voice.have_b = played <= got;
            if (voice.have_b) {
                voice.b[0] = f[2 * played + 2];
                voice.b[1] = f[2 * played + 3];
                voice.pos_b = index[played + 1];
            }
        }
    }
    // Interpolates linearly from a toward b by frac; past the last frame b counts as silence.
    for (; i < frames; ++i) {
        const float t = static_cast<float>(voice.frac);
        const float b0 = voice.have_b ? voice.b[0] : 0.0f;
        const float b1 = voice.have_b ? voice.b[1] : 0.0f;
        out[2 * i] += (voice.a[0] + (b0 - voice.a[0]) * t) * (start[0] + slope[0] * (i + 1));
        out[2 * i + 1] += (voice.a[1] + (b1 - voice.a[1]) * t) * (start[1] + slope[1] * (i + 1));
        voice.frac += step;
        // Each whole step moves on one source frame; without b the voice stops once its last frame
        // has been played.
        while (voice.frac >= 1.0) {
            voice.frac -= 1.0;
            if (!voice.have_b) {
                voice.state = MIXER_STOPPED;
                break;
            }
            voice.a[0] = voice.b[0];
            voice.a[1] = voice.b[1];
            voice.pos_a = voice.pos_b;
            voice.have_b = voice.source->read(voice.b, voice.loop, voice.pos_b);
        }
        if (voice.state != MIXER_PLAYING)
            break;
    }
    // The target becomes the next buffer's starting gain, so the ramp stays continuous even when
    // the voice stopped part way.
    voice.gain[0] = target[0];
    voice.gain[1] = target[1];
}

// Clears out and adds every playing voice into it; voices in other states add nothing. If mixing
// throws, the whole buffer is silenced so that neither a partly mixed buffer nor the exception
// leaves this noexcept call.
void Mixer::render(float* out, int frames) noexcept
{
    if (!out || frames <= 0)
        return;
    std::fill(out, out + 2 * static_cast<std::size_t>(frames), 0.0f);
    try {
        for (auto& entry : m_voices)
            if (entry.second->state == MIXER_PLAYING)
                mix_voice(*entry.second, out, frames);
    } catch (...) {
        std::fill(out, out + 2 * static_cast<std::size_t>(frames), 0.0f);
    }
}

} // namespace vek
