// One playing voice taken from a sample: played once or looped with a
// volume, a pan and a start, and paused, stopped, re-pitched, panned and
// re-leveled while it plays. Its volume is its own times its group's in the
// audio service.
#pragma once

#include "audio/mixer.h"

#include "skin/skinio.h"

namespace vek {

class Sample;

class Sound : public SkinIO {
public:
    // Groups in use.
    enum { group_effects = 0, group_music = 1, group_ambient = 2, group_options_test = 3 };

    Sound();
    explicit Sound(int tag);
    Sound(int group, int tag);
    // A copy is idle: it keeps the group, the tag, the play-out rule and the
    // volume, never the other's channel, which only the original stops.
    Sound(const Sound& other);
    // Lets go of this sound's playback as its destructor would, then takes
    // the other's settings as a copy does.
    Sound& operator=(const Sound& other);
    // Stops a looping sound, and a one-shot one when it must not play out.
    ~Sound() override;

    // A Sound has no skin keys.
    void read_skin(const SkinPath& path) override;

    // start_ms -1: a random position within the sample; other negative
    // values start at 0. The caller keeps the sample alive.
    void play(const Sample* sample, bool loop, float pan, float volume, int start_ms);
    void stop();
    void pause(bool paused);
    // Only on an active channel; an inactive sound keeps its volume.
    void set_volume(float volume);
    void reapply_volume();
    void set_pan(float pan);
    void set_pitch(float pitch);
    // Playing, stalled or paused, with an audio service and a device.
    bool is_active() const;
    int position_ms() const;

    void set_play_out(bool play_out) { m_play_out = play_out; }
    void set_tag(int tag) { m_tag = tag; }

    bool play_out() const { return m_play_out; }
    bool loop() const { return m_loop; }
    MixerHandle id() const { return m_id; }
    int group() const { return m_group; }
    float volume() const { return m_volume; }
    int tag() const { return m_tag; }
    float initial_frequency() const { return m_initial_frequency; }

private:
    // A one-shot sound plays out past the Sound's end unless told not to.
    void let_go();

    bool m_play_out = true;
    bool m_loop = false;
    MixerHandle m_id = 0;
    int m_group = group_effects;
    float m_initial_frequency = 8000.0f;
    float m_volume = 1.0f;
    int m_tag = 100;
};

// ms * 0.001 in single precision, as positions are given to the library.
double time_to_seconds(int ms);

} // namespace vek
