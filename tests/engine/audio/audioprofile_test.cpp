/*
 * Tests of AudioProfile, a map from sound group to volume. It is read and written in a binary
 * form, built by hand here by form(): a profile version byte, a fragment version byte, a
 * little-endian u32 count, then one little-endian group and float per entry. The tests cover the
 * defaults, write order, read errors and apply() on the audio service.
 */
#include "audiorig.h"

#include "audio/audioprofile.h"

#include "../base/binaryform.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace vek {
namespace {

// Little-endian bytes of a u32 or an i32.
void put32(std::vector<char>& bytes, std::uint32_t value)
{
    // Byte i holds bits 8i to 8i+7, so 0x01020304 is written as 04 03 02 01.
    for (int i = 0; i < 4; ++i)
        bytes.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

void put_entry(std::vector<char>& bytes, int group, float volume)
{
    put32(bytes, static_cast<std::uint32_t>(group));
    std::uint32_t bits;
    // Copies the float's bit pattern unchanged, so the expected bytes match what the profile
    // writes.
    std::memcpy(&bits, &volume, 4);
    put32(bytes, bits);
}

std::vector<char> form(const std::vector<std::pair<int, float>>& entries, char version = 0, char fragment = 0)
{
    std::vector<char> bytes{version, fragment};
    put32(bytes, static_cast<std::uint32_t>(entries.size()));
    for (const auto& [group, volume] : entries)
        put_entry(bytes, group, volume);
    return bytes;
}

// The error's message, or empty when the read went through.
std::string audioprofile_load(AudioProfile& profile, const std::vector<char>& bytes)
{
    try {
        // Only vek Exception errors are turned into a message; any other exception leaves the
        // test.
        testing::read_binary(profile, bytes);
    } catch (const Exception& error) {
        return error.what();
    }
    return {};
}

using Volumes = std::map<int, float>;

TEST(AudioProfile, ANewProfileHoldsThreeGroupsAtPointSeven)
{
    const AudioProfile profile;
    EXPECT_EQ(profile.m_volumes, (Volumes{{0, 0.7f}, {1, 0.7f}, {2, 0.7f}}));
    EXPECT_EQ(testing::binary_form(profile), form({{0, 0.7f}, {1, 0.7f}, {2, 0.7f}}));
}

// The entries come out in ascending group order whatever order they were given in: -3, then 1,
// then 5.
TEST(AudioProfile, WritesInAscendingGroupOrderAndReadsBack)
{
    AudioProfile profile;
    profile.m_volumes = {{5, 0.25f}, {-3, 1.0f}, {1, 0.0f}};
    const std::vector<char> bytes = testing::binary_form(profile);
    EXPECT_EQ(bytes, form({{-3, 1.0f}, {1, 0.0f}, {5, 0.25f}}));
    AudioProfile back;
    EXPECT_EQ(audioprofile_load(back, bytes), "");
    EXPECT_EQ(back.m_volumes, profile.m_volumes);
}

// A bad version or a buffer too short to hold one leaves the defaults in place. Any read that gets
// as far as the count has already emptied the map, so a failure after that point leaves it empty.
TEST(AudioProfile, ReadingReplacesTheWholeMap)
{
    struct Case {
        const char* what;
        std::vector<char> bytes;
        const char* error; // a part of the message; empty when the read works
        Volumes after;
    };
    const Volumes defaults{{0, 0.7f}, {1, 0.7f}, {2, 0.7f}};
    std::vector<char> short_entry = form({{1, 0.5f}});
    // Dropping the last byte cuts off the tail of the only entry's float.
    short_entry.pop_back();
    std::vector<char> too_many = form({{1, 0.5f}});
    // Byte 2 is the low byte of the count, so the form claims two entries but holds only one.
    too_many[2] = 2;
    const Case cases[] = {
        {"zero entries", form({}), "", {}},
        {"one group: the defaults are gone", form({{1, 0.5f}}), "", {{1, 0.5f}}},
        {"a repeated group keeps the last", form({{2, 0.1f}, {2, 0.9f}}), "", {{2, 0.9f}}},
        {"profile version 1", form({}, 1, 0), "unsupported version", defaults},
        {"fragment version 1", form({}, 0, 1), "unsupported version", defaults},
        {"no fragment version", {0}, "unexpected end of buffer", defaults},
        {"empty", {}, "unexpected end of buffer", defaults},
        // The map is emptied before the count is read.
        {"no count", {0, 0, 1}, "unexpected end of buffer", {}},
        {"a short entry", short_entry, "unexpected end of buffer", {}},
        {"a count past the end", too_many, "unexpected end of buffer", {}},
        {"a count of 2^32 - 1", {0, 0, -1, -1, -1, -1}, "unexpected end of buffer", {}},
    };
    for (const Case& c : cases) {
        AudioProfile profile;
        const std::string error = audioprofile_load(profile, c.bytes);
        if (*c.error)
            EXPECT_NE(error.find(c.error), std::string::npos) << c.what << ": " << error;
        else
            EXPECT_EQ(error, "") << c.what;
        EXPECT_EQ(profile.m_volumes, c.after) << c.what;
    }
}

// A group missing from the profile, here 1, keeps its 1.0. An empty profile leaves every group as
// it was. With the service stopped, apply must return without failing.
TEST(AudioProfile, AppliesEveryGroupToTheService)
{
    testing::AudioRig rig;
    AudioProfile profile;
    profile.m_volumes = {{0, 0.2f}, {2, 0.4f}, {7, 0.9f}};
    profile.apply();
    EXPECT_FLOAT_EQ(rig.audio->group_volume(0), 0.2f);
    EXPECT_FLOAT_EQ(rig.audio->group_volume(1), 1.0f);
    EXPECT_FLOAT_EQ(rig.audio->group_volume(2), 0.4f);
    EXPECT_FLOAT_EQ(rig.audio->group_volume(7), 0.9f);

    // An empty profile changes nothing.
    AudioProfile empty;
    empty.m_volumes.clear();
    empty.apply();
    EXPECT_FLOAT_EQ(rig.audio->group_volume(0), 0.2f);
    EXPECT_FLOAT_EQ(rig.audio->group_volume(7), 0.9f);

    // Without the service there is nobody to tell.
    rig.stop();
    profile.apply();
}

} // namespace
} // namespace vek
