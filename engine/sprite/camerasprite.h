// A view: the part of the world its rectangle covers is shown on the whole
// reference screen while its children are drawn. Moving, scaling or turning
// the camera pans, zooms or turns the scene below it; its colour tints it.
#pragma once

#include "sprite/sprite.h"

namespace vek {

class CameraSprite : public Sprite {
public:
    CameraSprite() = default;
    CameraSprite(const CameraSprite& other) = default;

    void write(BStream& stream) const override;
    void read(BStream& stream) override;
    void draw_self(Artist& artist) override;
    void after_children(Artist& artist) override;
    bool draws_children() const override { return m_showing; }

    // Maps a point of the 1024 x 768 reference screen onto the camera's
    // rectangle in the world.
    Matrix3 view_matrix();

private:
    // Whether the last draw_self set up the view: a camera without area
    // shows nothing and pushes nothing.
    bool m_showing = false;
};

void camera_sprite_anchor();

} // namespace vek
