// The gravity step: tokens fall along the gravity, slide past obstacles and
// around blocked columns, and new tokens enter where nothing can fall in.
#include "Game/field/field.h"

#include "Game/pieces/cell.h"
#include "Game/pieces/token.h"

#include "sprite/spriterandom.h"

#include <algorithm>

namespace vek {

namespace {

// True when p lies in the half-open rectangle r; for example, with r.x 2 and width 3, the columns
// 2, 3 and 4 are inside and column 5 is not.
bool gravity_inside(const Rect<int>& r, const Vector2<int>& p)
{
    return p.x >= r.x && p.y >= r.y && p.x - r.x < r.width && p.y - r.y < r.height;
}

// One of n candidates, as the board's draws pick them.
int pick(int n)
{
    // The draw is cut to its low 15 bits, so the result lies in [0, n); with n 2, draws below
    // 16384 give 0 and the rest give 1. The product is widened so that n times 32767 cannot
    // overflow int.
    return static_cast<int>(static_cast<long long>(n) * (sprite_random() % 32768) / 32768);
}

} // namespace

// Null or immovable tokens never rest; a movable one rests when the cell down the gravity is off
// the grid or already holds a token, which is what lets fill_from_above slide it sideways.
bool Field::is_resting(const Token* token) const
{
    if (!token || !token->can_move())
        return false;
    const Cell* below = cell_at(token->cell() + m_gravity);
    return !below || below->token();
}

bool Field::can_take_token(const Vector2<int>& p) const
{
    const Cell* cell = cell_at(p);
    if (!cell)
        return false;
    return !cell->token() || !cell->token()->is_solid();
}

// On the grid, an empty cell or a chained token blocks a slide. Off the grid, the answer depends
// on the two side cells across the gravity: it blocks when either of them could take a token.
bool Field::blocks_slide(const Vector2<int>& p) const
{
    if (const Cell* cell = cell_at(p))
        return !cell->token() || cell->token()->is_chained();
    const Vector2<int> side(m_gravity.y, m_gravity.x);
    return can_take_token(p + side) || can_take_token(p - side);
}

Token* Field::diagonal_feeder(const Vector2<int>& p) const
{
    // The side direction is the gravity with its components swapped, so a gravity of (0, 1) looks
    // along (1, 0) and (-1, 0).
    const Vector2<int> side(m_gravity.y, m_gravity.x);
    Token* candidates[2] = {nullptr, nullptr};
    int n = 0;
    for (const Vector2<int>& s : {p - side, p + side}) {
        const Cell* cell = cell_at(s);
        if (!cell || !cell->token() || !cell->token()->is_obstacle())
            continue;
        const Cell* above = cell_at(s - m_gravity);
        if (above && above->token() && above->token()->can_move())
            candidates[n++] = above->token();
    }
    // With two feeders one is picked at random; with one it is in slot 0; with none slot 0 is
    // still null.
    if (n == 2)
        return candidates[pick(2)];
    return candidates[0];
}

// Maps index i to a window cell so that the scan starts at the far end down the gravity. For a
// gravity of (0, 1) in a 3x2 window, i 0 gives (2, 1), i 1 gives (1, 1) and i 3 gives (2, 0), so a
// gap is filled before the cells above it are visited.
Vector2<int> Field::gravity_visit(int i, const Rect<int>& window) const
{
    const int w = window.width;
    const int h = window.height;
    const int ax = -m_gravity.x;
    const int ay = -m_gravity.y;
    Vector2<int> offset((i / h) * ax + (i % w) * ay, (i % h) * ax + (i / w) * ay);
    if (ax < 0 || ay < 0)
        offset += Vector2<int>(w - 1, h - 1);
    return Vector2<int>(window.x, window.y) + offset;
}

void Field::gravity_step(int)
{
    // Clipped to the grid in wide numbers: a view read from a map may lie
    // anywhere, and beyond the grid there is no cell to visit.
    const Rect<int> view = visible_rect();
    const long long x0 = std::max<long long>(view.x, 0);
    const long long y0 = std::max<long long>(view.y, 0);
    const long long x1 = std::min<long long>(static_cast<long long>(view.x) + view.width, m_size.x);
    const long long y1 = std::min<long long>(static_cast<long long>(view.y) + view.height, m_size.y);
    if (x1 <= x0 || y1 <= y0)
        return;
    const Rect<int> window(static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(x1 - x0),
                           static_cast<int>(y1 - y0));
    const long long count = static_cast<long long>(window.width) * window.height;
    for (long long i = 0; i < count; ++i) {
        const Vector2<int> p = gravity_visit(static_cast<int>(i), window);
        Cell* cell = cell_at(p);
        if (!cell)
            continue;
        // Every visited cell ticks, including those that are then skipped.
        cell->tick(m_clock);
        if (cell->token() || cell->clean() != 0)
            continue;
        fill_from_above(p, window);
    }
}

// Tries in order: a diagonal feeder beside an obstacle, then the token straight up the gravity,
// then a slide past a blocked column, and only then a new token.
void Field::fill_from_above(const Vector2<int>& p, const Rect<int>& window)
{
    const Vector2<int> u = p - m_gravity;
    if (Token* feeder = diagonal_feeder(p)) {
        feeder->fall_to(p);
        return;
    }
    const Cell* above = cell_at(u);
    const bool u_inside = gravity_inside(window, u);
    if (above && u_inside && above->token() && above->token()->can_fall()) {
        // From its own cell: a big piece may stand above p with another of its cells.
        above->token()->fall_to(above->token()->cell() + m_gravity);
        return;
    }
    // The walk climbs over empty cells to the first one that is not empty. If that cell does not
    // block, its token can still come straight down, so the step waits for it.
    if (u_inside && blocks_slide(u)) {
        Vector2<int> q = u;
        for (const Cell* c = cell_at(q); c && !c->token() && c->clean() == 0; c = cell_at(q))
            q -= m_gravity;
        if (!blocks_slide(q))
            return;
        const Vector2<int> side(m_gravity.y, m_gravity.x);
        // From that cell down to p, the first row with a resting token at either side sends one of
        // them into the next cell down.
        for (Vector2<int> r = q; r != p; r += m_gravity) {
            Token* candidates[2] = {nullptr, nullptr};
            int n = 0;
            for (const Vector2<int>& s : {r + side, r - side}) {
                const Cell* c = cell_at(s);
                if (c && is_resting(c->token()))
                    candidates[n++] = c->token();
            }
            if (n > 0) {
                candidates[pick(n)]->fall_to(r + m_gravity);
                return;
            }
        }
        return;
    }
    // The cell above is inside the window but its token cannot fall, so nothing enters this step.
    if (above && u_inside)
        return;
    SharedPtr<Token> token = random_token();
    if (!token)
        return;
    token->set_cell(p);
    add_new_token(token.get());
    // The token belongs to p but is drawn one cell up the gravity, so it falls into view and fades
    // in.
    token->set_position(cell_to_point(u));
    token->start_fall();
    token->set_fade(0, 1.0f);
}

} // namespace vek
