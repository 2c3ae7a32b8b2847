// The platform layer's SDL side: the one owner of SDL's start and stop, the
// alert box, display modes and the clipboard. Video for the queries is
// brought up on first need and held until SDL stops as a whole.
#include "base/platform_sdl.h"

#include "base/platform.h"

#include <SDL.h>

#include <algorithm>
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
    const SDL_MessageBoxData box = {SDL_MESSAGEBOX_INFORMATION, nullptr, "Debug Message",
                                    text.c_str(), 2, buttons, nullptr};
    int answer = 0;
    SDL_ShowMessageBox(&box, &answer);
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
