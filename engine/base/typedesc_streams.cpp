// The stream forms of the reflected built-in values and the registry dump.
// Everything that needs BStream or TStream lives here.
#include "base/bstream.h"
#include "base/filepath.h"
#include "base/refcounter.h"
#include "base/stringtstream.h"
#include "base/textio.h"
#include "base/typedesc.h"

namespace vek {
namespace rtti {
namespace forms {

// Here, where the stream classes are complete, rather than in the templates.
const Type& bstream_type()
{
    return type_of<BStream>();
}

const Type& tstream_type()
{
    return type_of<TStream>();
}

void write(BStream& stream, const int& value) { stream.write_int(value); }
void read(BStream& stream, int& value) { value = stream.read_int(); }
void write(BStream& stream, const float& value) { stream.write_float(value); }
void read(BStream& stream, float& value) { value = stream.read_float(); }
void write(BStream& stream, const bool& value) { stream.write_bool(value); }
void read(BStream& stream, bool& value) { value = stream.read_bool(); }
void write(BStream& stream, const std::string& value) { stream.write_string(value); }
void read(BStream& stream, std::string& value) { stream.read_string(value); }
void write(BStream& stream, const FilePath& value) { stream.write_path(value); }
void read(BStream& stream, FilePath& value) { stream.read_path(value); }

void write(TStream& stream, const int& value) { stream.write_int(value); }
void read(TStream& stream, int& value) { value = stream.read_int(); }
void write(TStream& stream, const float& value) { stream.write_float(value); }
void read(TStream& stream, float& value) { value = stream.read_float(); }
void write(TStream& stream, const bool& value) { stream.write_bool(value); }
void read(TStream& stream, bool& value) { value = stream.read_bool(); }
void write(TStream& stream, const std::string& value) { stream.write_string(value); }
void read(TStream& stream, std::string& value) { stream.read_string(value); }
void write(TStream& stream, const FilePath& value) { stream.write_path(value); }
void read(TStream& stream, FilePath& value) { stream.read_path(value); }

// The descriptor is looked up at every call; when its absence is handled,
// nothing is written or read.
void write_enum(TStream& stream, const Type& enum_type, int value)
{
    if (const EnumBase* desc = TypeRegistry::get_enum(enum_type))
        stream.write_cstr(desc->name_of(value).c_str());
}

void read_enum(TStream& stream, const Type& enum_type, int& value)
{
    if (const EnumBase* desc = TypeRegistry::get_enum(enum_type))
        value = desc->value_of(stream.read_token());
}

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
void TypeRegistry::dump(TStream& stream)
{
    stream.write_cstr("Types in rtti:");
    stream.write_manip(t_io::endl);
    for (const auto& entry : instance().m_types) {
        stream.write_type(entry.first);
        stream.write_manip(t_io::endl);
    }
}

void TypeRegistry::dump_to_string(std::string& out)
{
    StringTStream stream;
    dump(stream);
    out = stream.str();
}

} // namespace vek
