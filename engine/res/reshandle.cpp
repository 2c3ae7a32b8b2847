/*
 * ResHandleBase names a resource by type and id and holds a weak reference to its record, counting
 * one use with the service for as long as it holds one. load looks the resource up with the
 * handle's base path pushed; release and unload give the use back. Every setter that changes the
 * id releases the held record first, so a handle never holds a record for a name it no longer
 * carries. Serialisation writes and reads only the id.
 */
#include "res/reshandle.h"

#include "res/res.h"

#include "base/basetypes.h"
#include "base/bstream.h"
#include "base/textio.h"
#include "base/typedesc.h"

namespace vek {

namespace {

// Counts go straight into the record when the service is gone: handles in
// resources outlive it while its records are destroyed.
void add_use(ResRecord* record)
{
    // Without the service, the count is changed in the record directly and no drop can follow.
    if (Res* res = Res::instance())
        res->add_ref(record);
    else
        ++record->m_use_count;
}

void drop_use(ResRecord* record)
{
    if (Res* res = Res::instance())
        res->release(record);
    else
        --record->m_use_count;
}

// Its constructor runs when this file's statics are initialised.
struct HandleTypes {
    HandleTypes()
    {
        base_types_anchor();
        rtti::AbstractClassDesc<ResHandleBase>::instance();
    }
};

const HandleTypes s_handle_types;

} // namespace

ResHandleBase::ResHandleBase(const Type& type) : m_type(type) {}

ResHandleBase::ResHandleBase(const Type& type, const ResID& id) : m_type(type), m_id(id) {}

ResHandleBase::ResHandleBase(const ResHandleBase& other)
    : BinaryIO(other), m_type(other.m_type), m_id(other.m_id), m_base_path(other.m_base_path)
{
    hold(other.m_record);
}

ResHandleBase& ResHandleBase::operator=(const ResHandleBase& other)
{
    if (this == &other)
        return *this;
    // The new use is counted before the old one goes, so that a record both
    // hold never passes through zero uses (which would drop a bitmap).
    const WeakPtr<ResRecord> old = m_record;
    // The old record is kept in old, so it can lose its use after the new one has been counted.
    m_record.reset();
    m_base_path = other.m_base_path;
    m_id = other.m_id;
    hold(other.m_record);
    if (old.valid())
        drop_use(old.get());
    return *this;
}

ResHandleBase::~ResHandleBase()
{
    release();
}

void ResHandleBase::hold(const WeakPtr<ResRecord>& record)
{
    // An expired record leaves the handle empty, with no use counted.
    if (!record.valid())
        return;
    m_record = record;
    add_use(m_record.get());
}

Resource* ResHandleBase::resource() const
{
    ResRecord* held = record();
    return held ? held->m_resource.get() : nullptr;
}

void ResHandleBase::load()
{
    // A handle that already holds a record, or has no id, does nothing.
    if (record() || m_id.empty())
        return;
    Res* res = Res::instance();
    if (!res)
        return;
    SharedPtr<ResRecord> loaded;
    {
        // The scope ends before the record is stored, so the base path is popped even when the
        // load throws.
        Res::BasePathScope base(*res, m_base_path);
        ResDesc desc(m_type, m_id);
        loaded = res->load(desc, 0);
    }
    m_record = loaded;
    if (loaded)
        res->add_ref(loaded.get());
}

void ResHandleBase::release()
{
    unload();
}

void ResHandleBase::unload() const
{
    // An expired reference is only cleared: its record is gone, so there is no use to give back.
    if (!m_record.valid()) {
        m_record.reset();
        return;
    }
    // Emptied first: the release may drop the record, and the handle must
    // not be seen holding it while that runs.
    ResRecord* held = m_record.get();
    m_record.reset();
    drop_use(held);
}

void ResHandleBase::clear()
{
    release();
    m_id.clear();
}

void ResHandleBase::set_name(const std::string& name)
{
    const FilePath normalised(name);
    // The name is compared once normalised, so an equal name keeps the held record.
    if (normalised == m_id.m_name)
        return;
    release();
    m_id.m_name = normalised;
}

void ResHandleBase::set_number(int number)
{
    if (number == m_id.m_number)
        return;
    release();
    m_id.m_number = number;
}

void ResHandleBase::set_id(const ResID& id)
{
    release();
    m_id = id;
}

void ResHandleBase::assign(const WeakPtr<ResRecord>& record, const ResID& id)
{
    release();
    m_id = id;
    hold(record);
}

void ResHandleBase::set_base_path(const FilePath& path)
{
    m_base_path = path.str();
}

void ResHandleBase::store()
{
    ResRecord* held = record();
    // With no record and a non-empty id nothing happens. With no record and an empty id, the
    // service is asked with null, and find_desc finds no match, so it raises that the record is
    // not kept.
    if (!held && !m_id.empty())
        return;
    if (Res* res = Res::instance())
        res->store(ResDesc(m_type, m_id), held ? m_record.lock() : SharedPtr<ResRecord>());
}

bool operator==(const ResHandleBase& a, const ResHandleBase& b)
{
    const ResRecord* held = a.record();
    // The type is not compared: the same record, or else an equal id, makes two handles equal.
    if (held && held == b.record())
        return true;
    return a.m_id == b.m_id;
}

void ResHandleBase::write(BStream& stream) const
{
    write_version(stream, 0);
    m_id.write(stream);
}

void ResHandleBase::read(BStream& stream)
{
    release();
    // The version byte written as 0 is skipped without being checked.
    stream.read_byte();
    m_id.read(stream);
}

void ResHandleBase::write_text(TStream& stream) const
{
    m_id.write_text(stream);
}

void ResHandleBase::read_text(TStream& stream)
{
    release();
    m_id.read_text(stream);
}

} // namespace vek
