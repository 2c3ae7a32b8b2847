/*
 * Nine-patch sprite built on ImageSprite. The border widths give the texel size of the fixed
 * corner strips; set_borders and read_skin both invalidate, so rebuild_geometry lays out nine
 * quads from local_rect and the texture size. The *_def overlaps are used only by set_content_size
 * and content_insets: they let content reach into the borders, shrinking the canvas and setting
 * m_content_offset. draw_self pushes a translation for the children that after_children pops, so
 * the two calls must come in pairs.
 */
#include "sprite/canvassprite.h"

#include "sprite/spritetypes.h"

#include "Art/artist.h"
#include "Art/draw.h"

#include "skin/skinreaders.h"

#include "base/typedesc.h"

#include <algorithm>
#include <cmath>

namespace vek {

namespace {

// rect is in local space; offset is the texel origin relative to tbegin, and texels is the size of
// the region.
struct Patch {
    RectF rect;
    Vector2<int> offset;
    Vector2<int> texels;
};

// Corner i of a rectangle: top-left, top-right, bottom-right, bottom-left.
float corner_x(const RectF& r, int i)
{
    // For r = (10, 20, 30, 40), corner 2 is x 40, y 60.
    return r.x + ((i == 1 || i == 2) ? r.width : 0);
}

float corner_y(const RectF& r, int i)
{
    return r.y + ((i == 2 || i == 3) ? r.height : 0);
}

Vector2<float> size_of(const RectF& r)
{
    return {r.width, r.height};
}

// The share of the overlap g that goes to the side with `def`, half away
// from zero.
int overlap_share(int def, float content, float reduced, int g)
{
    // For def 3 and g 5: content 20, reduced 15 gives 3; content 4, reduced 0 gives 2.4, rounded
    // to 2.
    return int(std::round(float(def) * (content - reduced) / float(g)));
}

} // namespace

void CanvasSprite::set_borders(int left, int right, int top, int bottom)
{
    m_left = left;
    m_right = right;
    m_top = top;
    m_bottom = bottom;
    // Forces the nine quads to be rebuilt for the new widths.
    invalidate(valid_all);
}

void CanvasSprite::set_overlaps(int left_def, int right_def, int top_def, int bottom_def)
{
    // No invalidation: overlaps only take effect at the next set_content_size or content_insets.
    m_left_def = left_def;
    m_right_def = right_def;
    m_top_def = top_def;
    m_bottom_def = bottom_def;
}

void CanvasSprite::content_insets(int& l, int& r, int& t, int& b) const
{
    // With left 10 and left_def 4 the inset is 6.
    l = m_left - m_left_def;
    r = m_right - m_right_def;
    t = m_top - m_top_def;
    b = m_bottom - m_bottom_def;
}

void CanvasSprite::set_content_size(const Vector2<float>& content)
{
    m_content_offset = {0, 0};
    float cx = content.x;
    float cy = content.y;
    // A zero total overlap leaves that axis as given, with offset 0.
    if (const int g = m_left_def + m_right_def) {
        cx = std::max(0.0f, content.x - float(g));
        // Content 100 with left_def 3 and right_def 2 gives cx 95 and offset 3; with borders 10
        // and 8 the width becomes 113, and children are moved by 10 - 3 = 7.
        m_content_offset.x = overlap_share(m_left_def, content.x, cx, g);
    }
    if (const int g = m_top_def + m_bottom_def) {
        cy = std::max(0.0f, content.y - float(g));
        m_content_offset.y = overlap_share(m_top_def, content.y, cy, g);
    }
    set_size(Vector2<float>(cx + float(m_right) + float(m_left), float(m_bottom) + float(m_top) + cy));
}

void CanvasSprite::read_skin(const SkinPath& path)
{
    // The base reads its keys first; the border and overlap keys are read from the same path.
    ImageSprite::read_skin(path);
    SkinPath at(path);
    read_skin_key(at, StrCache("left"), m_left);
    read_skin_key(at, StrCache("right"), m_right);
    read_skin_key(at, StrCache("top"), m_top);
    read_skin_key(at, StrCache("bottom"), m_bottom);
    read_skin_key(at, StrCache("left_def"), m_left_def);
    read_skin_key(at, StrCache("right_def"), m_right_def);
    read_skin_key(at, StrCache("top_def"), m_top_def);
    read_skin_key(at, StrCache("bottom_def"), m_bottom_def);
    invalidate(valid_all);
}

void CanvasSprite::rebuild_geometry(int& mask)
{
    // The base rebuild runs first, and its quads are then replaced by nine.
    ImageSprite::rebuild_geometry(mask);
    const RectF r = local_rect();
    const float L = float(m_left), R = float(m_right), T = float(m_top), B = float(m_bottom);
    const int tw = tsize().x, th = tsize().y;
    const float cw = r.width - L - R;
    const float ch = r.height - T - B;
    // For a 32-texel width with borders of 8, mw is 15 and right_x is 23: the middle samples
    // texels 8 to 22, the right column 23 to 30, and texel 31 is left out.
    const int mw = tw - m_left - m_right - 1;
    const int mh = th - m_top - m_bottom - 1;
    // The right column and bottom row start one texel early and the middle
    // is one texel short: the region's last column and row are not sampled.
    const int right_x = tw - m_right - 1;
    const int bottom_y = th - m_bottom - 1;
    // Top row left to right, the right edge, the bottom row right to left, the left edge, then the
    // middle.
    const Patch patches[9] = {
        {{r.x, r.y, L, T}, {0, 0}, {m_left, m_top}},
        {{r.x + L, r.y, cw, T}, {m_left, 0}, {mw, m_top}},
        {{r.x + L + cw, r.y, R, T}, {right_x, 0}, {m_right, m_top}},
        {{r.x + L + cw, r.y + T, R, ch}, {right_x, m_top}, {m_right, mh}},
        {{r.x + L + cw, r.y + T + ch, R, B}, {right_x, bottom_y}, {m_right, m_bottom}},
        {{r.x + L, r.y + T + ch, cw, B}, {m_left, bottom_y}, {mw, m_bottom}},
        {{r.x, r.y + T + ch, L, B}, {0, bottom_y}, {m_left, m_bottom}},
        {{r.x, r.y + T, L, ch}, {0, m_top}, {m_left, mh}},
        {{r.x + L, r.y + T, cw, ch}, {m_left, m_top}, {mw, mh}},
    };
    Texture* primary = resolved_texture();
    Texture* secondary = resolved_secondary_texture();
    const std::uint32_t packed = Draw::pack_current(color());
    SpriteQuads& q = quads();
    q.resize(9);
    for (unsigned p = 0; p < 9; ++p) {
        const Patch& patch = patches[p];
        // The UVs stay zero when a texture is missing.
        RectF uv(0, 0, 0, 0);
        RectF secondary_uv(0, 0, 0, 0);
        if (primary)
            primary->placement_uv(uv, size_of(patch.rect), placement_stretch, tbegin() + patch.offset, patch.texels);
        if (secondary)
            secondary->placement_uv(secondary_uv, size_of(patch.rect), placement_stretch,
                                    secondary_tbegin() + patch.offset, patch.texels);
        // Vertex i takes corner i of both the patch and its UV rectangles, so positions and
        // texture coordinates share the same winding.
        for (int i = 0; i < 4; ++i) {
            ArtVertex& vertex = q[p][i];
            vertex = ArtVertex();
            vertex.x = corner_x(patch.rect, i);
            vertex.y = corner_y(patch.rect, i);
            vertex.u0 = corner_x(uv, i);
            vertex.v0 = corner_y(uv, i);
            vertex.u1 = corner_x(secondary_uv, i);
            vertex.v1 = corner_y(secondary_uv, i);
            vertex.color = packed;
        }
    }
    // All three parts were written above, so all are marked valid.
    mask |= valid_geometry | valid_color | valid_texcoords;
}

void CanvasSprite::draw_self(Artist& artist)
{
    ImageSprite::draw_self(artist);
    // The children are drawn in the inner area until after_children.
    artist.push_translate(Vector2<int>(m_left - m_content_offset.x, m_top - m_content_offset.y));
}

void CanvasSprite::after_children(Artist& artist)
{
    // Pops the translation pushed by draw_self.
    artist.pop_transform();
}

void canvas_sprite_anchor()
{
    sprite_types_anchor();
}

} // namespace vek
