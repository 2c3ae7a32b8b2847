// Synthesised sounds and music loops, encoded to Ogg Vorbis. Everything
// random comes from the entry's seed through a generator of our own, so the
// samples, and with a fixed stream serial the bytes, repeat run to run.
#include "tools/bake/bakers.h"

#include "tools/bake/vorbisencode.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>

namespace bake {

namespace {

// Every sample count and time in this file is reckoned at this rate, so 150 ms of sound is 6615
// frames.
constexpr int k_rate = 44100;
constexpr float k_two_pi = 6.28318530718f;
// Any fixed number: libogg takes the serial from the caller.
constexpr int k_serial = 0x51756f72;

// A small xorshift generator, so the same seed gives the same numbers on any platform and standard
// library.
class Random {
public:
    // The seed is multiplied and offset so that small neighbouring seeds such as 0, 1 and 2 start
    // far apart.
    explicit Random(int seed) : m_state(static_cast<std::uint32_t>(seed) * 2654435761u + 0x9e3779b9u) {}
    // In [0, 1).
    float next()
    {
        m_state ^= m_state << 13;
        m_state ^= m_state >> 17;
        m_state ^= m_state << 5;
        // The top 24 bits fit a float's mantissa exactly, so the largest result is 16777215 /
        // 16777216, just under 1.
        return static_cast<float>(m_state >> 8) / 16777216.0f;
    }
    // Truncates toward zero, so the result is in 0..n-1: below(3) with next() at 0.7 gives 2.
    int below(int n) { return static_cast<int>(next() * n); }

private:
    std::uint32_t m_state;
};

std::string encode(const std::vector<float>& interleaved, int channels, float quality)
{
    std::string bytes = encode_vorbis(interleaved, channels, k_rate, quality, k_serial);
    // An empty result from the encoder is taken as its refusal of the channel count, rate or
    // quality.
    if (bytes.empty())
        throw Error("the Vorbis encoder does not take these settings");
    return bytes;
}

// To the peak given, with short fades at both ends against clicks.
void finish(std::vector<float>& samples, int channels, float peak, bool fades)
{
    // Scales every sample by peak / top so the loudest one lands exactly on peak; an all-zero
    // buffer is left silent.
    float top = 0;
    for (float s : samples)
        top = std::max(top, std::fabs(s));
    if (top > 0)
        for (float& s : samples)
            s *= peak / top;
    if (!fades)
        return;
    const int frames = static_cast<int>(samples.size()) / channels;
    // At most 220 frames (5 ms), and never past the middle, so the fade-in and fade-out cannot
    // overlap; one frame gives no fade.
    const int fade = std::min(frames / 2, k_rate / 200);
    for (int i = 0; i < fade; ++i)
        for (int c = 0; c < channels; ++c) {
            // k is 0 on the first and last frame and rises to just under 1, each end being the
            // mirror of the other.
            const float k = static_cast<float>(i) / fade;
            samples[static_cast<std::size_t>(i) * channels + c] *= k;
            samples[static_cast<std::size_t>(frames - 1 - i) * channels + c] *= k;
        }
}

} // namespace

std::string sound_bytes(const Entry& entry)
{
    const std::string synth = entry.choice("synth", {"blip", "chime", "thud", "swoosh", "noise", "chord"}, "blip");
    const float pitch = static_cast<float>(entry.number("pitch", 440, 20, 8000));
    const float length = entry.number("ms", 150, 10, 10000) / 1000.0f;
    // Numbers are drawn from this for every sample whatever the synth, so one seed gives a fixed
    // noise sequence.
    Random random(entry.number("seed", 0, 0, 2147483647));

    const int frames = static_cast<int>(length * k_rate);
    std::vector<float> out(static_cast<std::size_t>(frames));
    float phase = 0, low = 0;
    for (int i = 0; i < frames; ++i) {
        const float t = static_cast<float>(i) / k_rate;
        // A 5 ms linear ramp from silence.
        const float attack = std::min(1.0f, t / 0.005f);
        const float noise = random.next() * 2 - 1;
        float v = 0;
        if (synth == "blip") {
            // Decays by e^-6 over the full length, about 0.25% at the end, whatever the length.
            v = attack * std::exp(-t * 6 / length) *
                (std::sin(k_two_pi * pitch * t) + 0.3f * std::sin(k_two_pi * 2 * pitch * t));
        } else if (synth == "chime") {
            // Four partials at these frequency ratios; the higher ones are quieter and fade
            // faster, at rates 2, 4, 6 and 8 over the length.
            const float ratios[] = {1, 2.76f, 5.4f, 8.93f}, levels[] = {1, 0.5f, 0.25f, 0.12f};
            for (int p = 0; p < 4; ++p)
                v += levels[p] * std::exp(-t * (2 + 2 * p) / length) * std::sin(k_two_pi * pitch * ratios[p] * t);
            v *= attack;
        } else if (synth == "thud") {
            // A falling pitch under a short knock of noise.
            phase += k_two_pi * pitch * (1 + 2 * std::exp(-t * 30)) / k_rate;
            // One-pole low-pass of the noise: low moves a fifth of the way toward each new noise
            // sample.
            low += 0.2f * (noise - low);
            v = attack * (std::exp(-t * 5 / length) * std::sin(phase) + std::exp(-t * 60) * low);
        } else if (synth == "swoosh") {
            // The low-pass opens from pitch/rate to four times that over the sound: at 440 Hz from
            // about 0.010 to 0.040, capped at 0.9.
            const float sweep = std::min(0.9f, pitch / k_rate * (1 + 3 * t / length));
            low += sweep * (noise - low);
            // sin² of half a period over the length swells from zero to full and back to zero, so
            // this synth needs no attack.
            const float s = std::sin(3.14159265f * t / length);
            v = s * s * low;
        } else if (synth == "noise") {
            // A fixed low-pass coefficient, four times pitch over the rate, capped at 0.9; a
            // higher pitch lets more of the noise through.
            low += std::min(0.9f, pitch / k_rate * 4) * (noise - low);
            v = attack * std::exp(-t * 4 / length) * low;
        } else {
            // Falls linearly to zero across the last 30% of the length.
            const float release = std::min(1.0f, (length - t) / (0.3f * length));
            for (float ratio : {1.0f, 1.25f, 1.5f})
                v += std::sin(k_two_pi * pitch * ratio * t);
            // A slower 20 ms attack than the other synths.
            v *= std::min(1.0f, t / 0.02f) * release;
        }
        out[static_cast<std::size_t>(i)] = v;
    }
    finish(out, 1, 0.6f, true);
    // Mono output at a low quality setting.
    return encode(out, 1, 0.3f);
}

std::string music_bytes(const Entry& entry)
{
    struct Mood {
        // Semitone offsets of each scale degree above the root.
        std::vector<int> scale;
        int bpm;
        float root;
        std::vector<int> chords;  // scale degrees, one a bar
        float brightness;
    };
    // The keys match the choices offered below, so at() always finds the chosen mood.
    static const std::map<std::string, Mood> k_moods = {
        {"calm", {{0, 2, 4, 5, 7, 9, 11}, 72, 220.0f, {0, 5, 3, 4}, 0.2f}},
        {"bright", {{0, 2, 4, 5, 7, 9, 11}, 120, 261.6f, {0, 4, 5, 3}, 0.5f}},
        {"dark", {{0, 2, 3, 5, 7, 8, 10}, 66, 196.0f, {0, 5, 3, 4}, 0.15f}},
        {"tense", {{0, 2, 3, 5, 7, 8, 11}, 140, 185.0f, {0, 3, 4, 0}, 0.6f}},
        {"final", {{0, 2, 4, 5, 7, 9, 11}, 96, 246.9f, {0, 3, 4, 0}, 0.4f}},
    };
    const std::string mood_name = entry.choice("mood", {"calm", "bright", "dark", "tense", "final"}, "calm");
    const Mood& mood = k_moods.at(mood_name);
    const int seconds = entry.number("seconds", 8, 1, 120);
    Random random(entry.number("seed", 0, 0, 2147483647));

    const int frames = seconds * k_rate;
    // Stereo, interleaved left then right, so two floats per frame.
    std::vector<float> out(static_cast<std::size_t>(frames) * 2);
    // Notes past the end wrap to the start, so the loop has no seam.
    const auto note = [&](float start, float duration, float hz, float level, float pan, float decay,
                          float harmonic) {
        const int first = static_cast<int>(start * k_rate);
        const int count = static_cast<int>(duration * k_rate);
        for (int i = 0; i < count; ++i) {
            const float t = static_cast<float>(i) / k_rate;
            // A 10 ms rise, an exponential decay and a 50 ms fall to silence at the note's end, so
            // notes never end with a jump.
            const float env = std::min(1.0f, t / 0.01f) * std::exp(-t * decay) *
                              std::min(1.0f, (duration - t) / 0.05f);
            const float v = level * env *
                            (std::sin(k_two_pi * hz * t) + harmonic * std::sin(k_two_pi * 2 * hz * t));
            // Frames past the end are taken modulo the loop length.
            const std::size_t at = static_cast<std::size_t>((first + i) % frames) * 2;
            // pan 0 is full left, 1 full right, 0.5 centred.
            out[at] += v * (1 - pan);
            out[at + 1] += v * pan;
        }
    };
    const auto degree_hz = [&](int degree, int octave) {
        const int size = static_cast<int>(mood.scale.size());
        // Degrees past the scale climb octaves: in "calm" degree 9 is scale[2] = 4 plus 12, so 16
        // semitones, 220 · 2^(16/12) ≈ 554 Hz.
        const int semitones = mood.scale[static_cast<std::size_t>(degree % size)] + 12 * (octave + degree / size);
        return mood.root * std::pow(2.0f, semitones / 12.0f);
    };

    const float beat = 60.0f / mood.bpm;
    // Calm at 8 s: a beat is 0.833 s, 9.6 beats fit and 9 whole beats are kept.
    const int beats = std::max(1, static_cast<int>(seconds / beat));
    // Whole beats fill the loop exactly.
    const float step = static_cast<float>(seconds) / beats;
    for (int b = 0; b < beats; ++b) {
        // The chord moves on every four beats and repeats its list in turn.
        const int chord = mood.chords[static_cast<std::size_t>((b / 4) % mood.chords.size())];
        const float at = b * step;
        if (b % 4 == 0)
            for (int voice = 0; voice < 3; ++voice)
                note(at, 4 * step, degree_hz(chord + 2 * voice, 0), 0.08f, 0.5f, 0.3f, 0.0f);
        // A bass note an octave down on every beat.
        note(at, step, degree_hz(chord, -1), 0.25f, 0.5f, 3.0f, 0.3f);
        if (mood_name == "tense")
            note(at + step / 2, step / 2, degree_hz(chord, -1), 0.15f, 0.5f, 6.0f, 0.3f);
        for (int half = 0; half < 2; ++half) {
            // Each half beat of melody is left out with chance 0.25; the numbers drawn therefore
            // vary per beat but still follow from the seed.
            if (random.next() < 0.25f)
                continue;
            // A chord tone (degree 0, 2 or 4 above the chord), taken seven degrees, an octave,
            // higher with chance 0.3.
            const int tone = chord + 2 * random.below(3) + (random.next() < 0.3f ? 7 : 0);
            note(at + half * step / 2, step / 2, degree_hz(tone, 1), 0.12f, 0.2f + 0.6f * random.next(), 4.0f,
                 mood.brightness);
        }
    }
    // No fades, since the notes wrap and the loop's ends must join.
    finish(out, 2, 0.5f, false);
    return encode(out, 2, 0.2f);
}

} // namespace bake
