/*
 * Implements the binary form, skin keys and lifecycle hooks of controllers and deformers, plus two
 * affine helpers. A controller writes its version, then the base node, then its momentary and
 * fleeting flags. Start always applies, update applies only when not momentary, and stop undoes a
 * fleeting change before the base stop runs.
 */
#include "sprite/spritecontroller.h"

#include "sprite/sprite.h"

#include "base/bstream.h"
#include "skin/skinreaders.h"

#include <cmath>

namespace vek {

namespace {

constexpr int k_controller_version = 2;
constexpr int k_deformer_version = 0;

} // namespace

SpriteController::~SpriteController() = default;

void SpriteController::write(BStream& stream) const
{
    write_version(stream, k_controller_version);
    SpriteBase::write(stream);
    stream.write_bool(m_momentary);
    stream.write_bool(m_fleeting);
}

void SpriteController::read(BStream& stream)
{
    const int version = stream.read_version(k_controller_version, 0);
    SpriteBase::read(stream);
    // A version 0 stream ends before the momentary flag and a version 1 stream before the fleeting
    // flag, so a missing flag is false and the short-circuit keeps its byte from being read.
    m_momentary = version >= 1 && stream.read_bool();
    m_fleeting = version >= 2 && stream.read_bool();
}

void SpriteController::read_skin(const SkinPath& path)
{
    SpriteBase::read_skin(path);
    SkinPath at(path);
    read_skin_key(at, StrCache("momentary"), m_momentary);
    read_skin_key(at, StrCache("fleeting"), m_fleeting);
}

bool SpriteController::is_finished() const
{
    // A temporary controller, or one whose own condition is inactive, counts as finished without
    // asking the base.
    if (temporary() || !is_active(false))
        return true;
    return SpriteBase::is_finished();
}

void SpriteController::update(const SpriteTick& tick)
{
    SpriteBase::update(tick);
    if (!m_momentary)
        apply();
}

void SpriteController::start()
{
    SpriteBase::start();
    apply();
}

void SpriteController::stop()
{
    if (m_fleeting)
        undo_fleeting();
    SpriteBase::stop();
}

SpriteDeformer::~SpriteDeformer() = default;

void SpriteDeformer::write(BStream& stream) const
{
    write_version(stream, k_deformer_version);
    SpriteBase::write(stream);
}

void SpriteDeformer::read(BStream& stream)
{
    stream.read_version(k_deformer_version, k_deformer_version);
    SpriteBase::read(stream);
}

void SpriteDeformer::invalidate_vertices()
{
    if (Sprite* owner = sprite())
        owner->invalidate(Sprite::valid_geometry | Sprite::valid_color | Sprite::valid_texcoords);
}

Vector2<float> map_point(const Matrix3& m, const Vector2<float>& p)
{
    return {p.x * m.m[0][0] + p.y * m.m[1][0] + m.m[2][0], p.x * m.m[0][1] + p.y * m.m[1][1] + m.m[2][1]};
}

bool is_invertible(const Matrix3& m)
{
    // Only the 2x2 linear part decides invertibility; the translation row m[2] plays no part. For
    // a scale of 2 and 3 the value is 6, while an infinite or NaN entry makes it non-finite, so
    // the transform counts as not invertible.
    const float det = m.m[0][0] * m.m[1][1] - m.m[0][1] * m.m[1][0];
    return det != 0 && std::isfinite(det);
}

} // namespace vek
