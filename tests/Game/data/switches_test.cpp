// The build-time switches: the game reads the values the build was
// configured with, and a test's replacement ends with its scope.
#include "../switchesscope.h"

#include "Game/data/switches.h"

#include <gtest/gtest.h>

namespace vek {
namespace {

// Compares the five flags only. kept_maps is passed through from build_switches in both tests, so
// it never differs.
bool same(const Switches& a, const Switches& b)
{
    return a.developer_mode == b.developer_mode && a.skip_missions == b.skip_missions &&
           a.hide_interest_marks == b.hide_interest_marks && a.talks_off == b.talks_off &&
           a.mission_statistics == b.mission_statistics;
}

TEST(Switches, TheGameReadsTheBuildsOptions)
{
    // Each build macro is compared with 0, so any nonzero configured value counts as true.
    const Switches configured{QUORVALE_DEVELOPER_MODE != 0, QUORVALE_SKIP_MISSIONS != 0,
                              QUORVALE_HIDE_INTEREST_MARKS != 0, QUORVALE_TALKS_OFF != 0,
                              QUORVALE_MISSION_STATISTICS != 0, build_switches().kept_maps};
    EXPECT_TRUE(same(build_switches(), configured));
    // With no SwitchesScope alive, the current switches equal the build's.
    EXPECT_TRUE(same(switches(), configured));
}

TEST(Switches, ATestsValuesLastAsLongAsItsScope)
{
    // Every compared flag is negated, so same() fails against the build values in each field.
    const Switches flipped{!build_switches().developer_mode, !build_switches().skip_missions,
                           !build_switches().hide_interest_marks, !build_switches().talks_off,
                           !build_switches().mission_statistics, build_switches().kept_maps};
    {
        testing::SwitchesScope outer(flipped);
        EXPECT_TRUE(same(switches(), flipped));
        {
            // A default inner scope with one flag changed. When it closes, the outer scope's
            // flipped values must come back whole.
            testing::SwitchesScope inner;
            inner.set_developer_mode(build_switches().developer_mode);
            EXPECT_EQ(switches().developer_mode, build_switches().developer_mode);
        }
        EXPECT_TRUE(same(switches(), flipped));
        // The build's own values stay what they were.
        EXPECT_FALSE(same(build_switches(), flipped));
    }
    // After the last scope ends, the current switches are the build's again.
    EXPECT_TRUE(same(switches(), build_switches()));
}

} // namespace
} // namespace vek
