#include "Game/pieces/tokengrid.h"

#include "Game/data/gametypes.h"
#include "Game/field/field.h"
#include "Game/pieces/token.h"

#include <utility>

namespace vek {

void TokenGrid::resize(int width, int height)
{
    m_width = width;
    m_height = height;
    m_cells.assign(static_cast<std::size_t>(width) * height, Entry());
    // An entry is listed at most once per axis.
    m_group.reserve(m_cells.size() * 2);
}

void TokenGrid::mark_run(const Vector2<int>& p, int axis, std::vector<Token*>& group)
{
    Entry& e = at(p);
    auto mark = [axis](Entry& f) -> int& { return axis == 0 ? f.run_h : f.run_v; };
    auto other_mark = [axis](Entry& f) -> int& { return axis == 0 ? f.run_v : f.run_h; };
    if (!e.token || mark(e) != 0)
        return;

    // Every token is compared with the one at p, not with its neighbour.
    const Vector2<int> d = direction_vector(axis);
    auto extends = [&](const Vector2<int>& q) {
        if (!contains(q))
            return false;
        Token* other = at(q).token;
        return other && e.token->matches(other);
    };
    Vector2<int> start = p;
    while (extends(start - d))
        start -= d;
    Vector2<int> end = p;
    while (extends(end + d))
        end += d;
    const int n = axis == 0 ? end.x - start.x + 1 : end.y - start.y + 1;

    for (Vector2<int> q = start;; q += d) {
        Entry& f = at(q);
        if (n >= 3 && other_mark(f) < n)
            group.push_back(f.token);
        mark(f) = n;
        if (q == end)
            break;
    }
    if (n < 3)
        return;
    for (Vector2<int> q = start;; q += d) {
        mark_run(q, 1 - axis, group);
        if (q == end)
            break;
    }
}

bool TokenGrid::find_matches(const MatchCallback& callback)
{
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

bool TokenGrid::try_swap(const Move& move, int* score)
{
    const Vector2<int> a(move.x1, move.y1);
    const Vector2<int> b(move.x2, move.y2);
    if (!contains(b))
        return false;
    Token*& first = at(a).token;
    Token*& second = at(b).token;
    if (!first || !second || !first->can_swap() || !second->can_swap())
        return false;

    std::swap(first, second);
    bool result;
    if (score) {
        const CheckSwapExplodeFunctor scorer{first, second, score};
        // By reference: the function keeps it in place instead of on the heap.
        result = find_matches(std::cref(scorer));
    } else {
        result = find_matches(MatchCallback());
    }
    std::swap(first, second);
    return result;
}

bool TokenGrid::find_moves(const MoveCallback& callback, bool with_score)
{
    bool found = false;
    for (int y = 0; y < m_height; ++y) {
        for (int x = 0; x < m_width; ++x) {
            for (const Move& move : {Move{x, y, x + 1, y}, Move{x, y, x, y + 1}}) {
                int score = 0;
                if (!try_swap(move, with_score ? &score : nullptr))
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
