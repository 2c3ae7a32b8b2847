/*
 * A Decor scales with the field's state: while the board appears it grows from nothing to its full
 * scale over k_appear_time, and while it disappears it shrinks back. update marks the field clock
 * when either state is first seen and clears the mark once the state has passed and the time has
 * run; scale reads that mark. Until update has run in the appearing state, the scale there is
 * zero.
 */
#include "Game/pieces/decor.h"

#include "Game/field/field.h"

#include "sprite/sprite.h"

#include "base/bstream.h"

#include <algorithm>

namespace vek {

namespace {

bool grows_or_shrinks(int state)
{
    return state == Field::k_state_appearing || state == Field::k_state_disappearing;
}

} // namespace

void Decor::write(BStream& stream) const
{
    BinaryIO::write_version(stream, k_version);
    Item::write(stream);
    stream.write_float(m_rotation);
}

void Decor::read(BStream& stream)
{
    BinaryIO::read_version(stream, k_version, k_version);
    Item::read(stream);
    m_rotation = stream.read_float();
}

void Decor::shift_cell(const Vector2<int>& delta)
{
    m_position += Vector2<float>(static_cast<float>(delta.x), static_cast<float>(delta.y)) * Field::k_cell_size;
}

float Decor::rotation() const
{
    return m_rotation;
}

int Decor::layer() const
{
    return m_bottom ? k_bottom_layer : k_top_layer;
}

Vector2<float> Decor::scale() const
{
    // Without a field the decor counts as playing and shows its full scale.
    const int state = m_field ? static_cast<int>(m_field->state()) : Field::k_state_playing;
    if (!grows_or_shrinks(state))
        return m_scale;
    const bool growing = state == Field::k_state_appearing;
    if (m_appear_time == -1)
        return growing ? Vector2<float>(0, 0) : m_scale;
    // k is the share of k_appear_time gone, clamped to 0..1; e.g. 100 ms in gives 0.25, a quarter
    // of the scale while growing and three quarters while shrinking.
    const float k = std::min(
        1.0f, std::max(0.0f, static_cast<float>(m_field->since(m_appear_time)) / static_cast<float>(k_appear_time)));
    return m_scale * (growing ? k : 1.0f - k);
}

bool Decor::is_in_view() const
{
    if (!Item::is_in_view())
        return false;
    const int state = static_cast<int>(m_field->state());
    // Visible only in the states strictly between initial and falling apart.
    return state > Field::k_state_initial && state < Field::k_state_falling_apart;
}

void Decor::update(int dt)
{
    Item::update(dt);
    if (!m_field)
        return;
    const int state = static_cast<int>(m_field->state());
    if (m_appear_time == -1) {
        if (grows_or_shrinks(state))
            m_appear_time = m_field->clock();
    } else if (!grows_or_shrinks(state) && m_field->since(m_appear_time) > k_appear_time - 1) {
        m_appear_time = -1;
    }
}

void Decor::read_skin(const SkinPath& path)
{
    Item::read_skin(path);
    SkinPath key = path;
    skin_read_child_bool(key, StrCache("bottom"), m_bottom);
    if (m_size == Vector2<float>(0, 0) && m_sprite) {
        m_size = m_sprite->size();
        m_sprite->center_pivot();
    }
}

} // namespace vek
