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
// A buffer opened for reading keeps a read-ahead block, so that a reader
// taking one byte at a time and stepping back one byte for a push-back
// makes no system call per byte. Its position is always the logical one.
class FileBuffer : public Buffer {
public:
    // Raises OpenFailed when the file cannot be opened. Permission bits 4
    // and 2 give the owner read and write permission on a created file.
    FileBuffer(int mode, const FilePath& path, int permissions = 6);
    ~FileBuffer() override;

    int write(const void* data, int length) override;
    int read(void* data, int length) override;
    int seek(int offset, const int& origin) override;
    // At or past the end.
    bool eof() const override;
    std::string name() const override;
    int size() const override;
    int remaining() const override;

    const FilePath& path() const { return m_path; }

private:
    std::int64_t position() const;
    // Puts the descriptor back at the logical position and forgets the block.
    void drop_read_ahead();

    int m_fd = -1;
    FilePath m_path;
    // The bytes [m_ahead_start, m_ahead_start + m_ahead_length) of the file;
    // the descriptor stands at their end and the logical position is
    // m_ahead_start + m_ahead_next. Empty when m_ahead_length is 0.
    std::vector<char> m_ahead;
    std::int64_t m_ahead_start = 0;
    int m_ahead_length = 0;
    int m_ahead_next = 0;
};

} // namespace vek
