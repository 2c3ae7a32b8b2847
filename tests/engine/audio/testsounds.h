// Sound files written here for the tests and the fuzz seeds: Ogg Vorbis
// through libvorbisenc and 16-bit PCM wave files.
#pragma once

#include "tools/bake/vorbisencode.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace vek {
namespace testsounds {

// Aborts instead of returning empty output, so a failed encode stops the run at once rather than
// handing an empty file to a loader.
inline std::string encode_ogg(const std::vector<float>& interleaved, int channels, int rate, float quality = 0.3f)
{
    std::string out = bake::encode_vorbis(interleaved, channels, rate, quality, 7);
    if (out.empty())
        std::abort();
    return out;
}

// Appends v little-endian, low byte first, as RIFF fields require; for example, 16 gives the bytes
// 10 00 00 00.
inline void put_u32(std::string& s, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        s.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}

inline void put_u16(std::string& s, std::uint32_t v)
{
    s.push_back(static_cast<char>(v & 0xff));
    s.push_back(static_cast<char>((v >> 8) & 0xff));
}

// Values are stored as round(v * 32768), so multiples of 1/32768 come back
// exactly.
inline std::string encode_wav(const std::vector<float>& interleaved, int channels, int rate)
{
    std::string data;
    for (float v : interleaved) {
        long q = std::lround(v * 32768.0f);
        // An input of 1.0 rounds to 32768 and is clamped to 32767; the low 16 bits of q then form
        // the two's-complement sample.
        q = std::max(-32768L, std::min(32767L, q));
        put_u16(data, static_cast<std::uint32_t>(q) & 0xffff);
    }
    // The RIFF size counts the 36 header bytes that follow it plus the data. The fmt chunk is 16
    // bytes long with format 1 and 16-bit samples, and for 44100 Hz stereo it gives a byte rate of
    // 176400 and a block align of 4.
    std::string out = "RIFF";
    put_u32(out, static_cast<std::uint32_t>(36 + data.size()));
    out += "WAVEfmt ";
    put_u32(out, 16);
    put_u16(out, 1);
    put_u16(out, static_cast<std::uint32_t>(channels));
    put_u32(out, static_cast<std::uint32_t>(rate));
    put_u32(out, static_cast<std::uint32_t>(rate * channels * 2));
    put_u16(out, static_cast<std::uint32_t>(channels * 2));
    put_u16(out, 16);
    out += "data";
    put_u32(out, static_cast<std::uint32_t>(data.size()));
    return out + data;
}

// Writes the same value to every channel of a frame, at amplitude 0.5; for example, 300 Hz at
// 44100 Hz repeats every 147 frames.
inline std::vector<float> sine(int frames, int channels, int rate, float hz)
{
    std::vector<float> out;
    for (int i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            out.push_back(0.5f * std::sin(6.2831853f * hz * static_cast<float>(i) / static_cast<float>(rate)));
    return out;
}

} // namespace testsounds
} // namespace vek
