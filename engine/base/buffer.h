// The byte store under every stream, and its two simplest kinds: the buffer
// that discards everything and the one over a std::string.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace vek {

namespace detail {

// The first and the last sizeof(Word) bytes of n, which may overlap.
template <class Word>
inline void copy_ends(char* out, const char* in, std::size_t n)
{
    Word head, tail;
    std::memcpy(&head, in, sizeof head);
    std::memcpy(&tail, in + n - sizeof tail, sizeof tail);
    std::memcpy(out, &head, sizeof head);
    std::memcpy(out + n - sizeof tail, &tail, sizeof tail);
}

// Copies n bytes of non-overlapping storage. The streams move 1 to 8 bytes
// at a time; those take a few fixed-size moves instead of a library call.
inline void copy_bytes(void* to, const void* from, std::size_t n)
{
    char* out = static_cast<char*>(to);
    const char* in = static_cast<const char*>(from);
    if (n > 16)
        std::memcpy(out, in, n);
    else if (n >= 8)
        copy_ends<std::uint64_t>(out, in, n);
    else if (n >= 4)
        copy_ends<std::uint32_t>(out, in, n);
    else if (n >= 2)
        copy_ends<std::uint16_t>(out, in, n);
    else if (n == 1)
        *out = *in;
}

} // namespace detail

class Buffer {
public:
    // Mode bits, fixed at construction.
    enum {
        CREATE = 0x01,   // create a missing file; without APPEND also empty it
        APPEND = 0x02,   // writes land at the end
        READ = 0x04,
        WRITE = 0x08,
        TRUNCATE = 0x80, // empty an existing file on opening
    };
    // Seek origins.
    enum {
        FROM_START = 1,
        FROM_CURRENT = 2,
        FROM_END = 4,
    };

    explicit Buffer(int mode) : m_mode(mode) {}
    virtual ~Buffer();
    Buffer(const Buffer&) = delete;
    Buffer& operator=(const Buffer&) = delete;

    virtual int write(const void* data, int length) = 0;
    // Fewer bytes than asked at the end.
    virtual int read(void* data, int length) = 0;
    virtual int seek(int offset, const int& origin) = 0;
    virtual bool eof() const = 0;
    // The buffer's name in stream errors.
    virtual std::string name() const = 0;
    virtual int size() const = 0;
    // Bytes from the position to the end, or -1 when the buffer cannot tell;
    // lets readers reject a length read from the data before reserving memory.
    virtual int remaining() const { return -1; }

    // For a kind without a window that still holds its bytes at hand: the
    // bytes from the position on, which a reader may scan in place before
    // seeking past what it took. 0 when there are none; the reader then
    // reads as usual.
    virtual int view(const char*& bytes) const;

    int mode() const { return m_mode; }

    // The streams' small reads and writes: served in the window when they
    // fit, with the same effect as the virtual operation they stand for.
    int quick_write(const void* data, int length)
    {
        if (length > 0 && length <= m_write_end - m_cursor) {
            detail::copy_bytes(m_cursor, data, static_cast<std::size_t>(length));
            m_cursor += length;
            return length;
        }
        return write(data, length);
    }
    int quick_read(void* data, int length)
    {
        if (length > 0 && length <= m_read_end - m_cursor) {
            detail::copy_bytes(data, m_cursor, static_cast<std::size_t>(length));
            m_cursor += length;
            return length;
        }
        return read(data, length);
    }

    // Reading the window in place: the bytes that may be read there, and
    // moving the position past `count` of them, as a read would.
    int readable(const char*& bytes) const
    {
        bytes = m_cursor;
        return m_read_end > m_cursor ? static_cast<int>(m_read_end - m_cursor) : 0;
    }
    void consume(int count) { m_cursor += count; }

protected:
    // A kind that keeps bytes under its own control (a memory vector, a file
    // block) opens a window on them: m_cursor stands at the position, reads
    // of up to m_read_end - m_cursor bytes and writes of up to
    // m_write_end - m_cursor bytes are done there without a virtual call. An
    // end at or below the cursor closes that direction; the three pointers
    // always lie in the same storage, or are all null. The kind keeps its
    // own state in step with the cursor.
    //
    // The mode stands between the cursor and the ends: a load of the cursor
    // and an end merged into one wide load would wait on the narrow store
    // that last moved the cursor.
    char* m_cursor = nullptr;
    int m_mode;
    const char* m_read_end = nullptr;
    char* m_write_end = nullptr;

    // The seek rule of buffers held in memory: origin bits 1, 4 and 2 apply
    // in this order on an unsigned position, which then stops at the size;
    // a seek before the start wraps round and so ends at the size too.
    // Copies up to `length` bytes of `bytes` from the position and advances it.
    static int memory_read(void* data, int length, const char* bytes, std::size_t size,
                           std::size_t& position);
    static std::size_t memory_seek(std::size_t position, std::size_t size, int offset,
                                   int origin);
};

class NullBuffer : public Buffer {
public:
    explicit NullBuffer(int mode) : Buffer(mode) {}

    int write(const void* data, int length) override;
    int read(void* data, int length) override;
    int seek(int offset, const int& origin) override;
    bool eof() const override;
    std::string name() const override;
    int size() const override;
    int remaining() const override;
};

// Writes always append, whatever the position, so seeking back never lets a
// later write overwrite text.
class StringBuffer : public Buffer {
public:
    // Empty, for formatting (write + create).
    StringBuffer();
    // A copy of the text, for parsing (read).
    explicit StringBuffer(const char* text);
    explicit StringBuffer(const std::string& text);

    int write(const void* data, int length) override;
    int read(void* data, int length) override;
    int seek(int offset, const int& origin) override;
    bool eof() const override;
    std::string name() const override;
    int size() const override;
    int remaining() const override;
    // The text from the position on.
    int view(const char*& bytes) const override;

    const std::string& text() const { return m_text; }
    std::string& text() { return m_text; }

private:
    std::string m_text;
    std::size_t m_position = 0;
};

} // namespace vek
