// Sound files: a flat sample decoded whole (Ogg Vorbis or wave data) and
// the same bytes played as a looping stream through the file procedures.
//
// Checks beside the sanitizers: a decoded sample has frames, one or two
// channels and a rate; a sample that loads starts; whatever loads renders.
#include "fuzz.h"

#include "audio/mixer.h"
#include "audio/pcm.h"

#include "tests/engine/audio/testsounds.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace vek {
namespace fuzz {

namespace {

struct Bytes {
    const std::uint8_t* data;
    std::size_t size;
    std::size_t pos;
};

MixerFileProcs procs()
{
    return {[](void*) {},
            [](void* u) -> std::uint64_t { return static_cast<Bytes*>(u)->size; },
            [](void* dest, int length, void* u) {
                auto& b = *static_cast<Bytes*>(u);
                const std::size_t n = std::min(static_cast<std::size_t>(length), b.size - b.pos);
                if (n > 0)
                    std::memcpy(dest, b.data + b.pos, n);
                b.pos += n;
                return static_cast<int>(n);
            },
            [](std::uint64_t offset, void* u) {
                auto& b = *static_cast<Bytes*>(u);
                if (offset > b.size)
                    return false;
                b.pos = static_cast<std::size_t>(offset);
                return true;
            }};
}

// A stream may still fail to start: its audio is decoded only now.
void play_and_render(Mixer& mixer, MixerHandle channel, bool must_start)
{
    VEK_FUZZ_CHECK(mixer.channel_set_loop(channel, true));
    const bool started = mixer.channel_play(channel, true);
    VEK_FUZZ_CHECK(started || !must_start);
    std::vector<float> out(2 * 2048);
    for (int i = 0; i < 3; ++i)
        mixer.render(out.data(), 2048);
}

} // namespace

void run(const std::uint8_t* data, std::size_t size)
{
    Pcm pcm;
    if (decode_pcm(data, size, pcm) == MIXER_OK) {
        VEK_FUZZ_CHECK(pcm.frames() > 0);
        VEK_FUZZ_CHECK(pcm.channels == 1 || pcm.channels == 2);
        VEK_FUZZ_CHECK(pcm.rate > 0);
        VEK_FUZZ_CHECK(pcm.samples.size() % static_cast<std::size_t>(pcm.channels) == 0);
    }

    Mixer mixer;
    const MixerHandle sample = mixer.sample_load(data, size, 4);
    if (sample != 0) {
        const MixerHandle channel = mixer.sample_get_channel(sample);
        VEK_FUZZ_CHECK(channel != 0);
        play_and_render(mixer, channel, true);
    }
    Bytes file{data, size, 0};
    const MixerHandle stream = mixer.stream_create(procs(), &file);
    if (stream != 0) {
        play_and_render(mixer, stream, false);
        VEK_FUZZ_CHECK(mixer.stream_free(stream));
    }
}

void write_seeds(Seeds& seeds)
{
    using namespace testsounds;
    seeds.add("ogg_mono_44100", encode_ogg(sine(4000, 1, 44100, 440.0f), 1, 44100));
    seeds.add("ogg_stereo_22050", encode_ogg(sine(3000, 2, 22050, 300.0f), 2, 22050));
    seeds.add("ogg_mono_8000_low_quality", encode_ogg(sine(800, 1, 8000, 100.0f), 1, 8000, -0.1f));
    seeds.add("wav_mono_44100", encode_wav(sine(300, 1, 44100, 440.0f), 1, 44100));
    seeds.add("wav_stereo_11025", encode_wav(sine(200, 2, 11025, 440.0f), 2, 11025));
    seeds.add("wav_one_frame", encode_wav({0.25f}, 1, 44100));
}

} // namespace fuzz
} // namespace vek
