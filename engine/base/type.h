// Type keys: a type's normalised name, interned, so that a key made from the
// compiler's run-time name and one read from a file compare by identity.
#pragma once

#include "base/strcache.h"

#include <string>
#include <typeinfo>

namespace vek {

class Type {
public:
    // The empty key: no type.
    Type() = default;
    // A written name, as Type::from_name.
    explicit Type(const char* name);

    // Normalises a written name (as found in files and aliases) and interns it.
    static Type from_name(const char* name);

    const StrCache& name() const { return m_name; }
    const char* c_str() const { return m_name.c_str(); }
    bool empty() const { return m_name.empty(); }

    friend bool operator==(const Type& a, const Type& b) { return a.m_name == b.m_name; }
    friend bool operator!=(const Type& a, const Type& b) { return a.m_name != b.m_name; }
    // Identity order: stable within a run, no alphabetical meaning.
    friend bool operator<(const Type& a, const Type& b) { return a.m_name < b.m_name; }

private:
    friend Type make_type(const char* compiler_type_name);
    explicit Type(const StrCache& name) : m_name(name) {}

    StrCache m_name;
};

// Demangles and normalises a compiler type name and interns it.
Type make_type(const char* compiler_type_name);

// The key of a run-time type, made once per std::type_info and then cached.
const Type& type_of_info(const std::type_info& info);

template <class T>
const Type& type_of()
{
    static const Type key = type_of_info(typeid(T));
    return key;
}

// The key of the object's dynamic class; type_of<T> for a null pointer.
template <class T>
Type dynamic_type_of(const T* p)
{
    return p ? type_of_info(typeid(*p)) : type_of<T>();
}

// Message arguments print the name quoted.
void write_error_arg(std::string& out, const Type& type);

} // namespace vek

template <>
struct std::hash<vek::Type> {
    std::size_t operator()(const vek::Type& type) const noexcept
    {
        return std::hash<vek::StrCache>()(type.name());
    }
};
