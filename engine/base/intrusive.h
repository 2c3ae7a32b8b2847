// Objects that carry their own reference count.
#pragma once

#include <boost/intrusive_ptr.hpp>

#include <type_traits>

namespace vek {

// One int count; intrusive pointers delete the object at zero or below.
class IntrusiveTarget {
public:
    int m_refs = 0;

protected:
    IntrusiveTarget() = default;
    IntrusiveTarget(const IntrusiveTarget&) : m_refs(0) {}
    IntrusiveTarget& operator=(const IntrusiveTarget&) { return *this; }
    ~IntrusiveTarget() = default;
};

class IntrusivePolymorph : public IntrusiveTarget {
public:
    virtual ~IntrusivePolymorph() = default;

    void add_ref() { ++m_refs; }
    void release()
    {
        if (--m_refs <= 0)
            delete this;
    }
};

inline void intrusive_ptr_add_ref(IntrusiveTarget* target)
{
    ++target->m_refs;
}

// Deletes as the pointer's own type, so classes without a virtual
// destructor and classes with their own operator delete both come out right.
template <class T>
std::enable_if_t<std::is_base_of_v<IntrusiveTarget, T>> intrusive_ptr_release(T* target)
{
    if (--target->m_refs <= 0)
        delete target;
}

template <class T>
using IntrusivePtr = boost::intrusive_ptr<T>;

} // namespace vek
