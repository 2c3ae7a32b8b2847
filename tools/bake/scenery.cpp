// Places and things of the location scenes: a backdrop drawn as a place of
// its kind, and the shapes that stand in it, each outlined dark and lit from
// above so that it reads on any backdrop.
#include "tools/bake/bakers.h"
#include "tools/bake/typeface.h"

#include <cmath>
#include <cstdint>
#include <map>

namespace bake {

// Its own namespace: the baker may be built as one unit, where every file's
// unnamed namespace is the same.
namespace {
namespace scenery {

constexpr float k_pi = 3.14159265358979f;

// ---------------------------------------------------------------- things

// The shape's box on the canvas; u, v run 0..1 across it.
struct Pen {
    // Pen bundles a canvas with the box a shape is drawn in, in canvas pixels. t is the outline
    // thickness in pixels. Every shape function reads its coordinates as shares of this box, so
    // one drawing serves any size. draw_thing builds the Pen and sets t to at least 1.2, else 3.5%
    // of the box's smaller side.
    Canvas& c;
    float x, y, w, h, t;
    // Maps box units to pixels. For example, with x = 10 and w = 200, u = 0.5 gives 110.
    Point p(float u, float v) const { return {x + u * w, y + v * h}; }
    // Reads the list as u, v pairs. The loop stops before a lone trailing value, so an odd-length
    // list drops its last number.
    std::vector<Point> pts(const std::vector<float>& uv) const
    {
        std::vector<Point> out;
        for (std::size_t i = 0; i + 1 < uv.size(); i += 2)
            out.push_back(p(uv[i], uv[i + 1]));
        return out;
    }
};

// The outline tone under every outlined shape: the fill colour shaded by -0.72. Callers reapply
// the shape's alpha, so a translucent shape gets an equally translucent outline.
Rgba ink(const Rgba& c)
{
    return shade(c, -0.72f);
}

// Lit from above: lighter at v0, darker at v1.
Paint lit(const Pen& p, const Rgba& c, float v0, float v1)
{
    // Both gradient ends sit at u = 0, so only the vertical position changes the colour. v0 and v1
    // are box units, converted through the Pen.
    return Paint(shade(c, 0.22f), p.p(0, v0), shade(c, -0.3f), p.p(0, v1));
}

void oval(Pen& p, float u, float v, float ru, float rv, const Rgba& c)
{
    // Draws the outline as a larger ellipse, then the lit fill as a smaller one on top, so the
    // dark band of width t straddles the nominal rim. t is capped at half the smaller radius so
    // the fill never shrinks to nothing. For example, rx 20, ry 8 and p.t 7 give t = 4, an outline
    // of 22 x 10 and a fill of 18 x 6.
    const Point m = p.p(u, v);
    const float rx = ru * p.w, ry = rv * p.h, t = std::min(p.t, std::min(rx, ry) * 0.5f);
    p.c.ellipse(m.x, m.y, rx + t / 2, ry + t / 2, with_alpha(ink(c), c.a));
    p.c.ellipse(m.x, m.y, rx - t / 2, ry - t / 2, lit(p, c, v - rv, v + rv));
}

void block(Pen& p, float u0, float v0, float u1, float v1, float round, const Rgba& c)
{
    // round is a share of the rect's smaller side, so the same value gives the same look at any
    // size. The outline rect grows by t/2 on each side with radius r + t/2. The fill shrinks by
    // t/2 with radius r - t/2, floored at 0 so square corners stay valid.
    const Point a = p.p(u0, v0), b = p.p(u1, v1);
    const float r = round * std::min(b.x - a.x, b.y - a.y), t = p.t;
    p.c.round_rect(a.x - t / 2, a.y - t / 2, b.x - a.x + t, b.y - a.y + t, r + t / 2, with_alpha(ink(c), c.a));
    p.c.round_rect(a.x + t / 2, a.y + t / 2, b.x - a.x - t, b.y - a.y - t, std::max(0.0f, r - t / 2),
                   lit(p, c, v0, v1));
}

void poly(Pen& p, const std::vector<float>& uv, const Rgba& c)
{
    // Finds the smallest and largest v among the vertices, so the lighting gradient spans exactly
    // the polygon's own height. Odd indices hold the v values.
    float v0 = 1, v1 = 0;
    for (std::size_t i = 1; i < uv.size(); i += 2) {
        v0 = std::min(v0, uv[i]);
        v1 = std::max(v1, uv[i]);
    }
    const std::vector<Point> points = p.pts(uv);
    p.c.polygon(points, lit(p, c, v0, v1));
    // Draws the outline as one line per edge, after the fill. j trails i and starts at the last
    // point, so the first pass draws the closing edge from the last vertex back to the first.
    for (std::size_t i = 0, j = points.size() - 1; i < points.size(); j = i++)
        p.c.line(points[j], points[i], p.t, with_alpha(ink(c), c.a));
}

// A stroke with an outline; its width is a share of the smaller side.
void rod(Pen& p, float u0, float v0, float u1, float v1, float width, const Rgba& c)
{
    // For example, width 0.1 in a 100 x 200 box with t 3.5 gives wd = 10, an outline line of 13.5
    // and a colour line of 8.6. That leaves about 2.45 px of outline on each side. The colour line
    // never goes below 1 px.
    const float wd = width * std::min(p.w, p.h);
    p.c.line(p.p(u0, v0), p.p(u1, v1), wd + p.t, with_alpha(ink(c), c.a));
    p.c.line(p.p(u0, v0), p.p(u1, v1), std::max(1.0f, wd - p.t * 0.4f), c);
}

// A plain line of detail, without outline.
void mark(Pen& p, float u0, float v0, float u1, float v1, float width, const Rgba& c)
{
    // Width is a share of the box's smaller side, floored at 1 px so thin details never vanish on
    // small canvases.
    p.c.line(p.p(u0, v0), p.p(u1, v1), std::max(1.0f, width * std::min(p.w, p.h)), c);
}

void spot(Pen& p, float u, float v, float ru, float rv, const Rgba& c)
{
    // Flat colour with no outline and no lighting. It is used for eyes, spots and highlights laid
    // over outlined parts.
    const Point m = p.p(u, v);
    p.c.ellipse(m.x, m.y, ru * p.w, rv * p.h, c);
}

void shine(Pen& p, float u, float v, float ru, float rv, float alpha = 0.5f)
{
    // A white highlight ellipse; alpha sets its strength, 0.5 by default.
    spot(p, u, v, ru, rv, Rgba{1, 1, 1, alpha});
}

// Soft light or shadow: `alpha` in the middle, fading smoothly to nothing at the rim.
void soft(Canvas& c, float cx, float cy, float rx, float ry, const Rgba& color, float alpha)
{
    // Visits only the ellipse's bounding box, clipped to the canvas, so glows that reach past an
    // edge cost nothing there.
    const int x0 = std::max(0, static_cast<int>(cx - rx)), x1 = std::min(c.width(), static_cast<int>(cx + rx) + 1);
    const int y0 = std::max(0, static_cast<int>(cy - ry)), y1 = std::min(c.height(), static_cast<int>(cy + ry) + 1);
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            // Samples each pixel at its centre. d is 1 at the middle and 0 on the rim, and the
            // weight alpha * d * d makes the falloff smooth. At half the radius, d = 0.75, so the
            // weight is 0.5625 * alpha. Pixels outside the ellipse have d <= 0 and are left alone.
            const float u = (x + 0.5f - cx) / rx, v = (y + 0.5f - cy) / ry, d = 1 - (u * u + v * v);
            if (d > 0)
                c.blend(x, y, color, alpha * d * d);
        }
}

void glow_at(Pen& p, float u, float v, float ru, float rv, const Rgba& c, float alpha)
{
    // Same soft glow, with centre and radii given as shares of the Pen's box.
    const Point m = p.p(u, v);
    soft(p.c, m.x, m.y, ru * p.w, rv * p.h, c, alpha);
}

const Rgba k_bright{1, 1, 1, 1};
const Rgba k_dark{0.05f, 0.04f, 0.06f, 1};
const Rgba k_metal = hex(0x9a9ca4);
const Rgba k_gold = hex(0xd4a830);
const Rgba k_wood = hex(0x8b5a2b);

void figure(Pen& p, const Rgba& c)
{
    const Rgba skin = hex(0xe0b08a);
    block(p, 0.34f, 0.66f, 0.48f, 0.98f, 0.3f, shade(c, -0.55f));
    block(p, 0.52f, 0.66f, 0.66f, 0.98f, 0.3f, shade(c, -0.55f));
    rod(p, 0.3f, 0.3f, 0.14f, 0.58f, 0.16f, c);
    rod(p, 0.7f, 0.3f, 0.86f, 0.58f, 0.16f, c);
    oval(p, 0.14f, 0.61f, 0.08f, 0.045f, skin);
    oval(p, 0.86f, 0.61f, 0.08f, 0.045f, skin);
    poly(p, {0.3f, 0.25f, 0.7f, 0.25f, 0.8f, 0.74f, 0.2f, 0.74f}, c);
    mark(p, 0.24f, 0.5f, 0.76f, 0.5f, 0.08f, shade(c, -0.5f));
    oval(p, 0.5f, 0.14f, 0.2f, 0.115f, skin);
    poly(p, {0.28f, 0.12f, 0.3f, 0.04f, 0.5f, 0.0f, 0.7f, 0.04f, 0.72f, 0.12f, 0.6f, 0.07f, 0.4f, 0.07f},
         hex(0x5a3a20));
    spot(p, 0.42f, 0.15f, 0.03f, 0.018f, k_dark);
    spot(p, 0.58f, 0.15f, 0.03f, 0.018f, k_dark);
}

void spirit(Pen& p, const Rgba& c)
{
    // The glow comes first so the body polygon sits on top of it.
    glow_at(p, 0.5f, 0.45f, 0.5f, 0.46f, c, 0.35f);
    std::vector<float> body;
    for (int i = 0; i <= 12; ++i) {
        // Angles run from pi to 2 pi, where sine is not positive. The 13 points therefore trace
        // the top half of an ellipse from u 0.12 over the crown to u 0.88.
        const float a = k_pi + k_pi * i / 12;
        body.insert(body.end(), {0.5f + 0.38f * std::cos(a), 0.36f + 0.3f * std::sin(a)});
    }
    for (int i = 0; i <= 8; ++i) {
        // The hem runs back from u 0.88 to 0.12 in 8 steps, closing the outline. Odd steps sit at
        // v 0.86 and even ones at 0.98, with a small sine wobble, which gives a ragged lower edge.
        const float u = 0.88f - 0.76f * i / 8;
        body.insert(body.end(), {u, (i % 2 ? 0.86f : 0.98f) - 0.04f * std::sin(i * 1.7f)});
    }
    poly(p, body, with_alpha(c, 0.85f));
    shine(p, 0.38f, 0.2f, 0.1f, 0.06f, 0.4f);
    for (float u : {0.36f, 0.64f}) {
        spot(p, u, 0.4f, 0.1f, 0.09f, k_dark);
        spot(p, u + 0.02f, 0.39f, 0.04f, 0.035f, hex(0x9ff0ff));
    }
    spot(p, 0.5f, 0.6f, 0.1f, 0.05f, with_alpha(k_dark, 0.8f));
}

void creature(Pen& p, const Rgba& c)
{
    const Rgba dark = shade(c, -0.3f);
    // Of the four legs, only the one at u 0.44 falls inside 0.4..0.6 and takes the darker tone.
    // The legs are drawn before the body, which covers their tops.
    for (float u : {0.32f, 0.44f, 0.7f, 0.82f})
        block(p, u, 0.7f, u + 0.1f, 0.98f, 0.3f, u > 0.4f && u < 0.6f ? dark : c);
    oval(p, 0.6f, 0.55f, 0.36f, 0.28f, c);
    shine(p, 0.55f, 0.38f, 0.18f, 0.06f, 0.3f);
    poly(p, {0.1f, 0.12f, 0.14f, 0.0f, 0.22f, 0.1f}, dark);
    poly(p, {0.3f, 0.1f, 0.38f, 0.0f, 0.4f, 0.14f}, dark);
    oval(p, 0.24f, 0.3f, 0.18f, 0.2f, c);
    oval(p, 0.14f, 0.42f, 0.1f, 0.08f, shade(c, 0.25f));
    spot(p, 0.08f, 0.4f, 0.025f, 0.025f, k_dark);
    spot(p, 0.2f, 0.26f, 0.035f, 0.04f, hex(0xfff0a0));
    spot(p, 0.2f, 0.26f, 0.015f, 0.025f, k_dark);
    mark(p, 0.08f, 0.48f, 0.18f, 0.48f, 0.03f, ink(c));
}

void winged(Pen& p, const Rgba& c, bool bat)
{
    // The two wing polygons mirror each other about u 0.5. Each sweeps from the shoulder out to a
    // tip and back through scalloped points to the body.
    if (bat) {
        poly(p, {0.5f, 0.35f, 0.2f, 0.08f, 0.0f, 0.3f, 0.08f, 0.5f, 0.16f, 0.45f, 0.24f, 0.62f, 0.32f, 0.52f,
                 0.42f, 0.68f},
             c);
        poly(p, {0.5f, 0.35f, 0.8f, 0.08f, 1.0f, 0.3f, 0.92f, 0.5f, 0.84f, 0.45f, 0.76f, 0.62f, 0.68f, 0.52f,
                 0.58f, 0.68f},
             c);
        poly(p, {0.42f, 0.3f, 0.42f, 0.12f, 0.47f, 0.24f, 0.53f, 0.24f, 0.58f, 0.12f, 0.58f, 0.3f}, c);
        oval(p, 0.5f, 0.5f, 0.09f, 0.28f, c);
        spot(p, 0.46f, 0.33f, 0.02f, 0.03f, hex(0xffd040));
        spot(p, 0.54f, 0.33f, 0.02f, 0.03f, hex(0xffd040));
        return;
    }
    // A moth: broad forewings swept out flat, small hindwings, feathered feelers.
    const Rgba dot = shade(c, -0.45f);
    for (float s : {-1.0f, 1.0f}) {
        const auto x = [s](float u) { return 0.5f + s * u; };
        poly(p, {x(0.02f), 0.5f, x(0.2f), 0.66f, x(0.28f), 0.94f, x(0.06f), 0.8f}, shade(c, -0.12f));
        poly(p, {x(0.02f), 0.3f, x(0.46f), 0.1f, x(0.48f), 0.32f, x(0.38f), 0.6f, x(0.04f), 0.56f}, c);
        spot(p, x(0.3f), 0.38f, 0.06f, 0.08f, dot);
        spot(p, x(0.3f), 0.38f, 0.025f, 0.035f, shade(c, 0.5f));
        mark(p, x(0.1f), 0.32f, x(0.4f), 0.2f, 0.02f, shade(c, -0.25f));
        for (int i = 0; i < 4; ++i) {
            // The barbs sit along the feeler line drawn after this loop, from x(0.03), v 0.2 to
            // x(0.16), v 0.02. The 0.13 and 0.18 steps are that line's run in u and v. For
            // example, t 0.25 puts a barb root at x(0.0625), v 0.155. The feeler line is drawn
            // last so it covers the barbs' roots.
            const float t = 0.25f + 0.2f * i;
            mark(p, x(0.03f + 0.13f * t), 0.2f - 0.18f * t, x(0.03f + 0.13f * t + 0.04f), 0.2f - 0.18f * t + 0.03f,
                 0.015f, ink(c));
        }
        mark(p, x(0.03f), 0.2f, x(0.16f), 0.02f, 0.025f, ink(c));
    }
    // The body oval is drawn after both sides so it covers the wing roots. The three marks are the
    // segments of the abdomen.
    oval(p, 0.5f, 0.5f, 0.06f, 0.34f, shade(c, -0.3f));
    for (int i = 1; i < 4; ++i)
        mark(p, 0.46f, 0.5f + 0.08f * i, 0.54f, 0.5f + 0.08f * i, 0.015f, ink(c));
}

void bird(Pen& p, const Rgba& c)
{
    // Legs first, then tail, body, belly patch, head, beak and eye. The wing polygon comes last so
    // it lies over the body.
    mark(p, 0.42f, 0.78f, 0.38f, 0.98f, 0.04f, hex(0xc08020));
    mark(p, 0.52f, 0.78f, 0.54f, 0.98f, 0.04f, hex(0xc08020));
    poly(p, {0.72f, 0.5f, 1.0f, 0.38f, 0.98f, 0.6f}, shade(c, -0.2f));
    oval(p, 0.5f, 0.58f, 0.3f, 0.26f, c);
    spot(p, 0.46f, 0.66f, 0.18f, 0.12f, shade(c, 0.45f));
    oval(p, 0.26f, 0.3f, 0.16f, 0.2f, c);
    poly(p, {0.12f, 0.26f, 0.0f, 0.34f, 0.13f, 0.38f}, hex(0xe0a020));
    spot(p, 0.22f, 0.27f, 0.035f, 0.045f, k_dark);
    shine(p, 0.21f, 0.25f, 0.012f, 0.015f, 0.9f);
    poly(p, {0.42f, 0.46f, 0.74f, 0.44f, 0.66f, 0.7f}, shade(c, -0.3f));
}

void heap(Pen& p, const Rgba& c)
{
    // Mounds side by side on one foot: all outlines first, so that they merge.
    const float mounds[][4] = {{0.28f, 0.66f, 0.27f, 0.3f}, {0.54f, 0.56f, 0.32f, 0.42f}, {0.76f, 0.7f, 0.22f, 0.26f},
                               {0.5f, 0.84f, 0.49f, 0.14f}};
    // Each mound is u, v, ru, rv. All outlines are grown by half of t, converted to box units
    // through w and h, so the dark band is t pixels wide whatever the box shape.
    for (const auto& m : mounds)
        spot(p, m[0], m[1], m[2] + 0.5f * p.t / p.w, m[3] + 0.5f * p.t / p.h, ink(c));
    // Mounds with v above 0.8 form the foot and are darkened. The others lighten the higher they
    // sit: v 0.56 shades by about +0.07 and v 0.7 by about 0.
    for (const auto& m : mounds)
        spot(p, m[0], m[1], m[2] - 0.5f * p.t / p.w, m[3] - 0.5f * p.t / p.h,
             m[1] > 0.8f ? shade(c, -0.15f) : shade(c, 0.1f - 0.12f * (m[1] - 0.5f) * 4));
    shine(p, 0.5f, 0.25f, 0.12f, 0.06f, 0.6f);
    shine(p, 0.28f, 0.45f, 0.08f, 0.05f, 0.5f);
}

void stone_at(Pen& p, float u, float v, float ru, float rv, const Rgba& c, int turn)
{
    std::vector<float> uv;
    for (int i = 0; i < 9; ++i) {
        // Nine vertices go round an ellipse, rotated by turn radians. k varies each radius between
        // 0.7 and 1.0, so each turn value gives its own fixed outline, the same on every run.
        const float a = 2 * k_pi * i / 9 + turn;
        const float k = 0.85f + 0.15f * std::sin(i * 2.3f + turn);
        uv.insert(uv.end(), {u + ru * k * std::cos(a), std::min(v + rv, v + rv * k * std::sin(a))});
    }
    poly(p, uv, c);
    // The highlight sits up and to the left of the centre, matching the light from above used by
    // lit().
    shine(p, u - ru * 0.3f, v - rv * 0.45f, ru * 0.3f, rv * 0.15f, 0.3f);
}

void stone(Pen& p, const Rgba& c)
{
    // One large stone; turn 1 fixes its outline. The two marks form a crack running down and
    // right.
    stone_at(p, 0.5f, 0.52f, 0.48f, 0.46f, c, 1);
    mark(p, 0.56f, 0.2f, 0.62f, 0.45f, 0.03f, ink(c));
    mark(p, 0.62f, 0.45f, 0.72f, 0.55f, 0.03f, ink(c));
}

void rocks(Pen& p, const Rgba& c)
{
    // Drawn back to front: the two lower stones, the taller middle one over them, and the small
    // front stone last, each in a slightly different shade.
    stone_at(p, 0.28f, 0.68f, 0.26f, 0.3f, shade(c, -0.1f), 0);
    stone_at(p, 0.72f, 0.7f, 0.26f, 0.28f, c, 2);
    stone_at(p, 0.5f, 0.4f, 0.24f, 0.34f, shade(c, 0.1f), 3);
    stone_at(p, 0.5f, 0.82f, 0.18f, 0.16f, shade(c, 0.05f), 4);
}

void stick(Pen& p, const Rgba& c)
{
    // Three rods: the thick lower limb, the upper limb continuing from near its end, and a thin
    // twig rising from the joint. The spot is a knot and the mark a lit edge.
    rod(p, 0.04f, 0.72f, 0.5f, 0.48f, 0.28f, c);
    rod(p, 0.48f, 0.49f, 0.96f, 0.34f, 0.24f, c);
    rod(p, 0.55f, 0.46f, 0.72f, 0.1f, 0.12f, c);
    spot(p, 0.3f, 0.6f, 0.03f, 0.08f, ink(c));
    mark(p, 0.1f, 0.64f, 0.4f, 0.5f, 0.04f, shade(c, 0.3f));
}

void branches(Pen& p, const Rgba& c)
{
    const Rgba leaf = hex(0x5a8a3a);
    // Each twig is from u, v to u, v. The one starting at v 1 is the trunk and gets the thicker
    // rod. The literal 1 compares exactly as a float.
    const float twigs[][4] = {{0.5f, 1, 0.5f, 0.1f},   {0.5f, 0.7f, 0.1f, 0.3f}, {0.5f, 0.55f, 0.9f, 0.2f},
                              {0.5f, 0.4f, 0.25f, 0.05f}, {0.3f, 0.5f, 0.05f, 0.6f}, {0.7f, 0.4f, 0.95f, 0.5f}};
    for (const auto& t : twigs)
        rod(p, t[0], t[1], t[2], t[3], t[1] == 1 ? 0.09f : 0.05f, c);
    // The leaves sit at each twig's far end. They are drawn in a second pass so no later rod
    // covers them.
    for (const auto& t : twigs)
        oval(p, t[2], t[3], 0.06f, 0.05f, leaf);
}

void liana(Pen& p, const Rgba& c)
{
    for (int v = 0; v < 3; ++v) {
        // Three vines hang from u 0.2, 0.5 and 0.8. The middle one is odd and reaches v 0.84; the
        // other two stop at 0.7.
        const float u0 = 0.2f + 0.3f * v, end = 0.7f + 0.14f * (v % 2);
        // last and q hold box units, not pixels; rod converts them.
        Point last{u0, 0};
        for (int i = 1; i <= 10; ++i) {
            const float t = i / 10.0f * end;
            // Each vine is ten rod segments swaying up to 0.08 sideways, its phase shifted per
            // vine so they do not move in step.
            const Point q{u0 + 0.08f * std::sin(i * 1.1f + v * 2), t};
            rod(p, last.x, last.y, q.x, q.y, 0.04f, shade(c, -0.25f));
            // A leaf at every second joint. Joints 2, 6 and 10 put it to the right; 4 and 8 put it
            // to the left.
            if (i % 2 == 0)
                oval(p, q.x + (i % 4 ? 0.08f : -0.08f), q.y, 0.08f, 0.035f, c);
            last = q;
        }
    }
}

void mushroom(Pen& p, const Rgba& c)
{
    // The stem is drawn first so the cap covers its top.
    block(p, 0.38f, 0.45f, 0.62f, 0.98f, 0.3f, hex(0xeee4cc));
    std::vector<float> cap;
    for (int i = 0; i <= 16; ++i) {
        // Seventeen points trace the top half of an ellipse from u 0.01 to 0.99. poly closes the
        // shape along the straight chord at v 0.52.
        const float a = k_pi + k_pi * i / 16;
        cap.insert(cap.end(), {0.5f + 0.49f * std::cos(a), 0.52f + 0.5f * std::sin(a)});
    }
    poly(p, cap, c);
    for (const auto& s : {std::pair<float, float>{0.3f, 0.3f}, {0.55f, 0.16f}, {0.72f, 0.36f}, {0.45f, 0.4f}})
        spot(p, s.first, s.second, 0.06f, 0.05f, hex(0xfff6e6));
}

void flower(Pen& p, const Rgba& c)
{
    const Rgba leaf = hex(0x4a8a3a);
    rod(p, 0.5f, 0.35f, 0.5f, 1, 0.07f, leaf);
    oval(p, 0.34f, 0.72f, 0.14f, 0.05f, leaf);
    oval(p, 0.66f, 0.62f, 0.14f, 0.05f, leaf);
    // Six petals, 60 degrees apart round the centre at v 0.3. The centre oval is drawn last, over
    // their inner ends.
    for (int i = 0; i < 6; ++i) {
        const float a = 2 * k_pi * i / 6;
        oval(p, 0.5f + 0.26f * std::cos(a), 0.3f + 0.17f * std::sin(a), 0.2f, 0.12f, c);
    }
    oval(p, 0.5f, 0.3f, 0.17f, 0.11f, hex(0xf0c020));
}

void tree(Pen& p, const Rgba& c)
{
    block(p, 0.42f, 0.55f, 0.58f, 0.99f, 0.1f, k_wood);
    const float blobs[][3] = {{0.3f, 0.45f, 0.24f}, {0.7f, 0.45f, 0.24f}, {0.5f, 0.28f, 0.3f}, {0.5f, 0.5f, 0.22f}};
    // As in heap, all outlines go down before any fill so the crown reads as one merged shape.
    // Here each outline grows by the full t in box units.
    for (const auto& b : blobs)
        spot(p, b[0], b[1], b[2] + p.t / p.w, b[2] * 0.75f + p.t / p.h, ink(c));
    // The fills use the canvas directly instead of oval, so no blob gets its own outline. Each
    // gradient spans its own blob's height.
    for (const auto& b : blobs)
        p.c.ellipse(p.p(b[0], b[1]).x, p.p(b[0], b[1]).y, b[2] * p.w, b[2] * 0.75f * p.h,
                    lit(p, c, b[1] - b[2], b[1] + b[2]));
    shine(p, 0.4f, 0.16f, 0.1f, 0.05f, 0.3f);
}

void ice(Pen& p, const Rgba& c)
{
    // The block is slightly translucent. The three bright marks are facet edges meeting at u 0.38,
    // v 0.5, and a shine sits top left.
    poly(p, {0.1f, 0.2f, 0.4f, 0.02f, 0.92f, 0.1f, 0.98f, 0.7f, 0.7f, 0.98f, 0.04f, 0.86f}, with_alpha(c, 0.9f));
    mark(p, 0.4f, 0.02f, 0.38f, 0.5f, 0.02f, with_alpha(k_bright, 0.7f));
    mark(p, 0.38f, 0.5f, 0.04f, 0.86f, 0.02f, with_alpha(k_bright, 0.5f));
    mark(p, 0.38f, 0.5f, 0.98f, 0.7f, 0.02f, with_alpha(k_bright, 0.5f));
    shine(p, 0.26f, 0.25f, 0.1f, 0.05f, 0.7f);
}

void water(Pen& p, const Rgba& c)
{
    // A rim oval, then the pool and a deeper darker centre, both unoutlined.
    oval(p, 0.5f, 0.5f, 0.49f, 0.46f, hex(0x6a6050));
    spot(p, 0.5f, 0.52f, 0.43f, 0.36f, c);
    spot(p, 0.5f, 0.6f, 0.36f, 0.26f, shade(c, -0.25f));
    // Each ripple runs from 0.5 - 0.4v to 0.5 + 0.3v, so lower ripples are longer. v 0.4 spans
    // 0.34..0.62, and v 0.7 spans 0.22..0.71.
    for (const float v : {0.4f, 0.56f, 0.7f})
        mark(p, 0.5f - v * 0.4f, v, 0.5f + v * 0.3f, v, 0.03f, Rgba{1, 1, 1, 0.45f});
}

void fire(Pen& p, const Rgba& c)
{
    // The glow comes first so it lies under the logs and flames. The two rods cross to form the
    // log pile.
    glow_at(p, 0.5f, 0.55f, 0.5f, 0.45f, hex(0xffb040), 0.45f);
    rod(p, 0.14f, 0.94f, 0.86f, 0.8f, 0.12f, k_wood);
    rod(p, 0.14f, 0.8f, 0.86f, 0.94f, 0.12f, shade(k_wood, -0.15f));
    // The outer flame with jagged peaks, then a smaller inner flame and a bright spot at the base,
    // drawn in that order so each sits inside the last.
    poly(p, {0.22f, 0.84f, 0.18f, 0.55f, 0.32f, 0.38f, 0.36f, 0.52f, 0.48f, 0.08f, 0.6f, 0.4f, 0.66f, 0.28f,
             0.82f, 0.56f, 0.78f, 0.84f},
         c);
    poly(p, {0.34f, 0.84f, 0.32f, 0.64f, 0.42f, 0.5f, 0.5f, 0.32f, 0.58f, 0.52f, 0.68f, 0.62f, 0.66f, 0.84f},
         hex(0xffd040));
    spot(p, 0.5f, 0.74f, 0.1f, 0.09f, hex(0xfff4c0));
}

void smoke(Pen& p, const Rgba& c)
{
    // Six puffs rise from v 0.88 in steps of 0.15 and widen from r 0.14 to 0.29. Each is a darker
    // translucent puff under a lighter one set a little up and to the left.
    for (int i = 0; i < 6; ++i) {
        const float v = 0.88f - i * 0.15f, r = 0.14f + i * 0.03f;
        spot(p, 0.5f + 0.12f * std::sin(i * 1.9f), v, r * 1.5f, r * 0.7f, with_alpha(shade(c, -0.3f), 0.35f));
        spot(p, 0.5f + 0.12f * std::sin(i * 1.9f) - 0.03f, v - 0.02f, r * 1.3f, r * 0.6f, with_alpha(c, 0.45f));
    }
}

void door(Pen& p, const Rgba& c)
{
    const Rgba stone = hex(0x7a746a);
    // The stone frame's outline is a pointed arch. The wooden leaf follows the same shape inset.
    poly(p, {0.02f, 1, 0.02f, 0.24f, 0.14f, 0.08f, 0.5f, 0.0f, 0.86f, 0.08f, 0.98f, 0.24f, 0.98f, 1}, stone);
    poly(p, {0.12f, 0.98f, 0.12f, 0.28f, 0.22f, 0.15f, 0.5f, 0.09f, 0.78f, 0.15f, 0.88f, 0.28f, 0.88f, 0.98f}, c);
    // Plank joints, then two iron bands, then the handle, so each lies over the planks.
    for (float u : {0.31f, 0.5f, 0.69f})
        mark(p, u, 0.12f, u, 0.97f, 0.025f, ink(c));
    for (float v : {0.32f, 0.78f})
        block(p, 0.12f, v, 0.88f, v + 0.05f, 0.2f, hex(0x3a3a40));
    oval(p, 0.77f, 0.58f, 0.05f, 0.03f, k_gold);
}

void door_open(Pen& p, const Rgba& c)
{
    const Rgba stone = hex(0x7a746a);
    poly(p, {0.02f, 1, 0.02f, 0.24f, 0.14f, 0.08f, 0.5f, 0.0f, 0.86f, 0.08f, 0.98f, 0.24f, 0.98f, 1}, stone);
    // The doorway is filled straight on the canvas, dark above to less dark below, without an
    // outline. The leaf polygon then stands swung back against the left jamb.
    p.c.polygon(p.pts({0.12f, 0.98f, 0.12f, 0.28f, 0.22f, 0.15f, 0.5f, 0.09f, 0.78f, 0.15f, 0.88f, 0.28f, 0.88f,
                       0.98f}),
                Paint(hex(0x0a0806), p.p(0, 0.2f), hex(0x2a2018), p.p(0, 1)));
    poly(p, {0.12f, 0.98f, 0.12f, 0.28f, 0.3f, 0.2f, 0.3f, 1.0f}, c);
    mark(p, 0.21f, 0.25f, 0.21f, 0.98f, 0.025f, ink(c));
}

void gate(Pen& p, const Rgba& c, bool open)
{
    const Rgba stone = hex(0x7a746a);
    block(p, 0.0f, 0.04f, 0.12f, 1, 0.1f, stone);
    block(p, 0.88f, 0.04f, 1, 1, 0.1f, stone);
    if (open) {
        // Each leaf has four bars from its hinge post (u 0.12 or 0.88) to its swung edge (u 0.28
        // or 0.72). Each bar starts 0.03 lower and ends 0.02 higher than the last, so bars shorten
        // toward the edge. Two braces join the bars.
        for (float s : {-1.0f, 1.0f}) {
            const float hinge = 0.5f + s * 0.38f, edge = 0.5f + s * 0.22f;
            for (int i = 0; i <= 3; ++i) {
                const float u = hinge + (edge - hinge) * i / 3;
                rod(p, u, 0.16f + 0.03f * i, u, 0.98f - 0.02f * i, 0.04f, c);
            }
            rod(p, hinge, 0.3f, edge, 0.36f, 0.04f, c);
            rod(p, hinge, 0.85f, edge, 0.8f, 0.04f, c);
        }
        return;
    }
    for (int i = 0; i < 7; ++i) {
        // Seven bars evenly from u 0.18 to 0.82, each topped by a spike triangle. The two rails
        // come after so they cross over the bars.
        const float u = 0.18f + 0.64f * i / 6;
        rod(p, u, 0.14f, u, 0.98f, 0.05f, c);
        poly(p, {u - 0.04f, 0.14f, u, 0.04f, u + 0.04f, 0.14f}, c);
    }
    rod(p, 0.12f, 0.3f, 0.88f, 0.3f, 0.05f, c);
    rod(p, 0.12f, 0.84f, 0.88f, 0.84f, 0.05f, c);
}

void arch(Pen& p, const Rgba& c)
{
    // The outer outline starts at the bottom-left corner. It traces a half-circle of radius 0.5
    // centred at v 0.42, reaching v 0 at the top, and ends at the bottom-right.
    std::vector<float> outer{0.0f, 1}, inner;
    for (int i = 0; i <= 12; ++i) {
        const float a = k_pi + k_pi * i / 12;
        outer.insert(outer.end(), {0.5f + 0.5f * std::cos(a), 0.42f + 0.42f * std::sin(a)});
    }
    outer.insert(outer.end(), {1, 1});
    poly(p, outer, c);
    // The opening: a half-circle of radius 0.3 centred at v 0.46, with straight jambs down to u
    // 0.2 and 0.8. It is filled dark without an outline, over the stone.
    inner = {0.2f, 1};
    for (int i = 0; i <= 12; ++i) {
        const float a = k_pi + k_pi * i / 12;
        inner.insert(inner.end(), {0.5f + 0.3f * std::cos(a), 0.46f + 0.3f * std::sin(a)});
    }
    inner.insert(inner.end(), {0.8f, 1});
    p.c.polygon(p.pts(inner), Paint(hex(0x050406), p.p(0, 0.3f), hex(0x1e1a16), p.p(0, 1)));
    // Seven joints at 30-degree steps, each from the inner arc to the outer arc, divide the arch
    // into stones.
    for (int i = 0; i <= 6; ++i) {
        const float a = k_pi + k_pi * i / 6;
        mark(p, 0.5f + 0.3f * std::cos(a), 0.46f + 0.3f * std::sin(a), 0.5f + 0.5f * std::cos(a),
             0.42f + 0.42f * std::sin(a), 0.025f, ink(c));
    }
    for (float v : {0.62f, 0.8f}) {
        mark(p, 0.0f, v, 0.2f, v, 0.025f, ink(c));
        mark(p, 0.8f, v, 1.0f, v, 0.025f, ink(c));
    }
}

void ladder(Pen& p, const Rgba& c, bool broken)
{
    rod(p, 0.15f, 0.0f, 0.15f, 1, 0.14f, c);
    // When broken, the right rail stops at v 0.42 and a separate stub from 0.58 leans inward to
    // the foot.
    rod(p, 0.85f, 0.0f, 0.85f, broken ? 0.42f : 1, 0.14f, c);
    if (broken)
        rod(p, 0.85f, 0.58f, 0.8f, 1, 0.14f, c);
    for (int i = 0; i < 6; ++i) {
        // Rungs sit at v 0.1 + 0.16i: 0.1, 0.26, 0.42 and so on. When broken, rung 2 at 0.42,
        // level with the rail's gap, is left out. Rung 3 at 0.58 hangs as a tilted half rung from
        // the left rail.
        const float v = 0.1f + i * 0.16f;
        if (broken && i == 3)
            rod(p, 0.15f, v - 0.02f, 0.5f, v + 0.1f, 0.1f, c);
        else if (!broken || i != 2)
            rod(p, 0.15f, v, 0.85f, v, 0.1f, c);
    }
}

void grating(Pen& p, const Rgba& c)
{
    block(p, 0.0f, 0.0f, 1, 1, 0.06f, c);
    block(p, 0.1f, 0.1f, 0.9f, 0.9f, 0.02f, k_dark);
    // All outlines under all bars, so that the crossings join cleanly.
    for (const bool outline : {true, false})
        for (int i = 1; i < 5; ++i) {
            // Bars sit at k = 0.26, 0.42, 0.58 and 0.74. The outline pass is t pixels wider. Both
            // directions are drawn in each pass, so no crossing shows an outline over a bar.
            const float k = 0.1f + 0.8f * i / 5, wd = 0.05f * std::min(p.w, p.h) + (outline ? p.t : 0);
            const Paint paint = outline ? Paint(ink(c)) : lit(p, c, 0.1f, 0.9f);
            p.c.line(p.p(k, 0.1f), p.p(k, 0.9f), wd, paint);
            p.c.line(p.p(0.1f, k), p.p(0.9f, k), wd, paint);
        }
}

void pillar(Pen& p, const Rgba& c)
{
    // Base, then shaft, flutes and a highlight. The capital is drawn last so it covers the shaft's
    // top edge.
    block(p, 0.05f, 0.9f, 0.95f, 1, 0.1f, c);
    block(p, 0.15f, 0.1f, 0.85f, 0.92f, 0.0f, c);
    for (float u : {0.32f, 0.5f, 0.68f})
        mark(p, u, 0.13f, u, 0.88f, 0.04f, shade(c, -0.3f));
    mark(p, 0.24f, 0.13f, 0.24f, 0.88f, 0.06f, with_alpha(k_bright, 0.3f));
    block(p, 0.0f, 0.0f, 1, 0.1f, 0.1f, c);
}

void altar(Pen& p, const Rgba& c)
{
    // Body, then the top slab over it, panel lines and a front plaque. Each loop pass at u 0.14
    // and 0.86 draws a candle on the slab's ends with its flame.
    block(p, 0.14f, 0.3f, 0.86f, 1, 0.02f, shade(c, -0.1f));
    block(p, 0.04f, 0.2f, 0.96f, 0.34f, 0.1f, c);
    for (float u : {0.3f, 0.7f})
        mark(p, u, 0.4f, u, 0.96f, 0.03f, ink(c));
    block(p, 0.38f, 0.5f, 0.62f, 0.72f, 0.1f, shade(c, 0.15f));
    for (float u : {0.14f, 0.86f}) {
        block(p, u - 0.04f, 0.06f, u + 0.04f, 0.2f, 0.2f, hex(0xeee4cc));
        spot(p, u, 0.03f, 0.02f, 0.03f, hex(0xffc040));
    }
}

void tombstone(Pen& p, const Rgba& c)
{
    // Built like arch: a bottom-left corner, a half-circle top from 13 points, then the
    // bottom-right corner. The grass strip at the foot is drawn last to hide the stone's base.
    std::vector<float> stone{0.08f, 0.92f};
    for (int i = 0; i <= 12; ++i) {
        const float a = k_pi + k_pi * i / 12;
        stone.insert(stone.end(), {0.5f + 0.42f * std::cos(a), 0.4f + 0.38f * std::sin(a)});
    }
    stone.insert(stone.end(), {0.92f, 0.92f});
    poly(p, stone, c);
    mark(p, 0.5f, 0.2f, 0.5f, 0.62f, 0.07f, ink(c));
    mark(p, 0.34f, 0.34f, 0.66f, 0.34f, 0.07f, ink(c));
    block(p, 0.0f, 0.88f, 1, 1, 0.3f, hex(0x4a6a3a));
}

void sign(Pen& p, const Rgba& c)
{
    block(p, 0.44f, 0.3f, 0.56f, 1, 0.1f, shade(c, -0.2f));
    // The board spans u 0.02..0.86 and v 0.05..0.52, with a point on the right. draw_thing centres
    // the label at u 0.44, v 0.285, the middle of this board, so the two must change together.
    poly(p, {0.02f, 0.05f, 0.86f, 0.05f, 0.99f, 0.28f, 0.86f, 0.52f, 0.02f, 0.52f}, c);
    // Grain near the board's edges, clear of its writing.
    for (float v : {0.11f, 0.46f})
        mark(p, 0.06f, v, 0.84f, v, 0.015f, shade(c, -0.3f));
}

void wall(Pen& p, const Rgba& c)
{
    block(p, 0.0f, 0.0f, 1, 1, 0.04f, c);
    // Rows aim at a height of at least 12 px or w/8. For example, a 400 x 300 box gives w/8 = 50
    // and 6 rows. There are never fewer than 2.
    const int rows = std::max(2, static_cast<int>(std::round(p.h / std::max(12.0f, p.w / 8))));
    for (int r = 0; r < rows; ++r) {
        const float v0 = static_cast<float>(r) / rows, v1 = static_cast<float>(r + 1) / rows;
        if (r > 0)
            mark(p, 0.01f, v0, 0.99f, v0, 0.025f, ink(c));
        // Bricks are about twice as wide as high. In the 400 x 300 example, rows are 50 px high,
        // so cols = round(400 / 50 / 2) = 4.
        const int cols = std::max(2, static_cast<int>(std::round(p.w / (p.h / rows) / 2)));
        for (int k = 0; k <= cols; ++k) {
            // Odd rows shift half a brick for the running bond. Joints within 0.02 of either side
            // are skipped, where the block's outline already is.
            const float u = (k + (r % 2) * 0.5f) / cols;
            if (u > 0.02f && u < 0.98f)
                mark(p, u, v0, u, v1, 0.025f, ink(c));
            // A faint highlight near each brick's top. It is clamped to u 0.96 so the half-brick
            // past the right side stays in the box.
            spot(p, std::min(0.96f, u + 0.5f / cols), v0 + 0.25f / rows, 0.18f / cols, 0.08f / rows,
                 Rgba{1, 1, 1, 0.12f});
        }
    }
}

void hole(Pen& p, const Rgba& c)
{
    oval(p, 0.5f, 0.5f, 0.5f, 0.48f, c);
    // The pit is set below centre and drawn straight on the canvas with a dark gradient, so the
    // rim oval shows more at the top.
    p.c.ellipse(p.p(0.5f, 0.55f).x, p.p(0.5f, 0.55f).y, 0.4f * p.w, 0.34f * p.h,
                Paint(k_dark, p.p(0, 0.3f), hex(0x2a2018), p.p(0, 0.9f)));
}

void chest(Pen& p, const Rgba& c, bool open)
{
    // When open, the lid leans back above the body, then comes the dark interior and gold heaped
    // in it. When closed, a domed lid from 11 points closes along v 0.46.
    if (open) {
        poly(p, {0.06f, 0.42f, 0.14f, 0.02f, 0.86f, 0.02f, 0.94f, 0.42f}, shade(c, -0.2f));
        block(p, 0.1f, 0.38f, 0.9f, 0.48f, 0.2f, hex(0x2a1a10));
        for (float u : {0.3f, 0.5f, 0.7f})
            oval(p, u, 0.42f, 0.1f, 0.07f, k_gold);
    } else {
        std::vector<float> lid{0.04f, 0.46f};
        for (int i = 0; i <= 10; ++i) {
            const float a = k_pi + k_pi * i / 10;
            lid.insert(lid.end(), {0.5f + 0.46f * std::cos(a), 0.4f + 0.3f * std::sin(a)});
        }
        lid.insert(lid.end(), {0.96f, 0.46f});
        poly(p, lid, c);
    }
    // The body comes after the lid so it covers the lid's bottom edge. The metal straps start at
    // the body (v 0.44) when open and at the lid's top (0.12) when closed.
    block(p, 0.04f, 0.44f, 0.96f, 0.98f, 0.05f, c);
    for (float u : {0.2f, 0.8f})
        block(p, u - 0.04f, open ? 0.44f : 0.12f, u + 0.04f, 0.98f, 0.1f, k_metal);
    block(p, 0.42f, 0.46f, 0.58f, 0.64f, 0.15f, k_gold);
    spot(p, 0.5f, 0.54f, 0.02f, 0.04f, k_dark);
}

void box(Pen& p, const Rgba& c)
{
    // The outer frame, a darker inset panel, a diagonal brace and plank lines: a plain crate.
    block(p, 0.0f, 0.0f, 1, 1, 0.04f, c);
    block(p, 0.08f, 0.08f, 0.92f, 0.92f, 0.02f, shade(c, -0.12f));
    rod(p, 0.1f, 0.9f, 0.9f, 0.1f, 0.1f, c);
    for (float v : {0.36f, 0.64f})
        mark(p, 0.08f, v, 0.92f, v, 0.02f, ink(c));
}

void table(Pen& p, const Rgba& c)
{
    // Legs first, then the apron and the top, each covering the one before.
    block(p, 0.1f, 0.2f, 0.18f, 1, 0.2f, shade(c, -0.2f));
    block(p, 0.82f, 0.2f, 0.9f, 1, 0.2f, shade(c, -0.2f));
    block(p, 0.08f, 0.18f, 0.92f, 0.34f, 0.05f, shade(c, -0.1f));
    block(p, 0.0f, 0.1f, 1, 0.22f, 0.3f, c);
}

void bed(Pen& p, const Rgba& c)
{
    // Head and foot posts, then the frame and mattress, then the pillow and blanket over them.
    block(p, 0.0f, 0.08f, 0.12f, 1, 0.2f, k_wood);
    block(p, 0.9f, 0.4f, 1, 1, 0.2f, k_wood);
    block(p, 0.06f, 0.58f, 0.96f, 0.82f, 0.05f, k_wood);
    block(p, 0.1f, 0.42f, 0.92f, 0.62f, 0.3f, hex(0xeeeee4));
    oval(p, 0.22f, 0.42f, 0.1f, 0.1f, hex(0xf8f8f0));
    block(p, 0.34f, 0.4f, 0.94f, 0.68f, 0.2f, c);
    mark(p, 0.36f, 0.5f, 0.92f, 0.5f, 0.04f, shade(c, 0.3f));
}

void cupboard(Pen& p, const Rgba& c, int drawers)
{
    block(p, 0.04f, 0.06f, 0.96f, 0.96f, 0.02f, c);
    block(p, 0.0f, 0.0f, 1, 0.08f, 0.1f, shade(c, -0.1f));
    block(p, 0.06f, 0.94f, 0.16f, 1, 0.1f, shade(c, -0.3f));
    block(p, 0.84f, 0.94f, 0.94f, 1, 0.1f, shade(c, -0.3f));
    // With no drawers, it draws two doors meeting at the middle, each with a gold handle near the
    // gap.
    if (drawers == 0) {
        block(p, 0.1f, 0.12f, 0.49f, 0.9f, 0.03f, shade(c, 0.08f));
        block(p, 0.51f, 0.12f, 0.9f, 0.9f, 0.03f, shade(c, 0.08f));
        oval(p, 0.44f, 0.5f, 0.03f, 0.02f, k_gold);
        oval(p, 0.56f, 0.5f, 0.03f, 0.02f, k_gold);
        return;
    }
    for (int i = 0; i < drawers; ++i) {
        // Drawer i spans from 0.12 + 0.8i/n to the next share, less a 0.03 gap. For n = 3 that
        // gives 0.12..0.357, 0.387..0.623 and 0.653..0.89. The caller must pass a positive count
        // here.
        const float v0 = 0.12f + 0.8f * i / drawers, v1 = 0.12f + 0.8f * (i + 1) / drawers - 0.03f;
        block(p, 0.1f, v0, 0.9f, v1, 0.05f, shade(c, 0.08f));
        oval(p, 0.5f, (v0 + v1) / 2, 0.05f, 0.03f, k_gold);
    }
}

void shelf(Pen& p, const Rgba& c)
{
    block(p, 0.0f, 0.0f, 1, 1, 0.02f, c);
    block(p, 0.06f, 0.05f, 0.94f, 0.95f, 0.0f, shade(c, -0.55f));
    const unsigned goods[] = {0xc04040, 0x4070c0, 0xd0a030, 0x40a060, 0xa050a0, 0xe0e0d0};
    for (int row = 0; row < 3; ++row) {
        // Boards sit at v 0.35, 0.65 and 0.95. Each board is drawn after its row's goods so it
        // covers their feet.
        const float base = 0.05f + 0.3f * (row + 1);
        for (int i = 0; i < 4; ++i) {
            // Heights alternate with (i + row) % 2, so neighbours differ in height and rows differ
            // in their pattern. Colour index (i + 2 * row) % 6 starts each row two colours further
            // on.
            const float u = 0.14f + 0.22f * i, top = base - 0.12f - 0.08f * ((i + row) % 2);
            block(p, u - 0.06f, top, u + 0.06f, base, 0.2f, hex(goods[(i + 2 * row) % 6]));
        }
        block(p, 0.03f, base, 0.97f, base + 0.05f, 0.1f, c);
    }
}

void chair(Pen& p, const Rgba& c)
{
    // Seen from the side: the full-height left leg doubles as the back post and the right leg
    // starts at the seat. The two slats and the seat are drawn over them.
    block(p, 0.14f, 0.0f, 0.26f, 1, 0.2f, shade(c, -0.15f));
    block(p, 0.74f, 0.5f, 0.86f, 1, 0.2f, shade(c, -0.15f));
    block(p, 0.2f, 0.04f, 0.8f, 0.14f, 0.2f, c);
    block(p, 0.2f, 0.24f, 0.8f, 0.32f, 0.2f, c);
    block(p, 0.08f, 0.5f, 0.92f, 0.6f, 0.2f, c);
}

void pot(Pen& p, const Rgba& c)
{
    // The handles go first so the body covers their inner ends. The rim block sits on top.
    rod(p, 0.08f, 0.3f, 0.14f, 0.45f, 0.08f, c);
    rod(p, 0.92f, 0.3f, 0.86f, 0.45f, 0.08f, c);
    oval(p, 0.5f, 0.58f, 0.44f, 0.4f, c);
    block(p, 0.16f, 0.12f, 0.84f, 0.24f, 0.4f, shade(c, 0.1f));
    shine(p, 0.34f, 0.45f, 0.08f, 0.14f, 0.35f);
}

void bottle(Pen& p, const Rgba& c)
{
    // Glass is slightly translucent. Neck and body share it, under the cork, label and shine.
    const Rgba glass = with_alpha(c, 0.92f);
    block(p, 0.35f, 0.0f, 0.65f, 0.1f, 0.2f, hex(0xb08050));
    block(p, 0.36f, 0.08f, 0.64f, 0.4f, 0.2f, glass);
    block(p, 0.06f, 0.32f, 0.94f, 1, 0.25f, glass);
    block(p, 0.16f, 0.55f, 0.84f, 0.8f, 0.1f, hex(0xf0e8c8));
    shine(p, 0.22f, 0.5f, 0.05f, 0.12f, 0.5f);
}

void key(Pen& p, const Rgba& c)
{
    // The shaft, two teeth hanging below it, then the bow over the shaft's left end with a dark
    // hole in it.
    rod(p, 0.3f, 0.5f, 0.96f, 0.5f, 0.18f, c);
    block(p, 0.72f, 0.5f, 0.8f, 0.88f, 0.1f, c);
    block(p, 0.86f, 0.5f, 0.94f, 0.78f, 0.1f, c);
    oval(p, 0.2f, 0.5f, 0.19f, 0.42f, c);
    spot(p, 0.2f, 0.5f, 0.08f, 0.18f, k_dark);
}

void lock(Pen& p, const Rgba& c)
{
    // The shackle is a ring drawn twice: once wider in the outline tone, then in metal. The body
    // block then covers its lower half.
    p.c.ring(p.p(0.5f, 0.32f).x, p.p(0.5f, 0.32f).y, 0.3f * p.w + p.t / 2, 0.14f * p.w + p.t, ink(k_metal));
    p.c.ring(p.p(0.5f, 0.32f).x, p.p(0.5f, 0.32f).y, 0.3f * p.w, 0.14f * p.w, k_metal);
    block(p, 0.05f, 0.4f, 0.95f, 1, 0.15f, c);
    spot(p, 0.5f, 0.62f, 0.08f, 0.06f, k_dark);
    poly(p, {0.46f, 0.64f, 0.54f, 0.64f, 0.57f, 0.84f, 0.43f, 0.84f}, k_dark);
}

void chain(Pen& p, const Rgba& c)
{
    for (int i = 0; i < 5; ++i) {
        // Five links along u 0.1..0.9. Even links are tall (ry 0.36) and odd links short (ry
        // 0.16), alternating down the chain.
        const float u = 0.1f + 0.2f * i;
        const Point m = p.p(u, 0.5f);
        const float rx = (i % 2 ? 0.13f : 0.12f) * p.w, ry = (i % 2 ? 0.16f : 0.36f) * p.h;
        const float wd = std::max(2.0f, 0.12f * p.h);
        // The function approximates each point's distance from the link's ellipse rim in pixels,
        // minus half the stroke width. The outline pass subtracts another t/2, so its band is t
        // wider than the colour pass drawn over it. The box passed after the paint pads the link
        // by wd on every side.
        p.c.fill([&](float x, float y) {
                     const float d = std::hypot((x - m.x) / rx, (y - m.y) / ry);
                     return (std::fabs(d - 1) * std::min(rx, ry)) - wd / 2 - p.t / 2;
                 },
                 ink(c), m.x - rx - wd, m.y - ry - wd, m.x + rx + wd, m.y + ry + wd);
        p.c.fill([&](float x, float y) {
                     const float d = std::hypot((x - m.x) / rx, (y - m.y) / ry);
                     return (std::fabs(d - 1) * std::min(rx, ry)) - wd / 2 + p.t / 2;
                 },
                 lit(p, c, 0.2f, 0.8f), m.x - rx - wd, m.y - ry - wd, m.x + rx + wd, m.y + ry + wd);
    }
}

void coins(Pen& p, const Rgba& c)
{
    // Five coins stack upward, each 0.11 higher and drawn over the one below. Then come a loose
    // coin, a standing coin with a shaded face, and a shine.
    for (int i = 0; i < 5; ++i)
        oval(p, 0.36f, 0.86f - i * 0.11f, 0.3f, 0.12f, c);
    oval(p, 0.76f, 0.84f, 0.22f, 0.12f, shade(c, -0.1f));
    oval(p, 0.7f, 0.6f, 0.2f, 0.24f, c);
    spot(p, 0.7f, 0.6f, 0.1f, 0.12f, shade(c, -0.25f));
    shine(p, 0.3f, 0.38f, 0.12f, 0.03f, 0.6f);
}

void gem_thing(Pen& p, const Rgba& c)
{
    // The gem's outline: a flat top, widest at v 0.36 (the girdle line drawn next), and narrowing
    // to a point at the bottom.
    poly(p, {0.2f, 0.1f, 0.8f, 0.1f, 1, 0.36f, 0.5f, 1, 0.0f, 0.36f}, c);
    mark(p, 0.02f, 0.36f, 0.98f, 0.36f, 0.03f, ink(c));
    for (const auto& f : {std::pair<float, float>{0.3f, 0.36f}, {0.7f, 0.36f}})
        mark(p, f.first, f.second, 0.5f, 0.98f, 0.02f, shade(c, -0.3f));
    mark(p, 0.3f, 0.36f, 0.4f, 0.12f, 0.02f, shade(c, 0.3f));
    mark(p, 0.7f, 0.36f, 0.6f, 0.12f, 0.02f, shade(c, 0.3f));
    poly(p, {0.32f, 0.14f, 0.46f, 0.14f, 0.38f, 0.32f}, shade(c, 0.6f));
}

void ball(Pen& p, const Rgba& c)
{
    // The ball, a pale band across it, and a shine.
    oval(p, 0.5f, 0.5f, 0.48f, 0.48f, c);
    mark(p, 0.1f, 0.3f, 0.9f, 0.7f, 0.12f, shade(c, 0.6f));
    shine(p, 0.34f, 0.28f, 0.12f, 0.08f, 0.6f);
}

void mask(Pen& p, const Rgba& c)
{
    poly(p, {0.5f, 0.0f, 0.88f, 0.08f, 1, 0.4f, 0.84f, 0.78f, 0.5f, 1, 0.16f, 0.78f, 0.0f, 0.4f, 0.12f, 0.08f},
         c);
    // s mirrors each eye hole and its painted marks about u 0.5.
    for (float s : {-1.0f, 1.0f}) {
        poly(p, {0.5f + s * 0.08f, 0.4f, 0.5f + s * 0.34f, 0.34f, 0.5f + s * 0.3f, 0.48f, 0.5f + s * 0.12f, 0.5f},
             k_dark);
        mark(p, 0.5f + s * 0.1f, 0.26f, 0.5f + s * 0.36f, 0.22f, 0.05f, hex(0xb03030));
        mark(p, 0.5f + s * 0.25f, 0.6f, 0.5f + s * 0.3f, 0.72f, 0.04f, hex(0x3050a0));
    }
    poly(p, {0.36f, 0.74f, 0.64f, 0.74f, 0.5f, 0.84f}, k_dark);
}

void paper(Pen& p, const Rgba& c)
{
    // The sheet with its top-right corner cut off, then the folded corner filled in a darker
    // shade.
    poly(p, {0.05f, 0.02f, 0.72f, 0.02f, 0.95f, 0.22f, 0.95f, 0.98f, 0.05f, 0.98f}, c);
    poly(p, {0.72f, 0.02f, 0.72f, 0.22f, 0.95f, 0.22f}, shade(c, -0.15f));
    // Six lines of writing 0.1 apart; the last stops at u 0.5, like a paragraph's end.
    for (int i = 0; i < 6; ++i)
        mark(p, 0.16f, 0.32f + i * 0.1f, i == 5 ? 0.5f : 0.84f, 0.32f + i * 0.1f, 0.03f, hex(0x6a6a78));
}

void book(Pen& p, const Rgba& c)
{
    // The pages are drawn first, offset right and down, so the cover drawn after leaves them
    // showing at two edges.
    block(p, 0.08f, 0.12f, 1, 0.98f, 0.05f, hex(0xf0e8d0));
    for (int i = 1; i < 4; ++i)
        mark(p, 0.12f, 0.12f + 0.2f * i, 0.96f, 0.12f + 0.2f * i, 0.015f, hex(0xb0a890));
    block(p, 0.0f, 0.02f, 0.92f, 0.88f, 0.06f, c);
    block(p, 0.0f, 0.02f, 0.14f, 0.88f, 0.3f, shade(c, -0.2f));
    block(p, 0.32f, 0.28f, 0.8f, 0.48f, 0.1f, k_gold);
}

void picture(Pen& p, const Rgba& c)
{
    block(p, 0.0f, 0.0f, 1, 1, 0.03f, c);
    // Sky, hills and sun are filled straight on the canvas without outlines. The frame call last
    // outlines the picture's edge over them.
    p.c.rect(p.p(0.1f, 0.1f).x, p.p(0.1f, 0.1f).y, 0.8f * p.w, 0.8f * p.h,
             Paint(hex(0x80b0e0), p.p(0, 0.1f), hex(0xe0ecf4), p.p(0, 0.6f)));
    p.c.polygon(p.pts({0.1f, 0.9f, 0.1f, 0.6f, 0.35f, 0.3f, 0.55f, 0.55f, 0.7f, 0.4f, 0.9f, 0.62f, 0.9f, 0.9f}),
                hex(0x4a7a4a));
    spot(p, 0.72f, 0.25f, 0.07f, 0.08f, hex(0xffe070));
    p.c.frame(p.p(0.1f, 0.1f).x, p.p(0.1f, 0.1f).y, 0.8f * p.w, 0.8f * p.h, 0, p.t, ink(c));
}

// An old photo: a man's head and shoulders in faded brown on pale paper,
// inside a white border.
void photo(Pen& p, const Rgba& c)
{
    // The white border fills the whole box. The print area inside it is tinted by mixing the given
    // colour 55% of the way toward a pale tone.
    block(p, 0.0f, 0.0f, 1, 1, 0.02f, hex(0xf2ecdc));
    const Rgba paper = mix(c, hex(0xf0e0c0), 0.55f);
    p.c.rect(p.p(0.08f, 0.07f).x, p.p(0.08f, 0.07f).y, 0.84f * p.w, 0.74f * p.h,
             Paint(shade(paper, 0.15f), p.p(0, 0.07f), shade(paper, -0.1f), p.p(0, 0.81f)));
    const Rgba sepia = shade(c, -0.45f);
    // Shoulders in a coat, the collar open.
    spot(p, 0.5f, 0.82f, 0.32f, 0.16f, sepia);
    poly(p, {0.44f, 0.62f, 0.56f, 0.62f, 0.5f, 0.78f}, shade(paper, 0.1f));
    p.c.rect(p.p(0.08f, 0.81f).x, p.p(0.08f, 0.81f).y, 0.84f * p.w, 0.19f * p.h, hex(0xf2ecdc));
    // The head: hair, face, eyes and a moustache.
    spot(p, 0.5f, 0.42f, 0.15f, 0.15f, shade(c, -0.2f));
    spot(p, 0.5f, 0.33f, 0.16f, 0.07f, shade(c, -0.65f));
    for (const float u : {0.44f, 0.56f})
        spot(p, u, 0.41f, 0.02f, 0.015f, shade(c, -0.7f));
    mark(p, 0.45f, 0.5f, 0.55f, 0.5f, 0.025f, shade(c, -0.65f));
    p.c.frame(p.p(0.08f, 0.07f).x, p.p(0.08f, 0.07f).y, 0.84f * p.w, 0.74f * p.h, 0, p.t * 0.6f, shade(c, -0.5f));
}

// A leather bag: a soft body wider below, its flap over the top with a
// buckle, stitched along its seams, a strap arching over it.
void bag(Pen& p, const Rgba& c)
{
    // The strap comes first so the body and flap cover its ends.
    const Rgba strap = shade(c, -0.25f);
    rod(p, 0.16f, 0.46f, 0.26f, 0.12f, 0.06f, strap);
    rod(p, 0.26f, 0.12f, 0.74f, 0.12f, 0.06f, strap);
    rod(p, 0.74f, 0.12f, 0.84f, 0.46f, 0.06f, strap);
    poly(p, {0.12f, 0.36f, 0.88f, 0.36f, 0.95f, 0.88f, 0.88f, 0.98f, 0.12f, 0.98f, 0.05f, 0.88f}, c);
    // Nine short dashes along v 0.92 stitch the bottom seam. Seven along v 0.37 stitch the flap's
    // top edge.
    for (int i = 0; i < 9; ++i) {
        const float u = 0.16f + 0.085f * i;
        mark(p, u, 0.92f, u + 0.04f, 0.92f, 0.018f, shade(c, 0.35f));
    }
    poly(p, {0.1f, 0.32f, 0.9f, 0.32f, 0.86f, 0.6f, 0.66f, 0.7f, 0.34f, 0.7f, 0.14f, 0.6f}, shade(c, -0.12f));
    for (int i = 0; i < 7; ++i) {
        const float u = 0.2f + 0.095f * i;
        mark(p, u, 0.37f, u + 0.045f, 0.37f, 0.018f, shade(c, 0.3f));
    }
    // The buckle: a gold plate with a slot in the bag's colour.
    block(p, 0.43f, 0.6f, 0.57f, 0.77f, 0.25f, k_gold);
    block(p, 0.47f, 0.64f, 0.53f, 0.73f, 0.2f, shade(c, -0.2f));
    shine(p, 0.3f, 0.44f, 0.12f, 0.03f, 0.25f);
}

void tambourine(Pen& p, const Rgba& c)
{
    // Frame, skin, then six jingles 60 degrees apart, offset by 0.5 rad so none sits straight at
    // the top or bottom.
    oval(p, 0.5f, 0.5f, 0.48f, 0.48f, hex(0x8b5a2b));
    oval(p, 0.5f, 0.5f, 0.38f, 0.38f, c);
    for (int i = 0; i < 6; ++i) {
        const float a = 2 * k_pi * i / 6 + 0.5f;
        oval(p, 0.5f + 0.43f * std::cos(a), 0.5f + 0.43f * std::sin(a), 0.07f, 0.07f, k_gold);
    }
    spot(p, 0.5f, 0.5f, 0.08f, 0.08f, hex(0xa03030));
}

void staff(Pen& p, const Rgba& c)
{
    // With the staff's narrow aspect, the smaller side is the width, so a rod width of 0.45 makes
    // the shaft nearly half the box wide.
    rod(p, 0.5f, 0.14f, 0.5f, 1, 0.45f, c);
    for (float v : {0.3f, 0.36f})
        mark(p, 0.3f, v, 0.7f, v + 0.02f, 0.12f, hex(0xa03030));
    oval(p, 0.5f, 0.08f, 0.45f, 0.08f, hex(0x60d0e0));
    shine(p, 0.42f, 0.06f, 0.12f, 0.02f, 0.7f);
}

void net(Pen& p, const Rgba& c)
{
    rod(p, 0.7f, 0.7f, 0.95f, 0.95f, 0.08f, k_wood);
    const Point m = p.p(0.42f, 0.42f);
    // The net body is a faint translucent disc. The strings drawn next end on its rim.
    p.c.ellipse(m.x, m.y, 0.38f * p.w, 0.38f * p.h, with_alpha(c, 0.18f));
    for (int i = -3; i <= 3; ++i) {
        const float k = i * 0.1f;
        // Each string is a chord of a circle of radius 0.38. For k = 0.3, half = sqrt(0.1444 -
        // 0.09) = 0.233, so that string runs from 0.187 to 0.653. The max keeps sqrt from a
        // negative argument.
        const float half = std::sqrt(std::max(0.0f, 0.38f * 0.38f - k * k));
        mark(p, 0.42f + k, 0.42f - half, 0.42f + k, 0.42f + half, 0.025f, c);
        mark(p, 0.42f - half, 0.42f + k, 0.42f + half, 0.42f + k, 0.025f, c);
    }
    // The hoop is a ring drawn twice, outline tone then wood, the second narrower so the outline
    // shows on both edges.
    p.c.ring(m.x, m.y, 0.4f * std::min(p.w, p.h), std::max(2.0f, 0.06f * p.w), ink(k_wood));
    p.c.ring(m.x, m.y, 0.4f * std::min(p.w, p.h) - p.t / 2, std::max(1.0f, 0.06f * p.w - p.t), k_wood);
}

void lamp(Pen& p, const Rgba& c)
{
    // The glow first, then the hanging ring, roof, cap, glass, flame, side posts and base, each
    // over the last.
    glow_at(p, 0.5f, 0.55f, 0.5f, 0.4f, hex(0xffd070), 0.45f);
    p.c.ring(p.p(0.5f, 0.08f).x, p.p(0.5f, 0.08f).y, 0.12f * p.w, std::max(2.0f, 0.06f * p.w), ink(c));
    poly(p, {0.3f, 0.28f, 0.5f, 0.14f, 0.7f, 0.28f}, c);
    block(p, 0.24f, 0.26f, 0.76f, 0.3f, 0.1f, c);
    block(p, 0.28f, 0.3f, 0.72f, 0.84f, 0.1f, with_alpha(hex(0xfff0b0), 0.85f));
    spot(p, 0.5f, 0.6f, 0.1f, 0.14f, hex(0xffa020));
    spot(p, 0.5f, 0.63f, 0.05f, 0.08f, hex(0xfff4c0));
    for (float u : {0.28f, 0.72f})
        rod(p, u, 0.3f, u, 0.84f, 0.06f, c);
    block(p, 0.2f, 0.84f, 0.8f, 0.96f, 0.1f, c);
}

void radio(Pen& p, const Rgba& c)
{
    // The aerial comes first so the cabinet covers its foot. Then the speaker with grille lines,
    // the dial with its needle, and two knobs.
    mark(p, 0.7f, 0.2f, 0.92f, 0.0f, 0.03f, ink(k_metal));
    block(p, 0.02f, 0.2f, 0.98f, 0.98f, 0.1f, c);
    oval(p, 0.32f, 0.6f, 0.2f, 0.27f, hex(0xd8c8a0));
    for (int i = -2; i <= 2; ++i)
        mark(p, 0.2f, 0.6f + i * 0.08f, 0.44f, 0.6f + i * 0.08f, 0.02f, hex(0x6a5a40));
    block(p, 0.58f, 0.34f, 0.9f, 0.52f, 0.1f, hex(0xf0e0a0));
    mark(p, 0.72f, 0.36f, 0.72f, 0.5f, 0.02f, hex(0xc03030));
    oval(p, 0.66f, 0.76f, 0.06f, 0.08f, hex(0x3a3a3a));
    oval(p, 0.84f, 0.76f, 0.06f, 0.08f, hex(0x3a3a3a));
}

void cage(Pen& p, const Rgba& c)
{
    // The shadow under the cage comes first.
    p.c.ellipse(p.p(0.5f, 0.62f).x, p.p(0.5f, 0.62f).y, 0.4f * p.w, 0.3f * p.h, Rgba{0, 0, 0, 0.25f});
    std::vector<float> dome;
    for (int i = 0; i <= 5; ++i) {
        const float u = 0.1f + 0.8f * i / 5;
        // The six bars rise to a dome: the top is 0.32 at the sides and falls to about 0.11 for
        // the middle two bars, through sin(pi * i / 5).
        const float top = 0.32f - 0.22f * std::sin(k_pi * i / 5);
        rod(p, u, top, u, 0.9f, 0.035f, c);
    }
    rod(p, 0.1f, 0.32f, 0.5f, 0.1f, 0.035f, c);
    rod(p, 0.5f, 0.1f, 0.9f, 0.32f, 0.035f, c);
    p.c.ring(p.p(0.5f, 0.05f).x, p.p(0.5f, 0.05f).y, 0.07f * p.w, std::max(2.0f, 0.03f * p.w), ink(c));
    block(p, 0.04f, 0.88f, 0.96f, 0.98f, 0.2f, c);
    rod(p, 0.1f, 0.5f, 0.9f, 0.5f, 0.03f, c);
}

void bones(Pen& p, const Rgba& c)
{
    // s mirrors the two crossed bones. Each bone gets a knob at its upper and lower end, drawn
    // after the rods so they cover the rods' ends.
    for (float s : {-1.0f, 1.0f}) {
        rod(p, 0.5f - 0.4f * s, 0.6f, 0.5f + 0.4f * s, 0.96f, 0.1f, c);
        oval(p, 0.5f - 0.44f * s, 0.58f, 0.05f, 0.06f, c);
        oval(p, 0.5f + 0.44f * s, 0.98f - 0.04f, 0.05f, 0.04f, c);
    }
    // The skull, then the jaw block under it, the eye sockets and the nose.
    oval(p, 0.5f, 0.34f, 0.26f, 0.3f, c);
    block(p, 0.38f, 0.5f, 0.62f, 0.68f, 0.2f, c);
    spot(p, 0.41f, 0.36f, 0.07f, 0.08f, k_dark);
    spot(p, 0.59f, 0.36f, 0.07f, 0.08f, k_dark);
    poly(p, {0.5f, 0.46f, 0.47f, 0.52f, 0.53f, 0.52f}, k_dark);
}

void medallion(Pen& p, const Rgba& c)
{
    // The two cord lines come first so the disc covers where they meet.
    mark(p, 0.5f, 0.3f, 0.2f, 0.0f, 0.03f, ink(c));
    mark(p, 0.5f, 0.3f, 0.8f, 0.0f, 0.03f, ink(c));
    oval(p, 0.5f, 0.62f, 0.42f, 0.36f, c);
    // The star is filled without an outline in a darker shade of the disc.
    p.c.polygon(star(p.p(0.5f, 0.62f).x, p.p(0.5f, 0.62f).y, 0.26f * p.w, 0.11f * p.w, 5), shade(c, -0.3f));
    shine(p, 0.36f, 0.46f, 0.08f, 0.05f, 0.5f);
}

void shield(Pen& p, const Rgba& c)
{
    // The shield's outline: a straight top, then tapering to a point at v 0.98. The cross bars and
    // the boss are laid over it.
    poly(p, {0.02f, 0.02f, 0.98f, 0.02f, 0.98f, 0.46f, 0.8f, 0.78f, 0.5f, 0.98f, 0.2f, 0.78f, 0.02f, 0.46f}, c);
    mark(p, 0.5f, 0.06f, 0.5f, 0.92f, 0.14f, hex(0xe0c050));
    mark(p, 0.06f, 0.34f, 0.94f, 0.34f, 0.14f, hex(0xe0c050));
    oval(p, 0.5f, 0.34f, 0.12f, 0.1f, k_metal);
}

void sword(Pen& p, const Rgba& c)
{
    // The blade, then a bright line for its ridge, the guard, the grip, and the pommel last.
    poly(p, {0.36f, 0.26f, 0.36f, 0.06f, 0.5f, 0.0f, 0.64f, 0.06f, 0.64f, 0.74f, 0.36f, 0.74f}, c);
    poly(p, {0.36f, 0.06f, 0.5f, 0.0f, 0.64f, 0.06f, 0.64f, 0.74f, 0.36f, 0.74f}, c);
    mark(p, 0.5f, 0.06f, 0.5f, 0.72f, 0.06f, shade(c, 0.5f));
    block(p, 0.0f, 0.72f, 1, 0.78f, 0.3f, k_gold);
    block(p, 0.38f, 0.78f, 0.62f, 0.94f, 0.2f, hex(0x5a3a20));
    oval(p, 0.5f, 0.96f, 0.18f, 0.04f, k_gold);
}

void idol(Pen& p, const Rgba& c)
{
    // Plinth, body, arms folded to the middle, head, eyes, mouth line, and a crown on top.
    block(p, 0.05f, 0.84f, 0.95f, 1, 0.1f, shade(c, -0.2f));
    poly(p, {0.2f, 0.86f, 0.26f, 0.5f, 0.74f, 0.5f, 0.8f, 0.86f}, c);
    rod(p, 0.28f, 0.56f, 0.5f, 0.72f, 0.1f, c);
    rod(p, 0.72f, 0.56f, 0.5f, 0.72f, 0.1f, c);
    oval(p, 0.5f, 0.28f, 0.36f, 0.26f, c);
    spot(p, 0.36f, 0.26f, 0.08f, 0.05f, hex(0x40e0a0));
    spot(p, 0.64f, 0.26f, 0.08f, 0.05f, hex(0x40e0a0));
    mark(p, 0.38f, 0.4f, 0.62f, 0.4f, 0.05f, ink(c));
    poly(p, {0.3f, 0.06f, 0.5f, -0.0f, 0.7f, 0.06f, 0.5f, 0.12f}, k_gold);
}

void star_thing(Pen& p, const Rgba& c)
{
    const Point m = p.p(0.5f, 0.54f);
    std::vector<float> uv;
    // star() returns pixel points. Dividing back into box units lets poly outline and light the
    // star like any other shape.
    for (const Point& q : star(m.x, m.y, 0.52f * p.w, 0.22f * p.w, 5))
        uv.insert(uv.end(), {(q.x - p.x) / p.w, (q.y - p.y) / p.h});
    poly(p, uv, c);
    shine(p, 0.42f, 0.4f, 0.08f, 0.05f, 0.6f);
}

void lever(Pen& p, const Rgba& c)
{
    // The lever arm goes first so the base block covers its lower end. The pivot knob sits on top.
    rod(p, 0.5f, 0.72f, 0.82f, 0.1f, 0.1f, c);
    oval(p, 0.84f, 0.08f, 0.1f, 0.08f, hex(0xc03030));
    block(p, 0.1f, 0.66f, 0.9f, 1, 0.15f, hex(0x5a5a60));
    oval(p, 0.5f, 0.7f, 0.1f, 0.08f, k_metal);
}

void wheel(Pen& p, const Rgba& c)
{
    const Point m = p.p(0.5f, 0.5f);
    const float r = 0.48f * std::min(p.w, p.h);
    // Four spokes at 0, 45, 90 and 135 degrees, each a full diameter, make eight spokes. The rim
    // and hub are drawn over their ends.
    for (int i = 0; i < 4; ++i) {
        const float a = k_pi * i / 4;
        rod(p, 0.5f - 0.42f * std::cos(a), 0.5f - 0.42f * std::sin(a), 0.5f + 0.42f * std::cos(a),
            0.5f + 0.42f * std::sin(a), 0.06f, c);
    }
    p.c.ring(m.x, m.y, r, r * 0.2f, ink(c));
    p.c.ring(m.x, m.y, r - p.t / 2, r * 0.2f - p.t, lit(p, c, 0, 1));
    oval(p, 0.5f, 0.5f, 0.12f, 0.12f, k_metal);
}

void basket(Pen& p, const Rgba& c)
{
    // The handle ring goes first so the basket body covers its lower half. The second ring is
    // narrower by t, leaving an outline on both edges.
    p.c.ring(p.p(0.5f, 0.46f).x, p.p(0.5f, 0.46f).y, 0.36f * p.w, std::max(2.0f, 0.07f * p.w), ink(c));
    p.c.ring(p.p(0.5f, 0.46f).x, p.p(0.5f, 0.46f).y, 0.36f * p.w - p.t / 2, std::max(1.0f, 0.07f * p.w - p.t),
             c);
    poly(p, {0.02f, 0.42f, 0.98f, 0.42f, 0.86f, 0.98f, 0.14f, 0.98f}, c);
    // Three horizontal weave lines, each a little narrower with the tapering body. Five slanted
    // strands cross them.
    for (int i = 1; i < 4; ++i)
        mark(p, 0.04f + 0.03f * i, 0.42f + 0.14f * i, 0.96f - 0.03f * i, 0.42f + 0.14f * i, 0.03f, ink(c));
    for (int i = 1; i < 6; ++i)
        mark(p, 0.02f + 0.16f * i, 0.44f, 0.14f + 0.12f * i, 0.96f, 0.02f, shade(c, -0.35f));
}

void cloth(Pen& p, const Rgba& c)
{
    // The cloth's wavy outline, fold lines running down it, and a lit band along the top.
    poly(p, {0.02f, 0.08f, 0.3f, 0.02f, 0.6f, 0.1f, 0.98f, 0.04f, 0.9f, 0.5f, 0.98f, 0.96f, 0.7f, 0.9f, 0.4f, 0.98f,
             0.04f, 0.9f, 0.1f, 0.5f},
         c);
    for (float u : {0.3f, 0.55f, 0.78f})
        mark(p, u, 0.12f, u - 0.04f, 0.9f, 0.03f, shade(c, -0.3f));
    mark(p, 0.1f, 0.2f, 0.9f, 0.16f, 0.04f, shade(c, 0.4f));
}

void plate(Pen& p, const Rgba& c)
{
    // Rim, a darker well, and a translucent white gleam.
    oval(p, 0.5f, 0.5f, 0.49f, 0.42f, c);
    spot(p, 0.5f, 0.52f, 0.32f, 0.26f, shade(c, -0.12f));
    mark(p, 0.22f, 0.3f, 0.42f, 0.22f, 0.08f, Rgba{1, 1, 1, 0.6f});
}

void machine(Pen& p, const Rgba& c)
{
    rod(p, 0.8f, 0.3f, 0.8f, 0.05f, 0.1f, k_metal);
    rod(p, 0.8f, 0.05f, 0.95f, 0.05f, 0.1f, k_metal);
    block(p, 0.02f, 0.2f, 0.9f, 1, 0.06f, c);
    const Point g = p.p(0.3f, 0.56f);
    const float r = 0.2f * std::min(p.w, p.h);
    // The gear is an eight-point star, drawn once grown by t in the outline tone and once in gold,
    // with a dark hub.
    p.c.polygon(star(g.x, g.y, r + p.t, r * 0.75f + p.t, 8), ink(k_gold));
    p.c.polygon(star(g.x, g.y, r, r * 0.75f, 8), k_gold);
    spot(p, 0.3f, 0.56f, 0.05f, 0.06f, ink(k_gold));
    // The gauge with its needle, then three lamps in a row, each its own colour.
    oval(p, 0.68f, 0.44f, 0.12f, 0.13f, hex(0xf0f0e0));
    mark(p, 0.68f, 0.44f, 0.74f, 0.36f, 0.03f, hex(0xc03030));
    for (int i = 0; i < 3; ++i)
        oval(p, 0.56f + 0.12f * i, 0.82f, 0.04f, 0.05f, hex(i == 0 ? 0x40e040 : i == 1 ? 0xe0c040 : 0xe04040));
}

void effect_glow(Pen& p, const Rgba& c)
{
    // A wide glow and a smaller, lighter core, stacked.
    glow_at(p, 0.5f, 0.5f, 0.5f, 0.5f, c, 0.85f);
    glow_at(p, 0.5f, 0.5f, 0.2f, 0.2f, shade(c, 0.6f), 0.7f);
}

void crack(Pen& p, const Rgba& c)
{
    const float path[] = {0.5f, 0.0f, 0.44f, 0.22f, 0.58f, 0.4f, 0.46f, 0.62f, 0.56f, 0.8f, 0.5f, 1};
    const float branches_of[][5] = {{0.58f, 0.4f, 0.86f, 0.3f, 0.03f}, {0.46f, 0.62f, 0.2f, 0.7f, 0.03f},
                                    {0.44f, 0.22f, 0.2f, 0.12f, 0.025f}};
    // A lit lower lip, then the dark of the crack: it reads on dark stone too.
    for (const float lip : {1.0f, 0.0f}) {
        // The first pass is a pale translucent lip, shifted down by at least 1.5 px. The dark
        // crack drawn over it leaves the lip showing only below its lower edge.
        const Rgba tone = lip > 0 ? Rgba{0.85f, 0.82f, 0.75f, 0.6f} : c;
        const float dy = lip * std::max(1.5f, 0.02f * p.h) / p.h;
        // The path has six points and so five segments. i = 0, 2, 4, 6, 8 each joins one point to
        // the next. The width tapers from 0.07 at the top to 0.006 at the last segment.
        for (int i = 0; i + 3 < 12; i += 2)
            mark(p, path[i], path[i + 1] + dy, path[i + 2], path[i + 3] + dy, 0.07f - 0.008f * i, tone);
        for (const auto& b : branches_of)
            mark(p, b[0], b[1] + dy, b[2], b[3] + dy, b[4], tone);
    }
}

void light(Pen& p, const Rgba& c)
{
    // Six trapezoids, each wider, overlap so alpha builds up toward the middle of the beam. Each
    // fades downward to a pool of light at the foot.
    for (int i = 0; i < 6; ++i) {
        const float k = 0.1f + 0.06f * i;
        p.c.polygon(p.pts({0.5f - k * 0.5f, 0.0f, 0.5f + k * 0.5f, 0.0f, 0.5f + k, 0.9f, 0.5f - k, 0.9f}),
                    Paint(with_alpha(c, 0.16f), p.p(0, 0), with_alpha(c, 0.04f), p.p(0, 0.9f)));
    }
    spot(p, 0.5f, 0.9f, 0.46f, 0.09f, with_alpha(c, 0.3f));
}

void dark(Pen& p, const Rgba& c)
{
    // Two soft glows in the given dark colour, the second off-centre, so the darkness is uneven.
    glow_at(p, 0.5f, 0.5f, 0.5f, 0.5f, c, 0.9f);
    glow_at(p, 0.42f, 0.46f, 0.3f, 0.26f, c, 0.5f);
}

void sparkle(Pen& p, const Rgba& c)
{
    const float at[][3] = {{0.3f, 0.3f, 0.22f}, {0.72f, 0.42f, 0.16f}, {0.44f, 0.74f, 0.14f}, {0.8f, 0.82f, 0.1f},
                           {0.16f, 0.7f, 0.08f}};
    // Each entry is u, v and a size as a share of the smaller side. Each sparkle is a faint halo,
    // then a dark four-point star grown by 1.5 px, then the star in colour.
    for (const auto& s : at) {
        const Point m = p.p(s[0], s[1]);
        const float r = s[2] * std::min(p.w, p.h);
        p.c.ellipse(m.x, m.y, r * 0.8f, r * 0.8f, with_alpha(c, 0.25f));
        p.c.polygon(star(m.x, m.y, r + 1.5f, r * 0.22f + 1, 4), Rgba{0.5f, 0.4f, 0.1f, 0.8f});
        p.c.polygon(star(m.x, m.y, r, r * 0.22f, 4), c);
    }
}

void mist(Pen& p, const Rgba& c)
{
    // Six soft banks, each wide and flat, overlapping into one haze.
    const float banks[][2] = {{0.32f, 0.36f}, {0.66f, 0.3f}, {0.5f, 0.5f}, {0.26f, 0.64f}, {0.72f, 0.6f}, {0.48f, 0.74f}};
    for (const auto& b : banks)
        glow_at(p, b[0], b[1], 0.3f, 0.14f, c, 0.5f);
}

void panel(Pen& p, const Rgba& c)
{
    // The dark backing block, then an inset lit panel and its frame.
    block(p, 0.0f, 0.0f, 1, 1, 0.04f, shade(c, -0.3f));
    p.c.round_rect(p.p(0.04f, 0.04f).x, p.p(0.04f, 0.04f).y, 0.92f * p.w, 0.92f * p.h, 0.02f * p.w,
                   Paint(shade(c, 0.1f), p.p(0, 0), shade(c, -0.15f), p.p(0, 1)));
    p.c.frame(p.p(0.04f, 0.04f).x, p.p(0.04f, 0.04f).y, 0.92f * p.w, 0.92f * p.h, 0.02f * p.w, p.t,
              shade(c, 0.35f));
    // The rivets sit at the corners. Scaling rv by w/h makes each one round on the canvas whatever
    // the panel's proportions.
    for (const auto& corner : {std::pair<float, float>{0.02f, 0.02f}, {0.98f, 0.02f}, {0.02f, 0.98f}, {0.98f, 0.98f}})
        spot(p, corner.first, corner.second, 0.015f, 0.015f * p.w / p.h, k_gold);
}

using Draw = void (*)(Pen&, const Rgba&);

// One entry of the shape table. color is the default fill when draw_thing gets no colour. draw is
// null for entries that draw nothing themselves.
struct Thing {
    unsigned color;
    // Natural width / height; 0 stretches over the whole box.
    float aspect;
    Draw draw;
};

// The table is built once, on the first call. Being a std::map, it is ordered by name, which fixes
// the order shape_names returns. Capture-free lambdas convert to Draw, so variants like bat and
// moth pass their flag through.
const std::map<std::string, Thing>& things()
{
    static const std::map<std::string, Thing> all = {
        {"figure", {0x4a6fa5, 0.55f, figure}},
        {"spirit", {0xcfeaff, 0.75f, spirit}},
        {"creature", {0x7a5a3a, 1.3f, creature}},
        {"bat", {0x3e3450, 1.8f, [](Pen& p, const Rgba& c) { winged(p, c, true); }}},
        {"moth", {0xc8a878, 1.3f, [](Pen& p, const Rgba& c) { winged(p, c, false); }}},
        {"bird", {0x5a7ab0, 1.2f, bird}},
        {"heap", {0xeef4fa, 1.8f, heap}},
        {"stone", {0x8a8580, 1.25f, stone}},
        {"rocks", {0x7d7670, 1.4f, rocks}},
        {"stick", {0x9a6a38, 2.2f, stick}},
        {"branches", {0x6b4a2a, 1.2f, branches}},
        {"liana", {0x3f8f3a, 0.6f, liana}},
        {"mushroom", {0xc0392b, 0.9f, mushroom}},
        {"flower", {0xe05a9a, 0.6f, flower}},
        {"tree", {0x3f7f3a, 0.75f, tree}},
        {"ice", {0xa8dcf0, 1.0f, ice}},
        {"water", {0x3a7ab8, 2.0f, water}},
        {"fire", {0xf07a20, 0.9f, fire}},
        {"smoke", {0xb4b4ba, 0.6f, smoke}},
        {"door", {0x8b5a2b, 0.62f, door}},
        {"door_open", {0x8b5a2b, 0.62f, door_open}},
        {"gate", {0x50545a, 1.0f, [](Pen& p, const Rgba& c) { gate(p, c, false); }}},
        {"gate_open", {0x50545a, 1.0f, [](Pen& p, const Rgba& c) { gate(p, c, true); }}},
        {"arch", {0x8a8478, 0.8f, arch}},
        {"ladder", {0xa07040, 0.42f, [](Pen& p, const Rgba& c) { ladder(p, c, false); }}},
        {"ladder_broken", {0xa07040, 0.42f, [](Pen& p, const Rgba& c) { ladder(p, c, true); }}},
        {"grating", {0x5a5e66, 1.0f, grating}},
        {"pillar", {0xb0a898, 0.32f, pillar}},
        {"altar", {0x9a9080, 1.4f, altar}},
        {"tombstone", {0x8a8a90, 0.75f, tombstone}},
        {"sign", {0xa07848, 1.0f, sign}},
        {"wall", {0x8a8070, 0.0f, wall}},
        {"hole", {0x6a5038, 1.8f, hole}},
        {"chest", {0x8b5a2b, 1.3f, [](Pen& p, const Rgba& c) { chest(p, c, false); }}},
        {"chest_open", {0x8b5a2b, 1.3f, [](Pen& p, const Rgba& c) { chest(p, c, true); }}},
        {"box", {0xb08850, 1.0f, box}},
        {"table", {0x8b5a2b, 1.5f, table}},
        {"bed", {0xa03a3a, 1.8f, bed}},
        {"cupboard", {0x7a4a2a, 0.6f, [](Pen& p, const Rgba& c) { cupboard(p, c, 0); }}},
        {"shelf", {0x8b6a4a, 1.1f, shelf}},
        {"drawer", {0x8b5a2b, 1.2f, [](Pen& p, const Rgba& c) { cupboard(p, c, 3); }}},
        {"chair", {0x8b5a2b, 0.6f, chair}},
        {"pot", {0xb0603a, 1.0f, pot}},
        {"bottle", {0x3a8a5a, 0.45f, bottle}},
        {"key", {0xd4a830, 2.0f, key}},
        {"lock", {0xc09030, 0.8f, lock}},
        {"chain", {0x9a9aa4, 1.8f, chain}},
        {"coins", {0xe0b030, 1.2f, coins}},
        {"gem", {0xd04060, 1.1f, gem_thing}},
        {"ball", {0xd04a3a, 1.0f, ball}},
        {"mask", {0xd8c8a0, 0.85f, mask}},
        {"paper", {0xf0e8d0, 0.8f, paper}},
        {"book", {0x7a2a2a, 1.2f, book}},
        {"picture", {0xb08a40, 1.25f, picture}},
        {"photo", {0xa08060, 0.8f, photo}},
        {"tambourine", {0xe8d0a0, 1.0f, tambourine}},
        {"staff", {0x7a5030, 0.18f, staff}},
        {"net", {0xd8c8a0, 1.0f, net}},
        {"lamp", {0xb08a30, 0.6f, lamp}},
        {"radio", {0x8a5a3a, 1.4f, radio}},
        {"cage", {0xb09a5a, 0.8f, cage}},
        {"bones", {0xe8e0c8, 1.0f, bones}},
        {"medallion", {0xd4a830, 0.8f, medallion}},
        {"shield", {0x3a5a9a, 0.8f, shield}},
        {"sword", {0xc8ccd4, 0.22f, sword}},
        {"idol", {0x8a9a6a, 0.6f, idol}},
        {"star", {0xf0d040, 1.0f, star_thing}},
        {"lever", {0x7a7a80, 0.8f, lever}},
        {"wheel", {0x8b5a2b, 1.0f, wheel}},
        {"basket", {0xc09050, 1.2f, basket}},
        {"bag", {0x7a4a26, 1.2f, bag}},
        {"cloth", {0xa04060, 1.3f, cloth}},
        {"plate", {0xe8e8e0, 2.0f, plate}},
        {"machine", {0x6a7a80, 1.2f, machine}},
        {"glow", {0xffe9a0, 1.0f, effect_glow}},
        {"crack", {0x1a1410, 0.8f, crack}},
        {"light", {0xfff4c0, 0.0f, light}},
        {"dark", {0x0a0810, 0.0f, dark}},
        {"sparkle", {0xfffbe0, 1.0f, sparkle}},
        {"mist", {0xd8e0e8, 0.0f, mist}},
        {"panel", {0x6a5038, 0.0f, panel}},
        {"none", {0, 0.0f, nullptr}},
        {"area", {0xffffff, 0.0f, nullptr}},
    };
    return all;
}

// ---------------------------------------------------------------- places

struct Random {
    // Random holds a 32-bit xorshift state. The constructor scrambles the seed by multiplying and
    // adding, so nearby seeds start far apart. Each place draws its values in a fixed order from
    // this one stream, so adding or moving a call changes every later value for the same seed.
    std::uint32_t state;
    explicit Random(std::uint32_t seed) : state(seed * 2654435761u + 0x9e3779b9u) {}
    float next()
    {
        // One xorshift step with shifts 13, 17 and 5.
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        // Keeps the top 24 bits and divides by 2^24, giving a value in [0, 1).
        return (state >> 8) / 16777216.0f;
    }
    // Uniform in [a, b).
    float in(float a, float b) { return a + (b - a) * next(); }
};

float hash(int x, int y, std::uint32_t seed)
{
    // Unsigned arithmetic wraps by the language's rules, and a negative cell index is converted to
    // a large unsigned value, so every integer cell has a defined hash.
    std::uint32_t h = static_cast<std::uint32_t>(x) * 374761393u + static_cast<std::uint32_t>(y) * 668265263u +
                      seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    // Keeps the low 16 bits and divides by 65535, so the result runs from 0 to 1 inclusive.
    return ((h ^ (h >> 16)) & 0xffff) / 65535.0f;
}

// Smooth value noise, 0..1, of cells `size` wide.
float noise(float x, float y, float size, std::uint32_t seed)
{
    // For example, x 150 and size 100 give 1.5: cell 1, fraction 0.5. std::floor keeps negative
    // coordinates in their own cells instead of folding them toward 0.
    x /= size;
    y /= size;
    const int ix = static_cast<int>(std::floor(x)), iy = static_cast<int>(std::floor(y));
    float fx = x - ix, fy = y - iy;
    // Smoothstep, 3f² - 2f³, so the value's slope is zero at cell edges and no seams show.
    fx = fx * fx * (3 - 2 * fx);
    fy = fy * fy * (3 - 2 * fy);
    const float a = hash(ix, iy, seed), b = hash(ix + 1, iy, seed), c = hash(ix, iy + 1, seed),
                d = hash(ix + 1, iy + 1, seed);
    // Blends the four corner hashes along x, then blends those two results along y.
    return (a + (b - a) * fx) + ((c + (d - c) * fx) - (a + (b - a) * fx)) * fy;
}

float rough(float x, float y, float size, std::uint32_t seed)
{
    // Three layers of noise at finer cell sizes, with separate seeds. The weights sum to 1, so the
    // result stays in 0..1.
    return 0.55f * noise(x, y, size, seed) + 0.3f * noise(x, y, size / 2.5f, seed + 1) +
           0.15f * noise(x, y, size / 6, seed + 2);
}

Rgba scale(const Rgba& c, float k)
{
    // Scales only the colour channels and keeps alpha. A factor above 1 can push channels past 1;
    // nothing here clamps them.
    return {c.r * k, c.g * k, c.b * k, c.a};
}

// The place drawn in the scene's own units, 1024 x 768, scaled to the canvas.
struct Stage {
    // Stage is what each place function draws through. sx and sy scale the 1024 x 768 scene to
    // canvas pixels on each axis. random is the one stream the place draws from, and seed feeds
    // the noise fields, which need no stream.
    Canvas& c;
    float sx, sy;
    Random random;
    std::uint32_t seed;
    Point p(float x, float y) const { return {x * sx, y * sy}; }
    void rect(float x, float y, float w, float h, const Paint& paint) { c.rect(x * sx, y * sy, w * sx, h * sy, paint); }
    void ellipse(float x, float y, float rx, float ry, const Paint& paint) { c.ellipse(x * sx, y * sy, rx * sx, ry * sy, paint); }
    void line(float x0, float y0, float x1, float y1, float width, const Paint& paint)
    {
        // Line widths scale by the smaller factor, so strokes do not widen on a stretched canvas.
        c.line(p(x0, y0), p(x1, y1), width * std::min(sx, sy), paint);
    }
    void poly(const std::vector<float>& xy, const Paint& paint)
    {
        std::vector<Point> points;
        for (std::size_t i = 0; i + 1 < xy.size(); i += 2)
            points.push_back(p(xy[i], xy[i + 1]));
        c.polygon(points, paint);
    }
    // A vertical gradient between two scene y values.
    Paint down(const Rgba& top, float y0, const Rgba& bottom, float y1) const { return Paint(top, p(0, y0), bottom, p(0, y1)); }
    // Every pixel from its place in scene units.
    template <class Color>
    void paint(const Color& color)
    {
        // fill_by hands over canvas pixel coordinates. Dividing by sx and sy gives scene units, so
        // patterns keep their size relative to the scene at any resolution.
        c.fill_by([&](float x, float y) { return color(x / sx, y / sy); });
    }
    void glow(float x, float y, float rx, float ry, const Rgba& color, float alpha)
    {
        soft(c, x * sx, y * sy, rx * sx, ry * sy, color, alpha);
    }
};

void pine(Stage& s, float x, float base, float height)
{
    // The pine is about 0.42 times as wide as it is high. The trunk is the bottom 18% of its
    // height.
    const float w = height * 0.42f;
    s.rect(x - w * 0.06f, base - height * 0.18f, w * 0.12f, height * 0.18f, hex(0x4a3424));
    for (int i = 0; i < 3; ++i) {
        // Three tiers drawn top down, each lower and wider, so each covers the foot of the one
        // above. Tier 0 spans from the top to half height; tier 2 spans from 0.56 to 0.18 of the
        // height.
        const float top = base - height * (1.0f - i * 0.22f), bottom = base - height * (0.5f - i * 0.16f);
        const float half = w * (0.5f + i * 0.25f) / 1.5f;
        s.poly({x, top, x + half, bottom, x - half, bottom}, s.down(hex(0x2f5a48), top, hex(0x1a3a2e), bottom));
        // A snow patch from each tier's apex down its upper part, reaching a little further on the
        // left.
        s.poly({x, top, x + half * 0.4f, top + (bottom - top) * 0.4f, x - half * 0.5f, top + (bottom - top) * 0.45f},
               Rgba{0.92f, 0.95f, 1, 0.85f});
    }
}

void snow(Stage& s)
{
    // The horizon is drawn first from the stream, before anything else, so every later position
    // depends on it.
    const float horizon = s.random.in(300, 340);
    s.paint([&](float x, float y) {
        if (y < horizon)
            return mix(hex(0x4a6c9c), hex(0xb8c8d8), y / horizon);
        const float t = (y - horizon) / (768 - horizon);
        // Below the horizon, the ground darkens toward the viewer. The grain takes y times 3, so
        // its blotches are stretched sideways like wind-packed snow.
        return scale(mix(hex(0xbccad8), hex(0x8698ae), t), 0.97f + 0.06f * rough(x, y * 3, 160, s.seed));
    });
    s.glow(s.random.in(150, 870), s.random.in(90, 150), 110, 110, hex(0xfff8e0), 0.5f);
    for (int range = 0; range < 2; ++range) {
        const Rgba rock = range == 0 ? hex(0x8494ae) : hex(0x64738c);
        for (int i = 0; i < 6; ++i) {
            // Two ranges of six peaks about 220 apart. The far range is lighter; the near one is
            // darker and 40 lower. Both stand on the horizon plus 4 and run past both edges.
            const float x = -60 + i * 220 + s.random.in(-60, 60), height = s.random.in(90, 190) - range * 40;
            const float half = s.random.in(150, 230), foot = horizon + 4;
            s.poly({x - half, foot, x, foot - height, x + half, foot}, s.down(rock, foot - height, shade(rock, -0.2f), foot));
            s.poly({x, foot - height, x + half * 0.3f, foot - height * 0.7f, x + half * 0.12f, foot - height * 0.64f,
                    x - half * 0.05f, foot - height * 0.72f, x - half * 0.3f, foot - height * 0.68f},
                   hex(0xeef2f8));
        }
    }
    // Drifts: swells of the ground, lit on top, blue under.
    for (int i = 0; i < 5; ++i) {
        // Drifts are spaced from just below the horizon toward the foreground. With horizon 320,
        // the step is (430 - 106.7) / 5 ≈ 64.7, so drifts fall at about 340, 405, 470, 534 and
        // 599, each plus up to 30.
        const float x = s.random.in(0, 1024), y = horizon + 20 + i * (430 - horizon / 3) / 5 + s.random.in(0, 30);
        const float rx = s.random.in(160, 320), ry = rx * 0.12f;
        // A wide blue shadow below and a pale lit swell above it.
        s.glow(x, y + ry * 0.5f, rx, ry * 1.2f, hex(0x7086a4), 0.35f);
        s.glow(x, y, rx * 0.95f, ry, hex(0xeef4fa), 0.8f);
    }
    // Three to five pines: two large ones near the left and right edges, the rest small just below
    // the horizon.
    const int pines = 3 + static_cast<int>(s.random.next() * 3);
    for (int i = 0; i < pines; ++i) {
        // Far ones small near the horizon, near ones at the sides.
        const bool near = i < 2;
        const float x = near ? (i == 0 ? s.random.in(-20, 130) : s.random.in(894, 1044)) : s.random.in(120, 904);
        const float base = near ? s.random.in(620, 700) : horizon + s.random.in(10, 50);
        pine(s, x, base, near ? s.random.in(380, 480) : s.random.in(70, 120));
    }
}

void cave(Stage& s)
{
    const float floor = s.random.in(520, 560);
    const float light_x = s.random.in(200, 824);
    s.paint([&](float x, float y) {
        // hollow is 1 at the scene's centre and falls to 0 along an ellipse 560 by 380 units,
        // lightening the middle of the cave.
        const float u = (x - 512) / 560, v = (y - 360) / 380;
        const float hollow = std::max(0.0f, 1 - std::sqrt(u * u + v * v));
        const float grain = rough(x, y, 90, s.seed);
        Rgba rock = mix(hex(0x1e1a17), hex(0x4a4238), hollow * 0.8f);
        // Below the floor line, a separate ground gradient replaces the wall.
        if (y > floor)
            rock = mix(hex(0x4e453b), hex(0x231e1a), (y - floor) / (768 - floor));
        return scale(rock, 0.75f + 0.5f * grain);
    });
    s.glow(light_x, floor - 40, 320, 280, hex(0xc8b088), 0.18f);
    // A faint shaft of light from a gap in the roof, widening from 80 units at the top to 320 at
    // the floor.
    s.poly({light_x - 40, 0, light_x + 40, 0, light_x + 160, floor + 20, light_x - 160, floor + 20},
           s.down(Rgba{0.9f, 0.85f, 0.7f, 0.12f}, 0, Rgba{0.9f, 0.85f, 0.7f, 0.02f}, floor));
    // The floor's edge: a bumpy line of rock.
    std::vector<float> edge{0, 768};
    // Seventeen edge points every 64 units, each up to 14 above or below the floor line, then the
    // two bottom corners close the shape.
    for (int x = 0; x <= 1024; x += 64)
        edge.insert(edge.end(), {static_cast<float>(x), floor + s.random.in(-14, 14)});
    edge.insert(edge.end(), {1024, 768});
    s.poly(edge, s.down(Rgba{0.36f, 0.31f, 0.26f, 0.55f}, floor - 14, Rgba{0.1f, 0.08f, 0.07f, 0.2f}, 768));
    for (int i = 0; i < 11; ++i) {
        const float x = i * 100 + s.random.in(-30, 30), w = s.random.in(30, 70);
        // Eleven stalactites across the roof. Those between x 300 and 724 are shorter, keeping the
        // middle clear.
        const float length = (x > 300 && x < 724) ? s.random.in(50, 120) : s.random.in(100, 230);
        s.poly({x - w / 2, -2, x + w / 2, -2, x + w * 0.1f, length, x - w * 0.05f, length},
               s.down(hex(0x3a332c), 0, hex(0x6a5e50), length));
    }
    for (int i = 0; i < 4; ++i) {
        // Four stalagmites, two in each side's outer quarter, standing on the floor below its
        // edge.
        const float x = i < 2 ? s.random.in(0, 260) : s.random.in(764, 1024), w = s.random.in(40, 80);
        const float base = s.random.in(floor + 60, 740), height = s.random.in(90, 200);
        s.poly({x - w / 2, base, x - w * 0.08f, base - height, x + w * 0.08f, base - height, x + w / 2, base},
               s.down(hex(0x6a5e50), base - height, hex(0x2a241f), base));
    }
    for (int i = 0; i < 9; ++i) {
        const float x = s.random.in(0, 1024), y = s.random.in(floor + 40, 760), r = s.random.in(14, 40);
        // Nine loose rocks, each a dark shadow ellipse under a lit rock ellipse.
        s.ellipse(x, y + r * 0.25f, r * 1.3f, r * 0.6f, hex(0x1c1815));
        s.ellipse(x, y, r * 1.2f, r * 0.55f, s.down(hex(0x6e6254), y - r, hex(0x3a322a), y + r * 0.5f));
    }
}

// Rows of stone blocks, each a little its own shade.
Rgba stones(float x, float y, float height, const Rgba& stone, std::uint32_t seed)
{
    // Blocks are 2.2 times as wide as high, and every odd row is shifted by half a block. With
    // height 46, blocks are 101.2 wide and odd rows shift by 50.6.
    const int row = static_cast<int>(std::floor(y / height));
    const float width = height * 2.2f, shift = (row % 2) * width / 2;
    const int col = static_cast<int>(std::floor((x + shift) / width));
    const float lx = x + shift - col * width, ly = y - row * height;
    // The distance to the block's nearest edge. Under 2.5 units the pixel is mortar.
    const float joint = std::min(std::min(lx, width - lx), std::min(ly, height - ly));
    if (joint < 2.5f)
        return shade(stone, -0.55f);
    // The top 5 units of each block are lightened as a lit upper edge.
    const float lit = ly < 5 ? 0.08f : 0;
    // Each block's shade comes from hashing its column and row, plus fine noise within the block.
    return shade(scale(stone, 0.82f + 0.22f * hash(col, row, seed) + 0.12f * noise(x, y, 20, seed)), lit);
}

void banner(Stage& s, float x, float top, float w, float length, const Rgba& color)
{
    // The pole, then the cloth with its lower edge notched up 0.4w in the middle, then a gold
    // stripe and a diamond.
    s.line(x - w * 0.65f, top, x + w * 0.65f, top, 8, hex(0x3a2a1a));
    s.poly({x - w / 2, top, x + w / 2, top, x + w / 2, top + length, x, top + length - w * 0.4f, x - w / 2,
            top + length},
           s.down(color, top, shade(color, -0.4f), top + length));
    s.line(x - w * 0.4f, top + 14, x + w * 0.4f, top + 14, 5, hex(0xd4a830));
    s.poly({x, top + length * 0.3f, x + w * 0.25f, top + length * 0.48f, x, top + length * 0.66f, x - w * 0.25f,
            top + length * 0.48f},
           hex(0xd4a830));
}

void castle(Stage& s)
{
    const float floor = 560;
    s.paint([&](float x, float y) {
        if (y < floor) {
            const float u = (x - 512) / 700, v = (y - 330) / 500;
            // The wall darkens by up to half toward the sides and far above or below, along an
            // ellipse round (512, 330).
            return scale(stones(x, y, 46, hex(0x6a655e), s.seed), 1 - 0.5f * std::min(1.0f, u * u + v * v));
        }
        // Flagstones seen from above at a slant: rows grow toward the viewer.
        const float depth = (y - floor) / (768 - floor);
        // Rows follow sqrt(depth) * 6. Row 1 ends at depth 1/36 (about 6 units below the floor
        // line), and the last row spans depth 25/36..1 (about 64 units), so flags grow toward the
        // viewer.
        const float row = std::sqrt(depth) * 6, across = (x - 512) / (0.55f + depth) / 120 + (static_cast<int>(row) % 2) * 0.5f;
        const float fx = across - std::floor(across), fy = row - std::floor(row);
        // Tiles narrow toward the floor line through the 0.55 + depth divisor, and odd rows shift
        // half a tile. A pixel near a tile's left or top edge is a joint.
        const bool joint = fx < 0.04f || fy < 0.06f;
        const Rgba flag = scale(hex(0x5e5850), 0.75f + 0.3f * hash(static_cast<int>(std::floor(across)), static_cast<int>(row), s.seed));
        return scale(joint ? shade(flag, -0.5f) : flag, 0.7f + 0.3f * depth);
    });
    const int windows = 2;
    const float gap = s.random.in(-40, 40);
    for (int i = 0; i < windows; ++i) {
        // Both windows shift by the same gap, so they stay 644 units apart.
        const float x = (i == 0 ? 190 : 834) + gap, w = 110, top = 130, bottom = 400;
        // The window shape: a bottom-left corner, a half-circle top of radius w/2, then a
        // bottom-right corner.
        std::vector<float> shape{x - w / 2, bottom};
        for (int k = 0; k <= 10; ++k) {
            const float a = k_pi + k_pi * k / 10;
            shape.insert(shape.end(), {x + w / 2 * std::cos(a), top + w / 2 + w / 2 * std::sin(a)});
        }
        shape.insert(shape.end(), {x + w / 2, bottom});
        std::vector<float> frame = shape;
        // The stone surround is the same shape scaled 1.25 across about the window's axis and 1.1
        // upward from its bottom, and lowered by 14 so it frames the sill too.
        for (std::size_t k = 0; k < frame.size(); k += 2)
            frame[k] = x + (frame[k] - x) * 1.25f, frame[k + 1] = bottom + 14 + (frame[k + 1] - bottom) * 1.1f;
        s.poly(frame, hex(0x8a847a));
        s.poly(shape, s.down(hex(0x1a2444), top, hex(0x3a4a6a), bottom));
        s.line(x, top + 6, x, bottom, 7, hex(0x2a2622));
        s.line(x - w / 2, top + 150, x + w / 2, top + 150, 7, hex(0x2a2622));
        s.rect(x - w * 0.7f, bottom + 8, w * 1.4f, 16, hex(0x7a746a));
    }
    const unsigned colors[] = {0x8a2a2a, 0x2a4a8a, 0x2a6a3a, 0x6a2a6a};
    const int first = static_cast<int>(s.random.next() * 4);
    // Two or three banners, with colours taken in turn from a random start.
    const int count = 2 + static_cast<int>(s.random.next() * 2);
    for (int i = 0; i < count; ++i) {
        // Banners sit symmetrically about x 512 by index. Each one's spacing is drawn afresh, so
        // the gaps differ.
        const float x = 512 + (i - (count - 1) / 2.0f) * s.random.in(140, 190);
        banner(s, x, 112, 70, s.random.in(180, 240), hex(colors[(first + i) % 4]));
    }
    // Torches between: warm light on the stone.
    for (float x : {360.0f, 664.0f}) {
        s.glow(x, 300, 130, 130, hex(0xffb050), 0.25f);
        s.rect(x - 6, 300, 12, 40, hex(0x3a2a1a));
        s.ellipse(x, 292, 10, 16, hex(0xffb040));
        s.ellipse(x, 296, 5, 8, hex(0xfff0b0));
    }
    // A ledge along the floor line, drawn last over the wall's and floor's meeting.
    s.rect(0, floor - 6, 1024, 12, s.down(hex(0x7a746a), floor - 6, hex(0x3a3630), floor + 6));
}

void home(Stage& s)
{
    const float floor = 560, wainscot = 430;
    s.paint([&](float x, float y) {
        if (y >= floor) {
            // Floor boards follow rows at sqrt(depth) * 7, growing toward the viewer as in castle.
            // Each board's shade comes from its row hash plus grain.
            const float depth = (y - floor) / (768 - floor), row = std::sqrt(depth) * 7;
            const float fy = row - std::floor(row);
            const Rgba board = scale(hex(0x8a5e3a), 0.8f + 0.2f * noise(x, y * 6, 60, s.seed) +
                                                   0.1f * hash(static_cast<int>(row), 0, s.seed));
            return scale(fy < 0.06f ? shade(board, -0.5f) : board, 0.75f + 0.25f * depth);
        }
        if (y >= wainscot) {
            // Panels repeat every 128 units. Dark strips at 0..4 and 14..18 in each repeat, and
            // the top 10 units as a rail, are shaded darker.
            const float fx = std::fmod(x, 128);
            const Rgba wood = scale(hex(0x6a4428), 0.85f + 0.2f * noise(x * 4, y, 40, s.seed));
            return fx < 4 || (fx > 14 && fx < 18) || y < wainscot + 10 ? shade(wood, -0.35f) : wood;
        }
        // The plaster darkens slightly toward the top, by at most 0.1 at y 0.
        return scale(hex(0xa8906e), 0.9f + 0.12f * rough(x, y, 50, s.seed) - 0.2f * (1 - y / wainscot) * 0.5f);
    });
    const bool left = s.random.next() < 0.5f;
    // The window goes on a random side; the picture later takes the other side.
    const float wx = left ? s.random.in(140, 260) : s.random.in(764, 884);
    // The window: sky and a snowy hill outside, curtains at its sides.
    s.rect(wx - 110, 140, 220, 220, hex(0x5a3a22));
    s.rect(wx - 96, 154, 192, 192, s.down(hex(0x7aa0d0), 154, hex(0xd0e0ee), 346));
    // A snowy hill outside, then the cross bars, the sill and the frame's lower edge.
    s.poly({wx - 96, 346, wx - 96, 300, wx - 40, 280, wx + 20, 262, wx + 70, 284, wx + 96, 270, wx + 96, 346},
           s.down(hex(0xf0f4f8), 262, hex(0xc0ccd8), 346));
    s.rect(wx - 4, 154, 8, 192, hex(0x5a3a22));
    s.rect(wx - 96, 246, 192, 8, hex(0x5a3a22));
    s.rect(wx - 130, 346, 260, 16, hex(0x6a4428));
    s.rect(wx - 110, 346, 220, 18, hex(0x5a3a22));
    const Rgba curtain = s.random.next() < 0.5f ? hex(0x8a3030) : hex(0x3a6a4a);
    for (float side : {-1.0f, 1.0f})
        s.poly({wx + side * 96, 130, wx + side * 140, 130, wx + side * 146, 380, wx + side * 100, 380},
               s.down(curtain, 130, shade(curtain, -0.35f), 380));
    // A ceiling beam across the top.
    s.rect(0, 0, 1024, 36, s.down(hex(0x5a3a22), 0, hex(0x3a2414), 36));
    // A picture on the other wall.
    const float px = left ? s.random.in(700, 860) : s.random.in(160, 320);
    s.rect(px - 60, 180, 120, 90, hex(0x8a6a30));
    s.rect(px - 50, 190, 100, 70, s.down(hex(0x9ab0a0), 190, hex(0x5a7a5a), 260));
    // The rug.
    const float rx = 512 + s.random.in(-120, 120);
    const Rgba rug = s.random.next() < 0.5f ? hex(0x8a3a2a) : hex(0x3a4a7a);
    // The rug is concentric ellipses: a dark edge, the body, a border band, the field and a centre
    // medallion.
    s.ellipse(rx, 668, 300, 62, shade(rug, -0.5f));
    s.ellipse(rx, 666, 290, 56, rug);
    s.ellipse(rx, 666, 250, 44, hex(0xc09a50));
    s.ellipse(rx, 666, 240, 40, shade(rug, 0.1f));
    s.ellipse(rx, 666, 120, 20, shade(rug, -0.25f));
}

void store(Stage& s)
{
    const float floor = 580;
    s.paint([&](float x, float y) {
        if (y >= floor) {
            const float depth = (y - floor) / (768 - floor);
            // The floor is plain, darkening toward the floor line, with grain.
            return scale(hex(0x5a4030), (0.7f + 0.3f * depth) * (0.85f + 0.2f * noise(x, y * 5, 50, s.seed)));
        }
        const float board = std::fmod(x, 64);
        // Each 64-unit board adds its index to the noise seed, so neighbouring boards get
        // different grain. The first 3 units of each board are a dark seam.
        const Rgba wood = scale(hex(0x7a5a3a), 0.85f + 0.2f * noise(x * 3, y * 0.3f, 30, s.seed + static_cast<std::uint32_t>(x / 64)));
        return scale(board < 3 ? shade(wood, -0.4f) : wood, 0.8f + 0.2f * y / floor);
    });
    const unsigned goods[] = {0xc04040, 0x4070c0, 0xd0a030, 0x40a060, 0xa050a0, 0xe0e0d0, 0xc07030, 0x5a8a9a};
    // High on the wall, the lower row dimmer: the middle stays calm for what stands there.
    for (float shelf : {200.0f, 310.0f}) {
        // Goods are packed left to right with random widths and gaps until x reaches 1000. The
        // lower shelf at 310 is dimmed to 0.75.
        for (float x = 40; x < 1000;) {
            const float w = s.random.in(26, 56), h = s.random.in(36, 78);
            const Rgba c = scale(hex(goods[static_cast<int>(s.random.next() * 8)]), shelf > 250 ? 0.75f : 0.95f);
            const float kind = s.random.next();
            // Below 0.4 the item has a lid, below 0.7 a narrow neck on top, and otherwise it is a
            // low wide box. The box advances x by an extra 0.3w since it is 1.3 wide.
            if (kind < 0.4f) {
                s.rect(x, shelf - h, w, h, s.down(c, shelf - h, shade(c, -0.4f), shelf));
                s.rect(x - 2, shelf - h - 8, w + 4, 10, hex(0x6a5a4a));
            } else if (kind < 0.7f) {
                s.rect(x + w * 0.3f, shelf - h - 16, w * 0.4f, 20, shade(c, -0.2f));
                s.rect(x, shelf - h, w, h, s.down(shade(c, 0.2f), shelf - h, shade(c, -0.4f), shelf));
            } else {
                s.rect(x, shelf - h * 0.7f, w * 1.3f, h * 0.7f, s.down(hex(0xb08850), shelf - h, hex(0x6a4a2a), shelf));
                x += w * 0.3f;
            }
            // A faint highlight on each item's left side.
            s.rect(x + w * 0.15f, shelf - h * 0.6f, w * 0.15f, h * 0.4f, Rgba{1, 1, 1, 0.2f});
            x += w + s.random.in(6, 24);
        }
        s.rect(20, shelf, 984, 18, s.down(hex(0x9a7a50), shelf, hex(0x4a3420), shelf + 18));
        s.rect(20, shelf + 18, 984, 8, Rgba{0, 0, 0, 0.3f});
    }
    // The counter, on one side.
    const bool left = s.random.next() < 0.5f;
    // The counter is 520 wide and overhangs its side's edge by 10: x -10..510 on the left,
    // 514..1034 on the right.
    const float x0 = left ? -10 : 1034 - 520, x1 = x0 + 520;
    s.rect(x0, 470, x1 - x0, 160, s.down(hex(0x6a4628), 470, hex(0x3a2414), 630));
    for (float x = x0 + 40; x < x1; x += 120)
        s.rect(x, 500, 90, 110, s.down(hex(0x5a3a20), 500, hex(0x4a2e18), 610));
    s.rect(x0 - 10, 452, x1 - x0 + 20, 24, s.down(hex(0xb08a58), 452, hex(0x6a4a2a), 476));
    s.rect(x0 - 10, 630, x1 - x0 + 20, 10, Rgba{0, 0, 0, 0.35f});
}

void hut(Stage& s)
{
    const float floor = 550;
    const float hearth = s.random.next() < 0.5f ? s.random.in(170, 290) : s.random.in(734, 854);
    s.paint([&](float x, float y) {
        // u runs -1..1 across the scene. It bends the logs and darkens the sides.
        const float u = (x - 512) / 512;
        if (y >= floor) {
            const float depth = (y - floor) / (768 - floor);
            return scale(hex(0x4a3826), (0.6f + 0.35f * depth) * (0.8f + 0.35f * rough(x, y * 2, 70, s.seed)));
        }
        // Logs bow with the round wall; each lit in its middle.
        const float bent = y + 60 * u * u;
        const float row = bent / 48, f = row - std::floor(row);
        // round is 1 in the middle of a log (f 0.5) and falls toward its seams. For example, f
        // 0.05 gives sqrt(0.156) ≈ 0.395.
        const float round = std::sqrt(std::max(0.0f, std::sin(k_pi * f)));
        const Rgba log = scale(hex(0x7a5232), (0.25f + 0.75f * round) * (0.85f + 0.25f * noise(x * 0.3f, bent * 3, 40, s.seed)));
        return scale(log, 1 - 0.35f * u * u);
    });
    // Hanging herbs from a pole under the roof.
    s.line(0, 70, 1024, 64, 14, hex(0x4a3220));
    const unsigned herbs[] = {0x6a8a3a, 0x8a9a4a, 0x9a7a3a, 0x5a7a4a};
    for (int i = 0; i < 8; ++i) {
        // Eight bundles about 128 apart along the pole, each a string, then seven stalks fanning
        // ±0.54 rad downward, then a tie at the string's end.
        const float x = 60 + i * 128 + s.random.in(-40, 40), length = s.random.in(60, 140);
        const Rgba c = hex(herbs[static_cast<int>(s.random.next() * 4)]);
        s.line(x, 66, x, 66 + length * 0.4f, 3, hex(0x2a2018));
        for (int k = 0; k < 7; ++k) {
            const float a = (k - 3) * 0.18f, y = 66 + length * 0.4f;
            s.line(x, y, x + std::sin(a) * length * 0.6f, y + std::cos(a) * length * 0.6f, 10, shade(c, -0.1f * (k % 3)));
        }
        s.rect(x - 8, 66 + length * 0.4f - 4, 16, 8, hex(0xb03a2a));
    }
    // The hearth: a ring of stones round embers, and its warm light.
    s.glow(hearth, 600, 420, 320, hex(0xff9a40), 0.35f);
    // Eight stones along half an ellipse, in seven steps of pi/7. From angle 0, sine is not
    // negative, so y <= 640 and these are the back stones. From pi, they are the front stones.
    const auto stones_of = [&](float from) {
        for (int i = 0; i < 8; ++i) {
            const float a = from + k_pi * i / 7;
            s.ellipse(hearth - std::cos(a) * 90, 640 - std::sin(a) * 22, 22, 14,
                      s.down(hex(0x8a8278), 626 - std::sin(a) * 22, hex(0x3a3632), 654 - std::sin(a) * 22));
        }
    };
    // The back stones, then the embers and flames, then the front stones, so the ring reads in
    // depth.
    stones_of(0);
    s.ellipse(hearth, 640, 72, 18, hex(0x2a1408));
    s.poly({hearth - 50, 640, hearth - 30, 580, hearth - 12, 610, hearth, 550, hearth + 16, 606, hearth + 34, 574,
            hearth + 50, 640},
           s.down(hex(0xffd050), 550, hex(0xe05010), 640));
    for (float x : {-30.0f, 0.0f, 28.0f})
        s.ellipse(hearth + x, 640, 16, 6, hex(0xff7020));
    stones_of(k_pi);
    for (int i = 0; i < 6; ++i) {
        // Six dark translucent smudges scattered on the floor.
        const float x = s.random.in(0, 1024), y = s.random.in(floor + 80, 750);
        s.ellipse(x, y, s.random.in(20, 50), 6, Rgba{0.15f, 0.1f, 0.06f, 0.5f});
    }
}

void secret(Stage& s)
{
    const float floor = 560;
    s.paint([&](float x, float y) {
        const float u = (x - 512) / 512, v = (y - 330) / 420;
        // The hall runs away into the dark in the middle.
        const float deep = std::max(0.0f, 1 - std::sqrt(u * u * 2.5f + v * v * 1.2f));
        if (y >= floor) {
            const float depth = (y - floor) / (768 - floor);
            const Rgba wet = scale(hex(0x2c3a38), 0.7f + 0.3f * depth + 0.2f * noise(x, y * 3, 40, s.seed));
            return scale(wet, 1 - 0.5f * deep);
        }
        const Rgba wall = stones(x, y, 54, hex(0x4a5650), s.seed);
        // Moss comes from a second noise field, weakened to half at the floor line. It shows only
        // where the value tops 0.45, so it grows in patches.
        const float moss = noise(x, y, 60, s.seed + 7) * (1 - y / floor * 0.5f);
        const Rgba mossy = mix(wall, hex(0x3a6a34), std::max(0.0f, moss - 0.45f) * 1.6f);
        return scale(mossy, (1 - 0.85f * deep) * (0.8f + 0.2f * std::fabs(u)));
    });
    // Water across the floor, with gleams.
    s.ellipse(512 + s.random.in(-100, 100), 660, 420, 50, s.down(hex(0x1a3a4a), 610, hex(0x2a5a6a), 710));
    for (int i = 0; i < 9; ++i) {
        const float x = s.random.in(180, 840), y = s.random.in(625, 700), w = s.random.in(20, 70);
        s.line(x - w, y, x + w, y, 3, Rgba{0.7f, 0.9f, 1, 0.35f});
    }
    // Columns near the sides, mossy at their feet.
    const int columns = 2 + static_cast<int>(s.random.next() * 2);
    for (int i = 0; i < columns; ++i) {
        // The first two columns stand at the sides, full height down to 700. A third, if drawn, is
        // smaller, from 120 to 600, at x 250 or 774.
        const float x = i == 0 ? s.random.in(60, 150) : i == 1 ? s.random.in(874, 964) : (s.random.next() < 0.5f ? 250 : 774);
        const float w = i < 2 ? 90 : 56, top = i < 2 ? 0 : 120, base = i < 2 ? 700 : 600;
        // A gradient across the column's width, lit on the left and dark on the right, gives it
        // roundness.
        s.rect(x - w / 2, top, w, base - top, Paint(hex(0x6a7a72), s.p(x - w / 2, 0), hex(0x1e2624), s.p(x + w / 2, 0)));
        for (float k : {-0.2f, 0.15f})
            s.line(x + k * w, top, x + k * w, base, 3, Rgba{0, 0, 0, 0.3f});
        s.rect(x - w * 0.65f, base - 30, w * 1.3f, 30, s.down(hex(0x5a6a62), base - 30, hex(0x2a3230), base));
        // Only the shorter column has a visible top, so only it gets a capital.
        if (top > 0)
            s.rect(x - w * 0.65f, top, w * 1.3f, 24, s.down(hex(0x5a6a62), top, hex(0x2a3230), top + 24));
        s.ellipse(x, base - 34, w * 0.6f, 14, with_alpha(hex(0x3a6a34), 0.7f));
    }
    // A faint glow deep in the hall's middle.
    s.glow(512, 330, 220, 180, hex(0x70c0b0), 0.12f);
}

using Place = void (*)(Stage&);

const std::map<std::string, Place>& places()
{
    // Built once on first call. Names not listed here make draw_place's lookup throw.
    static const std::map<std::string, Place> all = {
        {"snow", snow}, {"cave", cave}, {"castle", castle}, {"home", home},
        {"store", store}, {"hut", hut}, {"secret", secret},
    };
    return all;
}

template <class Map>
std::vector<std::string> keys(const Map& map)
{
    // A std::map iterates in key order, so the names come back sorted.
    std::vector<std::string> out;
    for (const auto& entry : map)
        out.push_back(entry.first);
    return out;
}

} // namespace scenery
} // namespace

std::vector<std::string> place_names()
{
    return scenery::keys(scenery::places());
}

std::vector<std::string> shape_names()
{
    return scenery::keys(scenery::things());
}

void draw_place(Canvas& c, const std::string& place, int seed, const Rgba* tint)
{
    // The stream's seed mixes the given seed with the place name's length and first character, so
    // two places with the same seed draw different values. The name must not be empty.
    const std::uint32_t mixed = static_cast<std::uint32_t>(seed) * 7919u + static_cast<std::uint32_t>(place.size()) * 131u + static_cast<std::uint32_t>(place[0]);
    // Scale factors map the 1024 x 768 scene onto the canvas, whatever its proportions.
    scenery::Stage stage{c, c.width() / 1024.0f, c.height() / 768.0f, scenery::Random(mixed), mixed};
    // at() throws std::out_of_range for a name not in places().
    scenery::places().at(place)(stage);
    // The tint washes the whole finished place at 20% alpha.
    if (tint)
        c.rect(0, 0, c.width(), c.height(), with_alpha(*tint, 0.2f));
}

void draw_thing(Canvas& c, const std::string& shape, const Rgba* color, const std::string& label, Typeface& face)
{
    // at() throws std::out_of_range for an unknown shape. A null color uses the shape's default
    // colour.
    const scenery::Thing& thing = scenery::things().at(shape);
    const Rgba fill = color ? *color : hex(thing.color);
    const float cw = c.width(), ch = c.height();
    if (shape == "area") {
        // The least alpha a byte holds, dark: unseen on any backdrop, yet hit.
        c.ellipse(cw / 2, ch / 2, cw / 2, ch / 2, Rgba{0, 0, 0, 1 / 255.0f});
        return;
    }
    // Entries without a draw function, such as none, draw nothing and take no label.
    if (!thing.draw)
        return;
    // A margin keeps the outline and the corners clear; the shape keeps its
    // proportions within a third either way, else it would look misdrawn.
    const float margin = std::max(2.0f, 0.04f * std::min(cw, ch));
    float w = cw - 2 * margin, h = ch - 2 * margin;
    if (thing.aspect > 0) {
        // Clamps the box's ratio to within 1.3 times either way of the shape's natural ratio. For
        // example, a figure (0.55) on 400 x 300 has a margin of 12 and a box of 376 x 276, ratio
        // 1.36. That clamps to 0.715, so w becomes 276 * 0.715 ≈ 197.
        const float aspect = std::min(thing.aspect * 1.3f, std::max(thing.aspect / 1.3f, w / h));
        if (aspect < w / h)
            w = h * aspect;
        else
            h = w / aspect;
    }
    // The box is centred on the canvas. In the figure example, t = max(1.2, 0.035 * 197) ≈ 6.9 px.
    scenery::Pen pen{c, (cw - w) / 2, (ch - h) / 2, w, h, std::max(1.2f, 0.035f * std::min(w, h))};
    thing.draw(pen, fill);
    if (!label.empty()) {
        // On a sign, the board; else a plate low on the thing.
        const bool board = shape == "sign";
        // For other shapes, the plate sits at 0.86 of the shape's height.
        const float py = board ? pen.y + 0.285f * h : pen.y + h * 0.86f;
        // The plate is at least 60 px wide and no wider than the canvas less 2 px. Its height
        // stays between 14 and 28 px.
        const float pw = board ? 0.8f * w : std::min(cw - 2, std::max(w * 0.9f, 60.0f));
        const float ph = board ? 0.3f * h : std::max(14.0f, std::min(28.0f, h * 0.16f));
        const float px = board ? pen.x + 0.44f * w : cw / 2;
        if (!board)
            c.round_rect(px - pw / 2, py - ph / 2, pw, ph, ph / 3, Rgba{0.1f, 0.08f, 0.06f, 0.8f});
        // Text height is 70% of the plate, or 60% of the board. The text is allowed the plate's
        // width less 4 px, dark on the board and light on the plate.
        draw_label(c, face, label, px, py, static_cast<int>(ph * (board ? 0.6f : 0.7f)), pw - 4,
                   board ? hex(0x2a1a0a) : hex(0xfff4dc));
    }
}

} // namespace bake
