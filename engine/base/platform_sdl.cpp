// The platform layer's SDL side: the one owner of SDL's start and stop, the
// alert box, display modes and the clipboard. Video for the queries is
// brought up on first need and held until SDL stops as a whole.
#include "base/platform_sdl.h"

#include "base/platform.h"

#include <SDL.h>

#include <signal.h>
#include <unistd.h>
#ifdef __linux__
#include <pthread.h>
#include <sys/prctl.h>
#endif

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <vector>

namespace vek::api {

static_assert(sdl_audio == SDL_INIT_AUDIO && sdl_video == SDL_INIT_VIDEO && sdl_events == SDL_INIT_EVENTS);

namespace {

// The uses that hold a part, oldest first. Never destroyed: a use that
// lives in a static may still let go at exit.
std::vector<SdlUse*>& sdl_uses()
{
    static auto* const uses = new std::vector<SdlUse*>;
    return *uses;
}

bool part_held(std::uint32_t part)
{
    const std::vector<SdlUse*>& uses = sdl_uses();
    return std::any_of(uses.begin(), uses.end(), [part](const SdlUse* use) { return use->part() == part; });
}

// The platform queries' own hold on video. Never destroyed, so that nothing
// calls SDL at exit, when it may have stopped already.
bool video_ready()
{
    static SdlUse* const video = new SdlUse;
    return video->held() || video->start(sdl_video);
}

MessageBoxHook& message_box_hook()
{
    static MessageBoxHook hook;
    return hook;
}

DisplayMode to_display_mode(const SDL_DisplayMode& mode)
{
    // SDL already reports an unknown refresh rate as 0.
    return {mode.w, mode.h, static_cast<int>(SDL_BYTESPERPIXEL(mode.format)) * 8,
            mode.refresh_rate};
}

// The clipboard gives back at most this many bytes.
constexpr std::size_t k_clipboard_limit = 254;

// The longest prefix of at most `limit` bytes that does not split a
// UTF-8 sequence.
std::size_t utf8_prefix_length(const char* text, std::size_t length, std::size_t limit)
{
    if (length <= limit)
        return length;
    std::size_t cut = limit;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
        --cut;
    return cut;
}

// SDL's box sizes itself to its longest line; a column is taken as wide
// as the box font's widest letters (W, M) at its usual size, so that a
// wrapped line fits whatever it holds.
constexpr int k_box_column_width = 16;
constexpr int k_box_margins = 80;
constexpr std::size_t k_box_min_columns = 20;

std::size_t box_columns(int screen_width)
{
    const int columns = (screen_width - k_box_margins) / k_box_column_width;
    return std::max(k_box_min_columns, static_cast<std::size_t>(std::max(columns, 0)));
}

bool starts_code_point(char c)
{
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
}

// SDL's signal handlers turn SIGTERM and SIGINT into a quit event, which
// nobody reads while the box waits. On X11 the box is a child process of
// its own, which would outlive a killed parent. While a box is up the
// signals act as by default, and the box's process dies with ours.
#ifdef __linux__
std::atomic<pid_t> g_box_parent{0};

void box_child_after_fork()
{
    const pid_t parent = g_box_parent.load();
    if (parent == 0)
        return;
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    // The parent may have gone before the line above.
    if (getppid() != parent)
        _exit(1);
}

class BoxEndsWithTheProcess {
public:
    BoxEndsWithTheProcess()
    {
        static const bool registered = pthread_atfork(nullptr, nullptr, box_child_after_fork) == 0;
        (void)registered;
        g_box_parent = getpid();
        struct sigaction plain {};
        plain.sa_handler = SIG_DFL;
        sigemptyset(&plain.sa_mask);
        sigaction(SIGTERM, &plain, &m_term);
        sigaction(SIGINT, &plain, &m_int);
    }
    ~BoxEndsWithTheProcess()
    {
        sigaction(SIGTERM, &m_term, nullptr);
        sigaction(SIGINT, &m_int, nullptr);
        g_box_parent = 0;
    }
    BoxEndsWithTheProcess(const BoxEndsWithTheProcess&) = delete;
    BoxEndsWithTheProcess& operator=(const BoxEndsWithTheProcess&) = delete;

private:
    struct sigaction m_term {};
    struct sigaction m_int {};
};
#endif

} // namespace

SdlUse::~SdlUse()
{
    stop();
}

bool SdlUse::start(SdlPart part, std::function<void()> on_stop)
{
    stop();
    if (!part_held(part) && SDL_InitSubSystem(part) != 0)
        return false;
    m_part = part;
    m_on_stop = std::move(on_stop);
    sdl_uses().push_back(this);
    return true;
}

void SdlUse::stop()
{
    if (m_part == 0)
        return;
    const std::uint32_t part = m_part;
    m_part = 0;
    m_on_stop = nullptr;
    std::vector<SdlUse*>& uses = sdl_uses();
    uses.erase(std::find(uses.begin(), uses.end(), this));
    if (!part_held(part))
        SDL_QuitSubSystem(part);
}

void quit_sdl()
{
    std::vector<SdlUse*>& uses = sdl_uses();
    // One at a time: a holder's on_stop may let go of other uses.
    while (!uses.empty()) {
        SdlUse* use = uses.back();
        uses.pop_back();
        const std::function<void()> on_stop = std::move(use->m_on_stop);
        use->m_part = 0;
        use->m_on_stop = nullptr;
        if (on_stop)
            on_stop();
    }
    SDL_Quit();
}

void message_box(const std::string& text)
{
    std::fprintf(stderr, "Debug Message: %s\n", text.c_str());
    if (const MessageBoxHook& hook = message_box_hook()) {
        hook(text);
        return;
    }
    const SDL_MessageBoxButtonData buttons[] = {
        {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, 0, "OK"},
        {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 1, "Cancel"},
    };
    DisplayMode screen;
    current_display_mode(screen);
    const std::string shown = screen.width > 0 ? wrap_text(text, box_columns(screen.width)) : text;
    const SDL_MessageBoxData box = {SDL_MESSAGEBOX_INFORMATION, nullptr, "Debug Message",
                                    shown.c_str(), 2, buttons, nullptr};
    int answer = 0;
#ifdef __linux__
    BoxEndsWithTheProcess ends;
#endif
    SDL_ShowMessageBox(&box, &answer);
}

std::string wrap_text(const std::string& text, std::size_t columns)
{
    if (columns == 0)
        return text;
    std::string out;
    out.reserve(text.size() + text.size() / columns + 1);
    std::size_t line = 0;
    std::size_t count = 0;
    // Where the line may break: the last space, the last '/'.
    std::size_t space = std::string::npos;
    std::size_t slash = std::string::npos;
    // The new line begins with what was carried over from the full one.
    const auto new_line = [&](std::size_t at) {
        line = at;
        count = 0;
        space = std::string::npos;
        slash = std::string::npos;
        for (std::size_t i = at; i < out.size(); ++i) {
            if (out[i] == ' ')
                space = i;
            else if (out[i] == '/')
                slash = i;
            if (starts_code_point(out[i]) && out[i] != '\r')
                ++count;
        }
    };
    for (const char c : text) {
        if (c == '\n') {
            out += c;
            new_line(out.size());
            continue;
        }
        const bool counted = starts_code_point(c) && c != '\r';
        if (counted && count == columns) {
            if (c == ' ') {
                out += '\n';
                new_line(out.size());
                continue;
            }
            if (space != std::string::npos && space > line) {
                out[space] = '\n';
                new_line(space + 1);
            } else if (slash != std::string::npos && slash + 1 < out.size()) {
                out.insert(slash + 1, 1, '\n');
                new_line(slash + 2);
            } else {
                out += '\n';
                new_line(out.size());
            }
        }
        if (c == ' ')
            space = out.size();
        else if (c == '/')
            slash = out.size();
        out += c;
        if (counted)
            ++count;
    }
    return out;
}

MessageBoxHook set_message_box_hook(MessageBoxHook hook)
{
    MessageBoxHook previous = std::move(message_box_hook());
    message_box_hook() = std::move(hook);
    return previous;
}

void display_modes(std::vector<DisplayMode>& out)
{
    out.clear();
    if (!video_ready())
        return;
    const int count = SDL_GetNumDisplayModes(0);
    for (int i = 0; i < count; ++i) {
        SDL_DisplayMode mode{};
        if (SDL_GetDisplayMode(0, i, &mode) == 0)
            out.push_back(to_display_mode(mode));
    }
}

void current_display_mode(DisplayMode& out)
{
    out = DisplayMode{};
    SDL_DisplayMode mode{};
    if (video_ready() && SDL_GetCurrentDisplayMode(0, &mode) == 0)
        out = to_display_mode(mode);
}

void set_clipboard_text(const std::string& text)
{
    if (video_ready())
        SDL_SetClipboardText(text.c_str());
}

std::string clipboard_text()
{
    if (!video_ready())
        return {};
    char* text = SDL_GetClipboardText();
    if (!text)
        return {};
    std::string result(text, utf8_prefix_length(text, std::strlen(text), k_clipboard_limit));
    SDL_free(text);
    return result;
}

} // namespace vek::api
