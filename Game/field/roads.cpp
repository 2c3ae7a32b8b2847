// The roads of trail missions: the way along them, the shape of each road
// cell, and the blink that runs ahead of a moving head.
#include "Game/field/field.h"

#include "Game/pieces/cell.h"
#include "Game/pieces/token.h"
#include "Game/pieces/trailhead.h"

#include "sprite/sprite.h"
#include "sprite/spritetimer.h"

#include "skin/skinpath.h"
#include "skin/skinreaders.h"

#include "base/clone.h"

namespace vek {

namespace {

// The blink waits this long after the head starts moving, steps a cell
// this often, and after reaching the road's end rests this long.
const int k_blink_delay = 3000;
const int k_blink_step = 100;
const int k_blink_rest = 30000;

} // namespace

int Field::next_road_direction(const Vector2<int>& cell, int direction) const
{
    const auto has_road = [&](int d) {
        const Cell* next = cell_at(cell + direction_vector(d));
        return next && next->road() != 0;
    };
    if (direction != -1) {
        direction = (direction % 4 + 4) % 4;
        if (has_road(direction))
            return direction;
    }
    for (int d = 0; d < 4; ++d) {
        if (direction != -1 && d == (direction + 2) % 4)
            continue;
        if (has_road(d))
            return d;
    }
    return -1;
}

void Field::update_road_shape(const Vector2<int>& p)
{
    Cell* cell = cell_at(p);
    if (!cell || cell->road() == 0)
        return;
    int road = 0;
    int neighbours = 0;
    for (int d = 0; d < 4; ++d) {
        const Cell* next = cell_at(p + direction_vector(d));
        if (next && next->road() != 0) {
            road |= 1 << d;
            ++neighbours;
        }
    }
    // The train is built on the start: it is no dead end.
    if (neighbours == 1 && !(p == m_trail_start))
        road += Cell::k_road_end;
    cell->set_road(road == 0 ? Cell::k_road_end : road);
}

void Field::update_trail(int dt)
{
    step_blink();
    step_shine(dt);
}

void Field::step_blink()
{
    const Token* head = this->head();
    const TrailHead* trail = trail_head();
    if (m_rules != GameRules::trail || !head || !trail)
        return;
    const bool idle = m_blink_cell == Vector2<int>(-1, -1);
    // Not before the head has moved for a while.
    if (head->moving() && idle && since(m_blink_time) > -k_blink_delay)
        m_blink_time = clock_after(k_blink_delay);
    if (since(m_blink_time) < 0)
        return;
    if (idle) {
        m_blink_cell = head->cell();
        m_blink_dir = trail->direction();
    }
    m_blink_dir = next_road_direction(m_blink_cell, m_blink_dir);
    if (m_blink_dir == -1) {
        m_blink_cell = Vector2<int>(-1, -1);
        m_blink_time = clock_after(k_blink_rest);
        return;
    }
    m_blink_cell = m_blink_cell + direction_vector(m_blink_dir);
    m_blink_time = clock_after(k_blink_step);
    const Rect<int> visible = visible_rect();
    const Cell* cell = cell_at(m_blink_cell);
    Sprite* road = cell ? cell->road_sprite() : nullptr;
    const Vector2<int>& p = m_blink_cell;
    const bool seen = visible.x <= p.x && p.x < visible.x + visible.width && visible.y <= p.y &&
                      p.y < visible.y + visible.height;
    if (!road || !seen)
        return;
    SharedPtr<Sprite> effect;
    read_skin_value(SkinPath("effects.road_blink"), effect);
    SharedPtr<Sprite> blink(clone<Sprite>(road));
    if (effect) {
        if (effect->timer())
            blink->set_timer(new SpriteTimer(*effect->timer()));
        blink->merge_from(effect);
    }
    blink->set_position(Vector2<float>(0, 0));
    blink->set_rotation(0.0f);
    blink->set_scale_uniform(1.0f);
    blink->add_inherit(IF_TRANSFORMATION);
    blink->set_temporary(true);
    road->add_child(blink);
    blink->tick(SpriteTick{-1, m_clock});
}

} // namespace vek
