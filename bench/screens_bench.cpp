// The zoom frame: a location-size scene of 300 image sprites drawn through
// `ZoomFrame::draw` zoomed at 2 beside the same scene drawn through it at
// rest, the zoomed draw while the view glides beside the draw at rest, on
// an artist whose back end keeps nothing; and the frame's own steps, a
// pinch and a glide step (a drawing of an empty scene while the view
// glides), each beside a plain loop doing the same arithmetic. The budgets:
// the frame's own work under 20 us a frame, the zoomed draw within 10 % of
// the draw at rest (a ratio of at least 0.9).
#include "paired.h"

#include "../tests/engine/Art/nullartist.h"

#include "Game/screens/zoomframe.h"

#include "UI/control.h"

#include "sprite/imagesprite.h"
#include "sprite/sprite.h"

#include "skin/skin.h"
#include "skin/skinreaders.h"

#include "res/res.h"

#include "mainframe/mainframe.h"

#include "base/platform.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace {

using namespace vek;

// A zoom frame whose scene is a sprite tree.
class SceneFrame : public ZoomFrame {
public:
    using ZoomFrame::ZoomFrame;

    void draw_scene(Artist& artist) override
    {
        if (scene)
            scene->draw(artist);
    }

    SharedPtr<Sprite> scene;
};

// The resource and skin services over a folder of their own holding the
// shipped skin documents, with the main panel and the frame's node; the
// clock stands still until a benchmark moves it.
class Services {
public:
    Services()
    {
        control_types_anchor();
        char pattern[] = "/tmp/vek-screens-bench-XXXXXX";
        m_folder = ::mkdtemp(pattern) ? pattern : "";
        m_saved = std::filesystem::current_path();
        std::filesystem::current_path(m_folder);
        std::ofstream(m_folder + "/default.root") << "SOURCE FILE \"\"\n";
        std::filesystem::create_directories(m_folder + "/data/skin");
        std::filesystem::copy(std::string(VEK_RESOURCES) + "data/skin", m_folder + "/data/skin",
                              std::filesystem::copy_options::recursive);
        Mainframe::create();
        init_res_service(0);
        init_skin_service();
        Skin& skin = *Skin::instance();
        if (skin_has_node(SkinPath("panels.main"), false))
            skin.remove_node(SkinPath("panels.main"));
        // The main panel with its gold count and no gems.
        skin.add_text(SkinPath("panels"),
                      "main : control { sx 300 sy 100 menu : button { } caption : control { } gems \"\"\n"
                      "  gold \"class vek::TextSprite\" { state_mask 0 state_value 0 position \"(0, 0)\"\n"
                      "    pivot \"(0, 0)\" size \"(8, 8)\" rotation 0 scale \"(1, 1)\" depth 0 color \"(1, 1, 1)\"\n"
                      "    shape rectangle clickability none blend_type 0 tex_adress 0 inherit 1 font \"\" text \"\"\n"
                      "    valign center halign center brilliance 0 font_scale \"(1, 1)\" } }");
        skin.add_text(SkinPath(), "bench { frame : frame { sx 1024 sy 768 edge_max_zoom 3 stable_max_zoom 2\n"
                                  "  stable_min_zoom 1 edge_min_zoom 0.5 stabilization_time 500 } }");
    }
    ~Services()
    {
        clear_skin_prototypes();
        Mainframe::instance()->unregister_all();
        Mainframe::destroy();
        std::filesystem::current_path(m_saved);
        std::filesystem::remove_all(m_folder);
    }

    api::ManualClock clock{1000};

private:
    std::string m_folder;
    std::filesystem::path m_saved;
};

// 300 pictures of 48 x 36 in rows of 20 over the 1024 x 768 frame, a few
// overlapping.
SharedPtr<Sprite> location_scene()
{
    SharedPtr<Sprite> scene(new Sprite);
    for (int i = 0; i < 300; ++i) {
        SharedPtr<ImageSprite> picture(new ImageSprite);
        picture->set_size(Vector2<float>(48, 36));
        picture->set_position(Vector2<float>(float((i % 20) * 51), float((i / 20) * 51)));
        scene->add_child(picture);
    }
    SpriteTick tick;
    tick.value = 0;
    scene->tick(tick);
    return scene;
}

std::unique_ptr<SceneFrame> make_frame()
{
    return std::unique_ptr<SceneFrame>(new SceneFrame(Control::independent_initer(SkinPath("bench.frame")).self()));
}

// Zoom 3 about the middle, released: a glide of 500 ms back to 2.
void start_glide(ZoomFrame& frame)
{
    frame.reset_zoom();
    frame.gesture_begin(2);
    frame.gesture_pinch(Vector2<int>(512, 384), Vector2<int>(0, 0), 3.0f, 0.0f);
    frame.gesture_end(2);
}

template <class Draw>
void in_scene(testing::NullArtist& artist, Draw draw)
{
    if (!artist.begin_scene())
        return;
    draw();
    artist.end_scene();
}

// The frame's own time a frame: the zoomed draw less the draw at rest.
void own_work(benchmark::State& state)
{
    state.counters["zoomed us/frame"] = 1e6 / state.counters["project/s"].value;
    state.counters["at rest us/frame"] = 1e6 / state.counters["reference/s"].value;
    state.counters["own us/frame"] = state.counters["zoomed us/frame"].value - state.counters["at rest us/frame"].value;
}

// Argument 0: held at zoom 2; 1: gliding, a step of the glide every frame.
void BM_ZoomedDraw(benchmark::State& state)
{
    const bool gliding = state.range(0) == 1;
    Services services;
    testing::NullArtist artist;
    // The resting frame repeats: every frame is handed over all the same.
    artist.set_skip_unchanged(false);
    std::unique_ptr<SceneFrame> zoomed = make_frame();
    std::unique_ptr<SceneFrame> resting = make_frame();
    zoomed->scene = resting->scene = location_scene();
    if (gliding) {
        start_glide(*zoomed);
    } else {
        zoomed->gesture_begin(2);
        zoomed->gesture_pinch(Vector2<int>(512, 384), Vector2<int>(0, 0), 2.0f, 0.0f);
    }
    bench::paired(
        state, 1,
        [&] {
            // A millisecond a frame.
            services.clock.advance(1);
            if (gliding && !zoomed->is_gliding())
                start_glide(*zoomed);
        },
        [&] { in_scene(artist, [&] { zoomed->draw(artist); }); },
        [&] { in_scene(artist, [&] { resting->draw(artist); }); });
    own_work(state);
    // The scene is drawn, not skipped.
    artist.batches = 0;
    in_scene(artist, [&] { zoomed->draw(artist); });
    state.counters["batches/frame"] = double(artist.batches);
}
BENCHMARK(BM_ZoomedDraw)->Arg(0)->Arg(1);

// The bare arithmetic of a pinch step: the point under the fingers, the
// zoom clamped, the point mapped back and the offset moved.
struct PlainView {
    float zoom = 1.0f;
    float ox = 0.0f, oy = 0.0f;

    static int nearest(float v) { return int(v > 0 ? v + 0.5f : v < 0 ? v - 0.5f : v); }
    void pinch(int cx, int cy, int sx, int sy, float scale)
    {
        const float px = (float(cx) - ox) / zoom, py = (float(cy) - oy) / zoom;
        zoom = std::max(0.5f, std::min(3.0f, zoom * scale));
        ox -= float(nearest(px * zoom + ox) - cx);
        oy -= float(nearest(py * zoom + oy) - cy);
        const int x = nearest(ox), y = nearest(oy);
        const int w = nearest(1024.0f * zoom), h = nearest(768.0f * zoom);
        ox += float((0 < x && sx > 0) || (1023 > x + w - 1 && sx < 0) ? sx / 2 : sx);
        oy += float((0 < y && sy > 0) || (767 > y + h - 1 && sy < 0) ? sy / 2 : sy);
    }
};

void BM_PinchSteps(benchmark::State& state)
{
    Services services;
    std::unique_ptr<SceneFrame> frame = make_frame();
    frame->gesture_begin(2);
    PlainView plain;
    constexpr int steps = 1000;
    // Out and back in, the fingers wandering: zoom, clamps and gaps all met.
    bench::paired(
        state, steps,
        [&] {
            for (int i = 0; i < steps; ++i)
                frame->gesture_pinch(Vector2<int>(300 + i % 400, 200 + i % 300), Vector2<int>(i % 7 - 3, i % 5 - 2),
                                     i % 200 < 100 ? 1.02f : 0.98f, 0.0f);
            benchmark::DoNotOptimize(frame->zoom());
        },
        [&] {
            for (int i = 0; i < steps; ++i)
                plain.pinch(300 + i % 400, 200 + i % 300, i % 7 - 3, i % 5 - 2, i % 200 < 100 ? 1.02f : 0.98f);
            benchmark::DoNotOptimize(plain.zoom);
        });
    state.counters["us/pinch"] = 1e6 / state.counters["project/s"].value;
}
BENCHMARK(BM_PinchSteps);

void BM_GlideSteps(benchmark::State& state)
{
    Services services;
    testing::NullArtist artist;
    std::unique_ptr<SceneFrame> frame = make_frame();
    start_glide(*frame);
    // The same linear approach to the targets on a plain clock.
    float zoom = 3.0f, ox = -1024.0f, oy = -768.0f;
    long elapsed = 0;
    bench::paired(
        state, 1,
        [&] {
            services.clock.advance(1);
            if (!frame->is_gliding())
                start_glide(*frame);
            if (++elapsed >= 500) {
                elapsed = 0;
                zoom = 3.0f, ox = -1024.0f, oy = -768.0f;
            }
        },
        [&] { in_scene(artist, [&] { frame->draw(artist); }); },
        [&] {
            in_scene(artist, [&] {
                const float h = float(1 + 500 - elapsed) * 0.001f, l = 0.001f;
                zoom = (2.0f - zoom) / h * l + zoom;
                ox = (-512.0f - ox) / h * l + ox;
                oy = (-384.0f - oy) / h * l + oy;
                benchmark::DoNotOptimize(zoom);
                benchmark::DoNotOptimize(ox);
                benchmark::DoNotOptimize(oy);
            });
        });
    state.counters["us/glide frame"] = 1e6 / state.counters["project/s"].value;
}
BENCHMARK(BM_GlideSteps);

} // namespace
