// The everyday controllers: one property of the owning sprite driven from a
// start value to an end value along the timer coefficient, with a start that
// may be moved toward the end at random at each start. The value is applied
// from `update`, so the momentary and fleeting flags change nothing here.
#pragma once

#include "sprite/spritecontroller.h"

#include "Math/color.h"
#include "Math/vector2.h"

namespace vek {

template <class T>
class InterpolateController : public SpriteController {
public:
    InterpolateController() = default;
    InterpolateController(const InterpolateController& other) = default;
    ~InterpolateController() override;

    void read_skin(const SkinPath& path) override;
    void update(const SpriteTick& tick) override;
    // Chooses the start of this run.
    void start() override;

    // One draw moves every component alike.
    virtual void randomize_start();
    // `timer` is the timer that gave the coefficient.
    virtual void apply_value(const T& value, SpriteTimer* timer) = 0;

    const T& start_value() const { return m_start_value; }
    void set_start_value(const T& value) { m_start_value = value; }
    const T& end_value() const { return m_end_value; }
    void set_end_value(const T& value) { m_end_value = value; }
    // How far the start may move toward the end at each start, as a share
    // of the way; 0 never.
    float variation() const { return m_variation; }
    void set_variation(float variation) { m_variation = variation; }
    const T& current_start() const { return m_current_start; }

protected:
    void set_current_start(const T& value) { m_current_start = value; }

private:
    T m_start_value{};
    T m_end_value{};
    float m_variation = 0;
    T m_current_start{};
};

extern template class InterpolateController<float>;
extern template class InterpolateController<Vector2<float>>;
extern template class InterpolateController<Color>;
extern template class InterpolateController<Color3>;

class AlphaController : public InterpolateController<float> {
public:
    void apply_value(const float& value, SpriteTimer* timer) override;
};

// Each scale component keeps a magnitude of at least 0.001.
class ScaleController : public InterpolateController<float> {
public:
    void apply_value(const float& value, SpriteTimer* timer) override;
};

// The values are angular speeds in radians per second: the coefficient
// shapes the speed over the period, and each tick turns the sprite by the
// speed times the tick's time.
class SpinController : public InterpolateController<float> {
public:
    void apply_value(const float& value, SpriteTimer* timer) override;
};

class ColorController : public InterpolateController<Color> {
public:
    // One draw per component, red to alpha.
    void randomize_start() override;
    void apply_value(const Color& value, SpriteTimer* timer) override;
};

// Keeps the sprite's alpha.
class Color3Controller : public InterpolateController<Color3> {
public:
    // One draw per component, red to blue.
    void randomize_start() override;
    void apply_value(const Color3& value, SpriteTimer* timer) override;
};

// Moves the sprite by the change of the value since it last applied one, on
// top of any other movement; the memory survives restarts, so a restart
// first moves the sprite back by the way it went.
class ShiftController : public InterpolateController<Vector2<float>> {
public:
    ShiftController() = default;
    // The copy starts from (0, 0).
    ShiftController(const ShiftController& other);

    void apply_value(const Vector2<float>& value, SpriteTimer* timer) override;

    const Vector2<float>& last_applied() const { return m_last_applied; }

private:
    Vector2<float> m_last_applied{0, 0};
};

// Keeps the registration of the interpolating controllers in programs that
// link the library as a plain archive.
void interpolate_controllers_anchor();

} // namespace vek
