/*
 * Tests the saved form of the window profile: the version byte of ProfileFragment, then the
 * version byte of the window part, then the full-screen mode byte. saved writes an object into a
 * memory buffer and returns the bytes. load reads bytes back and returns the error message, or an
 * empty string when the read works.
 */
#include "window/windowprofile.h"

#include "base/bstream.h"
#include "base/membuffer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vek {
namespace {

template <class T>
std::vector<char> saved(const T& object)
{
    MemBuffer buffer(Buffer::CREATE | Buffer::WRITE);
    BStream stream(&buffer);
    object.write(stream);
    // Only the first size() bytes, those written, are copied out.
    return std::vector<char>(buffer.data(), buffer.data() + buffer.size());
}

// The error's message, or empty when the read went through.
template <class T>
std::string load(T& object, const std::vector<char>& bytes)
{
    MemBuffer buffer(Buffer::READ, bytes.data(), static_cast<int>(bytes.size()));
    BStream stream(&buffer);
    try {
        object.read(stream);
    } catch (const Exception& error) {
        return error.what();
    }
    return {};
}

TEST(WindowProfile, IsThreeBytesStartingFullScreen)
{
    WindowProfile profile;
    // The default profile is full screen, so its last byte is 1.
    EXPECT_EQ(saved(profile), (std::vector<char>{0, 0, 1}));
    profile.m_fullscreen = 0;
    EXPECT_EQ(saved(profile), (std::vector<char>{0, 0, 0}));
    EXPECT_EQ(saved(ProfileFragment()), (std::vector<char>{0}));
}

TEST(WindowProfile, ReadsOnlyVersionZeroOfBothParts)
{
    struct Case {
        const char* what;
        std::vector<char> bytes;
        const char* error;  // a part of the message; null when the read works
        int fullscreen;
    };
    // A failed read leaves m_fullscreen at its default of 1, as the version and truncated cases
    // show.
    const Case cases[] = {
        {"windowed", {0, 0, 0}, nullptr, 0},
        {"full screen", {0, 0, 1}, nullptr, 1},
        {"fragment version 1", {1, 0, 0}, "unsupported version", 1},
        {"window version 1", {0, 1, 0}, "unsupported version", 1},
        {"no mode", {0, 0}, "unexpected end of buffer", 1},
        {"no window part", {0}, "unexpected end of buffer", 1},
        {"empty", {}, "unexpected end of buffer", 1},
    };
    for (const Case& c : cases) {
        WindowProfile profile;
        const std::string error = load(profile, c.bytes);
        if (c.error)
            EXPECT_NE(error.find(c.error), std::string::npos) << c.what << ": " << error;
        else
            EXPECT_EQ(error, "") << c.what;
        EXPECT_EQ(profile.m_fullscreen, c.fullscreen) << c.what;
    }
}

TEST(WindowProfile, ProfileFragmentAcceptsOnlyVersionZero)
{
    ProfileFragment fragment;
    EXPECT_EQ(load(fragment, {0}), "");
    // Any version other than 0 is refused, 2 as well as 1.
    EXPECT_NE(load(fragment, {2}).find("unsupported version"), std::string::npos);
    EXPECT_NE(load(fragment, {}).find("unexpected end of buffer"), std::string::npos);
}

} // namespace
} // namespace vek
