// Drawable sprites as skins and the resource service see them: resources of
// the sprite type, built by class name from a skin node and handed out as
// deep copies.
#pragma once

#include "Art/spritequads.h"

#include "skin/skinio.h"

#include "res/resrecord.h"

#include "base/sharedobject.h"

namespace vek {

class Sprite : public SharedObject, public Resource, public SkinIO {
public:
    // Sprite files load under this type, whatever class they hold.
    using SkinResource = Sprite;

    Sprite() = default;
    Sprite(const Sprite& other) = default;
    ~Sprite() override;

    // A version byte, 0, then the counted object's part.
    void write(BStream& stream) const override;
    void read(BStream& stream) override;
};

class TextSprite : public Sprite {
public:
    // The glyph quads the font lays out.
    SpriteQuads m_quads;
};

// Registers the sprite classes; units that create sprites by name call it.
void sprite_anchor();

} // namespace vek
