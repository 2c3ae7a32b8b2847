// The procedural placeholder pictures: each style is shapes with labels,
// made to be read at a glance rather than to be pretty.
#include "tools/bake/bakers.h"
#include "tools/bake/typeface.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace bake {

namespace {

constexpr float k_pictures_pi = 3.14159265358979f;

const Rgba k_white{1, 1, 1, 1};
const Rgba k_ink{0.08f, 0.08f, 0.1f, 1};

struct Style {
    Size size;
    unsigned color;
};

const std::map<std::string, Style> k_styles = {
    {"scene", {{1024, 768}, 0x335577}}, {"backdrop", {{1024, 768}, 0x1a2a6c}},
    {"panel", {{256, 128}, 0x4a5a78}},  {"button", {{192, 48}, 0x3f7cc0}},
    {"icon", {{64, 64}, 0x8a6a4a}},     {"portrait", {{128, 128}, 0xc08060}},
    {"gem", {{64, 64}, 0xd04040}},      {"tile", {{64, 64}, 0x6a7a5a}},
    {"cursor", {{32, 32}, 0xf0f0f0}},   {"logo", {{1024, 768}, 0x24406a}},
    {"ring", {{64, 64}, 0x6a5030}},     {"place", {{1024, 768}, 0}},
    {"thing", {{96, 96}, 0}},           {"sign", {{64, 64}, 0xffd040}},
    {"plate", {{144, 48}, 0x4a5a78}},
};

const std::vector<std::string> k_signs = {"tick", "clock", "infinity", "swap_h", "swap_v", "glow", "light", "target"};

// The first character of UTF-8 text: its lead byte and continuation bytes.
std::string first_letter(const std::string& text)
{
    std::size_t end = text.empty() ? 0 : 1;
    while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xc0) == 0x80)
        ++end;
    return text.substr(0, end);
}

void outline(Canvas& canvas, const std::vector<Point>& points, float width, const Rgba& color)
{
    for (std::size_t i = 0, j = points.size() - 1; i < points.size(); j = i++)
        canvas.line(points[j], points[i], width, color);
}

void scene(Canvas& c, const Rgba& color, const std::string& label, Typeface& face)
{
    const float w = c.width(), h = c.height();
    const Rgba top = shade(color, 0.25f), bottom = shade(color, -0.45f);
    // Faint diagonal bands over the gradient: a stand-in should not pass for a plain fill.
    const float band = std::max(8.0f, w / 16);
    c.fill_by([&](float x, float y) {
        const Rgba base = mix(top, bottom, y / h);
        return std::fmod(x + y, 2 * band) < band ? shade(base, 0.04f) : base;
    });
    const float inset = std::max(2.0f, std::min(w, h) / 32);
    c.frame(inset, inset, w - 2 * inset, h - 2 * inset, inset, std::max(1.0f, inset / 2), shade(color, 0.6f));
    draw_label(c, face, label, w / 2, h / 2, static_cast<int>(h / 8), w - 4 * inset, k_white);
}

struct Band {
    int x;
    int width;
    Rgba color;
    std::string label;
};

// "x,width,#rrggbb,label" for each band, ";" between bands; each inside the
// picture.
std::vector<Band> read_bands(const Entry& entry, int picture_width)
{
    std::vector<Band> bands;
    const std::string text = entry.text("bands", std::string());
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find(';', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string item = text.substr(start, end - start);
        start = end + 1;
        std::vector<std::string> fields;
        for (std::size_t from = 0, comma; fields.size() < 3; from = comma + 1) {
            comma = item.find(',', from);
            if (comma == std::string::npos)
                entry.fail("bands \"" + item + "\" is no \"x,width,#rrggbb,label\"");
            fields.push_back(item.substr(from, comma - from));
            if (fields.size() == 3)
                fields.push_back(item.substr(comma + 1));
        }
        Entry colour = entry;
        colour.values = {{"color", fields[2]}};
        Band band{std::atoi(fields[0].c_str()), std::atoi(fields[1].c_str()), colour.color("color", Rgba{}), fields[3]};
        if (band.x < 0 || band.width <= 0 || band.x + band.width > picture_width)
            entry.fail("band \"" + item + "\" leaves the picture");
        bands.push_back(band);
    }
    return bands;
}

void backdrop(Canvas& c, const Rgba& color, const std::string& label, Typeface& face)
{
    const float w = c.width(), h = c.height();
    const Rgba top = color, bottom = hex(0x2a5a30), light{0.75f, 0.75f, 0.7f, 1};
    // A soft light in the middle of a gradient.
    c.fill_by([&](float x, float y) {
        const float u = (x - w / 2) / (w * 0.42f), v = (y - h / 2) / (h * 0.34f);
        const float glow = std::max(0.0f, 1 - std::sqrt(u * u + v * v));
        return mix(mix(top, bottom, y / h), light, 0.55f * glow * glow);
    });
    draw_label(c, face, label, w / 2, h - h / 12, static_cast<int>(h / 20), w * 0.8f, with_alpha(k_white, 0.7f));
}

// A name as a logo over the whole screen: a ring with two peaks and the
// vale between them above the name, on a dark glow of the colour.
void logo_emblem(Canvas& c, const Rgba& color, float cx, float cy, float r, float rim)
{
    const Rgba accent = shade(color, 0.6f);
    c.ellipse(cx, cy, r, r, shade(color, -0.35f));
    const float left = cx - r * 0.72f, right = cx + r * 0.72f, foot = cy + r * 0.45f;
    const std::vector<Point> peaks = {{left, foot},          {cx - r * 0.3f, cy - r * 0.55f}, {cx, cy - r * 0.05f},
                                      {cx + r * 0.32f, cy - r * 0.7f}, {right, foot}};
    c.polygon(peaks, accent);
    // Snow on both tops.
    c.polygon({{cx - r * 0.3f, cy - r * 0.55f}, {cx - r * 0.42f, cy - r * 0.3f}, {cx - r * 0.18f, cy - r * 0.3f}},
              k_white);
    c.polygon({{cx + r * 0.32f, cy - r * 0.7f}, {cx + r * 0.18f, cy - r * 0.42f}, {cx + r * 0.46f, cy - r * 0.42f}},
              k_white);
    c.ring(cx, cy, r, rim, accent);
}

// A banner (at least twice as wide as high) is the title's logo laid over a
// screen: the emblem at the left and the name beside it on a clear ground,
// with a soft dark glow behind the name, so it reads over any backdrop.
void logo_banner(Canvas& c, const Rgba& color, const std::string& label, Typeface& face)
{
    const float w = c.width(), h = c.height();
    c.fill_by([&](float x, float y) {
        const float u = (x - w / 2) / (w * 0.5f), v = (y - h / 2) / (h * 0.5f);
        const float d = std::min(1.0f, std::sqrt(u * u + v * v));
        return with_alpha(shade(color, -0.8f), 0.55f * (1 - d * d));
    });
    const float r = h * 0.36f, cx = h * 0.5f, cy = h / 2;
    logo_emblem(c, color, cx, cy, r, std::max(2.0f, h / 40));
    const float left = cx + r + h * 0.08f, right = w - h * 0.12f;
    const Rgba gold{1.0f, 0.9f, 0.55f, 1};
    // A dark rim round the letters: the name stays readable on light ground.
    const float text_cx = (left + right) / 2, text_cy = h * 0.46f;
    const int pixels = static_cast<int>(h * 0.42f);
    const float rim = std::max(1.0f, h / 60);
    for (const Point& o : {Point{-rim, 0}, Point{rim, 0}, Point{0, -rim}, Point{0, rim}})
        draw_label(c, face, label, text_cx + o.x, text_cy + o.y, pixels, right - left, shade(color, -0.85f));
    draw_label(c, face, label, text_cx, text_cy, pixels, right - left, gold);
    c.line({left + (right - left) * 0.08f, h * 0.8f}, {right - (right - left) * 0.08f, h * 0.8f},
           std::max(1.5f, h / 80), with_alpha(gold, 0.85f));
}

void logo(Canvas& c, const Rgba& color, const std::string& label, Typeface& face)
{
    if (c.width() >= 2 * c.height()) {
        logo_banner(c, color, label, face);
        return;
    }
    const float w = c.width(), h = c.height(), s = std::min(w, h);
    const Rgba glow = shade(color, 0.15f), dark = shade(color, -0.8f), accent = shade(color, 0.6f);
    c.fill_by([&](float x, float y) {
        const float u = (x - w / 2) / (w * 0.6f), v = (y - h * 0.45f) / (h * 0.6f);
        return mix(glow, dark, std::min(1.0f, std::sqrt(u * u + v * v)));
    });
    const float cx = w / 2, cy = h * 0.36f, r = s * 0.17f;
    logo_emblem(c, color, cx, cy, r, std::max(2.0f, s / 96));
    draw_label(c, face, label, cx, h * 0.68f, static_cast<int>(h / 8), w * 0.8f, k_white);
    c.line({w * 0.32f, h * 0.78f}, {w * 0.68f, h * 0.78f}, std::max(1.0f, s / 256), with_alpha(accent, 0.8f));
}

// The border and corners fit in min(w, h) / 4, so a nine-patch keeps them.
void panel_shape(Canvas& c, float y, float w, float h, const Rgba& color)
{
    const float radius = std::min(w, h) / 8;
    const float border = std::max(2.0f, std::min(w, h) / 24);
    c.round_rect(0, y, w, h, radius, shade(color, -0.5f));
    c.round_rect(border, y + border, w - 2 * border, h - 2 * border, radius - border / 2, color);
    c.frame(border, y + border, w - 2 * border, h - 2 * border, radius - border / 2, 1, shade(color, 0.35f));
}

void panel(Canvas& c, const Rgba& color, const std::string& label, Typeface& face)
{
    const float w = c.width(), h = c.height();
    panel_shape(c, 0, w, h, color);
    draw_label(c, face, label, w / 2, h / 2, std::min(20, static_cast<int>(h / 4)), w * 0.8f, k_white);
}

// The relative luminance of a colour, as contrast ratios are counted.
float luminance(const Rgba& c)
{
    const auto linear = [](float v) { return v <= 0.04045f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f); };
    return 0.2126f * linear(c.r) + 0.7152f * linear(c.g) + 0.0722f * linear(c.b);
}

float contrast(const Rgba& a, const Rgba& b)
{
    const float la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05f) / (std::min(la, lb) + 0.05f);
}

// White letters on a dark plate, dark ones on a light plate: whichever
// stands out more from both the plate and its lit upper half.
Rgba ink_on(const Rgba& plate, const Rgba& lit)
{
    return std::min(contrast(k_white, plate), contrast(k_white, lit)) >=
                   std::min(contrast(k_ink, plate), contrast(k_ink, lit))
               ? k_white
               : k_ink;
}

// Words on a flat plate: a sign that tells something, not a button to press,
// so lit evenly, without a button's lighter upper half, its words as large;
// dark words on a light plate.
void plate(Canvas& c, const Rgba& color, const std::string& label, Typeface& face)
{
    const float w = c.width(), h = c.height();
    panel_shape(c, 0, w, h, color);
    draw_label(c, face, label, w / 2, h / 2, static_cast<int>(h * 0.42f), w - h / 2, ink_on(color, color));
}

// A round rim a sixth of the radius wide, with a dark outer edge and a
// light inner one; the middle stays clear, so whatever is drawn under the
// picture shows through it.
void ring(Canvas& c, const Rgba& color)
{
    const float w = c.width(), h = c.height();
    const float cx = w / 2, cy = h / 2;
    const float r = std::min(w, h) / 2 - 1;
    const float width = std::max(3.0f, r / 6);
    const float border = std::max(1.0f, width / 6);
    c.ring(cx, cy, r, width, shade(color, -0.5f));
    c.ring(cx, cy, r - border, width - 2 * border, color);
    c.ring(cx, cy, r - width + 2 * border, border, shade(color, 0.35f));
}

// A stroke in the colour over a wider dark one, so the sign stands out on
// any ground.
void inked_line(Canvas& c, Point a, Point b, float width, const Rgba& color)
{
    c.line(a, b, width * 1.6f, with_alpha(k_ink, 0.85f * color.a));
    c.line(a, b, width, color);
}

void inked_path(Canvas& c, const std::vector<Point>& points, float width, const Rgba& color)
{
    for (std::size_t i = 1; i < points.size(); ++i)
        c.line(points[i - 1], points[i], width * 1.6f, with_alpha(k_ink, 0.85f * color.a));
    for (std::size_t i = 1; i < points.size(); ++i)
        c.line(points[i - 1], points[i], width, color);
}

// An arrow from a to b with its head at b.
std::vector<Point> arrow_head(Point a, Point b, float size)
{
    const float dx = b.x - a.x, dy = b.y - a.y, length = std::sqrt(dx * dx + dy * dy);
    const float ux = dx / length, uy = dy / length;
    return {{b.x - ux * size - uy * size * 0.75f, b.y - uy * size + ux * size * 0.75f},
            b,
            {b.x - ux * size + uy * size * 0.75f, b.y - uy * size - ux * size * 0.75f}};
}

// A drawn sign in the box (x, y, w, h), in place of a word: a player reads
// it at a glance, in any language.
void sign(Canvas& c, const std::string& shape, const Rgba& color, float x, float y, float w, float h)
{
    const float s = std::min(w, h), cx = x + w / 2, cy = y + h / 2;
    const auto at = [&](float u, float v) { return Point{cx + (u - 0.5f) * s, cy + (v - 0.5f) * s}; };
    if (shape == "tick") {
        inked_path(c, {at(0.16f, 0.52f), at(0.4f, 0.76f), at(0.84f, 0.24f)}, s * 0.14f, color);
    } else if (shape == "clock") {
        const float r = s * 0.36f, stroke = s * 0.075f;
        c.ring(cx, cy, r + stroke * 0.3f, stroke * 1.6f, with_alpha(k_ink, 0.85f));
        c.ring(cx, cy, r, stroke, color);
        for (int i = 0; i < 12; i += 3) {
            const float a = i * k_pictures_pi / 6;
            c.line({cx + std::sin(a) * r * 0.72f, cy - std::cos(a) * r * 0.72f},
                   {cx + std::sin(a) * r * 0.86f, cy - std::cos(a) * r * 0.86f}, stroke * 0.6f, color);
        }
        inked_path(c, {{cx, cy - r * 0.62f}, {cx, cy}, {cx + r * 0.45f, cy + r * 0.2f}}, stroke * 0.9f, color);
    } else if (shape == "infinity") {
        // A figure of eight on its side: no end to the time.
        std::vector<Point> eight;
        for (int i = 0; i <= 64; ++i) {
            const float t = i * 2 * k_pictures_pi / 64;
            const float d = 1 + std::sin(t) * std::sin(t);
            eight.push_back({cx + s * 0.4f * std::cos(t) / d, cy + s * 0.4f * std::sin(t) * std::cos(t) / d});
        }
        inked_path(c, eight, s * 0.09f, color);
    } else if (shape == "swap_h" || shape == "swap_v") {
        // Two cells side by side inside a bright frame, a double arrow
        // between their middles: swap these two. The cells fill the
        // picture's long side but for a margin of 8 pixels.
        const bool across = shape == "swap_h";
        const float length = (across ? w : h) - 16, cell = length / 2;
        const float fw = across ? length + 8 : cell + 8, fh = across ? cell + 8 : length + 8;
        const float stroke = std::max(3.0f, cell / 10);
        c.frame(cx - fw / 2 - stroke * 0.3f, cy - fh / 2 - stroke * 0.3f, fw + stroke * 0.6f, fh + stroke * 0.6f,
                cell / 4, stroke * 1.6f, with_alpha(k_ink, 0.85f));
        c.frame(cx - fw / 2, cy - fh / 2, fw, fh, cell / 4, stroke, color);
        const float reach = cell * 0.62f;
        const Point a = across ? Point{cx - reach, cy} : Point{cx, cy - reach};
        const Point b = across ? Point{cx + reach, cy} : Point{cx, cy + reach};
        inked_line(c, a, b, stroke, color);
        inked_path(c, arrow_head(a, b, cell * 0.3f), stroke, color);
        inked_path(c, arrow_head(b, a, cell * 0.3f), stroke, color);
    } else if (shape == "glow") {
        // A soft light with a four-pointed gleam, brightest in the middle.
        c.fill_by([&](float px, float py) {
            const float u = (px - cx) / (s / 2), v = (py - cy) / (s / 2);
            const float d = std::min(1.0f, std::sqrt(u * u + v * v));
            return with_alpha(color, 0.7f * (1 - d) * (1 - d));
        });
        c.polygon(star(cx, cy, s * 0.42f, s * 0.08f, 4), with_alpha(k_white, 0.85f));
    } else if (shape == "light") {
        // An even light over the whole box, fading out towards its rounded
        // edge: a flash over a gauge, or a light that shows round what is
        // drawn over its middle.
        const float radius = std::min(w, h) / 4, fade = std::min(w, h) / 12;
        c.fill_by([&](float px, float py) {
            const float qx = std::abs(px - cx) - (w / 2 - radius), qy = std::abs(py - cy) - (h / 2 - radius);
            const float outside = std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f)) +
                                  std::min(std::max(qx, qy), 0.0f) - radius;
            return with_alpha(color, 0.7f * std::clamp(-outside / fade, 0.0f, 1.0f));
        });
    } else if (shape == "target") {
        // A ring with four marks pointing in at its middle.
        const float r = s * 0.34f, stroke = std::max(3.0f, s / 14);
        c.ring(cx, cy, r + stroke * 0.3f, stroke * 1.6f, with_alpha(k_ink, 0.85f));
        c.ring(cx, cy, r, stroke, color);
        for (int i = 0; i < 4; ++i) {
            const float a = i * k_pictures_pi / 2;
            inked_line(c, {cx + std::cos(a) * s * 0.47f, cy + std::sin(a) * s * 0.47f},
                       {cx + std::cos(a) * s * 0.2f, cy + std::sin(a) * s * 0.2f}, stroke, color);
        }
    }
}

void button(Canvas& c, const Rgba& color, const std::string& label, const std::string& mark, int states,
            Typeface& face)
{
    const float w = c.width(), h = static_cast<float>(c.height()) / states;
    const Rgba grey{0.5f, 0.5f, 0.5f, 1};
    // Normal, hover, pressed, disabled.
    const Rgba fills[] = {color, shade(color, 0.25f), shade(color, -0.3f), mix(color, grey, 0.75f)};
    const Rgba texts[] = {k_white, k_white, shade(k_white, -0.15f), {0.8f, 0.8f, 0.8f, 0.7f}};
    for (int s = 0; s < states; ++s) {
        const float y = s * h;
        const float radius = h / 4;
        c.round_rect(0, y, w, h, radius, shade(fills[s], -0.55f));
        c.round_rect(2, y + 2, w - 4, h - 4, radius - 1, fills[s]);
        // A lighter upper half, flatter when pressed.
        c.round_rect(4, y + 4, w - 8, h / 2 - 4, radius - 2, with_alpha(k_white, s == 2 ? 0.05f : 0.15f));
        const float press = s == 2 ? 1.0f : 0.0f;
        draw_label(c, face, label, w / 2 + press, y + h / 2 + press, static_cast<int>(h * 0.42f), w - h / 2,
                   texts[s]);
        if (!mark.empty())
            sign(c, mark, texts[s], press, y + h * 0.1f + press, w, h * 0.8f);
    }
}

void icon(Canvas& c, const Rgba& color, const std::string& label, const std::string& symbol, Typeface& face)
{
    const float w = c.width(), h = c.height();
    const float m = std::max(1.0f, std::min(w, h) / 32);
    const float radius = std::min(w, h) / 6;
    const float gleam = 0.12f;
    c.round_rect(m, m, w - 2 * m, h - 2 * m, radius, shade(color, -0.5f));
    c.round_rect(2 * m, 2 * m, w - 4 * m, h - 4 * m, radius - m, color);
    c.round_rect(3 * m, 3 * m, w - 6 * m, (h - 6 * m) / 2, radius - 2 * m, with_alpha(k_white, gleam));
    const Rgba ink = ink_on(color, mix(color, k_white, gleam));
    const bool named = !label.empty();
    draw_label(c, face, symbol, w / 2, named ? h * 0.42f : h / 2, static_cast<int>(h * (named ? 0.5f : 0.62f)),
               w - 6 * m, ink);
    draw_label(c, face, label, w / 2, h * 0.82f, static_cast<int>(h * 0.16f), w - 6 * m, ink);
}

// The speaker as a scene draws them, the thing's upper part filling the
// frame's width: who speaks looks as they stand in their place.
void portrait_of(Canvas& c, const std::string& shape, const Rgba* color, float inset, float bottom, Typeface& face)
{
    const float w = c.width();
    const int side = static_cast<int>(w - 2 * inset);
    Canvas thing(side, side * 2);
    draw_thing(thing, shape, color, std::string(), face);
    const int left = static_cast<int>(inset), top = static_cast<int>(inset);
    for (int y = 0; y < thing.height() && top + y < static_cast<int>(bottom); ++y)
        for (int x = 0; x < thing.width(); ++x)
            c.blend(left + x, top + y, thing.at(x, y), 1);
}

// With a shape, the speaker drawn as that thing, in the colour when one is
// given, else the thing's own.
void portrait(Canvas& c, const Rgba& color, const std::string& label, const std::string& shape, bool tinted,
              Typeface& face)
{
    const float w = c.width(), h = c.height();
    const float s = std::min(w, h);
    c.round_rect(0, 0, w, h, s / 10, hex(0x2a2a3a));
    c.round_rect(s / 40, s / 40, w - s / 20, h - s / 20, s / 12, hex(0x445066));
    if (!shape.empty()) {
        portrait_of(c, shape, tinted ? &color : nullptr, s / 20, h - s / 40, face);
    } else {
        c.ellipse(w / 2, h * 1.02f, w * 0.42f, h * 0.36f, shade(color, -0.35f));
        c.ellipse(w / 2, h * 0.42f, s * 0.25f, s * 0.28f, shade(color, -0.5f));
        c.ellipse(w / 2, h * 0.42f, s * 0.25f - 2, s * 0.28f - 2, color);
        const Rgba ink = shade(color, -0.75f);
        for (const float side : {-1.0f, 1.0f}) {
            c.ellipse(w / 2 + side * s * 0.1f, h * 0.39f, s * 0.04f, s * 0.05f, k_white);
            c.ellipse(w / 2 + side * s * 0.1f, h * 0.4f, s * 0.022f, s * 0.028f, ink);
        }
        c.line({w / 2 - s * 0.07f, h * 0.51f}, {w / 2, h * 0.53f}, s * 0.02f, ink);
        c.line({w / 2, h * 0.53f}, {w / 2 + s * 0.07f, h * 0.51f}, s * 0.02f, ink);
    }
    // Below, the speaker's name on a plate: who speaks is read, not guessed
    // from a letter.
    const float plate = h * 0.17f;
    c.round_rect(s / 20, h - plate - s / 20, w - s / 10, plate, plate / 3, with_alpha(hex(0x1c1c28), 0.85f));
    draw_label(c, face, label, w / 2, h - plate / 2 - s / 20, static_cast<int>(plate * 0.6f), w - s / 5, k_white);
}

std::vector<Point> gem_shape(int kind, float cx, float cy, float r)
{
    switch (kind % 8) {
    case 1:
        return regular(cx, cy, r, 4);
    case 2:
        return regular(cx, cy, r * 1.05f, 4, k_pictures_pi / 4);
    case 3:
        return regular(cx, cy + r * 0.15f, r * 1.1f, 3);
    case 4:
        return regular(cx, cy, r, 6, k_pictures_pi / 6);
    case 5:
        return star(cx, cy, r * 1.05f, r * 0.5f, 5);
    case 6: {
        // A round bottom drawn to a point at the top.
        std::vector<Point> drop;
        const float rr = r * 0.7f, ccy = cy + r * 0.28f;
        for (int i = 0; i <= 24; ++i) {
            const float a = -k_pictures_pi / 6 + (k_pictures_pi + k_pictures_pi / 3) * i / 24;
            drop.push_back({cx + rr * std::cos(a), ccy + rr * std::sin(a)});
        }
        drop.push_back({cx, cy - r});
        return drop;
    }
    case 7:
        return regular(cx, cy, r, 5);
    default:
        return regular(cx, cy, r * 0.9f, 48);
    }
}

// Normal, selected, hint and special, side by side.
void gem(Canvas& c, const Rgba& color, int kind, int variants)
{
    const float w = static_cast<float>(c.width()) / variants, h = c.height();
    for (int v = 0; v < variants; ++v) {
        const float cx = v * w + w / 2, cy = h / 2, r = std::min(w, h) * 0.38f;
        if (v == 2)
            c.ellipse(cx, cy, r * 1.28f, r * 1.28f, Rgba{1, 0.95f, 0.4f, 0.45f});
        c.polygon(gem_shape(kind, cx, cy, r + 2), shade(color, -0.6f));
        c.polygon(gem_shape(kind, cx, cy, r), v == 1 ? shade(color, 0.2f) : color);
        c.ellipse(cx - r * 0.25f, cy - r * 0.35f, r * 0.3f, r * 0.16f, with_alpha(k_white, 0.5f));
        if (v == 1)
            c.ring(cx, cy, std::min(w, h) * 0.48f, 2.5f, k_white);
        if (v == 3)
            c.polygon(star(cx, cy, r * 0.45f, r * 0.2f, 5), k_white);
    }
}

void tile(Canvas& c, const Rgba& color, const std::string& pattern, int index)
{
    const float w = c.width(), h = c.height(), s = std::min(w, h);
    if (pattern == "cell") {
        const Rgba fill = shade(color, 0.25f - 0.12f * index);
        c.round_rect(1, 1, w - 2, h - 2, s / 10, with_alpha(fill, 0.85f));
        for (int i = 0; i < index; ++i) {
            const float inset = 3 + i * s / 20;
            c.frame(inset, inset, w - 2 * inset, h - 2 * inset, s / 12, 1.5f, with_alpha(k_white, 0.6f));
        }
    } else if (pattern == "plate") {
        const Rgba stone = shade(color, 0.1f);
        c.round_rect(1, 1, w - 2, h - 2, s / 16, shade(stone, -0.4f));
        c.round_rect(3, 3, w - 6, h - 6, s / 20, stone);
        c.line({4, 4}, {w - 5, 4}, 2, shade(stone, 0.35f));
        c.line({4, 4}, {4, h - 5}, 2, shade(stone, 0.35f));
        // One crack a level, fanning from the middle.
        for (int i = 0; i < index; ++i) {
            const float a = i * 2.4f;
            const Point mid{w / 2, h / 2};
            const Point bend{w / 2 + std::cos(a) * s * 0.2f, h / 2 + std::sin(a) * s * 0.2f + 3};
            c.line(mid, bend, 1.5f, k_ink);
            c.line(bend, {w / 2 + std::cos(a + 0.3f) * s * 0.42f, h / 2 + std::sin(a + 0.3f) * s * 0.42f}, 1.2f,
                   k_ink);
        }
    } else if (pattern == "chain") {
        const Rgba metal = hex(0xb0b0b8);
        const auto links = [&](Point from, Point to) {
            for (int i = 0; i < 5; ++i) {
                const float t = (i + 0.5f) / 5;
                const Point p{from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t};
                c.ring(p.x, p.y, s * 0.1f, 2.5f, i % 2 ? shade(metal, -0.3f) : metal);
            }
        };
        links({0, 0}, {w, h});
        if (index >= 1)
            links({w, 0}, {0, h});
        if (index >= 2)
            links({w / 2, 0}, {w / 2, h});
        if (index >= 3)
            links({0, h / 2}, {w, h / 2});
    } else if (pattern == "liana") {
        const Rgba green = hex(0x3f8f3a);
        for (int v = 0; v <= index; ++v) {
            const float x0 = w * (0.2f + 0.6f * ((v * 37) % 10) / 10.0f);
            Point last{x0, 0};
            for (int i = 1; i <= 8; ++i) {
                const float y = h * i / 8;
                const Point p{x0 + std::sin(i * 1.3f + v) * s * 0.12f, y};
                c.line(last, p, 2.5f, shade(green, -0.2f));
                if (i % 2 == 0)
                    c.ellipse(p.x + (i % 4 ? 5.0f : -5.0f), p.y, s * 0.08f, s * 0.045f, green);
                last = p;
            }
        }
    } else if (pattern == "gloom") {
        const float alpha = std::min(0.9f, 0.35f + 0.1f * index);
        c.rect(0, 0, w, h, Rgba{0.12f, 0.05f, 0.2f, alpha});
        c.ellipse(w * 0.3f, h * 0.35f, s * 0.22f, s * 0.14f, Rgba{0.3f, 0.15f, 0.4f, 0.35f});
        c.ellipse(w * 0.68f, h * 0.66f, s * 0.25f, s * 0.15f, Rgba{0.3f, 0.15f, 0.4f, 0.35f});
    } else if (pattern == "border") {
        const float t = s / 6;
        const Rgba line = shade(color, 0.3f);
        // Pieces sit centred on the board's outline, in the board's
        // directions (0 right, 1 down, 2 left, 3 up): an edge d runs across
        // the middle, facing a cell in direction d; a corner joins two half
        // edges at the middle: 4 + d toward d and d + 1 (the board's outer
        // corner), 8 + d toward d + 2 and d + 3 (an inner one).
        const Point mid{w / 2, h / 2};
        const Point ends[] = {{w, h / 2}, {w / 2, h}, {0, h / 2}, {w / 2, 0}};
        const int d = index % 4;
        if (index < 4) {
            c.line(ends[(d + 1) % 4], ends[(d + 3) % 4], t, line);
        } else {
            const int first = index < 8 ? d : (d + 2) % 4;
            c.line(mid, ends[first], t, line);
            c.line(mid, ends[(first + 1) % 4], t, line);
            c.ellipse(mid.x, mid.y, t / 2, t / 2, line);
        }
    } else if (pattern == "road") {
        const Rgba earth = hex(0xa08050);
        const float half = s / 6;
        c.ellipse(w / 2, h / 2, half, half, earth);
        const Point mid{w / 2, h / 2};
        // Bit d for a road toward direction d (right, down, left, up); 16
        // marks a dead end, drawn as the hub alone.
        const Point ends[] = {{w, h / 2}, {w / 2, h}, {0, h / 2}, {w / 2, 0}};
        for (int d = 0; d < 4; ++d)
            if (index & (1 << d))
                c.line(mid, ends[d], 2 * half, earth);
        c.ellipse(w / 2, h / 2, half * 0.4f, half * 0.4f, shade(earth, -0.25f));
    }
}

void cursor(Canvas& c, const Rgba& color, const std::string& shape)
{
    const float k = std::min(c.width(), c.height()) / 32.0f;
    const auto at = [k](float x, float y) { return Point{x * k, y * k}; };
    const float stroke = std::max(1.0f, 1.5f * k);
    const auto fill_outlined = [&](const std::vector<Point>& points) {
        c.polygon(points, color);
        outline(c, points, stroke, k_ink);
    };
    if (shape == "arrow") {
        fill_outlined({at(2, 2), at(2, 24), at(8, 18), at(12, 28), at(16, 26), at(12, 17), at(20, 17)});
    } else if (shape == "hand") {
        c.round_rect(7 * k, 13 * k, 18 * k, 16 * k, 5 * k, k_ink);
        c.round_rect(8.5f * k, 14.5f * k, 15 * k, 13 * k, 4 * k, color);
        c.round_rect(9 * k, 2 * k, 6 * k, 16 * k, 3 * k, k_ink);
        c.round_rect(10.5f * k, 3.5f * k, 3 * k, 13 * k, 1.5f * k, color);
    } else if (shape == "use") {
        const std::vector<Point> gear = star(16 * k, 16 * k, 14 * k, 10 * k, 8);
        fill_outlined(gear);
        c.ellipse(16 * k, 16 * k, 5 * k, 5 * k, k_ink);
    } else if (shape == "talk") {
        c.ellipse(16 * k, 13 * k, 14 * k, 10 * k, k_ink);
        c.ellipse(16 * k, 13 * k, 12.5f * k, 8.5f * k, color);
        fill_outlined({at(8, 19), at(5, 29), at(15, 21)});
        for (int i = 0; i < 3; ++i)
            c.ellipse((10 + 6 * i) * k, 13 * k, 1.6f * k, 1.6f * k, k_ink);
    } else if (shape == "zoom") {
        c.line(at(19, 19), at(29, 29), 5 * k, k_ink);
        c.ellipse(13 * k, 13 * k, 11 * k, 11 * k, k_ink);
        c.ellipse(13 * k, 13 * k, 8.5f * k, 8.5f * k, with_alpha(color, 0.6f));
    } else if (shape == "walk") {
        c.ellipse(10 * k, 20 * k, 5 * k, 8 * k, k_ink);
        c.ellipse(10 * k, 20 * k, 3.8f * k, 6.8f * k, color);
        c.ellipse(22 * k, 11 * k, 5 * k, 8 * k, k_ink);
        c.ellipse(22 * k, 11 * k, 3.8f * k, 6.8f * k, color);
    } else if (shape == "wait") {
        fill_outlined({at(7, 3), at(25, 3), at(16, 16)});
        fill_outlined({at(16, 16), at(25, 29), at(7, 29)});
        c.line(at(5, 2), at(27, 2), 2 * k, k_ink);
        c.line(at(5, 30), at(27, 30), 2 * k, k_ink);
    }
}

} // namespace

Canvas draw_picture(const Entry& entry, Typeface& face)
{
    std::vector<std::string> names;
    for (const auto& style : k_styles)
        names.push_back(style.first);
    const std::string style_name = entry.choice("style", names, std::string());
    const Style& style = k_styles.at(style_name);
    static const std::map<std::string, std::vector<std::string>> k_own_keys = {
        {"button", {"states", "sign"}}, {"gem", {"kind", "variants"}}, {"icon", {"symbol"}},
        {"tile", {"pattern", "index"}}, {"cursor", {"shape"}}, {"place", {"place", "seed"}},
        {"thing", {"shape"}}, {"sign", {"shape"}}, {"backdrop", {"bands"}}, {"portrait", {"shape"}},
    };
    const auto own = k_own_keys.find(style_name);
    for (const auto& value : entry.values) {
        const std::string& key = value.first;
        // A place bears no label: its scene names it.
        const bool common = key == "style" || key == "size" || key == "color" || (key == "label" && style_name != "place");
        const bool mine = own != k_own_keys.end() &&
                          std::find(own->second.begin(), own->second.end(), key) != own->second.end();
        if (!common && !mine)
            entry.fail("picture style " + style_name + " has no key \"" + key + "\"");
    }
    const Size size = entry.size("size", style.size);
    const Rgba color = entry.color("color", hex(style.color));
    const std::string label = entry.text("label", std::string());

    if (style_name == "button") {
        const int states = entry.number("states", 4, 1, 4);
        const std::string mark = entry.has("sign") ? entry.choice("sign", k_signs, std::string()) : std::string();
        Canvas c(size.w, size.h * states);
        button(c, color, label, mark, states, face);
        return c;
    }
    if (style_name == "gem") {
        const int kind = entry.number("kind", 0, 0, 99);
        const int variants = entry.number("variants", 1, 1, 4);
        Canvas c(size.w * variants, size.h);
        gem(c, color, kind, variants);
        return c;
    }
    Canvas c(size.w, size.h);
    if (style_name == "place" || style_name == "thing") {
        // These keep their own colours unless one is given.
        const Rgba given = entry.color("color", Rgba{});
        const Rgba* tint = entry.has("color") ? &given : nullptr;
        if (style_name == "place")
            draw_place(c, entry.choice("place", place_names(), std::string()),
                       entry.number("seed", 0, 0, 2147483647), tint);
        else
            draw_thing(c, entry.choice("shape", shape_names(), std::string()), tint, label, face);
        return c;
    }
    if (style_name == "scene") {
        scene(c, color, label, face);
    } else if (style_name == "backdrop") {
        backdrop(c, color, label, face);
        // Bands drawn into the picture rather than laid over it as pictures
        // of their own: the screen then fills each pixel once.
        for (const Band& band : read_bands(entry, c.width())) {
            Canvas b(band.width, c.height());
            backdrop(b, band.color, band.label, face);
            for (int y = 0; y < c.height(); ++y)
                for (int x = 0; x < band.width; ++x)
                    c.blend(band.x + x, y, b.at(x, y), 1);
        }
    } else if (style_name == "panel") {
        panel(c, color, label, face);
    } else if (style_name == "icon") {
        const std::string symbol = entry.text("symbol", first_letter(label));
        icon(c, color, label, symbol, face);
    } else if (style_name == "portrait") {
        const std::string shape = entry.has("shape") ? entry.choice("shape", shape_names(), std::string()) : "";
        portrait(c, color, label, shape, entry.has("color"), face);
    } else if (style_name == "plate") {
        plate(c, color, label, face);
    } else if (style_name == "logo") {
        logo(c, color, label, face);
    } else if (style_name == "ring") {
        ring(c, color);
    } else if (style_name == "sign") {
        // A sign is its own word: a label would sit on top of it.
        if (!label.empty())
            entry.fail("picture style sign takes no label");
        sign(c, entry.choice("shape", k_signs, std::string()), color, 0, 0, c.width(), c.height());
    } else if (style_name == "tile") {
        const std::string pattern =
            entry.choice("pattern", {"cell", "plate", "chain", "liana", "gloom", "border", "road"}, std::string());
        const int high = pattern == "border" ? 11 : pattern == "road" ? 31 : 9;
        tile(c, color, pattern, entry.number("index", 0, 0, high));
    } else {
        cursor(c, color, entry.choice("shape", {"arrow", "hand", "use", "talk", "zoom", "walk", "wait"}, "arrow"));
    }
    return c;
}

} // namespace bake
