// The current host: who stands in while, and the talk block's pairing.
#include "../testhost.h"

#include "Game/data/gamehost.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

namespace vek {
namespace {

using testing::TestHost;

TEST(GameHost, TheLastMadeHostStandsInUntilItGoes)
{
    EXPECT_EQ(GameHost::current(), nullptr);
    auto first = std::make_unique<TestHost>();
    EXPECT_EQ(GameHost::current(), first.get());
    {
        TestHost second;
        EXPECT_EQ(GameHost::current(), &second);
    }
    // The one that went was current: none is left, never a stale one.
    EXPECT_EQ(GameHost::current(), nullptr);
    first.reset();
    EXPECT_EQ(GameHost::current(), nullptr);
    // Without a host a talk block has nothing to block.
    const TalkBlock quiet;
}

TEST(GameHost, ATalkBlockHoldsTheTalksForItsScopeEvenWhenAThrowPasses)
{
    TestHost host;
    try {
        const TalkBlock quiet;
        EXPECT_EQ(host.show_talk(StrCache("hello"), false), StrCache());
        throw std::runtime_error("out");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(host.blocked, 0);
    EXPECT_EQ(host.show_talk(StrCache("hello"), false), StrCache("hello"));
}

} // namespace
} // namespace vek
