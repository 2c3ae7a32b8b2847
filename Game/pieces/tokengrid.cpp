/*
 * Finds matching runs and possible swaps on a rectangular grid of token entries stored row by row.
 * A run is three or more entries in a line that match the token at the point where it is measured.
 * A group is the set of runs joined through shared entries, gathered by mark_run. When every token
 * answers matches_by_key, a KeyedScan caches one integer key per entry, so runs are measured by
 * comparing keys instead of calling matches. Move searches try each swap of a cell with its right
 * and lower neighbour. find_moves rescans the whole grid per trial, find_moves_settled rescans
 * only near the pair when keyed, and find_moves_worth reads run lengths from precomputed reaches
 * without swapping.
 */
#include "Game/pieces/tokengrid.h"

#include "Game/field/field.h"
#include "Game/pieces/token.h"

#include <algorithm>
#include <climits>
#include <utility>

namespace vek {

namespace {

// One step along the axis: 0 horizontal, 1 vertical.
Vector2<int> axis_step(int axis)
{
    // Axis 0 gives (1,0) and any other axis gives (0,1), so callers walk a run by adding this step
    // to a cell.
    return Vector2<int>(axis == 0 ? 1 : 0, axis == 0 ? 0 : 1);
}

} // namespace

// A scan opened while another is open only records m_outer, leaving the outer scan's keys and flag
// in place, so the outermost scan decides for every nested one.
TokenGrid::KeyedScan::KeyedScan(TokenGrid& grid) : m_grid(grid), m_outer(grid.m_in_scan)
{
    if (m_outer)
        return;
    // The grid counts as keyed only if every token present answers matches_by_key. Empty entries
    // get k_no_match and do not spoil this, but one token with its own rule sends the whole scan
    // back to calling matches.
    bool by_key = true;
    for (Entry& e : grid.m_cells) {
        e.key = e.token ? e.token->match_key() : Token::k_no_match;
        by_key = by_key && (!e.token || e.token->matches_by_key());
    }
    grid.m_in_scan = true;
    grid.m_keyed = by_key;
}

// Only the scan that set the flags clears them, so m_keyed reads false again once the outermost
// scan ends.
TokenGrid::KeyedScan::~KeyedScan()
{
    if (m_outer)
        return;
    m_grid.m_in_scan = false;
    m_grid.m_keyed = false;
}

// Keys go with their tokens; the marks stay.
void TokenGrid::swap_tokens(Entry& a, Entry& b)
{
    std::swap(a.token, b.token);
    std::swap(a.key, b.key);
}

// Resizing drops every token and key, so the grid must be filled again before any search.
void TokenGrid::resize(int width, int height)
{
    m_width = width;
    m_height = height;
    m_cells.assign(static_cast<std::size_t>(width) * height, Entry());
    m_swappable.assign(m_cells.size(), 0);
    // The neighbour table has a one-entry border on every side, so find_moves_worth can read all
    // four neighbours of any cell without bounds checks; a 5 by 4 grid gets 7 by 6 entries.
    m_near.assign(static_cast<std::size_t>(width + 2) * static_cast<std::size_t>(height + 2), Near());
    // An entry is listed at most once per axis.
    m_group.reserve(m_cells.size() * 2);
}

// Marks the run through p on this axis with its length. When that run is three or longer, it
// follows the crossing run from each of its entries, so one call gathers a whole connected group.
void TokenGrid::mark_run(const Vector2<int>& p, int axis, std::vector<Token*>& group)
{
    Entry& e = at(p);
    auto mark = [axis](Entry& f) -> int& { return axis == 0 ? f.run_h : f.run_v; };
    auto other_mark = [axis](Entry& f) -> int& { return axis == 0 ? f.run_v : f.run_h; };
    // A nonzero mark means this axis was measured already, which ends the recursion. Runs shorter
    // than three are marked too, so they are not measured again.
    if (!e.token || mark(e) != 0)
        return;

    Vector2<int> start;
    const int n = run_length(p, axis, start);
    const Vector2<int> d = axis_step(axis);
    Vector2<int> q = start;
    for (int k = 0; k < n; ++k, q += d) {
        Entry& f = at(q);
        // A token is listed when its crossing mark is below n. A token in a run of 3 that is later
        // met by a crossing run of 4 is listed twice, so group size counts listings, not distinct
        // tokens.
        if (n >= 3 && other_mark(f) < n)
            group.push_back(f.token);
        mark(f) = n;
    }
    if (n < 3)
        return;
    q = start;
    for (int k = 0; k < n; ++k, q += d)
        mark_run(q, 1 - axis, group);
}

bool TokenGrid::run_stands_by_key() const
{
    // Runs by key hold the same tokens from whichever entry they are
    // measured: a group stands where three equal keys stand in a line.
    for (int axis = 0; axis < 2; ++axis) {
        const int lines = axis == 0 ? m_height : m_width;
        const int length = axis == 0 ? m_width : m_height;
        const int step = axis == 0 ? 1 : m_width;
        for (int line = 0; line < lines; ++line) {
            // Indices, not a walking pointer: a grid with no cells has no
            // first entry, and a column's walk would step past the end.
            std::size_t at = static_cast<std::size_t>(axis == 0 ? line * m_width : line);
            int run = 0;
            int key = Token::k_no_match;
            for (int i = 0; i < length; ++i, at += static_cast<std::size_t>(step)) {
                const Entry& e = m_cells[at];
                // Each line's first entry starts a run of 1 whatever its key, and a run of
                // k_no_match never counts.
                run = e.key == key ? run + 1 : 1;
                key = e.key;
                if (run >= 3 && key != Token::k_no_match)
                    return true;
            }
        }
    }
    return false;
}

// With no callback this only reports whether any group stands, stopping at the first one. With a
// callback it hands every listed token of every group to it, together with the group's size.
bool TokenGrid::find_matches(const MatchCallback& callback)
{
    // The keys exist only for this check. When the scan closes here m_keyed drops back, so the
    // full scan below compares by matches unless an outer scan is still open.
    if (!callback) {
        const KeyedScan scan(*this);
        if (m_keyed)
            return run_stands_by_key();
    }
    // Marks left from an earlier scan would stop mark_run at once, so every entry is cleared
    // first.
    for (Entry& e : m_cells) {
        e.run_h = 0;
        e.run_v = 0;
    }
    bool found = false;
    for (int y = 0; y < m_height; ++y) {
        for (int x = 0; x < m_width; ++x) {
            const Vector2<int> p(x, y);
            if (!at(p).token)
                continue;
            m_group.clear();
            mark_run(p, 0, m_group);
            mark_run(p, 1, m_group);
            const int size = static_cast<int>(m_group.size());
            // A group stays empty unless some run reached three, so this skips tokens that are in
            // no run.
            if (size < 3)
                continue;
            if (!callback)
                return true;
            for (Token* token : m_group)
                callback(token, size);
            found = true;
        }
    }
    return found;
}

// The second cell must lie inside the grid, and both cells must hold tokens that can swap.
// each_move only builds moves whose first cell is a grid cell.
bool TokenGrid::can_try(const Move& move) const
{
    const Vector2<int> b(move.x2, move.y2);
    if (!contains(b))
        return false;
    const Token* first = at(Vector2<int>(move.x1, move.y1)).token;
    const Token* second = at(b).token;
    return first && second && first->can_swap() && second->can_swap();
}

// Swaps the pair in place, rescans the whole grid, then swaps back so the grid is unchanged on
// return. With score, each group token's field value is added to *score.
bool TokenGrid::try_swap(const Move& move, int* score)
{
    if (!can_try(move))
        return false;
    Entry& first = at(Vector2<int>(move.x1, move.y1));
    Entry& second = at(Vector2<int>(move.x2, move.y2));
    swap_tokens(first, second);
    bool result;
    if (score) {
        // After the swap, first.token is the token that came from b. The functor scores it at a
        // and the other token at b, because each token's own cell still names where it stood
        // before.
        const CheckSwapExplodeFunctor scorer{first.token, second.token, score};
        // By reference: the function keeps it in place instead of on the heap.
        result = find_matches(std::cref(scorer));
    } else {
        result = find_matches(MatchCallback());
    }
    swap_tokens(first, second);
    return result;
}

// Measures the run through p along the axis and sets start to its first entry. Example: keys
// 5,5,7,5,5 with p at x 3 give no step back and one ahead, so length 2 starting at x 3.
int TokenGrid::run_length(const Vector2<int>& p, int axis, Vector2<int>& start) const
{
    // Every token is compared with the one at p, not with its neighbour.
    const Entry* seed = &at(p);
    const int step = axis == 0 ? 1 : m_width;
    const int room_back = axis == 0 ? p.x : p.y;
    const int room_ahead = (axis == 0 ? m_width - p.x : m_height - p.y) - 1;
    int back = 0;
    int ahead = 0;
    // In keyed mode a seed of k_no_match is a run of length 1, so an empty entry never grows a
    // run.
    if (m_keyed) {
        // An entry without a token has no key.
        const int key = seed->key;
        if (key != Token::k_no_match) {
            while (back < room_back && seed[-(back + 1) * step].key == key)
                ++back;
            while (ahead < room_ahead && seed[(ahead + 1) * step].key == key)
                ++ahead;
        }
    } else {
        // The seed must hold a token because its matches is called; each caller reaching this
        // branch checks that first.
        const auto extends = [seed](const Entry& other) {
            return other.token && seed->token->matches(other.token);
        };
        while (back < room_back && extends(seed[-(back + 1) * step]))
            ++back;
        while (ahead < room_ahead && extends(seed[(ahead + 1) * step]))
            ++ahead;
    }
    start = axis == 0 ? Vector2<int>(p.x - back, p.y) : Vector2<int>(p.x, p.y - back);
    return back + ahead + 1;
}

// Finds the groups made by swapping a and b without scanning the whole grid; it is used only in
// keyed mode. It first collects the runs of three or more through a or b, at most one per axis for
// each cell.
bool TokenGrid::matches_around(const Vector2<int>& a, const Vector2<int>& b, const MatchCallback& callback)
{
    // Each side of a changed entry holds at most two equal tokens, or a run
    // stood before: the runs reach two entries from a or b, and their
    // crossings one entry aside.
    struct Span {
        Vector2<int> start;
        int axis;
        int length;
    };
    Span spans[4];
    int span_count = 0;
    for (const Vector2<int>& p : {a, b}) {
        if (!at(p).token)
            continue;
        for (int axis = 0; axis < 2; ++axis) {
            Span& span = spans[span_count];
            span.axis = axis;
            span.length = run_length(p, axis, span.start);
            // A slot is kept only when its run counts; otherwise the next run overwrites it, so at
            // most four spans fill.
            if (span.length >= 3)
                ++span_count;
        }
    }
    if (span_count == 0)
        return false;
    // Without a callback, finding any run answers the question and no marks are touched.
    if (!callback)
        return true;

    // The entries of the runs in row order: where a full scan would start
    // its groups.
    Vector2<int> seeds[4 * 5];
    int seed_count = 0;
    for (int i = 0; i < span_count; ++i) {
        const Vector2<int> d = axis_step(spans[i].axis);
        Vector2<int> q = spans[i].start;
        for (int k = 0; k < spans[i].length; ++k, q += d) {
            // Insertion by row, then column. A cell shared by two crossing runs is skipped as a
            // duplicate, and each span is at most five long, so twenty seeds suffice.
            int slot = seed_count;
            while (slot > 0 && (seeds[slot - 1].y > q.y || (seeds[slot - 1].y == q.y && seeds[slot - 1].x > q.x)))
                --slot;
            if (slot > 0 && seeds[slot - 1] == q)
                continue;
            for (int j = seed_count; j > slot; --j)
                seeds[j] = seeds[j - 1];
            seeds[slot] = q;
            ++seed_count;
        }
    }

    // Marks are cleared only in the box reaching two cells beyond the pair on each side, clamped
    // to the grid edges.
    const int x0 = std::max(0, std::min(a.x, b.x) - 2);
    const int y0 = std::max(0, std::min(a.y, b.y) - 2);
    const int x1 = std::min(m_width - 1, std::max(a.x, b.x) + 2);
    const int y1 = std::min(m_height - 1, std::max(a.y, b.y) + 2);
    for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x) {
            Entry& e = at(Vector2<int>(x, y));
            e.run_h = 0;
            e.run_v = 0;
        }
    }
    bool found = false;
    // Seeds are taken in row order, so each group starts from the entry a full scan would reach
    // first and gets the same listings and size. A seed already marked on both axes adds nothing.
    for (int i = 0; i < seed_count; ++i) {
        m_group.clear();
        mark_run(seeds[i], 0, m_group);
        mark_run(seeds[i], 1, m_group);
        const int size = static_cast<int>(m_group.size());
        if (size < 3)
            continue;
        for (Token* token : m_group)
            callback(token, size);
        found = true;
    }
    return found;
}

// The scan opens before the swap so keys are computed for the grid as it stands; the swap then
// carries each key with its token.
bool TokenGrid::settled_matches(const Move& move, const MatchCallback& callback)
{
    const KeyedScan scan(*this);
    const Vector2<int> a(move.x1, move.y1);
    const Vector2<int> b(move.x2, move.y2);
    swap_tokens(at(a), at(b));
    // A token asked may start a run away from the two entries.
    const bool result = m_keyed ? matches_around(a, b, callback) : find_matches(callback);
    swap_tokens(at(a), at(b));
    return result;
}

// Applies the same legality check as try_swap, then runs the narrower settled search.
bool TokenGrid::try_swap_settled(const Move& move, int* score)
{
    return can_try(move) && swap_settled(move, score);
}

// Without score, this only asks whether the swap makes a group.
bool TokenGrid::swap_settled(const Move& move, int* score)
{
    if (!score)
        return settled_matches(move, MatchCallback());
    // The tokens as they stand after the swap.
    const CheckSwapExplodeFunctor scorer{at(Vector2<int>(move.x2, move.y2)).token,
                                         at(Vector2<int>(move.x1, move.y1)).token, score};
    return settled_matches(move, std::cref(scorer));
}

// Offers each cell's swap with its right neighbour, then its lower one, in row order; moves past
// the last column or row are left for try_move to reject. With no callback it stops at the first
// working move; otherwise each working move reaches the callback with its score, which is 0 when
// with_score is false.
template <class Try>
bool TokenGrid::each_move(const MoveCallback& callback, bool with_score, Try try_move)
{
    bool found = false;
    for (int y = 0; y < m_height; ++y) {
        for (int x = 0; x < m_width; ++x) {
            for (const Move& move : {Move{x, y, x + 1, y}, Move{x, y, x, y + 1}}) {
                int score = 0;
                if (!try_move(move, with_score ? &score : nullptr))
                    continue;
                if (!callback)
                    return true;
                callback(move, score);
                found = true;
            }
        }
    }
    return found;
}

bool TokenGrid::find_moves(const MoveCallback& callback, bool with_score)
{
    // Every trial here swaps the tokens and rescans the full grid.
    return each_move(callback, with_score, [this](const Move& move, int* score) { return try_swap(move, score); });
}

bool TokenGrid::find_moves_settled(const MoveCallback& callback, bool with_score)
{
    // The fallback's own scans nest inside this one, so they see m_keyed false and compare tokens
    // by matches.
    const KeyedScan scan(*this);
    if (!m_keyed)
        return find_moves(callback, with_score);
    // Each entry is asked once, not once per trial.
    for (std::size_t i = 0; i < m_cells.size(); ++i)
        m_swappable[i] = m_cells[i].token && m_cells[i].token->can_swap();
    // The cheap checks run first: bounds, the cached swap flags, then may_match on keys alone. The
    // token swap and group listing happen only for a pair that makes a run.
    return each_move(callback, with_score, [this](const Move& move, int* score) {
        const Vector2<int> a(move.x1, move.y1);
        const Vector2<int> b(move.x2, move.y2);
        return contains(b) && m_swappable[static_cast<std::size_t>(a.y * m_width + a.x)] &&
               m_swappable[static_cast<std::size_t>(b.y * m_width + b.x)] && may_match(a, b) &&
               swap_settled(move, score);
    });
}

// Scores moves from the caller's worth tables without swapping anything, because each cell knows
// how many equal keys lie beyond it in each direction. Without keys it falls back to find_moves
// with field scoring.
bool TokenGrid::find_moves_worth(const MoveCallback& callback, const Worth& worth)
{
    const KeyedScan scan(*this);
    if (!m_keyed)
        return find_moves(callback, true);
    // A grid without entries has no row to point into.
    if (m_cells.empty())
        return false;
    const std::size_t stride = static_cast<std::size_t>(m_width) + 2;
    // The border keeps its defaults: no key, no swap.
    for (int y = 0; y < m_height; ++y) {
        Near* near = &m_near[(static_cast<std::size_t>(y) + 1) * stride + 1];
        const Entry* e = &m_cells[static_cast<std::size_t>(y * m_width)];
        for (int x = 0; x < m_width; ++x, ++near, ++e) {
            near->key = e->key;
            near->swappable = e->token && e->token->can_swap();
        }
    }
    // reach[side] counts the equal keys past a cell in that direction, not the cell itself; sides
    // are 0 left, 1 right, 2 up, 3 down. Keys 4,4,4 in a row give left reaches 0,1,2, capped at
    // 255 to fit a byte.
    const auto extend = [](const Near& from, Near& to, int side) {
        const int reach = from.key == to.key && to.key != Token::k_no_match ? from.reach[side] + 1 : 0;
        to.reach[side] = static_cast<unsigned char>(std::min(reach, 255));
    };
    // This forward pass fills left and up from neighbours already done; the backward pass below
    // fills right and down.
    for (int y = 0; y < m_height; ++y) {
        Near* near = &m_near[(static_cast<std::size_t>(y) + 1) * stride + 1];
        for (int x = 0; x < m_width; ++x, ++near) {
            extend(near[-1], *near, 0);
            extend(*(near - stride), *near, 2);
        }
    }
    for (int y = m_height - 1; y >= 0; --y) {
        Near* near = &m_near[(static_cast<std::size_t>(y) + 1) * stride + static_cast<std::size_t>(m_width)];
        for (int x = m_width - 1; x >= 0; --x, --near) {
            extend(near[1], *near, 1);
            extend(near[stride], *near, 3);
        }
    }
    // Left, right, up, down: the equal keys beside p once the token of
    // `from` stands there (`from` itself then holds the other key), and
    // whether they make a run of three.
    const auto arms = [this, stride](std::size_t p, std::size_t from, int (&arm)[4]) {
        const int key = m_near[from].key;
        if (key == Token::k_no_match)
            return false;
        const std::size_t sides[4] = {p - 1, p + 1, p - stride, p + stride};
        for (int side = 0; side < 4; ++side) {
            const Near& n = m_near[sides[side]];
            // The neighbour that is `from` is skipped because after the swap it holds p's old key.
            // Any other equal neighbour adds itself plus its reach away from p. Example: keys 3,3
            // left of p, with 3 moving in, give a left arm of 2 and a run.
            arm[side] = sides[side] != from && n.key == key ? 1 + n.reach[side] : 0;
        }
        return arm[0] + arm[1] >= 2 || arm[2] + arm[3] >= 2;
    };
    bool found = false;
    for (int y = 0; y < m_height; ++y) {
        std::size_t a = (static_cast<std::size_t>(y) + 1) * stride + 1;
        for (int x = 0; x < m_width; ++x, ++a) {
            if (!m_near[a].swappable)
                continue;
            for (int axis = 0; axis < 2; ++axis) {
                const std::size_t b = a + (axis == 0 ? 1 : stride);
                // Equal keys gain nothing from a swap. The border beyond the last column or row is
                // never swappable, so edge moves drop out here.
                if (!m_near[b].swappable || m_near[a].key == m_near[b].key)
                    continue;
                int arm_a[4];
                int arm_b[4];
                const bool made_a = arms(a, b, arm_a);
                const bool made_b = arms(b, a, arm_b);
                if (!made_a && !made_b)
                    continue;
                int score = 0;
                // Each cell that forms a run adds its worth to the same score, so a move making
                // runs at both cells sums both.
                if (made_a)
                    group_worth(a, b, arm_a, worth, score);
                if (made_b)
                    group_worth(b, a, arm_b, worth, score);
                if (!callback)
                    return true;
                callback(axis == 0 ? Move{x, y, x + 1, y} : Move{x, y, x, y + 1}, score);
                found = true;
            }
        }
    }
    return found;
}

// Adds the worth of the group that the token from `from` would make at p, listing cells as the
// full scan would so scores agree with its group sizes.
void TokenGrid::group_worth(std::size_t p, std::size_t from, const int (&arm)[4], const Worth& worth,
                            int& score) const
{
    const std::size_t stride = static_cast<std::size_t>(m_width) + 2;
    const int h = 1 + arm[0] + arm[1];
    const int v = 1 + arm[2] + arm[3];
    const bool run_h = h >= 3;
    const bool run_v = v >= 3;
    // The listings a full scan makes: a crossing lists the run it meets
    // first in row order, then the other, and lists p again when the first
    // was the shorter.
    int size = run_h ? h : v;
    int listings_of_p = 1;
    if (run_h && run_v) {
        // An entry above p means the vertical run starts in an earlier row, so the scan meets it
        // first; otherwise the horizontal run comes first. Example: h 3 and v 4 with nothing above
        // p list p twice, giving size 3+4-1+1 = 7.
        const bool vertical_first = arm[2] > 0;
        const int first = vertical_first ? v : h;
        const int second = vertical_first ? h : v;
        listings_of_p = first < second ? 2 : 1;
        size = h + v - 1 + (listings_of_p - 1);
    }
    // The worth tables have no border.
    const auto entry = [stride](std::size_t near) {
        // Maps a bordered index back to a plain row-major one. With width 5 the stride is 7, and
        // bordered index 8 is row 0, column 0, entry 0.
        const std::size_t y = near / stride - 1;
        const std::size_t x = near % stride - 1;
        return y * (stride - 2) + x;
    };
    // Once the group reaches worth.long_match listings, the bonus applies to every listed cell.
    const long long bonus = size >= worth.long_match ? worth.long_bonus : 0;
    const auto value = [&](std::size_t at, std::size_t token) -> int {
        const int cell = worth.at[entry(at)];
        const long long own = worth.token[entry(token)];
        // A negative value in either table makes that listing worth nothing. The sum is taken in
        // long long and capped at INT_MAX.
        if (cell < 0 || own < 0)
            return 0;
        return static_cast<int>(std::min<long long>(INT_MAX, cell + bonus + own));
    };
    // p is valued with the token that moves into it, and run cells with the tokens already there;
    // only axes that form a run add their arm cells.
    for (int k = 0; k < listings_of_p; ++k)
        score += value(p, from);
    for (int axis = 0; axis < 2; ++axis) {
        if (!(axis == 0 ? run_h : run_v))
            continue;
        const std::size_t step = axis == 0 ? 1 : stride;
        for (int k = 1; k <= arm[axis * 2]; ++k)
            score += value(p - step * static_cast<std::size_t>(k), p - step * static_cast<std::size_t>(k));
        for (int k = 1; k <= arm[axis * 2 + 1]; ++k)
            score += value(p + step * static_cast<std::size_t>(k), p + step * static_cast<std::size_t>(k));
    }
}

// Checks on keys alone whether the swap would make a run at a or b, swapping only the two keys and
// back. It relies on m_keyed, since run_length would otherwise compare tokens that were never
// moved.
bool TokenGrid::may_match(const Vector2<int>& a, const Vector2<int>& b)
{
    Entry& first = at(a);
    Entry& second = at(b);
    std::swap(first.key, second.key);
    Vector2<int> start;
    const bool run = run_length(a, 0, start) >= 3 || run_length(a, 1, start) >= 3 ||
                     run_length(b, 0, start) >= 3 || run_length(b, 1, start) >= 3;
    std::swap(first.key, second.key);
    return run;
}

// Each token of the swapped pair still carries its old cell, so it is scored at the other's cell,
// where it stands after the trial swap. Any other token is scored at its own cell, and a token
// with no field adds nothing.
void CheckSwapExplodeFunctor::operator()(Token* token, int group_size) const
{
    Vector2<int> cell = token->cell();
    if (token == first)
        cell = second->cell();
    else if (token == second)
        cell = first->cell();
    if (Field* field = token->field())
        *score += field->match_value(cell, group_size, token);
}

} // namespace vek
