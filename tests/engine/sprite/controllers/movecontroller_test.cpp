/*
 * Checks the motion controllers. MoveController integrates speed and acceleration over ticks
 * clamped to 50 ms and adds the approach, radial and tangential terms of an optional target.
 * TurnController turns the sprite by its speed. A Rig drives a sprite with its own timer by
 * increments of clock time, while CountingTarget supplies the point and counts how often it is
 * asked. Further tests cover the need for a timer and an owner, reading from skins, registration,
 * and the motion values staying out of the binary form.
 */
#include "../particletargets.h"
#include "../scripteddraws.h"

#include "../../base/binaryform.h"
#include "../../skin/skintest.h"

#include "sprite/controllers/movecontroller.h"
#include "sprite/sprite.h"
#include "sprite/spritetimer.h"

#include "base/typedesc.h"
#include "base/typeregistry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace vek {
namespace movecontroller_test {

using testing::CountingTarget;
using testing::ScriptedDraws;

// A sprite with its own timer and one controller; the first tick starts the
// timer (one draw) at clock 0.
template <class C>
struct Rig {
    // The scripted draw lives only inside the constructor, so it serves just the tick at clock 0
    // that starts the timer.
    Rig() : sprite(new Sprite), controller(new C)
    {
        sprite->set_timer(new SpriteTimer);
        sprite->add_controller(controller);
        ScriptedDraws start({0});
        sprite->tick({-1, 0});
    }
    // Ticks take absolute clock times, so advance adds to a running clock: three calls of 16 tick
    // at 16, 32 and 48.
    void advance(int ms)
    {
        clock += ms;
        sprite->tick({-1, clock});
    }

    SharedPtr<Sprite> sprite;
    SharedPtr<C> controller;
    int clock = 0;
};

// One run: the motion settings, whether and where there is a target, the start position, the tick
// lengths, and the position and speed expected after.
struct MoveCase {
    const char* name;
    Vector2<float> speed;
    Vector2<float> acceleration;
    float radial;
    float tangential;
    int approach;
    // The target's point; none: no target at all; dead: one destroyed before the ticks.
    enum { none, live, dead } target;
    Vector2<float> target_at;
    Vector2<float> start;
    std::vector<int> ticks;
    Vector2<float> position;
    Vector2<float> speed_after;
};

TEST(MoveController, MovesByClampedStepsAndAttractorTerms)
{
    using V = Vector2<float>;
    // At 100 px/s, 48 ms moves 4.8. Speed is updated before the move: 500 × 0.04 = 20, then 20 ×
    // 0.04 = 0.8. A 200 ms tick counts as 50 ms. Approach closes 5% per tick: 5, then 4.75 of the
    // 95 left. A radial push from 10 away adds 100 × 0.05 = 5 px/s, which moves it 0.25. A sprite
    // sitting on the target moves by speed alone, 20 × 0.05 = 1.
    const MoveCase cases[] = {
        {"steady 16 ms", {100, 0}, {0, 0}, 0, 0, -1, MoveCase::none, {}, {0, 0}, {16, 16, 16}, {4.8f, 0}, {100, 0}},
        {"speed before move", {0, 0}, {0, 500}, 0, 0, -1, MoveCase::none, {}, {0, 0}, {40}, {0, 0.8f}, {0, 20}},
        {"200 ms as 50", {100, 0}, {0, 0}, 0, 0, -1, MoveCase::none, {}, {0, 0}, {200}, {5, 0}, {100, 0}},
        {"200 ms accelerates as 50", {0, 0}, {0, 100}, 0, 0, -1, MoveCase::none, {}, {0, 0}, {200}, {0, 0.25f},
         {0, 5}},
        // Each tick closes dt / 1 s of what is left, a 100 ms tick as a
        // 50 ms one; speed stays 0.
        {"approach", {0, 0}, {0, 0}, 0, 0, 1000, MoveCase::live, {100, 0}, {0, 0}, {50, 100}, {9.75f, 0}, {0, 0}},
        {"approach beside speed", {10, 0}, {0, 0}, 0, 0, 1000, MoveCase::live, {100, 0}, {0, 0}, {50}, {5.5f, 0},
         {10, 0}},
        {"radial push", {0, 0}, {0, 0}, 100, 0, -1, MoveCase::live, {0, 0}, {10, 0}, {50}, {10.25f, 0}, {5, 0}},
        {"radial pull", {0, 0}, {0, 0}, -100, 0, -1, MoveCase::live, {0, 0}, {0, 10}, {50}, {0, 9.75f}, {0, -5}},
        {"tangential", {0, 0}, {0, 0}, 0, 100, -1, MoveCase::live, {0, 0}, {10, 0}, {50}, {10, 0.25f}, {0, 5}},
        {"dead target ignored", {100, 0}, {0, 10}, 100, 100, 1000, MoveCase::dead, {50, 50}, {0, 0}, {50},
         {5, 0.025f}, {100, 0.5f}},
        {"on the point: terms wait", {20, 0}, {0, 0}, 100, 100, 1000, MoveCase::live, {3, 4}, {3, 4}, {50},
         {4, 4}, {20, 0}},
    };
    for (const MoveCase& c : cases) {
        SCOPED_TRACE(c.name);
        Rig<MoveController> rig;
        rig.sprite->set_position(c.start);
        MoveController& move = *rig.controller;
        move.set_speed(c.speed);
        move.set_acceleration(c.acceleration);
        move.set_radial_acceleration(c.radial);
        move.set_tangential_acceleration(c.tangential);
        move.set_approach_time(c.approach);
        // The target is built in every case, so the dead case can destroy it after set_target has
        // taken its handle.
        auto target = std::make_unique<CountingTarget>(c.target_at);
        if (c.target != MoveCase::none)
            move.set_target(target->handle(), 3);
        if (c.target == MoveCase::dead)
            target.reset();
        for (int ms : c.ticks)
            rig.advance(ms);
        EXPECT_NEAR(rig.sprite->position().x, c.position.x, 1e-4f);
        EXPECT_NEAR(rig.sprite->position().y, c.position.y, 1e-4f);
        EXPECT_NEAR(move.speed.x, c.speed_after.x, 1e-4f);
        EXPECT_NEAR(move.speed.y, c.speed_after.y, 1e-4f);
        // A live target is asked once per tick, even when the sprite sits on its point, and it
        // receives the parameter 3 given to set_target.
        if (c.target == MoveCase::live) {
            EXPECT_EQ(target->asked, int(c.ticks.size()));
            EXPECT_EQ(target->last_parameter, 3);
        }
    }
    (void)V();
}

// An approach time of −1 or 0 and accelerations of ±1e-8 switch every target term off. Only the
// speed moves the sprite: 10 px/s over 40 ms is 0.4.
TEST(MoveController, TargetIsNeverAskedWhileItsTermsAreOff)
{
    for (int approach : {-1, 0}) {
        Rig<MoveController> rig;
        CountingTarget target({100, 100});
        rig.controller->set_target(target.handle(), 0);
        rig.controller->set_approach_time(approach);
        // Below the float epsilon the terms count as off.
        rig.controller->set_radial_acceleration(1e-8f);
        rig.controller->set_tangential_acceleration(-1e-8f);
        rig.controller->set_speed({10, 0});
        rig.advance(20);
        rig.advance(20);
        EXPECT_EQ(target.asked, 0);
        EXPECT_NEAR(rig.sprite->position().x, 0.4f, 1e-6f);
    }
}

// Neither the sprite nor anything above it has a timer, so no tick moves it.
TEST(MoveController, NeedsATimerAndAnOwner)
{
    SharedPtr<Sprite> sprite(new Sprite);
    SharedPtr<MoveController> move(new MoveController);
    move->set_speed({100, 0});
    sprite->add_controller(move);
    for (int t : {0, 50, 100})
        sprite->tick({-1, t});
    EXPECT_EQ(sprite->position(), Vector2<float>(0, 0));

    // A timer of the node above serves.
    SharedPtr<Sprite> parent(new Sprite);
    parent->set_timer(new SpriteTimer);
    parent->add_child(sprite);
    ScriptedDraws start({0});
    // The parent's tick at 0 starts its timer. 50 ms at 100 px/s then moves the child 5.
    for (int t : {0, 50})
        parent->tick({-1, t});
    EXPECT_EQ(sprite->position(), Vector2<float>(5, 0));

    // Ticked alone, without a sprite, nothing moves and nothing fails.
    SharedPtr<MoveController> lone(new MoveController);
    lone->set_timer(new SpriteTimer);
    // Scripts another draw of 0 for starting the lone controller's own timer.
    start.add({0});
    lone->set_speed({1, 1});
    lone->tick({-1, 0});
    lone->tick({-1, 10});
    EXPECT_EQ(lone->speed, Vector2<float>(1, 1));
}

TEST(TurnController, TurnsAtItsSpeedWithinHalfATurn)
{
    Rig<TurnController> rig;
    rig.controller->set_speed(3.1415927f);
    rig.advance(500);
    EXPECT_NEAR(rig.sprite->rotation(), 1.5707964f, 1e-6f);
    rig.advance(500);
    EXPECT_NEAR(std::fabs(rig.sprite->rotation()), 3.1415927f, 1e-6f);
    rig.advance(250);
    EXPECT_NEAR(rig.sprite->rotation(), -2.3561945f, 1e-5f);
    // A long frame is not clamped for turning.
    rig.controller->set_speed(-0.001f);
    // Over a whole 1000 ms tick, −0.001 rad/s subtracts the full 0.001, so turning is not clamped
    // to 50 ms.
    rig.advance(1000);
    EXPECT_NEAR(rig.sprite->rotation(), -2.3571945f, 1e-5f);
}

struct MoveSkin : testing::SkinTest {
    // Runs the anchor before the fixture's skins are read.
    MoveSkin() { move_controllers_anchor(); }
};

// "short" lacks acceleration and "bare" lacks the controller keys. Both must throw NodeNotFound,
// so every controller key and both motion values are required.
TEST_F(MoveSkin, ReadsSpeedAndAccelerationAfterTheControllerKeys)
{
    const std::string base = "state_mask 0 state_value 0 momentary 0 fleeting 1";
    add("full { " + base + " speed \"(3, -4)\" acceleration \"(0, 9.5)\" }\n" + "short { " + base +
        " speed \"(3, -4)\" }\n" + "bare { speed \"(1, 1)\" acceleration \"(1, 1)\" }");
    SharedPtr<MoveController> move(new MoveController);
    move->read_skin(SkinPath("full"));
    EXPECT_EQ(move->speed, Vector2<float>(3, -4));
    EXPECT_EQ(move->acceleration, Vector2<float>(0, 9.5f));
    EXPECT_TRUE(move->fleeting());
    EXPECT_THROW(move->read_skin(SkinPath("short")), errors::NodeNotFound);
    EXPECT_THROW(move->read_skin(SkinPath("bare")), errors::NodeNotFound);
}

// Each name must resolve to a class that is a kind of SpriteController. The motion values are not
// written, so the bytes equal a plain controller's, and reading them back leaves the speed at the
// (1, 2) set beforehand.
TEST(MoveTypes, RegisteredAsControllersWithTheControllerBinaryForm)
{
    move_controllers_anchor();
    for (const char* name : {"vek::MoveController", "vek::TurnController"}) {
        rtti::ClassBase* desc = TypeRegistry::find_class(TypeRegistry::type_by_name(name));
        ASSERT_NE(desc, nullptr) << name;
        EXPECT_TRUE(desc->is(type_of<SpriteController>())) << name;
    }
    MoveController move;
    move.set_speed({5, 6});
    move.set_momentary(true);
    SpriteController plain;
    plain.set_momentary(true);
    EXPECT_EQ(testing::binary_form(move), testing::binary_form(plain));
    MoveController back;
    back.set_speed({1, 2});
    testing::read_binary(back, testing::binary_form(move));
    EXPECT_TRUE(back.momentary());
    // Motion lives only in skins and memory.
    EXPECT_EQ(back.speed, Vector2<float>(1, 2));
}

} // namespace movecontroller_test
} // namespace vek
