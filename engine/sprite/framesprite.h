// The untextured sprite: its rectangle in its colour, as an outline of four
// lines or filled. Borders, selection frames and plain coloured areas.
#pragma once

#include "sprite/sprite.h"

namespace vek {

class FrameSprite : public Sprite {
public:
    FrameSprite() = default;
    FrameSprite(const FrameSprite& other) = default;

    // The binary form is the plain sprite's: `solid` is not stored.
    void read_skin(const SkinPath& path) override;
    void draw_self(Artist& artist) override;
    void rebuild_geometry(int& mask) override;

    bool solid() const { return m_solid; }
    void set_solid(bool solid);

private:
    bool m_solid = false;
};

void frame_sprite_anchor();

} // namespace vek
