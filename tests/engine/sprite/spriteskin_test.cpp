/*
 * Checks how a SpriteBase reads its state condition and optional timer from skin text. It also
 * checks which missing keys and unknown words make that read throw, and that the sprite types and
 * the timer's two enums are registered by name. The SkinTest fixture's add puts the skin text in
 * place for the reads.
 */
#include "sprite/spritebase.h"
#include "sprite/spritetimer.h"

#include "../skin/skintest.h"

#include <gtest/gtest.h>

namespace vek {
namespace {

using SpriteSkin = testing::SkinTest;

TEST_F(SpriteSkin, NodeReadsItsConditionAndTimer)
{
    // 0fh is hex notation and reads as 15. plain has no timer node, so no timer is made; the timer
    // from timed has the node as its owner.
    add("plain { state_mask 0fh state_value 3 }\n"
        "timed { state_mask 1 state_value 1\n"
        "  timer { parameter -1 period 250 cyclic pingpong coeff_law linear_swing random_start true"
        " period_spread 20 } }\n"
        "zero { state_mask 0 state_value 0 timer { parameter 2 period 0 cyclic none coeff_law random"
        " random_start 0 period_spread 0 } }");
    SharedPtr<SpriteBase> node(new SpriteBase);
    node->read_skin(SkinPath("plain"));
    EXPECT_EQ(node->state_mask(), 15);
    EXPECT_EQ(node->state_value(), 3);
    EXPECT_EQ(node->timer(), nullptr);

    node->read_skin(SkinPath("timed"));
    ASSERT_NE(node->timer(), nullptr);
    const SpriteTimer& timer = *node->timer();
    EXPECT_EQ(timer.owner(), node.get());
    EXPECT_EQ(timer.parameter(), -1);
    EXPECT_EQ(timer.period(), 250);
    EXPECT_EQ(timer.cyclic(), SpriteTimer::Cyclic::pingpong);
    EXPECT_EQ(timer.coeff_law(), SpriteTimer::CoeffLaw::linear_swing);
    EXPECT_TRUE(timer.random_start());
    EXPECT_EQ(timer.period_spread(), 20);

    // A period from the skin is kept as written.
    node->read_skin(SkinPath("zero"));
    // A period of 0 is kept here, unlike set_period(0), which stores 1.
    EXPECT_EQ(node->timer()->period(), 0);
    EXPECT_FALSE(node->timer()->random_start());
    EXPECT_EQ(node->timer()->coeff_law(), SpriteTimer::CoeffLaw::random);
}

TEST_F(SpriteSkin, MissingKeysAndUnknownWordsFail)
{
    add("no_value { state_mask 1 }\n"
        "bad_timer { state_mask 0 state_value 0 timer { parameter -1 period 5 cyclic sometimes"
        " coeff_law linear random_start 0 period_spread 0 } }\n"
        "short_timer { state_mask 0 state_value 0 timer { parameter -1 period 5 } }");
    SharedPtr<SpriteBase> node(new SpriteBase);
    // no_value lacks state_value and short_timer lacks most timer keys, so both throw
    // NodeNotFound. bad_timer's cyclic word sometimes is not in the enum.
    EXPECT_THROW(node->read_skin(SkinPath("no_value")), errors::NodeNotFound);
    EXPECT_THROW(node->read_skin(SkinPath("bad_timer")), errors::EnumValueInterpretationNotFound);
    EXPECT_THROW(node->read_skin(SkinPath("short_timer")), errors::NodeNotFound);
}

} // namespace
} // namespace vek

namespace vek {
namespace {

TEST(SpriteTypes, ClassesAndTimerWordsAreRegistered)
{
    // The anchor runs before the registry is searched.
    sprite_types_anchor();
    for (const char* name : {"vek::SpriteBase", "vek::SpriteTimer", "vek::SpriteLogic"})
        EXPECT_NE(TypeRegistry::find_class(TypeRegistry::type_by_name(name)), nullptr) << name;
    rtti::EnumBase* cyclic = TypeRegistry::find_enum(type_of<SpriteTimer::Cyclic>());
    rtti::EnumBase* law = TypeRegistry::find_enum(type_of<SpriteTimer::CoeffLaw>());
    ASSERT_NE(cyclic, nullptr);
    ASSERT_NE(law, nullptr);
    EXPECT_STREQ(type_of<SpriteTimer::Cyclic>().name().c_str(), "vek::SpriteTimer::Cyclic");
    EXPECT_EQ(cyclic->name_of(2), "pingpong");
    EXPECT_EQ(law->value_of("linear_swing"), 6);
    EXPECT_EQ(law->name_of(3), "fullsin");
}

} // namespace
} // namespace vek
