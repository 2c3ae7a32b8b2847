#include "Game/frontend/shownname.h"

#include "sprite/spritecontroller.h"
#include "sprite/textsprite.h"

#include "skin/textpreprocessor.h"

#include "base/encoding.h"
#include "base/platform.h"

#include <algorithm>

namespace vek {

namespace {

// The character of a well-formed UTF-8 sequence at `at` and its length; 0
// when the bytes there form none (overlong forms and surrogates included).
std::size_t utf8_char(const std::string& text, std::size_t at, char32_t& c)
{
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    std::size_t length = 0;
    char32_t least = 0;
    if (lead < 0x80) {
        c = lead;
        return 1;
    }
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        c = lead & 0x1Fu;
        least = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        c = lead & 0x0Fu;
        least = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        c = lead & 0x07u;
        least = 0x10000;
    } else {
        return 0;
    }
    if (text.size() - at < length)
        return 0;
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0u) != 0x80u)
            return 0;
        c = (c << 6) | (byte(at + i) & 0x3Fu);
    }
    if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        return 0;
    return length;
}

bool is_control(char32_t c)
{
    return c < 0x20 || (c >= 0x7F && c <= 0x9F);
}

// As the sprite lays the text out: no more lines than its own line breaks
// make, and every glyph inside the sprite's width.
bool stays_in_place(TextSprite& text)
{
    const std::wstring& shown = text.get_display_text();
    const int own_lines = 1 + static_cast<int>(std::count(shown.begin(), shown.end(), L'\n'));
    const SpriteQuads& quads = text.vertices();
    if (text.line_count() > own_lines)
        return false;
    // The glyphs lie where the sprite is drawn.
    const RectI local = text.local_rect_int();
    const Matrix3& world = text.world_transform();
    const float a = map_point(world, Vector2<float>(float(local.x), float(local.y))).x;
    const float b = map_point(world, Vector2<float>(float(local.x + local.width), float(local.y))).x;
    const float left = std::min(a, b);
    const float right = std::max(a, b);
    for (const SpriteQuads::quad& quad : quads)
        for (const ArtVertex& corner : quad)
            if (corner.x < left - 0.5f || corner.x > right + 0.5f)
                return false;
    return true;
}

} // namespace

std::string shown_name(const std::string& stored, std::size_t chars)
{
    std::wstring shown;
    std::size_t count = 0;
    for (std::size_t at = 0; at < stored.size();) {
        char32_t c = 0;
        std::size_t length = utf8_char(stored, at, c);
        if (length == 0) {
            c = static_cast<char32_t>(locale_char_to_wide(stored[at], nullptr));
            length = 1;
        }
        at += length;
        if (is_control(c))
            continue;
        if (count++ == chars) {
            shown += L"...";
            break;
        }
        shown += static_cast<wchar_t>(c);
    }
    std::string utf8;
    api::wide_to_utf8(shown, utf8);
    return k_value_as_written + utf8;
}

void fit_shown_name(TextSprite& text, std::size_t& chars)
{
    const auto fits = [&](std::size_t count) {
        chars = count;
        text.resolver_changed();
        return stays_in_place(text);
    };
    if (!text.get_font() || !(text.size().x > 0) || fits(k_shown_name_chars))
        return;
    // The most that fits, between none (what else the text says is the
    // skin's affair) and all.
    std::size_t fitting = 0;
    std::size_t too_many = k_shown_name_chars;
    while (too_many - fitting > 1) {
        const std::size_t middle = (fitting + too_many) / 2;
        (fits(middle) ? fitting : too_many) = middle;
    }
    fits(fitting);
}

} // namespace vek
