/*
 * Implements the single-cell token: its versioned record, its place in the grid, and its motion.
 * set_cell and move_to_cell leave the old cell and enter the new one; move_to_cell, fall_to and
 * start_fall start an accelerating motion toward the cell's point, which update advances each
 * frame until on_arrived. Each fall leg is counted, and once motion stops the count sets the speed
 * of a bounce against gravity. update also dims tokens outside the active rectangle, runs the
 * hover and animation shine looks, the fade and a decaying offset, while a prize carrier draws an
 * extra shine sprite in its own layer.
 */
#include "Game/pieces/token.h"

#include "Game/data/gamerecords.h"
#include "Game/field/field.h"
#include "Game/pieces/cell.h"
#include "Game/pieces/head.h"

#include "sprite/sprite.h"
#include "sprite/spritelogic.h"

#include "skin/skinreaders.h"

#include "base/bstream.h"
#include "base/clone.h"
#include "base/log.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace vek {

namespace {

// A fall leg that starts while a fall is under way goes on at its speed limit.
constexpr float k_chained_fall_acceleration = 100000.0f;
// Clock time a token must stay hovered before it shines.
constexpr int k_hover_shine_delay = 151;
// The fade target of a token outside the active part.
constexpr float k_dim_fade = 0.3f;
// Longer fall chains bounce harder, up to this many legs.
constexpr int k_max_bounce_legs = 6;
constexpr int k_prize_layer = 6;
constexpr int k_exploding_layer = 10;
constexpr int k_swapping_layer = 8;
constexpr int k_shine_layer = 10;

// The direction bits of a swap leg: up 0, left 4, down 8, right 12.
int direction_bits(const Vector2<int>& delta)
{
    // Cases 0, 1 and 2 give 12, 8 and 4; every other direction gives 0.
    switch (direction_of(delta)) {
    case 0:
        return 12;
    case 1:
        return 8;
    case 2:
        return 4;
    default:
        return 0;
    }
}

// The point of a cell, also for a token that has no field yet.
Vector2<float> cell_point(const Vector2<int>& cell)
{
    // Cell (2,3) gives (2, 3) times the cell size; no field offset is added.
    return {cell.x * Field::k_cell_size, cell.y * Field::k_cell_size};
}

} // namespace

Token::Token() = default;

Token::Token(const Token& other) = default;

Token::~Token()
{
    // Disconnects by owner key from the shine logic that build_prize_shine connected.
    if (m_prize_shine)
        m_prize_shine->get_logic().events.disconnect(this);
}

void Token::write(BStream& stream) const
{
    // read must take the fields back in this order.
    BinaryIO::write_version(stream, k_version);
    Item::write(stream);
    write_vector2i(stream, m_cell);
    stream.write_int(m_prize);
    stream.write_bool(m_moving);
    stream.write_bool(m_notify);
    write_vector2f(stream, m_target);
    write_vector2f(stream, m_velocity);
    stream.write_float(m_max_speed);
    stream.write_float(m_acceleration);
    stream.write_float(m_fade);
    stream.write_float(m_fade_target);
    stream.write_int(m_bounces);
    stream.write_bool(m_exploding);
}

void Token::read(BStream& stream)
{
    // Version 0 records carry no prize, so m_prize keeps its current value; records before version
    // 2 carry no fade target, and 1 is used.
    const int version = BinaryIO::read_version(stream, k_version, k_oldest_version);
    Item::read(stream);
    m_cell = read_vector2i(stream);
    if (version >= 1)
        m_prize = stream.read_int();
    m_moving = stream.read_bool();
    m_notify = stream.read_bool();
    m_target = read_vector2f(stream);
    m_velocity = read_vector2f(stream);
    m_max_speed = stream.read_float();
    m_acceleration = stream.read_float();
    m_fade = stream.read_float();
    m_fade_target = version >= 2 ? stream.read_float() : 1.0f;
    m_bounces = stream.read_int();
    m_exploding = stream.read_bool();
}

void Token::shift_cell(const Vector2<int>& delta)
{
    m_cell += delta;
    // The position snaps to the new cell's point.
    m_position = cell_point(m_cell);
}

int Token::layer() const
{
    // A prize carrier's layer wins over exploding, and exploding wins over swapping.
    if (has_prize())
        return k_prize_layer;
    if (m_exploding)
        return k_exploding_layer;
    if (m_swapping)
        return k_swapping_layer;
    return Item::layer();
}

bool Token::has_prize() const
{
    return m_prize != -1;
}

void Token::layers(std::set<int>& out) const
{
    Item::layers(out);
    // The shine layer joins the set only for a prize carrier, so only then is draw called for it.
    if (has_prize())
        out.insert(k_shine_layer);
}

Vector2<float> Token::scale() const
{
    const float light = m_field ? m_field->light_at(m_cell) : 1.0f;
    // Light 0 halves the scale and light 1 keeps it; light 0.5 gives 0.75.
    return Item::scale() * (light * 0.5f + 0.5f);
}

Vector2<float> Token::draw_position() const
{
    return position() + m_offset;
}

float Token::alpha() const
{
    const float light = m_field ? m_field->light_at(m_cell) : 1.0f;
    // The field's light and the token's fade both dim it.
    return Item::alpha() * light * m_fade;
}

void Token::on_attach()
{
    Item::on_attach();
    // The cell takes the token before the position is set; the shine is built now that the field
    // is known.
    enter_cell();
    set_position(cell_point(m_cell));
    build_prize_shine();
}

void Token::on_detach()
{
    if (Cell* cell = cell_ptr()) {
        // Only when the cell still holds this token, so a token whose cell another token has taken
        // leaves that token in place.
        if (cell->token() == this)
            leave_cell();
    }
    Item::on_detach();
}

void Token::on_event(const SpriteLogic::Event& event)
{
    Item::on_event(event);
    static const StrCache s_end("end");
    static const StrCache s_end_select("end_select");
    // "end" clears the swap bits unless the token is exploding; "end_select" clears the select
    // bits unless it is still selected.
    if (event.name == s_end && !m_exploding)
        set_state_bits(k_swap_mask, 0);
    else if (event.name == s_end_select && !m_selected)
        set_state_bits(k_select_mask, 0);
}

void Token::draw(Artist& artist, int layer)
{
    // The sprite draws in the token's own layer; the prize shine draws only in the shine layer.
    if (layer == this->layer())
        Item::draw(artist, layer);
    if (layer != k_shine_layer || !has_prize())
        return;
    // Retried on every shine draw until a shine exists.
    build_prize_shine();
    if (!m_prize_shine || !has_shine() || !m_field)
        return;
    m_prize_shine->set_alpha(alpha());
    m_prize_shine->set_position(draw_position());
    m_prize_shine->tick(SpriteTick{-1, m_field->clock()});
    m_prize_shine->draw(artist);
}

void Token::update(int dt)
{
    // 1. The sprite.
    Item::update(dt);

    // 2. Activity: tokens outside the active part of the board dim.
    const int activity = is_active() ? 2 : 1;
    // The target changes only when the activity changes, so a target set by set_fade holds until
    // then.
    if (activity != m_dim_state) {
        m_fade_target = activity == 1 ? k_dim_fade : 1.0f;
        m_dim_state = activity;
    }

    // 3. Hover shine.
    if (m_hovered && m_hover_time != -1 && m_field && m_field->clock() - m_hover_time >= k_hover_shine_delay)
        set_shine(true);

    // 4. The shine ends with its animation.
    if (look() == k_look_shine) {
        static const StrCache s_shine("shine");
        Sprite* shine = m_sprite ? m_sprite->find(s_shine, false) : nullptr;
        SpriteTimer* timer = shine ? shine->find_timer() : nullptr;
        // No shine child, or a finished timer, ends the look; a shine without a timer keeps it.
        if (!shine || (timer && timer->is_finished()))
            set_shine(false);
    }

    // 5. Fade.
    if (m_fade < m_fade_target)
        m_fade = std::min(m_fade_target, m_fade + static_cast<float>(dt) / m_fade_time);
    else if (m_fade > m_fade_target)
        m_fade = std::max(m_fade_target, m_fade - static_cast<float>(dt) / m_fade_time);

    // 6. The frame in seconds.
    const float t = dt * 0.001f;

    // Moves only while a motion runs; a landing bounce starts only once it has stopped.
    if (m_moving) {
        // 7. Motion.
        const Vector2<float> d = m_target - m_position;
        const float length2 = dot(d, d);
        bool arrived = true;
        // Standing on the target already has no direction: it arrives at once.
        if (length2 > 0.0f) {
            const Vector2<float> u = d / std::sqrt(length2);
            // Keeps only the part of the velocity along the way to the target, so sideways speed
            // is dropped when the target lies elsewhere.
            m_velocity = u * dot(m_velocity, u);
            m_velocity += u * (m_acceleration * t);
            const float speed = length(m_velocity);
            if (speed > m_max_speed)
                m_velocity = m_velocity * (m_max_speed / speed);
            const Vector2<float> step = m_velocity * t;
            // Moves on while the step is shorter than the distance, or while moving away from the
            // target as a bounce does; otherwise it lands exactly on the target. With 10 units
            // left and a step of 4.8, 23.04 is below 100, so it moves on.
            if (length2 > dot(step, step) || dot(d, m_velocity) <= 0.0f) {
                m_position += step;
                arrived = false;
            }
        }
        if (arrived) {
            m_moving = false;
            // Set on arrival, so the board-change notice below always follows a landing.
            m_notify = true;
            m_position = m_target;
            on_arrived();
        }
        if (m_notify)
            raise_board_changed();
    } else if (m_bounces > 0) {
        // 8. The landing bounce, against gravity.
        const float speed_now = length(m_velocity);
        // A leg that ended at rest has no direction of travel to step back along.
        if (speed_now > 0.0f)
            m_position -= m_velocity / speed_now;
        // Capped at six legs: the speed is 1.4 times the bounce speed at most, and 0.4 times it
        // for a single leg.
        m_bounces = std::min(m_bounces, k_max_bounce_legs);
        const float speed = (m_bounces * 0.2f + 0.2f) * m_bounce_speed;
        // Without a field, gravity is taken as (0,1).
        const Vector2<int> gi = m_field ? m_field->gravity() : Vector2<int>(0, 1);
        const Vector2<float> g(static_cast<float>(gi.x), static_cast<float>(gi.y));
        // Divides by the gravity's length, so the gravity vector must not be zero.
        m_velocity = -g / length(g) * speed;
        m_max_speed = speed;
        m_acceleration = m_bounce_acceleration;
        // The bounce is a motion back to the token's own cell point.
        m_target = cell_point(m_cell);
        m_notify = true;
        raise_board_changed();
        m_moving = true;
        set_shine(false);
        // Cleared so that the next fall starts a new chain.
        m_bounces = 0;
    }

    // 9. The offset follows its target, which decays to rest.
    const float k = t * 10.0f;
    // At 16 ms a frame, k is 0.16: the target moves 16% of the way to rest, and the offset 16% of
    // the way to the target.
    m_offset_target += (Vector2<float>() - m_offset_target) * k;
    m_offset += (m_offset_target - m_offset) * k;
}

void Token::read_skin(const SkinPath& path)
{
    Item::read_skin(path);
    SkinPath key_path = path;
    // "gen" is the token's kind, the value matches compares.
    read_skin_key(key_path, StrCache("gen"), m_kind);
    read_skin_key(key_path, StrCache("fall_speed"), m_fall_speed);
    read_skin_key(key_path, StrCache("fall_acceleration"), m_fall_acceleration);
    read_skin_key(key_path, StrCache("swap_speed"), m_swap_speed);
    read_skin_key(key_path, StrCache("swap_acceleration"), m_swap_acceleration);
    read_skin_key(key_path, StrCache("bounce_speed"), m_bounce_speed);
    read_skin_key(key_path, StrCache("bounce_acceleration"), m_bounce_acceleration);
    read_skin_key(key_path, StrCache("fade_time"), m_fade_time);
}

Vector2<int> Token::dims() const
{
    return {1, 1};
}

bool Token::can_fall() const
{
    if (m_dead || m_moving || m_exploding)
        return false;
    const Cell* cell = cell_ptr();
    // A token off the grid may fall; ice holds it in place.
    return !cell || cell->ice() == 0;
}

bool Token::is_chained() const
{
    const Cell* cell = cell_ptr();
    return cell && cell->ice() != 0;
}

bool Token::can_move() const
{
    return can_fall();
}

bool Token::can_swap() const
{
    // A token in motion, exploding or still bouncing cannot swap, nor can one on iced or gloomed
    // cells or outside the active part.
    if (m_moving || m_exploding || m_bounces != 0)
        return false;
    if (const Cell* cell = cell_ptr()) {
        if (cell->ice() != 0 || cell->gloom())
            return false;
    }
    return is_active();
}

bool Token::matches(Token* other) const
{
    // Most pairs differ in kind: that is answered without the cells.
    if (m_kind != other->m_kind)
        return false;
    // Both keys must be real and equal; a moving, covered or gloomed token matches nothing.
    const int key = match_key();
    return key != k_no_match && key == other->match_key();
}

bool Token::matches_by_key() const
{
    return true;
}

int Token::match_key() const
{
    // k_no_match for any token that is not at rest and uncovered.
    if (m_kind == k_no_match || m_moving || m_exploding || m_bounces > 0 || is_covered())
        return k_no_match;
    const Cell* cell = cell_ptr();
    if (cell && cell->gloom())
        return k_no_match;
    return m_kind;
}

bool Token::is_breakable() const
{
    return false;
}

bool Token::is_obstacle() const
{
    return false;
}

bool Token::is_solid() const
{
    return false;
}

void Token::leave_cell()
{
    if (Cell* cell = cell_ptr()) {
        // The cell lets go of this token before the road check reads its emptiness.
        cell->release_token(this);
        // An emptied road cell lets the Trail head advance.
        if (!cell->token() && cell->road() != 0) {
            // Null when the field has no trail head, or when it is not a Head.
            if (Head* head = dynamic_cast<Head*>(m_field->trail_head()))
                head->advance_road();
        }
    }
    if (m_notify)
        raise_board_changed();
}

void Token::enter_cell()
{
    if (m_notify)
        raise_board_changed();
    if (Cell* cell = cell_ptr())
        cell->set_token(this);
}

void Token::on_arrived()
{
    m_swapping = false;
    set_position(cell_point(m_cell));
}

void Token::destroy(int)
{
    m_dead = true;
    if (has_prize() && m_field)
        m_field->collect_prize(m_prize, draw_position());
}

bool Token::has_shine() const
{
    return true;
}

void Token::set_cell(const Vector2<int>& cell)
{
    if (cell == m_cell)
        return;
    // Without a field, or when dead, only the stored cell changes and no cell is touched.
    const bool live = m_field && !m_dead;
    if (live)
        leave_cell();
    m_cell = cell;
    if (live) {
        enter_cell();
        // Snaps to the new cell with no motion.
        on_arrived();
    }
}

void Token::move_to_cell(const Vector2<int>& cell, const Vector2<float>& velocity, float max_speed,
                         float acceleration, bool notify)
{
    const bool live = m_field && !m_dead;
    if (live) {
        const Cell* destination = m_field->cell_at(cell);
        // A destination with a nonzero clean count is refused, and the cell and notify flag stay
        // as they were.
        if (destination && destination->clean() != 0) {
            report_assertion("Game/token", 359, "Clean destination point!");
            return;
        }
    }
    m_notify = notify;
    // notify is stored even when the cell stays the same.
    if (cell == m_cell)
        return;
    if (live)
        leave_cell();
    m_cell = cell;
    if (live) {
        enter_cell();
        start_motion(cell_point(cell), velocity, max_speed, acceleration, notify);
    }
}

void Token::swap_move(const Vector2<int>& cell, bool active)
{
    const Vector2<int> delta = cell - m_cell;
    if (active)
        m_swapping = true;
    // The passive token uses the opposite of its own move, which is the active token's move, so
    // both partners carry the same direction bits.
    const int bits = active ? k_swap_active + direction_bits(delta) : k_swap_passive + direction_bits(-delta);
    set_state_bits(k_swap_mask, bits);
    move_to_cell(cell, Vector2<float>(), m_swap_speed, m_swap_acceleration, true);
}

void Token::fall_to(const Vector2<int>& cell)
{
    // A first leg starts at rest with the skin's acceleration; a chained leg keeps the current
    // velocity and reaches its speed limit at once.
    if (m_bounces == 0)
        move_to_cell(cell, Vector2<float>(), m_fall_speed, m_fall_acceleration, true);
    else
        move_to_cell(cell, m_velocity, m_fall_speed, k_chained_fall_acceleration, true);
    count_leg();
}

void Token::start_fall()
{
    const Vector2<float> target = cell_point(m_cell);
    if (m_bounces == 0)
        start_motion(target, Vector2<float>(), m_fall_speed, m_fall_acceleration, true);
    else
        start_motion(target, m_velocity, m_fall_speed, k_chained_fall_acceleration, true);
    count_leg();
}

void Token::start_motion(const Vector2<float>& target, const Vector2<float>& velocity, float max_speed,
                         float acceleration, bool notify)
{
    m_notify = notify;
    if (m_notify)
        raise_board_changed();
    m_moving = true;
    m_target = target;
    m_velocity = velocity;
    m_max_speed = max_speed;
    m_acceleration = acceleration;
    set_shine(false);
}

void Token::explode(int match_length)
{
    // A token explodes once; further calls do nothing.
    if (m_dead || m_exploding)
        return;
    m_exploding = true;
    destroy(match_length);
}

void Token::set_hovered(bool hovered)
{
    if (hovered == m_hovered)
        return;
    m_hovered = hovered;
    // Only a hovered token on a field gets a start time; -1 keeps the hover shine from starting.
    m_hover_time = hovered && m_field ? m_field->clock() : -1;
}

void Token::set_selected(bool selected)
{
    if (selected == m_selected)
        return;
    m_selected = selected;
    // Deselecting resets only a token that still shows the selected look, so another look such as
    // shine stays.
    if (selected || look() == k_look_selected)
        set_state_bits(k_look_mask, selected ? k_look_selected : k_look_idle);
}

void Token::set_shine(bool on)
{
    // Shine starts only from idle and ends only from shine; clearing the hover time stops the
    // hover shine from firing again.
    if (on && look() == k_look_idle)
        set_state_bits(k_look_mask, k_look_shine);
    else if (!on && look() == k_look_shine)
        set_state_bits(k_look_mask, k_look_idle);
    m_hover_time = -1;
}

void Token::set_fade(float fade, float target)
{
    m_fade = fade;
    m_fade_target = target;
}

void Token::set_fade_all(float value)
{
    set_fade(value, value);
}

void Token::set_offset_target(const Vector2<float>& target)
{
    // Only breakable tokens take an offset target; push_offset below needs a token that can swap.
    if (is_breakable())
        m_offset_target = target;
}

void Token::push_offset(const Vector2<float>& push)
{
    if (can_swap())
        m_offset_target += push;
}

void Token::set_prize(int prize)
{
    if (prize == m_prize)
        return;
    m_prize = prize;
    // A changed prize drops the old shine with its connection before a new one is built.
    if (m_prize_shine) {
        m_prize_shine->get_logic().events.disconnect(this);
        m_prize_shine = nullptr;
    }
    build_prize_shine();
}

Sprite* Token::prize_shine_child() const
{
    // The last child: the twist's glow lies behind the picture.
    Sprite* last = m_prize_shine ? m_prize_shine->first_child() : nullptr;
    // Walks to the last child of the shine sprite.
    while (Sprite* next = last ? m_prize_shine->next_child(last) : nullptr)
        last = next;
    return last;
}

Cell* Token::cell_ptr() const
{
    return m_field ? m_field->cell_at(m_cell) : nullptr;
}

bool Token::is_covered() const
{
    // Asked for both tokens of every pair the match finder compares.
    return m_field && m_field->has_screen_rects() && m_field->is_in_screen_rects(position());
}

bool Token::is_active() const
{
    if (!m_field)
        return false;
    const Rect<int> rect = m_field->active_rect();
    // Half-open: a rectangle at x 0 with width 5 holds cells 0 to 4.
    const bool inside = m_cell.x >= rect.x && m_cell.y >= rect.y && m_cell.x < rect.x + rect.width &&
                        m_cell.y < rect.y + rect.height;
    return inside && !is_covered();
}

void Token::build_prize_shine()
{
    // Built once, and only on a field with a prize set.
    if (!m_field || m_prize == -1 || m_prize_shine)
        return;
    const PrizeData* prize = m_field->prize(m_prize);
    if (!prize || !prize->sprite)
        return;
    m_prize_shine = SharedPtr<Sprite>(new Sprite);
    // The prize's sprite is cloned, so the changes below leave the prize data's sprite as it is.
    SharedPtr<Sprite> picture(clone<Sprite>(prize->sprite.get()));
    picture->add_inherit(IF_TRANSFORMATION);
    picture->set_position(Vector2<float>());
    m_prize_shine->add_child(picture);
    SharedPtr<Sprite> twist;
    read_skin_value(SkinPath("effects.prize_twist"), twist);
    // Adds the skin's twist effect to the shine.
    m_prize_shine->merge_from(twist);
    // Drawn last, over the glow: the light stays behind the prize's picture.
    m_prize_shine->reorder_child(picture.get(), nullptr);
    m_prize_shine->get_logic().events.connect([this](const SpriteLogic::Event& event) { on_event(event); },
                                              this);
}

void Token::count_leg()
{
    // A stored count may be at the top already; the bounce caps it anyway.
    if (m_bounces < std::numeric_limits<int>::max())
        ++m_bounces;
}

int Token::look() const
{
    // The look bits of the sprite state; 0 without a sprite.
    return m_sprite ? m_sprite->state() & k_look_mask : 0;
}

void Token::raise_board_changed()
{
    if (m_field)
        m_field->mark_board_changed();
}

} // namespace vek
