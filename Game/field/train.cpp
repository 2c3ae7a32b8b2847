// The Trail train on the field: the walk along the road and the train
// built on its start.
#include "Game/field/field.h"

#include "Game/pieces/car.h"
#include "Game/pieces/cell.h"
#include "Game/pieces/head.h"

#include "skin/skinpath.h"

#include <vector>

namespace vek {

int Field::walk_road(const Vector2<int>& from, int direction, Vector2<int>* end) const
{
    Vector2<int> p = from;
    int steps = 0;
    if (cell_at(from)) {
        // Every cell of the walk lies in the grid.
        std::vector<bool> seen(static_cast<std::size_t>(m_cells.width) * static_cast<std::size_t>(m_cells.height));
        const auto index = [this](const Vector2<int>& c) {
            return static_cast<std::size_t>(c.y) * static_cast<std::size_t>(m_cells.width) +
                   static_cast<std::size_t>(c.x);
        };
        seen[index(p)] = true;
        int d = direction;
        while ((d = next_road_direction(p, d)) != -1) {
            const Vector2<int> n = p + direction_vector(d);
            if (seen[index(n)])
                break;
            seen[index(n)] = true;
            p = n;
            ++steps;
        }
    }
    if (end)
        *end = p;
    return steps;
}

void Field::build_train()
{
    // Once a mission: a saved mission brings its own.
    if (head() || !cell_at(m_trail_start))
        return;
    const int car_direction = next_road_direction(m_trail_start, -1);
    // A road of one cell has no place for the head.
    if (car_direction == -1)
        return;
    const Vector2<int> head_cell = m_trail_start + direction_vector(car_direction);
    // On from the car, never back to it; a head on the road's last cell
    // keeps the car's direction.
    int head_direction = next_road_direction(head_cell, car_direction);
    if (head_direction == -1)
        head_direction = car_direction;

    Car* made_car = nullptr;
    create_item_from_skin(SkinPath("items.car"), made_car);
    const SharedPtr<Car> car(made_car);
    Head* made_head = nullptr;
    create_item_from_skin(SkinPath("items.head"), made_head);
    const SharedPtr<Head> head(made_head);
    if (!car || !head)
        return;
    car->set_cell(m_trail_start);
    car->set_direction(car_direction);
    head->set_cell(head_cell);
    head->set_direction(head_direction);
    head->set_next(car.get());
    add_object(car.get());
    add_object(head.get());
}

} // namespace vek
