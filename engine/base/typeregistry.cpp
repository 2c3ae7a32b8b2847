/*
 * Keeps the single registry: m_types owns the descriptors through shared pointers, while the
 * class, enum and name maps hold plain pointers or keys into it. Descriptor constructors feed it,
 * and replace keeps the plain maps from pointing at a released descriptor. Lookups come in a find
 * form that returns null and a get form that raises, and create builds objects from a key through
 * them.
 */
#include "base/typeregistry.h"

#include "base/typedesc.h"

#include <iterator>

namespace vek {

namespace {

template <class Map>
void forget(Map& map, const rtti::TypeDesc* desc)
{
    // Erases through the returned iterator, so the loop stays valid while it removes every entry
    // holding desc.
    for (auto it = map.begin(); it != map.end();)
        it = it->second == desc ? map.erase(it) : std::next(it);
}

} // namespace

TypeRegistry::TypeRegistry() = default;
TypeRegistry::~TypeRegistry() = default;

TypeRegistry& TypeRegistry::instance()
{
    static TypeRegistry registry;
    return registry;
}

void TypeRegistry::register_type(rtti::TypeDesc* desc)
{
    TypeRegistry& self = instance();
    // The registry takes ownership here. The name map is keyed by the key's own text, so
    // type_by_name finds the type under it.
    self.replace(self.m_types[desc->key], SharedPtr<rtti::TypeDesc>(desc));
    self.m_names[desc->key.c_str()] = desc->key;
}

void TypeRegistry::replace(SharedPtr<rtti::TypeDesc>& slot, const SharedPtr<rtti::TypeDesc>& desc)
{
    ++m_generation;
    // A descriptor about to be released must not stay behind in the class
    // and enum maps; its successor registers itself there again.
    const rtti::TypeDesc* old = slot.get();
    // This only happens when the slot holds the last reference. A descriptor still shared with an
    // alias slot stays alive, so its class and enum entries are kept.
    if (old && old != desc.get() && slot.use_count() == 1) {
        forget(m_classes, old);
        forget(m_enums, old);
    }
    slot = desc;
}

void TypeRegistry::register_class(rtti::ClassBase* desc)
{
    instance().m_classes[desc->key] = desc;
}

void TypeRegistry::register_enum(rtti::EnumBase* desc)
{
    instance().m_enums[desc->key] = desc;
}

void TypeRegistry::alias(const Type& type, const std::string& name)
{
    TypeRegistry& self = instance();
    // A copy: the alias may replace the very slot it comes from.
    const SharedPtr<rtti::TypeDesc> target = self.m_types[type];
    // The alias slot shares the descriptor and raises its use count, so a later replace under
    // either key does not release it.
    self.replace(self.m_types[Type::from_name(name.c_str())], target);
    self.m_names[name] = type;
}

unsigned TypeRegistry::generation()
{
    return instance().m_generation;
}

rtti::TypeDesc* TypeRegistry::find_type(const Type& type)
{
    const auto& types = instance().m_types;
    auto found = types.find(type);
    return found == types.end() ? nullptr : found->second.get();
}

rtti::ClassBase* TypeRegistry::find_class(const Type& type)
{
    const auto& classes = instance().m_classes;
    auto found = classes.find(type);
    return found == classes.end() ? nullptr : found->second;
}

rtti::EnumBase* TypeRegistry::find_enum(const Type& type)
{
    const auto& enums = instance().m_enums;
    auto found = enums.find(type);
    return found == enums.end() ? nullptr : found->second;
}

rtti::TypeDesc* TypeRegistry::get_type(const Type& type)
{
    rtti::TypeDesc* desc = find_type(type);
    if (!desc)
        raise(errors::TypeNotFound(type));
    return desc;
}

rtti::ClassBase* TypeRegistry::get_class(const Type& type)
{
    rtti::ClassBase* desc = find_class(type);
    if (!desc)
        raise(errors::ClassNotFound(type));
    return desc;
}

rtti::EnumBase* TypeRegistry::get_enum(const Type& type)
{
    rtti::EnumBase* desc = find_enum(type);
    if (!desc)
        raise(errors::EnumNotFound(type));
    return desc;
}

Type TypeRegistry::type_by_name(const std::string& name)
{
    const auto& names = instance().m_names;
    auto found = names.find(name);
    if (found != names.end())
        return found->second;
    raise(errors::TypeNameNotFound(name));
    return Type();
}

bool TypeRegistry::is_kind_of(const Type& a, const Type& b)
{
    rtti::TypeDesc* desc = get_type(a);
    // A handled TypeNotFound leaves desc null, which reads as false.
    return desc && desc->is(b);
}

namespace rtti {

void Alias::apply(TypeDesc* desc) const
{
    TypeRegistry::alias(desc->key, name);
}

void* create(const Type& type)
{
    TypeDesc* desc = TypeRegistry::find_type(type);
    if (!desc) {
        raise(errors::TypeNotFound(type));
        return nullptr;
    }
    void* object = desc->allocate();
    // A null allocation, as from an abstract descriptor whose raise was handled, is returned
    // without constructing anything.
    if (!object)
        return nullptr;
    try {
        desc->construct(object);
    } catch (...) {
        desc->deallocate(object);
        throw;
    }
    return object;
}

} // namespace rtti

} // namespace vek
