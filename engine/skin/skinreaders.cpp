/*
 * Turns the evaluated text of a skin node into values. The number, vector, color and enum readers
 * parse the start of the text through a text stream, while string, handle and type readers take
 * the whole text. The detail helpers back the object readers: one builds a registered class and
 * checks it against the wanted base, another loads a resource by name. A process-wide list
 * collects one clear function per prototype cache, so that clear_skin_prototypes can empty them
 * all.
 */
#include "skin/skinreaders.h"

#include "res/res.h"
#include "res/resid.h"
#include "res/reshandle.h"
#include "res/resrecord.h"

#include "base/filepath.h"
#include "base/ptrio.h"
#include "base/stringtstream.h"
#include "base/typedesc.h"
#include "base/typeregistry.h"

#include <vector>

namespace vek {

namespace {

// The reader takes what it needs from the start of the text; tokens after
// it are ignored.
template <class F>
void parse(const SkinPath& path, F&& reader)
{
    std::string text;
    skin_get_text(path, text);
    // The stream reads from the buffer of the local text, so the reader has to run before that
    // text goes out of scope.
    StringTStream stream(text.c_str());
    reader(stream);
}

} // namespace

void skin_read_string(const SkinPath& path, std::string& out)
{
    skin_get_text(path, out);
}

void skin_read_strcache(const SkinPath& path, StrCache& out)
{
    std::string text;
    skin_get_text(path, text);
    out = StrCache(text);
}

void skin_read_int(const SkinPath& path, int& out)
{
    parse(path, [&](StringTStream& stream) { out = stream.read_int(); });
}

void skin_read_unsigned(const SkinPath& path, unsigned& out)
{
    // The value is read as a signed int and converted, so "-1" becomes the largest unsigned value
    // rather than an error.
    parse(path, [&](StringTStream& stream) { out = static_cast<unsigned>(stream.read_int()); });
}

void skin_read_float(const SkinPath& path, float& out)
{
    parse(path, [&](StringTStream& stream) { out = stream.read_float(); });
}

void skin_read_bool(const SkinPath& path, bool& out)
{
    parse(path, [&](StringTStream& stream) { out = stream.read_bool(); });
}

void skin_read_vector2f(const SkinPath& path, Vector2<float>& out)
{
    parse(path, [&](StringTStream& stream) { out = read_vector2f(stream); });
}

void skin_read_vector2i(const SkinPath& path, Vector2<int>& out)
{
    parse(path, [&](StringTStream& stream) { out = read_vector2i(stream); });
}

void skin_read_color(const SkinPath& path, Color& out)
{
    parse(path, [&](StringTStream& stream) { out = read_color(stream); });
}

void skin_read_color3(const SkinPath& path, Color3& out)
{
    parse(path, [&](StringTStream& stream) { out = read_color3(stream); });
}

int skin_read_enum(const SkinPath& path, const Type& enum_type)
{
    int value = 0;
    parse(path, [&](StringTStream& stream) {
        const std::string name = stream.read_token();
        rtti::EnumBase* desc = TypeRegistry::find_enum(enum_type);
        // When raise is handled and returns, the lambda ends and the function returns the initial
        // 0.
        if (!desc) {
            raise(errors::TypeNotFound(enum_type));
            return;
        }
        value = desc->value_of(name);
    });
    return value;
}

void skin_read_handle(const SkinPath& path, ResHandleBase& out)
{
    std::string text;
    skin_get_text(path, text);
    out.set_name(text);
}

void skin_read_type(const SkinPath& path, Type& out)
{
    std::string text;
    skin_get_text(path, text);
    out = Type(text.c_str());
}

void skin_read_object(const SkinPath& path, SkinIO& object)
{
    object.read_skin(path);
}

namespace detail {

void* skin_create(const Type& type, const Type& to)
{
    void* object = rtti::create(type);
    if (!object)
        return nullptr;
    rtti::TypeDesc* desc = TypeRegistry::find_type(type);
    // The cast may return an adjusted pointer to the `to` subobject, which is why that pointer is
    // returned instead of `object`.
    if (void* seen = desc->cast(object, to))
        return seen;
    // The object is untyped here, so its descriptor destroys it and frees its memory.
    desc->destruct(object);
    desc->deallocate(object);
    raise(errors::ObjectTypeMismatch(type, to));
    return nullptr;
}

Resource* skin_load_resource(const Type& type, const std::string& name)
{
    Res* res = Res::instance();
    if (!res)
        return nullptr;
    ResDesc desc(type, ResID(FilePath(name), 0));
    SharedPtr<ResRecord> record = res->load(desc, Res::NO_DEPENDENCIES);
    return record ? record->m_resource.get() : nullptr;
}

bool is_class_definition(const std::string& text)
{
    // A text shorter than six characters compares whole against "class " and fails, so "class"
    // alone is not a definition.
    return text.compare(0, 6, "class ") == 0;
}

namespace {
// Never destroyed, as the caches it lists.
std::vector<void (*)()>& prototype_caches()
{
    // Allocated and never deleted, so the list outlives every static whose destructor may still
    // register or clear a cache.
    static auto* const s_caches = new std::vector<void (*)()>;
    return *s_caches;
}
} // namespace

void add_prototype_cache(void (*clear)())
{
    prototype_caches().push_back(clear);
}

} // namespace detail

void clear_skin_prototypes()
{
    // By index: a prototype's destructor may list a cache of its own.
    std::vector<void (*)()>& caches = detail::prototype_caches();
    // The size is read again on each pass, so a cache registered during the loop is cleared too.
    for (std::size_t i = 0; i < caches.size(); ++i)
        caches[i]();
}

} // namespace vek
