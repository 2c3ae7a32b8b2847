/*
 * Tests the platform layer. It covers a manual clock with wait flags, UTF-8 and wide-string
 * conversion, choosing languages from locale variables, starting programs without a shell, the
 * message box hook and text wrapping, display modes, the clipboard, counted SDL subsystem holders,
 * execution contexts, and small queries. Tests that touch video first call use_dummy_video, so SDL
 * never opens a real window. A ManualClock replaces the time source while it is alive, and nested
 * clocks restore the outer one on exit. The SDL shutdown test also checks that the display and
 * clipboard queries start video again on their own.
 */
#include "base/platform.h"
#include "base/platform_sdl.h"

#include "tempdir.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace vek {
namespace {

using api::LanguageID;

// Never a real window or box, even when the program is run by hand.
void use_dummy_video()
{
    // The overwrite flag 1 makes this replace any driver already set in the environment; SDL reads
    // this variable when video starts.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
}

TEST(PlatformClock, WaitUnderManualClockAdvancesTimeAndClearsTheFlag)
{
    api::ManualClock clock(1000);
    EXPECT_EQ(api::time_ms(), 1000u);

    // Under the manual clock a wait does not sleep; it moves time forward by exactly the wait:
    // 1000 + 5 = 1005, then + 7 = 1012. A null flag is accepted.
    int flag = 0;
    api::wait_ms(5, &flag);
    EXPECT_EQ(api::time_ms(), 1005u);
    EXPECT_EQ(flag, 0);

    api::wait_ms(7, nullptr);
    EXPECT_EQ(api::time_ms(), 1012u);
}

TEST(PlatformClock, WaitOfZeroOrLessReturnsAtOnceAndLeavesTheFlag)
{
    api::ManualClock clock(50);
    // For 0 and -3 the clock stays at 50, and the flag keeps its old value whether that was 0 or
    // 1.
    for (int ms : {0, -3}) {
        for (int flag_before : {0, 1}) {
            int flag = flag_before;
            api::wait_ms(ms, &flag);
            EXPECT_EQ(flag, flag_before) << ms;
            EXPECT_EQ(api::time_ms(), 50u) << ms;
        }
    }
}

TEST(PlatformClock, ManualClocksNestAndRestoreTheOuterOne)
{
    api::ManualClock outer(10);
    {
        api::ManualClock inner(500);
        EXPECT_EQ(api::time_ms(), 500u);
        // Only the innermost clock moves (500 to 505); when it goes out of scope, the time reads
        // the outer clock's 10 again.
        inner.advance(5);
        EXPECT_EQ(api::time_ms(), 505u);
    }
    EXPECT_EQ(api::time_ms(), 10u);
}

TEST(PlatformClock, WakeClearsOnlyASetFlag)
{
    int flag = 1;
    // is_waiting is true only for a non-null flag that is set. wake turns 1 into 0, and waking
    // again, or waking null, leaves things as they are.
    EXPECT_TRUE(api::is_waiting(&flag));
    api::wake(&flag);
    EXPECT_EQ(flag, 0);
    EXPECT_FALSE(api::is_waiting(&flag));
    api::wake(&flag);
    EXPECT_EQ(flag, 0);
    api::wake(nullptr);
    EXPECT_FALSE(api::is_waiting(nullptr));
}

struct Utf8Case {
    const char* name;
    std::string utf8;
    std::wstring wide;
};

TEST(PlatformText, Utf8DecodesAndMalformedInputBecomesReplacementCharacters)
{
    const std::vector<Utf8Case> cases = {
        {"empty", "", L""},
        {"ascii", "abc", L"abc"},
        {"two bytes", "\xC3\xA9", L"\u00E9"},
        {"three bytes", "\xE2\x82\xAC", L"\u20AC"},
        {"four bytes", "\xF0\x9D\x84\x9E", L"\U0001D11E"},
        {"truncated at the end", "a\xE2\x82", L"a\uFFFD"},
        {"lead byte alone", "\xC3", L"\uFFFD"},
        {"lead byte before ascii", "\xC3" "A", L"\uFFFDA"},
        {"stray continuation", "\x80z", L"\uFFFDz"},
        {"invalid byte", "\xFF", L"\uFFFD"},
        {"overlong", "\xC0\xAF", L"\uFFFD"},
        {"encoded surrogate", "\xED\xA0\x80", L"\uFFFD"},
    };
    for (const Utf8Case& c : cases) {
        // Starting from "old" shows the output is replaced, not appended to.
        std::wstring wide = L"old";
        // Each malformed sequence becomes one U+FFFD. A cut-off sequence counts as one, and a lead
        // byte does not swallow the ASCII byte after it. The overlong C0 AF and the surrogate
        // encoding ED A0 80 are refused.
        api::utf8_to_wide(c.utf8, wide);
        EXPECT_EQ(wide, c.wide) << c.name;
    }
}

TEST(PlatformText, WideEncodesAndRoundTrips)
{
    const std::wstring text = L"a\u00E9\u20AC\U0001D11E";
    std::string utf8 = "old";
    api::wide_to_utf8(text, utf8);
    EXPECT_EQ(utf8, "a\xC3\xA9\xE2\x82\xAC\xF0\x9D\x84\x9E");
    std::wstring back;
    api::utf8_to_wide(utf8, back);
    EXPECT_EQ(back, text);

    // Values that are no code points are written as the replacement character.
    std::wstring invalid;
    // 0xD800 is a lone surrogate and 0x110000 lies past U+10FFFF; each becomes EF BF BD, the UTF-8
    // for U+FFFD.
    invalid.push_back(static_cast<wchar_t>(0xD800));
    invalid.push_back(static_cast<wchar_t>(0x110000));
    api::wide_to_utf8(invalid, utf8);
    EXPECT_EQ(utf8, "\xEF\xBF\xBD\xEF\xBF\xBD");
}

struct LanguageCase {
    const char* name;
    std::map<std::string, std::string> environment;
    std::vector<LanguageID> expected;
};

// Languages come from LANGUAGE (a colon-separated list), then LC_ALL, LC_MESSAGES and LANG, in
// that order. Region, script and encoding suffixes are ignored, repeats keep their first place,
// and empty entries, C, POSIX and unknown languages are skipped. Only when nothing known is found
// is the result neutral.
TEST(PlatformLanguages, ReadFromTheLocaleSettingsInOrder)
{
    const std::vector<LanguageCase> cases = {
        {"nothing set", {}, {LanguageID::neutral}},
        {"lang alone", {{"LANG", "en_US.UTF-8"}}, {LanguageID::eng}},
        {"list with a repeat", {{"LANGUAGE", "fr_CA:en:fr"}}, {LanguageID::fre, LanguageID::eng}},
        {"only unknown languages", {{"LANGUAGE", "el:he"}}, {LanguageID::neutral}},
        {"all four in order",
         {{"LANGUAGE", "de:fr"}, {"LC_ALL", "ja_JP"}, {"LC_MESSAGES", "ru_RU"}, {"LANG", "en_US"}},
         {LanguageID::ger, LanguageID::fre, LanguageID::jap, LanguageID::rus, LanguageID::eng}},
        {"C and POSIX name nothing", {{"LC_ALL", "C"}, {"LANG", "POSIX"}}, {LanguageID::neutral}},
        {"C.UTF-8 names nothing", {{"LANG", "C.UTF-8"}}, {LanguageID::neutral}},
        {"empty entries are skipped", {{"LANGUAGE", "::pt_BR:"}, {"LANG", ""}}, {LanguageID::por}},
        {"script suffix", {{"LANGUAGE", "zh-Hans"}}, {LanguageID::chi}},
        {"same language in two settings", {{"LANGUAGE", "en"}, {"LANG", "en_GB.UTF-8"}},
         {LanguageID::eng}},
        {"unknown then known", {{"LC_MESSAGES", "el_GR"}, {"LANG", "ko_KR"}}, {LanguageID::kor}},
    };
    for (const LanguageCase& c : cases) {
        // Stands in for getenv: an unset name gives nullptr.
        auto lookup = [&c](const char* name) -> const char* {
            auto found = c.environment.find(name);
            return found == c.environment.end() ? nullptr : found->second.c_str();
        };
        EXPECT_EQ(api::preferred_languages(lookup), c.expected) << c.name;
    }
}

TEST(PlatformCommand, RunsTheProgramWithLiteralArgumentsAndNoShell)
{
    testing::TempDir dir;
    const std::string odd_name = dir / "a;b $(echo c) *";
    // The name is passed as a single argument, so the file is created with ';', '$(...)' and '*'
    // in its name, and no shell makes separate "b" or "c" files.
    api::run_command({"touch", odd_name});
    EXPECT_TRUE(std::filesystem::exists(odd_name));
    EXPECT_FALSE(std::filesystem::exists(dir / "b"));
    EXPECT_FALSE(std::filesystem::exists(dir / "c"));

    // A program that cannot be started, or no program at all, is not reported.
    api::run_command({dir / "missing-program"});
    api::run_command({});
}

TEST(PlatformMessageBox, TheHookTakesTheTextInsteadOfABox)
{
    std::vector<std::string> shown;
    // set_message_box_hook returns the hook it replaces; putting the old one back hands out ours,
    // which must be non-empty.
    api::MessageBoxHook previous =
        api::set_message_box_hook([&shown](const std::string& text) { shown.push_back(text); });
    api::message_box("Application error: x");
    api::MessageBoxHook mine = api::set_message_box_hook(previous);
    EXPECT_EQ(shown, std::vector<std::string>{"Application error: x"});
    EXPECT_TRUE(static_cast<bool>(mine));
}

TEST(PlatformMessageBox, TheTextIsWrappedToTheColumnsGiven)
{
    struct Case {
        const char* what;
        std::string text;
        std::size_t columns;
        std::string wrapped;
    };
    // Text breaks at the last space that still fits, and that space is consumed: "aaa bbb" is 7
    // columns, and adding " ccc" would make 11 > 9. A path breaks after a '/', so "/home/ada/"
    // (10) plus "games/" would be 16 > 12. Without any break chance the line is cut at the width.
    // Width is counted in UTF-8 characters and a character is never split; existing line breaks
    // stay and a CR is not counted. A width of 0 means no wrapping.
    const Case cases[] = {
        {"short enough", "Application error: x", 20, "Application error: x"},
        {"at the last space", "aaa bbb ccc ddd", 9, "aaa bbb\nccc ddd"},
        {"a space where the line is full", "aaa bbb ccc", 7, "aaa bbb\nccc"},
        {"its own breaks kept, a CR not counted", "aaaa bbbb\r\ncc dd ee", 9, "aaaa bbbb\r\ncc dd ee"},
        {"a path after its last '/'", "/home/ada/games/maps/m7.map", 12, "/home/ada/\ngames/maps/\nm7.map"},
        {"a path after a space", "error: /home/ada/games/maps/m7.map", 16,
         "error:\n/home/ada/games/\nmaps/m7.map"},
        {"no break chance", "abcdefghij", 4, "abcd\nefgh\nij"},
        {"letters, not bytes", "\xc3\xa9\xc3\xa9\xc3\xa9 \xc3\xa9\xc3\xa9", 5, "\xc3\xa9\xc3\xa9\xc3\xa9\n\xc3\xa9\xc3\xa9"},
        {"a letter is not split", "\xe2\x82\xac\xe2\x82\xac\xe2\x82\xac", 2, "\xe2\x82\xac\xe2\x82\xac\n\xe2\x82\xac"},
        {"no columns", "abc def", 0, "abc def"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(api::wrap_text(c.text, c.columns), c.wrapped) << c.what;

    // A long message: no line over the width, nothing lost but the spaces
    // that became breaks.
    const std::string message =
        "Application error: structure error map cell count is not the grid's in buffer "
        "/home/ada/.local/share/quorvale/resources/files_mac/maps/m7.map at position 29\r\n"
        "Please contact support.";
    // Every line, not counting a trailing CR, must fit in 30 columns. With all spaces and newlines
    // removed, the wrapped and original texts must be equal, so only spaces turned into breaks.
    const std::string wrapped = api::wrap_text(message, 30);
    std::string line;
    std::istringstream lines(wrapped);
    while (std::getline(lines, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        EXPECT_LE(line.size(), 30u) << line;
    }
    std::string joined = wrapped;
    std::string flat = message;
    for (std::string* text : {&joined, &flat})
        text->erase(std::remove_if(text->begin(), text->end(), [](char c) { return c == ' ' || c == '\n'; }),
                    text->end());
    EXPECT_EQ(joined, flat);
}

TEST(PlatformDisplay, ModesComeFromTheMainDisplay)
{
    use_dummy_video();
    std::vector<api::DisplayMode> modes(3);
    api::display_modes(modes);
    ASSERT_FALSE(modes.empty());
    for (const api::DisplayMode& mode : modes) {
        EXPECT_GT(mode.width, 0);
        EXPECT_GT(mode.height, 0);
        EXPECT_GT(mode.bits_per_pixel, 0);
        EXPECT_EQ(mode.bits_per_pixel % 8, 0);
        // A refresh rate of 0 is allowed; the width, height and pixel depth must be positive, and
        // the depth must be a whole number of bytes.
        EXPECT_GE(mode.refresh_rate, 0);
    }

    api::DisplayMode current;
    api::current_display_mode(current);
    EXPECT_GT(current.width, 0);
    EXPECT_GT(current.height, 0);
    EXPECT_GT(current.bits_per_pixel, 0);
}

struct ClipboardCase {
    const char* name;
    std::string text;
    std::string expected;
};

TEST(PlatformClipboard, TextReadBackIsCutAt254BytesOnACharacterBoundary)
{
    use_dummy_video();
    const std::string a253(253, 'a');
    // The text read back stops at 254 bytes, moved back to the start of any character the cut
    // would split. 253 a's plus é would end at byte 255, so é is dropped. 252 a's plus é ends
    // exactly at 254, so it stays. A 4-byte character after 252 would end at 256, so it is
    // dropped.
    const std::vector<ClipboardCase> cases = {
        {"short", "hello \xC3\xA9", "hello \xC3\xA9"},
        {"empty", "", ""},
        {"300 ascii bytes", std::string(300, 'x'), std::string(254, 'x')},
        {"exactly 254", std::string(254, 'y'), std::string(254, 'y')},
        {"two-byte character across the cut", a253 + "\xC3\xA9" + "z", a253},
        {"two-byte character ending at the cut", std::string(252, 'a') + "\xC3\xA9" + "z",
         std::string(252, 'a') + "\xC3\xA9"},
        {"four-byte character across the cut", std::string(252, 'a') + "\xF0\x9D\x84\x9E",
         std::string(252, 'a')},
    };
    for (const ClipboardCase& c : cases) {
        api::set_clipboard_text(c.text);
        EXPECT_EQ(api::clipboard_text(), c.expected) << c.name;
    }
}

TEST(PlatformSdl, APartRunsWhileAnyUseHoldsIt)
{
    // Audio: nothing else in this program starts it.
    const auto running = [] { return SDL_WasInit(SDL_INIT_AUDIO) != 0; };
    // Two uses hold audio at once; it stays up until the last one stops. A use still holding audio
    // at the end of its scope releases it too.
    api::SdlUse a;
    api::SdlUse b;
    ASSERT_TRUE(a.start(api::sdl_audio));
    ASSERT_TRUE(b.start(api::sdl_audio));
    a.stop();
    EXPECT_TRUE(running());
    b.stop();
    EXPECT_FALSE(running());
    {
        api::SdlUse ending;
        ASSERT_TRUE(ending.start(api::sdl_audio));
        EXPECT_TRUE(ending.held());
    }
    EXPECT_FALSE(running());
}

TEST(PlatformSdl, StoppingSdlLetsEveryHolderGoFirstAndItStartsAgain)
{
    use_dummy_video();
    std::vector<api::DisplayMode> modes;
    api::display_modes(modes);
    ASSERT_FALSE(modes.empty());
    std::vector<std::string> seen;
    api::SdlUse audio;
    // quit_sdl first runs each holder's let-go callback while its subsystem is still up, then
    // shuts every subsystem down and marks the holder as no longer held.
    ASSERT_TRUE(audio.start(api::sdl_audio, [&] {
        seen.push_back(SDL_WasInit(SDL_INIT_AUDIO) != 0 ? "let go while audio runs" : "let go too late");
    }));
    api::quit_sdl();
    EXPECT_EQ(seen, std::vector<std::string>{"let go while audio runs"});
    EXPECT_FALSE(audio.held());
    EXPECT_EQ(SDL_WasInit(SDL_INIT_EVERYTHING), 0u);
    // Let go already: its own stop changes nothing.
    audio.stop();
    EXPECT_EQ(seen.size(), 1u);

    // The queries bring video up again.
    api::display_modes(modes);
    EXPECT_FALSE(modes.empty());
    api::DisplayMode current;
    api::current_display_mode(current);
    EXPECT_GT(current.width, 0);
    api::set_clipboard_text("again");
    EXPECT_EQ(api::clipboard_text(), "again");
    api::quit_sdl();
}

struct ContextTrace {
    api::ContextId creator = 0;
    std::vector<std::string> steps;
    int argument_seen = 0;
};

struct ContextArgument {
    ContextTrace* trace;
    int value;
};

// Records the argument, then switches back to the creator. When switched to again, it records
// "resumed" and returns, which hands control to the creator.
void context_entry(void* raw)
{
    auto* argument = static_cast<ContextArgument*>(raw);
    ContextTrace& trace = *argument->trace;
    trace.argument_seen = argument->value;
    trace.steps.push_back("entered");
    EXPECT_TRUE(api::switch_context(trace.creator));
    trace.steps.push_back("resumed");
}

TEST(PlatformContexts, AContextRunsItsEntryAndReturnsToItsCreator)
{
    ContextTrace trace;
    trace.creator = api::current_context();
    ASSERT_NE(trace.creator, 0u);

    ContextArgument argument{&trace, 42};
    // Creating the context does not run its entry; the first switch runs it until it switches
    // back.
    const api::ContextId id = api::create_context(&context_entry, 256 * 1024, &argument);
    ASSERT_NE(id, 0u);
    EXPECT_EQ(api::current_context(), trace.creator);

    EXPECT_TRUE(api::switch_context(id));
    EXPECT_EQ(trace.steps, std::vector<std::string>{"entered"});
    EXPECT_EQ(trace.argument_seen, 42);
    EXPECT_EQ(api::current_context(), trace.creator);

    // The entry returns: control comes back to the creator, the current id with it.
    EXPECT_TRUE(api::switch_context(id));
    EXPECT_EQ(trace.steps, (std::vector<std::string>{"entered", "resumed"}));
    EXPECT_EQ(api::current_context(), trace.creator);
    api::destroy_context(id);

    // Once destroyed, the id can no longer be switched to.
    EXPECT_FALSE(api::switch_context(id));
}

TEST(PlatformContexts, AStackTooSmallToRunOnIsRefused)
{
    // A coroutine's default stack size is 0: creating its context must fail
    // cleanly, not write below the buffer.
    const api::ContextId creator = api::current_context();
    ContextTrace trace;
    ContextArgument argument{&trace, 1};
    // 0, 64 and 4096 bytes are all refused with id 0; the current context is unchanged and the
    // entry never runs.
    for (std::size_t size : {std::size_t(0), std::size_t(64), std::size_t(4096)}) {
        EXPECT_EQ(api::create_context(&context_entry, size, &argument), 0u) << size;
        EXPECT_EQ(api::current_context(), creator) << size;
    }
    EXPECT_TRUE(trace.steps.empty());
}

TEST(PlatformQueries, SmallQueries)
{
    EXPECT_EQ(api::platform(), api::PlatformID::mac);
    EXPECT_GT(api::page_size(), 0);

    // The standard textual UUID form is 36 characters with its first hyphen at index 8, and two
    // calls must differ.
    const std::string a = api::make_uuid();
    const std::string b = api::make_uuid();
    EXPECT_EQ(a.size(), 36u);
    EXPECT_EQ(a[8], '-');
    EXPECT_NE(a, b);

    setenv("VEK_PLATFORM_TEST", "value", 1);
    EXPECT_EQ(api::environment("VEK_PLATFORM_TEST"), "value");
    unsetenv("VEK_PLATFORM_TEST");
    // An unset variable reads back as an empty string.
    EXPECT_EQ(api::environment("VEK_PLATFORM_TEST"), "");
}

} // namespace
} // namespace vek
