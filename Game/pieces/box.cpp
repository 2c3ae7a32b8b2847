/*
 * Implements a fixed, solid obstacle. Every fall, swap and break query answers no, and its only
 * behaviour is in update, where the Trail head's approach explodes it.
 */
#include "Game/pieces/box.h"

#include "Game/field/field.h"
#include "Game/pieces/cell.h"

#include "base/bstream.h"

namespace vek {

Box::Box() = default;

Box::Box(const Box& other) = default;

Box::~Box() = default;

void Box::write(BStream& stream) const
{
    BinaryIO::write_version(stream, k_version);
    Token::write(stream);
}

void Box::read(BStream& stream)
{
    BinaryIO::read_version(stream, k_version, k_version);
    Token::read(stream);
}

void Box::update(int dt)
{
    Token::update(dt);
    // The head test is skipped while exploding, when dead or off a field.
    if (m_exploding || m_dead || !m_field)
        return;
    const Token* head = m_field->head();
    if (!head || head->is_dead())
        return;
    // Both positions are in field pixels, so the head sets off the explosion once it is within
    // k_smash_distance of the box.
    if (length(position() - head->position()) <= k_smash_distance)
        explode(1);
}

bool Box::can_fall() const
{
    return false;
}

bool Box::is_chained() const
{
    const Cell* cell = cell_ptr();
    // A box off the map is not chained.
    return cell && cell->clean() <= 0;
}

bool Box::can_swap() const
{
    return false;
}

bool Box::is_breakable() const
{
    return false;
}

bool Box::is_obstacle() const
{
    return true;
}

bool Box::is_solid() const
{
    return true;
}

} // namespace vek
