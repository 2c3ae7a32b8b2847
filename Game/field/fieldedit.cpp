// The level editor's changes of the grid: growing and shrinking it around
// its cells, and taking a cell away.
#include "Game/field/field.h"

#include "Game/pieces/cell.h"
#include "Game/pieces/item.h"
#include "Game/pieces/token.h"

#include <vector>

namespace vek {

void Field::resize(const Rect<int>& rect)
{
    if (rect.x == 0 && rect.y == 0 && rect.width == m_size.x && rect.height == m_size.y)
        return;
    const auto inside = [&rect](const Vector2<int>& p) {
        return p.x >= rect.x && p.y >= rect.y && p.x - rect.x < rect.width && p.y - rect.y < rect.height;
    };
    // Gathered first: removing a token changes the cells being visited.
    std::vector<Token*> outside;
    for_each_cell([&](const Vector2<int>& p) {
        if (Token* token = cell_at(p)->token())
            if (!inside(p))
                outside.push_back(token);
    });
    for (Token* token : outside)
        if (token->field() == this)
            remove_object(token);

    CellGrid grid;
    grid.width = rect.width > 0 ? rect.width : 0;
    grid.height = rect.height > 0 ? rect.height : 0;
    grid.cells.assign(static_cast<std::size_t>(grid.width) * static_cast<std::size_t>(grid.height), nullptr);
    for (int y = 0; y < grid.height; ++y)
        for (int x = 0; x < grid.width; ++x)
            if (cell_at(Vector2<int>(x + rect.x, y + rect.y)))
                grid.cells[static_cast<std::size_t>(x + y * grid.width)] =
                    m_cells.cells[static_cast<std::size_t>(x + rect.x + (y + rect.y) * m_cells.width)];
    m_cells = std::move(grid);
    // No cell left: the size says so until the next cell is made.
    m_size = m_cells.cells.empty() ? Vector2<int>(-1, -1) : Vector2<int>(m_cells.width, m_cells.height);
    const Vector2<int> shift(-rect.x, -rect.y);
    for (const SharedPtr<Item>& object : m_objects)
        object->shift_cell(shift);
    m_trail_start += shift;
    place_cells();
}

void Field::remove_cell(const Vector2<int>& p)
{
    Cell* cell = cell_at(p);
    if (!cell)
        return;
    if (Token* token = cell->token())
        remove_object(token);
    m_cells.cells[static_cast<std::size_t>(p.x + p.y * m_cells.width)] = nullptr;
    for_each_cell_in(Rect<int>(p.x - 1, p.y - 1, 3, 3), [this](const Vector2<int>& q) { update_road_shape(q); });
}

} // namespace vek
