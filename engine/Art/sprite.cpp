/*
 * Registers Sprite and TextSprite, the latter with Sprite as its base, when this unit initializes,
 * and serializes a sprite as a version then its counted-object part.
 */
#include "Art/sprite.h"

#include "base/bstream.h"
#include "base/typedesc.h"

namespace vek {

namespace {

struct Registration {
    Registration()
    {
        rtti::ClassDesc<Sprite>::instance();
        rtti::ClassDesc<TextSprite>::instance()->add_base<Sprite>();
    }
};
const Registration s_registration;

} // namespace

Sprite::~Sprite() = default;

void Sprite::write(BStream& stream) const
{
    write_version(stream, 0);
    SharedObject::write(stream);
}

void Sprite::read(BStream& stream)
{
    // Reading keeps write's order: version first, then the base part.
    read_version(stream, 0, 0);
    SharedObject::read(stream);
}

void sprite_anchor() {}

} // namespace vek
