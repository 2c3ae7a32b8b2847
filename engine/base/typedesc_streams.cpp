// The stream forms of the reflected built-in values and the registry dump.
// Everything that needs BStream or TStream lives here.
#include "base/refcounter.h"
#include "base/typedesc.h"

#include <stdexcept>

namespace vek {
namespace rtti {
namespace forms {

namespace {

// TODO: stand-in until the binary and text streams land; each caller below
// then gets its real body.
[[noreturn]] void not_yet(const char* what)
{
    throw std::logic_error(std::string("stream form not built yet: ") + what);
}

} // namespace

const Type& bstream_type()
{
    static const Type key = Type::from_name("vek::BStream");
    return key;
}

const Type& tstream_type()
{
    static const Type key = Type::from_name("vek::TStream");
    return key;
}

// Binary: raw little-endian values, 4-byte int and float, 1-byte bool,
// strings as a 4-byte length and the bytes, paths in their own form.
void write(BStream&, const int&) { not_yet("int"); }
void read(BStream&, int&) { not_yet("int"); }
void write(BStream&, const float&) { not_yet("float"); }
void read(BStream&, float&) { not_yet("float"); }
void write(BStream&, const bool&) { not_yet("bool"); }
void read(BStream&, bool&) { not_yet("bool"); }
void write(BStream&, const std::string&) { not_yet("std::string"); }
void read(BStream&, std::string&) { not_yet("std::string"); }
void write(BStream&, const FilePath&) { not_yet("FilePath"); }
void read(BStream&, FilePath&) { not_yet("FilePath"); }

// Text: int_to_string and float_to_string as bare tokens, "true"/"false"
// (reading: "true" or "1" is true, any other token false), strings quoted;
// one token read through string_to_int or string_to_float; paths in their
// own form.
void write(TStream&, const int&) { not_yet("int"); }
void read(TStream&, int&) { not_yet("int"); }
void write(TStream&, const float&) { not_yet("float"); }
void read(TStream&, float&) { not_yet("float"); }
void write(TStream&, const bool&) { not_yet("bool"); }
void read(TStream&, bool&) { not_yet("bool"); }
void write(TStream&, const std::string&) { not_yet("std::string"); }
void read(TStream&, std::string&) { not_yet("std::string"); }
void write(TStream&, const FilePath&) { not_yet("FilePath"); }
void read(TStream&, FilePath&) { not_yet("FilePath"); }

// Enum names: TypeRegistry::get_enum(enum_type) at every call (nothing
// written or read when a missing descriptor is handled); the name of the
// value as a bare token, a token turned into a value with value_of.
void write_enum(TStream&, const Type&, int) { not_yet("enum"); }
void read_enum(TStream&, const Type&, int&) { not_yet("enum"); }

// The count block has no data of its own: streams write it only as a
// reference. Reading leaves a block that owns nothing yet.
namespace {
void clear_owner(RefCounter& block)
{
    block.uses = 0;
    block.deleter = nullptr;
}
} // namespace

void write(BStream&, const RefCounter&) {}
void read(BStream&, RefCounter& value) { clear_owner(value); }
void write(TStream&, const RefCounter&) {}
void read(TStream&, RefCounter& value) { clear_owner(value); }

} // namespace forms
} // namespace rtti

// "Types in rtti:" and an end of line, then each key of the type map (aliases
// included) quoted, one per line.
void TypeRegistry::dump(TStream&)
{
    rtti::forms::not_yet("registry dump");
}

void TypeRegistry::dump_to_string(std::string&)
{
    rtti::forms::not_yet("registry dump");
}

} // namespace vek
