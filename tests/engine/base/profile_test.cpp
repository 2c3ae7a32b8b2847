/*
 * Tests ProfileBase's binary form and the tracking of the current profile in StaticProfile
 * families. A saved profile is a version byte 0, then the name length as four little-endian bytes,
 * then the name's bytes. Loading restores any name, including an empty one or one with NUL bytes.
 * Corrupt data throws errors::Structure and leaves the name as it was. Shell and Game form a
 * two-level family. Activating a profile makes it current at its own level and at every level
 * above it, and destroying the current profile clears it. ProfileBase::select calls the `selected`
 * listeners before it activates the profile.
 */
#include "base/profile.h"

#include "base/signal.h"
#include "binaryform.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace vek {
namespace profile_test {

// Produces the bytes through the shared testing helper, so these tests check the exact layout
// rather than only a round trip.
std::vector<char> saved(const ProfileBase& profile)
{
    return testing::binary_form(profile);
}

void load(ProfileBase& profile, const std::vector<char>& bytes)
{
    testing::read_binary(profile, bytes);
}

TEST(ProfileBase, IsVersionZeroThenTheName)
{
    // The first byte is version 0, then 6, 0, 0, 0 is the length 6 in little-endian order, then
    // the six letters with no terminator.
    const std::vector<char> player = {0, 6, 0, 0, 0, 'P', 'l', 'a', 'y', 'e', 'r'};
    EXPECT_EQ(saved(ProfileBase("Player")), player);

    // The explicit length of 29 keeps the leading NUL, where a C-string constructor would stop.
    const std::string odd("\0\xff\"\\ and a long name after it", 29);
    for (const std::string& name : {std::string("Player"), std::string(), odd}) {
        // Each profile starts as "before", so the check proves that the load replaced the name,
        // even with an empty one.
        ProfileBase back("before");
        load(back, saved(ProfileBase(name)));
        EXPECT_EQ(back.name(), name);
    }
}

TEST(ProfileBase, CorruptDataFailsAndKeepsTheName)
{
    struct Case {
        const char* name;
        std::vector<char> bytes;
        const char* message;
    };
    // The last case claims a length of 0xFFFFFFFF with one byte after it, and it must still fail
    // as a short buffer.
    const Case cases[] = {
        {"nothing", {}, "\"unexpected end of buffer\""},
        {"version 1", {1, 6, 0, 0, 0, 'P', 'l', 'a', 'y', 'e', 'r'}, "\"unsupported version\""},
        {"version 255", {'\xff', 0, 0, 0, 0}, "\"unsupported version\""},
        {"length cut short", {0, 6, 0}, "\"unexpected end of buffer\""},
        {"name cut short", {0, 6, 0, 0, 0, 'P', 'l'}, "\"unexpected end of buffer\""},
        {"length of four gigabytes", {0, '\xff', '\xff', '\xff', '\xff', 'P'}, "\"unexpected end of buffer\""},
    };
    for (const Case& c : cases) {
        // A fresh profile named "Keep" for each case lets the check after the catch show that a
        // failed load changed nothing.
        ProfileBase profile("Keep");
        try {
            load(profile, c.bytes);
            ADD_FAILURE() << c.name << ": nothing thrown";
        } catch (const errors::Structure& e) {
            // The message appears in quotes inside what(), so the check looks for it as a
            // substring.
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << c.name << ": " << e.what();
        }
        EXPECT_EQ(profile.name(), "Keep") << c.name;
    }
}

// A profile family as the shell and the game build it: the game's profile
// is also the current shell profile once activated.
struct Shell : StaticProfile<Shell, ProfileBase> {
    using StaticProfile::StaticProfile;
    // Counts each call, then defers to the base so that the current pointer is still updated.
    void activate() override
    {
        ++activations;
        StaticProfile::activate();
    }
    int activations = 0;
};
// Game's second template argument is Shell, so a Game is also a Shell and can be current at both
// levels.
struct Game : StaticProfile<Game, Shell> {
    using StaticProfile::StaticProfile;
};

class Current : public ::testing::Test {
protected:
    // The current profiles are static state that every test shares, so each test must leave both
    // levels empty.
    void TearDown() override
    {
        EXPECT_EQ(Shell::current(), nullptr);
        EXPECT_EQ(Game::current(), nullptr);
    }
};

TEST_F(Current, FollowsTheLastActivatedAndClearsWhenItGoes)
{
    EXPECT_EQ(Shell::current(), nullptr);
    auto a = std::make_unique<Shell>("a");
    auto b = std::make_unique<Shell>("b");
    a->activate();
    EXPECT_EQ(Shell::current(), a.get());
    b->activate();
    EXPECT_EQ(Shell::current(), b.get());
    EXPECT_EQ(a->name(), "a");

    // A copy of the current one is not current.
    auto copy = std::make_unique<Shell>(*b);
    EXPECT_EQ(copy->name(), "b");
    // Destroying a copy that was never activated must not clear the current profile.
    copy.reset();
    EXPECT_EQ(Shell::current(), b.get());

    // Destroying a profile that is not current leaves the current one in place.
    a.reset();
    EXPECT_EQ(Shell::current(), b.get());
    b.reset();
    EXPECT_EQ(Shell::current(), nullptr);
}

TEST_F(Current, ADerivedProfileIsCurrentAtEveryLevel)
{
    Shell shell("shell");
    auto game = std::make_unique<Game>("game");
    shell.activate();
    game->activate();
    // Only Game's own activation counts here; shell's activation is counted on shell.
    EXPECT_EQ(game->activations, 1);
    EXPECT_EQ(Game::current(), game.get());
    EXPECT_EQ(Shell::current(), game.get());

    // Reactivating shell moves Shell::current only; Game::current still names game.
    shell.activate();
    EXPECT_EQ(Shell::current(), &shell);
    EXPECT_EQ(Game::current(), game.get());
    game->activate();
    // game is current at both levels again, so destroying it clears both.
    game.reset();
    EXPECT_EQ(Game::current(), nullptr);
    EXPECT_EQ(Shell::current(), nullptr);
}

TEST_F(Current, SelectTellsTheListenersFirstThenActivates)
{
    Shell shell("s");
    std::vector<std::string> heard;
    // The address of `owner` keys the connection, so disconnect can remove exactly this listener.
    const int owner = 0;
    ProfileBase::selected().connect(
        [&](ProfileBase* profile) {
            heard.push_back(profile ? profile->name() : "(none)");
            // Not active yet while the listeners run.
            EXPECT_EQ(Shell::current(), nullptr);
        },
        &owner);
    ProfileBase::select(&shell);
    // Disconnected before the next select, because this listener expects no profile to be current
    // yet.
    ProfileBase::selected().disconnect(&owner);
    EXPECT_EQ(heard, std::vector<std::string>{"s"});
    EXPECT_EQ(Shell::current(), &shell);
    EXPECT_EQ(shell.activations, 1);

    // Without a profile the listeners still hear of it.
    ProfileBase::selected().connect([&](ProfileBase*) { heard.push_back("(none)"); }, &owner);
    // A null selection reaches the listeners but leaves shell current, as the check after it
    // shows.
    ProfileBase::select(nullptr);
    ProfileBase::selected().disconnect(&owner);
    EXPECT_EQ(heard.size(), 2u);
    EXPECT_EQ(Shell::current(), &shell);
}

} // namespace profile_test
} // namespace vek
