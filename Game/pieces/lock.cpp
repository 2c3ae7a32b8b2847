/*
 * Implements the lock, whose record adds only a version to BigToken's and which never falls. On
 * every update it checks whether any grid cell of the one-cell ring around its rectangle still has
 * a plate, and explodes with a match length of 1 when none does.
 */
#include "Game/pieces/lock.h"

#include "Game/field/field.h"
#include "Game/pieces/cell.h"

#include "base/bstream.h"

#include <algorithm>

namespace vek {

Lock::Lock() = default;

Lock::Lock(const Lock& other) = default;

Lock::~Lock() = default;

void Lock::write(BStream& stream) const
{
    BinaryIO::write_version(stream, k_version);
    BigToken::write(stream);
}

void Lock::read(BStream& stream)
{
    BinaryIO::read_version(stream, k_version, k_version);
    BigToken::read(stream);
}

void Lock::update(int dt)
{
    Token::update(dt);
    // Once it is exploding or dead it stops checking, so this path explodes it at most once.
    if (m_exploding || m_dead)
        return;
    if (!held())
        explode(1);
}

bool Lock::can_fall() const
{
    return false;
}

bool Lock::held() const
{
    if (!m_field)
        return false;
    // Wide: a stored anchor may lie anywhere; only the grid has cells.
    const Vector2<int> grid(m_field->cells().width, m_field->cells().height);
    const long long left = m_cell.x;
    const long long top = m_cell.y;
    const long long right = left + m_dims.x;
    const long long bottom = top + m_dims.y;
    // The ring is clamped to the grid. A 2x2 lock at (0,0) scans x and y from 0 to 2 and skips the
    // four covered cells, leaving five ring cells.
    for (long long y = std::max<long long>(top - 1, 0); y <= std::min<long long>(bottom, grid.y - 1); ++y) {
        for (long long x = std::max<long long>(left - 1, 0); x <= std::min<long long>(right, grid.x - 1); ++x) {
            const bool covered = x >= left && y >= top && x < right && y < bottom;
            if (covered)
                continue;
            const Cell* cell = m_field->cell_at(Vector2<int>(static_cast<int>(x), static_cast<int>(y)));
            if (cell && cell->plate() > 0)
                return true;
        }
    }
    return false;
}

} // namespace vek
