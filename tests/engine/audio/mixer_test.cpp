/*
 * Tests of the mixer on its own, with no service, driven by render() on the test's thread. Sounds
 * are built in memory as wave or Ogg bytes and loaded as samples or opened as streams through
 * MemoryFile's file procedures. The tests cover pan, resampling and loops, gain ramps, voice
 * takeover, last_error after each call, exact pass-through, Ogg decoding, rejection of damaged
 * data, device lifetimes and the SDL device.
 */
#include "audio/mixer.h"
#include "audio/mixer_sdl.h"
#include "audio/pcm.h"

#include "base/platform_sdl.h"

#include "testsounds.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace vek {
namespace {

using testsounds::encode_ogg;
using testsounds::encode_wav;

std::vector<float> render(Mixer& mixer, int frames)
{
    // Filled with -9 first, so any frame that render leaves unwritten fails the comparisons.
    std::vector<float> out(static_cast<std::size_t>(frames) * 2, -9.0f);
    mixer.render(out.data(), frames);
    return out;
}

MixerHandle mixer_load(Mixer& mixer, const std::string& file, int max_voices = Mixer::MAX_SAMPLE_VOICES)
{
    const MixerHandle sample = mixer.sample_load(file.data(), file.size(), max_voices);
    EXPECT_NE(sample, 0u) << "error " << mixer.last_error();
    return sample;
}

MixerHandle play(Mixer& mixer, MixerHandle sample, bool loop = false)
{
    const MixerHandle channel = mixer.sample_get_channel(sample);
    EXPECT_NE(channel, 0u);
    EXPECT_TRUE(mixer.channel_set_loop(channel, loop));
    EXPECT_TRUE(mixer.channel_play(channel, true));
    return channel;
}

// Interleaved stereo: the even indices are the left channel.
std::vector<float> left(const std::vector<float>& stereo)
{
    std::vector<float> out;
    for (std::size_t i = 0; i < stereo.size(); i += 2)
        out.push_back(stereo[i]);
    return out;
}

// The source is a constant 0.5. The near side stays at 0.5 and the far side is scaled by 1-|pan|,
// so pan -0.5 gives a right side of 0.5×0.5 = 0.25. A pan of 3 behaves like 1.
TEST(Mixer, BalancePanKeepsTheNearSideAtUnity)
{
    struct Case {
        float pan, left, right;
    };
    const Case cases[] = {
        {-1.0f, 0.5f, 0.0f}, {-0.5f, 0.5f, 0.25f}, {0.0f, 0.5f, 0.5f}, {0.5f, 0.25f, 0.5f}, {1.0f, 0.0f, 0.5f},
        {3.0f, 0.0f, 0.5f},
    };
    for (const Case& c : cases) {
        Mixer mixer;
        const MixerHandle sample = mixer_load(mixer, encode_wav(std::vector<float>(64, 0.5f), 1, 44100));
        const MixerHandle channel = mixer.sample_get_channel(sample);
        ASSERT_TRUE(mixer.channel_set_attribute(channel, MIXER_ATTRIB_PAN, c.pan));
        ASSERT_TRUE(mixer.channel_play(channel, true));
        const auto out = render(mixer, 16);
        for (int i = 0; i < 16; ++i) {
            EXPECT_FLOAT_EQ(out[2 * i], c.left) << "pan " << c.pan;
            EXPECT_FLOAT_EQ(out[2 * i + 1], c.right) << "pan " << c.pan;
        }
    }
}

// At 22050 Hz each output frame moves half a source frame, so values fall between neighbours: 0,
// 0.125, 0.25 and so on. Past the last frame the mix runs to 0, giving 0.375, and then silence.
// With pitch 1.5 in a loop the positions are 0, 1.5, 3, 4.5→0.5, 6→2, 7.5→3.5, 9→1. For example,
// 3.5 lies halfway from 0.75 to the wrapped 0, giving 0.375.
TEST(Mixer, ResamplesLinearlyAndLoopsAcrossTheLoopPoint)
{
    const std::vector<float> ramp = {0.0f, 0.25f, 0.5f, 0.75f};
    struct Case {
        const char* name;
        int rate;
        float pitch;  // 0: the source's own rate
        bool loop;
        std::vector<float> expected;
    };
    const Case cases[] = {
        {"22050 Hz source", 22050, 0.0f, false, {0.0f, 0.125f, 0.25f, 0.375f, 0.5f, 0.625f, 0.75f, 0.375f, 0.0f, 0.0f}},
        {"pitch 2", 44100, 2.0f, false, {0.0f, 0.5f, 0.0f, 0.0f}},
        {"gapless loop", 44100, 0.0f, true, {0.0f, 0.25f, 0.5f, 0.75f, 0.0f, 0.25f, 0.5f, 0.75f, 0.0f}},
        {"loop at half rate", 22050, 0.0f, true,
         {0.0f, 0.125f, 0.25f, 0.375f, 0.5f, 0.625f, 0.75f, 0.375f, 0.0f, 0.125f, 0.25f}},
        {"pitch 1.5 in a loop", 44100, 1.5f, true, {0.0f, 0.375f, 0.75f, 0.125f, 0.5f, 0.375f, 0.25f}},
    };
    for (const Case& c : cases) {
        Mixer mixer;
        const MixerHandle sample = mixer_load(mixer, encode_wav(ramp, 1, c.rate));
        const MixerHandle channel = mixer.sample_get_channel(sample);
        ASSERT_TRUE(mixer.channel_set_loop(channel, c.loop));
        if (c.pitch != 0.0f) {
            ASSERT_TRUE(mixer.channel_set_attribute(channel, MIXER_ATTRIB_FREQ, c.pitch * c.rate));
        }
        ASSERT_TRUE(mixer.channel_play(channel, true));
        const auto out = left(render(mixer, static_cast<int>(c.expected.size())));
        for (std::size_t i = 0; i < c.expected.size(); ++i)
            EXPECT_FLOAT_EQ(out[i], c.expected[i]) << c.name << ", frame " << i;
        EXPECT_EQ(mixer.channel_state(channel), c.loop ? MIXER_PLAYING : MIXER_STOPPED) << c.name;
    }
}

// A volume change ramps across the next buffer. Frame i of 8 gets 0.5×(1-(i+1)/8), reaching 0 on
// the last frame. A sample global volume of 5000 is half of 10000, ramped over 4 frames down to
// 0.25. The stream global volume set to 0 does not touch this sample.
TEST(Mixer, RampsGainChangesAcrossOneBuffer)
{
    Mixer mixer;
    const MixerHandle sample = mixer_load(mixer, encode_wav(std::vector<float>(64, 0.5f), 1, 44100));
    const MixerHandle channel = play(mixer, sample, true);
    render(mixer, 8);
    ASSERT_TRUE(mixer.channel_set_attribute(channel, MIXER_ATTRIB_VOL, 0.0f));
    auto out = left(render(mixer, 8));
    for (int i = 0; i < 8; ++i)
        EXPECT_FLOAT_EQ(out[i], 0.5f * (1.0f - (i + 1) / 8.0f)) << "frame " << i;
    // The global volume of samples ramps the same way; streams keep theirs.
    ASSERT_TRUE(mixer.channel_set_attribute(channel, MIXER_ATTRIB_VOL, 1.0f));
    render(mixer, 8);
    ASSERT_TRUE(mixer.set_config(MIXER_CONFIG_GVOL_STREAM, 0));
    ASSERT_TRUE(mixer.set_config(MIXER_CONFIG_GVOL_SAMPLE, 5000));
    out = left(render(mixer, 4));
    for (int i = 0; i < 4; ++i)
        EXPECT_FLOAT_EQ(out[i], 0.5f * (1.0f - 0.5f * (i + 1) / 4.0f)) << "frame " << i;
    EXPECT_FALSE(mixer.set_config(MIXER_CONFIG_GVOL_SAMPLE, 10001));
    EXPECT_EQ(mixer.last_error(), MIXER_ERROR_ILLPARAM);
}

// With four voices looping at 10, 40, 20 and 30, a fifth takes over the one furthest along, at 40.
// The old handle then fails with MIXER_ERROR_HANDLE rather than naming the new voice. Once a voice
// is stopped, the sixth takes its place with a larger handle. Freeing the sample stops its
// channels and refuses new ones.
TEST(Mixer, AFifthVoiceTakesOverTheFurthestAndItsHandleGoesStale)
{
    Mixer mixer;
    const MixerHandle sample = mixer_load(mixer, encode_wav(std::vector<float>(1000, 0.25f), 1, 44100));
    std::vector<MixerHandle> channels;
    const int positions[] = {10, 40, 20, 30};
    for (int p : positions) {
        channels.push_back(play(mixer, sample, true));
        ASSERT_TRUE(mixer.channel_set_position(channels.back(), p));
    }
    const MixerHandle fifth = play(mixer, sample);
    for (MixerHandle c : channels)
        EXPECT_NE(fifth, c);
    // The voice at 40 is gone: its handle fails and never names the new one.
    EXPECT_EQ(mixer.channel_state(channels[1]), MIXER_STOPPED);
    EXPECT_EQ(mixer.last_error(), MIXER_ERROR_HANDLE);
    EXPECT_FALSE(mixer.channel_set_attribute(channels[1], MIXER_ATTRIB_VOL, 0.0f));
    EXPECT_FALSE(mixer.channel_stop(channels[1]));
    EXPECT_EQ(mixer.channel_state(fifth), MIXER_PLAYING);
    for (int i : {0, 2, 3}) {
        EXPECT_EQ(mixer.channel_state(channels[i]), MIXER_PLAYING);
        EXPECT_EQ(mixer.channel_position(channels[i]), positions[i]);
    }
    // A voice that ended makes room without a take-over.
    ASSERT_TRUE(mixer.channel_stop(channels[0]));
    const MixerHandle sixth = play(mixer, sample);
    EXPECT_EQ(mixer.channel_state(channels[2]), MIXER_PLAYING);
    EXPECT_EQ(mixer.channel_state(channels[3]), MIXER_PLAYING);
    EXPECT_EQ(mixer.channel_state(fifth), MIXER_PLAYING);
    EXPECT_GT(sixth, fifth);
    // Freed samples leave no live channel behind.
    ASSERT_TRUE(mixer.sample_free(sample));
    EXPECT_EQ(mixer.channel_state(sixth), MIXER_STOPPED);
    EXPECT_EQ(mixer.last_error(), MIXER_ERROR_HANDLE);
    EXPECT_EQ(mixer.sample_get_channel(sample), 0u);
}

// Success resets the last error to MIXER_OK too. Pausing a channel that is not playing gives
// NOTAVAIL, and a position past the 8 frames gives POSITION. Converting 44100 frames of this 44100
// Hz sample gives 1.0 s, and a negative time gives -1.
TEST(Mixer, EveryCallSetsTheLastError)
{
    Mixer mixer;
    const MixerHandle sample = mixer_load(mixer, encode_wav(std::vector<float>(8, 0.25f), 1, 44100));
    EXPECT_FALSE(mixer.channel_play(12345, true));
    EXPECT_EQ(mixer.last_error(), MIXER_ERROR_HANDLE);
    const MixerHandle channel = mixer.sample_get_channel(sample);
    EXPECT_EQ(mixer.last_error(), MIXER_OK);
    EXPECT_FALSE(mixer.channel_pause(channel));
    EXPECT_EQ(mixer.last_error(), MIXER_ERROR_NOTAVAIL);
    EXPECT_TRUE(mixer.channel_play(channel, true));
    EXPECT_EQ(mixer.last_error(), MIXER_OK);
    EXPECT_TRUE(mixer.channel_pause(channel));
    EXPECT_EQ(mixer.channel_state(channel), MIXER_PAUSED);
    EXPECT_FALSE(mixer.channel_set_position(channel, 9));
    EXPECT_EQ(mixer.last_error(), MIXER_ERROR_POSITION);
    EXPECT_EQ(mixer.channel_length(channel), 8);
    EXPECT_DOUBLE_EQ(mixer.frames_to_seconds(channel, 44100), 1.0);
    EXPECT_EQ(mixer.seconds_to_frames(channel, 0.5), 22050);
    EXPECT_EQ(mixer.seconds_to_frames(channel, -1.0), -1);
}

// A memory file read through the mixer's file procedures.
struct MemoryFile {
    std::string bytes;
    std::size_t pos = 0;
    int reads = 0;

    static MixerFileProcs procs()
    {
        return {[](void*) {},
                [](void* u) -> std::uint64_t { return static_cast<MemoryFile*>(u)->bytes.size(); },
                [](void* dest, int length, void* u) {
                    auto& f = *static_cast<MemoryFile*>(u);
                    ++f.reads;
                    // Clamped to what remains, so a read at the end returns 0.
                    const std::size_t n = std::min(static_cast<std::size_t>(length), f.bytes.size() - f.pos);
                    std::memcpy(dest, f.bytes.data() + f.pos, n);
                    f.pos += n;
                    return static_cast<int>(n);
                },
                [](std::uint64_t offset, void* u) {
                    auto& f = *static_cast<MemoryFile*>(u);
                    if (offset > f.bytes.size())
                        return false;
                    f.pos = static_cast<std::size_t>(offset);
                    return true;
                }};
    }
};

// Each value is (i%500-250)/32768, exact in 16-bit wave data, so the sample cases compare exactly.
// The stream cases compare against decode_pcm of the same Ogg bytes. Buffer sizes do not divide
// the lengths, so buffers cross the end. Once through, a 300-frame buffer at 900 holds 100 frames
// and then 200 zeros. In a loop, frame i must equal frames[i % length].
TEST(Mixer, PassesFramesThroughAtItsOwnRateAcrossBuffersLoopsAndTheEnd)
{
    // Each frame a multiple of 1/32768, so the wave file keeps it exactly.
    std::vector<float> source;
    for (int i = 0; i < 1000; ++i)
        source.push_back(static_cast<float>(i % 500 - 250) / 32768.0f);
    const std::string ogg = encode_ogg(testsounds::sine(3000, 1, 44100, 500.0f), 1, 44100);
    Pcm decoded;
    ASSERT_EQ(decode_pcm(ogg.data(), ogg.size(), decoded), MIXER_OK);
    struct Case {
        const char* name;
        bool stream, loop;
        int buffer, total;
    };
    const Case cases[] = {
        {"sample, once, buffers across the end", false, false, 300, 1500},
        {"sample, looped", false, true, 700, 3100},
        {"sample, looped, one frame per buffer", false, true, 1, 1200},
        {"stream, once", true, false, 1024, 4096},
        {"stream, looped", true, true, 333, 7000},
    };
    for (const Case& c : cases) {
        Mixer mixer;
        MemoryFile file{ogg};
        const std::vector<float>& frames = c.stream ? decoded.samples : source;
        const MixerHandle channel = c.stream ? mixer.stream_create(MemoryFile::procs(), &file)
                                             : mixer.sample_get_channel(mixer_load(mixer, encode_wav(source, 1, 44100)));
        ASSERT_NE(channel, 0u) << c.name;
        ASSERT_TRUE(mixer.channel_set_loop(channel, c.loop));
        ASSERT_TRUE(mixer.channel_play(channel, true));
        std::vector<float> played;
        for (int done = 0; done < c.total; done += c.buffer) {
            const auto out = left(render(mixer, c.buffer));
            played.insert(played.end(), out.begin(), out.end());
        }
        const std::size_t length = frames.size();
        for (std::size_t i = 0; i < played.size(); ++i) {
            const float expected = c.loop || i < length ? frames[i % length] : 0.0f;
            ASSERT_FLOAT_EQ(played[i], expected) << c.name << ", frame " << i;
        }
        EXPECT_EQ(mixer.channel_state(channel), c.loop ? MIXER_PLAYING : MIXER_STOPPED) << c.name;
    }
}

// Each sound is a quarter second long. The decoded rate, channel count and frame count must match
// the encoder's, and so must the stream's length.
TEST(Mixer, DecodesOggWholeAndAsAStream)
{
    struct Case {
        const char* name;
        int channels, rate;
    };
    const Case cases[] = {{"mono 44100", 1, 44100}, {"stereo 22050", 2, 22050}};
    for (const Case& c : cases) {
        const int frames = c.rate / 4;
        const std::string ogg = encode_ogg(testsounds::sine(frames, c.channels, c.rate, 440.0f), c.channels, c.rate);
        Pcm pcm;
        ASSERT_EQ(decode_pcm(ogg.data(), ogg.size(), pcm), MIXER_OK) << c.name;
        EXPECT_EQ(pcm.rate, c.rate) << c.name;
        EXPECT_EQ(pcm.channels, c.channels) << c.name;
        EXPECT_EQ(pcm.frames(), frames) << c.name;

        Mixer mixer;
        MemoryFile file{ogg};
        const MixerHandle stream = mixer.stream_create(MemoryFile::procs(), &file);
        ASSERT_NE(stream, 0u) << c.name << ": error " << mixer.last_error();
        EXPECT_EQ(mixer.channel_length(stream), frames) << c.name;
        ASSERT_TRUE(mixer.channel_set_loop(stream, true));
        ASSERT_TRUE(mixer.channel_play(stream, true));
        // Looping a stream plays on past its end.
        render(mixer, 2 * 44100 / 4 * 44100 / c.rate + 100);
        EXPECT_EQ(mixer.channel_state(stream), MIXER_PLAYING) << c.name;
        const int reads = file.reads;
        ASSERT_TRUE(mixer.channel_set_position(stream, frames / 2));
        EXPECT_EQ(mixer.channel_position(stream), frames / 2) << c.name;
        // Seeking must read the file again, so the read count grows.
        EXPECT_GT(file.reads, reads) << c.name;
        ASSERT_TRUE(mixer.stream_free(stream));
        EXPECT_FALSE(mixer.stream_free(stream));
    }
}

// The second "OggS" found after offset 4 begins the third page, where the audio starts. Lying past
// 1000 bytes, it makes a cut at 1000 fall inside the setup header. Every damaged form must be
// refused by both the sample loader and the stream opener, each leaving a nonzero last error.
TEST(Mixer, RejectsDamagedAndForeignDataCleanly)
{
    const std::string ogg = encode_ogg(testsounds::sine(44100, 1, 44100, 300.0f), 1, 44100);
    // The headers take the first two pages, the audio starts on the third.
    const std::size_t audio = ogg.find("OggS", ogg.find("OggS", 4) + 4);
    ASSERT_NE(audio, std::string::npos);
    ASSERT_GT(audio, 1000u);
    const std::string wav = encode_wav(testsounds::sine(400, 2, 44100, 300.0f), 2, 44100);
    struct Case {
        const char* name;
        std::string bytes;
    };
    const Case cases[] = {
        {"empty", ""},
        {"Ogg magic only", "OggS"},
        {"Ogg cut in the headers", ogg.substr(0, 60)},
        {"Ogg cut in the setup header", ogg.substr(0, 1000)},
        {"Ogg headers without audio", ogg.substr(0, audio)},
        {"wave header only", wav.substr(0, 12)},
        {"wave cut in the format chunk", wav.substr(0, 30)},
        {"RIFF not WAVE", "RIFF\x10\0\0\0AVI LIST"},
        // A size past the end would have the decoder reserve gigabytes.
        {"wave data chunk larger than the file", wav.substr(0, 40) + "\x20\x03\x00\xf0" + wav.substr(44)},
        {"wave cut in the samples", wav.substr(0, wav.size() - 2)},
        {"unknown magic", "ID3\x03 something"},
    };
    for (const Case& c : cases) {
        Mixer mixer;
        EXPECT_EQ(mixer.sample_load(c.bytes.data(), c.bytes.size(), 4), 0u) << c.name;
        EXPECT_NE(mixer.last_error(), MIXER_OK) << c.name;
        MemoryFile file{c.bytes};
        EXPECT_EQ(mixer.stream_create(MemoryFile::procs(), &file), 0u) << c.name;
        EXPECT_NE(mixer.last_error(), MIXER_OK) << c.name;
    }
    // Cut inside the audio data, the decodable part remains.
    for (std::size_t cut : {ogg.size() / 2, ogg.size() - 1}) {
        Mixer mixer;
        const MixerHandle sample = mixer.sample_load(ogg.data(), cut, 4);
        if (sample != 0) {
            const MixerHandle channel = play(mixer, sample);
            render(mixer, 10000);
            EXPECT_LT(mixer.channel_length(channel), 44100);
        } else {
            EXPECT_NE(mixer.last_error(), MIXER_OK);
        }
    }
}

// Counts what the mixer asks of it; it may go before or after the mixer.
struct TallyDevice : MixerDevice {
    explicit TallyDevice(Mixer& owner) : mixer(owner) {}
    bool open() override
    {
        mixer.set_output(this);
        return true;
    }
    void close() override
    {
        mixer.set_output(nullptr);
        ++closes;
    }
    void lock() override { ++locks; }
    void unlock() override {}

    Mixer& mixer;
    int locks = 0;
    int closes = 0;
};

// In the first loop the device dies while the mixer lives. stop() takes the lock once, and later
// plays and the mixer's own end must not touch the dead device. In the last block the mixer goes
// first, closing its opened device exactly once.
TEST(Mixer, WhicheverOfMixerAndDeviceGoesFirstTheOtherForgetsIt)
{
    const std::string wav = encode_wav(testsounds::sine(100, 1, 44100, 440.0f), 1, 44100);
    // Opened as the device, or set as the output by hand: once it is gone
    // the mixer's guard and its end no longer reach it.
    for (const bool opened : {true, false}) {
        auto mixer = std::make_unique<Mixer>();
        {
            TallyDevice device(*mixer);
            if (opened)
                ASSERT_TRUE(mixer->open(&device));
            else
                mixer->set_output(&device);
            mixer->stop();
            EXPECT_EQ(device.locks, 1) << opened;
        }
        play(*mixer, mixer_load(*mixer, wav));
        EXPECT_EQ(mixer->channel_state(1), MIXER_STOPPED);
        mixer.reset();
    }
    // The mixer going first closes its device once and leaves it unlinked.
    auto mixer = std::make_unique<Mixer>();
    TallyDevice device(*mixer);
    ASSERT_TRUE(mixer->open(&device));
    mixer.reset();
    EXPECT_EQ(device.closes, 1);
}

// SDL's dummy driver needs no hardware. Quitting SDL closes the device, and the mixer keeps
// working without it. The same device can then open again.
TEST(Mixer, TheSoundDeviceClosesWhenSdlStopsAndOpensAgain)
{
    ASSERT_EQ(setenv("SDL_AUDIODRIVER", "dummy", 1), 0);
    Mixer mixer;
    SdlAudioDevice device(mixer);
    ASSERT_TRUE(device.open());
    api::quit_sdl();
    EXPECT_FALSE(device.is_open());
    // The mixer plays on unguarded, on the caller's thread.
    const std::string wav = encode_wav(testsounds::sine(100, 1, 44100, 440.0f), 1, 44100);
    play(mixer, mixer_load(mixer, wav));
    EXPECT_TRUE(device.open());
    EXPECT_TRUE(device.is_open());
    device.close();
}

// 300 restarts, each with a new position ((i*977)%40000) and a pan cycling through -1, 0 and 1,
// while SDL's thread renders the same stream.
TEST(Mixer, StreamRestartedOftenWhileTheDevicePlaysIt)
{
    // SDL's silent driver still runs the callback on its own thread; set
    // here because the test runner's environment keeps only the video one.
    ASSERT_EQ(setenv("SDL_AUDIODRIVER", "dummy", 1), 0);
    Mixer mixer;
    SdlAudioDevice device(mixer);
    ASSERT_TRUE(device.open());
    MemoryFile file{encode_ogg(testsounds::sine(44100, 2, 44100, 220.0f), 2, 44100)};
    const MixerHandle stream = mixer.stream_create(MemoryFile::procs(), &file);
    ASSERT_NE(stream, 0u);
    ASSERT_TRUE(mixer.channel_set_loop(stream, true));
    for (int i = 0; i < 300; ++i) {
        ASSERT_TRUE(mixer.channel_play(stream, true));
        ASSERT_TRUE(mixer.channel_set_position(stream, (i * 977) % 40000));
        ASSERT_TRUE(mixer.channel_set_attribute(stream, MIXER_ATTRIB_PAN, (i % 3) - 1.0f));
        EXPECT_EQ(mixer.channel_state(stream), MIXER_PLAYING);
    }
    ASSERT_TRUE(mixer.stream_free(stream));
    device.close();
}

} // namespace
} // namespace vek
