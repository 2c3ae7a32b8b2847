// Whole sounds decoded to float frames, and the decoder that makes them.
#pragma once

#include <cstddef>
#include <vector>

namespace vek {

// Interleaved float frames of one or two channels.
struct Pcm {
    int rate = 0;
    int channels = 0;
    std::vector<float> samples;

    long long frames() const
    {
        return channels > 0 ? static_cast<long long>(samples.size()) / channels : 0;
    }
};

// Decodes an Ogg Vorbis ("OggS") or a RIFF/WAVE file held in memory; answers
// a mixer error code (MIXER_OK on success), leaving out empty on failure.
int decode_pcm(const void* data, std::size_t size, Pcm& out);

// Which format the first bytes announce: 1 Ogg, 2 WAVE, 0 neither.
int sound_format(const void* data, std::size_t size);

} // namespace vek
