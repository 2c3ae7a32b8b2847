/*
 * Exercises SpriteTimer. An update turns clock values, or the values of the timer's own parameter,
 * into elapsed time. The cyclic mode folds that time into a position, and the law and start offset
 * shape the position into a coefficient. A start draws the period spread first, then the random
 * start or the random law's number. ScriptedDraws hands out those random numbers in the order
 * listed, and left() shows how many are unused. A new timer's period is 1000, so a position of 400
 * gives 0.4. Binary forms are read back for every version and refused when cut short or too new.
 */
#include "sprite/spritetimer.h"

#include "../base/binaryform.h"
#include "scripteddraws.h"

#include "base/bstream.h"
#include "base/membuffer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace vek {
namespace {

using Cyclic = SpriteTimer::Cyclic;
using Law = SpriteTimer::CoeffLaw;
using testing::ScriptedDraws;

TEST(SpriteTimer, FirstUpdateStartsWithDeltaZero)
{
    // The one start takes one draw, for the spread.
    ScriptedDraws draws({0});
    SpriteTimer timer;
    EXPECT_FALSE(timer.is_started());
    EXPECT_EQ(timer.position(), 0);
    EXPECT_EQ(timer.delta(), 0);
    // The first value only starts the timer and becomes the previous time, so delta and position
    // stay 0.
    timer.update(-1, 5000);
    EXPECT_EQ(timer.delta(), 0);
    EXPECT_EQ(timer.position(), 0);
    timer.update(-1, 5400);
    EXPECT_EQ(timer.position(), 400);
    EXPECT_EQ(timer.elapsed(), 400);
    EXPECT_EQ(timer.delta(), 400);
    EXPECT_EQ(timer.last_value(), 5400);
    EXPECT_FLOAT_EQ(timer.coefficient(), 0.4f);
    // Another parameter's values pass it by.
    timer.update(3, 9000);
    // The timer's parameter is -1, so values for parameter 3 are ignored.
    EXPECT_EQ(timer.last_value(), 5400);
}

struct ModeCase {
    Cyclic cyclic;
    int value;
    int position;
    bool finished;
};

class SpriteTimerModes : public ::testing::TestWithParam<ModeCase> {};

TEST_P(SpriteTimerModes, FoldTheElapsedTime)
{
    const ModeCase& c = GetParam();
    ScriptedDraws draws({0});
    SpriteTimer timer;
    timer.set_cyclic(c.cyclic);
    timer.update(-1, 0);
    // The elapsed time equals c.value. loop folds by the period, so 2500 gives 500. In pingpong an
    // odd count of periods runs backward: 1200 is 200 into the second run and gives 800, while
    // 2500 is 500 into the third run and gives 500. With none nothing folds, and the timer counts
    // as finished only past 1000, not at it.
    timer.update(-1, c.value);
    EXPECT_EQ(timer.position(), c.position);
    EXPECT_EQ(timer.is_finished(), c.finished);
}

INSTANTIATE_TEST_SUITE_P(Table, SpriteTimerModes,
                         ::testing::Values(ModeCase{Cyclic::none, 1000, 1000, false},
                                           ModeCase{Cyclic::none, 1001, 1001, true},
                                           ModeCase{Cyclic::none, 2500, 2500, true},
                                           ModeCase{Cyclic::loop, 2500, 500, false},
                                           ModeCase{Cyclic::loop, 1000, 0, false},
                                           ModeCase{Cyclic::pingpong, 1500, 500, false},
                                           ModeCase{Cyclic::pingpong, 1200, 800, false},
                                           ModeCase{Cyclic::pingpong, 2500, 500, false},
                                           ModeCase{Cyclic::pingpong, 2200, 200, false},
                                           // C division and remainder fold a negative time.
                                           ModeCase{Cyclic::loop, -300, -300, false},
                                           ModeCase{Cyclic::pingpong, -1300, 1300, true}));

struct LawCase {
    Law law;
    int position;
    float coefficient;
};

class SpriteTimerLaws : public ::testing::TestWithParam<LawCase> {};

TEST_P(SpriteTimerLaws, ShapeTheCoefficient)
{
    const LawCase& c = GetParam();
    SpriteTimer timer;
    timer.set_coeff_law(c.law);
    // Positions are against the default period, f = position/1000, clamped to 0..1. The rows fit
    // cos as (1 - cos(πf))/2, so 250 gives 0.1464; sin as sin(πf/2); fullsin as 0.5 +
    // 0.5·sin(2πf); and reverse as 1 - f. linear_swing rises from 0.5 to 1, falls to 0 and comes
    // back to 0.5.
    EXPECT_NEAR(timer.law(c.position), c.coefficient, 1e-6f);
}

INSTANTIATE_TEST_SUITE_P(Table, SpriteTimerLaws,
                         ::testing::Values(LawCase{Law::linear, 250, 0.25f},
                                           LawCase{Law::linear, -50, 0.0f},
                                           LawCase{Law::linear, 1500, 1.0f},
                                           LawCase{Law::cos, 0, 0.0f},
                                           LawCase{Law::cos, 500, 0.5f},
                                           LawCase{Law::cos, 250, 0.14644662f},
                                           LawCase{Law::cos, 1000, 1.0f},
                                           LawCase{Law::sin, 500, 0.70710677f},
                                           LawCase{Law::sin, 1000, 1.0f},
                                           LawCase{Law::fullsin, 0, 0.5f},
                                           LawCase{Law::fullsin, 250, 1.0f},
                                           LawCase{Law::fullsin, 750, 0.0f},
                                           LawCase{Law::reverse, 250, 0.75f},
                                           LawCase{Law::linear_swing, 0, 0.5f},
                                           LawCase{Law::linear_swing, 250, 1.0f},
                                           LawCase{Law::linear_swing, 750, 0.0f},
                                           LawCase{Law::linear_swing, 1000, 0.5f},
                                           // Unknown laws are linear.
                                           LawCase{static_cast<Law>(17), 300, 0.3f}));

TEST(SpriteTimer, RandomLawDrawsOnEveryCallBeforeStart)
{
    // A draw d reads as d/32768, so 16384 gives 0.5 and 8192 gives 0.25.
    ScriptedDraws draws({16384, 8192, 0, 24576});
    SpriteTimer timer;
    timer.set_coeff_law(Law::random);
    EXPECT_FLOAT_EQ(timer.coefficient(), 0.5f);
    EXPECT_FLOAT_EQ(timer.coefficient(), 0.25f);
    // The start draws the spread, then the law its number, kept until the next update.
    timer.update(-1, 100);
    EXPECT_FLOAT_EQ(timer.coefficient(), 0.75f);
    EXPECT_FLOAT_EQ(timer.coefficient(), 0.75f);
    EXPECT_EQ(draws.left(), 0u);
}

struct OffsetCase {
    int period;
    int offset;
    int position;
    float coefficient;
};

class SpriteTimerOffsets : public ::testing::TestWithParam<OffsetCase> {};

TEST_P(SpriteTimerOffsets, HoldTheCoefficientUntilTheOffset)
{
    const OffsetCase& c = GetParam();
    SpriteTimer timer;
    timer.set_period(c.period);
    timer.set_start_offset(c.offset);
    // With period 1000 and offset 500, the coefficient stays 0 up to 500, then rises over the 500
    // that remain: 750 gives (750 - 500)/500 = 0.5.
    EXPECT_FLOAT_EQ(timer.law(c.position), c.coefficient);
}

INSTANTIATE_TEST_SUITE_P(Table, SpriteTimerOffsets,
                         ::testing::Values(OffsetCase{1000, 500, 0, 0.0f},
                                           OffsetCase{1000, 500, 500, 0.0f},
                                           OffsetCase{1000, 500, 750, 0.5f},
                                           OffsetCase{1000, 500, 1000, 1.0f},
                                           // No span left: a step at the offset, no division.
                                           OffsetCase{1000, 1000, 999, 0.0f},
                                           OffsetCase{1000, 1000, 1000, 1.0f},
                                           OffsetCase{1000, 1500, 1200, 0.0f},
                                           OffsetCase{1000, 1500, 1600, 1.0f},
                                           OffsetCase{1, 1, 0, 0.0f},
                                           OffsetCase{1, 1, 1, 1.0f}));

TEST(SpriteTimer, PeriodZeroFromDataGivesAStepNotADivision)
{
    SpriteTimer source;
    std::vector<char> bytes = testing::binary_form(source);
    // Period field right after the version byte.
    bytes[1] = bytes[2] = bytes[3] = bytes[4] = 0;
    SpriteTimer timer;
    testing::read_binary(timer, bytes);
    // The zero period read from data is kept, not raised to 1. The coefficient then steps straight
    // to 1, and fraction_at(-1) gives 0.
    EXPECT_EQ(timer.period(), 0);
    EXPECT_FLOAT_EQ(timer.coefficient(), 1.0f);
    EXPECT_EQ(timer.fraction_at(-1), 0.0f);
}

struct SpreadCase {
    int period;
    int spread;
    int draw;
    int effective;
};

class SpriteTimerSpread : public ::testing::TestWithParam<SpreadCase> {};

TEST_P(SpriteTimerSpread, ChoosesThePeriodAtStart)
{
    const SpreadCase& c = GetParam();
    ScriptedDraws draws({c.draw});
    SpriteTimer timer;
    timer.set_period(c.period);
    timer.set_period_spread(c.spread);
    // The rows fit period + spread·draw/32768 - spread/2, using integer division and a floor of 1.
    // For example, 200·32767/32768 is 199, and 1000 + 199 - 100 = 1099. A spread of 3000 with draw
    // 0 gives -500, which is raised to 1.
    EXPECT_EQ(timer.effective_period(), c.period);
    timer.update(-1, 0);
    EXPECT_EQ(timer.effective_period(), c.effective);
}

INSTANTIATE_TEST_SUITE_P(Table, SpriteTimerSpread,
                         ::testing::Values(SpreadCase{1000, 200, 0, 900},
                                           SpreadCase{1000, 200, 32767, 1099},
                                           SpreadCase{1000, 200, 16384, 1000},
                                           SpreadCase{1000, 0, 32767, 1000},
                                           SpreadCase{1000, 3000, 0, 1},
                                           // 32767 x 100000 overflows an int.
                                           SpreadCase{100000, 100000, 32767, 149996},
                                           SpreadCase{100000, -100000, 32767, 50004}));

struct StartCase {
    int period;
    int value;
    int draw;
    int elapsed;
};

class SpriteTimerRandomStart : public ::testing::TestWithParam<StartCase> {};

TEST_P(SpriteTimerRandomStart, BeginsInsideThePeriod)
{
    const StartCase& c = GetParam();
    // The spread is drawn first, then the start.
    ScriptedDraws draws({32767, c.draw});
    SpriteTimer timer;
    timer.set_period(c.period);
    timer.set_random_start(true);
    timer.update(-1, c.value);
    // The start lies period·draw/32768 into the period: 1000·32767/32768 gives 999, and 33 gives
    // 1.
    EXPECT_EQ(timer.elapsed(), c.elapsed);
    // The previous time is the chosen start.
    EXPECT_EQ(timer.delta(), c.elapsed);
    EXPECT_EQ(draws.left(), 0u);
    // Still started: the next update moves on from the chosen start.
    timer.update(-1, c.value + 50);
    EXPECT_EQ(timer.elapsed(), c.elapsed + 50);
    EXPECT_EQ(timer.delta(), 50);
}

INSTANTIATE_TEST_SUITE_P(Table, SpriteTimerRandomStart,
                         ::testing::Values(StartCase{1000, 10000, 0, 0},
                                           StartCase{1000, 10000, 32767, 999},
                                           // A start of exactly -1 is still a start.
                                           StartCase{1000, 0, 33, 1},
                                           StartCase{1000, 100, 32767, 999},
                                           StartCase{100000, 5, 32767, 99996}));

TEST(SpriteTimer, ClockBitsWrapWithoutBreakingTheTimes)
{
    ScriptedDraws draws({0});
    SpriteTimer timer;
    timer.set_cyclic(Cyclic::loop);
    // Across the 32-bit wrap the two values are 512 apart, since 0x100 - 0xFFFFFF00 is 0x200.
    timer.update(-1, static_cast<int>(0xFFFFFF00u));
    timer.update(-1, 0x100);
    EXPECT_EQ(timer.elapsed(), 512);
    EXPECT_EQ(timer.delta(), 512);
    EXPECT_EQ(timer.position(), 512);
    EXPECT_FLOAT_EQ(timer.coefficient(), 0.512f);
}

TEST(SpriteTimer, ParameterTimerTakesTheValueAsTime)
{
    ScriptedDraws draws({0});
    SpriteTimer timer;
    timer.set_parameter(4);
    // A timer bound to parameter 4 ignores clock values and stays unstarted.
    timer.update(-1, 700);
    EXPECT_FALSE(timer.is_started());
    // The parameter's value is taken as the time itself, so even the first update gives delta 300,
    // where a clock timer gives 0.
    timer.update(4, 300);
    EXPECT_EQ(timer.position(), 300);
    EXPECT_EQ(timer.delta(), 300);
}

TEST(SpriteTimer, SettersResetOnlyOnChange)
{
    // Two starts take two draws.
    ScriptedDraws draws({0, 0});
    SpriteTimer timer;
    timer.update(-1, 0);
    // Setting the cyclic mode or parameter to the value it already has keeps the timer started,
    // while a different value resets it.
    timer.set_cyclic(Cyclic::none);
    timer.set_parameter(-1);
    EXPECT_TRUE(timer.is_started());
    timer.set_cyclic(Cyclic::loop);
    EXPECT_FALSE(timer.is_started());
    timer.update(-1, 0);
    timer.set_period(0);
    EXPECT_FALSE(timer.is_started());
    EXPECT_EQ(timer.period(), 1);
}

TEST(SpriteTimer, FinishInMovesThePeriodWithoutReset)
{
    ScriptedDraws draws({0});
    SpriteTimer timer;
    timer.update(-1, 0);
    timer.update(-1, 300);
    // After 300 ms have elapsed, finishing in 200 sets the period to 500 and the run goes on.
    timer.finish_in(200);
    EXPECT_EQ(timer.period(), 500);
    EXPECT_TRUE(timer.is_started());
}

TEST(SpriteTimer, TimeAndFractionConvertAcrossTheSpan)
{
    SpriteTimer timer;
    timer.set_start_offset(1);
    // A span of 999: halves round away from zero.
    EXPECT_EQ(timer.time_at(0.5f), 501);
    EXPECT_EQ(timer.time_at(-0.5f), -499);
    EXPECT_EQ(timer.time_at(0.0f), 1);
    EXPECT_FLOAT_EQ(timer.fraction_at(500), 499.0f / 999.0f);
    EXPECT_FLOAT_EQ(timer.fraction_at(2000), 1.0f);
}

TEST(SpriteTimer, CopyKeepsTheRunStateUntilANewOwner)
{
    ScriptedDraws draws({0});
    SpriteTimer timer;
    timer.set_period(2000);
    timer.update(-1, 100);
    timer.update(-1, 600);
    // The copy starts with its own single reference, while the run state comes across: 600 - 100
    // gives position 500.
    IntrusivePtr<SpriteTimer> copy(new SpriteTimer(timer));
    EXPECT_EQ(copy->m_refs, 1);
    EXPECT_EQ(copy->period(), 2000);
    EXPECT_TRUE(copy->is_started());
    EXPECT_EQ(copy->position(), 500);
    // Giving the copy an owner resets its run.
    copy->set_owner(reinterpret_cast<SpriteBase*>(&timer));
    EXPECT_FALSE(copy->is_started());
    copy->set_owner(nullptr);
}

SpriteTimer full_timer()
{
    // Every field differs from its default, so each version shows which fields it reads.
    SpriteTimer timer;
    timer.set_period(1234);
    timer.set_cyclic(Cyclic::pingpong);
    timer.set_coeff_law(Law::fullsin);
    timer.set_random_start(true);
    timer.set_period_spread(77);
    timer.set_start_offset(12);
    timer.set_parameter(5);
    return timer;
}

// Version, period, cyclic, law and random start, then one int per version.
std::vector<char> form_of_version(const SpriteTimer& timer, int version)
{
    std::vector<char> bytes = testing::binary_form(timer);
    // Version 0 keeps 14 bytes and version 3 keeps 26, and the first byte is then set to the
    // version under test.
    bytes.resize(1 + 13 + 4 * static_cast<std::size_t>(version));
    bytes[0] = static_cast<char>(version);
    return bytes;
}

TEST(SpriteTimer, EveryVersionReadsBack)
{
    const SpriteTimer source = full_timer();
    for (int version = 0; version <= 3; ++version) {
        SCOPED_TRACE(version);
        SpriteTimer timer;
        testing::read_binary(timer, form_of_version(source, version));
        EXPECT_EQ(timer.period(), 1234);
        EXPECT_EQ(timer.cyclic(), Cyclic::pingpong);
        EXPECT_EQ(timer.coeff_law(), Law::fullsin);
        EXPECT_TRUE(timer.random_start());
        // Fields that a version lacks keep their defaults: spread 0, offset 0 and parameter -1.
        EXPECT_EQ(timer.period_spread(), version >= 1 ? 77 : 0);
        EXPECT_EQ(timer.start_offset(), version >= 2 ? 12 : 0);
        EXPECT_EQ(timer.parameter(), version >= 3 ? 5 : -1);
    }
}

TEST(SpriteTimer, ShortOrNewerFormsFail)
{
    const std::vector<char> bytes = testing::binary_form(full_timer());
    // Every prefix shorter than the whole form throws, the empty one included, and so does a
    // version byte of 4.
    for (std::size_t length = 0; length < bytes.size(); ++length) {
        SCOPED_TRACE(length);
        SpriteTimer timer;
        EXPECT_THROW(testing::read_binary(timer, std::vector<char>(bytes.begin(), bytes.begin() + length)),
                     Exception);
    }
    std::vector<char> newer = bytes;
    newer[0] = 4;
    SpriteTimer timer;
    EXPECT_THROW(testing::read_binary(timer, newer), Exception);
}

} // namespace
} // namespace vek
