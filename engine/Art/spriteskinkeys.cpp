/*
 * Each reader fetches the node text at path joined with key from the running skin, then converts
 * it.
 */
#include "Art/spriteskinkeys.h"

#include "base/numconvert.h"
#include "base/typedesc.h"
#include "base/typeregistry.h"
#include "skin/skin.h"

namespace vek {

namespace {

std::string key_text(const SkinPath& path, const char* key)
{
    return Skin::instance()->get_string(path.join_text(key));
}

} // namespace

int read_sprite_key_int(const SkinPath& path, const char* key)
{
    return string_to_int(key_text(path, key));
}

bool read_sprite_key_bool(const SkinPath& path, const char* key)
{
    const std::string text = key_text(path, key);
    // Only these two spellings are true; "TRUE", "yes" or an empty text give false.
    return text == "true" || text == "1";
}

int read_sprite_key_enum(const SkinPath& path, const char* key, const Type& enum_type)
{
    const std::string text = key_text(path, key);
    rtti::EnumBase* desc = TypeRegistry::get_enum(enum_type);
    // An enum type with no registered description gives 0.
    return desc ? desc->value_of(text) : 0;
}

} // namespace vek
