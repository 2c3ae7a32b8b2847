// The audio service: owns the mixer and its device for the whole program,
// keeps the volume and the looping sounds of each sound group, turns a
// screen x into a pan, mutes on request and plays the one music track with
// timed crossfades. Samples and sounds reach it through Audio::instance and
// stay silent without it or without a device.
#pragma once

#include "audio/mixer.h"
#include "audio/sample.h"
#include "audio/sound.h"

#include "mainframe/service.h"
#include "res/reshandle.h"
#include "res/resid.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>

namespace vek {

class SkinPath;

struct MusicTrack {
    // Number 1: the loader streams it.
    ResHandle<Sample> sample{1};
    // -2: resume where this sample was when the music last left it.
    int position_ms = 0;
    float volume = 1.0f;

    friend bool operator==(const MusicTrack& a, const MusicTrack& b)
    {
        return a.sample == b.sample && a.position_ms == b.position_ms && a.volume == b.volume;
    }
    friend bool operator!=(const MusicTrack& a, const MusicTrack& b) { return !(a == b); }
};

struct MusicFade {
    int fade_out_ms = 0;
    int fade_in_ms = 0;
};

MusicFade make_music_fade(int fade_out_ms, int fade_in_ms);

struct SoundGroup {
    float volume = 1.0f;
    // Not owned: the looping sounds of the group that play.
    std::set<Sound*> looping;
};

// Opens the device the service plays through; the default is the sound
// device. Tests give an output of their own and render it.
using AudioDeviceFactory = std::function<std::unique_ptr<MixerDevice>(Mixer&)>;

class Audio : public Service {
public:
    enum MusicState { music_idle = 0, music_fading_out = 1, music_fading_in = 2 };

    // The node is not read.
    explicit Audio(const SkinPath& node, AudioDeviceFactory device = AudioDeviceFactory());
    ~Audio() override;
    Audio(const Audio&) = delete;
    Audio& operator=(const Audio&) = delete;

    // Null without the service.
    static Audio* instance();

    // Opens the device (or the no-sound device) and registers the loader of
    // samples.
    void init() override;
    // Stops the music, drops every sample and closes the library.
    void shutdown() override;

    // Whether a real device is open.
    bool available() const { return m_available; }
    // The library every audio object calls.
    Mixer& mixer() { return *m_mixer; }

    float group_volume(int group) const;
    void set_group_volume(float volume, int group);
    void add_looping(Sound* sound, int group);
    void remove_looping(Sound* sound, int group);

    float pan_for_x(float x) const;
    void set_screen_width(float width) { m_screen_width = width; }
    void set_muted(bool muted);

    void play_music(const MusicTrack& track, const MusicFade& fade);
    void play_music(const ResHandle<Sample>& sample, float volume, int position_ms, const MusicFade& fade);
    void stop_music(const MusicFade& fade);
    void current_music(MusicTrack& out) const;

    // One step of the crossfade; also the body of the periodic task.
    void music_step();

    int music_state() const { return m_music_state; }
    bool music_task_running() const { return m_music_task != nullptr; }
    float music_volume() const { return m_music_volume; }
    const Sound& music() const { return m_music; }

private:
    void apply_music_volume(float volume);
    void start_music_task(bool running);

    Sound m_music{1, 255};
    float m_music_volume = 1.0f;
    MusicTrack m_current;
    MusicTrack m_next;
    // By resource id: a freed sample's address may come back as another's.
    std::map<ResID, int> m_positions;
    int m_music_state = music_idle;
    const void* m_music_task = nullptr;
    std::int64_t m_fade_out_ms = 0;
    std::int64_t m_fade_in_ms = 0;
    std::int64_t m_fade_start = -1;
    bool m_available = false;
    std::map<int, SoundGroup> m_groups;
    float m_screen_width = 1024.0f;

    AudioDeviceFactory m_device_factory;
    std::unique_ptr<Mixer> m_mixer;
    std::unique_ptr<MixerDevice> m_device;
};

// Creates the service and registers it with the Mainframe, which starts it;
// needs the Mainframe, then the resource and the skin services.
Audio* init_audio_service(const SkinPath& node, AudioDeviceFactory device = AudioDeviceFactory());
void shutdown_audio_service();

// Units that need the sample handle's registration or the audio document
// call it so that they are linked in.
void audio_types_anchor();

} // namespace vek
