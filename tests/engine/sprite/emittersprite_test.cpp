/*
 * Tests for the particle emitter sprite. Each tick, the emitter turns elapsed time into spawn
 * attempts and draws a point from scripted random values. It copies its prototype there and sets
 * each copy's motion from further draws. The fixture ticks a root that holds a timer and the
 * emitter, and queues every expected draw in ScriptedDraws before the frame that uses it. A test
 * checks that all queued draws were used, so the number and order of draws are part of the
 * behaviour under test. Further tests cover copying, properties, binary versions and skin reading.
 */
#include "particletargets.h"
#include "scripteddraws.h"
#include "spritekinds.h"

#include "../base/binaryform.h"
#include "../base/errorcapture.h"
#include "../skin/skintest.h"

#include "sprite/emittersprite.h"
#include "sprite/imagesprite.h"
#include "sprite/controllers/movecontroller.h"
#include "sprite/spritetimer.h"

#include "res/reshandle.h"

#include "base/bstream.h"
#include "base/clone.h"
#include "base/membuffer.h"
#include "base/ptrio.h"
#include "base/typedesc.h"
#include "base/typeregistry.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <string>
#include <vector>

namespace vek {
namespace emittersprite_test {

using testing::ScriptedDraws;
using V = Vector2<float>;

// The draws of one successful attempt on a 128 x 128 emitter: the point
// (y first), then direction, orientation, speed, gravity, radial and
// tangential, all in the middle of their ranges.
std::vector<int> hit(int x, int y)
{
    // Draws here are read as fractions of 32768: x * 256 out of 32768 lands on coordinate x of
    // 128, so hit(64, 64) gives (64, 64), and 16384 is the midpoint of each setting's range.
    return {y * 256, x * 256, 16384, 16384, 16384, 16384, 16384, 16384};
}
// The two draws of an attempt whose point is refused.
std::vector<int> miss(int x, int y)
{
    // A refused point uses no setting draws, so a miss queues only the two coordinate draws.
    return {y * 256, x * 256};
}

// Returns the first MoveController attached to the sprite; later matches are ignored, and the
// result is null when none is attached.
MoveController* move_of(Sprite& sprite)
{
    MoveController* found = nullptr;
    sprite.for_each_attached([&](SpriteBase* node) {
        if (auto* move = dynamic_cast<MoveController*>(node))
            found = found ? found : move;
    });
    return found;
}

// Counts attached nodes whose dynamic type equals the given type exactly, so subclasses of that
// type are not counted.
int count_of(Sprite& sprite, const Type& type)
{
    int count = 0;
    sprite.for_each_attached([&](SpriteBase* node) { count += dynamic_type_of(node) == type ? 1 : 0; });
    return count;
}

// A root with a timer holding a 128 x 128 emitter at the origin whose
// prototype is a plain sprite without a timer.
struct EmitterTest : ::testing::Test {
    // The anchor call and test kind registration must run before any emitter is built or read by
    // type. The emitter is added last, after its size and prototype are set.
    EmitterTest()
    {
        emitter_sprite_anchor();
        testing::register_test_kinds();
        root->set_timer(new SpriteTimer);
        emitter->set_size({128, 128});
        emitter->set_particle(SharedPtr<Sprite>(new Sprite));
        root->add_child(emitter);
    }
    // The first frame starts the root's timer: one draw, no time.
    void start()
    {
        draws.add({0});
        frame(0);
    }
    void frame(int ms)
    {
        // The clock is cumulative, so each tick passes the absolute time in milliseconds and the
        // emitter works out the elapsed time itself.
        clock += ms;
        root->tick({-1, clock});
    }
    std::vector<Sprite*> particles_in(Sprite& holder)
    {
        std::vector<Sprite*> out;
        holder.for_each_child(
            [&](Sprite* s) {
                // Particles are recognised as temporary children; the emitter is excluded because
                // it shares the holder with them.
                if (s != emitter.get() && s->temporary())
                    out.push_back(s);
            },
            false);
        return out;
    }
    std::vector<Sprite*> particles() { return particles_in(*root); }

    ScriptedDraws draws;
    SharedPtr<Sprite> root{new Sprite};
    SharedPtr<EmitterSprite> emitter{new EmitterSprite};
    int clock = 0;
};

TEST_F(EmitterTest, TenPerSecondInSixteenMillisecondTicksCarriesTheRemainder)
{
    // Default emission gives one attempt per 100 ms. At 16 ms ticks, tick 7 reaches 112 ms and
    // spawns with 12 ms left over, tick 13 reaches 208 ms, tick 19 reaches 304 ms and tick 25
    // reaches exactly 400 ms. That leaves nothing pending.
    start();
    std::vector<int> spawned_at;
    for (int tick = 1; tick <= 25; ++tick) {
        const std::size_t before = particles().size();
        if (tick == 7 || tick == 13 || tick == 19 || tick == 25)
            draws.add(hit(64, 64));
        frame(16);
        if (particles().size() != before)
            spawned_at.push_back(tick);
    }
    EXPECT_EQ(spawned_at, (std::vector<int>{7, 13, 19, 25}));
    // Because the remainder is carried, 25 ticks of 16 ms give 400 ms and exactly four particles
    // with nothing left over.
    EXPECT_EQ(emitter->pending_us(), 0);
    EXPECT_EQ(draws.left(), 0u);
    EXPECT_EQ(emitter->emitted(), 4);
}

TEST_F(EmitterTest, AStallCreditsAtMostOneHundredMilliseconds)
{
    // At 100 a second the period is 10 ms. A 500 ms frame is credited only 100 ms, so ten attempts
    // are made and ten draws queued.
    emitter->set_emission(100);
    start();
    for (int i = 0; i < 10; ++i)
        draws.add(hit(64, 64));
    frame(500);
    EXPECT_EQ(particles().size(), 10u);
    EXPECT_EQ(emitter->pending_us(), 0);

    // Hidden, it accumulates nothing; shown again, it goes on from there.
    emitter->set_hidden(true);
    frame(500);
    // While hidden, the 500 ms frame adds nothing, so pending stays 0 instead of catching up
    // later.
    EXPECT_EQ(emitter->pending_us(), 0);
    emitter->set_hidden(false);
    draws.add(hit(64, 64));
    frame(16);
    EXPECT_EQ(particles().size(), 11u);
    // On the first shown frame, 16 ms is credited: one 10 ms attempt runs and 6 ms, i.e. 6000 us,
    // stays pending.
    EXPECT_EQ(emitter->pending_us(), 6000);
    EXPECT_EQ(draws.left(), 0u);
}

TEST_F(EmitterTest, StopConditionsAccumulateNoTime)
{
    struct Case {
        const char* name;
        void (*setup)(EmitterTest&);
    };
    const Case cases[] = {
        {"no prototype", [](EmitterTest& t) { t.emitter->set_particle(nullptr); }},
        {"emission 0", [](EmitterTest& t) { t.emitter->set_emission(0); }},
        {"emission below epsilon", [](EmitterTest& t) { t.emitter->emission = 1e-8f; }},
        {"negative emission set directly", [](EmitterTest& t) { t.emitter->emission = -5; }},
        {"more than a million a second", [](EmitterTest& t) { t.emitter->set_emission(2e6f); }},
        {"hidden parent", [](EmitterTest& t) { t.root->set_hidden(true); }},
        {"limit reached", [](EmitterTest& t) { t.emitter->set_limit(true, 0); }},
        {"no timer", [](EmitterTest& t) { t.root->set_timer(nullptr); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case rebuilds root and emitter so that one case's setup does not leak into the
        // next; the fixture's own objects are replaced.
        EmitterTest& t = *this;
        root.reset(new Sprite);
        emitter.reset(new EmitterSprite);
        emitter->set_size({128, 128});
        emitter->set_particle(SharedPtr<Sprite>(new Sprite));
        root->set_timer(new SpriteTimer);
        root->add_child(emitter);
        c.setup(t);
        // The timer's start draw; nothing else is drawn.
        if (root->timer())
            draws.add({0});
        frame(0);
        frame(50);
        frame(50);
        // A stopped emitter must not bank time, or a later restart would release a burst.
        EXPECT_EQ(emitter->pending_us(), 0);
        EXPECT_TRUE(particles().empty());
        EXPECT_EQ(draws.left(), 0u);
    }
}

TEST_F(EmitterTest, LimitCountsCopiesNotAttempts)
{
    // The ellipse shape lets corner points be refused: (0, 0), (127, 0) and (0, 127) lie outside
    // the inscribed ellipse, so those attempts use two draws each.
    emitter->set_shape(SpriteShape::ellipse);
    emitter->set_limit(true, 5);
    // At 1000 a second, 100 ms gives up to 100 attempts. Only eight are scripted, and the fifth
    // hit ends the run, so no further draws are taken.
    emitter->set_emission(1000);
    start();
    for (const auto& attempt : {miss(0, 0), hit(64, 64), miss(127, 0), hit(64, 64), hit(64, 64), miss(0, 127),
                                hit(64, 64), hit(64, 64)})
        draws.add(attempt);
    frame(100);
    // Three misses did not count toward the limit of 5; only the five hits did.
    EXPECT_EQ(emitter->emitted(), 5);
    EXPECT_EQ(particles().size(), 5u);
    EXPECT_EQ(draws.left(), 0u);
    for (Sprite* p : particles())
        EXPECT_EQ(p->position(), V(64, 64));
    // Done for this run, however long it waits.
    frame(100);
    EXPECT_EQ(particles().size(), 5u);

    // A restart begins a new run.
    emitter->restart(false);
    // The point 10 + 54 is still 64; only the single hit matters.
    draws.add(hit(10 + 54, 64));
    frame(1);
    EXPECT_EQ(emitter->emitted(), 1);
}

TEST_F(EmitterTest, OutlineOnlyEmitsWithinHalfTheWidthOfAnEdge)
{
    struct Case {
        int x, y;
        bool emitted;
    };
    const Case cases[] = {
        {64, 64, false}, {4, 64, true},   {7, 64, true},    {8, 64, false},  {9, 64, false},
        {124, 64, true}, {119, 64, false}, {64, 2, true},   {64, 125, true}, {2, 2, true},
        {64, 119, false},
    };
    // An outline of 16 makes points within 8 of an edge eligible. x = 7 emits and x = 8 does not;
    // on the far side 124 is 4 from the edge and 119 is 9.
    emitter->set_outline(true, 16);
    // Ten a second and 100 ms frames give exactly one attempt per case.
    emitter->set_emission(10);
    start();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        const std::size_t before = particles().size();
        // Emitted points are queued as hits so the six setting draws are there to be used; refused
        // ones use only two draws.
        draws.add(c.emitted ? hit(c.x, c.y) : miss(c.x, c.y));
        frame(100);
        EXPECT_EQ(particles().size(), before + (c.emitted ? 1 : 0));
        EXPECT_EQ(draws.left(), 0u);
    }
}

TEST_F(EmitterTest, VisibleShapeNeverEmitsAndEllipseKeepsInside)
{
    // With the visible shape every point is refused, but the two coordinate draws are still used
    // and the time is consumed.
    emitter->set_shape(SpriteShape::visible);
    start();
    draws.add(miss(64, 64));
    frame(100);
    EXPECT_TRUE(particles().empty());
    EXPECT_EQ(emitter->pending_us(), 0);

    emitter->set_shape(SpriteShape::ellipse);
    // (10, 10) falls outside the ellipse and (64, 1) inside it near the top edge.
    draws.add(miss(10, 10));
    frame(100);
    draws.add(hit(64, 1));
    frame(100);
    ASSERT_EQ(particles().size(), 1u);
    EXPECT_EQ(particles()[0]->position(), V(64, 1));
}

TEST_F(EmitterTest, EmitModeOneTakesEachChildOutWhereItStands)
{
    SharedPtr<Sprite> prototype(new Sprite);
    // The prototype's timer period 777 and the child's own 333 let the test tell which timer each
    // particle carries.
    auto* shared_timer = new SpriteTimer;
    shared_timer->set_period(777);
    prototype->set_timer(shared_timer);
    // The prototype is turned a quarter so that children inheriting the transformation show the
    // turn in their final positions.
    prototype->set_rotation(3.1415927f / 2);
    SharedPtr<Sprite> a(new Sprite), b(new Sprite), c(new Sprite);
    a->set_position({10, 0});
    a->add_inherit(IF_TRANSFORMATION);
    b->set_position({0, 2});
    b->add_inherit(IF_TRANSFORMATION);
    auto* own_timer = new SpriteTimer;
    own_timer->set_period(333);
    b->set_timer(own_timer);
    c->set_position({3, 3});
    // This clears only the transformation bit, so c keeps its local (3, 3) as its position in the
    // root.
    c->set_inherit_bits(IF_TRANSFORMATION, 0);
    for (const auto& child : {a, b, c})
        prototype->add_child(child);
    emitter->set_particle(prototype);
    // Emit mode 1 releases each child of the prototype copy as a separate particle; one attempt
    // gives three particles but counts as one emission.
    emitter->set_emit_mode(1);
    start();
    // The point, then per child its six settings and its timer's start.
    draws.add({64 * 256, 64 * 256});
    for (int i = 0; i < 3; ++i)
        draws.add({16384, 16384, 16384, 16384, 16384, 16384, 0});
    frame(100);
    EXPECT_EQ(draws.left(), 0u);
    EXPECT_EQ(emitter->emitted(), 1);
    const std::vector<Sprite*> out = particles();
    ASSERT_EQ(out.size(), 3u);
    // The copy turned a quarter: (10, 0) lands below the point.
    std::vector<V> places;
    std::vector<int> periods;
    std::vector<MoveController*> moves;
    for (Sprite* p : out) {
        places.push_back(p->position());
        periods.push_back(p->timer() ? p->timer()->period() : 0);
        EXPECT_EQ(p->inherit() & IF_TRANSFORMATION, 0);
        EXPECT_EQ(p->parent(), root.get());
        moves.push_back(move_of(*p));
        ASSERT_NE(moves.back(), nullptr);
    }
    std::sort(places.begin(), places.end(), [](V l, V r) { return l.x != r.x ? l.x < r.x : l.y < r.y; });
    ASSERT_EQ(places.size(), 3u);
    // c ignores the transformation and stays at (3, 3). b's (0, 2) turned a quarter becomes (-2,
    // 0), giving (62, 64). a's (10, 0) becomes (0, 10), giving (64, 74).
    EXPECT_EQ(places[0], V(3, 3));
    EXPECT_NEAR(places[1].x, 62, 1e-4f);
    EXPECT_NEAR(places[1].y, 64, 1e-4f);
    EXPECT_NEAR(places[2].x, 64, 1e-4f);
    EXPECT_NEAR(places[2].y, 74, 1e-4f);
    std::sort(periods.begin(), periods.end());
    // Children without their own timer get a copy of the prototype's 777 timer, and b keeps its
    // 333 timer.
    EXPECT_EQ(periods, (std::vector<int>{333, 777, 777}));
    // Each released child gets its own mover rather than sharing one.
    EXPECT_NE(moves[0], moves[1]);
    EXPECT_NE(moves[1], moves[2]);
    // The prototype itself is untouched.
    EXPECT_EQ(prototype->child_count(), 3);

    // Other modes copy and count, but emit nothing. The particles' timers
    // start again in the tree after the emitter's attempt.
    emitter->set_emit_mode(2);
    // Two coordinate draws, then one timer start draw for each of the three existing particles.
    draws.add({64 * 256, 64 * 256, 0, 0, 0});
    frame(100);
    EXPECT_EQ(emitter->emitted(), 2);
    EXPECT_EQ(particles().size(), 3u);
}

TEST_F(EmitterTest, ParticlesGoToTheNearestAcceptor)
{
    struct Case {
        const char* name;
        bool root_accepts, middle_accepts, emitter_accepts;
        int expected; // 0 root, 1 middle, 2 emitter
    };
    const Case cases[] = {
        {"none: the root", false, false, false, 0},
        {"root", true, false, false, 0},
        {"nearest ancestor", true, true, false, 1},
        {"the emitter itself", true, true, true, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The root is rebuilt for each case; the fixture's emitter is reused and is moved under a
        // fresh middle sprite.
        root.reset(new Sprite);
        root->set_timer(new SpriteTimer);
        SharedPtr<Sprite> middle(new Sprite);
        root->add_child(middle);
        middle->add_child(emitter);
        root->set_inherit_bits(IF_ACCEPTOR, c.root_accepts ? IF_ACCEPTOR : 0);
        middle->set_inherit_bits(IF_ACCEPTOR, c.middle_accepts ? IF_ACCEPTOR : 0);
        emitter->set_inherit_bits(IF_ACCEPTOR, c.emitter_accepts ? IF_ACCEPTOR : 0);
        // The clock restarts because the new root's timer starts again from time 0.
        clock = 0;
        start();
        draws.add(hit(64, 64));
        frame(100);
        Sprite* const holders[] = {root.get(), middle.get(), emitter.get()};
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(particles_in(*holders[i]).size(), i == c.expected ? 1u : 0u) << i;
        // Detaching the emitter lets the next case add it under a new middle sprite.
        middle->remove_child(emitter.get());
    }
}

TEST_F(EmitterTest, AParticleIsTickedOnceInItsSpawnFrame)
{
    for (bool into_emitter : {false, true}) {
        SCOPED_TRACE(into_emitter ? "into the emitter" : "into the root");
        // Only the emitter's accept bit changes, so particles land either in the emitter or, with
        // no accepting ancestor, in the root.
        emitter->set_inherit_bits(IF_ACCEPTOR, into_emitter ? IF_ACCEPTOR : 0);
        emitter->set_particle(testing::quad_sprite("p"));
        // restart(true) begins a new run for the second pass, after the first pass's particle is
        // killed.
        emitter->restart(true);
        if (clock == 0)
            start();
        draws.add(hit(64, 64));
        frame(100);
        const std::vector<Sprite*> out = particles_in(into_emitter ? *emitter : *root);
        ASSERT_EQ(out.size(), 1u);
        auto* quad = dynamic_cast<testing::QuadSprite*>(out[0]);
        ASSERT_NE(quad, nullptr);
        // The spawn frame ticks the new particle exactly once, whichever holder it lands in.
        EXPECT_EQ(quad->ticks, 1);
        // The spawn tick already moved it by its own timer? It has none, and
        // it was not in the tree: no timer was found.
        EXPECT_EQ(quad->position(), V(64, 64));
        draws.add(miss(0, 0));
        // The visible shape refuses the point, so the next frame only ticks the existing particle;
        // its tick count rises to 2.
        emitter->set_shape(SpriteShape::visible);
        frame(100);
        EXPECT_EQ(quad->ticks, 2);
        emitter->set_shape(SpriteShape::rectangle);
        // Killing the particle and ticking once clears it so the next pass sees only its own
        // spawn.
        quad->kill();
        frame(1);
    }
}

TEST_F(EmitterTest, ParticlesOfOnePrototypeShareAGroupKey)
{
    SharedPtr<Sprite> other(new Sprite);
    root->add_child(other);
    // The copy-constructed emitter is added after other, so the child order starts as emitter,
    // other, second.
    SharedPtr<EmitterSprite> second(new EmitterSprite(*emitter));
    root->add_child(second);
    start();
    // The first emitter, then the copy, twice.
    for (int i = 0; i < 4; ++i)
        draws.add(hit(64, 64));
    // Each frame runs the first emitter, then the copy, so four hits give two particles each.
    frame(100);
    frame(100);
    std::vector<Sprite*> order;
    root->for_each_child([&](Sprite* s) { order.push_back(s); }, false);
    // There are three sprites and four particles. Each pair sits together after the sprites,
    // because each new particle goes before the first of its group.
    ASSERT_EQ(order.size(), 7u);
    // Each new particle goes before the first of its group.
    const int first = order[3]->group();
    const int copy = order[5]->group();
    EXPECT_EQ(order[0], emitter.get());
    EXPECT_EQ(order[1], other.get());
    EXPECT_EQ(order[2], second.get());
    EXPECT_EQ(order[4]->group(), first);
    EXPECT_EQ(order[6]->group(), copy);
    EXPECT_NE(first, copy);
    for (int key : {first, copy}) {
        // Group keys must differ from -1 and 0 so that particles never share a group with ordinary
        // sprites.
        EXPECT_NE(key, -1);
        EXPECT_NE(key, 0);
    }
    // A new prototype is a new group.
    emitter->set_particle(SharedPtr<Sprite>(new Sprite));
    draws.add(hit(64, 64));
    draws.add(miss(0, 0));
    // The copy is made to refuse its point so that only the first emitter spawns, with its new
    // prototype.
    second->set_shape(SpriteShape::visible);
    frame(100);
    root->for_each_child([&](Sprite* s) { order.push_back(s); }, false);
    EXPECT_NE(order.back()->group(), first);
}

TEST_F(EmitterTest, SpawnSettingsInTheirDrawOrder)
{
    emitter->set_start_speed(0, 100);
    emitter->set_gravity(10, 20);
    emitter->radial_acceleration_min = -4;
    emitter->radial_acceleration_max = 4;
    emitter->tangential_acceleration_min = 100;
    emitter->tangential_acceleration_max = 200;
    emitter->attraction_period = 250;
    emitter->set_direction(1, false);
    emitter->set_spread(2);
    emitter->set_orientation(0.5f, 1, true);
    emitter->set_spin(2, 1);
    CurveParticleTarget curve;
    emitter->set_target(curve.handle());
    start();
    // y, x, direction, orientation, the target's parameter, speed, gravity,
    // radial, tangential, spin.
    draws.add({64 * 256, 32 * 256, 24576, 8192, 16384, 8192, 0, 24576, 8192, 24576});
    frame(100);
    ASSERT_EQ(particles().size(), 1u);
    Sprite& p = *particles()[0];
    EXPECT_EQ(p.position(), V(32, 64));
    const float d = 1 + 2 * (0.75f - 0.5f);
    EXPECT_FLOAT_EQ(p.rotation(), 0.25f + d);
    MoveController* move = move_of(p);
    ASSERT_NE(move, nullptr);
    EXPECT_EQ(ParticleTarget::resolve(move->target()), &curve);
    // The target's parameter draw of 16384 gives 10000.
    EXPECT_EQ(move->target_parameter(), 10000);
    EXPECT_NEAR(move->speed.x, std::cos(d) * 25, 1e-4f);
    EXPECT_NEAR(move->speed.y, std::sin(d) * 25, 1e-4f);
    EXPECT_EQ(move->acceleration, V(0, 10));
    EXPECT_FLOAT_EQ(move->radial_acceleration(), 2);
    EXPECT_FLOAT_EQ(move->tangential_acceleration(), 125);
    // The approach time comes straight from attraction_period, with no draw.
    EXPECT_EQ(move->approach_time(), 250);
    // A nonzero spin adds one TurnController; the spin draw is the last in the sequence.
    EXPECT_EQ(count_of(p, type_of<TurnController>()), 1);
    EXPECT_EQ(draws.left(), 0u);
}

TEST_F(EmitterTest, DefaultTargetIsTheEmitterAndAPrototypeMoverIsReused)
{
    SharedPtr<Sprite> prototype(new Sprite);
    SharedPtr<MoveController> own(new MoveController);
    own->set_acceleration({7, 7});
    // The prototype brings its own mover with acceleration (7, 7), to show that it is reused and
    // overwritten rather than doubled.
    prototype->add_controller(own);
    emitter->set_particle(prototype);
    emitter->set_position({100, 0});
    emitter->set_rotation(3.1415927f / 2);
    emitter->set_direction(0, true);
    emitter->set_start_speed(10);
    emitter->set_orientation(0, 0, false);
    {
        testing::CountingTarget gone;
        emitter->set_target(gone.handle());
    }
    start();
    draws.add(hit(0, 0));
    frame(100);
    ASSERT_EQ(particles().size(), 1u);
    Sprite& p = *particles()[0];
    // Exactly one mover means the prototype's was reused; zero spin adds no TurnController.
    EXPECT_EQ(count_of(p, type_of<MoveController>()), 1);
    EXPECT_EQ(count_of(p, type_of<TurnController>()), 0);
    MoveController* move = move_of(p);
    EXPECT_EQ(ParticleTarget::resolve(move->target()), emitter.get());
    EXPECT_EQ(move->target_parameter(), 0);
    // Gravity is 0 by default, so the reused mover's (7, 7) is reset.
    EXPECT_EQ(move->acceleration, V(0, 0));
    // Relative to the emitter's turn: straight down.
    EXPECT_NEAR(move->speed.x, 0, 1e-5f);
    // Direction 0 is relative to the emitter's quarter turn, so speed 10 points along +y.
    EXPECT_NEAR(move->speed.y, 10, 1e-5f);
    EXPECT_EQ(p.rotation(), 0);
    // The local point (0, 0) of the emitter at (100, 0) maps to (100, 0) itself.
    EXPECT_EQ(p.position(), V(100, 0));
    EXPECT_EQ(draws.left(), 0u);
}

TEST_F(EmitterTest, ParticlesOutliveTheirEmitter)
{
    emitter->set_start_speed(10);
    emitter->set_direction(0, false);
    emitter->radial_acceleration_min = emitter->radial_acceleration_max = 50;
    start();
    draws.add(hit(64, 64));
    frame(100);
    ASSERT_EQ(particles().size(), 1u);
    // A shared reference keeps the particle alive after the emitter is dropped.
    SharedPtr<Sprite> p(particles()[0]);
    root->remove_child(emitter.get());
    emitter.reset();
    frame(20);
    // The radial push is gone with its target; only the velocity acts.
    EXPECT_NEAR(p->position().x, 64.2f, 1e-4f);
}

TEST_F(EmitterTest, SetEmissionClampsPendingTime)
{
    emitter->set_shape(SpriteShape::visible);
    start();
    // Three frames of 16 ms reach 48 ms with no attempt; the 60 ms frame reaches 108 ms, makes one
    // refused attempt and leaves 8 ms.
    frame(16);
    frame(16);
    frame(16);
    draws.add(miss(0, 0));
    frame(60);
    EXPECT_EQ(emitter->pending_us(), 8000);
    emitter->set_emission(1000);
    // With a 1 ms period, pending is clamped to one period, i.e. 1000 us.
    EXPECT_EQ(emitter->pending_us(), 1000);
    for (float rate : {-3.0f, NAN, INFINITY, 0.0f}) {
        // The rate is reset to 1000 before each bad rate so that a nonzero pending time exists to
        // be cleared.
        emitter->set_emission(1000);
        emitter->set_emission(rate);
        EXPECT_EQ(emitter->get_emission(), 0) << rate;
        EXPECT_EQ(emitter->pending_us(), 0) << rate;
    }
    // Time owed stays owed when the period grows.
    emitter->set_emission(1);
    EXPECT_EQ(emitter->pending_us(), 0);
}

TEST(EmitterPeriod, TruncatedInSinglePrecisionAndSaturated)
{
    struct Case {
        float rate;
        std::int64_t period;
    };
    const Case cases[] = {
        {10, 100000}, {3, 333333}, {1e6f, 1}, {999999, 1}, {2e6f, 0}, {0, 0}, {-1, 0},
        {1.1920929e-7f, 8388608000000}, {1e-30f, INT64_MAX}, {NAN, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(EmitterSprite::period_of(c.rate), c.period) << c.rate;
}

TEST(EmitterCopy, DeepCopiesThePrototypeAndStartsAfresh)
{
    emitter_sprite_anchor();
    image_sprite_anchor();
    SharedPtr<EmitterSprite> emitter(new EmitterSprite);
    SharedPtr<ImageSprite> prototype(new ImageSprite);
    prototype->set_texture_name("spark.png");
    SharedPtr<Sprite> leftover(new Sprite);
    // A temporary child in the prototype is used below to check that drop_temporary reaches into
    // it.
    leftover->set_temporary(true);
    prototype->add_child(leftover);
    emitter->set_particle(prototype);
    emitter->set_emission(25);
    emitter->set_limit(true, 3);
    emitter->set_emit_mode(1);
    emitter->set_outline(true, 5);
    emitter->set_spin(1, 2);
    testing::CountingTarget target;
    emitter->set_target(target.handle());

    // The clone is made through the Sprite base, so the copy has to come back as an EmitterSprite
    // by its dynamic type.
    SharedPtr<Sprite> copy_base(clone(static_cast<Sprite*>(emitter.get())));
    auto* copy = dynamic_cast<EmitterSprite*>(copy_base.get());
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(copy->particle, nullptr);
    // The prototype is deep copied: a distinct object of the same ImageSprite type, carrying its
    // child and with no parent.
    EXPECT_NE(copy->particle, emitter->particle);
    EXPECT_EQ(dynamic_type_of(copy->particle.get()), type_of<ImageSprite>());
    EXPECT_EQ(copy->particle->child_count(), 1);
    EXPECT_EQ(copy->particle->parent(), nullptr);
    EXPECT_EQ(copy->get_emission(), 25);
    EXPECT_EQ(copy->emit_mode(), 1);
    EXPECT_EQ(testing::binary_form(*copy).size(), testing::binary_form(*emitter).size());
    // The copy gets its own handle block, and its handle resolves to the copy, not to the source.
    EXPECT_NE(copy->handle().block(), emitter->handle().block());
    EXPECT_EQ(ParticleTarget::resolve(copy->handle()), copy);

    // Resources of the prototype load with the emitter.
    std::vector<std::string> names;
    // The prototype's texture name appears among the copy's resources, so it loads with the
    // emitter.
    copy->collect_resources([&](ResHandleBase& handle) { names.push_back(handle.id().m_name.str()); });
    EXPECT_NE(std::find(names.begin(), names.end(), "spark.png"), names.end());
    // Dropping temporaries reaches into the prototype.
    emitter->drop_temporary();
    EXPECT_EQ(prototype->child_count(), 0);
}

TEST_F(EmitterTest, ACopyHasNoTargetAndNoPendingTime)
{
    testing::CountingTarget target;
    emitter->set_target(target.handle());
    emitter->set_shape(SpriteShape::visible);
    start();
    draws.add(miss(0, 0));
    // The 150 ms frame is credited only 100 ms, so one refused attempt runs and nothing is left.
    // The 50 ms frame then leaves 50000 us pending.
    frame(150);
    frame(50);
    ASSERT_EQ(emitter->pending_us(), 50000);

    SharedPtr<EmitterSprite> copy;
    {
        CloneScope scope;
        // The root is excluded from the clone scope for the duration of this block.
        CloneScope::exclude(root.get());
        copy.reset(static_cast<EmitterSprite*>(clone(static_cast<Sprite*>(emitter.get()))));
    }
    EXPECT_EQ(copy->pending_us(), 0);
    EXPECT_EQ(copy->emitted(), 0);
    root->remove_child(emitter.get());
    // The copy replaces the original in the root and gets a shape that accepts points so it can
    // spawn.
    copy->set_shape(SpriteShape::rectangle);
    root->add_child(copy);
    draws.add(hit(64, 64));
    frame(100);
    ASSERT_EQ(particles().size(), 1u);
    MoveController* move = move_of(*particles()[0]);
    EXPECT_EQ(ParticleTarget::resolve(move->target()), copy.get());
    // The copy did not take over the set target: its particles target the copy itself, and the
    // counting target was never chosen.
    EXPECT_EQ(target.chosen, 0);
    EXPECT_EQ(draws.left(), 0u);
}

TEST(EmitterCopy, PrototypeMayNotHoldItsEmitter)
{
    emitter_sprite_anchor();
    SharedPtr<EmitterSprite> emitter(new EmitterSprite);
    SharedPtr<Sprite> holder(new Sprite);
    holder->add_child(emitter);
    // A sprite that already holds the emitter is refused as its prototype, and so is the emitter
    // itself, leaving the particle null.
    emitter->set_particle(holder);
    EXPECT_EQ(emitter->particle, nullptr);
    emitter->set_particle(emitter);
    EXPECT_EQ(emitter->particle, nullptr);
}

TEST(EmitterProperties, PairsShowAsValueAndSpread)
{
    emitter_sprite_anchor();
    EmitterSprite emitter;
    std::vector<int> ids;
    emitter.collect_ids(ids);
    // The emitter's own ids come first in this order, followed by the sprite's ids starting with
    // SP_POSITION.
    const std::vector<int> own = {3000, 3010, 3011, 3015, 3016, 3020, 3021, 3060,
                                  3061, 3030, 3031, 3040, 3041, 3050, 3051};
    ASSERT_GT(ids.size(), own.size());
    EXPECT_EQ(std::vector<int>(ids.begin(), ids.begin() + std::ptrdiff_t(own.size())), own);
    EXPECT_EQ(ids[own.size()], SP_POSITION);

    const auto get = [&](int id) {
        float v = 0;
        emitter.property(PropertyOwner::op_get, id, &v);
        return v;
    };
    const auto set = [&](int id, float v) { emitter.property(PropertyOwner::op_set, id, &v); };
    emitter.set_start_speed(10, 30);
    // Each min/max pair is shown as its middle and its width: 10..30 reads as 20 and 20.
    EXPECT_EQ(get(SP_SPEED), 20);
    EXPECT_EQ(get(SP_SPEED_SPREAD), 20);
    set(SP_SPEED, 50);
    EXPECT_EQ(emitter.start_speed_min, 40);
    EXPECT_EQ(emitter.start_speed_max, 60);
    set(SP_SPEED_SPREAD, 4);
    EXPECT_EQ(emitter.start_speed_min, 48);
    EXPECT_EQ(emitter.start_speed_max, 52);
    emitter.set_gravity(5, -5);
    // Gravity set as 5, -5 reports a width of 10.
    EXPECT_EQ(get(SP_GRAVITY_SPREAD), 10);
    for (int id : {SP_RADIAL_ACC, SP_TANGENTIAL_ACC}) {
        set(id, 8);
        set(id + 1, 2);
        EXPECT_EQ(get(id), 8);
        EXPECT_EQ(get(id + 1), 2);
    }
    // Radial 8 with width 2 is stored as 7..9; tangential ends at 9 the same way.
    EXPECT_EQ(emitter.radial_acceleration_min, 7);
    EXPECT_EQ(emitter.tangential_acceleration_max, 9);
    for (int id : {SP_SPIN, SP_SPIN_SPREAD, SP_ORIENTATION, SP_ORIENTATION_SPREAD, SP_DIRECTION,
                   SP_DIRECTION_SPREAD}) {
        set(id, float(id));
        EXPECT_EQ(get(id), float(id));
    }
    // Direction and its spread are plain values, not pairs, so they store exactly what was set.
    EXPECT_EQ(emitter.direction, 3050);
    EXPECT_EQ(emitter.spread, 3051);
    set(SP_EMISSION, -4);
    EXPECT_EQ(get(SP_EMISSION), 0);
    set(SP_EMISSION, 12.5f);
    EXPECT_EQ(emitter.emission, 12.5f);

    EXPECT_EQ(emitter.base_name(SP_TANGENTIAL_ACC_SPREAD), "Tangential Acc Spread");
    EXPECT_EQ(emitter.base_name(SP_ORIENTATION), "Orientation");
    EXPECT_EQ(emitter.element_type(SP_SPEED), type_of<float>());
    EXPECT_EQ(emitter.element_count(SP_DIRECTION), 1);
    EXPECT_TRUE(emitter.attribute(SP_GRAVITY));
    // Other ids are the sprite's.
    const float at[2] = {3, 4};
    // Properties the emitter does not own go to the sprite; position takes two floats.
    emitter.property(PropertyOwner::op_set, SP_POSITION, const_cast<float*>(at));
    EXPECT_EQ(emitter.position(), V(3, 4));
}

// The emitter's form at an older version: the fields up to it.
std::vector<char> older_form(const EmitterSprite& e, int version)
{
    // Writes the version first, then the sprite base, then the emitter's fields in order. Each
    // later version only appends fields, so older forms are prefixes of newer ones.
    MemBuffer buffer(Buffer::CREATE | Buffer::WRITE);
    BStream s(&buffer);
    BinaryIO::write_version(s, version);
    e.Sprite::write(s);
    for (float f : {e.emission, e.start_speed_min, e.start_speed_max, e.gravity_min, e.gravity_max,
                    e.radial_acceleration_min, e.radial_acceleration_max, e.tangential_acceleration_min,
                    e.tangential_acceleration_max})
        s.write_float(f);
    s.write_int(e.attraction_period);
    s.write_float(e.direction);
    s.write_bool(e.direction_relative);
    s.write_float(e.spread);
    s.write_shared(e.particle);
    if (version >= 1) {
        // Version 1 adds orientation 0.5 and 0.25, a flag, and spin 3 with spread 1.
        for (float f : {0.5f, 0.25f})
            s.write_float(f);
        s.write_bool(false);
        for (float f : {3.0f, 1.0f})
            s.write_float(f);
    }
    if (version >= 2) {
        s.write_bool(true);
        s.write_float(6);
    }
    if (version >= 3) {
        // Version 3 starts with emit mode 1, followed by two more fields.
        s.write_uint(1);
        s.write_bool(true);
        s.write_int(9);
    }
    return std::vector<char>(buffer.data(), buffer.data() + buffer.size());
}

TEST(EmitterBinary, EveryVersionReadsItsFieldsAndKeepsTheLaterOnes)
{
    emitter_sprite_anchor();
    SharedPtr<EmitterSprite> source(new EmitterSprite);
    source->set_emission(40);
    source->set_start_speed(1, 2);
    source->set_gravity(3, 4);
    source->radial_acceleration_min = 5;
    source->tangential_acceleration_max = 6;
    source->attraction_period = 700;
    source->set_direction(0.75f, true);
    source->set_spread(0.1f);
    SharedPtr<Sprite> prototype(new Sprite);
    prototype->set_name(StrCache("spark"));
    source->set_particle(prototype);
    for (int version = 0; version <= 3; ++version) {
        SCOPED_TRACE(version);
        SharedPtr<EmitterSprite> back(new EmitterSprite);
        // The reader starts from nonzero values so that fields absent from an older version are
        // seen to be kept rather than reset.
        back->set_orientation(9, 9, true);
        back->set_spin(9, 9);
        back->set_outline(false, 99);
        back->set_emit_mode(5);
        back->set_limit(false, 77);
        testing::read_binary(*back, older_form(*source, version));
        EXPECT_EQ(back->emission, 40);
        EXPECT_EQ(back->start_speed_max, 2);
        EXPECT_EQ(back->gravity_min, 3);
        EXPECT_EQ(back->radial_acceleration_min, 5);
        EXPECT_EQ(back->tangential_acceleration_max, 6);
        EXPECT_EQ(back->attraction_period, 700);
        EXPECT_EQ(back->direction, 0.75f);
        EXPECT_TRUE(back->direction_relative);
        EXPECT_EQ(back->spread, 0.1f);
        ASSERT_NE(back->particle, nullptr);
        EXPECT_EQ(back->particle->name(), StrCache("spark"));
        float v = 0;
        back->property(PropertyOwner::op_get, SP_ORIENTATION, &v);
        EXPECT_EQ(v, version >= 1 ? 0.5f : 9);
        back->property(PropertyOwner::op_get, SP_SPIN_SPREAD, &v);
        EXPECT_EQ(v, version >= 1 ? 1 : 9);
        EXPECT_EQ(back->emit_mode(), version >= 3 ? 1 : 5);
        if (version == 3) {
            // Writing a version-3 read gives back the same bytes, so version 3 is the form
            // currently written.
            EXPECT_EQ(testing::binary_form(*back), older_form(*source, 3));
            // The current form is version 3.
            SharedPtr<EmitterSprite> again(new EmitterSprite);
            testing::read_binary(*again, testing::binary_form(*back));
            EXPECT_EQ(testing::binary_form(*again), testing::binary_form(*back));
        }
    }
    std::vector<char> bytes = older_form(*source, 3);
    // The version is the first byte; 4 is beyond the newest and is refused.
    bytes[0] = 4;
    SharedPtr<EmitterSprite> back(new EmitterSprite);
    EXPECT_THROW(testing::read_binary(*back, bytes), errors::InvalidVersion);
    bytes = older_form(*source, 3);
    // Dropping the last byte truncates the final field and raises a structure error.
    bytes.pop_back();
    EXPECT_THROW(testing::read_binary(*back, bytes), errors::Structure);
}

TEST(EmitterBinary, UnusableEmissionReadsAsZeroAndCyclesAreRefused)
{
    emitter_sprite_anchor();
    for (float rate : {-10.0f, NAN, INFINITY, -INFINITY}) {
        EmitterSprite source;
        source.emission = rate;
        SharedPtr<EmitterSprite> back(new EmitterSprite);
        // The stored rate is written as is, and reading turns negative, NaN and infinite rates
        // into 0.
        testing::read_binary(*back, testing::binary_form(source));
        EXPECT_EQ(back->emission, 0) << rate;
    }

    // A prototype that holds its own emitter would never be released.
    SharedPtr<EmitterSprite> emitter(new EmitterSprite);
    SharedPtr<Sprite> prototype(new Sprite);
    emitter->particle = prototype;
    // The prototype is made to hold its own emitter directly, bypassing set_particle, so that the
    // cycle is written.
    prototype->add_child(emitter);
    MemBuffer buffer(Buffer::CREATE | Buffer::WRITE | Buffer::READ);
    {
        BStream s(&buffer);
        s.write_shared(SharedPtr<Sprite>(emitter));
    }
    // The cycle is broken before reading so that the objects written above can be released.
    prototype->remove_child(emitter.get());
    emitter->particle = nullptr;
    const std::vector<char> bytes(buffer.data(), buffer.data() + buffer.size());
    MemBuffer in(Buffer::READ, bytes.data(), int(bytes.size()));
    BStream stream(&in);
    SharedPtr<Sprite> read;
    // Reading the cyclic form has to throw; the helper's "(not thrown)" text would mean it did
    // not.
    EXPECT_NE(testing::message_of<Exception>([&] { stream.read_shared(read); }), "(not thrown)");
}

struct EmitterSkin : testing::SkinTest {
    EmitterSkin() { emitter_sprite_anchor(); }
};

const std::string k_sprite_keys = "state_mask 0 state_value 0 position \"(0, 0)\" pivot \"(0, 0)\""
                                  " size \"(128, 128)\" rotation 0 scale \"(1, 1)\" depth 0 color \"(1, 1, 1)\""
                                  " shape rectangle clickability none blend_type 0 tex_adress 0 inherit 0";

std::string emitter_keys(const std::string& emission, const std::string& particle)
{
    return k_sprite_keys + " emission " + emission +
           " start_speed_min 100 start_speed_max 100 gravity_min 0 gravity_max 0"
           " radial_acceleration_min 1 radial_acceleration_max 2 tangential_acceleration_min 3"
           " tangential_acceleration_max 4 attraction_period 300 direction 90 direction_relative false"
           " spread 0 particle " +
           particle;
}

TEST_F(EmitterSkin, NinetyDegreesSendsParticlesStraightDown)
{
    // Three skins: e with a plain sprite prototype, negative with emission -3 and an empty
    // particle, and short with only the sprite keys and emission.
    add("e { " + emitter_keys("10", "\"class vek::Sprite\" { " + k_sprite_keys + " }") + " }\n" +
        "negative { " + emitter_keys("-3", "\"\"") + " }\n" + "short { " + k_sprite_keys + " emission 5 }");
    SharedPtr<EmitterSprite> emitter(new EmitterSprite);
    emitter->read_skin(SkinPath("e"));
    EXPECT_EQ(emitter->emission, 10);
    // Skin angles are in degrees and are stored as radians: 90 becomes about 1.5708.
    EXPECT_FLOAT_EQ(emitter->direction, 90 / 57.29578f);
    EXPECT_EQ(emitter->attraction_period, 300);
    EXPECT_EQ(emitter->tangential_acceleration_max, 4);
    ASSERT_NE(emitter->particle, nullptr);
    EXPECT_EQ(emitter->particle->size(), V(128, 128));

    SharedPtr<Sprite> root(new Sprite);
    root->set_timer(new SpriteTimer);
    root->add_child(emitter);
    // The draw queue starts with the timer's start draw for the first tick.
    ScriptedDraws draws({0});
    root->tick({-1, 0});
    draws.add(hit(64, 64));
    root->tick({-1, 100});
    // The particle is expected as the root's next child after the emitter.
    Sprite* p = root->first_child() == emitter.get() ? root->next_child(emitter.get()) : nullptr;
    ASSERT_NE(p, nullptr);
    MoveController* move = move_of(*p);
    EXPECT_NEAR(move->speed.x, 0, 1e-4f);
    // The relative direction of 90 degrees with speed 100 points straight down along +y.
    EXPECT_NEAR(move->speed.y, 100, 1e-4f);
    // The radial and tangential terms push it too; without them it moves 1.6 down.
    move->set_radial_acceleration(0);
    move->set_tangential_acceleration(0);
    move->set_approach_time(0);
    // With the extra terms and approach time zeroed, 16 ms at speed 100 moves the particle 1.6
    // down to 65.6.
    root->tick({-1, 116});
    EXPECT_NEAR(p->position().x, 64, 1e-3f);
    EXPECT_NEAR(p->position().y, 65.6f, 1e-3f);

    emitter->read_skin(SkinPath("negative"));
    // The negative emission reads as 0, and the empty particle string leaves no prototype.
    EXPECT_EQ(emitter->emission, 0);
    EXPECT_EQ(emitter->particle, nullptr);
    // A skin missing the emitter's keys fails with NodeNotFound instead of keeping defaults.
    EXPECT_THROW(emitter->read_skin(SkinPath("short")), errors::NodeNotFound);
}

TEST(EmitterTypes, RegisteredAsASprite)
{
    emitter_sprite_anchor();
    // Looking the type up by name only works after the anchor has registered it.
    rtti::ClassBase* desc = TypeRegistry::find_class(TypeRegistry::type_by_name("vek::EmitterSprite"));
    ASSERT_NE(desc, nullptr);
    EXPECT_TRUE(desc->is(type_of<Sprite>()));
    EXPECT_TRUE(desc->is(type_of<SpriteBase>()));
}

} // namespace emittersprite_test
} // namespace vek
