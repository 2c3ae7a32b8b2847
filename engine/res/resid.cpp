/*
 * Writes and reads ResID and ResDesc in a binary form and a text form, and prints them as message
 * arguments. The binary form leads with a version byte of 0, then the fields. A ResDesc puts its
 * type before its ResID, so reading must take them in that same order. Message arguments reuse the
 * text form, rendered into a string stream.
 */
#include "res/resid.h"

#include "base/binaryio.h"
#include "base/bstream.h"
#include "base/stringtstream.h"
#include "base/textio.h"

namespace vek {

void ResID::clear()
{
    m_name = FilePath();
    m_number = 0;
}

void ResID::write(BStream& stream) const
{
    BinaryIO::write_version(stream, 0);
    stream.write_path(m_name);
    stream.write_int(m_number);
}

// Reads the fields in the order write puts them: the version byte, the path, then the number.
void ResID::read(BStream& stream)
{
    stream.read_byte();
    stream.read_path(m_name);
    m_number = stream.read_int();
}

void ResID::write_text(TStream& stream) const
{
    stream.write_path(m_name);
    stream.write_char(' ');
    stream.write_int(m_number);
}

void ResID::read_text(TStream& stream)
{
    stream.read_path(m_name);
    m_number = stream.read_int();
}

void ResDesc::write(BStream& stream) const
{
    BinaryIO::write_version(stream, 0);
    stream.write_type(m_type);
    m_id.write(stream);
}

// Same order as write: version byte, type, then the ResID's own binary form with its own version
// byte.
void ResDesc::read(BStream& stream)
{
    stream.read_byte();
    stream.read_type(m_type);
    m_id.read(stream);
}

void ResDesc::write_text(TStream& stream) const
{
    stream.write_type(m_type);
    stream.write_char(' ');
    m_id.write_text(stream);
}

void ResDesc::read_text(TStream& stream)
{
    stream.read_type(m_type);
    m_id.read_text(stream);
}

TStream& operator<<(TStream& stream, const ResID& id)
{
    id.write_text(stream);
    return stream;
}

TStream& operator<<(TStream& stream, const ResDesc& desc)
{
    desc.write_text(stream);
    return stream;
}

namespace {

// Renders any value that has write_text into a string, so message text matches the text form
// exactly.
template <class T>
std::string text_of(const T& value)
{
    StringTStream stream;
    value.write_text(stream);
    return stream.str();
}

} // namespace

void write_error_arg(std::string& out, const ResID& id)
{
    out += text_of(id);
}

void write_error_arg(std::string& out, const ResDesc& desc)
{
    out += text_of(desc);
}

// Two descriptions A and B give "{A B}"; an empty chain gives "{}".
void write_error_arg(std::string& out, const std::list<ResDesc>& chain)
{
    out += '{';
    bool first = true;
    for (const ResDesc& desc : chain) {
        if (!first)
            out += ' ';
        first = false;
        out += text_of(desc);
    }
    out += '}';
}

} // namespace vek
