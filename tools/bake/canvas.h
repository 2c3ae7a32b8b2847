// A picture being drawn: straight-alpha RGBA in floats, shapes filled by
// their signed distance so that every edge is smoothed over one pixel.
#pragma once

#include <algorithm>
#include <cmath>
#include <vector>

namespace bake {

struct Rgba {
    float r = 0, g = 0, b = 0, a = 0;
};

struct Point {
    float x = 0, y = 0;
};

// Mixes towards white (t > 0) or black (t < 0).
Rgba shade(const Rgba& c, float t);
Rgba with_alpha(const Rgba& c, float a);
Rgba mix(const Rgba& a, const Rgba& b, float t);
// 0xrrggbb, opaque.
Rgba hex(unsigned rgb);

// What a shape is filled with: one colour, or a straight blend from `color`
// at `from` to `to_color` at `to` (constant beyond both ends).
struct Paint {
    Rgba color, to_color;
    Point from, to;
    bool blend = false;
    Paint(const Rgba& c) : color(c), to_color(c) {}
    Paint(const Rgba& a, Point from_point, const Rgba& b, Point to_point)
        : color(a), to_color(b), from(from_point), to(to_point), blend(true)
    {
    }
    Rgba at(float x, float y) const
    {
        if (!blend)
            return color;
        const float dx = to.x - from.x, dy = to.y - from.y, length2 = dx * dx + dy * dy;
        const float t = length2 > 0 ? ((x - from.x) * dx + (y - from.y) * dy) / length2 : 0;
        return mix(color, to_color, std::min(1.0f, std::max(0.0f, t)));
    }
};

class Canvas {
public:
    Canvas(int width, int height);

    int width() const { return m_width; }
    int height() const { return m_height; }
    const Rgba& at(int x, int y) const { return m_pixels[static_cast<std::size_t>(y) * m_width + x]; }

    // Lays colour over the pixel with the coverage as extra opacity.
    void blend(int x, int y, const Rgba& color, float coverage);
    // distance(x, y) < 0 inside; the box bounds the pixels looked at.
    // Templates: a picture calls them per pixel, millions of times.
    template <class Distance>
    void fill(const Distance& distance, const Paint& color, float x0, float y0, float x1, float y1)
    {
        fill_box(distance, color, std::floor(x0) - 1, std::floor(y0) - 1, std::ceil(x1) + 1, std::ceil(y1) + 1);
    }
    // The pixels from (x0, y0) up to, without, (x1, y1) exactly.
    template <class Distance>
    void fill_box(const Distance& distance, const Paint& color, float x0, float y0, float x1, float y1)
    {
        const int left = std::max(0, static_cast<int>(x0)), top = std::max(0, static_cast<int>(y0));
        const int right = std::min(m_width, static_cast<int>(x1)), bottom = std::min(m_height, static_cast<int>(y1));
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x) {
                const float coverage = 0.5f - distance(x + 0.5f, y + 0.5f);
                if (coverage > 0)
                    blend(x, y, color.at(x + 0.5f, y + 0.5f), std::min(coverage, 1.0f));
            }
    }
    // color(x, y) gives each pixel's colour from its centre.
    template <class Color>
    void fill_by(const Color& color)
    {
        for (int y = 0; y < m_height; ++y)
            for (int x = 0; x < m_width; ++x)
                blend(x, y, color(x + 0.5f, y + 0.5f), 1);
    }

    void rect(float x, float y, float w, float h, const Paint& color) { round_rect(x, y, w, h, 0, color); }
    void round_rect(float x, float y, float w, float h, float radius, const Paint& color);
    // An outline of the given width drawn inside the rectangle.
    void frame(float x, float y, float w, float h, float radius, float width, const Paint& color);
    void ellipse(float cx, float cy, float rx, float ry, const Paint& color);
    void ring(float cx, float cy, float r, float width, const Paint& color);
    // Any simple polygon, filled by the even-odd rule.
    void polygon(const std::vector<Point>& points, const Paint& color);
    // A stroke with round ends.
    void line(Point a, Point b, float width, const Paint& color);

    // Bytes of an RGBA8 image, rows from the top.
    std::vector<unsigned char> rgba8() const;

private:
    int m_width;
    int m_height;
    std::vector<Rgba> m_pixels;
};

// The regular polygon of n corners, the first straight up.
std::vector<Point> regular(float cx, float cy, float r, int n, float turn = 0);
// A star of n points between the two radii.
std::vector<Point> star(float cx, float cy, float outer, float inner, int n);

} // namespace bake
