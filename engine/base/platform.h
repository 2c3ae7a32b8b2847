// The few services the engine takes from the operating system that are
// neither files nor windows: clock and wait, text conversions, the alert
// box, preferred languages, commands, display modes, the clipboard and the
// execution contexts under coroutines.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace vek::api {

// Both enums are registered with the type registry, under the names of
// their enumerators, by the unit that registers the built-in types.
enum class PlatformID : int { neutral = 0, win = 1, mac = 2, ios = 3 };

enum class LanguageID : int {
    neutral = 0,
    eng = 1,
    ger = 2,
    fre = 3,
    spa = 4,
    ita = 5,
    dut = 6,
    por = 7,
    swe = 8,
    dan = 9,
    rus = 10,
    cze = 11,
    pol = 12,
    hun = 13,
    rum = 14,
    tur = 15,
    jap = 16,
    kor = 17,
    chi = 18,
};

struct DisplayMode {
    int width = 0;
    int height = 0;
    int bits_per_pixel = 0;
    int refresh_rate = 0;
};

// A context's id is the address of its record.
using ContextId = std::uintptr_t;

// Time. The clock counts milliseconds since the program started.
std::uint64_t time_ms();
// Waits up to `ms` milliseconds; clearing *wake (see wake) ends it early.
// A null `wake` waits the whole time.
void wait_ms(int ms, int* wake);
void wake(int* flag);
bool is_waiting(int* flag);

// Stands in for the system clock while it exists: time moves only when it
// is advanced or waited on, so code built on the clock runs step by step
// without sleeping. Instances nest; the newest one is in force.
class ManualClock {
public:
    explicit ManualClock(std::uint64_t start_ms = 0);
    ~ManualClock();
    ManualClock(const ManualClock&) = delete;
    ManualClock& operator=(const ManualClock&) = delete;

    std::uint64_t now() const { return m_now; }
    void set(std::uint64_t ms) { m_now = ms; }
    void advance(std::uint64_t ms) { m_now += ms; }

private:
    ManualClock* m_previous;
    std::uint64_t m_now;
};

// Text. Wide strings hold UTF-32 code points; malformed input becomes
// U+FFFD rather than being read past its end.
void wide_to_utf8(const std::wstring& text, std::string& out);
void utf8_to_wide(const std::string& text, std::wstring& out);

// User interaction.
// A modal alert "Debug Message" with the text, wrapped to the screen's
// width; the text also goes to stderr. SIGTERM or SIGINT while it is up
// ends the program and the box with it.
void message_box(const std::string& text);
// The text with its lines broken to at most `columns` characters (UTF-8
// code points; a CR does not count): at the last space, else after the last
// '/', else where the line is full. Breaks already there are kept.
std::string wrap_text(const std::string& text, std::size_t columns);
// While a hook is set, message_box hands the text to it instead of showing
// a box. Returns the hook it replaces.
using MessageBoxHook = std::function<void(const std::string&)>;
MessageBoxHook set_message_box_hook(MessageBoxHook hook);

// From LANGUAGE (a colon list), LC_ALL, LC_MESSAGES and LANG, in that order;
// never empty: neutral when nothing is known.
std::vector<LanguageID> preferred_languages();
// The same from another environment; `lookup` returns null for an unset name.
std::vector<LanguageID> preferred_languages(const std::function<const char*(const char*)>& lookup);

// Runs a program with its arguments, no shell in between, and waits for it;
// the outcome is not reported.
void run_command(const std::vector<std::string>& arguments);

// Display.
void display_modes(std::vector<DisplayMode>& out);
void current_display_mode(DisplayMode& out);

// Clipboard. Text read back is cut to at most 254 bytes, at a character
// boundary.
void set_clipboard_text(const std::string& text);
std::string clipboard_text();

// Execution contexts.
ContextId current_context();
// A context that runs entry(argument) on its own stack of `stack_size` bytes
// and resumes the creating context when entry returns; 0 on failure.
ContextId create_context(void (*entry)(void*), std::size_t stack_size, void* argument);
// Saves the current context and resumes `id`; true once control comes back.
bool switch_context(ContextId id);
// Destroying the current context is the caller's error.
void destroy_context(ContextId id);

// Further queries.
void system_log(const char* text);
std::string environment(const std::string& name);
std::string host_name();
std::string make_uuid();
int process_id();
int page_size();
PlatformID platform();

} // namespace vek::api
