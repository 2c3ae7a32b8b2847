// Two small controllers: a fade through three alpha values over one timer
// period (in, hold, out), and frame animation on an image sprite that steps
// the texture window across a sheet of equal frames laid out in rows.
#pragma once

#include "Art/spritecontroller.h"

namespace vek {

class AlphaKey3Controller : public SpriteController {
public:
    void read_skin(const SkinPath& path) override;
    void update(const SpriteTick& tick) override;

    // Alpha at coefficients 0, 0.5 and 1.
    float value0 = 0;
    float value1 = 0;
    float value2 = 0;
};

class AnimationController : public SpriteController {
public:
    void write(BStream& stream) const override;
    void read(BStream& stream) override;
    void read_skin(const SkinPath& path) override;
    // Does nothing under a parent that is not an image sprite, or where the
    // frame size has a zero side.
    void apply() override;

    // The first frame, counted from 1, and the number of frames.
    int start_frame = 1;
    int count = 1;
    // Animates the secondary layer; not part of the binary form.
    bool secondary = false;
};

// Keeps the registration of these controllers in programs that link the
// library as a plain archive.
void animation_controllers_anchor();

} // namespace vek
