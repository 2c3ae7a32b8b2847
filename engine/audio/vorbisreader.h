// An Ogg Vorbis file read frame by frame through the mixer's file procedures.
#pragma once

#include "audio/mixer.h"

#include <memory>

namespace vek {

class VorbisReader {
public:
    VorbisReader();
    ~VorbisReader();
    VorbisReader(const VorbisReader&) = delete;
    VorbisReader& operator=(const VorbisReader&) = delete;

    // A mixer error code; the file is read from offset 0.
    int open(const MixerFileProcs& procs, void* user);
    int rate() const { return m_rate; }
    int channels() const { return m_channels; }
    // Length in frames, -1 when unknown.
    std::int64_t length();

    // One frame into lr (mono is copied to both); 1 read, 0 the end, -1 a
    // fault in the data.
    int read(float* lr)
    {
        if (m_chunk_pos >= m_chunk_frames) {
            const int got = refill();
            if (got <= 0)
                return got;
        }
        lr[0] = m_chunk[0][m_chunk_pos];
        lr[1] = m_chunk[m_channels - 1][m_chunk_pos];
        ++m_chunk_pos;
        return 1;
    }
    // Up to `count` frames into lr, interleaved stereo; the number read, 0
    // at the end, -1 on a fault before any frame.
    int read_many(float* lr, int count);
    bool seek(std::int64_t frame);

    struct File;

private:
    // The next decoded chunk: 1, or 0 at the end, -1 on a fault.
    int refill();

    std::unique_ptr<File> m_file;
    int m_rate = 0;
    int m_channels = 0;
    float** m_chunk = nullptr;
    int m_chunk_frames = 0;
    int m_chunk_pos = 0;
};

} // namespace vek
