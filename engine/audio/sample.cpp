/*
 * Implements sound samples as resources on top of the audio service's mixer. A flat sample copies
 * the resource's bytes into the mixer, which decodes them whole and hands out a voice for each
 * play. A stream sample keeps its buffer open and lets the mixer pull from it through four static
 * callbacks, reusing its single channel. With no available audio service, both kinds load
 * successfully with handle 0, so the resource exists but stays silent. Destructors free a handle
 * only while the mixer still owns it.
 */
#include "audio/sample.h"

#include "audio/audio.h"
#include "audio/errorreport.h"

#include "res/res.h"
#include "res/ressource.h"

#include "base/buffer.h"

#include <vector>

namespace vek {

namespace {

// The open library, null when silent.
Mixer* sample_mixer()
{
    Audio* audio = Audio::instance();
    return audio && audio->available() ? &audio->mixer() : nullptr;
}

} // namespace

Sample::~Sample() = default;

bool Sample::library_holds_id() const
{
    Mixer* mixer = sample_mixer();
    // owns rejects a handle the mixer has already dropped, as when closing it freed every sample
    // and stream.
    return m_id != 0 && mixer && mixer->owns(m_id);
}

int Sample::length_ms() const
{
    Mixer* mixer = sample_mixer();
    if (m_id == 0 || !mixer)
        return 0;
    const std::int64_t length = mixer->channel_length(m_id);
    if (length < 0) {
        report_bass_error("BASS_ChannelGetLength(m_id, BASS_POS_BYTE)");
        return 0;
    }
    const double seconds = mixer->frames_to_seconds(m_id, length);
    if (seconds < 0.0) {
        report_bass_error("BASS_ChannelBytes2Seconds");
        return 0;
    }
    // Truncated to whole milliseconds: 1.2345 s gives 1234.
    return static_cast<int>(static_cast<float>(seconds) * 1000.0f);
}

FlatSample::~FlatSample()
{
    // Nothing to free once the mixer no longer owns the handle.
    if (!library_holds_id())
        return;
    Mixer& mixer = Audio::instance()->mixer();
    if (!mixer.sample_stop(m_id))
        report_bass_error("BASS_SampleStop(m_id)");
    if (!mixer.sample_free(m_id))
        report_bass_error("BASS_SampleFree(m_id)");
}

MixerHandle FlatSample::new_channel() const
{
    Mixer* mixer = sample_mixer();
    if (m_id == 0 || !mixer)
        return 0;
    // Past MAX_SAMPLE_VOICES the mixer takes over the voice that has played furthest, so this
    // rarely comes back empty.
    const MixerHandle channel = mixer->sample_get_channel(m_id);
    if (channel == 0)
        report_bass_error("BASS_SampleGetChannel");
    return channel;
}

bool FlatSample::load(const SharedPtr<Buffer>& data)
{
    if (!data)
        return false;
    Mixer* mixer = sample_mixer();
    if (!mixer) {
        // Silent load: handle 0, yet the resource still counts as loaded.
        m_id = 0;
        return true;
    }
    const int size = data->size();
    // A negative size gives an empty block. The block is then trimmed to what read actually
    // returned, so a short or failed read loads fewer bytes.
    std::vector<char> block(static_cast<std::size_t>(size > 0 ? size : 0));
    const int got = block.empty() ? 0 : data->read(block.data(), size);
    block.resize(static_cast<std::size_t>(got > 0 ? got : 0));
    // The mixer keeps its own decoded copy, so block may go when this returns.
    m_id = mixer->sample_load(block.data(), block.size(), Mixer::MAX_SAMPLE_VOICES);
    if (m_id == 0)
        report_bass_error("BASS_SampleLoad");
    return m_id != 0;
}

StreamSample::~StreamSample()
{
    if (library_holds_id()) {
        Mixer& mixer = Audio::instance()->mixer();
        if (!mixer.channel_stop(m_id))
            report_bass_error("BASS_ChannelStop(m_id)");
        if (!mixer.stream_free(m_id))
            report_bass_error("BASS_StreamFree(m_id)");
    }
    // Released only after the stream is freed, since until then the decoder reads from it.
    m_buffer = nullptr;
}

MixerHandle StreamSample::new_channel() const
{
    Mixer* mixer = sample_mixer();
    // m_buffer is set only while a stream exists; it is cleared on a silent or failed load.
    if (!m_buffer || !mixer)
        return 0;
    // The decoder reads the buffer on the device's thread: the rewind goes
    // through the library, under its lock, which seeks the decoder too.
    if (!mixer->channel_set_position(m_id, 0))
        report_bass_error("BASS_ChannelSetPosition(m_id, 0, BASS_POS_BYTE)");
    // The same handle every time: playing the sample again restarts its one channel.
    return m_id;
}

bool StreamSample::load(const SharedPtr<Buffer>& data)
{
    if (!data)
        return false;
    Mixer* mixer = sample_mixer();
    if (!mixer) {
        m_buffer = nullptr;
        m_id = 0;
        return true;
    }
    // Set before stream_create, so the callbacks can read from it as soon as the stream exists.
    m_buffer = data;
    const MixerFileProcs procs{&StreamSample::stream_close, &StreamSample::stream_length,
                               &StreamSample::stream_read, &StreamSample::stream_seek};
    // this is the callbacks' user pointer, so the stream must be freed before the sample goes, as
    // the destructor does.
    m_id = mixer->stream_create(procs, this);
    if (m_id != 0)
        return true;
    report_bass_error("BASS_StreamCreateFileUser");
    m_buffer = nullptr;
    return false;
}

// The buffer goes with the sample.
void StreamSample::stream_close(void*) {}

std::uint64_t StreamSample::stream_length(void* user)
{
    auto* sample = static_cast<StreamSample*>(user);
    if (!sample || !sample->m_buffer)
        return 0;
    const int size = sample->m_buffer->size();
    // A negative size reads as an empty file.
    return size > 0 ? static_cast<std::uint64_t>(size) : 0;
}

int StreamSample::stream_read(void* dest, int length, void* user)
{
    auto* sample = static_cast<StreamSample*>(user);
    if (!sample || !sample->m_buffer)
        return -1;
    return sample->m_buffer->read(dest, length);
}

bool StreamSample::stream_seek(std::uint64_t offset, void* user)
{
    auto* sample = static_cast<StreamSample*>(user);
    // Offsets beyond the int range of Buffer are refused. The seek counts only when Buffer lands
    // exactly on the requested position.
    if (!sample || !sample->m_buffer || (offset >> 32) != 0 || offset > 0x7fffffffu)
        return false;
    const int position = static_cast<int>(offset);
    return sample->m_buffer->seek(position, Buffer::FROM_START) == position;
}

bool SampleLoader::is_up_to_date(const ResRecord* record, const ResDesc& desc)
{
    const SharedPtr<ResImage> image = reopen(record, desc);
    // A file that cannot be reopened counts as up to date, so it is not reloaded.
    return !image || image->m_time <= record->m_time;
}

bool SampleLoader::store(ResRecord*, const ResDesc&)
{
    // Samples are never written back.
    return false;
}

SharedPtr<Resource> SampleLoader::create(const ResDesc& desc, const SharedPtr<ResImage>& image)
{
    SharedPtr<Sample> sample;
    switch (desc.m_id.m_number) {
    case 0:
        sample = SharedPtr<Sample>(new FlatSample);
        break;
    case 1:
        sample = SharedPtr<Sample>(new StreamSample);
        break;
    default:
        return nullptr;
    }
    // A missing image passes a null buffer, which load rejects, so create returns null.
    if (!sample->load(image ? image->m_buffer : SharedPtr<Buffer>()))
        return nullptr;
    return sample;
}

} // namespace vek
