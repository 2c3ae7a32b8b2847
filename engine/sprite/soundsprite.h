// A sound in a sprite scene: plays a sample, or one of several variants
// chosen at random, when it starts or becomes visible, once or looping,
// from the start or a random position, panned by its place on the screen;
// stops when it turns inactive or hidden unless it is perpetual.
#pragma once

#include "sprite/sprite.h"

#include "audio/sample.h"
#include "audio/sound.h"

#include "res/reshandle.h"

#include <vector>

namespace vek {

// Property ids.
enum : int { SP_SAMPLE = 4000, SP_VOLUME = 4010 };

// While above 0, sound sprites that do not loop do not start: a scene
// fast-forwarded to its settled state keeps its one-shot sounds silent.
extern int sound_sprite_silence;

class SoundSprite : public Sprite {
public:
    SoundSprite() = default;
    // The copy's sound is idle, with the original's group and tag: the
    // original's playback stays the original's.
    SoundSprite(const SoundSprite& other) = default;

    void write(BStream& stream) const override;
    void read(BStream& stream) override;
    void activity_changed(bool active) override;
    void start() override;
    // The variants load when first played.
    void collect_resources(const Collector& collector) override;
    void read_skin(const SkinPath& path) override;
    int property(unsigned operation, int id, void* data) override;
    void visibility_changed(bool visible) override;
    void recompute(int mask) override;

    // Starts the sound when the sprite is started, active and visible with
    // its ancestors, and not silenced.
    void play_sample();

    const ResHandle<Sample>& sample() const { return m_sample; }
    void set_sample(const ResHandle<Sample>& sample);
    const std::vector<ResHandle<Sample>>& variant_samples() const { return m_variant_sample; }
    void set_variant_samples(const std::vector<ResHandle<Sample>>& samples) { m_variant_sample = samples; }
    float volume() const { return m_volume; }
    void set_volume(float volume);
    bool loop() const { return m_loop; }
    void set_loop(bool loop);
    bool panoramic() const { return m_panoramic; }
    void set_panoramic(bool panoramic);
    bool random_start() const { return m_random_start; }
    void set_random_start(bool random_start);
    bool perpetual() const { return m_perpetual; }
    void set_perpetual(bool perpetual) { m_perpetual = perpetual; }
    int tag() const { return m_tag; }
    void set_tag(int tag) { m_tag = tag; }
    const Sound& sound() const { return m_sound; }

private:
    void change_and_play(bool& field, bool value);
    float pan();

    ResHandle<Sample> m_sample;
    std::vector<ResHandle<Sample>> m_variant_sample;
    float m_volume = 1.0f;
    bool m_loop = false;
    bool m_panoramic = false;
    bool m_random_start = false;
    bool m_perpetual = false;
    int m_tag = 100;
    Sound m_sound{Sound::group_effects, 100};
};

void sound_sprite_anchor();

} // namespace vek
