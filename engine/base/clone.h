// Deep copies of object graphs by dynamic class. Each source is recorded
// with its copy before the copy is made, so an object reached twice is
// copied once and a reference back to an object still being copied finds
// that copy: sharing and cycles come out as they went in.
#pragma once

#include "base/type.h"

#include <type_traits>
#include <typeinfo>

namespace vek {

namespace rtti {
class TypeDesc;
}

namespace detail {

// Sources and copies are recorded by their complete objects, so that
// pointers typed as different bases of one object find one entry.
template <class T>
const void* complete_address(const T* object)
{
    if constexpr (std::is_polymorphic_v<T>)
        return dynamic_cast<const void*>(object);
    else
        return object;
}

// `copy` (a complete object of the same class as `source`) seen where the
// T part of `source` lies in its own complete object.
template <class T>
T* same_part(const T* source, const void* complete_source, void* copy)
{
    if (!copy)
        return nullptr;
    const auto offset = reinterpret_cast<const char*>(source) - static_cast<const char*>(complete_source);
    return reinterpret_cast<T*>(static_cast<char*>(copy) + offset);
}

// The registered descriptor of a dynamic class; TypeNotFound, or null when handled.
rtti::TypeDesc* clone_desc(const std::type_info& dynamic_type);

} // namespace detail

// While any scope is open, copies are recorded; closing the outermost one
// forgets them, so separate top-level copies never share objects.
class CloneScope {
public:
    CloneScope();
    ~CloneScope();
    CloneScope(const CloneScope&) = delete;
    CloneScope& operator=(const CloneScope&) = delete;

    // Whether the source was copied, shared or excluded in this scope.
    template <class T>
    static bool has_copy(const T* source)
    {
        return has_complete(detail::complete_address(source));
    }
    // The recorded copy: null for an excluded source, the source itself for
    // a shared one. Only for sources that has_copy reports.
    template <class T>
    static T* find_copy(const T* source)
    {
        const void* complete = detail::complete_address(source);
        return detail::same_part(source, complete, find_complete(complete));
    }
    // Replaces an earlier entry.
    template <class T>
    static void add_copy(const T* source, T* copy)
    {
        record(detail::complete_address(source),
               const_cast<void*>(detail::complete_address(static_cast<const T*>(copy))));
    }
    // References to the source come out null in copies; nothing for null.
    template <class T>
    static void exclude(const T* source)
    {
        if (source)
            record(detail::complete_address(source), nullptr);
    }
    // References to the source come out as the source itself.
    template <class T>
    static void share(T* source)
    {
        add_copy(source, source);
    }

    // The copy of a complete object of the descriptor's class: the one
    // recorded, else a new one, recorded before it is made. Null when the
    // class cannot be allocated and that was handled.
    static void* copy_complete(const rtti::TypeDesc* desc, const void* source);

    // Open scopes.
    static int depth();

private:
    static bool has_complete(const void* source);
    static void* find_complete(const void* source);
    static void record(const void* source, void* copy);
};

// A deep copy of `source` by its dynamic class, which must be registered
// (TypeNotFound, null when handled). Copy constructors of cloneable classes
// call clone for the objects they own and so share the outermost scope.
template <class T>
T* clone(const T* source)
{
    if (!source)
        return nullptr;
    const rtti::TypeDesc* desc = detail::clone_desc(typeid(*source));
    if (!desc)
        return nullptr;
    const void* complete = detail::complete_address(source);
    return detail::same_part(source, complete, CloneScope::copy_complete(desc, complete));
}

} // namespace vek
