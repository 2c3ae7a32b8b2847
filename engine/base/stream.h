// The stream base over a buffer, and the back-reference tables shared by
// every kind of thing a binary stream writes once and refers to after.
#pragma once

#include "base/buffer.h"

#include <map>

namespace vek {

class Stream {
public:
    explicit Stream(Buffer* buffer);
    Stream(const Stream&) = delete;
    Stream& operator=(const Stream&) = delete;
    virtual ~Stream();

    virtual int write(const void* data, int length) { return m_buffer->quick_write(data, length); }
    // The count actually read.
    virtual int read(void* data, int length) { return m_buffer->quick_read(data, length); }
    virtual bool eof();
    // Origin flags: 1 from the start, 2 from the current position, 4 from the end.
    virtual int seek(int offset, const int& origin);
    virtual int tell();
    virtual int size();
    // Throws the stream's own error; returns only when an interceptor handled it.
    virtual void error(const char* message) = 0;
    virtual void reset();

    int property(unsigned key, int default_value) const;
    void set_property(unsigned key, int value);

    Buffer* buffer() const { return m_buffer; }
    // Bytes between the position and the end, or -1 when the buffer cannot tell.
    int bytes_left();

protected:
    std::map<unsigned, int> m_properties;
    Buffer* m_buffer;
};

class AutoStream : public Stream {
public:
    explicit AutoStream(Buffer* buffer);

    void reset() override;

    int next_id();
    // -1 when the pointer has no id yet.
    int find_id(const void* pointer) const;
    // Null when nothing is recorded under the id.
    void* find_pointer(int id) const;
    void add_reference(const void* pointer, int id);

private:
    std::map<const void*, int> m_ids;
    std::map<int, void*> m_pointers;
    int m_next_id = 0;
};

} // namespace vek
