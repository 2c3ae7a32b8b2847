// Readers of the skin keys of sprite nodes and timers: each reads the text
// of the node at path + key through the running skin service, so a missing
// key raises the service's node-not-found error.
#pragma once

#include <string>

namespace vek {

class SkinPath;
class Type;

int read_sprite_key_int(const SkinPath& path, const char* key);
bool read_sprite_key_bool(const SkinPath& path, const char* key);
// The value of the registered enum's word.
int read_sprite_key_enum(const SkinPath& path, const char* key, const Type& enum_type);

} // namespace vek
