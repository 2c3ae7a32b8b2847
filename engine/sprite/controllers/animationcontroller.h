// Two small controllers: a fade through three alpha values over one timer
// period (in, hold, out), and frame animation on an image sprite that steps
// the texture window across a sheet of equal frames laid out in rows.
#pragma once

#include "sprite/spritecontroller.h"

namespace vek {

class AlphaKey3Controller : public SpriteController {
public:
    void read_skin(const SkinPath& path) override;
    void update(const SpriteTick& tick) override;

    // Alpha at coefficients 0, 0.5 and 1.
    float value0() const { return m_value0; }
    float value1() const { return m_value1; }
    float value2() const { return m_value2; }
    void set_values(float value0, float value1, float value2)
    {
        m_value0 = value0;
        m_value1 = value1;
        m_value2 = value2;
    }

private:
    float m_value0 = 0;
    float m_value1 = 0;
    float m_value2 = 0;
};

class AnimationController : public SpriteController {
public:
    void write(BStream& stream) const override;
    void read(BStream& stream) override;
    void read_skin(const SkinPath& path) override;
    // Does nothing under a parent that is not an image sprite, or where the
    // frame size has a zero side.
    void apply() override;

    // The first frame, counted from 1.
    int start_frame() const { return m_start; }
    void set_start_frame(int start) { m_start = start; }
    int count() const { return m_count; }
    void set_count(int count) { m_count = count; }
    // Animates the secondary layer; not part of the binary form.
    bool secondary() const { return m_secondary; }
    void set_secondary(bool secondary) { m_secondary = secondary; }

private:
    int m_start = 1;
    int m_count = 1;
    bool m_secondary = false;
};

// Keeps the registration of these controllers in programs that link the
// library as a plain archive.
void animation_controllers_anchor();

} // namespace vek
