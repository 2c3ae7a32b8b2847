#include "sprite/camerasprite.h"

#include "sprite/spritetypes.h"

#include "Art/artist.h"

#include "base/bstream.h"
#include "base/typedesc.h"

#include <cmath>

namespace vek {

namespace {

constexpr int k_camerasprite_version = 0;
constexpr float k_screen_width = 1024.0f;
constexpr float k_screen_height = 768.0f;

} // namespace

void CameraSprite::write(BStream& stream) const
{
    write_version(stream, k_camerasprite_version);
    Sprite::write(stream);
}

void CameraSprite::read(BStream& stream)
{
    stream.read_version(k_camerasprite_version, 0);
    Sprite::read(stream);
}

Matrix3 CameraSprite::view_matrix()
{
    Matrix3 m = world_transform();
    const RectF r = local_rect();
    // The origin goes to the rectangle's corner in the world, which the
    // unscaled rows give: scaled ones would move a camera with a pivot as
    // it zooms.
    m.m[2][0] += m.m[0][0] * r.x + m.m[1][0] * r.y;
    m.m[2][1] += m.m[0][1] * r.x + m.m[1][1] * r.y;
    const float sx = r.width / k_screen_width;
    const float sy = r.height / k_screen_height;
    for (int c = 0; c < 3; ++c) {
        m.m[0][c] *= sx;
        m.m[1][c] *= sy;
    }
    return m;
}

void CameraSprite::draw_self(Artist& artist)
{
    const Matrix3 m = view_matrix();
    const float det = m.m[0][0] * m.m[1][1] - m.m[0][1] * m.m[1][0];
    // No inverse: nothing below is drawn, and nothing is pushed.
    m_showing = det != 0 && std::isfinite(det);
    if (!m_showing)
        return;
    artist.push_transform();
    artist.push_color(color());
    artist.multiply_transform(m.inverse());
}

void CameraSprite::after_children(Artist& artist)
{
    if (!m_showing)
        return;
    artist.pop_color();
    artist.pop_transform();
}

void camera_sprite_anchor()
{
    sprite_types_anchor();
}

} // namespace vek
