/*
 * Buffers a descriptor through one block that is idle, holding bytes read ahead, or holding bytes
 * written but not yet sent. Reads, seeks, the size and end queries and non-appending writes first
 * send the held bytes, and a write first drops the read-ahead by seeking the descriptor back, so
 * the two uses never mix. A failed send only sets m_lost, which the next write or flush reports.
 */
#include "base/filebuffer.h"

#include "base/files.h"

#include <algorithm>

namespace vek {

namespace {

const int block_size = 4096;

} // namespace

FileBuffer::FileBuffer(int mode, const FilePath& path, int permissions)
    : Buffer(mode), m_path(path)
{
    m_fd = api::open_file(path, mode, permissions);
    if (m_fd < 0) {
        // When an interceptor handles the error the object stays unopened, with a negative
        // descriptor and no block.
        raise(errors::OpenFailed(path, api::current_dir()));
        return;
    }
    if (mode & (READ | WRITE))
        m_block.resize(block_size);
}

FileBuffer::~FileBuffer()
{
    if (m_fd == -1)
        return;
    // A failure here only sets m_lost, which nothing is left to report.
    write_behind_out();
    api::close(m_fd);
}

bool FileBuffer::writes_behind() const
{
    return (m_mode & WRITE) && !m_write_through && !m_block.empty();
}

void FileBuffer::close_window()
{
    m_state = Block::idle;
    m_cursor = nullptr;
    m_read_end = nullptr;
    m_write_end = nullptr;
}

void FileBuffer::open_reading(std::int64_t start, int length)
{
    m_state = Block::reading;
    m_start = start;
    m_length = length;
    m_cursor = m_block.data();
    m_read_end = m_block.data() + length;
    // Writes are never done in a block read from the file.
    m_write_end = m_block.data();
}

void FileBuffer::open_writing()
{
    m_state = Block::writing;
    m_cursor = m_block.data();
    m_write_end = m_block.data() + m_block.size();
    // Nothing is read back from bytes not yet written.
    m_read_end = m_block.data();
}

std::int64_t FileBuffer::position() const
{
    // While reading, the descriptor stands at the block's end, so the logical position is counted
    // from the block; callers send held bytes first, as the descriptor does not count them.
    if (m_state == Block::reading)
        return m_start + (m_cursor - m_block.data());
    return api::seek(m_fd, 0, FROM_CURRENT);
}

void FileBuffer::write_behind_out()
{
    if (m_state != Block::writing)
        return;
    const char* next = m_block.data();
    const char* end = m_cursor;
    // The window closes before the writes, so after a failure the block is idle and the unsent
    // bytes are dropped.
    close_window();
    while (next < end) {
        const int written = api::write(m_fd, next, static_cast<int>(end - next));
        if (written <= 0) {
            m_lost = true;
            return;
        }
        next += written;
    }
}

int FileBuffer::flush()
{
    write_behind_out();
    const bool lost = m_lost;
    m_lost = false;
    return lost ? -1 : 0;
}

void FileBuffer::set_write_through(bool on)
{
    write_behind_out();
    m_write_through = on;
}

void FileBuffer::drop_read_ahead()
{
    if (m_state != Block::reading)
        return;
    // At the block's end the descriptor already stands at the logical position, so no seek is
    // needed.
    if (m_cursor < m_read_end)
        api::seek(m_fd, position(), FROM_START);
    close_window();
}

int FileBuffer::write(const void* data, int length)
{
    if (m_state == Block::writing) {
        if (length <= 0)
            return 0;
        if (length <= m_write_end - m_cursor) {
            detail::copy_bytes(m_cursor, data, static_cast<std::size_t>(length));
            m_cursor += length;
            return length;
        }
        write_behind_out();
    }
    drop_read_ahead();
    if (m_lost) {
        // The bytes held back for earlier writes never reached the file.
        m_lost = false;
        return -1;
    }
    // A write of a whole block or more goes straight to the file: 4096 bytes do, 4095 start a new
    // block. Lengths of zero or less are left to the system call.
    if (!writes_behind() || length <= 0 || length >= block_size)
        return api::write(m_fd, data, length);
    open_writing();
    detail::copy_bytes(m_cursor, data, static_cast<std::size_t>(length));
    m_cursor += length;
    return length;
}

int FileBuffer::read(void* data, int length)
{
    write_behind_out();
    if (!(m_mode & READ) || m_block.empty() || length <= 0)
        return api::read(m_fd, data, length);
    char* out = static_cast<char*>(data);
    int done = 0;
    for (;;) {
        if (m_state == Block::reading) {
            const int count = std::min(static_cast<int>(m_read_end - m_cursor), length - done);
            if (count > 0) {
                detail::copy_bytes(out + done, m_cursor, static_cast<std::size_t>(count));
                m_cursor += count;
                done += count;
            }
        }
        if (done == length)
            return done;

        // The block is used up: the descriptor stands at the logical position.
        const std::int64_t start =
            m_state == Block::reading ? m_start + m_length : api::seek(m_fd, 0, FROM_CURRENT);
        // A failed seek leaves the start unknown, so the rest is read directly; bytes already
        // copied are still reported if that read fails.
        if (length - done >= block_size || start < 0) {
            close_window();
            const int direct = api::read(m_fd, out + done, length - done);
            return direct < 0 ? (done > 0 ? done : direct) : done + direct;
        }
        const int filled = api::read(m_fd, m_block.data(), block_size);
        if (filled <= 0) {
            // The old block stays, so a step back still needs no system call.
            return done > 0 ? done : filled;
        }
        open_reading(start, filled);
    }
}

int FileBuffer::seek(int offset, const int& origin)
{
    write_behind_out();
    // Only FROM_END alone counts as from the end; a mix with FROM_START or FROM_CURRENT is handled
    // as one of those.
    const bool from_end = !(origin & FROM_START) && !(origin & FROM_CURRENT) && (origin & FROM_END);
    if (m_state == Block::reading && !from_end) {
        const std::int64_t target =
            (origin & FROM_START) || !(origin & FROM_CURRENT) ? offset : position() + offset;
        if (target < 0)
            return -1; // as the system answers, leaving the position
        // The end is included: with a block holding bytes 8192 to 12287, a seek to 12288 moves
        // only the cursor, while 8191 needs a system call.
        if (target >= m_start && target <= m_start + m_length) {
            m_cursor = m_block.data() + (target - m_start);
            return static_cast<int>(target);
        }
        close_window();
        return static_cast<int>(api::seek(m_fd, target, FROM_START));
    }
    // From the end, or with no read-ahead, the descriptor must first stand at the logical position
    // for a relative seek.
    drop_read_ahead();
    return static_cast<int>(api::seek(m_fd, offset, origin));
}

bool FileBuffer::eof() const
{
    write_behind_out();
    // Unread bytes in the block mean the end is not reached, though the descriptor stands past
    // them.
    if (m_state == Block::reading && m_cursor < m_read_end)
        return false;
    return api::at_end(m_fd);
}

std::string FileBuffer::name() const
{
    std::string text = "[file ";
    detail::append_quoted(text, m_path.str());
    text += "]";
    return text;
}

int FileBuffer::size() const
{
    write_behind_out();
    return static_cast<int>(api::file_size(m_fd));
}

int FileBuffer::remaining() const
{
    write_behind_out();
    const std::int64_t end = api::file_size(m_fd);
    const std::int64_t at = position();
    if (end < 0 || at < 0)
        return -1;
    // A position past the end, which seek allows, gives 0 rather than a negative count.
    return static_cast<int>(std::max<std::int64_t>(end - at, 0));
}

} // namespace vek
