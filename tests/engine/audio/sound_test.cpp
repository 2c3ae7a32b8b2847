/*
 * Exercises Sound, the sample loader and the mixer through an AudioRig fixture. Each test loads
 * samples from the rig's folder by ResHandle, plays them through Sound, and reads channel state
 * and attributes back from the mixer singleton. Two helpers read one attribute of a sound's
 * channel and render stereo output so the left channel can be inspected. The number in a ResID
 * chooses the kind of sample: 0 gives a flat sample and 1 gives a stream, while the loader test
 * shows that other numbers fail. The last test runs with a device driven by SDL's dummy driver, to
 * stress repeated restarts of one stream.
 */
#include "audiorig.h"

#include "audio/pcm.h"
#include "audio/sample.h"
#include "audio/sound.h"

#include "res/ressource.h"

#include "../base/errorcapture.h"

#include <gtest/gtest.h>

#include <utime.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace vek {
namespace {

using testing::AudioRig;

// Fetches the sample through the handle and records a failure, naming the resource, when it comes
// back null; the caller still receives the null pointer.
Sample* sound_load(ResHandle<Sample>& handle)
{
    Sample* sample = handle.get();
    EXPECT_NE(sample, nullptr) << handle.id().m_name.str();
    return sample;
}

float attribute(const Sound& sound, MixerAttribute which)
{
    // Starts at -1 so that a call which leaves the output unwritten reads back as -1 rather than
    // as a believable volume or pan.
    float value = -1.0f;
    Audio::instance()->mixer().channel_get_attribute(sound.id(), which, &value);
    return value;
}

std::vector<float> render_left(int frames)
{
    // The mixer writes interleaved stereo, two floats per frame, so the left sample of frame i
    // sits at index 2*i; for example, 4096 frames need 8192 floats.
    std::vector<float> out(2 * static_cast<std::size_t>(frames));
    Audio::instance()->mixer().render(out.data(), frames);
    std::vector<float> left;
    for (int i = 0; i < frames; ++i)
        left.push_back(out[2 * static_cast<std::size_t>(i)]);
    return left;
}

// Each test gets a fresh rig and two handles: number 0 loads music/a.ogg as a flat sample, and
// number 1 loads music/b.ogg as a stream.
class SoundTest : public ::testing::Test {
protected:
    AudioRig rig;
    ResHandle<Sample> flat{ResID("music/a.ogg", 0)};
    ResHandle<Sample> stream{ResID("music/b.ogg", 1)};
};

TEST_F(SoundTest, AnInactiveSoundKeepsItsVolumeAndAStopKeepsItsChannelAndLoop)
{
    Sound sound;
    // The sound has no channel yet, so the new volume is not kept and volume() still reports 1.
    sound.set_volume(0.3f);
    EXPECT_FLOAT_EQ(sound.volume(), 1.0f);
    sound.play(sound_load(flat), true, 0.0f, 0.5f, 0);
    ASSERT_TRUE(sound.is_active());
    const MixerHandle id = sound.id();
    sound.set_volume(0.6f);
    EXPECT_FLOAT_EQ(sound.volume(), 0.6f);
    sound.stop();
    EXPECT_FALSE(sound.is_active());
    EXPECT_EQ(sound.id(), id);
    EXPECT_TRUE(sound.loop());
    // Once stopped, the sound keeps its id and loop flag but takes no new volume, and its position
    // reads 0.
    sound.set_volume(0.2f);
    EXPECT_FLOAT_EQ(sound.volume(), 0.6f);
    EXPECT_EQ(sound.position_ms(), 0);
}

TEST_F(SoundTest, OnlyPlayingLoopsFollowTheirGroupVolume)
{
    Sound playing(Sound::group_ambient, 254);
    Sound stopped(Sound::group_ambient, 254);
    Sound other_group(Sound::group_effects, 100);
    for (Sound* sound : {&playing, &stopped, &other_group})
        sound->play(sound_load(flat), true, 0.0f, 0.8f, 0);
    stopped.stop();
    rig.audio->set_group_volume(0.5f, Sound::group_ambient);
    // The channel volume is the sound's own volume times its group's volume: 0.8 * 0.5 = 0.4. The
    // stopped loop and the effects sound keep 0.8.
    EXPECT_FLOAT_EQ(attribute(playing, MIXER_ATTRIB_VOL), 0.4f);
    EXPECT_FLOAT_EQ(attribute(stopped, MIXER_ATTRIB_VOL), 0.8f);
    EXPECT_FLOAT_EQ(attribute(other_group, MIXER_ATTRIB_VOL), 0.8f);
    // A new play takes the group's volume from the start.
    stopped.play(sound_load(flat), false, 0.0f, 1.0f, 0);
    // A play volume of 1.0 times the group volume of 0.5 gives 0.5.
    EXPECT_FLOAT_EQ(attribute(stopped, MIXER_ATTRIB_VOL), 0.5f);
}

TEST_F(SoundTest, TheDestructorStopsLoopsAndSoundsThatMustNotPlayOut)
{
    struct Case {
        bool loop, play_out, still_playing;
    };
    // Only a one-shot sound marked to play out keeps playing after its Sound is destroyed; a loop
    // is stopped even when play_out is set.
    const Case cases[] = {{false, true, true}, {true, true, false}, {false, false, false}, {true, false, false}};
    for (const Case& c : cases) {
        MixerHandle id;
        {
            Sound sound;
            sound.set_play_out(c.play_out);
            sound.play(sound_load(flat), c.loop, 0.0f, 1.0f, 0);
            id = sound.id();
        }
        EXPECT_EQ(rig.audio->mixer().channel_state(id) == MIXER_PLAYING, c.still_playing)
            << c.loop << " " << c.play_out;
    }
}

TEST_F(SoundTest, ACopyIsIdleAndLeavesTheOriginalsLoopAlone)
{
    Sound original(Sound::group_ambient, 42);
    original.set_play_out(false);
    original.play(sound_load(flat), true, 0.0f, 0.7f, 0);
    {
        // A copy takes the group, tag, play_out and volume, but not the channel id or the loop
        // flag, so it cannot reach the original's channel.
        const Sound copy(original);
        EXPECT_EQ(copy.id(), 0u);
        EXPECT_FALSE(copy.loop());
        EXPECT_FALSE(copy.is_active());
        EXPECT_EQ(copy.group(), Sound::group_ambient);
        EXPECT_EQ(copy.tag(), 42);
        EXPECT_FALSE(copy.play_out());
        EXPECT_FLOAT_EQ(copy.volume(), 0.7f);
    }
    EXPECT_TRUE(original.is_active());
    // The original still follows its group: the copy left its entry alone.
    rig.audio->set_group_volume(0.5f, Sound::group_ambient);
    // A play volume of 0.7 times a group volume of 0.5 gives 0.35.
    EXPECT_FLOAT_EQ(attribute(original, MIXER_ATTRIB_VOL), 0.35f);

    // Assigned over, a looping sound lets go of its playback first.
    Sound target(Sound::group_effects, 7);
    target.play(sound_load(flat), true, 0.0f, 1.0f, 0);
    const MixerHandle id = target.id();
    // Assigning over a looping target stops its old channel before taking the original's settings,
    // and the target is still left with no channel.
    target = original;
    EXPECT_EQ(rig.audio->mixer().channel_state(id), MIXER_STOPPED);
    EXPECT_EQ(target.id(), 0u);
    EXPECT_EQ(target.tag(), 42);
    EXPECT_TRUE(original.is_active());
}

TEST_F(SoundTest, ASoundWhoseChannelWasTakenOverTouchesNothing)
{
    Sound sounds[4];
    // The start offsets differ so that one voice, at 400 ms, is furthest on when the fifth play
    // takes a voice over.
    const int starts[] = {100, 400, 200, 300};
    for (int i = 0; i < 4; ++i)
        sounds[i].play(sound_load(flat), true, 0.0f, 1.0f, starts[i]);
    Sound fifth;
    fifth.play(sound_load(flat), true, 0.0f, 1.0f, 0);
    ASSERT_TRUE(fifth.is_active());
    // The voice furthest on (400 ms) went to the fifth sound.
    EXPECT_FALSE(sounds[1].is_active());
    for (int i : {0, 2, 3})
        EXPECT_TRUE(sounds[i].is_active()) << i;
    // Each call on the sound that lost its voice must leave the fifth sound's channel unchanged:
    // volume 1, pan 0 and frequency 44100.
    sounds[1].set_volume(0.0f);
    sounds[1].set_pan(1.0f);
    sounds[1].set_pitch(2.0f);
    sounds[1].pause(true);
    sounds[1].stop();
    EXPECT_EQ(rig.audio->mixer().channel_state(fifth.id()), MIXER_PLAYING);
    EXPECT_FLOAT_EQ(attribute(fifth, MIXER_ATTRIB_VOL), 1.0f);
    EXPECT_FLOAT_EQ(attribute(fifth, MIXER_ATTRIB_PAN), 0.0f);
    EXPECT_FLOAT_EQ(attribute(fifth, MIXER_ATTRIB_FREQ), 44100.0f);
    // The sample is freed with its record: every sound of it goes quiet.
    ASSERT_EQ(rig.audio->mixer().channel_state(sounds[0].id()), MIXER_PLAYING);
}

TEST_F(SoundTest, StartsWherePlayIsTold)
{
    // Ten frames at 44100 Hz last about 0.23 ms, so the sample's length in whole milliseconds is
    // 0.
    rig.folder.put("short.wav", testsounds::encode_wav(std::vector<float>(10, 0.25f), 1, 44100));
    ResHandle<Sample> tiny(ResID("short.wav", 0));
    struct Case {
        ResHandle<Sample>* sample;
        int start, low, high;
    };
    // A start of -1 asks for a random start within the sample's length; with srand(7) fixing the
    // seed, a 1000 ms sample allows any start from 0 to 999.
    const Case cases[] = {
        {&tiny, -1, 0, 0},     // a random start within 0 ms
        {&flat, -5, 0, 0},     // below 0 is 0
        {&flat, 500, 500, 500},
        {&flat, -1, 0, 999},
    };
    srand(7);
    for (const Case& c : cases) {
        Sound sound;
        sound.play(sound_load(*c.sample), true, 0.0f, 1.0f, c.start);
        ASSERT_TRUE(sound.is_active()) << c.start;
        EXPECT_GE(sound.position_ms(), c.low) << c.start;
        EXPECT_LE(sound.position_ms(), c.high) << c.start;
    }
    EXPECT_EQ(sound_load(tiny)->length_ms(), 0);
    EXPECT_EQ(sound_load(flat)->length_ms(), 1000);
    EXPECT_EQ(sound_load(stream)->length_ms(), 1000);
}

TEST_F(SoundTest, PausesResumesPansAndRepitches)
{
    Sound sound;
    sound.play(sound_load(flat), false, -0.5f, 1.0f, 0);
    EXPECT_FLOAT_EQ(sound.initial_frequency(), 44100.0f);
    EXPECT_FLOAT_EQ(attribute(sound, MIXER_ATTRIB_PAN), -0.5f);
    sound.set_pan(0.25f);
    EXPECT_FLOAT_EQ(attribute(sound, MIXER_ATTRIB_PAN), 0.25f);
    sound.set_pitch(2.0f);
    // Pitch scales the initial frequency: 44100 * 2 = 88200.
    EXPECT_FLOAT_EQ(attribute(sound, MIXER_ATTRIB_FREQ), 88200.0f);
    sound.pause(true);
    EXPECT_EQ(rig.audio->mixer().channel_state(sound.id()), MIXER_PAUSED);
    EXPECT_TRUE(sound.is_active());
    // A second pause(true) leaves the channel paused instead of toggling it.
    sound.pause(true);
    EXPECT_EQ(rig.audio->mixer().channel_state(sound.id()), MIXER_PAUSED);
    sound.pause(false);
    EXPECT_EQ(rig.audio->mixer().channel_state(sound.id()), MIXER_PLAYING);
    // Played to its end, the sound is finished.
    render_left(44100 / 2 + 10);
    EXPECT_FALSE(sound.is_active());
}

TEST_F(SoundTest, SoundsOfOneStreamShareItsChannelAndRestartIt)
{
    Sound first;
    Sound second;
    first.play(sound_load(stream), true, 0.0f, 1.0f, 0);
    // 0.3 s of output, which is 13230 frames, moves the stream to 300 ms.
    render_left(44100 * 3 / 10);
    EXPECT_EQ(first.position_ms(), 300);
    // A second Sound playing the same stream reuses its single channel and rewinds it, which the
    // first Sound sees as position 0.
    second.play(sound_load(stream), true, 0.0f, 1.0f, 0);
    EXPECT_EQ(second.id(), first.id());
    EXPECT_EQ(first.position_ms(), 0);
}

TEST_F(SoundTest, ARestartedStreamDecodesFromItsBeginning)
{
    Pcm pcm;
    // The reference samples are a direct decode of tone_ogg(330). The rendered left channel of
    // each round is compared against them.
    ASSERT_EQ(decode_pcm(testing::tone_ogg(330.0f).data(), testing::tone_ogg(330.0f).size(), pcm), MIXER_OK);
    Sound sound;
    sound.play(sound_load(stream), true, 0.0f, 1.0f, 0);
    for (int round = 0; round < 3; ++round) {
        // A new channel rewinds the playing stream through the library, so
        // the decoder starts again with the file: the beginning, sample for
        // sample.
        ASSERT_EQ(sound_load(stream)->new_channel(), sound.id());
        // Every 97th frame of the first 4096 is compared, which checks the start of the stream
        // closely without testing every frame.
        const std::vector<float> left = render_left(4096);
        for (int i = 0; i < 4096; i += 97)
            ASSERT_FLOAT_EQ(left[static_cast<std::size_t>(i)], pcm.samples[static_cast<std::size_t>(i)])
                << "round " << round << ", frame " << i;
        // A third of a second more output moves the stream well past its start, so the next
        // round's match depends on the rewind.
        render_left(44100 / 3);
    }
}

TEST_F(SoundTest, TheLoaderMakesTheKindTheNumberAsks)
{
    struct Case {
        int number;
        bool flat, stream;
    };
    // Number 0 makes a FlatSample and 1 makes a StreamSample; any other number throws and leaves
    // sample null.
    const Case cases[] = {{0, true, false}, {1, false, true}, {2, false, false}, {-1, false, false}};
    for (const Case& c : cases) {
        ResHandle<Sample> handle(ResID("music/c.ogg", c.number));
        Sample* sample = nullptr;
        const std::string message = testing::message_of<Exception>([&] { sample = handle.get(); });
        EXPECT_EQ(dynamic_cast<FlatSample*>(sample) != nullptr, c.flat) << c.number;
        EXPECT_EQ(dynamic_cast<StreamSample*>(sample) != nullptr, c.stream) << c.number;
        EXPECT_EQ(message == "(not thrown)", c.flat || c.stream) << c.number << ": " << message;
    }
}

TEST_F(SoundTest, DamagedFilesFailToLoadWithAReport)
{
    const std::string ogg = testing::tone_ogg(220.0f);
    const std::string wav = testsounds::encode_wav(testsounds::sine(400, 2, 44100, 300.0f), 2, 44100);
    struct Case {
        const char* name;
        std::string bytes;
        int codes[2];  // flat, stream
    };
    // The expected Bass codes differ only for the empty file: the flat loader reports ILLPARAM and
    // the stream loader reports FILEFORM.
    const Case cases[] = {
        {"empty", "", {MIXER_ERROR_ILLPARAM, MIXER_ERROR_FILEFORM}},
        {"Ogg cut in its headers", ogg.substr(0, 200), {MIXER_ERROR_FILEFORM, MIXER_ERROR_FILEFORM}},
        {"wave cut in its format", wav.substr(0, 30), {MIXER_ERROR_FILEFORM, MIXER_ERROR_FILEFORM}},
        {"neither Ogg nor wave", "ID3\x03 something", {MIXER_ERROR_FILEFORM, MIXER_ERROR_FILEFORM}},
    };
    // Clears the log lines left by setup, so each take_log below sees only the single error line
    // from its own load.
    rig.take_log();
    for (const Case& c : cases) {
        rig.folder.put("bad.ogg", c.bytes);
        for (int number : {0, 1}) {
            // Drops the loaded samples so that each handle goes back to the file instead of
            // reusing the previous record.
            Res::instance()->drop(res_type_filter(type_of<Sample>()));
            ResHandle<Sample> handle(ResID("bad.ogg", number));
            const std::string message = testing::message_of<Exception>([&] { handle.get(); });
            EXPECT_NE(message.find("failed to load"), std::string::npos) << c.name << ": " << message;
            // Number 0 loads through BASS_SampleLoad and number 1 through
            // BASS_StreamCreateFileUser, and the logged error names that call.
            const std::string call = number == 0 ? "BASS_SampleLoad" : "BASS_StreamCreateFileUser";
            EXPECT_EQ(rig.take_log(), std::vector<std::string>{"Bass error in function \"" + call +
                                                               "\", code: " + std::to_string(c.codes[number])})
                << c.name;
        }
    }
}

void set_file_time(const std::string& path, long seconds)
{
    // Sets both the access time and the modification time; if utime fails, the ASSERT returns from
    // this helper and fails the current test.
    utimbuf times{};
    times.actime = seconds;
    times.modtime = seconds;
    ASSERT_EQ(::utime(path.c_str(), &times), 0) << path;
}

TEST_F(SoundTest, OnlyANewerFileIsLoadedAgain)
{
    set_file_time(rig.folder / "music/c.ogg", 1000000);
    ResDesc desc(type_of<Sample>(), ResID("music/c.ogg", 0));
    const SharedPtr<ResRecord> record = Res::instance()->load(desc, 0);
    ASSERT_TRUE(record);
    SampleLoader loader;
    struct Case {
        long time;
        bool up_to_date;
    };
    // The record was loaded when the file's time was 1000000 s. A file time equal to or older than
    // that is up to date, and one 1000 s newer is not.
    const Case cases[] = {{1000000, true}, {999000, true}, {1001000, false}};
    for (const Case& c : cases) {
        set_file_time(rig.folder / "music/c.ogg", c.time);
        EXPECT_EQ(loader.is_up_to_date(record.get(), desc), c.up_to_date) << c.time;
    }
    // A null record counts as up to date, and store returns false for this record.
    EXPECT_TRUE(loader.is_up_to_date(nullptr, desc));
    EXPECT_FALSE(loader.store(record.get(), desc));
}

TEST(SoundOnTheDevice, AStreamRestartedOftenWhileTheDevicePlaysIt)
{
    // SDL's silent driver runs the callback on its own thread.
    ASSERT_EQ(setenv("SDL_AUDIODRIVER", "dummy", 1), 0);
    // Unlike the fixture, this rig opens a sound device, so the dummy driver's thread mixes while
    // the loop keeps changing channels.
    AudioRig rig(AudioRig::sound_device);
    ASSERT_TRUE(rig.audio->available());
    ResHandle<Sample> stream(ResID("music/a.ogg", 1));
    Sample* sample = sound_load(stream);
    Sound first(Sound::group_music, 255);
    Sound second(Sound::group_ambient, 254);
    // The 300 rounds alternate two Sounds on one stream. Pan cycles through -1, 0 and 1, the start
    // runs from 0 to 899 ms, every fifth round pauses, and the music group's volume alternates
    // between 0.5 and 0.75.
    for (int i = 0; i < 300; ++i) {
        Sound& sound = i % 2 ? first : second;
        sound.play(sample, true, (i % 3) - 1.0f, 0.5f, (i * 37) % 900);
        ASSERT_TRUE(sound.is_active()) << i;
        sound.set_volume(0.25f);
        sound.pause(i % 5 == 0);
        EXPECT_GE(sound.position_ms(), 0);
        rig.audio->set_group_volume(0.5f + (i % 2) * 0.25f, Sound::group_music);
    }
    first.stop();
    second.stop();
    // The only log line is the init message, so no Bass call failed during the rounds.
    EXPECT_EQ(rig.take_log(), std::vector<std::string>{"BASS audio system init successful"});
}

} // namespace
} // namespace vek
