// The byte store under every stream, and its two simplest kinds: the buffer
// that discards everything and the one over a std::string.
#pragma once

#include <cstddef>
#include <string>

namespace vek {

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

    int mode() const { return m_mode; }

protected:
    // The seek rule of buffers held in memory: origin bits 1, 4 and 2 apply
    // in this order on an unsigned position, which then stops at the size;
    // a seek before the start wraps round and so ends at the size too.
    // Copies up to `length` bytes of `bytes` from the position and advances it.
    static int memory_read(void* data, int length, const char* bytes, std::size_t size,
                           std::size_t& position);
    static std::size_t memory_seek(std::size_t position, std::size_t size, int offset,
                                   int origin);

    int m_mode;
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

    const std::string& text() const { return m_text; }
    std::string& text() { return m_text; }

private:
    std::string m_text;
    std::size_t m_position = 0;
};

} // namespace vek
