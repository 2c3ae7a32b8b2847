// Named volumes (independent byte blocks) packed into one buffer and found
// again by name: a version byte, the count, then each volume's name, size
// and data.
#pragma once

#include "base/exceptions.h"

#include <map>
#include <string>

namespace vek {

class Buffer;

namespace errors {
VEK_ERROR(ArchiveIsClosed, Archive, "archive is closed");
VEK_ERROR(VolumeNotFound, Archive, "volume {0} not found in archive", std::string);
VEK_ERROR(VolumeAlreadyExists, Archive, "volume {0} already exists in archive", std::string);
} // namespace errors

class Archive {
public:
    enum State { CLOSED = 0, READING = 1, WRITING = 2 };

    Archive() = default;
    ~Archive();
    Archive(const Archive&) = delete;
    Archive& operator=(const Archive&) = delete;

    // Starts an archive at the buffer's position; the buffer is not owned.
    void create(Buffer* buffer);
    // Reads the table of volumes from the buffer's position.
    void open(Buffer* buffer);
    // Writing: starts the named volume and returns the buffer to write its
    // content to; a name already written raises VolumeAlreadyExists, since a
    // reader would find only one of the two. Reading: the buffer positioned
    // at the volume's data.
    Buffer* volume(const std::string& name);
    // Writes the size of the volume being written.
    void finish_volume();
    // Writing: completes the count. Reading: leaves the buffer after the
    // last volume.
    void close();

    int state() const { return m_state; }

private:
    Buffer* m_buffer = nullptr;
    int m_state = CLOSED;
    std::map<std::string, int> m_volumes;
    int m_count_offset = 0;
    // 0 while no volume is being written.
    int m_size_offset = 0;
    int m_end = 0;
};

} // namespace vek
