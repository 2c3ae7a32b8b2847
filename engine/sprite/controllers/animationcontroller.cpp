/*
 * Fades the owner's alpha through three values over one timer period, and animates an image sprite
 * by picking a frame from the timer coefficient. The alpha runs linearly from value0 to value1
 * over the first half and from value1 to value2 over the second. The frame controller turns the
 * coefficient into a zero-based frame index, works out a frame size from the layer's placement,
 * and sets the texel origin of that frame on a sheet laid out in rows. It writes that origin to
 * the primary or secondary layer.
 */
#include "sprite/controllers/animationcontroller.h"

#include "sprite/spritetypes.h"

#include "sprite/imagesprite.h"
#include "Art/texture.h"

#include "base/bstream.h"
#include "base/typedesc.h"
#include "skin/skinreaders.h"

#include <algorithm>
#include <climits>

namespace vek {

namespace {

// Written ahead of the fields; read accepts this version only.
constexpr int k_animation_version = 0;

} // namespace

// --- AlphaKey3Controller.

void AlphaKey3Controller::read_skin(const SkinPath& path)
{
    SpriteController::read_skin(path);
    SkinPath at(path);
    read_skin_key(at, StrCache("value0"), m_value0);
    read_skin_key(at, StrCache("value1"), m_value1);
    read_skin_key(at, StrCache("value2"), m_value2);
}

void AlphaKey3Controller::update(const SpriteTick& tick)
{
    SpriteController::update(tick);
    SpriteTimer* timer = find_timer();
    Sprite* owner = sprite();
    if (!timer || !owner)
        return;
    // Example with values 0, 1, 0: at c = 0.25 alpha is 0 + 1 * 0.5 = 0.5, and at c = 0.75 it is 1
    // + (-1) * 0.5 = 0.5.
    const float c = timer->coefficient();
    if (c < 0.5f)
        owner->set_alpha(m_value0 + (m_value1 - m_value0) * (2 * c));
    else
        owner->set_alpha(m_value1 + (m_value2 - m_value1) * (2 * c - 1));
}

// --- AnimationController.

void AnimationController::apply()
{
    SpriteTimer* timer = find_timer();
    if (!timer || m_count < 1)
        return;
    auto* image = dynamic_cast<ImageSprite*>(parent());
    if (!image)
        return;

    // In single precision, truncated toward zero; the last frame holds at
    // the end of the period.
    const float scaled = static_cast<float>(m_count) * timer->coefficient();
    // Example with count 4: coefficient 0.6 gives scaled 2.4, below 3, so step 2; coefficient 1
    // gives scaled 4, not below 3, so step stays 3, the last frame.
    long long step = m_count - 1;
    if (scaled < static_cast<float>(m_count - 1))
        step = scaled > static_cast<float>(INT_MIN) ? static_cast<long long>(scaled) : INT_MIN;
    // Frames are counted from 1, so start 1 with step 0 gives frame 0, the sheet's top-left cell.
    const long long frame = static_cast<long long>(m_start) - 1 + step;

    const auto& handle = m_secondary ? image->secondary_texture() : image->texture();
    Texture* texture = const_cast<ResHandle<Texture>&>(handle).get();
    const ArtTexturePlacement placement = m_secondary ? image->secondary_placement() : image->placement();
    Vector2<int> frame_size;
    switch (placement) {
    case placement_full:
        frame_size = texture ? Vector2<int>(texture->image_width(), texture->image_height()) : Vector2<int>(1, 1);
        break;
    case placement_stretch:
    case placement_tile: frame_size = m_secondary ? image->secondary_tsize() : image->tsize(); break;
    case placement_texel:
    case placement_projective: frame_size = image->int_size(); break;
    default: return;
    }
    // A zero side would divide by zero; the frame cannot be placed.
    if (frame_size.x == 0 || frame_size.y == 0)
        return;
    // Example: a sheet 256 wide with frames 64 wide has 4 columns; with no texture every frame is
    // taken from one column.
    const long long columns = texture ? texture->image_width() / frame_size.x : 1;
    if (columns < 1)
        return;
    // Example with 4 columns and 64 by 32 frames: frame 5 is column 1, row 1, so the origin is
    // (64, 32).
    const Vector2<int> begin(static_cast<int>(frame_size.x * (frame % columns)),
                             static_cast<int>(frame_size.y * (frame / columns)));
    if (m_secondary)
        image->set_secondary_tbegin(begin);
    else
        image->set_tbegin(begin);
}

void AnimationController::write(BStream& stream) const
{
    // The order is version, base fields, start, count; read takes them back in the same order, and
    // secondary is not stored.
    write_version(stream, k_animation_version);
    SpriteController::write(stream);
    stream.write_int(m_start);
    stream.write_int(m_count);
}

void AnimationController::read(BStream& stream)
{
    stream.read_version(k_animation_version, k_animation_version);
    SpriteController::read(stream);
    m_start = stream.read_int();
    m_count = stream.read_int();
}

void AnimationController::read_skin(const SkinPath& path)
{
    SpriteController::read_skin(path);
    SkinPath at(path);
    read_skin_key(at, StrCache("start"), m_start);
    read_skin_key(at, StrCache("count"), m_count);
    read_skin_key(at, StrCache("secondary"), m_secondary);
}

void animation_controllers_anchor()
{
    sprite_types_anchor();
}

} // namespace vek
