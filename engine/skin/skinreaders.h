// Settings read from the skin tree by path and key, one reader per value
// type. There are no defaults: a missing setting raises NodeNotFound, and a
// default comes from base nodes in the documents or from a caller that tests
// skin_has_node first.
#pragma once

#include "skin/skin.h"
#include "skin/skinio.h"
#include "skin/skinpath.h"

#include "Math/color.h"
#include "Math/vector2.h"

#include "base/clone.h"
#include "base/sharedobject.h"
#include "base/strcache.h"
#include "base/type.h"

#include <map>
#include <string>
#include <type_traits>

namespace vek {

class ResHandleBase;
class Resource;

namespace rtti {
class TypeDesc;
}

// The evaluated text of the node at the path (inherited values included).
void skin_read_string(const SkinPath& path, std::string& out);
void skin_read_strcache(const SkinPath& path, StrCache& out);
void skin_read_int(const SkinPath& path, int& out);
void skin_read_unsigned(const SkinPath& path, unsigned& out);
void skin_read_float(const SkinPath& path, float& out);
// "true" or "1" is true, any other token false.
void skin_read_bool(const SkinPath& path, bool& out);
void skin_read_vector2f(const SkinPath& path, Vector2<float>& out);
void skin_read_vector2i(const SkinPath& path, Vector2<int>& out);
void skin_read_color(const SkinPath& path, Color& out);
void skin_read_color3(const SkinPath& path, Color3& out);
// One enumerator name of the registered enum.
int skin_read_enum(const SkinPath& path, const Type& enum_type);
// The text as a file name; the handle keeps its record when it is unchanged.
void skin_read_handle(const SkinPath& path, ResHandleBase& out);
// The node's text made a type key ("class X" gives X).
void skin_read_type(const SkinPath& path, Type& out);
void skin_read_object(const SkinPath& path, SkinIO& object);

// Pushes the key on the path for the scope's life, so that the caller's
// path comes back unchanged also when a read throws.
class SkinKeyScope {
public:
    SkinKeyScope(SkinPath& path, const StrCache& key) : m_path(path) { m_path.insert(m_path.size(), key); }
    ~SkinKeyScope() { m_path.pop_back(); }
    SkinKeyScope(const SkinKeyScope&) = delete;
    SkinKeyScope& operator=(const SkinKeyScope&) = delete;

private:
    SkinPath& m_path;
};

namespace detail {

// A new object of the registered class seen as `to`. A class that is not a
// `to` is destroyed and raises ObjectTypeMismatch (null when handled).
void* skin_create(const Type& type, const Type& to);
// The resource loaded by name under the type, dependencies not loaded; null
// when no record with a resource comes back.
Resource* skin_load_resource(const Type& type, const std::string& name);
bool is_class_definition(const std::string& text);
// Each prototype cache lists itself once, so that all can be emptied together.
void add_prototype_cache(void (*clear)());

// Classes whose skin value is always a class name ("class " optional, never
// a resource name) say so with `using SkinClassOnly = ...`.
template <class T, class = void>
struct skin_class_only : std::false_type {};
template <class T>
struct skin_class_only<T, std::void_t<typename T::SkinClassOnly>> : std::true_type {};

// Object readers load files under the type T::SkinResource when the class
// names one (a text sprite is loaded as a sprite), else under T.
template <class T, class = void>
struct skin_resource_type {
    using type = T;
};
template <class T>
struct skin_resource_type<T, std::void_t<typename T::SkinResource>> {
    using type = typename T::SkinResource;
};

} // namespace detail

template <class T>
void create_from_skin(const SkinPath& path, T*& out)
{
    static_assert(std::is_base_of_v<SkinIO, T>, "objects built from skins are SkinIO");
    out = nullptr;
    Type type;
    skin_read_type(path, type);
    if (type.empty())
        return;
    T* object = static_cast<T*>(detail::skin_create(type, type_of<T>()));
    if (!object)
        return;
    try {
        skin_read_object(path, *object);
    } catch (...) {
        delete object;
        throw;
    }
    out = object;
}

// How a skin text becomes a T; one specialisation per family of types.
template <class T, class = void>
struct SkinValueReader;

template <class T>
void read_skin_value(const SkinPath& path, T& out)
{
    SkinValueReader<T>::read(path, out);
}

template <class T>
void read_skin_key(SkinPath& path, const StrCache& key, T& out)
{
    SkinKeyScope scope(path, key);
    read_skin_value(path, out);
}

inline void skin_read_child_bool(SkinPath& path, const StrCache& key, bool& out)
{
    read_skin_key(path, key, out);
}

#define VEK_SKIN_VALUE_READER(T, reader)                                                                 \
    template <>                                                                                          \
    struct SkinValueReader<T> {                                                                          \
        static void read(const SkinPath& path, T& out) { reader(path, out); }                            \
    }

VEK_SKIN_VALUE_READER(std::string, skin_read_string);
VEK_SKIN_VALUE_READER(StrCache, skin_read_strcache);
VEK_SKIN_VALUE_READER(int, skin_read_int);
VEK_SKIN_VALUE_READER(unsigned, skin_read_unsigned);
VEK_SKIN_VALUE_READER(float, skin_read_float);
VEK_SKIN_VALUE_READER(bool, skin_read_bool);
VEK_SKIN_VALUE_READER(Vector2<float>, skin_read_vector2f);
VEK_SKIN_VALUE_READER(Vector2<int>, skin_read_vector2i);
VEK_SKIN_VALUE_READER(Color, skin_read_color);
VEK_SKIN_VALUE_READER(Color3, skin_read_color3);
VEK_SKIN_VALUE_READER(Type, skin_read_type);

#undef VEK_SKIN_VALUE_READER

template <class T>
struct SkinValueReader<T, std::enable_if_t<std::is_enum_v<T>>> {
    static void read(const SkinPath& path, T& out) { out = static_cast<T>(skin_read_enum(path, type_of<T>())); }
};

template <class T>
struct SkinValueReader<T, std::enable_if_t<std::is_base_of_v<ResHandleBase, T>>> {
    static void read(const SkinPath& path, T& out) { skin_read_handle(path, out); }
};

template <class T>
struct SkinValueReader<T, std::enable_if_t<std::is_base_of_v<SkinIO, T>>> {
    static void read(const SkinPath& path, T& out) { skin_read_object(path, out); }
};

// Empties every prototype cache. Prototypes hold resource handles: this runs
// before the resource service stops, not in static destruction.
void clear_skin_prototypes();

// A new object: null for an empty text; a copy of the prototype built once
// per path for "class X"; else a copy of the resource of that name (null
// when it is of another class). An empty text stores no prototype, so a
// later read tries again.
template <class T>
struct SkinValueReader<T*, std::enable_if_t<std::is_base_of_v<SkinIO, T>>> {
    static void read(const SkinPath& path, T*& out)
    {
        out = nullptr;
        std::string text;
        skin_read_string(path, text);
        if (text.empty())
            return;
        if (detail::skin_class_only<T>::value || detail::is_class_definition(text)) {
            SharedPtr<T>& prototype = prototypes()[path];
            if (!prototype) {
                T* made = nullptr;
                create_from_skin(path, made);
                prototype = SharedPtr<T>(made);
            }
            out = clone<T>(prototype.get());
            return;
        }
        using Loaded = typename detail::skin_resource_type<T>::type;
        Resource* resource = detail::skin_load_resource(type_of<Loaded>(), text);
        out = clone<T>(dynamic_cast<T*>(resource));
    }

    // Kept for the life of the process: a definition changed after its
    // first use is not seen again. Never destroyed, so that the caches can
    // be emptied from the destructor of a static that was made before this
    // one.
    static std::map<SkinPath, SharedPtr<T>>& prototypes()
    {
        static auto* const s_prototypes = new std::map<SkinPath, SharedPtr<T>>;
        static const bool s_listed = (detail::add_prototype_cache([] { s_prototypes->clear(); }), true);
        (void)s_listed;
        return *s_prototypes;
    }
};

template <class T>
struct SkinValueReader<SharedPtr<T>> {
    static void read(const SkinPath& path, SharedPtr<T>& out)
    {
        T* object = nullptr;
        read_skin_value(path, object);
        out = SharedPtr<T>(object);
    }
};

} // namespace vek
