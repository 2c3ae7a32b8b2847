/*
 * Lays out and draws text sprites. The text is expanded by the text preprocessor, with names
 * resolved through the sprite, then kept as wide code points. Rebuilding the geometry splits those
 * codes into words, packs them into lines as wide as the sprite, and has the font emit quads
 * placed by both alignments. A text, resolver or handler change invalidates the layout, which then
 * invalidates the quad parts, while alignment and font changes invalidate only the quads.
 * fit_to_text picks a width and then sizes the sprite to the lines laid out at it.
 */
#include "sprite/textsprite.h"

#include "Art/artist.h"

#include "Math/intround.h"

#include "skin/skinreaders.h"
#include "skin/textpreprocessor.h"

#include "base/bstream.h"
#include "base/encoding.h"
#include "base/log.h"
#include "base/textio.h"
#include "base/typedesc.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>

namespace vek {

namespace {

constexpr int k_textsprite_version = 1;
// The sprite parts built from the laid-out text, all invalidated together whenever the layout or
// its look changes.
constexpr int k_quad_parts = Sprite::valid_geometry | Sprite::valid_color | Sprite::valid_texcoords;

// Code points after which a word may end without a space; scan_word tests them through
// is_break_char.
constexpr int k_break_chars[] = {0x2026, 0x3001, 0x3002, 0xFF01, 0xFF0C, 0xFF1A, 0xFF1B, 0xFF1F};

// Sums of widths from data wrap as the font's own sums do.
int add_wrapped(int a, int b)
{
    // Adding as unsigned wraps modulo 2^32 instead of overflowing as signed: INT_MAX + 1 gives
    // INT_MIN.
    return static_cast<int>(static_cast<unsigned>(a) + static_cast<unsigned>(b));
}

int sub_wrapped(int a, int b)
{
    return static_cast<int>(static_cast<unsigned>(a) - static_cast<unsigned>(b));
}

// The pen's offset inside a span of `room` for the alignment.
int aligned(int start, int room, ArtAlign align)
{
    // Example: start 10 with 40 units of free room gives 30 centred, 50 at the end, and 10
    // otherwise.
    switch (align) {
    case align_center: return add_wrapped(start, room / 2);
    case align_end: return add_wrapped(start, room);
    default: return start;
    }
}

// A value that is no number sets no limit.
int limit_of(double v)
{
    // v == v is false only for NaN, which then gives the int maximum; other values are rounded.
    return v == v ? round_int(v) : std::numeric_limits<int>::max();
}

} // namespace

bool TextSprite::is_break_char(int c)
{
    // A linear search over the eight listed code points.
    return std::find(std::begin(k_break_chars), std::end(k_break_chars), c) != std::end(k_break_chars);
}

// --- Setters.

void TextSprite::set_text(const std::string& text)
{
    if (text == m_text)
        return;
    m_text = text;
    invalidate(valid_layout);
}

void TextSprite::set_valign(ArtAlign align)
{
    if (align == m_valign)
        return;
    m_valign = align;
    invalidate(k_quad_parts);
}

void TextSprite::set_halign(ArtAlign align)
{
    if (align == m_halign)
        return;
    m_halign = align;
    invalidate(k_quad_parts);
}

void TextSprite::set_font(const ResHandle<Font>& font)
{
    ResHandle<Font> other(font);
    // Handles count as equal when their get() results are the same pointer, so another handle to
    // the same font changes nothing.
    if (other.get() == m_font.get())
        return;
    m_font = font;
    invalidate(k_quad_parts);
}

void TextSprite::set_font_name(const std::string& name)
{
    // Compared with the name in the handle's id; an equal name keeps both the font and the quads.
    if (m_font.id().m_name.str() == name)
        return;
    m_font.set_name(name);
    invalidate(k_quad_parts);
}

const std::wstring& TextSprite::get_display_text()
{
    // Validating first reruns the preprocessing when the text or resolver changed since the last
    // layout.
    validate(valid_layout);
    return m_display_text;
}

// --- Binary and skin forms.

void TextSprite::write(BStream& stream) const
{
    write_version(stream, k_textsprite_version);
    Sprite::write(stream);
    m_font.write(stream);
    stream.write_string(m_text);
    stream.write_int(m_valign);
    stream.write_int(m_halign);
    stream.write_float(m_brilliance);
    write_vector2f(stream, m_font_scale);
}

void TextSprite::read(BStream& stream)
{
    const int version = stream.read_version(k_textsprite_version, 0);
    Sprite::read(stream);
    m_font.read(stream);
    stream.read_string(m_text);
    m_valign = static_cast<ArtAlign>(stream.read_int());
    m_halign = static_cast<ArtAlign>(stream.read_int());
    m_brilliance = stream.read_float();
    // Version 0 streams hold no font scale, so it reads as 1 by 1.
    m_font_scale = version >= 1 ? read_vector2f(stream) : Vector2<float>(1, 1);
    invalidate(valid_all);
}

void TextSprite::read_skin(const SkinPath& path)
{
    Sprite::read_skin(path);
    SkinPath at(path);
    read_skin_file_key(at, "font", m_font);
    read_skin_key(at, StrCache("text"), m_text);
    read_skin_key(at, StrCache("valign"), m_valign);
    read_skin_key(at, StrCache("halign"), m_halign);
    read_skin_key(at, StrCache("brilliance"), m_brilliance);
    read_skin_key(at, StrCache("font_scale"), m_font_scale);
    invalidate(valid_all);
}

void TextSprite::collect_resources(const Collector& collector)
{
    Sprite::collect_resources(collector);
    collector(m_font);
}

void TextSprite::resolver_changed()
{
    Sprite::resolver_changed();
    invalidate(valid_layout);
}

void TextSprite::handler_changed()
{
    Sprite::handler_changed();
    invalidate(valid_layout);
}

// --- Layout.

void TextSprite::on_invalidate(int mask)
{
    Sprite::on_invalidate(mask);
    // A layout change always invalidates the quads too, because they are built from the laid-out
    // codes.
    if (mask & valid_layout)
        invalidate(k_quad_parts);
}

void TextSprite::recompute(int mask)
{
    // The text first, on its own, so that the geometry finds it valid.
    if ((mask & valid_layout) && mask != valid_layout) {
        validate(valid_layout);
        mask &= ~valid_layout;
    }
    if (mask & valid_layout) {
        // Drawing must not throw: a resolver that fails, or a value that is
        // no UTF-8, leaves the text as written.
        try {
            preprocess_text(m_text, m_display_text,
                            [this](const std::string& name, std::string& value) { return resolve(name, value); });
        } catch (const std::exception& error) {
            log_error() << "text sprite '" << name().c_str() << "': " << error.what() << "\n";
            // The fallback converts the raw text to wide characters without resolving any names.
            locale_bytes_to_wide(m_text, m_display_text, nullptr);
        }
        // Each wide character becomes one code, the form that word scanning, width measuring and
        // drawing all use.
        m_codes.assign(m_display_text.begin(), m_display_text.end());
    }
    Sprite::recompute(mask);
}

TextSprite::Word TextSprite::scan_word(std::size_t p) const
{
    const std::size_t n = m_codes.size();
    // Leading spaces are skipped; a newline right after them comes back as an empty newline word
    // that ends past it, so "  \nab" from 0 gives 3..3.
    while (p < n && m_codes[p] == ' ')
        ++p;
    if (p < n && m_codes[p] == '\n')
        return {p + 1, p + 1, true};
    if (p == n)
        return {n, n, false};
    // The first character is not tested: a word may begin with a break
    // character and go on past it.
    std::size_t e = p + 1;
    while (e < n && m_codes[e] != ' ' && m_codes[e] != '\n') {
        ++e;
        // A run of break codes stays in one word, which ends after the last of them: with 'a',
        // 'b', two break codes, then 'c', 'd', the first word is the four codes before 'c'.
        if (is_break_char(m_codes[e - 1]) && (e == n || !is_break_char(m_codes[e])))
            break;
    }
    return {p, e, false};
}

int TextSprite::width_of(Font& font, std::size_t begin, std::size_t end) const
{
    return font.text_width(m_codes.data() + begin, m_codes.data() + end, m_font_scale.x);
}

int TextSprite::line_height(Font& font) const
{
    // Example: font line height 20 with y scale 1.5 gives 30; fractions are truncated.
    return trunc_int(double(float(font.line_height()) * m_font_scale.y));
}

void TextSprite::break_lines(Font& font)
{
    m_lines.clear();
    const std::size_t n = m_codes.size();
    const float room = size().x;
    std::size_t p = 0;
    while (p < n) {
        const Word word = scan_word(p);
        // Only spaces are left, so trailing spaces never open a line.
        if (!word.newline && word.begin == word.end)
            break;
        // The width is measured from p, so the spaces before a word count toward a line it joins.
        int d = word.newline ? 0 : width_of(font, p, word.end);
        // A new line starts for the first word, at a newline, or when the word would overflow the
        // room. A word wider than the room still gets a line, and a newline opens an empty line
        // that the next words join.
        if (m_lines.empty() || word.newline || float(add_wrapped(m_lines.back().width, d)) > room) {
            m_lines.push_back({word.begin, word.begin, 0});
            // Spaces at the start of a line are dropped.
            if (word.begin != p && !word.newline)
                d = width_of(font, word.begin, word.end);
        }
        Line& line = m_lines.back();
        line.end = word.end;
        line.width = add_wrapped(line.width, d);
        p = word.end;
    }
}

void TextSprite::rebuild_geometry(int& mask)
{
    SpriteQuads& q = quads();
    q.resize(0);
    mask |= k_quad_parts;
    Font* font = m_font.get();
    if (!font)
        return;
    validate(valid_layout);
    m_line_count = 0;
    if (m_codes.empty())
        return;
    break_lines(*font);
    // Clamped so that a line count above INT_MAX cannot wrap the int.
    m_line_count = static_cast<int>(std::min<std::size_t>(m_lines.size(), std::numeric_limits<int>::max()));
    if (m_line_count == 0)
        return;
    const int lh = line_height(*font);
    const RectI r = local_rect_int();
    // Example: line height 30 and 3 lines give a 90-unit block; the rectangle's height minus the
    // block is the room for vertical alignment.
    const int block = trunc_int(double(lh) * m_line_count);
    Vector2<int> pen(0, aligned(r.y, sub_wrapped(r.height, block), m_valign));
    for (const Line& line : m_lines) {
        const Vector2<int> start(aligned(r.x, sub_wrapped(r.width, line.width), m_halign), pen.y);
        font->draw(q, start, pen, m_codes.data() + line.begin, m_codes.data() + line.end, color(), m_brilliance,
                   m_font_scale);
        pen.y = add_wrapped(pen.y, lh);
    }
}

void TextSprite::fit_to_text(float max_width, float factor)
{
    validate(valid_layout);
    Font* font = m_font.get();
    // No text, no font, or a width that is not positive (NaN included) makes the sprite zero size.
    if (m_codes.empty() || !font || !(max_width > 0)) {
        set_size(Vector2<float>(0, 0));
        return;
    }
    const int total = width_of(*font, 0, m_codes.size());
    int longest = 0;
    for (std::size_t p = 0; p < m_codes.size();) {
        const Word word = scan_word(p);
        if (!word.newline && word.begin == word.end)
            break;
        if (!word.newline)
            longest = std::max(longest, width_of(*font, word.begin, word.end));
        p = word.end;
    }
    const int lh = line_height(*font);
    // A zero scale or a negative factor from data gives no number: no limit
    // from that side.
    const int a = limit_of(double(max_width / scale().x));
    // s is the side of a square holding the text's area: line height 20 and total width 2000 with
    // factor 1 give sqrt(40000) = 200.
    const int s = limit_of(double(std::sqrt(float(double(lh) * total) * factor)));
    // The smaller limit wins, but the width never drops below the longest word, or below the whole
    // text when that is shorter: limits 200, total 2000, longest 300 give 300.
    const int width = std::max(std::min(a, s), std::min(total, longest));
    // The square size sets the room for line breaking, so the validation lays the text out at this
    // width and sets m_line_count for the final height.
    set_size(Vector2<float>(float(width), float(width)));
    validate(valid_all);
    set_size(Vector2<float>(float(width), float(double(m_line_count) * lh)));
}

// --- Drawing.

void TextSprite::draw_self(Artist& artist)
{
    Font* font = m_font.get();
    if (!font)
        return;
    artist.set_render_state(RenderState(render_state()));
    // Every glyph quad samples the font's page texture, and no second texture is bound.
    artist.set_textures(font->page(), nullptr);
    for (const SpriteQuads::quad& quad : vertices())
        artist.draw_quad(quad.data());
}

// --- Properties.

int TextSprite::property(unsigned operation, int id, void* data)
{
    // A list of all properties adds SP_TEXT ahead of the base class's own entries.
    if (operation == op_list && id == k_all) {
        static_cast<std::vector<int>*>(data)->push_back(SP_TEXT);
        return Sprite::property(operation, id, data);
    }
    if (id != SP_TEXT)
        return Sprite::property(operation, id, data);
    switch (operation) {
    // Get returns the text as written, not the preprocessed display text.
    case op_get: *static_cast<std::string*>(data) = m_text; break;
    case op_set: set_text(*static_cast<const std::string*>(data)); break;
    case op_type: *static_cast<Type*>(data) = type_of<std::string>(); break;
    case op_name: *static_cast<std::string*>(data) = "Text"; break;
    case op_count: *static_cast<int*>(data) = 1; break;
    case op_list: static_cast<std::vector<int>*>(data)->push_back(id); break;
    case op_attribute: *static_cast<bool*>(data) = true; break;
    default: return Sprite::property(operation, id, data);
    }
    return 0;
}

// Registered with the other art classes, in their order.
void text_sprite_anchor()
{
    // Calling the sprite registration anchor means that linking this unit also keeps the
    // registrations of its classes.
    sprite_types_anchor();
}

} // namespace vek
