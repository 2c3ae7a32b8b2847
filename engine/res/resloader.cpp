/*
 * Default loader behavior. A record stays loaded after its last user goes, and a record is checked
 * by reopening its file from the record's own source and comparing times. SimpleResLoader opens
 * the file through the service, lets the subclass build the object, and then fills in a record
 * that points back to the source and to itself.
 */
#include "res/resloader.h"

#include "res/res.h"

namespace vek {

bool ResLoader::keep_when_unused()
{
    return true;
}

SharedPtr<ResImage> ResLoader::reopen(const ResRecord* record, const ResDesc& desc)
{
    if (!record)
        return nullptr;
    const SharedPtr<ResSource> source = record->m_source.lock();
    if (!source)
        return nullptr;
    // The name as kept, without the service's search prefixes.
    return source->open(desc.m_id.m_name.str(), Buffer::READ);
}

bool ResLoader::is_up_to_date(const ResRecord* record, const ResDesc& desc)
{
    const SharedPtr<ResImage> image = reopen(record, desc);
    // With no image there is nothing to compare, so the record counts as current. A record time of
    // 100 against a file time of 120 gives false.
    return !image || image->m_time == record->m_time;
}

SharedPtr<ResRecord> SimpleResLoader::load(ResDesc& desc)
{
    Res* res = Res::instance();
    if (!res)
        return nullptr;
    std::string name = desc.m_id.m_name.str();
    const SharedPtr<ResImage> image = res->open(name, Buffer::READ);
    if (!image)
        return nullptr;
    // The service's open may have replaced the name with the one it found; the caller sees that
    // name through desc.
    desc.m_id.m_name = name;
    const SharedPtr<Resource> resource = create(desc, image);
    if (!resource)
        return nullptr;
    SharedPtr<ResRecord> record(new ResRecord);
    record->m_resource = resource;
    record->m_time = image->m_time;
    record->m_source = WeakPtr<ResSource>(image->m_source);
    // The record keeps a weak pointer to this loader, so it can later be checked or stored through
    // it.
    record->m_loader = WeakPtr<ResLoader>(this);
    return record;
}

bool SimpleResLoader::store(ResRecord*, const ResDesc&)
{
    return false;
}

} // namespace vek
