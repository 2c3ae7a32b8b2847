#include "skin/skinio.h"

#include "base/bstream.h"
#include "base/textio.h"

namespace vek {

namespace {

// The characters of a word token of the text syntax.
bool is_word(const char* text)
{
    if (!*text)
        return false;
    for (; *text; ++text) {
        const unsigned char c = static_cast<unsigned char>(*text);
        const bool word = c == '-' || c == '.' || (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') ||
                          (c >= '_' && c <= 'z') || c >= 0x80;
        if (!word)
            return false;
    }
    return true;
}

} // namespace

void write_token(TStream& stream, const char* text)
{
    if (is_word(text))
        stream.write_cstr(text);
    else
        stream.write_string(text);
}

void SkinIO::read_skin(const SkinPath&) {}

void AdvSkinIO::read_skin(const SkinPath& path)
{
    m_source = path;
}

void AdvSkinIO::write(BStream& stream) const
{
    stream << m_source;
}

void AdvSkinIO::read(BStream& stream)
{
    SkinPath source;
    stream >> source;
    // Virtual: the subclass reads its own keys again.
    read_skin(source);
}

} // namespace vek
