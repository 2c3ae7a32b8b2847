/*
 * Decodes an Ogg Vorbis stream with libvorbisfile, which gets its bytes from the caller's
 * MixerFileProcs through four C callbacks that catch every exception and keep their own byte
 * position. open hands the decoder a heap File as its datasource, then accepts only mono or stereo
 * within a sane rate. refill pulls up to 1024 planar float frames into m_chunk. read and read_many
 * copy from that chunk into interleaved stereo, and seek empties the chunk so the next read
 * refills from the new place.
 */
#include "audio/vorbisreader.h"

#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstdio>

namespace vek {

// The decoder's datasource: a heap object, so its address stays fixed while vf uses it; opened
// marks that vf needs ov_clear.
struct VorbisReader::File {
    MixerFileProcs procs;
    void* user = nullptr;
    // Byte offset as counted here, advanced by reads and set by successful seeks; file_tell
    // reports it without asking the procedures.
    std::uint64_t tell = 0;
    bool opened = false;
    OggVorbis_File vf;
};

namespace {

// The procedures belong to the caller and may throw; nothing may cross the
// decoder's C frames.
size_t file_read(void* ptr, size_t size, size_t count, void* source)
{
    auto& file = *static_cast<VorbisReader::File*>(source);
    const std::uint64_t want = static_cast<std::uint64_t>(size) * count;
    if (size == 0 || want == 0)
        return 0;
    // Caps one request at 2^30 bytes so it fits the int the read procedure takes; a request of
    // 3,000,000,000 asks for 0x40000000.
    const int ask = want > 0x40000000u ? 0x40000000 : static_cast<int>(want);
    int got = -1;
    try {
        got = file.procs.read(ptr, ask, file.user);
    } catch (...) {
        got = -1;
    }
    // A failure, an exception and an empty read all come back as zero items.
    if (got <= 0)
        return 0;
    // A procedure claiming more than asked must not move tell past the bytes it could have filled.
    if (got > ask)
        got = ask;
    file.tell += static_cast<std::uint64_t>(got);
    // Trailing bytes of a partial item count in tell but not in the result: with size 4 and got
    // 10, tell grows by 10 and 2 is returned.
    return static_cast<size_t>(got) / size;
}

// Resolves whence against tell or the length procedure, refuses a negative target, and changes
// tell only after the seek procedure succeeds.
int file_seek(void* source, ogg_int64_t offset, int whence)
{
    auto& file = *static_cast<VorbisReader::File*>(source);
    try {
        ogg_int64_t base = 0;
        if (whence == SEEK_CUR)
            base = static_cast<ogg_int64_t>(file.tell);
        else if (whence == SEEK_END)
            base = static_cast<ogg_int64_t>(file.procs.length(file.user));
        else if (whence != SEEK_SET)
            return -1;
        const ogg_int64_t target = base + offset;
        if (target < 0 || !file.procs.seek(static_cast<std::uint64_t>(target), file.user))
            return -1;
        file.tell = static_cast<std::uint64_t>(target);
        return 0;
    } catch (...) {
        return -1;
    }
}

long file_tell(void* source)
{
    return static_cast<long>(static_cast<VorbisReader::File*>(source)->tell);
}

// Exceptions from the close procedure are swallowed, and success is always reported.
int file_close(void* source)
{
    auto& file = *static_cast<VorbisReader::File*>(source);
    try {
        file.procs.close(file.user);
    } catch (...) {
    }
    return 0;
}

} // namespace

VorbisReader::VorbisReader() = default;

VorbisReader::~VorbisReader()
{
    // Only a successful open leaves a File with opened set; a failed one has already dropped it.
    if (m_file && m_file->opened)
        ov_clear(&m_file->vf);
}

int VorbisReader::open(const MixerFileProcs& procs, void* user)
{
    m_file.reset(new File);
    m_file->procs = procs;
    m_file->user = user;
    // ov_callbacks order: read, seek, close, tell.
    const ov_callbacks callbacks{file_read, file_seek, file_close, file_tell};
    if (ov_open_callbacks(m_file.get(), &m_file->vf, nullptr, 0, callbacks) != 0) {
        m_file.reset();
        return MIXER_ERROR_FILEFORM;
    }
    m_file->opened = true;
    const vorbis_info* info = ov_info(&m_file->vf, -1);
    // Allows 1 or 2 channels and 1 to 1,000,000 Hz; on rejection m_rate and m_channels keep their
    // earlier values.
    if (!info || info->channels < 1 || info->channels > 2 || info->rate <= 0 || info->rate > 1000000) {
        ov_clear(&m_file->vf);
        m_file.reset();
        return MIXER_ERROR_FILEFORM;
    }
    m_rate = static_cast<int>(info->rate);
    m_channels = info->channels;
    return MIXER_OK;
}

std::int64_t VorbisReader::length()
{
    if (!m_file)
        return -1;
    // -1 asks for the whole chained stream; a negative result from the library becomes -1.
    const ogg_int64_t total = ov_pcm_total(&m_file->vf, -1);
    return total < 0 ? -1 : total;
}

int VorbisReader::refill()
{
    if (!m_file)
        return -1;
    for (;;) {
        int section = 0;
        // m_chunk points into the decoder's planar buffers, so it is only read until the next
        // decoder call; OV_HOLE, a gap in the data, is skipped by decoding again.
        const long got = ov_read_float(&m_file->vf, &m_chunk, 1024, &section);
        if (got == OV_HOLE)
            continue;
        if (got < 0)
            return -1;
        if (got == 0)
            return 0;
        // A chained file may change its layout; frames of another layout are
        // not played.
        const vorbis_info* info = ov_info(&m_file->vf, section);
        // Only the channel count is compared, so a section at another rate with the same count is
        // still played.
        if (!info || info->channels != m_channels)
            return -1;
        m_chunk_frames = static_cast<int>(got);
        m_chunk_pos = 0;
        return 1;
    }
}

int VorbisReader::read_many(float* lr, int count)
{
    int done = 0;
    while (done < count) {
        // After some frames, an end or a fault is not reported until the next call, which starts
        // from an empty chunk.
        if (m_chunk_pos >= m_chunk_frames) {
            const int got = refill();
            if (got <= 0)
                return done > 0 ? done : got;
        }
        const int n = std::min(count - done, m_chunk_frames - m_chunk_pos);
        const float* left = m_chunk[0] + m_chunk_pos;
        // The right channel is channel 0 for mono and channel 1 for stereo.
        const float* right = m_chunk[m_channels - 1] + m_chunk_pos;
        float* to = lr + 2 * done;
        for (int k = 0; k < n; ++k) {
            to[2 * k] = left[k];
            to[2 * k + 1] = right[k];
        }
        m_chunk_pos += n;
        done += n;
    }
    return done;
}

bool VorbisReader::seek(std::int64_t frame)
{
    if (!m_file)
        return false;
    // The chunk is dropped even when the seek fails, so stale frames are never played after a
    // seek.
    m_chunk_frames = 0;
    m_chunk_pos = 0;
    return ov_pcm_seek(&m_file->vf, frame) == 0;
}

} // namespace vek
