// The alpha key and frame animation controllers: the alpha through three
// values, frames stepped across a sheet by each placement's frame size, the
// secondary layer, what is left alone, and both forms.
#include "../../base/binaryform.h"
#include "controllerrigs.h"
#include "../../base/errorcapture.h"
#include "../../skin/skintest.h"
#include "../../Art/faketexture.h"

#include "sprite/controllers/animationcontroller.h"
#include "sprite/imagesprite.h"

#include "res/resrecord.h"

#include "base/typedesc.h"
#include "base/typeregistry.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <vector>

namespace vek {
namespace animationcontroller_test {

using ::testing::HasSubstr;
using testing::binary_form;
using testing::message_of;
using testing::read_binary;
using Bytes = std::vector<char>;
using V2i = Vector2<int>;

// One-shot unless told otherwise; the tests hand the returned timer to set_timer.
SpriteTimer* timer(int period, SpriteTimer::Cyclic cyclic = SpriteTimer::Cyclic::none)
{
    return testing::make_timer(period, cyclic);
}

TEST(AlphaKey3Controller, FadesInHoldsAndFadesOutOverThePeriod)
{
    animation_controllers_anchor();
    SharedPtr<Sprite> sprite(new Sprite);
    sprite->set_timer(timer(1000));
    SharedPtr<AlphaKey3Controller> controller(new AlphaKey3Controller);
    // Values 0, 1 and 0.5: over the first half of the 1000 ms period the alpha rises from 0 to 1,
    // over the second it falls from 1 to 0.5.
    controller->set_values(0, 1, 0.5f);
    sprite->add_controller(controller);
    const struct {
        int ms;
        float alpha;
    } steps[] = {{0, 0}, {250, 0.5f}, {499, 0.998f}, {500, 1}, {750, 0.75f}, {1000, 0.5f}, {1500, 0.5f}};
    // At 250 ms the rise is halfway, 0.5; at 499 it is 499 / 500 = 0.998; at 750 it is 1 - 0.5 *
    // 0.5 = 0.75; past the one-shot's end at 1500 the last value, 0.5, holds.
    for (const auto& step : steps) {
        sprite->tick({-1, step.ms});
        EXPECT_FLOAT_EQ(sprite->color().a, step.alpha) << step.ms;
    }

    // Without a timer the alpha stays.
    SharedPtr<Sprite> untimed(new Sprite);
    // A controller with default values, on a sprite without a timer, must leave an alpha set by
    // hand untouched.
    untimed->add_controller(SharedPtr<SpriteBase>(new AlphaKey3Controller));
    untimed->set_alpha(0.25f);
    untimed->tick({-1, 0});
    EXPECT_EQ(untimed->color().a, 0.25f);
}

// A texture held in code under a name, so that handles resolve without the
// resource service.
struct HeldTexture {
    // Only image_size varies between sheets; the frame tests treat it as the picture that frames
    // are laid across.
    HeldTexture(Vector2<int> image_size, const char* name)
        : record(ResRecord::from_resource(SharedPtr<Resource>(new testing::FakeTexture({256, 256}, image_size))))
    {
        handle.assign(record, ResID(name, 0));
    }
    SharedPtr<ResRecord> record;
    ResHandle<Texture> handle;
};

// An image sprite showing a 256 x 128 sheet through a 64 x 64 stretched
// window, animated on its own 1000 ms timer.
struct Rig {
    Rig(int start, int count, SpriteTimer::Cyclic cyclic = SpriteTimer::Cyclic::none)
    {
        animation_controllers_anchor();
        sprite->set_texture(sheet.handle);
        sprite->set_stretch({0, 0}, {64, 64});
        sprite->set_timer(timer(1000, cyclic));
        controller->set_start_frame(start);
        controller->set_count(count);
        sprite->add_controller(controller);
    }
    // Ticks the sprite to ms and returns the window's top-left texel, which the controller moves
    // from frame to frame.
    V2i at(int ms)
    {
        sprite->tick({-1, ms});
        return sprite->tbegin();
    }

    HeldTexture sheet{{256, 128}, "sheet.png"};
    SharedPtr<ImageSprite> sprite{new ImageSprite};
    SharedPtr<AnimationController> controller{new AnimationController};
};

TEST(AnimationController, StepsFramesRowByRow)
{
    struct Case {
        const char* name;
        int start, count;
        SpriteTimer::Cyclic cyclic;
        std::vector<std::pair<int, V2i>> steps;
    };
    using C = SpriteTimer::Cyclic;
    // The 256 x 128 sheet holds 4 x 2 frames of 64 x 64; eight frames over 1000 ms last 125 ms
    // each, so at 625 ms index 5 sits in column 1 of row 1, (64, 64), and on a loop 1000 ms wraps
    // to the first frame.
    const Case cases[] = {
        {"eight frames on a loop, an eighth each",
         1,
         8,
         C::loop,
         {{0, {0, 0}}, {124, {0, 0}}, {125, {64, 0}}, {499, {192, 0}}, {625, {64, 64}}, {999, {192, 64}}, {1000, {0, 0}}}},
        {"the end of a one-shot holds the last frame", 1, 8, C::none, {{0, {0, 0}}, {1000, {192, 64}}, {1400, {192, 64}}}},
        {"start 3, count 2: frames 2 and 3", 3, 2, C::none, {{0, {128, 0}}, {499, {128, 0}}, {500, {192, 0}}, {1000, {192, 0}}}},
    };
    // With start 3 and count 2, the two cells at x 128 and 192 last 500 ms each and the one-shot
    // holds the second.
    for (const Case& c : cases) {
        Rig rig(c.start, c.count, c.cyclic);
        for (const auto& step : c.steps)
            EXPECT_EQ(rig.at(step.first), step.second) << c.name << " at " << step.first;
    }
}

TEST(AnimationController, FrameSizeFollowsThePlacement)
{
    struct Case {
        const char* name;
        ArtTexturePlacement placement;
        bool textured;
        Vector2<float> size;
        V2i begin; // frame 5 of 8
    };
    // At 700 ms each case is on index 5 of 8, as 700 / 125 = 5.6; the frame size and the columns
    // it fits across the 256-wide picture decide where that lands, so 256 / 33 gives 7 columns and
    // index 5 sits at x 5 * 33 = 165.
    const Case cases[] = {
        {"full: the picture is one frame, one column", placement_full, true, {10, 10}, {0, 640}},
        {"full without a texture: 1 x 1 in one column", placement_full, false, {10, 10}, {0, 5}},
        {"tile: the window", placement_tile, true, {10, 10}, {64, 64}},
        {"texel: the sprite's size rounded, 7 columns of 33", placement_texel, true, {32.5f, 20}, {165, 0}},
        {"projective: as texel, 2 columns of 100", placement_projective, true, {100, 50}, {100, 100}},
        {"stretch without a texture: one column", placement_stretch, false, {10, 10}, {0, 320}},
    };
    for (const Case& c : cases) {
        Rig rig(1, 8);
        if (!c.textured)
            rig.sprite->set_texture(ResHandle<Texture>());
        rig.sprite->set_region(c.placement, {0, 0}, {64, 64});
        rig.sprite->set_size(c.size);
        // A first tick at 0 gives the timer its start before the sample at 700.
        rig.at(0);
        EXPECT_EQ(rig.at(700), c.begin) << c.name;
    }
}

TEST(AnimationController, SecondaryAnimatesTheSecondLayerOnly)
{
    Rig rig(1, 8);
    HeldTexture second({128, 64}, "second.png");
    rig.sprite->set_secondary_texture(second.handle);
    rig.sprite->set_secondary_placement(placement_full);
    // With secondary set only secondary_tbegin moves; the 128 x 64 second picture in full
    // placement makes each frame the whole picture.
    rig.controller->set_secondary(true);
    rig.at(0);
    // Full frames of 128 x 64 in one column: frame 2 at 250 ms.
    EXPECT_EQ(rig.at(250), V2i(0, 0)) << "the primary window stays";
    // 250 ms is index 2, so 2 * 64 = 128 down the single column.
    EXPECT_EQ(rig.sprite->secondary_tbegin(), V2i(0, 128));
}

TEST(AnimationController, LeavesTheWindowAloneWhenItCannotPlaceAFrame)
{
    struct Case {
        const char* name;
        void (*setup)(Rig&);
    };
    const Case cases[] = {
        {"no frames", [](Rig& r) { r.controller->set_count(0); }},
        {"no timer", [](Rig& r) { r.sprite->set_timer(nullptr); }},
        {"a zero window", [](Rig& r) { r.sprite->set_stretch({0, 0}, {0, 64}); }},
        {"a sprite too small for texel frames",
         [](Rig& r) {
             r.sprite->set_region(placement_texel, {0, 0}, {64, 64});
             // A width of 0.4 rounds to no texels.
             r.sprite->set_size({0.4f, 10});
         }},
        {"frames wider than the picture", [](Rig& r) { r.sprite->set_stretch({0, 0}, {512, 64}); }},
    };
    // A 512-wide window fits no column of the 256-wide sheet, and a zero count or zero window
    // gives no frame to place.
    for (const Case& c : cases) {
        Rig rig(1, 8);
        c.setup(rig);
        // The window is moved to (3, 4) after setup; it must stay there at 700 ms, when index 5
        // would otherwise be placed.
        rig.sprite->set_tbegin({3, 4});
        rig.at(0);
        EXPECT_EQ(rig.at(700), V2i(3, 4)) << c.name;
    }

    // Under a sprite of another kind it does nothing.
    SharedPtr<Sprite> plain(new Sprite);
    plain->set_timer(timer(1000));
    plain->add_controller(SharedPtr<SpriteBase>(new AnimationController));
    plain->tick({-1, 0});
    // No expectation follows: these ticks on a plain Sprite must only return normally.
    plain->tick({-1, 500});
}

TEST(AnimationController, MomentaryChoosesTheFrameOnceAtStart)
{
    Rig rig(1, 8);
    rig.controller->set_momentary(true);
    rig.at(0);
    // Momentary fixes the frame at the timer's start, so 700 ms still shows the first frame where
    // a running animation would be at index 5.
    EXPECT_EQ(rig.at(700), V2i(0, 0));
    rig.sprite->restart(true);
    // restart and a tick at 800 give a new start; 1400 ms is 600 ms into it, which would be index
    // 4 if the frame kept running.
    rig.at(800);
    EXPECT_EQ(rig.at(1400), V2i(0, 0)) << "a restart chooses again at the new start";
}

// --- Forms.

TEST(AnimationControllerForm, StartAndCountTravelTheLayerDoesNot)
{
    AnimationController written;
    written.set_start_frame(3);
    written.set_count(12);
    written.set_secondary(true);
    written.set_momentary(true);
    AnimationController read;
    // Start, count and momentary survive the round trip; secondary is not written, so the reader
    // keeps false.
    read_binary(read, binary_form(written));
    EXPECT_EQ(read.start_frame(), 3);
    EXPECT_EQ(read.count(), 12);
    EXPECT_FALSE(read.secondary());
    EXPECT_TRUE(read.momentary());

    // Version byte 1 must be refused, as must every shorter cut of the form.
    testing::expect_form_failures(written, 1);

    // The alpha key controller writes only the plain controller part.
    AlphaKey3Controller alpha;
    alpha.set_values(0, 1, 0);
    // Its three values are left out, so the form equals a default plain controller's.
    EXPECT_EQ(binary_form(alpha), binary_form(SpriteController()));
}

using AnimationSkin = testing::SkinTest;

TEST_F(AnimationSkin, ReadsEveryKey)
{
    const std::string base = "state_mask 0 state_value 0 momentary false fleeting false";
    // Each short node lacks one key: short has no secondary and shortalpha no value2.
    add("anim { " + base + " start 2 count 16 secondary true }\n" + "alpha { " + base +
        " value0 0.25 value1 1 value2 0 }\n" + "short { " + base + " start 2 count 3 }\n" + "shortalpha { " + base +
        " value0 1 value1 1 }");
    AnimationController anim;
    anim.read_skin(SkinPath("anim"));
    EXPECT_EQ(anim.start_frame(), 2);
    EXPECT_EQ(anim.count(), 16);
    EXPECT_TRUE(anim.secondary());
    AlphaKey3Controller alpha;
    alpha.read_skin(SkinPath("alpha"));
    EXPECT_EQ(alpha.value0(), 0.25f);
    EXPECT_EQ(alpha.value1(), 1.0f);
    EXPECT_EQ(alpha.value2(), 0.0f);
    EXPECT_THROW(anim.read_skin(SkinPath("short")), errors::NodeNotFound);
    EXPECT_THROW(alpha.read_skin(SkinPath("shortalpha")), errors::NodeNotFound);
}

TEST(AnimationTypes, BothAreRegisteredControllers)
{
    animation_controllers_anchor();
    // Each name must resolve to a registered class deriving from SpriteController.
    for (const char* name : {"vek::AlphaKey3Controller", "vek::AnimationController"}) {
        const Type type = TypeRegistry::type_by_name(name);
        EXPECT_NE(TypeRegistry::find_class(type), nullptr) << name;
        EXPECT_TRUE(TypeRegistry::is_kind_of(type, type_of<SpriteController>())) << name;
    }
}

} // namespace animationcontroller_test
} // namespace vek
