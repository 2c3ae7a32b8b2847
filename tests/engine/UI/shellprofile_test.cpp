// The engine's part of the player profile: its binary form with the
// fragments in order, the versions it takes, and what activating it does
// to the audio service, the shell's window and the UI.
#include "shelltest.h"

#include "UI/shell.h"
#include "UI/shellprofile.h"

#include "../base/binaryform.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vek {
namespace {

// Copies the string's bytes as they are, embedded zeros included, so the byte constants below can
// be fed to the reader and compared with the writer's output.
std::vector<char> bytes_of(const std::string& text)
{
    return std::vector<char>(text.begin(), text.end());
}

// The error's message, or empty when the read went through.
std::string shellprofile_load(ShellProfile& profile, const std::vector<char>& bytes)
{
    try {
        // Any Exception the read throws is turned into its message; other exception types are not
        // caught here and reach the test.
        testing::read_binary(profile, bytes);
    } catch (const Exception& error) {
        return error.what();
    }
    return {};
}

// Four bytes written for each volume value; k_new_profile repeats them once for each of its three
// audio entries.
const std::string k_point_seven("\x33\x33\x33\x3f", 4);

// A new profile named "Ann".
const std::string k_new_profile = std::string("\0\0\3\0\0\0Ann", 9) +
                                  // audio: versions, count 3, (0, 1, 2) at 0.7
                                  std::string("\0\0\3\0\0\0", 6) + std::string("\0\0\0\0", 4) + k_point_seven +
                                  std::string("\1\0\0\0", 4) + k_point_seven + std::string("\2\0\0\0", 4) +
                                  k_point_seven +
                                  // window: versions, full screen
                                  std::string("\0\0\1", 3) +
                                  // UI: version 1, fragment version, two flags
                                  std::string("\1\0\0\0", 4);

TEST(ShellProfile, ANewProfileWritesItsPartsInOrder)
{
    ShellProfile profile;
    profile.set_name("Ann");
    // The whole written form must match the constant byte for byte, so a change to any part's
    // layout or order fails here.
    EXPECT_EQ(testing::binary_form(profile), bytes_of(k_new_profile));
}

TEST(ShellProfile, ReadsBackWhatItWrote)
{
    ShellProfile profile;
    profile.set_name("Bob");
    profile.m_audio.m_volumes = {{1, 0.25f}, {3, 1.0f}};
    profile.m_window.m_fullscreen = 0;
    profile.m_ui.m_hardware_cursor = true;
    ShellProfile back;
    EXPECT_EQ(shellprofile_load(back, testing::binary_form(profile)), "");
    EXPECT_EQ(back.name(), "Bob");
    EXPECT_EQ(back.m_audio.m_volumes, profile.m_audio.m_volumes);
    EXPECT_EQ(back.m_window.m_fullscreen, 0);
    EXPECT_TRUE(back.m_ui.m_hardware_cursor);
    // Writing the read profile again must give the same bytes.
    EXPECT_EQ(testing::binary_form(back), testing::binary_form(profile));

    // Zero audio entries read as none.
    profile.m_audio.m_volumes.clear();
    EXPECT_EQ(shellprofile_load(back, testing::binary_form(profile)), "");
    EXPECT_TRUE(back.m_audio.m_volumes.empty());
}

TEST(ShellProfile, TakesOnlyVersionZeroAndWholeData)
{
    struct Case {
        const char* what;
        std::string bytes;
        const char* error;
    };
    std::string profile_version = k_new_profile;
    // Byte 0 is the profile's own version, byte 1 the name part's version.
    profile_version[0] = 1;
    std::string base_version = k_new_profile;
    base_version[1] = 1;
    std::string audio_version = k_new_profile;
    // Byte 9 is the first byte after the 9-byte name part (two version bytes, a 4-byte length of
    // 3, then "Ann"), so it is the audio part's version.
    audio_version[9] = 1;
    const Case cases[] = {
        {"as written", k_new_profile, ""},
        {"profile version 1", profile_version, "unsupported version"},
        {"name part version 1", base_version, "unsupported version"},
        {"audio version 1", audio_version, "unsupported version"},
        {"no UI part", k_new_profile.substr(0, k_new_profile.size() - 4), "unexpected end of buffer"},
        {"a short name", k_new_profile.substr(0, 7), "unexpected end of buffer"},
        {"empty", "", "unexpected end of buffer"},
    };
    for (const Case& c : cases) {
        ShellProfile profile;
        const std::string error = shellprofile_load(profile, bytes_of(c.bytes));
        // A non-empty expected error only has to appear somewhere in the message; an empty one
        // requires the read to succeed.
        if (*c.error)
            EXPECT_NE(error.find(c.error), std::string::npos) << c.what << ": " << error;
        else
            EXPECT_EQ(error, "") << c.what;
    }
}

class ShellProfileActivation : public testing::ShellFixture {
protected:
    ShellProfileActivation()
    {
        add("shelltest { shell { title_music \"music/title.wav\"\n"
            "  frame_manager : frame_manager { } black_frame : frame { } intro_frame : intro_frame { } } }");
    }
};

TEST_F(ShellProfileActivation, BecomesCurrentAndAppliesItsParts)
{
    ShellProfile profile;
    profile.m_audio.m_volumes = {{0, 0.1f}, {2, 0.3f}};
    profile.m_window.m_fullscreen = 1;
    // Without a shell only the volumes take effect.
    profile.activate();
    EXPECT_EQ(ShellProfile::current(), &profile);
    EXPECT_FLOAT_EQ(audio->group_volume(0), 0.1f);
    EXPECT_FLOAT_EQ(audio->group_volume(2), 0.3f);
    EXPECT_FALSE(window->is_fullscreen());

    // The fixture's window and UI are handed to the shell; the fixture's destructor shuts the
    // shell down.
    Shell* shell = init_shell_service(SkinPath("shelltest.shell"), SharedPtr<Window>(window), SharedPtr<UI>(ui));
    ASSERT_TRUE(shell);
    // Past the flow's step, which quits the loop.
    pump();
    Mainframe::instance()->cancel_quit();
    ShellProfile other;
    other.m_audio.m_volumes = {{0, 0.6f}};
    other.activate();
    EXPECT_EQ(ShellProfile::current(), &other);
    EXPECT_FLOAT_EQ(audio->group_volume(0), 0.6f);
    // other keeps its default window setting, which the new-profile bytes show as full screen, and
    // with a shell it now reaches the window.
    EXPECT_TRUE(window->is_fullscreen());

    // Toggling full screen reaches the current profile.
    window->command(command_toggle_fullscreen);
    pump();
    EXPECT_FALSE(window->is_fullscreen());
    EXPECT_EQ(other.m_window.m_fullscreen, 0);
    // The toggle writes only into the current profile; the earlier one keeps its value.
    EXPECT_EQ(profile.m_window.m_fullscreen, 1);
}

TEST_F(ShellProfileActivation, DestroyingTheCurrentProfileClearsIt)
{
    {
        ShellProfile profile;
        profile.activate();
        EXPECT_EQ(ShellProfile::current(), &profile);
    }
    // Once the profile is destroyed, current() reads null instead of pointing at it.
    EXPECT_EQ(ShellProfile::current(), nullptr);
}

} // namespace
} // namespace vek
