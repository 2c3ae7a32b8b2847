// The Trail train on the field: the walk along the road, the train built
// on its start, and the view and the active window that follow the head.
#include "Game/field/field.h"

#include "Game/pieces/car.h"
#include "Game/pieces/cell.h"
#include "Game/pieces/head.h"
#include "Game/pieces/trailhead.h"

#include "skin/skinpath.h"

#include "mainframe/config.h"
#include "mainframe/selectors.h"

#include <algorithm>
#include <climits>
#include <vector>

namespace vek {

namespace {

struct TrailDevice {
    // Cells the view looks ahead of the head.
    int look_ahead;
    Vector2<float> camera_offset;
    Vector2<int> window;
    // Pixels a second.
    float camera_speed;
};

// The small screen looks further ahead over a smaller window.
TrailDevice trail_device()
{
    if (config_value(config_device.name()) == config_device_iphone.value())
        return {3, {-26, 3}, {11, 9}, 160.0f};
    return {2, {0, 0}, {17, 11}, 100.0f};
}

} // namespace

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

Vector2<float> Field::camera_target() const
{
    const Token* token = head();
    const TrailHead* trail = trail_head();
    if (!token || !trail)
        return m_view;
    const TrailDevice device = trail_device();
    const Vector2<int> ahead = direction_vector(trail->direction());
    const float reach = k_cell_size * static_cast<float>(device.look_ahead);
    return token->position() + Vector2<float>(static_cast<float>(ahead.x), static_cast<float>(ahead.y)) * reach -
           Vector2<float>(k_screen_width / m_zoom / 2, k_screen_height / m_zoom / 2) + device.camera_offset;
}

Vector2<int> Field::look_ahead_cell() const
{
    const Token* token = head();
    const TrailHead* trail = trail_head();
    if (!token || !trail)
        return Vector2<int>(m_size.x / 2 + 1, m_size.y / 2 + 1);
    // Wide: a head read from a record may stand anywhere.
    const Vector2<int> ahead = direction_vector(trail->direction());
    const long long look = trail_device().look_ahead;
    const auto clamp = [](long long v) {
        return static_cast<int>(std::min<long long>(INT_MAX, std::max<long long>(INT_MIN, v)));
    };
    return Vector2<int>(clamp(token->cell().x + ahead.x * look), clamp(token->cell().y + ahead.y * look));
}

void Field::follow_head(int dt)
{
    const Token* token = head();
    if (!token || token->is_dead())
        return;
    const Vector2<float> target = camera_target();
    const Vector2<float> way = target - m_view;
    const float distance = length(way);
    const float step = static_cast<float>(dt) * 0.001f * trail_device().camera_speed;
    if (distance <= step)
        set_view_position(target);
    else
        set_view_position(m_view + way * (step / distance));
}

Rect<int> Field::trail_rect() const
{
    const Vector2<int> c = look_ahead_cell();
    const Vector2<int> w = trail_device().window;
    // Wide, as the cell may lie at the ends of the ints.
    const auto start = [](int centre, int size) {
        return static_cast<int>(std::max<long long>(static_cast<long long>(centre) - size / 2, INT_MIN));
    };
    return Rect<int>(start(c.x, w.x), start(c.y, w.y), w.x, w.y);
}

} // namespace vek
