/*
 * Implements the non-template parts of the descriptors: registration on construction, cast and
 * kind checks that climb a class's base references recursively, a depth-first walk over the bases,
 * the enum name and value tables, and the raising helpers for the stream forms. Base references
 * are resolved lazily through the registry, so a class may list a base that is registered after
 * it.
 */
#include "base/typedesc.h"

namespace vek {
namespace rtti {

TypeDesc::TypeDesc(const Type& key) : key(key)
{
    // Runs in the base constructor, before the class and enum constructors add the same object to
    // their own maps.
    TypeRegistry::register_type(this);
}

TypeDesc::~TypeDesc() = default;

void* TypeDesc::cast(void* object, const Type& to) const
{
    return key == to ? object : nullptr;
}

bool TypeDesc::is(const Type& to) const
{
    return key == to;
}

ClassBase* BaseRef::get() const
{
    if (desc)
        return desc;
    // A failed lookup stores null, so the next call looks again and can find a base registered
    // later.
    desc = TypeRegistry::find_class(base);
    if (!desc)
        raise(errors::ClassNotFound(base));
    return desc;
}

ClassBase::ClassBase(const Type& key) : TypeDesc(key)
{
    TypeRegistry::register_class(this);
}

void ClassBase::add_base(const Type& base, void* (*upcast)(void*))
{
    bases.push_back(BaseRef{base, nullptr, upcast});
}

void* ClassBase::cast(void* object, const Type& to) const
{
    if (key == to)
        return object;
    for (const BaseRef& ref : bases) {
        ClassBase* base = ref.get();
        if (!base)
            continue;
        // Each base is searched with the pointer already moved to that base part, so a match two
        // levels up has been adjusted at both steps.
        if (void* result = base->cast(ref.upcast(object), to))
            return result;
    }
    return nullptr;
}

bool ClassBase::is(const Type& to) const
{
    if (key == to)
        return true;
    for (const BaseRef& ref : bases) {
        ClassBase* base = ref.get();
        if (base && base->is(to))
            return true;
    }
    return false;
}

ClassBase::Walker::Walker(ClassBase* start)
{
    if (start)
        m_stack.emplace_back(start, 0);
}

ClassBase* ClassBase::Walker::current() const
{
    return m_stack.empty() ? nullptr : m_stack.back().first;
}

void ClassBase::Walker::next()
{
    while (!m_stack.empty()) {
        // The pair holds a class and the index of its next base to try. For C with bases A and B:
        // C is current, next pushes A, and the next call pops A, moves C's index to 1 and pushes
        // B.
        auto& [desc, position] = m_stack.back();
        if (position >= desc->bases.size()) {
            m_stack.pop_back();
            if (!m_stack.empty())
                ++m_stack.back().second;
            continue;
        }
        if (ClassBase* base = desc->bases[position].get()) {
            m_stack.emplace_back(base, 0);
            return;
        }
        // A base that stays unresolved is stepped over.
        ++position;
    }
}

EnumBase::EnumBase(const Type& key) : TypeDesc(key)
{
    TypeRegistry::register_enum(this);
}

void EnumBase::set(int value, const char* name)
{
    names[value] = name;
    values[name] = value;
}

const std::string& EnumBase::name_of(int value) const
{
    auto found = names.find(value);
    if (found == names.end())
        throw errors::EnumValueNotFound(key, value);
    return found->second;
}

int EnumBase::value_of(const std::string& name) const
{
    auto found = values.find(name);
    if (found == values.end())
        throw errors::EnumValueInterpretationNotFound(key, name);
    return found->second;
}

GlobalDesc* GlobalDesc::instance()
{
    return detail::class_instance<GlobalDesc>();
}

namespace forms {

void raise_not_serializable(const Type& type, const Type& stream_type)
{
    raise(errors::TypeIsNotSerializable(type, stream_type));
}

void raise_abstract(const Type& type)
{
    raise(errors::TypeIsAbstract(type));
}

} // namespace forms

} // namespace rtti
} // namespace vek
