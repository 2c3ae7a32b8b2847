// The process-wide table of reflected types: owns every descriptor and finds
// it by key, as a class, as an enum, or by name and alias.
#pragma once

#include "base/exceptions.h"
#include "base/sharedobject.h"
#include "base/type.h"

#include <map>
#include <string>

namespace vek {

class TStream;

namespace rtti {
class TypeDesc;
class ClassBase;
class EnumBase;
} // namespace rtti

namespace errors {
VEK_ERROR(TypeNotFound, RTTI, "type {0} not found", Type);
VEK_ERROR(ClassNotFound, RTTI, "class {0} not found", Type);
VEK_ERROR(EnumNotFound, RTTI, "enum {0} not found", Type);
VEK_ERROR(TypeNameNotFound, RTTI, "type name or alias {0} not found", std::string);
VEK_ERROR(TypeRedifinition, RTTI, "redifinition of type {0}", Type);
VEK_ERROR(EnumValueNotFound, RTTI, "enum {0} value {1} not found", Type, int);
VEK_ERROR(EnumValueInterpretationNotFound, RTTI, "enum {0} value interpretation {1} not found",
          Type, std::string);
VEK_ERROR(TypeIsAbstract, RTTI, "type {0} is abstract", Type);
VEK_ERROR(TypeIsNotSerializable, Core, "type {0} is not serializable to stream {1}", Type, Type);
} // namespace errors

class TypeRegistry {
public:
    // Built on first use, so static initialisers of any unit may register.
    static TypeRegistry& instance();

    // Called by the descriptor constructors: the type first, then as a class
    // or an enum. A second descriptor under one key replaces the first.
    static void register_type(rtti::TypeDesc* desc);
    static void register_class(rtti::ClassBase* desc);
    static void register_enum(rtti::EnumBase* desc);

    // `name` (as written) becomes a second key of the descriptor of `type`.
    static void alias(const Type& type, const std::string& name);

    // Null when absent.
    static rtti::TypeDesc* find_type(const Type& type);
    static rtti::ClassBase* find_class(const Type& type);
    static rtti::EnumBase* find_enum(const Type& type);

    // As the find functions, but an absent entry raises; null when handled.
    static rtti::TypeDesc* get_type(const Type& type);
    static rtti::ClassBase* get_class(const Type& type);
    static rtti::EnumBase* get_enum(const Type& type);

    // The exact registered name or alias; the empty Type when handled.
    static Type type_by_name(const std::string& name);
    // Whether `a` is `b` or derives from it; false when a missing `a` is handled.
    static bool is_kind_of(const Type& a, const Type& b);

    static void dump(TStream& stream);
    static void dump_to_string(std::string& out);

    // Changes whenever a key is given a descriptor, so that lookups cached
    // elsewhere know to ask again.
    static unsigned generation();

    TypeRegistry(const TypeRegistry&) = delete;
    TypeRegistry& operator=(const TypeRegistry&) = delete;

private:
    TypeRegistry();
    ~TypeRegistry();

    void replace(SharedPtr<rtti::TypeDesc>& slot, const SharedPtr<rtti::TypeDesc>& desc);

    // Destroyed bottom up: the unowned maps go before the owning one.
    std::map<Type, SharedPtr<rtti::TypeDesc>> m_types;
    std::map<std::string, Type> m_names;
    std::map<Type, rtti::ClassBase*> m_classes;
    std::map<Type, rtti::EnumBase*> m_enums;
    unsigned m_generation = 0;
};

namespace rtti {

// Registers a second name for a descriptor.
class Alias {
public:
    explicit Alias(const char* name) : name(name) {}
    void apply(TypeDesc* desc) const;

    const char* name;
};

// A new default-constructed object of the registered type, allocated as a
// plain `new` would (so its owner may delete it); null when a missing type is
// handled. The pointer is to the complete object of the descriptor's class:
// use the descriptor's cast to reach a base.
void* create(const Type& type);

} // namespace rtti

} // namespace vek
