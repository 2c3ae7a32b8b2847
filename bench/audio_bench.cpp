// The mixer's render pass against a plain summing loop, and Ogg Vorbis
// decoding through the stream path against libvorbisfile alone.
#include "audio/mixer.h"

#include "tests/engine/audio/testsounds.h"

#include <benchmark/benchmark.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace vek {
namespace {

// Each render writes two floats per frame, so every output buffer holds 2 * k_frames = 2048
// floats.
const int k_frames = 1024;
const int k_voices = 32;

// 32 looping voices of a 22050 Hz sample at differing pitches and pans: every
// voice goes through the resampler.
void BM_RenderResampledVoices(benchmark::State& state)
{
    Mixer mixer;
    const std::string wav = testsounds::encode_wav(testsounds::sine(22050, 1, 22050, 440.0f), 1, 22050);
    const MixerHandle sample = mixer.sample_load(wav.data(), wav.size(), k_voices);
    for (int i = 0; i < k_voices; ++i) {
        const MixerHandle channel = mixer.sample_get_channel(sample);
        mixer.channel_set_loop(channel, true);
        // Voice 0 plays at 0.5 * 22050 = 11025 Hz and voice 31 at 2.4375 * 22050 ≈ 53747 Hz.
        mixer.channel_set_attribute(channel, MIXER_ATTRIB_FREQ, 22050.0f * (0.5f + i / 16.0f));
        // i % 5 - 2 runs from -2 to 2, giving pans of -1, -0.5, 0, 0.5 and 1.
        mixer.channel_set_attribute(channel, MIXER_ATTRIB_PAN, (i % 5 - 2) * 0.5f);
        mixer.channel_play(channel, true);
    }
    std::vector<float> out(2 * k_frames);
    float volume = 0.5f;
    for (auto _ : state) {
        // A volume step every buffer keeps the gain ramps busy.
        volume = 1.5f - volume;
        // volume flips between 1.0 and 0.5, so the config value alternates between 10000 and 5000.
        mixer.set_config(MIXER_CONFIG_GVOL_SAMPLE, static_cast<int>(volume * 10000.0f));
        mixer.render(out.data(), k_frames);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_RenderResampledVoices);

// What the same pass costs at the least: 32 stereo buffers summed.
void BM_PlainSum(benchmark::State& state)
{
    std::vector<std::vector<float>> voices(k_voices, std::vector<float>(2 * k_frames, 0.25f));
    std::vector<float> out(2 * k_frames);
    for (auto _ : state) {
        // Cleared each iteration because the loop below only adds into it.
        std::fill(out.begin(), out.end(), 0.0f);
        for (const auto& voice : voices)
            for (int i = 0; i < 2 * k_frames; ++i)
                out[i] += voice[i];
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_PlainSum);

// A read cursor over a string it does not own; the read and seek callbacks never move pos past the
// string's size.
struct Memory {
    const std::string* bytes;
    std::size_t pos = 0;
};

const std::string& music()
{
    // Encoded once on first use, so both decode benchmarks read the same 5 * 44100 stereo frames.
    static const std::string ogg = testsounds::encode_ogg(testsounds::sine(5 * 44100, 2, 44100, 330.0f), 2, 44100);
    return ogg;
}

void BM_DecodeThroughStream(benchmark::State& state)
{
    const MixerFileProcs procs{
        [](void*) {},
        [](void* u) -> std::uint64_t { return static_cast<Memory*>(u)->bytes->size(); },
        [](void* dest, int length, void* u) {
            auto& m = *static_cast<Memory*>(u);
            // Clamped to the bytes left, so a read at the end returns 0.
            const std::size_t n = std::min(static_cast<std::size_t>(length), m.bytes->size() - m.pos);
            std::memcpy(dest, m.bytes->data() + m.pos, n);
            m.pos += n;
            return static_cast<int>(n);
        },
        [](std::uint64_t offset, void* u) {
            auto& m = *static_cast<Memory*>(u);
            // Seeking to exactly the size is allowed; past it fails and leaves pos unchanged.
            if (offset > m.bytes->size())
                return false;
            m.pos = static_cast<std::size_t>(offset);
            return true;
        }};
    // Declared before the mixer, so the cursor outlives the stream that reads it.
    Memory memory{&music()};
    Mixer mixer;
    const MixerHandle stream = mixer.stream_create(procs, &memory);
    std::vector<float> out(2 * k_frames);
    for (auto _ : state) {
        // One iteration plays the stream and renders buffers until it is no longer MIXER_PLAYING.
        mixer.channel_play(stream, true);
        while (mixer.channel_state(stream) == MIXER_PLAYING)
            mixer.render(out.data(), k_frames);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_DecodeThroughStream)->Unit(benchmark::kMillisecond);

size_t memory_read(void* ptr, size_t size, size_t count, void* source)
{
    auto& m = *static_cast<Memory*>(source);
    // Clamped to the bytes left; returns whole items, so a partial trailing item is not counted.
    const std::size_t n = std::min(size * count, m.bytes->size() - m.pos);
    std::memcpy(ptr, m.bytes->data() + m.pos, n);
    m.pos += n;
    return n / size;
}

void BM_DecodeVorbisfileAlone(benchmark::State& state)
{
    for (auto _ : state) {
        // A fresh cursor each iteration, so each decode starts from the first byte.
        Memory memory{&music()};
        OggVorbis_File vf;
        // With no seek callback, vorbisfile opens the data as unseekable.
        const ov_callbacks callbacks{memory_read, nullptr, nullptr, nullptr};
        ov_open_callbacks(&memory, &vf, nullptr, 0, callbacks);
        float** pcm;
        int section;
        float sum = 0.0f;
        long got;
        // Stops at 0 (end of stream) or a negative error code.
        while ((got = ov_read_float(&vf, &pcm, 1024, &section)) > 0)
            sum += pcm[0][got - 1];
        benchmark::DoNotOptimize(sum);
        ov_clear(&vf);
    }
}
BENCHMARK(BM_DecodeVorbisfileAlone)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace vek
