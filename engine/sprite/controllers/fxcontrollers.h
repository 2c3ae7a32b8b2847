// Four small controllers of special effects on their owning sprite: a beam
// laid from one named sprite to another, a shake around the sprite's place,
// a splash that stretches the sprite along its motion, and a status window
// that shows the sprite only during part of its timer and kills it after.
#pragma once

#include "sprite/spritecontroller.h"

#include "Math/vector2.h"

namespace vek {

class BeamController : public SpriteController {
public:
    BeamController() = default;
    // Takes the names; the sprites are looked up again at start.
    BeamController(const BeamController& other);
    ~BeamController() override;

    void write(BStream& stream) const override;
    void read(BStream& stream) override;
    void update(const SpriteTick& tick) override;
    // Looks both sprites up by name among active ones, nearest first.
    void start() override;

    const StrCache& from_name() const { return m_from_name; }
    void set_from_name(const StrCache& name);
    const StrCache& to_name() const { return m_to_name; }
    void set_to_name(const StrCache& name);
    Sprite* from_sprite() const { return m_from_sprite.lock().get(); }
    Sprite* to_sprite() const { return m_to_sprite.lock().get(); }

private:
    StrCache m_from_name;
    StrCache m_to_name;
    WeakPtr<Sprite> m_from_sprite;
    WeakPtr<Sprite> m_to_sprite;
};

class ShakeController : public SpriteController {
public:
    enum : int { SP_SHAKE_PERIOD = 10000, SP_SHAKE_SHIFT = 10001, SP_SHAKE_ROLL = 10002 };

    void write(BStream& stream) const override;
    void read(BStream& stream) override;
    void read_skin(const SkinPath& path) override;
    void update(const SpriteTick& tick) override;
    // Starts from the sprite's place with fresh targets.
    void start() override;
    // Puts the sprite back where the shake found it.
    void undo_fleeting() override;
    int property(unsigned operation, int id, void* data) override;

    // Milliseconds in which the shake covers a full amplitude.
    int period() const { return m_period; }
    void set_period(int ms) { m_period = ms; }
    // Full width and height of the box the offset stays in.
    const Vector2<float>& shift_amplitude() const { return m_shift_amplitude; }
    void set_shift_amplitude(const Vector2<float>& amplitude) { m_shift_amplitude = amplitude; }
    // Full width of the angle range, in radians.
    float roll_amplitude() const { return m_roll_amplitude; }
    void set_roll_amplitude(float amplitude) { m_roll_amplitude = amplitude; }

    const Vector2<float>& applied_shift() const { return m_applied_shift; }
    float applied_roll() const { return m_applied_roll; }
    const Vector2<float>& shift_target() const { return m_shift_target; }
    float roll_target() const { return m_roll_target; }

private:
    void new_shift_target();
    void new_roll_target();

    int m_period = 100;
    Vector2<float> m_shift_amplitude{1, 1};
    float m_roll_amplitude = 0;
    Vector2<float> m_shift_target{0, 0};
    float m_roll_target = 0;
    Vector2<float> m_applied_shift{0, 0};
    float m_applied_roll = 0;
};

class SplashController : public SpriteController {
public:
    enum : int { SP_NORMAL_SPEED = 11000, SP_SPLASH_SMOOTHNESS = 11001 };

    void write(BStream& stream) const override;
    void read(BStream& stream) override;
    void start() override;
    // Steps at most once per 20 ms; never below scale 1.
    void apply() override;
    int property(unsigned operation, int id, void* data) override;

    // Units per second at which the sprite is not stretched; 0 or less
    // leaves scale and rotation alone.
    float normal_speed() const { return m_normal_speed; }
    void set_normal_speed(float speed) { m_normal_speed = speed; }
    // Blend of each step toward the new stretch and heading; 1 at once.
    float smoothness() const { return m_smoothness; }
    void set_smoothness(float smoothness) { m_smoothness = smoothness; }

private:
    float m_normal_speed = 100;
    float m_smoothness = 0.25f;
    Vector2<float> m_last_position{0, 0};
    int m_last_time = 0;
};

class StatusController : public SpriteController {
public:
    void read_skin(const SkinPath& path) override;
    // Hides the sprite outside the window and kills it once the timer is
    // past its period.
    void update(const SpriteTick& tick) override;

    // The window of coefficients in which the sprite shows.
    float start_time_coeff() const { return m_start_time_coeff; }
    void set_start_time_coeff(float coeff) { m_start_time_coeff = coeff; }
    float end_time_coeff() const { return m_end_time_coeff; }
    void set_end_time_coeff(float coeff) { m_end_time_coeff = coeff; }

private:
    float m_start_time_coeff = 0;
    float m_end_time_coeff = 1;
};

// Keeps the registration of these controllers in programs that link the
// library as a plain archive.
void fx_controllers_anchor();

} // namespace vek
