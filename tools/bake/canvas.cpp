/*
 * Colour helpers and the Canvas drawing methods. Each shape method builds a signed-distance lambda
 * (negative inside) and passes it, with a bounding box, to fill or fill_box from canvas.h. Those
 * turn the distance at each pixel centre into coverage and call blend. blend composites straight
 * alpha in float pixels, and rgba8 turns the result into bytes at the end. regular and star only
 * build point lists, which polygon then fills.
 */
#include "tools/bake/canvas.h"

#include <algorithm>
#include <cmath>

namespace bake {

namespace {

constexpr float k_canvas_pi = 3.14159265358979f;

// Clamps coverage-scaled opacity and values on their way to bytes, so nothing outside 0..1 reaches
// a pixel or wraps in a byte.
float clamp01(float v)
{
    return v < 0 ? 0 : (v > 1 ? 1 : v);
}

// Projects p onto ab, with t clamped to 0..1 so the ends act as round caps. A zero-length segment
// gives t = 0, the distance to a. Example: a=(0,0), b=(10,0), p=(15,3) gives t=1.5, clamped to 1,
// and a distance of sqrt(25+9)≈5.83.
float segment_distance(Point p, Point a, Point b)
{
    const float dx = b.x - a.x, dy = b.y - a.y;
    const float length2 = dx * dx + dy * dy;
    float t = length2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / length2 : 0;
    t = clamp01(t);
    const float ex = p.x - (a.x + t * dx), ey = p.y - (a.y + t * dy);
    return std::sqrt(ex * ex + ey * ey);
}

// The signed distance to a rounded box of centre c, half sides h and corner radius r.
float box_distance(float px, float py, float cx, float cy, float hx, float hy, float radius)
{
    // q is how far p lies past the shrunk box on each axis. Outside, the distance is the length of
    // q's positive parts; inside, it is the larger negative part. Subtracting the radius rounds
    // the corners. Example: hx=hy=10, radius 0, p 13 and 14 from the centre: q=(3,4), distance 5.
    const float qx = std::fabs(px - cx) - hx, qy = std::fabs(py - cy) - hy;
    const float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
    return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0f) - radius;
}

} // namespace

Rgba shade(const Rgba& c, float t)
{
    // The sign of t picks white or black, and |t| is the fraction moved, with alpha kept. Example:
    // t=0.25 on a channel of 0.4 gives 0.4+0.6*0.25=0.55.
    const float target = t > 0 ? 1.0f : 0.0f;
    const float k = std::fabs(t);
    return {c.r + (target - c.r) * k, c.g + (target - c.g) * k, c.b + (target - c.b) * k, c.a};
}

Rgba with_alpha(const Rgba& c, float a)
{
    return {c.r, c.g, c.b, a};
}

Rgba mix(const Rgba& a, const Rgba& b, float t)
{
    // t is not clamped here; Paint::at clamps it before calling.
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

Rgba hex(unsigned rgb)
{
    // Example: 0xff8000 gives r=1, g=128/255≈0.502, b=0.
    return {((rgb >> 16) & 0xff) / 255.0f, ((rgb >> 8) & 0xff) / 255.0f, (rgb & 0xff) / 255.0f, 1};
}

// Pixels start as the default Rgba, all zero: transparent. The size_t cast keeps width*height from
// overflowing int.
Canvas::Canvas(int width, int height)
    : m_width(width), m_height(height), m_pixels(static_cast<std::size_t>(width) * height)
{
}

void Canvas::blend(int x, int y, const Rgba& color, float coverage)
{
    // Off-canvas pixels are dropped, so callers may pass boxes that reach past the edges.
    if (x < 0 || y < 0 || x >= m_width || y >= m_height)
        return;
    const float a = clamp01(color.a * coverage);
    if (a <= 0)
        return;
    Rgba& d = m_pixels[static_cast<std::size_t>(y) * m_width + x];
    // Straight-alpha "over": the resulting alpha is a + da(1-a), and each channel is weighted by
    // its alpha and divided by it. out is positive because a > 0. Example: half-opaque white over
    // opaque black gives out=1, r=0.5.
    const float out = a + d.a * (1 - a);
    const auto mix = [&](float s, float t) { return (s * a + t * d.a * (1 - a)) / out; };
    d = {mix(color.r, d.r), mix(color.g, d.g), mix(color.b, d.b), out};
}

void Canvas::round_rect(float x, float y, float w, float h, float radius, const Paint& color)
{
    // Capping the radius at half the shorter side keeps hx and hy from going negative; rect passes
    // radius 0 for sharp corners.
    radius = std::min(radius, std::min(w, h) / 2);
    const float cx = x + w / 2, cy = y + h / 2;
    const float hx = w / 2 - radius, hy = h / 2 - radius;
    fill([=](float px, float py) { return box_distance(px, py, cx, cy, hx, hy, radius); }, color, x, y, x + w,
         y + h);
}

void Canvas::frame(float x, float y, float w, float h, float radius, float width, const Paint& color)
{
    radius = std::min(radius, std::min(w, h) / 2);
    const float cx = x + w / 2, cy = y + h / 2;
    const float hx = w / 2 - radius, hy = h / 2 - radius;
    // Negative only when -width < d < 0, that is, within width pixels inside the box's edge.
    const auto distance = [=](float px, float py) {
        const float d = box_distance(px, py, cx, cy, hx, hy, radius);
        return std::max(d, -d - width);
    };
    // Only the bands along the sides can be reached: four boxes that do not
    // overlap, since a pixel blended twice would come out darker.
    const float band = std::ceil(std::max(width, radius)) + 2;
    // If strips from opposite sides would meet or overlap, one fill over the whole box is used
    // instead.
    if (2 * band >= std::min(w, h)) {
        fill(distance, color, x, y, x + w, y + h);
        return;
    }
    // The outer box is padded by a pixel, as fill pads. The top and bottom strips span the full
    // width, and the side strips lie only between them, so each corner pixel is covered once.
    const float x0 = std::floor(x) - 1, y0 = std::floor(y) - 1;
    const float x1 = std::ceil(x + w) + 1, y1 = std::ceil(y + h) + 1;
    const float top = std::floor(y + band), bottom = std::ceil(y + h - band);
    const float left = std::floor(x + band), right = std::ceil(x + w - band);
    fill_box(distance, color, x0, y0, x1, top);
    fill_box(distance, color, x0, bottom, x1, y1);
    fill_box(distance, color, x0, top, left, bottom);
    fill_box(distance, color, right, top, x1, bottom);
}

void Canvas::ellipse(float cx, float cy, float rx, float ry, const Paint& color)
{
    // The normalised radius minus 1, times the smaller radius. This is exact for a circle; along
    // an ellipse's longer axis the smoothed edge spreads over rx/ry pixels.
    const float scale = std::min(rx, ry);
    fill(
        [=](float px, float py) {
            const float u = (px - cx) / rx, v = (py - cy) / ry;
            return (std::sqrt(u * u + v * v) - 1) * scale;
        },
        color, cx - rx, cy - ry, cx + rx, cy + ry);
}

void Canvas::ring(float cx, float cy, float r, float width, const Paint& color)
{
    fill(
        [=](float px, float py) {
            const float d = std::hypot(px - cx, py - cy);
            // The band is centred at r - width/2 so its outer edge lies at r. Example: r=10,
            // width=4 fills the distances 6..10 from the centre.
            return std::fabs(d - (r - width / 2)) - width / 2;
        },
        color, cx - r, cy - r, cx + r, cy + r);
}

void Canvas::polygon(const std::vector<Point>& points, const Paint& color)
{
    if (points.size() < 3)
        return;
    float x0 = points[0].x, y0 = points[0].y, x1 = x0, y1 = y0;
    for (const Point& p : points) {
        x0 = std::min(x0, p.x);
        y0 = std::min(y0, p.y);
        x1 = std::max(x1, p.x);
        y1 = std::max(y1, p.y);
    }
    fill(
        [&points](float px, float py) {
            // The nearest edge gives the size of the distance and the crossing count gives its
            // sign. j trails i and starts at n-1, so the last edge closes the polygon. The
            // division only runs when a.y != b.y, because && stops first. The cost is each edge at
            // each pixel.
            float nearest = 1e9f;
            bool inside = false;
            const std::size_t n = points.size();
            for (std::size_t i = 0, j = n - 1; i < n; j = i++) {
                const Point a = points[j], b = points[i];
                nearest = std::min(nearest, segment_distance({px, py}, a, b));
                if ((b.y > py) != (a.y > py) && px < (a.x - b.x) * (py - b.y) / (a.y - b.y) + b.x)
                    inside = !inside;
            }
            return inside ? -nearest : nearest;
        },
        color, x0, y0, x1, y1);
}

void Canvas::line(Point a, Point b, float width, const Paint& color)
{
    const float r = width / 2;
    // Round ends come from segment_distance's clamp; the box is widened by half the width on every
    // side.
    fill([=](float px, float py) { return segment_distance({px, py}, a, b) - r; }, color,
         std::min(a.x, b.x) - r, std::min(a.y, b.y) - r, std::max(a.x, b.x) + r, std::max(a.y, b.y) + r);
}

std::vector<unsigned char> Canvas::rgba8() const
{
    std::vector<unsigned char> out(m_pixels.size() * 4);
    // lround rounds to nearest: 0.5 becomes 128, not 127.
    const auto byte = [](float v) { return static_cast<unsigned char>(std::lround(clamp01(v) * 255)); };
    unsigned char* at = out.data();
    for (const Rgba& p : m_pixels) {
        // Fully transparent pixels keep no colour, so equal pictures give equal bytes.
        const unsigned char a = byte(p.a);
        if (a != 0) {
            at[0] = byte(p.r);
            at[1] = byte(p.g);
            at[2] = byte(p.b);
            at[3] = a;
        }
        at += 4;
    }
    return out;
}

std::vector<Point> regular(float cx, float cy, float r, int n, float turn)
{
    std::vector<Point> out;
    for (int i = 0; i < n; ++i) {
        // Starting at -pi/2 puts the first corner straight up, since y grows downward, and the
        // corners then go clockwise on screen. n=4 gives top, right, bottom, left. n <= 0 gives no
        // points.
        const float angle = -k_canvas_pi / 2 + turn + 2 * k_canvas_pi * i / n;
        out.push_back({cx + r * std::cos(angle), cy + r * std::sin(angle)});
    }
    return out;
}

std::vector<Point> star(float cx, float cy, float outer, float inner, int n)
{
    std::vector<Point> out;
    for (int i = 0; i < 2 * n; ++i) {
        const float r = i % 2 ? inner : outer;
        // 2n points, pi/n apart, alternating outer and inner. n=5 gives 10 points 36° apart.
        const float angle = -k_canvas_pi / 2 + k_canvas_pi * i / n;
        out.push_back({cx + r * std::cos(angle), cy + r * std::sin(angle)});
    }
    return out;
}

} // namespace bake
