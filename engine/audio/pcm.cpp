/*
 * Decodes whole sound files held in memory into interleaved float frames. The first bytes choose
 * the decoder. Ogg Vorbis is read frame by frame through a memory-backed file handed to
 * VorbisReader. RIFF/WAVE is first checked for chunk sizes that fit, then loaded and converted to
 * native float by SDL. decode_pcm resets the output before decoding and again on any failure, and
 * treats a decode that yields no frames as a format error.
 */
#include "audio/pcm.h"

#include "audio/mixer.h"
#include "audio/vorbisreader.h"

#include <SDL.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace vek {

namespace {

// A read cursor over the caller's block; pos never passes size, because read clamps to the bytes
// left and seek refuses offsets beyond size.
struct MemoryFile {
    const unsigned char* data;
    std::size_t size;
    std::size_t pos;
};

std::uint64_t memory_length(void* user)
{
    return static_cast<MemoryFile*>(user)->size;
}

int memory_read(void* dest, int length, void* user)
{
    MemoryFile& file = *static_cast<MemoryFile*>(user);
    // At pos == size this yields 0, which the reader takes as end of file.
    const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(length), file.size - file.pos);
    std::memcpy(dest, file.data + file.pos, n);
    file.pos += n;
    return static_cast<int>(n);
}

bool memory_seek(std::uint64_t offset, void* user)
{
    MemoryFile& file = *static_cast<MemoryFile*>(user);
    if (offset > file.size)
        return false;
    file.pos = static_cast<std::size_t>(offset);
    return true;
}

// Nothing to free: the block belongs to the caller.
void memory_close(void*) {}

int decode_ogg(const void* data, std::size_t size, Pcm& out)
{
    MemoryFile file{static_cast<const unsigned char*>(data), size, 0};
    const MixerFileProcs procs{memory_close, memory_length, memory_read, memory_seek};
    VorbisReader reader;
    const int error = reader.open(procs, &file);
    if (error != MIXER_OK)
        return error;
    out.rate = reader.rate();
    out.channels = reader.channels();
    // Grown as decoded: the header's totals are not trusted.
    float frame[2];
    int got;
    while ((got = reader.read(frame)) > 0) {
        out.samples.push_back(frame[0]);
        if (out.channels == 2)
            out.samples.push_back(frame[1]);
    }
    // A negative count is a decode failure; decode_pcm then empties whatever frames were already
    // appended.
    if (got < 0)
        return MIXER_ERROR_CODEC;
    return MIXER_OK;
}

std::uint32_t read_u32(const unsigned char* p)
{
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

// SDL believes the sizes the chunks declare and reserves them; a chunk that
// runs past the end of the data is refused here instead.
bool chunks_fit(const unsigned char* bytes, std::size_t size)
{
    // Starts past the 12-byte RIFF header (tag, size, WAVE). Each chunk has an 8-byte header with
    // its little-endian length at offset 4.
    std::size_t pos = 12;
    while (size - pos >= 8) {
        const std::uint64_t length = read_u32(bytes + pos + 4);
        // Comparing against the bytes left after the chunk header keeps pos + 8 + length from
        // overflowing.
        if (length > size - pos - 8)
            return false;
        // Odd-length chunks carry one pad byte: a 7-byte chunk at 12 moves pos to 12 + 8 + 7 + 1 =
        // 28.
        pos += 8 + static_cast<std::size_t>(length) + (length & 1);
        // Only a missing pad byte on the last chunk can take pos past size. That is accepted, and
        // returning here keeps size - pos from wrapping.
        if (pos > size)
            return true;
    }
    return true;
}

int decode_wav(const void* data, std::size_t size, Pcm& out)
{
    if (!chunks_fit(static_cast<const unsigned char*>(data), size))
        return MIXER_ERROR_FILEFORM;
    // size fits an int, because decode_pcm refuses larger blocks.
    SDL_RWops* rw = SDL_RWFromConstMem(data, static_cast<int>(size));
    if (!rw)
        return MIXER_ERROR_MEM;
    SDL_AudioSpec spec;
    Uint8* buffer = nullptr;
    Uint32 length = 0;
    if (!SDL_LoadWAV_RW(rw, 1, &spec, &buffer, &length))
        return MIXER_ERROR_FILEFORM;
    int error = MIXER_OK;
    if (spec.channels < 1 || spec.channels > 2 || spec.freq <= 0 || length == 0) {
        error = MIXER_ERROR_FILEFORM;
    } else {
        SDL_AudioCVT cvt;
        // Same channels and rate on both sides, so the conversion only changes the sample format
        // to native float.
        if (SDL_BuildAudioCVT(&cvt, spec.format, spec.channels, spec.freq, AUDIO_F32SYS, spec.channels,
                              spec.freq) < 0) {
            error = MIXER_ERROR_FILEFORM;
        } else {
            // SDL converts in place and may need len * len_mult bytes, so the copy is made that
            // large.
            std::vector<Uint8> bytes(static_cast<std::size_t>(length) * (cvt.len_mult > 0 ? cvt.len_mult : 1));
            std::memcpy(bytes.data(), buffer, length);
            cvt.buf = bytes.data();
            cvt.len = static_cast<int>(length);
            if (cvt.needed && SDL_ConvertAudio(&cvt) < 0) {
                error = MIXER_ERROR_FILEFORM;
            } else {
                const int converted = cvt.needed ? cvt.len_cvt : static_cast<int>(length);
                const std::size_t count = static_cast<std::size_t>(converted) / sizeof(float);
                out.rate = spec.freq;
                out.channels = spec.channels;
                // Trimmed to whole frames: 7 floats of stereo keep 6.
                out.samples.resize(count - count % static_cast<std::size_t>(spec.channels));
                if (!out.samples.empty())
                    std::memcpy(out.samples.data(), bytes.data(), out.samples.size() * sizeof(float));
            }
        }
    }
    SDL_FreeWAV(buffer);
    return error;
}

} // namespace

int sound_format(const void* data, std::size_t size)
{
    const char* bytes = static_cast<const char*>(data);
    if (size >= 4 && std::memcmp(bytes, "OggS", 4) == 0)
        return 1;
    if (size >= 12 && std::memcmp(bytes, "RIFF", 4) == 0 && std::memcmp(bytes + 8, "WAVE", 4) == 0)
        return 2;
    return 0;
}

int decode_pcm(const void* data, std::size_t size, Pcm& out)
{
    out = Pcm();
    int error = MIXER_ERROR_FILEFORM;
    switch (sound_format(data, size)) {
    case 1:
        error = decode_ogg(data, size, out);
        break;
    case 2:
        // decode_wav hands the size to SDL as an int, so larger blocks are refused.
        if (size > static_cast<std::size_t>(SDL_MAX_SINT32))
            error = MIXER_ERROR_MEM;
        else
            error = decode_wav(data, size, out);
        break;
    default:
        break;
    }
    // Nothing to play is no sound.
    if (error == MIXER_OK && out.frames() == 0)
        error = MIXER_ERROR_FILEFORM;
    if (error != MIXER_OK)
        out = Pcm();
    return error;
}

} // namespace vek
