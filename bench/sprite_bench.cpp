// Sprite trees in steady frames: a static scene of single-quad sprites
// ticked, validated and drawn on an artist whose back end keeps nothing,
// with every heap allocation counted; the move of the root of a subtree
// whose nodes all inherit the transform, invalidated and recomputed; a
// textured image-sprite scene, a quarter of it animated by controllers; and
// the copy a skin reader hands out of a prototype tree; 2,000 live particles
// moving and turning, and particles spawned by an emitter; the spline
// controller's apply, and the static scene animated by alpha, spin and
// position-spline controllers; the map controller's apply on a texture.
// Each beside a plain loop doing the same arithmetic and draw calls, or a
// plain copy.
#include "paired.h"

// The tests' counting allocation operators (linked in by the build).
#include "../tests/engine/Art/nullartist.h"
#include "../tests/engine/skin/alloccount.h"

#include "Art/artist.h"
#include "Art/arttypes.h"
#include "sprite/emittersprite.h"
#include "sprite/imagesprite.h"
#include "sprite/controllers/interpolatecontroller.h"
#include "sprite/controllers/movecontroller.h"
#include "sprite/controllers/sckmap.h"
#include "sprite/controllers/sckspline.h"
#include "sprite/sprite.h"
#include "sprite/spritecontroller.h"
#include "sprite/spriterandom.h"
#include "sprite/spritetimer.h"
#include "Art/texture.h"

#include "res/resrecord.h"
#include "skin/skin.h"
#include "skin/skinreaders.h"

#include "Math/vectord.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <list>
#include <memory>
#include <string>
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

// One frame of a scene: ticked at the clock, then drawn.
void tick_and_draw(Sprite& root, Artist& artist, int clock)
{
    artist.begin_scene();
    root.tick({-1, clock});
    root.draw(artist);
    artist.end_scene();
}

// Heap allocations of one frame, counted apart from the timing loop, which
// allocates for itself.
template <class F>
double allocations_per_frame(F& frame)
{
    const int counted = 100;
    testing::AllocationCounter allocations;
    for (int i = 0; i < counted; ++i)
        frame();
    return double(allocations.count()) / counted;
}

// Frames of the whole tree beside the same quads drawn from a flat array
// (under `texture`, when given), with the heap allocations of a steady frame.
void scene_frames(benchmark::State& state, Sprite& root, const std::vector<ArtVertex>& quads, Texture* texture)
{
    const double sprites = double(quads.size() / 4);
    NullArtist artist;
    int clock = 0;
    auto frame = [&] { tick_and_draw(root, artist, clock += 10); };
    // Warm: the first frames size the artist's stacks.
    for (int i = 0; i < 3; ++i)
        frame();
    bench::paired(state, sprites, frame, [&] {
        artist.begin_scene();
        if (texture)
            artist.set_texture(texture);
        for (std::size_t i = 0; i < quads.size(); i += 4)
            artist.draw_quad(&quads[i]);
        artist.end_scene();
    });
    state.counters["allocations/frame"] = allocations_per_frame(frame);
    state.counters["frame ms"] = sprites * 1e3 / state.counters["project/s"].value;
}

void BM_StaticScene(benchmark::State& state)
{
    SharedPtr<QuadSprite> root = build_scene(2000, false);
    scene_frames(state, *root, placed_quads(*root), nullptr);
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

// A texture without a back end: sizes only.
struct SizedTexture : Texture {
    SizedTexture()
    {
        m_width = m_height = 256;
        m_image_width = m_image_height = 256;
    }
    int native_handle() const override { return 3; }
    void reserved() override {}
    std::uint32_t pixel_at_uv(const Vector2<float>&) override { return 0; }
    std::uint32_t pixel_at(const Vector2<int>&) override { return 0; }
};

// Writes alpha and rotation into its sprite on every tick.
struct Wobble : SpriteController {
    void apply() override
    {
        Sprite* target = sprite();
        if (!target)
            return;
        step += 1;
        target->set_alpha(0.5f + 0.25f * std::sin(0.1f * step));
        target->set_rotation(0.01f * step);
    }
    float step = 0;
};

// What animates every fourth leaf of the image scene: nothing, the stand-in
// controller, or an alpha fade, a spin and a four-key position spline on
// the root's looping timer.
enum class SceneAnimation { none, stand_in, controllers };

void add_real_controllers(Sprite& leaf)
{
    SharedPtr<AlphaController> alpha(new AlphaController);
    alpha->set_start_value(1);
    alpha->set_end_value(0.5f);
    leaf.add_controller(alpha);
    SharedPtr<SpinController> spin(new SpinController);
    spin->set_start_value(1);
    spin->set_end_value(1);
    leaf.add_controller(spin);
    SharedPtr<SCKSpline> path(new SCKSpline);
    path->set_property(SP_POSITION);
    const Vector2<float> p = leaf.position();
    path->set_key(0, VectorD<float>{p.x, p.y}, -1);
    path->set_key(0.25f, VectorD<float>{p.x + 10, p.y}, -1);
    path->set_key(0.5f, VectorD<float>{p.x + 10, p.y + 10}, -1);
    path->set_key(1, VectorD<float>{p.x, p.y}, -1);
    leaf.add_controller(path);
}

// 2,000 textured image sprites: a root, 39 branches and 1,960 leaves, every
// fourth sprite animated as asked.
SharedPtr<ImageSprite> image_scene(const ResHandle<Texture>& texture, SceneAnimation animation)
{
    auto image = [&](float x, float y) {
        SharedPtr<ImageSprite> sprite(new ImageSprite);
        sprite->set_texture(texture);
        sprite->set_region(placement_stretch, {0, 0}, {32, 32});
        sprite->set_size(Vector2<float>(16, 16));
        sprite->set_position(Vector2<float>(x, y));
        return sprite;
    };
    SharedPtr<ImageSprite> root = image(0, 0);
    int made = 1;
    for (int b = 0; b < 39; ++b) {
        SharedPtr<ImageSprite> branch = image(float(b % 8) * 120, float(b / 8) * 140);
        branch->add_inherit(IF_TRANSFORMATION);
        root->add_child(branch);
        ++made;
        for (int l = 0; l < 50 && made < 2000; ++l, ++made) {
            SharedPtr<ImageSprite> leaf = image(float(l % 7) * 17, float(l / 7) * 17);
            leaf->add_inherit(IF_TRANSFORMATION);
            if (animation == SceneAnimation::stand_in && made % 4 == 0)
                leaf->add_controller(SharedPtr<SpriteBase>(new Wobble));
            if (animation == SceneAnimation::controllers && made % 4 == 0)
                add_real_controllers(*leaf);
            branch->add_child(leaf);
        }
    }
    if (animation == SceneAnimation::controllers) {
        auto* timer = new SpriteTimer;
        timer->set_period(2000);
        timer->set_cyclic(SpriteTimer::Cyclic::loop);
        root->set_timer(timer);
    }
    return root;
}

void image_scene_bench(benchmark::State& state, SceneAnimation animation)
{
    image_sprite_anchor();
    const SharedPtr<ResRecord> record = ResRecord::from_resource(SharedPtr<Resource>(new SizedTexture));
    ResHandle<Texture> texture;
    texture.assign(record, ResID("bench.png", 0));
    SharedPtr<ImageSprite> root = image_scene(texture, animation);
    std::vector<ArtVertex> quads = placed_quads(*root);
    for (const SpriteQuads::quad& q : root->vertices())
        quads.insert(quads.end(), q.begin(), q.end());
    scene_frames(state, *root, quads, texture.get());
}

void BM_ImageScene(benchmark::State& state)
{
    image_scene_bench(state, SceneAnimation::none);
}
BENCHMARK(BM_ImageScene);

void BM_ImageSceneAnimated(benchmark::State& state)
{
    image_scene_bench(state, SceneAnimation::stand_in);
}
BENCHMARK(BM_ImageSceneAnimated);

// The same scene with the real controllers in place of the stand-in.
void BM_ImageSceneControllers(benchmark::State& state)
{
    image_scene_bench(state, SceneAnimation::controllers);
}
BENCHMARK(BM_ImageSceneControllers);

// The plain structure of the same tree: what a node holds, copied member by
// member.
struct PlainSprite {
    std::string name;
    float position[2], pivot[2], size[2], scale[2], rotation, depth;
    float color[4];
    int state_mask, state_value, shape, clickability, render_state, inherit;
    std::string texture;
    int placement, tbegin[2], tsize[2];
    std::vector<PlainSprite> children;
};

const char* const k_node_keys = "state_mask 0 state_value 0 position \"(1, 2)\" pivot \"(0, 0)\" size \"(16, 16)\""
                                " rotation 0 scale \"(1, 1)\" depth 0 color \"(1, 1, 1)\" shape rectangle"
                                " clickability childs blend_type 0 tex_adress 0 inherit 32"
                                " texture bench.png placement stretch tbegin \"(0, 0)\" tsize \"(32, 32)\""
                                " secondary_texture \"\" secondary_placement texel secondary_tbegin \"(0, 0)\""
                                " secondary_tsize \"(0, 0)\"";

// 50 nodes: a root, 7 groups of 6 leaves and one more leaf in each group.
std::string skin_tree()
{
    std::string text = "base { " + std::string(k_node_keys) + " }\ntree \"class vek::ImageSprite\" : base {\n";
    int made = 1;
    for (int g = 0; made < 50; ++g) {
        text += "  g" + std::to_string(g) + " <child> \"class vek::ImageSprite\" : base {\n";
        ++made;
        for (int l = 0; l < 6 && made < 50; ++l, ++made)
            text += "    l" + std::to_string(l) + " <child> \"class vek::ImageSprite\" : base { }\n";
        text += "  }\n";
    }
    return text + "}\n";
}

PlainSprite plain_node(const std::string& name)
{
    PlainSprite node{name, {1, 2}, {0, 0}, {16, 16}, {1, 1}, 0, 0, {1, 1, 1, 1}, 0, 0, 0, 1, 0, 32,
                     "bench.png", 2, {0, 0}, {32, 32}, {}};
    return node;
}

void BM_PrototypeCopy(benchmark::State& state)
{
    art_types_anchor();
    image_sprite_anchor();
    Skin skin;
    skin.add_text(SkinPath(), skin_tree());
    auto read = [] {
        Sprite* sprite = nullptr;
        read_skin_value(SkinPath("tree"), sprite);
        return SharedPtr<Sprite>(sprite);
    };
    int nodes = 0;
    read()->for_each_child([&](Sprite*) { ++nodes; }, true);
    ++nodes;

    PlainSprite plain = plain_node("tree");
    for (int made = 1, g = 0; made < 50; ++g) {
        plain.children.push_back(plain_node("g" + std::to_string(g)));
        ++made;
        for (int l = 0; l < 6 && made < 50; ++l, ++made)
            plain.children.back().children.push_back(plain_node("l" + std::to_string(l)));
    }
    bench::paired(
        state, nodes, [&] { benchmark::DoNotOptimize(read().get()); },
        [&] {
            PlainSprite copy = plain;
            benchmark::DoNotOptimize(copy.children.data());
        });
    state.counters["nodes"] = nodes;
    {
        testing::AllocationCounter allocations;
        benchmark::DoNotOptimize(read().get());
        state.counters["allocations/copy"] = double(allocations.count());
    }
    {
        testing::AllocationCounter allocations;
        PlainSprite copy = plain;
        benchmark::DoNotOptimize(copy.children.data());
        state.counters["plain allocations/copy"] = double(allocations.count());
    }
    clear_skin_prototypes();
}
BENCHMARK(BM_PrototypeCopy);

// --- Particles.

// A root that collects particles, with its clock, and an emitter in it that
// attracts them; the emitter's rate is so low that it never emits while
// measured, but it accounts its time on every frame.
struct ParticleScene {
    ParticleScene()
    {
        emitter_sprite_anchor();
        image_sprite_anchor();
        root->set_timer(new SpriteTimer);
        root->add_inherit(IF_ACCEPTOR);
        emitter->set_position(Vector2<float>(512, 384));
        emitter->set_emission(0.001f);
        emitter->set_particle(SharedPtr<Sprite>(new ImageSprite));
        root->add_child(emitter);
    }
    SharedPtr<Sprite> root{new Sprite};
    SharedPtr<EmitterSprite> emitter{new EmitterSprite};
};

// The settings of particle i, shared by both sides.
struct ParticleStart {
    float x, y, vx, vy, turn;
};
ParticleStart particle_start(int i)
{
    const float a = 0.37f * float(i);
    return {512 + 300 * std::cos(a), 384 + 300 * std::sin(a), 40 * std::sin(a), -40 * std::cos(a),
            0.5f + 0.001f * float(i % 100)};
}
constexpr float k_radial = -30;
constexpr float k_tangential = 5;
constexpr float k_gravity = 2;

void BM_LiveParticles(benchmark::State& state)
{
    const int count = 2000;
    set_sprite_random_source([] { return 0; });
    ParticleScene scene;
    for (int i = 0; i < count; ++i) {
        const ParticleStart start = particle_start(i);
        SharedPtr<ImageSprite> particle(new ImageSprite);
        particle->set_size(Vector2<float>(8, 8));
        particle->center_pivot();
        particle->set_position(Vector2<float>(start.x, start.y));
        SharedPtr<MoveController> move(new MoveController);
        move->set_speed(Vector2<float>(start.vx, start.vy));
        move->set_acceleration(Vector2<float>(0, k_gravity));
        move->set_radial_acceleration(k_radial);
        move->set_tangential_acceleration(k_tangential);
        move->set_target(scene.emitter->handle(), 0);
        particle->add_controller(move);
        SharedPtr<TurnController> turn(new TurnController);
        turn->set_speed(start.turn);
        particle->add_controller(turn);
        particle->set_temporary(true);
        scene.root->add_child(particle);
    }

    // The reference: the same motion, turn and quads over plain records.
    struct Plain {
        float x, y, vx, vy, rotation, turn;
    };
    std::vector<Plain> plain;
    for (int i = 0; i < count; ++i) {
        const ParticleStart start = particle_start(i);
        plain.push_back({start.x, start.y, start.vx, start.vy, 0, start.turn});
    }

    NullArtist artist;
    int clock = 0;
    auto frame = [&] { tick_and_draw(*scene.root, artist, clock += 16); };
    for (int i = 0; i < 3; ++i)
        frame();
    bench::paired(
        state, count, frame,
        [&] {
            const float dt = 0.016f;
            artist.begin_scene();
            for (Plain& p : plain) {
                p.vy += k_gravity * dt;
                const float dx = p.x - 512, dy = p.y - 384;
                const float d = std::sqrt(dx * dx + dy * dy);
                if (d > 0) {
                    const float ux = dx / d, uy = dy / d;
                    p.vx += ux * (k_radial * dt) - uy * (k_tangential * dt);
                    p.vy += uy * (k_radial * dt) + ux * (k_tangential * dt);
                }
                p.x += p.vx * dt;
                p.y += p.vy * dt;
                p.rotation = std::remainder(p.rotation + p.turn * dt, 6.2831855f);
                const float c = std::cos(p.rotation), s = std::sin(p.rotation);
                ArtVertex quad[4] = {};
                const float xs[4] = {-4, 4, 4, -4}, ys[4] = {-4, -4, 4, 4};
                for (int k = 0; k < 4; ++k) {
                    quad[k].x = xs[k] * c - ys[k] * s + p.x;
                    quad[k].y = xs[k] * s + ys[k] * c + p.y;
                    quad[k].color = 0xffffffff;
                }
                artist.draw_quad(quad);
            }
            artist.end_scene();
        });
    state.counters["project ms/frame"] = 1e3 * count / state.counters["project/s"].value;
    state.counters["reference ms/frame"] = 1e3 * count / state.counters["reference/s"].value;
    state.counters["allocations/frame"] = allocations_per_frame(frame);
    if (scene.root->child_count() != count + 1)
        state.SkipWithError("the scene changed while measured");
    set_sprite_random_source(nullptr);
}
BENCHMARK(BM_LiveParticles);

// The plain copy of a particle of the same shape: the plain sprite record
// above with its own copies of two controller records, counted and listed.
struct PlainController {
    float speed[2], acceleration[2], radial, tangential;
    int approach, parameter, state_mask, state_value;
    bool momentary, fleeting;
};
struct PlainParticle {
    PlainSprite sprite;
    std::list<std::shared_ptr<PlainController>> controllers;
    PlainParticle() = default;
    PlainParticle(const PlainParticle& other) : sprite(other.sprite)
    {
        for (const auto& c : other.controllers)
            controllers.push_back(std::make_shared<PlainController>(*c));
    }
};

void BM_SpawnParticles(benchmark::State& state)
{
    // 100,000 a second in ticks of 1 ms: 100 particles a tick.
    const int per_tick = 100;
    set_sprite_random_source([] { return 16384; });
    ParticleScene scene;
    SharedPtr<ImageSprite> prototype(new ImageSprite);
    prototype->set_size(Vector2<float>(8, 8));
    prototype->add_controller(SharedPtr<MoveController>(new MoveController));
    scene.emitter->set_particle(prototype);
    scene.emitter->set_size(Vector2<float>(64, 64));
    scene.emitter->set_start_speed(10, 50);
    scene.emitter->set_spin(1, 0.5f);
    scene.emitter->set_emission(100000);

    PlainParticle plain_prototype;
    plain_prototype.sprite = plain_node("");
    for (int i = 0; i < 2; ++i)
        plain_prototype.controllers.push_back(std::make_shared<PlainController>());
    std::list<std::unique_ptr<PlainParticle>> plain;

    int clock = 0;
    auto spawn = [&] {
        clock += 1;
        scene.root->tick({-1, clock});
    };
    auto clear = [&] {
        std::vector<Sprite*> particles;
        scene.root->for_each_child(
            [&](Sprite* s) {
                if (s != scene.emitter.get())
                    particles.push_back(s);
            },
            false);
        for (Sprite* s : particles)
            scene.root->remove_child(s);
        plain.clear();
    };
    spawn();
    spawn();
    clear();
    bench::paired(state, per_tick, clear, spawn, [&] {
        for (int i = 0; i < per_tick; ++i)
            plain.push_back(std::make_unique<PlainParticle>(plain_prototype));
    });
    state.counters["project us/particle"] = 1e6 / state.counters["project/s"].value;
    state.counters["reference us/particle"] = 1e6 / state.counters["reference/s"].value;
    clear();
    const int ticks = 20;
    int spawned = 0;
    {
        testing::AllocationCounter allocations;
        for (int i = 0; i < ticks; ++i)
            spawn();
        spawned = scene.root->child_count() - 1;
        state.counters["allocations/particle"] = double(allocations.count()) / spawned;
    }
    if (spawned != ticks * per_tick)
        state.SkipWithError("the emitter spawned another count");
    clear();
    set_sprite_random_source(nullptr);
}
BENCHMARK(BM_SpawnParticles);

// The spline controller on a sprite's position: 16 keys of two elements,
// linear (argument 0) or cubic (1). Each item advances the sprite's timer
// and applies once. Beside it, the same keys in plain arrays: the segment
// found by binary search, the value formed and stored.
void BM_SCKSplineApply(benchmark::State& state)
{
    const bool cubic = state.range(0) == 1;
    const int keys = 16;
    SharedPtr<Sprite> sprite(new Sprite);
    auto* timer = new SpriteTimer;
    timer->set_period(1000);
    timer->set_cyclic(SpriteTimer::Cyclic::loop);
    sprite->set_timer(timer);
    SharedPtr<SCKSpline> controller(new SCKSpline);
    controller->set_property(SP_POSITION);
    controller->set_spline_type(cubic ? 1 : 0);
    std::vector<float> times;
    std::vector<float> values;
    for (int k = 0; k < keys; ++k) {
        const float t = float(k) / (keys - 1);
        const float x = 100 * std::sin(float(k)), y = 50 * std::cos(float(k) * 0.7f);
        controller->set_key(t, VectorD<float>{x, y}, -1);
        times.push_back(t);
        values.push_back(x);
        values.push_back(y);
    }
    sprite->add_controller(controller);
    sprite->tick({-1, 0});
    // Tangents as the cubic kind derives them, for the plain side.
    std::vector<float> out_t(values.size()), in_t(values.size());
    for (int k = 0; k < keys; ++k)
        for (int e = 0; e < 2; ++e) {
            const auto p = [&](int i) { return values[std::size_t(i * 2 + e)]; };
            const std::size_t at = std::size_t(k * 2 + e);
            if (k == 0)
                out_t[at] = p(1) - p(0);
            else if (k == keys - 1)
                in_t[at] = p(k) - p(k - 1);
            else
                out_t[at] = in_t[at] = 1.5f * (p(k) - p(k - 1)) - 0.5f * (p(k + 1) - p(k));
        }

    const int batch = 256;
    int clock = 0;
    float position[2] = {0, 0};
    bench::paired(
        state, batch, [] {},
        [&] {
            for (int i = 0; i < batch; ++i) {
                clock += 7;
                timer->update(-1, clock);
                controller->apply();
            }
        },
        [&] {
            for (int i = 0; i < batch; ++i) {
                clock += 7;
                timer->update(-1, clock);
                const float c = timer->coefficient();
                const auto next = std::upper_bound(times.begin(), times.end(), c);
                if (next == times.begin() || next == times.end()) {
                    const std::size_t k = next == times.begin() ? 0 : times.size() - 1;
                    position[0] = values[k * 2];
                    position[1] = values[k * 2 + 1];
                } else {
                    const std::size_t k = std::size_t(next - times.begin()) - 1;
                    const float u = (c - times[k]) / (times[k + 1] - times[k]);
                    for (std::size_t e = 0; e < 2; ++e) {
                        const float p0 = values[k * 2 + e], p1 = values[k * 2 + 2 + e];
                        if (cubic) {
                            const float u2 = u * u, u3 = u2 * u;
                            position[e] = p0 * (2 * u3 - 3 * u2 + 1) + out_t[k * 2 + e] * (u3 - 2 * u2 + u) +
                                          p1 * (3 * u2 - 2 * u3) + in_t[k * 2 + 2 + e] * (u3 - u2);
                        } else {
                            position[e] = p0 + (p1 - p0) * u;
                        }
                    }
                }
                benchmark::DoNotOptimize(position);
            }
        });
    state.counters["project ns/apply"] = 1e9 / state.counters["project/s"].value;
    state.counters["reference ns/apply"] = 1e9 / state.counters["reference/s"].value;
    const int counted = 1000;
    testing::AllocationCounter allocations;
    for (int i = 0; i < counted; ++i) {
        clock += 7;
        timer->update(-1, clock);
        controller->apply();
    }
    state.counters["allocations/apply"] = double(allocations.count()) / counted;
    benchmark::DoNotOptimize(sprite->position());
}
BENCHMARK(BM_SCKSplineApply)->Arg(0)->Arg(1);

// The static scene's sprites animated by real controllers: each fades with
// an alpha controller, turns with a spin controller and moves along a
// four-key position spline, all on the root's looping timer; ticked, drawn
// and counted as the static scene. Beside it, a plain loop computing the
// same alpha, angle and position per sprite, placing its quad and drawing it.
void BM_AnimatedScene(benchmark::State& state)
{
    const int count = 2000;
    SharedPtr<QuadSprite> root = build_scene(count, false);
    auto* timer = new SpriteTimer;
    timer->set_period(2000);
    timer->set_cyclic(SpriteTimer::Cyclic::loop);
    root->set_timer(timer);
    struct Plain {
        float x, y, angle;
    };
    std::vector<Plain> plain;
    root->for_each_child(
        [&](Sprite* s) {
            const Vector2<float> p = s->position();
            add_real_controllers(*s);
            plain.push_back({p.x, p.y, s->rotation()});
        },
        false);
    NullArtist artist;
    int clock = 0;
    auto frame = [&] { tick_and_draw(*root, artist, clock += 10); };
    for (int i = 0; i < 3; ++i)
        frame();

    const float path_t[4] = {0, 0.25f, 0.5f, 1};
    const float path_dx[4] = {0, 10, 10, 0};
    const float path_dy[4] = {0, 0, 10, 0};
    int plain_clock = 0;
    ArtVertex quad[4];
    bench::paired(
        state, count, frame,
        [&] {
            plain_clock += 10;
            const float c = float(plain_clock % 2000) / 2000;
            const float alpha = 1 + (0.5f - 1) * c;
            int k = 0;
            while (k < 2 && c >= path_t[k + 1])
                ++k;
            const float u = (c - path_t[k]) / (path_t[k + 1] - path_t[k]);
            const float dx = path_dx[k] + (path_dx[k + 1] - path_dx[k]) * u;
            const float dy = path_dy[k] + (path_dy[k + 1] - path_dy[k]) * u;
            const Color32 colour(255, 255, 255, static_cast<unsigned char>(alpha * 255));
            artist.begin_scene();
            for (Plain& n : plain) {
                n.angle = std::remainder(n.angle + 0.01f, 6.2831855f);
                const float cs = std::cos(n.angle), sn = std::sin(n.angle);
                const float px = n.x + dx, py = n.y + dy;
                const float xs[4] = {0, 16, 16, 0}, ys[4] = {0, 0, 16, 16};
                for (int v = 0; v < 4; ++v) {
                    quad[v].x = xs[v] * cs - ys[v] * sn + px;
                    quad[v].y = xs[v] * sn + ys[v] * cs + py;
                    quad[v].color = colour.to_uint();
                }
                artist.draw_quad(quad);
            }
            artist.end_scene();
        });
    state.counters["project ms/frame"] = 1e3 * count / state.counters["project/s"].value;
    state.counters["reference ms/frame"] = 1e3 * count / state.counters["reference/s"].value;
    state.counters["allocations/frame"] = allocations_per_frame(frame);
}
BENCHMARK(BM_AnimatedScene);

// A map controller on an image sprite's texture, keys at 0 and 0.5: applied
// while the timer stays inside the first key (nothing to write), and while
// it jumps between the keys at every apply (a texture switched each time).
// Beside it, a plain lookup of the key in a sorted array that sets the
// texture itself when the key changed.
void BM_SCKMapApply(benchmark::State& state)
{
    const bool switching = state.range(0) != 0;
    image_sprite_anchor();
    sck_map_anchor();
    SharedPtr<ImageSprite> sprite(new ImageSprite);
    auto* timer = new SpriteTimer;
    timer->set_period(1000);
    sprite->set_timer(timer);
    SharedPtr<SCKMap> controller(new SCKMap);
    controller->set_property(SP_TEXTURE);
    const float times[] = {0, 0.5f};
    std::vector<SharedPtr<ResRecord>> records;
    std::vector<ResHandle<Texture>> handles;
    for (float t : times) {
        records.push_back(ResRecord::from_resource(SharedPtr<Resource>(new SizedTexture)));
        handles.emplace_back();
        handles.back().assign(records.back(), ResID("frame" + std::to_string(handles.size()), 0));
        TypedArray value;
        value.assign_raw(type_of<ResHandle<Texture>>(), &handles.back(), 1);
        controller->set_key(t, KeyValue(value, -1));
    }
    sprite->add_controller(controller);
    sprite->tick({-1, 0});

    const int batch = 256;
    // Both clock values lie in the first key when the key stays.
    const int other = switching ? 600 : 300;
    int step = 0;
    auto next_clock = [&] { return ++step % 2 ? other : 100; };
    std::size_t last = 0;
    bench::paired(
        state, batch, [] {},
        [&] {
            for (int i = 0; i < batch; ++i) {
                timer->update(-1, next_clock());
                controller->apply();
            }
        },
        [&] {
            for (int i = 0; i < batch; ++i) {
                timer->update(-1, next_clock());
                const float c = timer->coefficient();
                const std::size_t k = std::size_t(std::upper_bound(std::begin(times), std::end(times), c) - times) - 1;
                if (k != last) {
                    last = k;
                    sprite->set_texture(handles[k]);
                }
                benchmark::DoNotOptimize(last);
            }
        });
    state.counters["project ns/apply"] = 1e9 / state.counters["project/s"].value;
    state.counters["reference ns/apply"] = 1e9 / state.counters["reference/s"].value;
    const int counted = 1000;
    testing::AllocationCounter allocations;
    for (int i = 0; i < counted; ++i) {
        timer->update(-1, next_clock());
        controller->apply();
    }
    state.counters["allocations/apply"] = double(allocations.count()) / counted;
    benchmark::DoNotOptimize(sprite->texture());
}
BENCHMARK(BM_SCKMapApply)->ArgName("switching")->Arg(0)->Arg(1);

} // namespace
