// A growable byte vector with a position: the buffer of serialised data held
// in memory.
#pragma once

#include "base/buffer.h"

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
    std::vector<char> m_data;
    std::size_t m_position = 0;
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
