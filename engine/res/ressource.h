// A place resource files are opened from, and one file opened there.
#pragma once

#include "base/buffer.h"
#include "base/sharedobject.h"
#include "base/strcache.h"

#include <map>
#include <string>
#include <vector>

namespace vek {

class ResSource;

// One opened file: the buffer stands at its start.
struct ResImage {
    // Not owned.
    ResSource* m_source = nullptr;
    SharedPtr<Buffer> m_buffer;
    // Seconds since the epoch: the file's modification time, or the time of
    // opening for a file opened with the create bit.
    int m_time = 0;
};

class ResSource : public SharedObject {
public:
    // Each configuration key the source declares, with its ordered values.
    using Keys = std::map<StrCache, std::vector<StrCache>>;

    // Mode bits are those of Buffer. Null when the source does not have the
    // name or cannot open it so.
    virtual SharedPtr<ResImage> open(const std::string& name, int mode) = 0;
    // Turns a path of one of the source's files back into the plain resource
    // name; false when the path is not the source's.
    virtual bool to_resource_name(std::string& path) = 0;
    // Replaces the name by the source's full path when a file is there.
    virtual bool resolve(std::string& name) = 0;
    // Called once when the source is added to the service.
    virtual void scan();
    virtual void shutdown();

    Keys keys;
};

} // namespace vek
