/*
 * Drives the nippers' walk. start places them on a cell and calls step, which cuts the chain of
 * the cell stood on and then either begins a timed step toward a chained neighbour or marks the
 * nippers dead. update moves the point along that step by the share of the level's step time that
 * has passed; at the step's end it moves the cell on and calls step again. The turn limit and step
 * time come from the current profile's nippers power-up data at every use.
 */
#include "Game/pieces/nippers.h"

#include "Game/data/gamerecords.h"
#include "Game/field/field.h"
#include "Game/pieces/cell.h"
#include "Game/profile/profile.h"

#include "base/bstream.h"

#include <climits>

namespace vek {

namespace {

struct Level {
    // The most directions the nippers may take.
    int turns = 0;
    // Milliseconds of one cell step.
    int step_time = 0;
};

// Read at every use: the level may change while the nippers walk.
Level level()
{
    const Profile* profile = Profile::current();
    // Without a profile the level is all zeros: no turn is allowed, and each step ends on its
    // first update.
    if (!profile)
        return {};
    const PowerupLevelData& data = profile->powerup_level_data(static_cast<int>(Powerup::nippers));
    // param2 serves as the turn limit and param3 as the step time in milliseconds.
    return {data.param2, data.param3};
}

int wrap(int direction)
{
    // Lands in 0..3 for negative values too: -1 gives 3, and 6 gives 2.
    const int reduced = direction % 4;
    return reduced < 0 ? reduced + 4 : reduced;
}

// The neighbour in the direction; false when it lies beyond the ints (a
// stored cell may lie anywhere).
bool neighbour(const Vector2<int>& cell, int direction, Vector2<int>& out)
{
    const Vector2<int> d = direction_vector(direction);
    // Widened so that a cell at INT_MAX plus one step is caught instead of overflowing.
    const long long x = static_cast<long long>(cell.x) + d.x;
    const long long y = static_cast<long long>(cell.y) + d.y;
    if (x < INT_MIN || x > INT_MAX || y < INT_MIN || y > INT_MAX)
        return false;
    out = Vector2<int>(static_cast<int>(x), static_cast<int>(y));
    return true;
}

bool chained(const Field& field, const Vector2<int>& cell)
{
    const Cell* c = field.cell_at(cell);
    // A cell counts as chained when its ice is above zero; a cell outside the grid never does.
    return c && c->ice() > 0;
}

} // namespace

Nippers::Nippers() = default;

Nippers::Nippers(const Nippers& other) = default;

Nippers::~Nippers() = default;

void Nippers::write(BStream& stream) const
{
    BinaryIO::write_version(stream, k_version);
    Item::write(stream);
    stream.write_float(m_point.x);
    stream.write_float(m_point.y);
    stream.write_float(m_rotation);
    stream.write_int(m_move_start);
    stream.write_int(m_cell.x);
    stream.write_int(m_cell.y);
    stream.write_int(m_direction);
    stream.write_int(m_turns);
}

void Nippers::read(BStream& stream)
{
    BinaryIO::read_version(stream, k_version, k_version);
    Item::read(stream);
    m_point.x = stream.read_float();
    m_point.y = stream.read_float();
    m_rotation = stream.read_float();
    m_move_start = stream.read_int();
    m_cell.x = stream.read_int();
    m_cell.y = stream.read_int();
    m_direction = stream.read_int();
    m_turns = stream.read_int();
}

Vector2<float> Nippers::position() const
{
    return m_point;
}

float Nippers::rotation() const
{
    return m_rotation;
}

int Nippers::layer() const
{
    return k_layer;
}

void Nippers::start(const Vector2<int>& cell)
{
    m_cell = cell;
    // -1 means no direction yet, so step may choose any of the four.
    m_direction = -1;
    if (m_field)
        m_point = m_field->cell_to_point(cell);
    m_move_start = -1;
    m_turns = 0;
    // The starting cell is cut at once by the first step.
    step();
}

bool Nippers::chained_next(int direction) const
{
    Vector2<int> next;
    // Needs m_field to be set; every caller reaches this only after step has checked the field.
    return neighbour(m_cell, direction, next) && chained(*m_field, next);
}

int Nippers::choose_direction(int except) const
{
    int candidates[4];
    std::size_t n = 0;
    for (int i = 0; i < 4; ++i) {
        // Both the left-out direction and its opposite are skipped, so a turn always goes to a
        // side: from 0, only 1 and 3 remain.
        if (except >= 0 && (i == except || i == wrap(except + 2)))
            continue;
        if (chained_next(i))
            candidates[n++] = i;
    }
    if (n == 0)
        return -1;
    // A uniform random pick among the candidates found.
    return candidates[Field::random_index(n)];
}

void Nippers::step()
{
    // Leaving the field or the grid ends the walk.
    if (!m_field || !m_field->cell_at(m_cell)) {
        m_dead = true;
        return;
    }
    // The cut comes before the decision, so the last cell reached is cut as well.
    if (chained(*m_field, m_cell))
        m_field->hit_cell(m_cell, 1, 1);
    // The first direction counts as one of the directions taken, without being checked against the
    // limit.
    if (m_direction == -1) {
        const int direction = choose_direction(-1);
        if (direction < 0) {
            m_dead = true;
            return;
        }
        m_direction = direction;
        m_turns = 1;
        begin_step();
        return;
    }
    // Going straight on costs no turn.
    if (chained_next(m_direction)) {
        begin_step();
        return;
    }
    // Saturating increment, so a stored count at INT_MAX cannot overflow.
    m_turns = m_turns < INT_MAX ? m_turns + 1 : INT_MAX;
    // With a limit of 2, the first direction and one turn are allowed; the second turn makes
    // m_turns 3 and ends the walk.
    if (m_turns > level().turns) {
        m_dead = true;
        return;
    }
    // Leaves out the blocked direction and the way back.
    const int direction = choose_direction(wrap(m_direction));
    if (direction < 0) {
        m_dead = true;
        return;
    }
    m_direction = direction;
    begin_step();
}

void Nippers::begin_step()
{
    // The step's start time on the field clock; update measures the step's progress from it.
    m_move_start = m_field->clock();
    m_rotation = direction_angle(m_direction);
}

void Nippers::update(int dt)
{
    Item::update(dt);
    if (m_move_start == -1 || !m_field || m_dead)
        return;
    const Vector2<float> from = m_field->cell_to_point(m_cell);
    // One cell's length along the direction.
    const Vector2<float> way = m_field->cell_to_point(direction_vector(m_direction));
    const int step_time = level().step_time;
    // A step time of 0 or less has no length: the step is over at once.
    const float f = step_time > 0 ? static_cast<float>(m_field->since(m_move_start)) * 0.001f /
                                        (static_cast<float>(step_time) * 0.001f)
                                  : 1.0f;
    if (f < 1.0f) {
        // With a step time of 200 ms and 50 ms passed, f is 0.25 and the point sits a quarter of a
        // cell along.
        m_point = from + way * f;
        return;
    }
    Vector2<int> next;
    // Cleared before step, which may start a new step and set it again.
    m_move_start = -1;
    if (!neighbour(m_cell, m_direction, next)) {
        m_dead = true;
        return;
    }
    // The cell changes only at the end of a step; step then decides on the next one.
    m_cell = next;
    step();
}

} // namespace vek
