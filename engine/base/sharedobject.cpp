/*
 * Gives each SharedObject a count block, made on first need, in which the object holds one ref and
 * is named as the object to delete. Write and read carry that block through a stream so that
 * pointers sharing it still share after a load.
 */
#include "base/sharedobject.h"

#include "base/bstream.h"


namespace vek {

namespace detail {

void delete_shared_object(void* object)
{
    delete static_cast<SharedObject*>(object);
}

} // namespace detail

SharedObject::~SharedObject()
{
    if (m_ref_counter) {
        // Deleted without its owners (a plain owner): weak pointers must not
        // see a dangling object.
        if (m_ref_counter->object == this) {
            m_ref_counter->object = nullptr;
            m_ref_counter->deleter = nullptr;
        }
        RefCounter* block = m_ref_counter;
        m_ref_counter = nullptr;
        RefCounter::release(block);
    }
}

RefCounter* SharedObject::ref_counter() const
{
    if (!m_ref_counter) {
        // reset_ptr raises refs from zero to one. That is the object's own ref, kept until the
        // destructor releases it.
        RefCounter::reset_ptr(m_ref_counter, new RefCounter);
        attach_to(m_ref_counter);
    }
    return m_ref_counter;
}

void SharedObject::attach_to(RefCounter* block) const
{
    // A block that already names an object is left as it is.
    if (!block->object) {
        block->object = const_cast<SharedObject*>(this);
        block->deleter = &detail::delete_shared_object;
    }
}

void SharedObject::write(BStream& stream) const
{
    stream.write_ref_counter(m_ref_counter);
}

void SharedObject::read(BStream& stream)
{
    read_counter(stream);
}

void SharedObject::read_counter(BStream& stream)
{
    RefCounter::reset_ptr(m_ref_counter, stream.read_ref_counter());
}

} // namespace vek
