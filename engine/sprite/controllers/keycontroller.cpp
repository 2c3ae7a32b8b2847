/*
 * Implements the stream and skin forms of the keyed controller bases, and the key-crossing test.
 * KeyCrossing keeps the last coefficient and the direction of travel. begin classifies the step
 * from last to now, crossed answers for each key, and finish makes now the new last. Each apply
 * therefore needs begin, then crossed for each key, then finish. SCProperty reads both its current
 * form and the older one that lacks the key controller part.
 */
#include "sprite/controllers/keycontroller.h"

#include "sprite/spritetypes.h"

#include "sprite/sprite.h"

#include "base/bstream.h"
#include "base/typedesc.h"
#include "skin/skinreaders.h"

#include <cmath>

namespace vek {

namespace {

constexpr int k_key_controller_version = 1;
constexpr int k_property_version = 11;
// From this version on the key controller part stands where older data
// had a byte and the plain controller part.
constexpr int k_property_keyed_version = 10;

} // namespace

// --- KeyController.

KeyController::~KeyController() = default;

void KeyController::write(BStream& stream) const
{
    write_version(stream, k_key_controller_version);
    SpriteController::write(stream);
}

void KeyController::read(BStream& stream)
{
    stream.read_version(k_key_controller_version, k_key_controller_version);
    SpriteController::read(stream);
}

void KeyController::read_skin(const SkinPath& path)
{
    SpriteController::read_skin(path);
}

// --- KeyCrossing.

void KeyCrossing::begin(float now, bool random_start)
{
    // After a random start the first apply crosses nothing, because last becomes now.
    if (m_last == k_none_yet && random_start)
        m_last = now;
    m_now = now;
    // A jump of more than half the axis is a wrap, also when a ping-pong
    // timer turned within the same tick.
    if (std::fabs(now - m_last) > 0.5f)
        m_mode = Mode::wrap;
    else if (m_backward ? now > m_last : m_last > now)
        m_mode = Mode::reversal;
    else
        m_mode = Mode::normal;
}

bool KeyCrossing::crossed(float e) const
{
    const float last = m_last;
    const float now = m_now;
    switch (m_mode) {
    // Going forward with last 0.2 and now 0.5 takes keys in (0.2, 0.5]. Right after a start the
    // tiny negative last lets a key at 0 count.
    case Mode::normal: return m_backward ? now <= e && e < last : last < e && e <= now;
    // Going forward from 0.9 to 0.1 takes keys above 0.9 and keys up to 0.1.
    case Mode::wrap: return m_backward ? e < last || e >= now : e > last || e <= now;
    // Going forward with last 0.8 and now 0.7, a turn at the end of the axis, takes every key from
    // 0.7 up.
    case Mode::reversal: return m_backward ? e < last || e <= now : e > last || e >= now;
    }
    return false;
}

void KeyCrossing::finish()
{
    m_last = m_now;
    // Only a reversal flips the direction; a wrap keeps it.
    if (m_mode == Mode::reversal)
        m_backward = !m_backward;
}

// --- SCProperty.

SCProperty::~SCProperty() = default;

void SCProperty::write(BStream& stream) const
{
    write_version(stream, k_property_version);
    KeyController::write(stream);
    stream.write_int(m_property);
    stream.write_int(m_component);
}

void SCProperty::read(BStream& stream)
{
    const int version = stream.read_version(k_property_version, 0);
    if (version >= k_property_keyed_version) {
        KeyController::read(stream);
    } else {
        // The byte of the older form is read and dropped.
        stream.read_byte();
        SpriteController::read(stream);
    }
    m_property = stream.read_int();
    // Data before version 11 stores no component, so m_component keeps its value, which is -1 in a
    // fresh controller.
    if (version >= 11)
        m_component = stream.read_int();
}

void SCProperty::read_skin(const SkinPath& path)
{
    KeyController::read_skin(path);
    SkinPath at(path);
    read_skin_key(at, StrCache("property"), m_property);
}

Type SCProperty::value_type() const
{
    PropertyOwner* node = attached();
    return node ? node->element_type(m_property) : Type();
}

int SCProperty::component_count() const
{
    // A set component drives one element, whatever count the node holds.
    if (m_component != -1)
        return 1;
    PropertyOwner* node = attached();
    return node ? node->element_count(m_property) : 0;
}

} // namespace vek

namespace vek {

void key_controller_anchor()
{
    // Calling into the sprite types unit keeps it and its registrations linked.
    sprite_types_anchor();
}

} // namespace vek
