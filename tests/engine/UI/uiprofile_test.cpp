/*
 * Tests how a UI profile is saved and loaded in binary form, and what it does to a running UI.
 * Saving goes through testing::binary_form. Loading goes through testing::read_binary, and
 * uiprofile_load turns a thrown Exception into its message so table cases can compare errors as
 * strings. The tables show the form: two version bytes, then one byte per flag; version 0 carries
 * only the hardware-cursor byte. The fixture test restarts the UI under the touch control to check
 * that apply keeps the hardware cursor off there.
 */
#include "uitest.h"

#include "UI/uiprofile.h"

#include "../base/binaryform.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vek {
namespace {

std::vector<char> saved(const UIProfile& profile)
{
    // The whole byte vector is compared against the expected tables, so any extra or missing byte
    // fails.
    return testing::binary_form(profile);
}

// The error's message, or empty when the read went through.
std::string uiprofile_load(UIProfile& profile, const std::vector<char>& bytes)
{
    try {
        testing::read_binary(profile, bytes);
    } catch (const Exception& error) {
        return error.what();
    }
    return {};
}

TEST(UIProfile, WritesVersionOneWithBothFlags)
{
    struct Case {
        bool hardware, second;
        std::vector<char> bytes;
    } const cases[] = {
        {false, false, {1, 0, 0, 0}},
        {true, false, {1, 0, 1, 0}},
        {false, true, {1, 0, 0, 1}},
        {true, true, {1, 0, 1, 1}},
    };
    // Each case makes a round trip: the bytes written must match, and reading them into a fresh
    // profile must restore both flags.
    for (const Case& c : cases) {
        UIProfile profile;
        profile.m_hardware_cursor = c.hardware;
        profile.m_second_flag = c.second;
        EXPECT_EQ(saved(profile), c.bytes);
        UIProfile back;
        EXPECT_EQ(uiprofile_load(back, c.bytes), "");
        EXPECT_EQ(back.m_hardware_cursor, c.hardware);
        EXPECT_EQ(back.m_second_flag, c.second);
    }
    // A default profile writes 0 for both flags, so both flags start false.
    EXPECT_EQ(saved(UIProfile()), (std::vector<char>{1, 0, 0, 0}));
}

TEST(UIProfile, ReadsVersionsZeroAndOne)
{
    struct Case {
        const char* what;
        std::vector<char> bytes;
        const char* error;
        // The flags after the read, from both set.
        bool hardware, second;
    } const cases[] = {
        // Version 0 has no second flag: the one held stays.
        {"version 0", {0, 0, 0}, "", false, true},
        {"version 0, any non-zero byte", {0, 0, 7}, "", true, true},
        {"version 1", {1, 0, 0, 0}, "", false, false},
        {"version 2", {2, 0, 0, 0}, "unsupported version", true, true},
        {"second version byte 1", {1, 1, 0, 0}, "unsupported version", true, true},
        {"second version byte 0xFF", {0, char(0xFF), 0}, "unsupported version", true, true},
        // What was read before the end stays.
        {"no second flag", {1, 0, 0}, "unexpected end of buffer", false, true},
        {"empty", {}, "unexpected end of buffer", true, true},
    };
    for (const Case& c : cases) {
        UIProfile profile;
        // Both flags start true so each case can show which ones the read overwrote. A flag still
        // true was either read as non-zero or never reached.
        profile.m_hardware_cursor = true;
        profile.m_second_flag = true;
        const std::string error = uiprofile_load(profile, c.bytes);
        // An empty expected error means the read must succeed; otherwise the message only has to
        // contain the expected text.
        if (*c.error)
            EXPECT_NE(error.find(c.error), std::string::npos) << c.what << ": " << error;
        else
            EXPECT_EQ(error, "") << c.what;
        EXPECT_EQ(profile.m_hardware_cursor, c.hardware) << c.what;
        EXPECT_EQ(profile.m_second_flag, c.second) << c.what;
    }
}

class UIProfileApplied : public testing::UITest {};

TEST_F(UIProfileApplied, SetsTheHardwareCursorUnderTheMouseControlOnly)
{
    UIProfile profile;
    profile.m_hardware_cursor = true;
    profile.apply(ui);
    EXPECT_TRUE(ui->hardware_cursor());
    profile.m_hardware_cursor = false;
    profile.apply(ui);
    EXPECT_FALSE(ui->hardware_cursor());

    // The service is stopped before the control setting changes and is started again afterwards,
    // so the new UI runs under the touch control.
    stop();
    global_config().set("control", "touch");
    ui = init_ui_service(SkinPath("uitest.ui"), SharedPtr<Window>(window), &artist);
    profile.m_hardware_cursor = true;
    profile.apply(ui);
    EXPECT_FALSE(ui->hardware_cursor());
}

} // namespace
} // namespace vek
