#include "Game/screens/zoomframe.h"

#include "Game/data/gamedata.h"
#include "Game/data/gamehost.h"

#include "UI/tooltip.h"

#include "Art/artist.h"

#include "skin/skinreaders.h"

#include "mainframe/config.h"
#include "mainframe/selectors.h"

#include "window/key.h"

#include "base/platform.h"

#include <algorithm>

namespace vek {

namespace {

constexpr int k_drag = 1;
constexpr int k_pinch = 2;
// All pointer input comes to the frame while a gesture runs.
constexpr int k_capture_all = 1;

std::int64_t zoomframe_now_ms()
{
    return static_cast<std::int64_t>(api::time_ms());
}

bool zoomframe_touch_control()
{
    return global_config().get(config_control.name()) == config_control_touch.value();
}

Quest* zoomframe_quest()
{
    GameData* data = GameData::instance();
    return data ? &data->quest() : nullptr;
}

// The column (row) of the frame's edge that the scene's left (top) edge
// moves to after a gesture: a gap at the near edge closes there, a gap at
// the far edge closes against it, and a scene narrower than the frame keeps
// to the near edge.
int settled_origin(int frame_from, int frame_size, int scene_from, int scene_size)
{
    if (frame_from < scene_from)
        return frame_from;
    if (frame_from + frame_size - 1 > scene_from + scene_size - 1)
        return frame_from + (frame_size - scene_size);
    return scene_from;
}

// A shift that would widen a gap at either edge goes at half speed.
int damped(int shift, int frame_from, int frame_size, int scene_from, int scene_size)
{
    const bool near_gap = frame_from < scene_from && shift > 0;
    const bool far_gap = frame_from + frame_size - 1 > scene_from + scene_size - 1 && shift < 0;
    return near_gap || far_gap ? shift / 2 : shift;
}

} // namespace

ZoomFrame::ZoomFrame(ControlIniter& initer) : PlayFrame(initer)
{
    m_stabilizer.pause();
}

ZoomFrame::~ZoomFrame()
{
    m_zoom_links.disconnect_all();
}

int ZoomFrame::nearest(float v)
{
    if (v > 0.0f)
        v += 0.5f;
    else if (v < 0.0f)
        v -= 0.5f;
    return static_cast<int>(v);
}

Vector2<float> ZoomFrame::screen_to_scene(const Vector2<int>& screen) const
{
    return Vector2<float>((float(screen.x) - m_offset.x) / m_zoom, (float(screen.y) - m_offset.y) / m_zoom);
}

Vector2<int> ZoomFrame::scene_to_screen(const Vector2<float>& scene) const
{
    return Vector2<int>(nearest(scene.x * m_zoom + m_offset.x), nearest(scene.y * m_zoom + m_offset.y));
}

bool ZoomFrame::is_touch_ready() const
{
    if (!zoomframe_touch_control())
        return true;
    return m_press_time != -1 && zoomframe_now_ms() >= m_press_time + k_touch_ready_ms;
}

void ZoomFrame::reset_zoom()
{
    m_zoom = 1.0f;
    m_offset = Vector2<float>(0.0f, 0.0f);
    m_stabilizer.pause();
}

// --- Drawing.

void ZoomFrame::glide()
{
    const StepClock::Ms d = m_stabilizer.tick(zoomframe_now_ms());
    const StepClock::Ms e = m_stabilizer.elapsed();
    if (e < m_stabilization_time) {
        // What was left before this step, and this step, in seconds: each
        // value moves linearly and meets its target as the time runs out.
        const float h = float(d + m_stabilization_time - e) * 0.001f;
        const float l = float(d) * 0.001f;
        m_zoom = (m_target_zoom - m_zoom) / h * l + m_zoom;
        m_offset.x = (m_target_offset.x - m_offset.x) / h * l + m_offset.x;
        m_offset.y = (m_target_offset.y - m_offset.y) / h * l + m_offset.y;
        return;
    }
    m_zoom = m_target_zoom;
    m_offset = m_target_offset;
    m_stabilizer.pause();
}

void ZoomFrame::draw(Artist& artist)
{
    if (zoomframe_touch_control()) {
        GameHost* game = GameHost::current();
        if (game && game->tooltip().target() == this)
            game->tooltip().set_hidden(!is_touch_ready());
    }
    if (!m_stabilizer.paused())
        glide();
    if (is_at_rest()) {
        draw_scene(artist);
        Control::draw(artist);
        return;
    }
    // A scene zoomed out or pulled aside leaves bare screen around it.
    artist.clear(Color(0, 0, 0, 1));
    artist.push_transform();
    artist.translate(m_offset);
    artist.scale(Vector2<float>(m_zoom, m_zoom));
    draw_scene(artist);
    artist.pop_transform();
    Control::draw(artist);
}

void ZoomFrame::draw_scene(Artist&) {}

// --- Gestures.

bool ZoomFrame::gesture_begin(int kind)
{
    if (kind != k_drag && kind != k_pinch)
        return false;
    // On an unzoomed scene a press and move stays a press for the scene.
    if (kind == k_drag && is_at_rest())
        return false;
    capture_mouse(k_capture_all);
    m_gesturing = true;
    m_moved = true;
    m_stabilizer.pause();
    const RectI r = local_rect();
    m_center = Vector2<int>((r.width - 1) / 2 + r.x, (r.height - 1) / 2 + r.y);
    return true;
}

void ZoomFrame::gesture_drag(const Vector2<int>& delta)
{
    gesture_pinch(pointer_position(), delta, 1.0f, 0.0f);
}

void ZoomFrame::gesture_pinch(const Vector2<int>& centre, const Vector2<int>& shift, float scale, float)
{
    m_center = centre;
    // The scene point under the fingers stays under them, to the pixel.
    const Vector2<float> p = screen_to_scene(centre);
    m_zoom = std::max(m_edge_min_zoom, std::min(m_edge_max_zoom, m_zoom * scale));
    const Vector2<int> q = scene_to_screen(p);
    m_offset.x -= float(q.x - centre.x);
    m_offset.y -= float(q.y - centre.y);

    const RectI r = local_rect();
    const int w = nearest(float(r.width) * m_zoom);
    const int h = nearest(float(r.height) * m_zoom);
    const int x = nearest(m_offset.x);
    const int y = nearest(m_offset.y);
    m_offset.x += float(damped(shift.x, r.x, r.width, x, w));
    m_offset.y += float(damped(shift.y, r.y, r.height, y, h));
}

void ZoomFrame::gesture_end(int kind)
{
    if (kind != k_drag && kind != k_pinch)
        return;
    m_gesturing = false;
    const RectI r = local_rect();
    const float z = m_zoom;
    const int w = nearest(float(r.width) * z);
    const int h = nearest(float(r.height) * z);
    const int x = nearest(m_offset.x);
    const int y = nearest(m_offset.y);
    const bool stable = m_stable_min_zoom <= z && z <= m_stable_max_zoom;
    const bool covers = x <= r.x && y <= r.y && x + w >= r.x + r.width && y + h >= r.y + r.height;
    if (!stable || !covers) {
        const float tz = std::max(m_stable_min_zoom, std::min(m_stable_max_zoom, z));
        const float k = tz / z;
        const int tw = nearest(float(w) * k);
        const int th = nearest(float(h) * k);
        // Scaled about the last centre, then against the frame's edges.
        const int nx = m_center.x + nearest(float(x - m_center.x) * k);
        const int ny = m_center.y + nearest(float(y - m_center.y) * k);
        m_stabilizer.restart(zoomframe_now_ms());
        m_stabilizer.resume();
        m_target_zoom = tz;
        m_target_offset = Vector2<float>(float(settled_origin(r.x, r.width, nx, tw)),
                                         float(settled_origin(r.y, r.height, ny, th)));
    }
    release_mouse();
}

// --- Input.

bool ZoomFrame::on_key(Key key, KeyState state)
{
    if (zoomframe_touch_control() && key == key_mouse_left) {
        if (state == state_down) {
            m_press_time = zoomframe_now_ms();
            m_moved = false;
        } else if (state == state_up) {
            m_press_time = -1;
            if (m_moved) {
                // The press became a pan or a pinch.
                m_moved = false;
            } else if (m_pressed) {
                // A tap reaches the scene whole, at its release.
                on_scene_click(key_mouse_left, state_down);
                on_scene_click(key_mouse_left, state_up);
            }
        } else if (state == state_double_click) {
            m_press_time = -1;
        }
    } else {
        on_scene_click(key, state);
    }
    return PlayFrame::on_key(key, state);
}

void ZoomFrame::on_scene_click(Key, KeyState) {}

void ZoomFrame::on_point()
{
    PlayFrame::on_point();
    // A finger sliding onto the frame counts as rested at once.
    if (key_is_down(key_mouse_left))
        m_press_time = zoomframe_now_ms() - k_touch_ready_ms;
}

void ZoomFrame::on_unpoint()
{
    m_press_time = -1;
    PlayFrame::on_unpoint();
}

// --- Life.

void ZoomFrame::on_attached()
{
    PlayFrame::on_attached();
    if (Quest* q = zoomframe_quest())
        m_zoom_links.connect(q->m_talk_starting, [this] { reset_zoom(); });
}

void ZoomFrame::on_detach()
{
    m_zoom_links.disconnect_all();
    PlayFrame::on_detach();
}

void ZoomFrame::read_zoom_limit(SkinPath& at, const char* key, float& out)
{
    float value = 0.0f;
    read_skin_key(at, StrCache(key), value);
    if (value > 0.0f) {
        out = value;
        return;
    }
    SkinKeyScope scope(at, StrCache(key));
    raise(errors::ZoomNotPositive(at));
}

void ZoomFrame::load()
{
    PlayFrame::load();
    SkinPath at(skin_path());
    read_zoom_limit(at, "edge_max_zoom", m_edge_max_zoom);
    read_zoom_limit(at, "stable_max_zoom", m_stable_max_zoom);
    read_zoom_limit(at, "stable_min_zoom", m_stable_min_zoom);
    read_zoom_limit(at, "edge_min_zoom", m_edge_min_zoom);
    read_skin_key(at, StrCache("stabilization_time"), m_stabilization_time);
}

void ZoomFrame::on_cover()
{
    PlayFrame::on_cover();
    reset_zoom();
}

void ZoomFrame::show_hint_path(const std::string& text)
{
    // Hint points are screen points of the unzoomed scene.
    reset_zoom();
    PlayFrame::show_hint_path(text);
}

} // namespace vek
