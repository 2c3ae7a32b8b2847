// The play frame of a scene the player zooms with two fingers and pans by
// dragging. A scene point p shows at the screen point p * zoom + offset.
// During a gesture the zoom may go past its stable limits up to the edge
// limits and the scene may be pulled off the frame's edges at half speed;
// after it, the view glides back into the stable limits over a fixed time of
// drawn application time. Under touch control a press that became a pan
// does not click the scene, and captions wait until a finger has rested.
#pragma once

#include "Game/screens/playframe.h"

#include "skin/skinpath.h"

#include "Math/rect.h"
#include "Math/vector2.h"

#include "base/exceptions.h"
#include "base/stepclock.h"

#include <cstdint>

namespace vek {

namespace errors {
// A zoom of 0 or less would divide by zero when a point is mapped back.
VEK_ERROR(ZoomNotPositive, Skin, "zoom '{0}' is not above 0", SkinPath);
} // namespace errors

class ZoomFrame : public PlayFrame {
public:
    // How long a finger rests before captions show, in ms.
    static constexpr int k_touch_ready_ms = 400;

    explicit ZoomFrame(ControlIniter& initer);
    ~ZoomFrame() override;

    // Half away from zero, then towards zero: the rounding of every pixel
    // the view computes.
    static int nearest(float v);

    Vector2<float> screen_to_scene(const Vector2<int>& screen) const;
    Vector2<int> scene_to_screen(const Vector2<float>& scene) const;
    // Always under mouse control; under touch once a finger has rested.
    bool is_touch_ready() const;
    // Back to rest at once, the glide stopped.
    void reset_zoom();

    float zoom() const { return m_zoom; }
    const Vector2<float>& offset() const { return m_offset; }
    bool is_at_rest() const { return m_zoom == 1.0f && m_offset.x == 0.0f && m_offset.y == 0.0f; }
    bool is_gliding() const { return !m_stabilizer.paused(); }
    bool is_gesturing() const { return m_gesturing; }

    void draw(Artist& artist) override;
    void on_point() override;
    void on_unpoint() override;
    bool gesture_begin(int kind) override;
    void gesture_end(int kind) override;
    void gesture_drag(const Vector2<int>& delta) override;
    void gesture_pinch(const Vector2<int>& centre, const Vector2<int>& shift, float scale, float angle) override;
    bool on_key(Key key, KeyState state) override;
    void on_attached() override;
    void on_detach() override;
    void load() override;
    void on_cover() override;
    void show_hint_path(const std::string& text) override;

    // A button or key for the scene, once the frame has filtered it.
    virtual void on_scene_click(Key key, KeyState state);
    // With the view's transform already applied to the artist.
    virtual void draw_scene(Artist& artist);

protected:
    // The zoom limits, read by `load`.
    float m_edge_max_zoom = 1.0f;
    float m_stable_max_zoom = 1.0f;
    float m_stable_min_zoom = 1.0f;
    float m_edge_min_zoom = 1.0f;
    // The glide's duration, ms.
    int m_stabilization_time = 500;
    // Paused while no glide runs.
    StepClock m_stabilizer{0};
    float m_target_zoom = 1.0f;
    Vector2<float> m_target_offset{0.0f, 0.0f};
    // A gesture began since the last touch press: its release is no click.
    bool m_moved = false;
    bool m_gesturing = false;
    float m_zoom = 1.0f;
    Vector2<float> m_offset{0.0f, 0.0f};
    // The fixed point of zooming.
    Vector2<int> m_center{0, 0};
    // Application time from which the resting finger counts; -1 for none.
    std::int64_t m_press_time = -1;

private:
    // One step of the glide on the application clock.
    void glide();
    void read_zoom_limit(SkinPath& at, const char* key, float& out);

    // The quest's talk start, heard while attached.
    Connections m_zoom_links{this};
};

} // namespace vek
