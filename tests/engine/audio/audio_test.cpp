/*
 * Tests of the audio service: what its start needs first, its start and shutdown log lines, its
 * error reports, how it is destroyed, pan and group volumes, the music crossfade rules, how it
 * behaves over a device that fails to open, and the reflected sample handle. Most tests build an
 * AudioRig, which writes the working folder, starts the Mainframe, resource, skin and audio
 * services and hands back the service. They move time with advance() in 10 ms steps and read the
 * "audio" log with take_log(). Table-driven tests loop over a case array and tag each failure with
 * the case.
 */
#include "audiorig.h"

#include "audio/errorreport.h"
#include "audio/sample.h"

#include "base/bstream.h"
#include "base/membuffer.h"
#include "base/stringtstream.h"
#include "base/typedesc.h"

#include "../base/errorcapture.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace vek {
namespace {

using testing::AudioRig;

// Each level starts one more prerequisite, so the error names the first one missing. Level 0 has
// no Mainframe. Level 1 has the Mainframe but no resource service. Level 2 has both but no skin
// service. No case may leave a service behind as the instance.
TEST(AudioServiceStart, NeedsTheMainframeThenResourcesThenSkins)
{
    struct Case {
        int level;
        const char* message;
    };
    const Case cases[] = {
        {0, "mainframe not inited for initialization of service \"audio\""},
        {1, "master service \"res\" not inited for initialization of service \"audio\""},
        {2, "master service \"skin\" not inited for initialization of service \"audio\""},
    };
    for (const Case& c : cases) {
        testing::WorkingDirGuard working_dir;
        testing::TempDir folder;
        ::chdir(folder.path().c_str());
        folder.put("default.root", "SOURCE FILE \"\"\n");
        if (c.level >= 1)
            Mainframe::create();
        if (c.level >= 2)
            init_res_service(0);
        // The check uses find, so each expected text need only appear inside the thrown message.
        const std::string message = testing::message_of<Exception>([&] { init_audio_service(SkinPath("audio")); });
        EXPECT_NE(message.find(c.message), std::string::npos) << c.level << ": " << message;
        EXPECT_EQ(Audio::instance(), nullptr);
        // Only levels 1 and 2 created a Mainframe; it is torn down here so the next case starts
        // without one.
        if (Mainframe::instance()) {
            Mainframe::instance()->unregister_all();
            Mainframe::destroy();
        }
    }
}

// The manual device opens and the service reports success. The failing device refuses to open, so
// code 23 is reported and the service runs on without sound. It still exists as the instance and
// still holds the buffer config.
TEST(AudioService, LogsItsStartAndShutdownWithOrWithoutADevice)
{
    struct Case {
        AudioRig::Device device;
        bool available;
        std::vector<std::string> start;
    };
    const Case cases[] = {
        {AudioRig::manual_device, true, {"BASS audio system init successful"}},
        {AudioRig::failing_device, false,
         {"Bass error in function \"Initialization\", code: 23", "BASS audio system init failed, using no sound"}},
    };
    for (const Case& c : cases) {
        AudioRig rig(c.device);
        ASSERT_EQ(Audio::instance(), rig.audio);
        EXPECT_EQ(rig.audio->available(), c.available);
        EXPECT_EQ(rig.take_log(), c.start);
        EXPECT_EQ(rig.audio->mixer().config(MIXER_CONFIG_BUFFER), 1500);
        // Only an opened device is asked about pause-noplay.
        if (c.available) {
            EXPECT_EQ(rig.audio->mixer().config(MIXER_CONFIG_PAUSE_NOPLAY), 0);
        }
        // stop() unregisters every service and destroys the Mainframe; the shutdown line is logged
        // whether or not a device opened.
        rig.stop();
        EXPECT_EQ(rig.take_log(), std::vector<std::string>{"Bass audio system shutdown."});
        EXPECT_EQ(Audio::instance(), nullptr);
    }
}

TEST(AudioService, ReportsOnlyAFailedCallWithTheCallQuoted)
{
    AudioRig rig;
    Mixer& mixer = rig.audio->mixer();
    // No channel has handle 12345, so the call fails and leaves code 5 as the last error for the
    // two reports below. Each report quotes its text with quotes and backslashes escaped.
    mixer.channel_state(12345);
    report_bass_error("BASS_ChannelIsActive(m_id)");
    report_bass_error("say \"hi\" \\ there");
    // A call that succeeded clears the code: the report writes nothing.
    mixer.set_config(MIXER_CONFIG_BUFFER, 1500);
    report_bass_error("BASS_SetConfig");
    EXPECT_EQ(rig.take_log(),
              (std::vector<std::string>{"BASS audio system init successful",
                                        "Bass error in function \"BASS_ChannelIsActive(m_id)\", code: 5",
                                        "Bass error in function \"say \\\"hi\\\" \\\\ there\", code: 5"}));
}

// A manual device whose close throws, as a shutdown may part-way.
class ThrowingCloseDevice : public testing::ManualDevice {
public:
    using ManualDevice::ManualDevice;
    // The base close unlinks the output before the throw, so the mixer no longer points at this
    // device when the exception leaves.
    void close() override
    {
        ManualDevice::close();
        throw std::runtime_error("close failed");
    }
};

// The Audio is built directly rather than through the Mainframe. The first case is destroyed with
// no shutdown. In the second, shutdown throws from the device's close. Either way the destructor
// must finish and leave no instance behind.
TEST(AudioService, DestroyedWithoutAShutdownOrAfterOneThatThrew)
{
    struct Case {
        const char* what;
        bool close_throws;
    };
    const Case cases[] = {
        {"no shutdown", false},
        {"a shutdown that threw closing the device", true},
    };
    for (const Case& c : cases) {
        testing::LogCapture log{"audio"};
        // The factory captures the case by reference; the case outlives the Audio, which is reset
        // inside the same iteration.
        auto audio = std::make_unique<Audio>(SkinPath("audio"), [&c](Mixer& mixer) {
            return std::unique_ptr<MixerDevice>(c.close_throws ? new ThrowingCloseDevice(mixer, true)
                                                               : new testing::ManualDevice(mixer, true));
        });
        // Both devices are made with opens set to true, so init always finds a device here.
        audio->init();
        ASSERT_TRUE(audio->available()) << c.what;
        if (c.close_throws) {
            EXPECT_THROW(audio->shutdown(), std::runtime_error) << c.what;
        }
        // The device goes before the mixer, which must not reach it then.
        audio.reset();
        EXPECT_EQ(Audio::instance(), nullptr) << c.what;
    }
}

// Pan is x spread linearly over the width, from -1 at 0 to 1 at the width, then clamped. For
// example, 256 of 1024 gives 256/1024*2-1 = -0.5, and 600 of 800 gives 1.5-1 = 0.5. Both -100 and
// 2000 fall outside and clamp to -1 and 1. A group never set, 7 here, reads 1.0. Muting drives
// both global volumes to 0, and unmuting restores the full 10000.
TEST(AudioService, PansByScreenXAndKeepsGroupVolumes)
{
    AudioRig rig;
    Audio& audio = *rig.audio;
    struct Case {
        float width, x, pan;
    };
    const Case cases[] = {{1024, 0, -1}, {1024, 512, 0}, {1024, 1024, 1}, {1024, 256, -0.5f},
                          {1024, -100, -1}, {1024, 2000, 1}, {800, 600, 0.5f}};
    for (const Case& c : cases) {
        audio.set_screen_width(c.width);
        EXPECT_FLOAT_EQ(audio.pan_for_x(c.x), c.pan) << c.width << " " << c.x;
    }
    EXPECT_FLOAT_EQ(audio.group_volume(7), 1.0f);
    audio.set_group_volume(0.25f, 7);
    EXPECT_FLOAT_EQ(audio.group_volume(7), 0.25f);

    // Muting sets both global volumes; the channels keep their own.
    audio.set_muted(true);
    EXPECT_EQ(audio.mixer().config(MIXER_CONFIG_GVOL_SAMPLE), 0);
    EXPECT_EQ(audio.mixer().config(MIXER_CONFIG_GVOL_STREAM), 0);
    audio.set_muted(false);
    EXPECT_EQ(audio.mixer().config(MIXER_CONFIG_GVOL_SAMPLE), 10000);
    EXPECT_EQ(audio.mixer().config(MIXER_CONFIG_GVOL_STREAM), 10000);
}

// The second ResID field is 1, as for the stream handles elsewhere in this file. An empty name
// gives a handle whose name is empty.
ResHandle<Sample> music(const char* name)
{
    return ResHandle<Sample>(ResID(*name ? std::string("music/") + name + ".ogg" : std::string(), 1));
}

// The name of the music's current sample, "" for none.
std::string current_name(const Audio& audio)
{
    MusicTrack track;
    audio.current_music(track);
    const std::string name = track.sample.id().m_name.str();
    // "music/" is six characters long, so "music/a.ogg" yields "a".
    return name.empty() ? name : name.substr(6, 1);
}

// Each event sets the clock, optionally plays or stops, then checks the state (0 idle, 1 fading
// out, 2 fading in), the music volume, whether the fade task runs, the current sample and its
// position. In the first case nothing is playing, so the 100 ms fade-out ends at once. The 200 ms
// fade-in then gives 100/200 = 0.5 at 100 ms and 1.0, idle, at 200 ms.
TEST(AudioMusic, CrossfadesByTheRules)
{
    enum Op { play, stop, wait };
    // A position value that no event uses, marking a position the test does not check.
    const int skip = -9;
    struct Event {
        int at;  // the clock, ms
        Op op;
        const char* sample;
        int position, out, in;
        float volume;
        // After the event:
        int state;
        float music_volume;
        bool task;
        const char* current;
        int position_ms;  // skip: not looked at
    };
    struct Case {
        const char* name;
        std::vector<Event> events;
    };
    // In the third case the fade-out to b starts at 0 and lasts 400 ms. A play of c at 200 keeps
    // that fade, so the volume is 0.5 there. c then comes in at 400 over its own 300 ms: 150/300 =
    // 0.5 at 550. In the fourth case the 400 ms fade-in reaches 0.25 at 100 ms. The fade-out then
    // lasts the 100 ms the way up ran, so it gives 0.125 at 150 ms.
    const Case cases[] = {
        {"from idle: out over at once with nothing playing, then the fade-in",
         {{0, play, "a", 0, 100, 200, 1.0f, 2, 0.0f, true, "a", 0},
          {100, wait, "", 0, 0, 0, 0, 2, 0.5f, true, "a", 100},
          {200, wait, "", 0, 0, 0, 0, 0, 1.0f, false, "a", 200}}},
        {"zero fades switch inside the call",
         {{0, play, "a", 0, 0, 0, 0.8f, 0, 0.8f, false, "a", 0},
          {300, play, "b", 0, 0, 0, 1.0f, 0, 1.0f, false, "b", 0}}},
        {"a play while fading out keeps that fade's start and length",
         {{0, play, "a", 0, 0, 0, 1.0f, 0, 1.0f, false, "a", 0},
          {0, play, "b", 0, 400, 100, 1.0f, 1, 1.0f, true, "a", 0},
          {200, play, "c", 0, 5000, 300, 1.0f, 1, 0.5f, true, "a", 200},
          {400, wait, "", 0, 0, 0, 0, 2, 0.0f, true, "c", 0},
          {550, wait, "", 0, 0, 0, 0, 2, 0.5f, true, "c", 150},
          {700, wait, "", 0, 0, 0, 0, 0, 1.0f, false, "c", 300}}},
        {"a play while fading in fades out from the volume reached, as long as the way up ran",
         {{0, play, "a", 0, 0, 400, 1.0f, 2, 0.0f, true, "a", 0},
          {100, play, "b", 0, 999, 100, 1.0f, 1, 0.25f, true, "a", 100},
          {150, wait, "", 0, 0, 0, 0, 1, 0.125f, true, "a", 150},
          {200, wait, "", 0, 0, 0, 0, 2, 0.0f, true, "b", 0},
          {250, wait, "", 0, 0, 0, 0, 2, 0.5f, true, "b", 50},
          {300, wait, "", 0, 0, 0, 0, 0, 1.0f, false, "b", 100}}},
        {"the same sample at -2 when idle changes the volume at once, without a restart",
         {{0, play, "a", 0, 0, 0, 1.0f, 0, 1.0f, false, "a", 0},
          {300, play, "a", -2, 500, 500, 0.3f, 0, 0.3f, false, "a", 300},
          {400, wait, "", 0, 0, 0, 0, 0, 0.3f, false, "a", 400}}},
        {"the same sample at another position restarts there after the fade-out",
         {{0, play, "a", 0, 0, 0, 1.0f, 0, 1.0f, false, "a", 0},
          {300, play, "a", 100, 100, 0, 1.0f, 1, 1.0f, true, "a", 300},
          {400, wait, "", 0, 0, 0, 0, 0, 1.0f, false, "a", 100}}},
        {"-2 starts a sample that never played at 0 and resumes one that did",
         {{0, play, "a", 0, 0, 0, 1.0f, 0, 1.0f, false, "a", 0},
          {500, play, "b", -2, 0, 0, 1.0f, 0, 1.0f, false, "b", 0},
          {800, play, "a", -2, 0, 0, 1.0f, 0, 1.0f, false, "a", 500},
          {900, play, "b", -2, 0, 0, 1.0f, 0, 1.0f, false, "b", 300}}},
        {"back at -2 to the sample still fading out restarts it from 0",
         {{0, play, "a", 0, 0, 0, 1.0f, 0, 1.0f, false, "a", 0},
          {500, play, "b", 0, 200, 0, 1.0f, 1, 1.0f, true, "a", 500},
          {600, play, "a", -2, 0, 0, 1.0f, 1, 0.5f, true, "a", 600},
          {700, wait, "", 0, 0, 0, 0, 0, 1.0f, false, "a", 0}}},
        {"stop with nothing playing stays fading out without a task; the next play comes in at once",
         {{0, stop, "", 0, 300, 0, 1.0f, 1, 1.0f, false, "", skip},
          {1000, play, "a", 0, 50, 200, 1.0f, 0, 1.0f, false, "a", 0}}},
        {"... timed from the old fade-out's end when that is later than now",
         {{0, stop, "", 0, 300, 0, 1.0f, 1, 1.0f, false, "", skip},
          {350, play, "a", 0, 50, 200, 1.0f, 2, 0.25f, true, "a", 0},
          {500, wait, "", 0, 0, 0, 0, 0, 1.0f, false, "a", 150}}},
        {"a stop fades out to silence and ends idle",
         {{0, play, "a", 0, 0, 0, 1.0f, 0, 1.0f, false, "a", 0},
          {100, stop, "", 0, 200, 0, 1.0f, 1, 1.0f, true, "a", 100},
          {200, wait, "", 0, 0, 0, 0, 1, 0.5f, true, "a", 200},
          // The last ramp step, at 290 ms, left the volume it had reached.
          {300, wait, "", 0, 0, 0, 0, 0, 0.05f, false, "", 0}}},
    };
    for (const Case& c : cases) {
        AudioRig rig;
        Audio& audio = *rig.audio;
        int now = 0;
        for (const Event& e : c.events) {
            // Events at the same clock time advance by 0, so the second call acts at once.
            rig.advance(e.at - now);
            now = e.at;
            if (e.op == play)
                audio.play_music(music(e.sample), e.volume, e.position, make_music_fade(e.out, e.in));
            else if (e.op == stop)
                audio.stop_music(make_music_fade(e.out, e.in));
            const std::string where = std::string(c.name) + ", at " + std::to_string(e.at);
            EXPECT_EQ(audio.music_state(), e.state) << where;
            EXPECT_NEAR(audio.music_volume(), e.music_volume, 1e-5) << where;
            EXPECT_EQ(audio.music_task_running(), e.task) << where;
            EXPECT_EQ(current_name(audio), e.current) << where;
            if (e.position_ms != skip) {
                MusicTrack track;
                audio.current_music(track);
                EXPECT_EQ(track.position_ms, e.position_ms) << where;
            }
            // The channel sounds at the music's volume times its group's.
            if (audio.music().is_active()) {
                // The music group's volume is never changed in this test, so the channel's volume
                // must equal the music volume.
                EXPECT_NEAR(audio.music().volume(), audio.music_volume(), 1e-5) << where;
            }
        }
    }
}

// The channel volume is the music volume times the group volume: 0.8 × 0.5 = 0.4.
TEST(AudioMusic, GroupVolumeScalesTheMusicChannel)
{
    AudioRig rig;
    Audio& audio = *rig.audio;
    audio.play_music(music("a"), 0.8f, 0, MusicFade());
    audio.set_group_volume(0.5f, Sound::group_music);
    float volume = 0.0f;
    ASSERT_TRUE(audio.mixer().channel_get_attribute(audio.music().id(), MIXER_ATTRIB_VOL, &volume));
    EXPECT_FLOAT_EQ(volume, 0.4f);
}

TEST(AudioSilent, SamplesLoadSilentAndOnlyTheBookkeepingRuns)
{
    // The device fails to open, so loads, channels and plays all give zeros. Group volume and mute
    // leave the mixer untouched. Only the music bookkeeping moves with the clock: the 100 ms
    // fade-in ends idle with a at position 0.
    AudioRig rig(AudioRig::failing_device);
    Audio& audio = *rig.audio;
    ResHandle<Sample> flat(ResID("music/a.ogg", 0));
    ResHandle<Sample> stream(ResID("music/a.ogg", 1));
    for (ResHandle<Sample>* handle : {&flat, &stream}) {
        Sample* sample = handle->get();
        ASSERT_NE(sample, nullptr);
        EXPECT_EQ(sample->id(), 0u);
        EXPECT_EQ(sample->new_channel(), 0u);
        EXPECT_EQ(sample->length_ms(), 0);
        Sound sound;
        sound.play(sample, true, 0.0f, 0.5f, 0);
        EXPECT_EQ(sound.id(), 0u);
        EXPECT_FALSE(sound.loop());
        EXPECT_FALSE(sound.is_active());
        EXPECT_EQ(sound.position_ms(), 0);
    }
    audio.set_group_volume(0.5f, 0);
    EXPECT_FLOAT_EQ(audio.group_volume(0), 1.0f);
    audio.set_muted(true);
    EXPECT_EQ(audio.mixer().config(MIXER_CONFIG_GVOL_SAMPLE), 10000);

    audio.play_music(music("a"), 1.0f, 0, make_music_fade(0, 100));
    EXPECT_EQ(audio.music_state(), Audio::music_fading_in);
    EXPECT_TRUE(audio.music_task_running());
    rig.advance(100);
    EXPECT_EQ(audio.music_state(), Audio::music_idle);
    EXPECT_FALSE(audio.music_task_running());
    EXPECT_EQ(current_name(audio), "a");
    MusicTrack track;
    audio.current_music(track);
    EXPECT_EQ(track.position_ms, 0);
    // Nothing was reported: the silent library has nothing to fail.
    EXPECT_EQ(rig.take_log().size(), 2u);
}

// A fade task is running when the service is unregistered. After that, a Mainframe step runs no
// task, and the flat sample's handle is freed even though a reference to its resource is still
// kept.
TEST(AudioService, ShutdownEndsAFadeUnderWayAndFreesEverySample)
{
    AudioRig rig;
    Audio& audio = *rig.audio;
    audio.play_music(music("a"), 1.0f, 0, MusicFade());
    audio.play_music(music("b"), 1.0f, 0, make_music_fade(1000, 1000));
    ASSERT_TRUE(audio.music_task_running());
    ResHandle<Sample> effect(ResID("music/c.ogg", 0));
    ASSERT_NE(effect.get(), nullptr);
    // Kept past the shutdown, as a resource held elsewhere may be.
    const SharedPtr<Resource> kept = effect.record()->m_resource;
    const MixerHandle id = effect.get()->id();
    ASSERT_TRUE(audio.mixer().owns(id));
    // Held here to look at it after the Mainframe let it go.
    const SharedPtr<Service> held(rig.audio);
    Mainframe::instance()->unregister_service(held);
    // No task is left to call the service, and the library let go of all.
    EXPECT_EQ(Mainframe::instance()->step(false), 0);
    EXPECT_FALSE(audio.music_task_running());
    EXPECT_FALSE(audio.mixer().owns(id));
    EXPECT_EQ(rig.take_log().back(), "Bass audio system shutdown.");
}

// A sample from a first rig is released only after a second rig has started. Its destructor must
// leave the new mixer's handles alone and log nothing beyond the new start line.
TEST(AudioService, ASampleOutlivingItsLibrarySkipsItsOwnFree)
{
    SharedPtr<Resource> kept;
    {
        AudioRig rig;
        ResHandle<Sample> effect(ResID("music/c.ogg", 0));
        ASSERT_NE(effect.get(), nullptr);
        kept = effect.record()->m_resource;
    }
    // A library opened since has handles of its own; the old sample's
    // handle names none of them.
    AudioRig rig;
    ResHandle<Sample> effect(ResID("music/c.ogg", 0));
    Sample* current = effect.get();
    ASSERT_NE(current, nullptr);
    // Dropping the last reference runs the old sample's destructor now, under the new library.
    kept = nullptr;
    EXPECT_TRUE(rig.audio->mixer().owns(current->id()));
    EXPECT_EQ(rig.take_log(), std::vector<std::string>{"BASS audio system init successful"});
}

// A sample holding a handle of its library that is not of its kind, so
// that the calls its destructor makes fail.
template <class Kind>
class ForeignHandleSample : public Kind {
public:
    // Setting the inherited handle directly gives the sample a handle of the other kind, so its
    // destructor's stop and free calls fail with code 5.
    explicit ForeignHandleSample(MixerHandle id) { this->m_id = id; }
};

// The listener makes every "audio" log write throw. Each failed call in the destructor is then
// reported on stderr instead, one line ending in \r\n per call, and nothing escapes the
// destructor.
TEST(AudioService, ASampleDestructorWhoseLogThrowsReportsOnStderr)
{
    AudioRig rig;
    ResHandle<Sample> flat(ResID("music/c.ogg", 0));
    ResHandle<Sample> stream(ResID("music/a.ogg", 1));
    ASSERT_NE(flat.get(), nullptr);
    ASSERT_NE(stream.get(), nullptr);
    const MixerHandle flat_id = flat.get()->id();
    const MixerHandle stream_id = stream.get()->id();
    const int thrower = ConsoleHub::add_listener([](const std::string& channel, const std::string&) {
        if (channel == "audio")
            throw std::runtime_error("the log cannot be written");
    });
    struct Case {
        const char* what;
        std::function<void()> destroy;
        std::string reported;
    };
    const Case cases[] = {
        {"flat sample", [&] { ForeignHandleSample<FlatSample> sample(stream_id); },
         "Bass error in function \"BASS_SampleStop(m_id)\", code: 5\r\n"
         "Bass error in function \"BASS_SampleFree(m_id)\", code: 5\r\n"},
        {"stream", [&] { ForeignHandleSample<StreamSample> sample(flat_id); },
         "Bass error in function \"BASS_ChannelStop(m_id)\", code: 5\r\n"
         "Bass error in function \"BASS_StreamFree(m_id)\", code: 5\r\n"},
    };
    for (const Case& c : cases) {
        ::testing::internal::CaptureStderr();
        EXPECT_NO_THROW(c.destroy()) << c.what;
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.reported) << c.what;
    }
    ConsoleHub::remove_listener(thrower);
    // The real owners of the handles still hold them.
    EXPECT_TRUE(rig.audio->mixer().owns(flat_id));
    // The failed frees did not release the handles, which the resources loaded above still own.
    EXPECT_TRUE(rig.audio->mixer().owns(stream_id));
}

} // namespace
} // namespace vek

namespace vek {
namespace {

// The reflected class for the sample handle is registered under its full name and derives from the
// base handle. The text form is the quoted name followed by the second id field. The binary form,
// written to a memory buffer that is then rewound, reads back to the same id and type.
TEST(AudioTypes, TheSampleHandleIsAReflectedResourceHandleWithTextAndBinaryForms)
{
    audio_types_anchor();
    rtti::ClassBase* desc = TypeRegistry::find_class(type_of<ResHandle<Sample>>());
    ASSERT_NE(desc, nullptr);
    EXPECT_STREQ(desc->key.c_str(), "vek::ResHandle<vek::Sample>");
    EXPECT_TRUE(desc->is(type_of<ResHandleBase>()));

    ResHandle<Sample> written(ResID("sounds/click.wav", 1));
    StringTStream text;
    desc->write(text, &written);
    EXPECT_EQ(text.str(), "\"sounds/click.wav\" 1");
    ResHandle<Sample> read;
    StringTStream source(text.str().c_str());
    desc->read(source, &read);
    EXPECT_EQ(read.id(), written.id());

    MemBuffer buffer(Buffer::READ | Buffer::WRITE);
    BStream out(&buffer);
    desc->write(out, &written);
    buffer.seek(0, Buffer::FROM_START);
    BStream in(&buffer);
    ResHandle<Sample> from_binary;
    desc->read(in, &from_binary);
    EXPECT_EQ(from_binary.id(), written.id());
    EXPECT_EQ(from_binary.type(), type_of<Sample>());
}

} // namespace
} // namespace vek
