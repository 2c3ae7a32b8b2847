// A file opened through the api file functions.
#pragma once

#include "base/buffer.h"
#include "base/filepath.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vek {

namespace errors {
VEK_ERROR(OpenFailed, File, "failed to open file {0}, current path is {1}", FilePath, FilePath);
} // namespace errors

// Seeks follow the system: a seek before the start fails (-1, position
// unchanged) and one past the end is allowed, unlike the memory buffers.
//
// One block saves system calls both ways. Read, it holds the bytes ahead of
// the position, so that a reader taking one byte at a time and stepping back
// one byte for a push-back makes no system call per byte. Written, it holds
// the bytes not yet written, which go to the file before any seek, read,
// size or end query, and when the buffer is destroyed. The position is
// always the logical one.
class FileBuffer : public Buffer {
public:
    // Raises OpenFailed when the file cannot be opened. Permission bits 4
    // and 2 give the owner read and write permission on a created file.
    FileBuffer(int mode, const FilePath& path, int permissions = 6);
    ~FileBuffer() override;

    // A write that fails returns -1, as the system's does. Bytes held in the
    // block that cannot be written fail the same way: the write that finds
    // them lost (the one that filled the block, or the first after the
    // operation that wrote them out) returns -1 and stores nothing.
    int write(const void* data, int length) override;
    int read(void* data, int length) override;
    int seek(int offset, const int& origin) override;
    // At or past the end.
    bool eof() const override;
    std::string name() const override;
    int size() const override;
    int remaining() const override;

    // Writes out the bytes held back: 0, or -1 when they could not be
    // written (then reported here and not again by a write).
    int flush();
    // Every write goes to the file at once: for a log that must hold its
    // last lines even when the program stops without closing it.
    void set_write_through(bool on);

    const FilePath& path() const { return m_path; }

private:
    enum class Block { idle, reading, writing };

    // Holds back writes in the block.
    bool writes_behind() const;
    std::int64_t position() const;
    // Writes the held-back bytes out; a failure is kept for the next write.
    void write_behind_out();
    // The same from the queries, which are const to their callers.
    void write_behind_out() const { const_cast<FileBuffer*>(this)->write_behind_out(); }
    // Puts the descriptor back at the logical position and forgets the block.
    void drop_read_ahead();
    // The block holds the file's bytes [start, start + length), the cursor at the first.
    void open_reading(std::int64_t start, int length);
    void open_writing();
    void close_window();

    int m_fd = -1;
    FilePath m_path;
    std::vector<char> m_block;
    Block m_state = Block::idle;
    // Reading: the block holds the file's bytes [m_start, m_start + m_length),
    // the descriptor stands at their end and the cursor at the position.
    // Writing: the block holds the bytes from its start to the cursor, due at
    // the descriptor's position.
    std::int64_t m_start = 0;
    int m_length = 0;
    bool m_write_through = false;
    // Held-back bytes were lost; the next write reports it.
    bool m_lost = false;
};

} // namespace vek
