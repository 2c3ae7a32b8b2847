#include "base/filebuffer.h"

#include "base/files.h"

#include <algorithm>
#include <cstring>

namespace vek {

namespace {

const int read_ahead_size = 4096;

} // namespace

FileBuffer::FileBuffer(int mode, const FilePath& path, int permissions)
    : Buffer(mode), m_path(path)
{
    m_fd = api::open_file(path, mode, permissions);
    if (m_fd < 0) {
        raise(errors::OpenFailed(path, api::current_dir()));
        return;
    }
    if (mode & READ)
        m_ahead.resize(read_ahead_size);
}

FileBuffer::~FileBuffer()
{
    if (m_fd != -1)
        api::close(m_fd);
}

std::int64_t FileBuffer::position() const
{
    if (m_ahead_length > 0)
        return m_ahead_start + m_ahead_next;
    return api::seek(m_fd, 0, FROM_CURRENT);
}

void FileBuffer::drop_read_ahead()
{
    if (m_ahead_next < m_ahead_length)
        api::seek(m_fd, m_ahead_start + m_ahead_next, FROM_START);
    m_ahead_length = 0;
    m_ahead_next = 0;
}

int FileBuffer::write(const void* data, int length)
{
    drop_read_ahead();
    return api::write(m_fd, data, length);
}

int FileBuffer::read(void* data, int length)
{
    if (m_ahead.empty() || length <= 0)
        return api::read(m_fd, data, length);
    char* out = static_cast<char*>(data);
    int done = 0;
    for (;;) {
        const int count = std::min(m_ahead_length - m_ahead_next, length - done);
        if (count > 0) {
            std::memcpy(out + done, m_ahead.data() + m_ahead_next, static_cast<std::size_t>(count));
            m_ahead_next += count;
            done += count;
        }
        if (done == length)
            return done;

        // The block is used up: the descriptor stands at the logical position.
        const std::int64_t start =
            m_ahead_length > 0 ? m_ahead_start + m_ahead_length : api::seek(m_fd, 0, FROM_CURRENT);
        if (length - done >= read_ahead_size || start < 0) {
            m_ahead_length = 0;
            m_ahead_next = 0;
            const int direct = api::read(m_fd, out + done, length - done);
            return direct < 0 ? (done > 0 ? done : direct) : done + direct;
        }
        const int filled = api::read(m_fd, m_ahead.data(), read_ahead_size);
        if (filled <= 0) {
            // The old block stays, so a step back still needs no system call.
            return done > 0 ? done : filled;
        }
        m_ahead_start = start;
        m_ahead_length = filled;
        m_ahead_next = 0;
    }
}

int FileBuffer::seek(int offset, const int& origin)
{
    const bool from_end = !(origin & FROM_START) && !(origin & FROM_CURRENT) && (origin & FROM_END);
    if (m_ahead_length > 0 && !from_end) {
        const std::int64_t target =
            (origin & FROM_START) || !(origin & FROM_CURRENT) ? offset : m_ahead_start + m_ahead_next + offset;
        if (target < 0)
            return -1; // as the system answers, leaving the position
        if (target >= m_ahead_start && target <= m_ahead_start + m_ahead_length) {
            m_ahead_next = static_cast<int>(target - m_ahead_start);
            return static_cast<int>(target);
        }
        m_ahead_length = 0;
        m_ahead_next = 0;
        return static_cast<int>(api::seek(m_fd, target, FROM_START));
    }
    drop_read_ahead();
    return static_cast<int>(api::seek(m_fd, offset, origin));
}

bool FileBuffer::eof() const
{
    if (m_ahead_next < m_ahead_length)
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
    return static_cast<int>(api::file_size(m_fd));
}

int FileBuffer::remaining() const
{
    const std::int64_t end = api::file_size(m_fd);
    const std::int64_t at = position();
    if (end < 0 || at < 0)
        return -1;
    return static_cast<int>(std::max<std::int64_t>(end - at, 0));
}

} // namespace vek
