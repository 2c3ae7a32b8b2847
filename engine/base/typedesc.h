// Type descriptors: what generic code knows of a reflected type, reached
// through the registry by key. Value operations work on raw storage.
#pragma once

#include "base/type.h"
#include "base/typeregistry.h"

#include <cstddef>
#include <deque>
#include <initializer_list>
#include <map>
#include <new>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace vek {

class BStream;
class TStream;
class BinaryIO;
class TextIO;
class FilePath;
class RefCounter;

namespace rtti {

class TypeDesc {
public:
    // Registers the descriptor, which the registry then owns.
    explicit TypeDesc(const Type& key);
    virtual ~TypeDesc();
    TypeDesc(const TypeDesc&) = delete;
    TypeDesc& operator=(const TypeDesc&) = delete;

    // A null address does nothing.
    virtual void construct(void* at) const = 0;
    // Runs the destructor in place; the storage stays.
    virtual void destruct(void* at) const = 0;
    // Copy-constructs at `to`; a null target does nothing.
    virtual void copy(const void* from, void* to) const = 0;
    virtual int size() const = 0;
    // Raw storage for one value, releasable by a plain delete of the value.
    virtual void* allocate() const = 0;
    virtual void deallocate(void* storage) const = 0;
    virtual void write(BStream& stream, const void* value) const = 0;
    // Reads into an already constructed value.
    virtual void read(BStream& stream, void* value) const = 0;
    virtual void write(TStream& stream, const void* value) const = 0;
    virtual void read(TStream& stream, void* value) const = 0;

    // The object seen as `to`, null when it is not one.
    virtual void* cast(void* object, const Type& to) const;
    // Whether the described type is `to` or derives from it.
    virtual bool is(const Type& to) const;

    const Type key;
};

class ClassBase;

struct BaseRef {
    // Resolved on first use and remembered; null while the base is not
    // registered (after the handled ClassNotFound).
    ClassBase* get() const;

    Type base;
    mutable ClassBase* desc = nullptr;
    // Turns a pointer to the derived part into one to this base part. Made
    // from the static types at registration, so bases that are not first in
    // the object (or are virtual) cast correctly.
    void* (*upcast)(void*) = nullptr;
};

class ClassBase : public TypeDesc {
public:
    // Registers the descriptor as a type, then as a class.
    explicit ClassBase(const Type& key);

    void* cast(void* object, const Type& to) const override;
    bool is(const Type& to) const override;

    // Depth first over a class and all its bases, the class first, bases in
    // declaration order; a class reached along two paths is visited twice.
    class Walker {
    public:
        explicit Walker(ClassBase* start);
        // Null when the walk is over.
        ClassBase* current() const;
        void next();

    private:
        std::deque<std::pair<ClassBase*, std::size_t>> m_stack;
    };

    std::vector<BaseRef> bases;

protected:
    void add_base(const Type& base, void* (*upcast)(void*));
};

class EnumBase : public TypeDesc {
public:
    // Registers the descriptor as a type, then as an enum.
    explicit EnumBase(const Type& key);

    // Each map keeps the last assignment, so a value may carry several names
    // (the last one is written) and every name is read.
    void set(int value, const char* name);
    // Thrown directly, whatever the interceptors say.
    const std::string& name_of(int value) const;
    int value_of(const std::string& name) const;

    std::map<int, std::string> names;
    std::map<std::string, int> values;
};

// The stream forms of the built-in values, and the errors of the forms.
namespace forms {
void write(BStream& stream, const int& value);
void read(BStream& stream, int& value);
void write(BStream& stream, const float& value);
void read(BStream& stream, float& value);
void write(BStream& stream, const bool& value);
void read(BStream& stream, bool& value);
void write(BStream& stream, const std::string& value);
void read(BStream& stream, std::string& value);
void write(BStream& stream, const FilePath& value);
void read(BStream& stream, FilePath& value);
void write(BStream& stream, const RefCounter& value);
void read(BStream& stream, RefCounter& value);

void write(TStream& stream, const int& value);
void read(TStream& stream, int& value);
void write(TStream& stream, const float& value);
void read(TStream& stream, float& value);
void write(TStream& stream, const bool& value);
void read(TStream& stream, bool& value);
void write(TStream& stream, const std::string& value);
void read(TStream& stream, std::string& value);
void write(TStream& stream, const FilePath& value);
void read(TStream& stream, FilePath& value);
void write(TStream& stream, const RefCounter& value);
void read(TStream& stream, RefCounter& value);

// Enums are 4-byte ints in binary form and their registered names in text;
// the descriptor is looked up at every call.
void write_enum(TStream& stream, const Type& enum_type, int value);
void read_enum(TStream& stream, const Type& enum_type, int& value);

const Type& bstream_type();
const Type& tstream_type();
void raise_not_serializable(const Type& type, const Type& stream_type);
void raise_abstract(const Type& type);

template <class T>
constexpr bool is_builtin =
    std::is_same_v<T, int> || std::is_same_v<T, float> || std::is_same_v<T, bool> ||
    std::is_same_v<T, std::string> || std::is_same_v<T, FilePath> || std::is_same_v<T, RefCounter>;

// Names an interface through T, so that calls on it are checked only where
// T is known to implement it.
template <class Interface, class T>
struct Through {
    using type = Interface;
};
template <class Interface, class T>
using through_t = typename Through<Interface, T>::type;

} // namespace forms

namespace detail {

template <class T, class = void>
struct HasOwnNew : std::false_type {};
template <class T>
struct HasOwnNew<T, std::void_t<decltype(T::operator new(std::size_t()))>> : std::true_type {};
template <class T, class = void>
struct HasOwnDelete : std::false_type {};
template <class T>
struct HasOwnDelete<T, std::void_t<decltype(T::operator delete(static_cast<void*>(nullptr)))>>
    : std::true_type {};
template <class T, class = void>
struct HasOwnSizedDelete : std::false_type {};
template <class T>
struct HasOwnSizedDelete<
    T, std::void_t<decltype(T::operator delete(static_cast<void*>(nullptr), std::size_t()))>>
    : std::true_type {};

// The allocation a `new T` would use (the class's own pool when it has one),
// so that the owner's `delete` matches.
template <class T>
void* allocate_storage()
{
    static_assert(alignof(T) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__, "over-aligned reflected type");
    if constexpr (HasOwnNew<T>::value)
        return T::operator new(sizeof(T));
    else
        return ::operator new(sizeof(T));
}

template <class T>
void deallocate_storage(void* storage)
{
    if constexpr (HasOwnDelete<T>::value)
        T::operator delete(storage);
    else if constexpr (HasOwnSizedDelete<T>::value)
        T::operator delete(storage, sizeof(T));
    else
        ::operator delete(storage);
}

template <class D>
D* class_instance();

} // namespace detail

// Every value operation raises TypeIsAbstract; when handled it does nothing.
template <class T, class Base>
class AbstractTypeDesc : public Base {
public:
    using Base::Base;

    void construct(void*) const override { forms::raise_abstract(this->key); }
    void destruct(void*) const override { forms::raise_abstract(this->key); }
    void copy(const void*, void*) const override { forms::raise_abstract(this->key); }
    int size() const override
    {
        forms::raise_abstract(this->key);
        return 0;
    }
    void* allocate() const override
    {
        forms::raise_abstract(this->key);
        return nullptr;
    }
    void deallocate(void*) const override { forms::raise_abstract(this->key); }
    void write(BStream&, const void*) const override { forms::raise_abstract(this->key); }
    void read(BStream&, void*) const override { forms::raise_abstract(this->key); }
    void write(TStream&, const void*) const override { forms::raise_abstract(this->key); }
    void read(TStream&, void*) const override { forms::raise_abstract(this->key); }
};

// The value operations done for T: the built-in forms, enums as ints and
// names, classes through their BinaryIO and TextIO interfaces.
template <class T, class Base>
class RealTypeDesc : public Base {
public:
    using Base::Base;

    void construct(void* at) const override
    {
        if (at)
            ::new (at) T();
    }
    void destruct(void* at) const override
    {
        if (at)
            static_cast<T*>(at)->~T();
    }
    void copy(const void* from, void* to) const override
    {
        if (to)
            ::new (to) T(*static_cast<const T*>(from));
    }
    int size() const override { return static_cast<int>(sizeof(T)); }
    void* allocate() const override { return detail::allocate_storage<T>(); }
    void deallocate(void* storage) const override { detail::deallocate_storage<T>(storage); }

    void write(BStream& stream, const void* value) const override
    {
        const T& v = *static_cast<const T*>(value);
        if constexpr (std::is_enum_v<T>) {
            const int n = static_cast<int>(v);
            forms::write(stream, n);
        } else if constexpr (forms::is_builtin<T>) {
            forms::write(stream, v);
        } else if constexpr (std::is_base_of_v<BinaryIO, T>) {
            static_cast<const forms::through_t<BinaryIO, T>&>(v).write(stream);
        } else {
            forms::raise_not_serializable(this->key, forms::bstream_type());
        }
    }
    void read(BStream& stream, void* value) const override
    {
        T& v = *static_cast<T*>(value);
        if constexpr (std::is_enum_v<T>) {
            int n = static_cast<int>(v);
            forms::read(stream, n);
            v = static_cast<T>(n);
        } else if constexpr (forms::is_builtin<T>) {
            forms::read(stream, v);
        } else if constexpr (std::is_base_of_v<BinaryIO, T>) {
            static_cast<forms::through_t<BinaryIO, T>&>(v).read(stream);
        } else {
            forms::raise_not_serializable(this->key, forms::bstream_type());
        }
    }
    void write(TStream& stream, const void* value) const override
    {
        const T& v = *static_cast<const T*>(value);
        if constexpr (std::is_enum_v<T>)
            forms::write_enum(stream, type_of<T>(), static_cast<int>(v));
        else if constexpr (forms::is_builtin<T>)
            forms::write(stream, v);
        else if constexpr (std::is_base_of_v<TextIO, T>)
            static_cast<const forms::through_t<TextIO, T>&>(v).write_text(stream);
        else
            forms::raise_not_serializable(this->key, forms::tstream_type());
    }
    void read(TStream& stream, void* value) const override
    {
        T& v = *static_cast<T*>(value);
        if constexpr (std::is_enum_v<T>) {
            int n = static_cast<int>(v);
            forms::read_enum(stream, type_of<T>(), n);
            v = static_cast<T>(n);
        } else if constexpr (forms::is_builtin<T>) {
            forms::read(stream, v);
        } else if constexpr (std::is_base_of_v<TextIO, T>) {
            static_cast<forms::through_t<TextIO, T>&>(v).read_text(stream);
        } else {
            forms::raise_not_serializable(this->key, forms::tstream_type());
        }
    }
};

// int, float, bool, std::string, FilePath.
template <class T>
class FundamentalDesc : public RealTypeDesc<T, TypeDesc> {
public:
    using RealTypeDesc<T, TypeDesc>::RealTypeDesc;

    // Whatever is registered under the key, or a new descriptor.
    static TypeDesc* instance()
    {
        if (TypeDesc* found = TypeRegistry::find_type(type_of<T>()))
            return found;
        return new FundamentalDesc(type_of<T>());
    }
};

template <class T>
class EnumDesc : public RealTypeDesc<T, EnumBase> {
public:
    static_assert(std::is_enum_v<T> && sizeof(T) <= sizeof(int), "enums are stored as ints");
    using RealTypeDesc<T, EnumBase>::RealTypeDesc;

    static EnumBase* instance()
    {
        if (EnumBase* found = TypeRegistry::find_enum(type_of<T>()))
            return found;
        return new EnumDesc(type_of<T>());
    }
};

// Gives an enum's values their words: each word reads as its value, and a
// value is written with the last word given to it.
template <class T>
void register_enum(std::initializer_list<std::pair<int, const char*>> words)
{
    EnumBase* desc = EnumDesc<T>::instance();
    for (const auto& word : words)
        desc->set(word.first, word.second);
}

template <class T>
class CppClass : public ClassBase {
public:
    using ClassBase::ClassBase;

    // One call per direct base of T, in declaration order.
    template <class B>
    void add_base()
    {
        static_assert(std::is_base_of_v<B, T> && !std::is_same_v<B, T>, "not a base");
        ClassBase::add_base(type_of<B>(), &upcast<B>);
    }

private:
    template <class B>
    static void* upcast(void* object)
    {
        return static_cast<B*>(static_cast<T*>(object));
    }
};

// A class that reflection may create and copy.
template <class T>
class ClassDesc : public RealTypeDesc<T, CppClass<T>> {
public:
    using Described = T;
    using RealTypeDesc<T, CppClass<T>>::RealTypeDesc;

    // The registered descriptor, or a new one; a class registered with
    // another kind of descriptor raises TypeRedifinition (null when handled).
    static ClassDesc* instance() { return detail::class_instance<ClassDesc>(); }
};

// A class that reflection must not create or copy.
template <class T>
class AbstractClassDesc : public AbstractTypeDesc<T, CppClass<T>> {
public:
    using Described = T;
    using AbstractTypeDesc<T, CppClass<T>>::AbstractTypeDesc;

    static AbstractClassDesc* instance() { return detail::class_instance<AbstractClassDesc>(); }
};

// Registers T, and each of its bases the registry is to know, in
// declaration order.
template <class T, class... Bases>
void register_class()
{
    [[maybe_unused]] ClassDesc<T>* desc = ClassDesc<T>::instance();
    (desc->template add_base<Bases>(), ...);
}

template <class T, class... Bases>
void register_abstract_class()
{
    [[maybe_unused]] AbstractClassDesc<T>* desc = AbstractClassDesc<T>::instance();
    (desc->template add_base<Bases>(), ...);
}

// The abstract class of type_of<void>.
class GlobalDesc : public AbstractTypeDesc<void, ClassBase> {
public:
    using Described = void;
    using AbstractTypeDesc<void, ClassBase>::AbstractTypeDesc;

    static GlobalDesc* instance();
};

namespace detail {

template <class D>
D* class_instance()
{
    const Type& key = type_of<typename D::Described>();
    if (ClassBase* found = TypeRegistry::find_class(key)) {
        if (D* same = dynamic_cast<D*>(found))
            return same;
        raise(errors::TypeRedifinition(key));
        return nullptr;
    }
    return new D(key);
}

} // namespace detail

} // namespace rtti
} // namespace vek
