// The outline drawn around the board: an edge piece on every empty position
// beside a cell, and a corner piece where the outline turns.
#include "Game/field/field.h"

#include "Game/data/gamedata.h"

#include "sprite/sprite.h"

#include "skin/skinpath.h"
#include "skin/skinreaders.h"

#include "base/clone.h"

namespace vek {

namespace {

// Corners of an empty position whose diagonal neighbour is a cell, and of
// one between two cells.
const int k_outer_corner = 4;
// Each piece's kind is its base plus the loop's direction d. Edges are kinds 0 to 3, outer corners
// 4 to 7 and inner corners 8 to 11.
const int k_inner_corner = 8;

} // namespace

// Visits every empty position of the grid and of the ring one cell around it, and looks four ways
// from each: a is the neighbour in direction d, b the one in direction d + 1, and c the diagonal
// between them. An edge faces each neighbouring cell, halfway to it: the empty (-1, 0) beside cell
// (0, 0) gets one at (-52, 0) + (26, 0) = (-26, 0).
void Field::build_border(bool appear)
{
    // Both lists are cleared first, because each call rebuilds the whole outline and pieces must
    // not pile up.
    m_border_edges.clear();
    m_border_corners.clear();
    const auto is_cell = [this](const Vector2<int>& p) { return cell_at(p) != nullptr; };
    for (int x = -1; x <= m_size.x; ++x) {
        for (int y = -1; y <= m_size.y; ++y) {
            const Vector2<int> p(x, y);
            if (is_cell(p))
                continue;
            const Vector2<float> point = cell_to_point(p);
            for (int d = 0; d < 4; ++d) {
                const Vector2<int> a = p + direction_vector(d);
                const Vector2<int> b = p + direction_vector(d + 1);
                const Vector2<int> c = a + direction_vector(d + 1);
                if (is_cell(a)) {
                    const Vector2<int> v = direction_vector(d);
                    const Vector2<float> half(static_cast<float>(v.x) * k_cell_size / 2,
                                              static_cast<float>(v.y) * k_cell_size / 2);
                    add_border_piece(m_border_edges, d, point + half, p, appear);
                }
                // An outer corner goes where only the diagonal is a cell, and an inner one where
                // both sides are. Either sits midway between the empty position and the diagonal.
                int corner = -1;
                if (is_cell(c) && !is_cell(a) && !is_cell(b))
                    corner = k_outer_corner + d;
                else if (is_cell(a) && is_cell(b))
                    corner = k_inner_corner + d;
                if (corner >= 0)
                    add_border_piece(m_border_corners, corner, (point + cell_to_point(c)) * 0.5f, p, appear);
            }
        }
    }
}

// Adds nothing without game data, for a kind outside the table, for a kind with no variants, or
// when the drawn variant is null.
void Field::add_border_piece(std::vector<BorderPiece>& list, int kind, const Vector2<float>& point,
                             const Vector2<int>& cell, bool appear)
{
    const GameData* data = GameData::instance();
    if (!data || kind < 0 || kind >= GameData::k_border_kinds)
        return;
    const std::vector<SharedPtr<Sprite>>& variants = data->m_borders[static_cast<std::size_t>(kind)];
    // A kind without art has no piece.
    if (variants.empty())
        return;
    const std::size_t index = random_index(variants.size());
    if (!variants[index])
        return;
    // The variant is cloned so that the shared one keeps its own position and effects.
    SharedPtr<Sprite> sprite(clone<Sprite>(variants[index].get()));
    sprite->set_position(point);
    if (appear) {
        SharedPtr<Sprite> effect;
        read_skin_value(SkinPath("effects.border_appear"), effect);
        if (effect)
            sprite->merge_from(effect);
    }
    list.push_back(BorderPiece{cell, sprite});
}

} // namespace vek
