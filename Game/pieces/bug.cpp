#include "Game/pieces/bug.h"

#include "Game/field/field.h"
#include "Game/pieces/cell.h"

#include "sprite/spriterandom.h"

#include "base/bstream.h"

namespace vek {

Bug::Bug() = default;

Bug::Bug(const Bug& other) = default;

Bug::~Bug() = default;

void Bug::write(BStream& stream) const
{
    BinaryIO::write_version(stream, k_version);
    Token::write(stream);
    stream.write_int(m_direction);
    stream.write_int(m_step_time);
}

void Bug::read(BStream& stream)
{
    BinaryIO::read_version(stream, k_version, k_version);
    Token::read(stream);
    m_direction = stream.read_int();
    m_step_time = stream.read_int();
}

float Bug::rotation() const
{
    return direction_angle(m_direction);
}

void Bug::update(int dt)
{
    Token::update(dt);
    if (!m_field)
        return;
    const int now = m_field->elapsed();
    if (m_step_time == -1) {
        // Wrapping, as the clocks of a saved field may stand anywhere.
        m_step_time = static_cast<int>(static_cast<unsigned>(now) + k_step_delay);
        return;
    }
    if (now < m_step_time)
        return;
    const int direction = static_cast<int>(static_cast<long long>(sprite_random() % 32768) * 4 / 32768);
    // A bug off the map has no neighbours to step to.
    if (!cell_ptr())
        return;
    const Vector2<int> next = m_cell + direction_vector(direction);
    const Cell* cell = m_field->cell_at(next);
    if (!cell || !cell->token() || !cell->token()->can_swap())
        return;
    // A swap not made by the player: no sound, no bookkeeping.
    m_field->swap(m_cell, next, false);
    m_step_time = -1;
}

bool Bug::can_fall() const
{
    return false;
}

bool Bug::is_chained() const
{
    return true;
}

bool Bug::can_swap() const
{
    return false;
}

} // namespace vek
