// The platform layer's SDL side: the alert box, display modes and the
// clipboard. Video is brought up on first need and let go at exit.
#include "base/platform.h"

#include <SDL.h>

#include <cstdio>
#include <cstring>

namespace vek::api {

namespace {

class Video {
public:
    ~Video()
    {
        if (m_ready)
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    bool ready()
    {
        if (!m_ready)
            m_ready = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
        return m_ready;
    }

private:
    bool m_ready = false;
};

Video& video()
{
    static Video instance;
    return instance;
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
    if (!video().ready())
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
    if (video().ready() && SDL_GetCurrentDisplayMode(0, &mode) == 0)
        out = to_display_mode(mode);
}

void set_clipboard_text(const std::string& text)
{
    if (video().ready())
        SDL_SetClipboardText(text.c_str());
}

std::string clipboard_text()
{
    if (!video().ready())
        return {};
    char* text = SDL_GetClipboardText();
    if (!text)
        return {};
    std::string result(text, utf8_prefix_length(text, std::strlen(text), k_clipboard_limit));
    SDL_free(text);
    return result;
}

} // namespace vek::api
