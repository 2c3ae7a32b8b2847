// Sprite trees in steady frames: a static scene of single-quad sprites
// ticked, validated and drawn on an artist whose back end keeps nothing,
// with every heap allocation counted; and the move of the root of a subtree
// whose nodes all inherit the transform, invalidated and recomputed. Each
// beside a plain loop doing the same arithmetic and draw calls.
#include "paired.h"

// The tests' counting allocation operators (linked in by the build).
#include "../tests/engine/Art/nullartist.h"
#include "../tests/engine/skin/alloccount.h"

#include "Art/artist.h"
#include "Art/sprite.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

using namespace vek;

using testing::NullArtist;

// One quad over the local rectangle, drawn as it is.
struct QuadSprite : Sprite {
    void rebuild_geometry(int&) override
    {
        quads().resize(1);
        const RectF r = local_rect();
        SpriteQuads::quad& q = quads()[0];
        q[0].x = r.x, q[0].y = r.y;
        q[1].x = r.x + r.width, q[1].y = r.y;
        q[2].x = r.x + r.width, q[2].y = r.y + r.height;
        q[3].x = r.x, q[3].y = r.y + r.height;
    }
    void draw_self(Artist& artist) override
    {
        for (const SpriteQuads::quad& q : quads())
            artist.draw_quad(q.data());
    }
};

// `count` sprites below one root, placed on a grid; with `inherit`, every
// node carries IF_TRANSFORMATION and the nodes hang in rows of 10 below
// each other.
SharedPtr<QuadSprite> build_scene(int count, bool chained)
{
    SharedPtr<QuadSprite> root(new QuadSprite);
    Sprite* row = root.get();
    for (int i = 0; i < count; ++i) {
        SharedPtr<QuadSprite> sprite(new QuadSprite);
        sprite->set_size(Vector2<float>(16, 16));
        sprite->set_position(Vector2<float>(float(i % 50) * 20, float(i / 50) * 20));
        sprite->set_rotation(0.01f * float(i % 7));
        if (chained) {
            sprite->add_inherit(IF_TRANSFORMATION);
            row->add_child(sprite);
            if (i % 10 == 9)
                row = sprite.get();
        } else {
            root->add_child(sprite);
        }
    }
    return root;
}

// The same quads, placed once, drawn by a plain loop.
std::vector<ArtVertex> placed_quads(Sprite& root)
{
    std::vector<ArtVertex> out;
    root.for_each_child(
        [&](Sprite* s) {
            for (const SpriteQuads::quad& q : s->vertices())
                out.insert(out.end(), q.begin(), q.end());
        },
        true);
    return out;
}

void BM_StaticScene(benchmark::State& state)
{
    const int count = 2000;
    SharedPtr<QuadSprite> root = build_scene(count, false);
    const std::vector<ArtVertex> quads = placed_quads(*root);
    NullArtist artist;
    int clock = 0;
    auto frame = [&] {
        clock += 10;
        artist.begin_scene();
        root->tick({-1, clock});
        root->draw(artist);
        artist.end_scene();
    };
    // Warm: the first frames size the artist's stacks.
    for (int i = 0; i < 3; ++i)
        frame();
    bench::paired(
        state, count, frame,
        [&] {
            artist.begin_scene();
            for (std::size_t i = 0; i < quads.size(); i += 4)
                artist.draw_quad(&quads[i]);
            artist.end_scene();
        });
    // Counted apart from the timing loop, which allocates for itself.
    const int counted = 100;
    testing::AllocationCounter allocations;
    for (int i = 0; i < counted; ++i)
        frame();
    state.counters["allocations/frame"] = double(allocations.count()) / counted;
}
BENCHMARK(BM_StaticScene);

// Plain reference: the same transforms composed down the same rows, each
// node's quad mapped.
struct PlainNode {
    float px, py, rotation;
    int parent;
    float world[6];
    float quad[8];
};

void BM_MoveSubtreeRoot(benchmark::State& state)
{
    const int count = 1000;
    SharedPtr<QuadSprite> root = build_scene(count, true);
    std::vector<Sprite*> nodes;
    root->for_each_child([&](Sprite* s) { nodes.push_back(s); }, true);
    for (Sprite* s : nodes)
        s->vertices();

    std::vector<PlainNode> plain;
    {
        int row = -1;
        for (int i = 0; i < count; ++i) {
            plain.push_back({float(i % 50) * 20, float(i / 50) * 20, 0.01f * float(i % 7), row, {}, {}});
            if (i % 10 == 9)
                row = i;
        }
    }
    float root_x = 0;
    bench::paired(
        state, count,
        [&] {
            root->move_by(Vector2<float>(1, 0));
            for (Sprite* s : nodes)
                benchmark::DoNotOptimize(s->vertices().size());
        },
        [&] {
            root_x += 1;
            for (PlainNode& n : plain) {
                const float c = std::cos(n.rotation), s = std::sin(n.rotation);
                const float local[6] = {c, s, -s, c, n.px, n.py};
                const float* p = n.parent >= 0 ? plain[std::size_t(n.parent)].world : nullptr;
                const float root_world[6] = {1, 0, 0, 1, root_x, 0};
                if (!p)
                    p = root_world;
                float* w = n.world;
                w[0] = local[0] * p[0] + local[1] * p[2];
                w[1] = local[0] * p[1] + local[1] * p[3];
                w[2] = local[2] * p[0] + local[3] * p[2];
                w[3] = local[2] * p[1] + local[3] * p[3];
                w[4] = local[4] * p[0] + local[5] * p[2] + p[4];
                w[5] = local[4] * p[1] + local[5] * p[3] + p[5];
                const float xs[4] = {0, 16, 16, 0}, ys[4] = {0, 0, 16, 16};
                for (int k = 0; k < 4; ++k) {
                    n.quad[2 * k] = xs[k] * w[0] + ys[k] * w[2] + w[4];
                    n.quad[2 * k + 1] = xs[k] * w[1] + ys[k] * w[3] + w[5];
                }
            }
            benchmark::DoNotOptimize(plain.data());
        });
    state.counters["project ns/node"] = 1e9 / state.counters["project/s"].value;
    state.counters["reference ns/node"] = 1e9 / state.counters["reference/s"].value;
}
BENCHMARK(BM_MoveSubtreeRoot);

} // namespace
