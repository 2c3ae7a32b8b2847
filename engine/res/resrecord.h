// The objects the resource service manages and its record of each one.
#pragma once

#include "base/sharedobject.h"
#include "base/strcache.h"

#include <boost/function.hpp>

namespace vek {

class ResHandleBase;
class ResLoader;
class ResSource;

// The base of every managed object. A resource that refers to other
// resources holds handles to them and shows them through these operations.
class Resource {
public:
    using Collector = boost::function<void(ResHandleBase&)>;

    Resource() = default;
    virtual ~Resource();

    // Loads what the resource refers to; the service calls it inside its
    // cycle guard.
    virtual void load_dependencies();
    // Calls f once on each handle the resource holds.
    virtual void collect_dependencies(const Collector& f);

    // Lets go of every resource the handles hold.
    void release_handles();
};

// One loaded resource as the service keeps it. Handles hold it weakly and
// count themselves in m_use_count.
struct ResRecord {
    ResRecord() = default;
    ResRecord(const ResRecord&) = delete;
    ResRecord& operator=(const ResRecord&) = delete;

    // A record for a resource made in code: now as its time, no source, no loader.
    static SharedPtr<ResRecord> from_resource(const SharedPtr<Resource>& resource);

    bool in_use() const { return m_use_count != 0; }

    SharedPtr<Resource> m_resource;
    // Seconds since the epoch of the image it was made from.
    int m_time = 0;
    StrCache m_tag;
    WeakPtr<ResSource> m_source;
    WeakPtr<ResLoader> m_loader;
    int m_use_count = 0;
};

} // namespace vek
