/*
 * Draws the sprite's rectangle without a texture, in the sprite's colour, filled or as an outline.
 * rebuild_geometry builds one quad for it. set_solid and read_skin invalidate that quad, so the
 * next rebuild uses the new mode.
 */
#include "sprite/framesprite.h"

#include "sprite/spritetypes.h"

#include "Art/artist.h"
#include "Art/draw.h"

#include "skin/skinreaders.h"

#include "base/typedesc.h"

namespace vek {

// The mode changes both the corner positions and how they are drawn, so geometry, colour and uv
// are all invalidated.
void FrameSprite::set_solid(bool solid)
{
    m_solid = solid;
    invalidate(valid_geometry | valid_color | valid_texcoords);
}

void FrameSprite::read_skin(const SkinPath& path)
{
    Sprite::read_skin(path);
    SkinPath at(path);
    read_skin_key(at, StrCache("solid"), m_solid);
    invalidate(valid_all);
}

void FrameSprite::rebuild_geometry(int& mask)
{
    SpriteQuads& q = quads();
    q.resize(1);
    RectF r = local_rect();
    // Example: a 10 by 4 outline puts its far corners at x+9 and y+3.
    if (!m_solid) {
        // The outline runs through the centres of the border pixels.
        r.width -= 1;
        r.height -= 1;
    }
    const std::uint32_t packed = Draw::pack_current(color());
    // Corner order is top-left, top-right, bottom-right, bottom-left: i 1 and 2 add the width, i 2
    // and 3 add the height.
    for (int i = 0; i < 4; ++i) {
        ArtVertex& vertex = q[0][i];
        vertex.x = r.x + ((i == 1 || i == 2) ? r.width : 0);
        vertex.y = r.y + ((i == 2 || i == 3) ? r.height : 0);
        vertex.color = packed;
    }
    // Reports positions and colour as written; uv are left as they were, because draw_self unbinds
    // all textures.
    mask |= valid_geometry | valid_color;
}

void FrameSprite::draw_self(Artist& artist)
{
    artist.set_render_state(RenderState(render_state()));
    artist.unbind_textures();
    for (const SpriteQuads::quad& quad : vertices()) {
        if (m_solid)
            artist.draw_quad(quad.data());
        else
            artist.draw_quad_outline(quad.data());
    }
}

void frame_sprite_anchor()
{
    sprite_types_anchor();
}

} // namespace vek
