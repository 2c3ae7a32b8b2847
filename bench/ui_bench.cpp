// The UI service's input and timer paths over a tree of 200 controls, each
// beside a plain loop doing the bare work: a storm of pointer moves posted
// by the window and run by the Mainframe (hit test and pointed control
// included) beside a flat hit test of the same rectangles; a key broadcast
// through 20 listeners beside 20 virtual calls; a timer pass over 200
// period-0 timers beside 200 calls of the same callbacks. Allocations are
// counted per event. The drawing pass over the same tree with an image
// sprite on every control, into an artist that drops its batches, beside
// the same sprites drawn as a plain sprite tree.
#include "paired.h"

// The tests' counting allocation operators (linked in by the build).
#include "../tests/engine/skin/alloccount.h"
#include "../tests/engine/window/signalwindow.h"
#include "../tests/engine/Art/nullartist.h"

#include "sprite/imagesprite.h"

#include "UI/rootcontrol.h"
#include "UI/ui.h"

#include "window/window.h"

#include "mainframe/mainframe.h"

#include "base/platform.h"

#include <benchmark/benchmark.h>

#include <functional>
#include <memory>
#include <vector>

namespace {

using namespace vek;

// A UI whose root is made in code, without a skin.
class BenchUI : public UI {
public:
    explicit BenchUI(SharedPtr<Window> window)
    {
        m_window = std::move(window);
        m_root = SharedPtr<RootControl>(new RootControl(this));
        m_dblclick_time = 300;
    }
    using UI::draw_pass;
    using UI::m_artist;
    using UI::timer_pass;
};

// 20 panels of 200 x 180 in rows of five, each with nine children of
// 60 x 55: 200 controls under the root.
struct Scene {
    Scene()
    {
        Mainframe::create();
        ui = new BenchUI(SharedPtr<Window>(window));
        Mainframe::instance()->register_service(SharedPtr<Service>(ui));
        for (int p = 0; p < 20; ++p) {
            panels.emplace_back(new Control);
            Control& panel = *panels.back();
            panel.x = 4 + (p % 5) * 204;
            panel.y = 4 + (p / 5) * 190;
            panel.sx = 200;
            panel.sy = 180;
            for (int c = 0; c < 9; ++c) {
                children.emplace_back(new Control);
                Control& child = *children.back();
                child.x = 5 + (c % 3) * 65;
                child.y = 5 + (c / 3) * 58;
                child.sx = 60;
                child.sy = 55;
                panel.attach(&child);
                // Screen rectangles, front to back: a panel's children first.
                rects.push_back({panel.x + child.x, panel.y + child.y, 60, 55});
            }
            rects.push_back({panel.x, panel.y, 200, 180});
            ui->root()->attach(&panel);
        }
    }
    ~Scene()
    {
        for (auto& child : children)
            child->detach_self();
        for (auto& panel : panels)
            panel->detach_self();
        Mainframe::instance()->unregister_all();
        Mainframe::destroy();
    }

    // The first rectangle holding the point, as a hit test over a flat list.
    int flat_hit(const Vector2<int>& p) const
    {
        for (std::size_t i = 0; i < rects.size(); ++i) {
            const RectI& r = rects[i];
            if (p.x >= r.x && p.y >= r.y && p.x < r.x + r.width && p.y < r.y + r.height)
                return int(i);
        }
        return -1;
    }

    api::ManualClock clock{1000};
    SharedPtr<testing::SignalWindow> window{new testing::SignalWindow};
    BenchUI* ui = nullptr;
    std::vector<std::unique_ptr<Control>> panels;
    std::vector<std::unique_ptr<Control>> children;
    std::vector<RectI> rects;
};

std::vector<Vector2<float>> pointer_path()
{
    std::vector<Vector2<float>> path;
    for (int i = 0; i < 1000; ++i)
        path.emplace_back(float((i * 37) % 1024) + 0.25f, float((i * 53) % 768) + 0.5f);
    return path;
}

void BM_PointerMoveStorm(benchmark::State& state)
{
    Scene scene;
    const std::vector<Vector2<float>> path = pointer_path();
    Mainframe& mainframe = *Mainframe::instance();
    auto storm = [&] {
        for (const Vector2<float>& p : path) {
            scene.window->m_on_pointer_move.emit(p);
            mainframe.step(false);
        }
        benchmark::DoNotOptimize(scene.ui->pointed());
    };
    storm();
    int sum = 0;
    bench::paired(state, double(path.size()), storm, [&] {
        for (const Vector2<float>& p : path)
            sum += scene.flat_hit(round_half_away(p));
        benchmark::DoNotOptimize(sum);
    });
    state.counters["project ns/move"] = 1e9 / state.counters["project/s"].value;
    state.counters["reference ns/move"] = 1e9 / state.counters["reference/s"].value;
    testing::AllocationCounter allocations;
    storm();
    state.counters["allocations/move"] = double(allocations.count()) / double(path.size());
}
BENCHMARK(BM_PointerMoveStorm);

struct Listener : Control {
    bool on_key(Key, KeyState) override { return ++seen, false; }
    int seen = 0;
};

void BM_KeyBroadcast(benchmark::State& state)
{
    Scene scene;
    std::vector<std::unique_ptr<Listener>> listeners;
    for (int i = 0; i < 20; ++i) {
        listeners.emplace_back(new Listener);
        scene.ui->root()->attach(listeners.back().get());
        listeners.back()->add_key_listener(0);
    }
    Mainframe& mainframe = *Mainframe::instance();
    const int keys = 1000;
    auto press = [&] {
        for (int i = 0; i < keys; ++i) {
            scene.window->m_on_key.emit(Key(65 + i % 26), state_down);
            mainframe.step(false);
        }
    };
    press();
    std::vector<Control*> flat;
    for (auto& listener : listeners)
        flat.push_back(listener.get());
    bench::paired(state, keys, press, [&] {
        for (int i = 0; i < keys; ++i)
            for (std::size_t k = flat.size(); k-- > 0;)
                if (flat[k]->on_key(Key(65 + i % 26), state_down))
                    break;
        benchmark::ClobberMemory();
    });
    state.counters["project ns/key"] = 1e9 / state.counters["project/s"].value;
    state.counters["reference ns/key"] = 1e9 / state.counters["reference/s"].value;
    testing::AllocationCounter allocations;
    press();
    state.counters["allocations/key"] = double(allocations.count()) / keys;
    for (auto& listener : listeners)
        listener->detach_self();
}
BENCHMARK(BM_KeyBroadcast);

// Microseconds per pass of both sides, and the allocations of 100 passes.
template <class Pass>
void pass_figures(benchmark::State& state, Pass& pass)
{
    state.counters["project us/pass"] = 1e6 / state.counters["project/s"].value;
    state.counters["reference us/pass"] = 1e6 / state.counters["reference/s"].value;
    const int passes = 100;
    testing::AllocationCounter allocations;
    for (int i = 0; i < passes; ++i)
        pass();
    state.counters["allocations/pass"] = double(allocations.count()) / passes;
}

void BM_TimerPass(benchmark::State& state)
{
    Scene scene;
    std::vector<int> totals(200);
    std::vector<std::function<bool(int)>> plain;
    for (std::size_t i = 0; i < 200; ++i) {
        auto callback = [&totals, i](int elapsed) { return totals[i] = elapsed, true; };
        Control* owner = i < 20 ? scene.panels[i].get() : scene.children[i - 20].get();
        owner->create_timer(0, callback);
        plain.push_back(callback);
    }
    int elapsed = 0;
    auto pass = [&] {
        scene.clock.advance(10);
        scene.ui->timer_pass();
    };
    pass();
    bench::paired(state, 1, pass, [&] {
        elapsed += 10;
        for (auto& callback : plain)
            callback(elapsed);
        benchmark::DoNotOptimize(totals.data());
    });
    pass_figures(state, pass);
}
BENCHMARK(BM_TimerPass);

SharedPtr<Sprite> image_of(const Control& control)
{
    SharedPtr<ImageSprite> image(new ImageSprite);
    image->set_size(Vector2<float>(float(control.sx), float(control.sy)));
    return image;
}

void BM_DrawPass(benchmark::State& state)
{
    Scene scene;
    testing::NullArtist artist;
    scene.ui->m_artist = &artist;
    // The same images as a plain tree: panels under a root, children under
    // their panels.
    SharedPtr<Sprite> plain(new Sprite);
    std::size_t child = 0;
    for (auto& panel : scene.panels) {
        panel->set_sprite(image_of(*panel));
        SharedPtr<Sprite> node(new Sprite);
        node->set_position_int(Vector2<int>(panel->x, panel->y));
        node->add_child(image_of(*panel));
        for (int c = 0; c < 9; ++c, ++child) {
            Control& control = *scene.children[child];
            control.set_sprite(image_of(control));
            SharedPtr<Sprite> image = image_of(control);
            image->set_position_int(Vector2<int>(control.x, control.y));
            node->add_child(image);
        }
        plain->add_child(node);
    }
    UI::reset_first_frame();
    auto pass = [&] {
        scene.clock.advance(10);
        scene.ui->draw_pass();
    };
    pass();
    int time = 0;
    bench::paired(state, 1, pass, [&] {
        if (!artist.begin_scene())
            return;
        SpriteTick tick;
        tick.value = time += 10;
        plain->tick(tick);
        plain->draw(artist);
        artist.end_scene();
    });
    pass_figures(state, pass);
}
BENCHMARK(BM_DrawPass);

} // namespace
