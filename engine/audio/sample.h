// Sound samples as resources: skins and code name them by file, handles
// load them on first use. The number of the resource id picks the kind: 0 a
// flat sample decoded whole (short effects that may overlap), 1 a stream
// decoded while it plays (music, long ambient loops).
#pragma once

#include "audio/mixer.h"

#include "res/resloader.h"
#include "res/resrecord.h"

#include "base/sharedobject.h"

namespace vek {

class Buffer;

class Sample : public Resource {
public:
    ~Sample() override;

    // A channel playing the sample; 0 when none can be had (also silent).
    virtual MixerHandle new_channel() const = 0;
    // 0 when unknown or silent.
    int length_ms() const;
    // False: the resource failed. Without a device the sample loads silent.
    virtual bool load(const SharedPtr<Buffer>& data) = 0;

    // The library's handle; 0 when nothing is loaded, also the silent state.
    MixerHandle id() const { return m_id; }

protected:
    // Whether the library that made m_id is still open, so it may be freed:
    // closing the library frees what it holds.
    bool library_holds_id() const;

    MixerHandle m_id = 0;
};

class FlatSample : public Sample {
public:
    ~FlatSample() override;

    MixerHandle new_channel() const override;
    bool load(const SharedPtr<Buffer>& data) override;
};

class StreamSample : public Sample {
public:
    ~StreamSample() override;

    // The one channel of the stream, rewound: every sound that plays the
    // sample restarts it.
    MixerHandle new_channel() const override;
    bool load(const SharedPtr<Buffer>& data) override;

private:
    static void stream_close(void* user);
    static std::uint64_t stream_length(void* user);
    static int stream_read(void* dest, int length, void* user);
    static bool stream_seek(std::uint64_t offset, void* user);

    // The open file; read by the decoder while the stream lives.
    SharedPtr<Buffer> m_buffer;
};

class SampleLoader : public SimpleResLoader {
public:
    // Only a file newer than the record is reloaded.
    bool is_up_to_date(const ResRecord* record, const ResDesc& desc) override;
    bool store(ResRecord* record, const ResDesc& desc) override;
    // Number 0 a flat sample, 1 a stream, else nothing.
    SharedPtr<Resource> create(const ResDesc& desc, const SharedPtr<ResImage>& image) override;
};

} // namespace vek
