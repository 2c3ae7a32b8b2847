// The stream base over a buffer, and the back-reference tables shared by
// every kind of thing a binary stream writes once and refers to after.
#pragma once

#include "base/buffer.h"
#include "base/idindex.h"

#include <cstddef>
#include <map>
#include <utility>
#include <vector>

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
    // Also gives the kind the pointer was recorded with.
    void* find_pointer(int id, int& kind) const;
    // `kind` is the derived stream's: what sort of thing the id names.
    void add_reference(const void* pointer, int id, int kind = 0);
    // Ids below this are kept in the table indexed by id, not in the map.
    std::size_t dense_ids() const { return m_pointers.dense_size(); }

private:
    struct Slot {
        void* pointer = nullptr;
        int kind = 0;
        explicit operator bool() const { return pointer != nullptr; }
    };

    // The vector grows only while it stays about half full.
    IdIndex<Slot> m_pointers;
    std::size_t m_recorded = 0;
    // Ids by pointer, only asked for by writers: the references recorded
    // are indexed on the first look-up after them, so readers never pay.
    // Open addressing, a power of two of slots at most half full (a writer
    // asks once or more for every thing it writes); an empty slot holds null.
    void index_id(const void* pointer, int id) const;
    // Where the pointer is, or the empty slot it would take.
    std::size_t id_slot(const void* pointer) const;
    mutable std::vector<std::pair<const void*, int>> m_ids;
    mutable std::size_t m_ids_used = 0;
    mutable int m_null_id = -1;
    mutable std::vector<std::pair<const void*, int>> m_unindexed;
    int m_next_id = 0;
};

} // namespace vek
