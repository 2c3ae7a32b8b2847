/*
 * Gives resources empty dependency hooks by default; release_handles unloads whatever handles a
 * subclass reports.
 */
#include "res/resrecord.h"

#include "res/reshandle.h"

#include "base/log.h"

namespace vek {

Resource::~Resource() = default;

void Resource::load_dependencies() {}

void Resource::collect_dependencies(const Collector&) {}

void Resource::release_handles()
{
    collect_dependencies([](ResHandleBase& handle) { handle.unload(); });
}

SharedPtr<ResRecord> ResRecord::from_resource(const SharedPtr<Resource>& resource)
{
    SharedPtr<ResRecord> record(new ResRecord);
    record->m_resource = resource;
    // With no source set, reopen returns null, so this record always counts as up to date.
    record->m_time = static_cast<int>(current_time());
    return record;
}

} // namespace vek
