// A growable byte vector with a position: the buffer of serialised data held
// in memory.
//
// The vector grows geometrically and holds spare bytes past the size, so a
// stream's small writes land in the window without a call; the size follows
// the highest position written.
#pragma once

#include "base/buffer.h"

#include <algorithm>
#include <string>
#include <vector>

namespace vek {

class MemBuffer : public Buffer {
public:
    explicit MemBuffer(int mode);
    // A copy of the bytes; emptied with the create bit, positioned at the
    // end with the append bit.
    MemBuffer(int mode, const void* data, int length);

    // A write after a seek back overwrites.
    int write(const void* data, int length) override;
    int read(void* data, int length) override;
    int seek(int offset, const int& origin) override;
    bool eof() const override;
    std::string name() const override;
    int size() const override;
    int remaining() const override;

    // Exchanges the bytes with `other` without copying and sets the position.
    void swap_data(std::vector<char>& other, int position);
    // New mode, position 0, bytes kept.
    void reopen(int mode);
    char* data() { return m_data.data(); }
    const char* data() const { return m_data.data(); }
    void clear();
    // Grows to position + n when shorter, returns the old position's address
    // and moves past the n bytes, for writing them in place.
    char* extend(int n);
    // A copy of the bytes, position 0.
    void assign(const void* data, int length);

private:
    std::size_t position() const { return static_cast<std::size_t>(m_cursor - m_data.data()); }
    // The size, counting what writes in the window added.
    std::size_t used() const { return std::max(m_size, position()); }
    // Takes in what writes in the window added.
    void settle() { m_size = used(); }
    // Makes room for the bytes up to `end`, zero-filled past the size.
    void reserve_up_to(std::size_t end);
    // Opens the window at the position: reads up to the size, writes up to
    // the end of the vector.
    void place(std::size_t position);

    // Every byte of the vector is allocated; those from m_size on are spare.
    std::vector<char> m_data;
    std::size_t m_size = 0;
};

// Names made of a prefix and a count: prefix0, prefix1, ...
class NameCounter {
public:
    explicit NameCounter(const std::string& prefix) : m_prefix(prefix) {}

    std::string next() { return m_prefix + std::to_string(m_counter++); }

private:
    std::string m_prefix;
    int m_counter = 0;
};

} // namespace vek
