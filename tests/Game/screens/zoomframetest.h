// What the zoom frame's tests share: a zoom frame that records what it hands
// its scene (buttons and keys, the artist's transform at each drawing) and
// whose view a test may set, built over the play screens' fixture from a
// skin node with the zoom limits given.
#pragma once

#include "screenfixture.h"

#include "Game/screens/zoomframe.h"

#include "Art/artist.h"

#include "Math/matrix.h"

#include <functional>
#include <string>
#include <vector>

namespace vek {
namespace testing {

class ZoomProbe : public ZoomFrame {
public:
    using ZoomFrame::ZoomFrame;

    void set_view(float zoom, const Vector2<float>& offset)
    {
        m_zoom = zoom;
        m_offset = offset;
    }
    void set_center(const Vector2<int>& centre) { m_center = centre; }
    const Vector2<int>& center() const { return m_center; }
    float target_zoom() const { return m_target_zoom; }
    const Vector2<float>& target_offset() const { return m_target_offset; }

    void on_scene_click(Key key, KeyState state) override
    {
        clicks.push_back(std::to_string(int(key)) + " " + std::to_string(int(state)));
    }
    void show_hint(const std::vector<Vector2<int>>& path) override
    {
        hints_at_rest.push_back(is_at_rest());
        ZoomFrame::show_hint(path);
    }
    void draw_scene(Artist& artist) override
    {
        scenes.push_back(artist.transform());
        if (scene_painter)
            scene_painter(artist);
    }

    std::vector<std::string> clicks;
    // The artist's transform at each drawing of the scene.
    std::vector<Matrix3> scenes;
    std::function<void(Artist&)> scene_painter;
    // Whether the view was at rest at each hint shown.
    std::vector<bool> hints_at_rest;
};

// The frame's skin node: covering its parent, with the zoom limits.
inline std::string zoom_frame_node(const std::string& name, const std::string& limits)
{
    return name + " : frame { sx 0 sy 0 sx_snap relative sy_snap relative " + limits + " }\n";
}

// The limits most tests use: gestures from 0.5 to 3, the view keeps 1 to 2,
// glides of 500 ms.
inline const char* usual_limits()
{
    return "edge_max_zoom 3 stable_max_zoom 2 stable_min_zoom 1 edge_min_zoom 0.5 stabilization_time 500";
}

// Where the transform puts a point: the artist's matrices act on rows.
inline Vector2<float> transformed(const Matrix3& m, const Vector2<float>& p)
{
    return Vector2<float>(p.x * m.m[0][0] + p.y * m.m[1][0] + m.m[2][0], p.x * m.m[0][1] + p.y * m.m[1][1] + m.m[2][1]);
}

} // namespace testing
} // namespace vek
