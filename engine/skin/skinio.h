// The interfaces of objects that read their settings from the skin tree.
// TextIO, the interface of objects with a text form, is the text stream's.
#pragma once

#include "base/textio.h"
#include "skin/skinpath.h"

namespace vek {

class BStream;
class TStream;

// One token of the text form as it reads back: a word as it stands, any
// other text as a quoted string.
void write_token(TStream& stream, const char* text);

class SkinIO {
public:
    virtual ~SkinIO() = default;
    // Reads the object's settings from the node at the path; nothing here.
    virtual void read_skin(const SkinPath& path);
};

// A skin-readable object that remembers where it was read from, so that a
// saved object stores the path and reads its settings again when loaded.
class AdvSkinIO : public SkinIO {
public:
    // Subclasses call this first, then read their own keys.
    void read_skin(const SkinPath& path) override;

    const SkinPath& source() const { return m_source; }

    void write(BStream& stream) const;
    // Reads the path, then the settings from the tree.
    void read(BStream& stream);

protected:
    SkinPath m_source;
};

} // namespace vek
