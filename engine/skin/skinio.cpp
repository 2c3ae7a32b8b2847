#include "skin/skinio.h"

#include "base/bstream.h"

namespace vek {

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
