/*
 * A Head is a car that drives itself along the road. advance_road moves a road cursor
 * (m_road_cell, m_road_direction) one cell ahead per update unless held or blocked, queues that
 * cell in m_path and bumps its clean counter; drive_next takes cells off the front, drops that
 * counter, smashes a box there and drives to it. Each arrival counts a step toward the power
 * level, and when no cell is queued the head halts, releasing a blast around it at level 1 or
 * more.
 */
#include "Game/pieces/head.h"

#include "Game/data/gamedata.h"
#include "Game/data/gamerecords.h"
#include "Game/field/field.h"
#include "Game/pieces/box.h"
#include "Game/pieces/cell.h"
#include "Game/profile/profile.h"

#include "sprite/sprite.h"

#include "skin/skinpath.h"
#include "skin/skinreaders.h"

#include "base/bstream.h"
#include "base/clone.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <string>

namespace vek {

namespace {

// Drawn while the mission lets the head light the way.
const StrCache& light_name()
{
    static const StrCache s_light("light");
    return s_light;
}

const StrCache& power_name()
{
    static const StrCache s_power("power");
    return s_power;
}

// Counters of a record may hold any value: they stop at the ends of the ints.
void bump(int& value, int delta)
{
    const long long next = static_cast<long long>(value) + delta;
    // E.g. INT_MAX bumped by 1 stays INT_MAX.
    value = static_cast<int>(next > INT_MAX ? INT_MAX : next < INT_MIN ? INT_MIN : next);
}

// Whether the offset lies in the blast of the level: the cell and its four
// neighbours, the 3 x 3 square, or the diamond of radius 2.
bool in_blast(int level, int dx, int dy)
{
    const int ax = std::abs(dx);
    const int ay = std::abs(dy);
    // Level 1 covers 5 cells, level 2 covers 9, and any other level 13.
    switch (level) {
    case 1:
        return ax + ay <= 1;
    case 2:
        return ax <= 1 && ay <= 1;
    default:
        return ax + ay <= 2;
    }
}

} // namespace

Head::Head() = default;

Head::Head(const Head& other) = default;

Head::~Head()
{
    m_trail_effect.reset();
    m_path.clear();
}

void Head::write(BStream& stream) const
{
    BinaryIO::write_version(stream, k_version);
    Car::write(stream);
    write_vector2i(stream, m_road_cell);
    stream.write_int(m_road_direction);
    stream.write_int(m_hold);
    // The path is a count followed by its cells; read takes them in the same order.
    stream.write_int(static_cast<int>(m_path.size()));
    for (const Vector2<int>& cell : m_path)
        write_vector2i(stream, cell);
    stream.write_int(m_road_length);
    stream.write_int(m_driven);
    stream.write_int(m_power_steps);
}

void Head::read(BStream& stream)
{
    BinaryIO::read_version(stream, k_version, k_version);
    Car::read(stream);
    m_road_cell = read_vector2i(stream);
    m_road_direction = stream.read_int();
    m_hold = stream.read_int();
    m_path.clear();
    // Checked before the cells are read: a damaged count asks for more than
    // the record holds.
    const unsigned count = stream.require_left(stream.read_uint(), 8);
    for (unsigned i = 0; i < count; ++i)
        m_path.push_back(read_vector2i(stream));
    m_road_length = stream.read_int();
    m_driven = stream.read_int();
    m_power_steps = stream.read_int();
}

bool Head::has_prize() const
{
    return true;
}

void Head::layers(std::set<int>& out) const
{
    // The light layer is added so that draw is also called for it.
    Token::layers(out);
    out.insert(k_light_layer);
}

void Head::on_attach()
{
    Token::on_attach();
    m_driven = 0;
    // The road ahead is measured from the head's cell, the cursor starts there facing the head's
    // direction, and gravity points along that direction.
    m_road_length = m_field->walk_road(m_cell, m_direction);
    m_road_cell = m_cell;
    m_road_direction = m_direction;
    m_field->set_gravity(direction_vector(m_direction));
    m_field->set_head(this);
}

void Head::on_detach()
{
    Token::on_detach();
    if (!m_field)
        return;
    // The trail is removed only if it still hangs in effect layer 0, where draw put it.
    if (m_trail_effect && m_trail_effect->parent() == &m_field->effect_layer(0))
        m_field->effect_layer(0).remove_child(m_trail_effect.get());
    m_field->set_head(nullptr);
}

void Head::draw(Artist& artist, int layer)
{
    // draw runs once for each layer of layers(); the token itself is drawn only in its own.
    if (layer == this->layer())
        Token::draw(artist, layer);
    if (!m_field)
        return;
    if (layer == k_light_layer && m_field->head_light() && m_sprite) {
        // A sprite without a light has nothing to show here.
        if (Sprite* light = m_sprite->find(light_name(), false)) {
            // The light is on only for this draw, so the sprite's ordinary drawing leaves it off.
            m_sprite->set_var(light_name(), 1);
            light->draw(artist);
            m_sprite->set_var(light_name(), 0);
        }
    }
    if (!m_trail_effect)
        return;
    // The first draw hands the trail to the field's effect layer 0 with state inheritance off and
    // power 0; later draws only move and tick it.
    if (!m_trail_effect->parent()) {
        m_trail_effect->set_inherit_bits(IF_STATE, 0);
        m_trail_effect->set_var(power_name(), 0);
        m_field->add_effect(m_trail_effect, 0);
    }
    m_trail_effect->set_position(draw_position());
    m_trail_effect->set_rotation(rotation());
    m_trail_effect->tick(SpriteTick{-1, m_field->clock_after(1)});
}

void Head::update(int dt)
{
    Token::update(dt);
    // The cursor moves first, so a cell it queues in this update can be driven at once.
    advance_road();
    if (!m_moving && !m_path.empty()) {
        drive_next(true);
        show_moving(dt);
    }
}

void Head::read_skin(const SkinPath& path)
{
    Car::read_skin(path);
    SkinPath key_path = path;
    read_skin_key(key_path, StrCache("trail_effect"), m_trail_effect);
}

void Head::own_skin_sprites()
{
    Car::own_skin_sprites();
    if (m_trail_effect)
        m_trail_effect = SharedPtr<Sprite>(clone<Sprite>(m_trail_effect.get()));
}

bool Head::is_chained() const
{
    return false;
}

void Head::enter_cell()
{
    Car::enter_cell();
    Cell* cell = cell_ptr();
    if (cell && cell->gloom())
        cell->clear_gloom(*m_field);
}

void Head::on_arrived()
{
    Car::on_arrived();
    bump(m_driven, 1);
    bump(m_power_steps, 1);
    const int level = power_level();
    // Level 0 shows as 0 and others as level + 3, e.g. level 2 shows 5; a trail already at the
    // level or its shown value is left as it is.
    const int shown = level == 0 ? 0 : level + 3;
    if (m_trail_effect) {
        const int power = m_trail_effect->get_var(power_name());
        if (power != level && power != shown)
            m_trail_effect->set_var(power_name(), shown);
    }
    if (m_path.empty())
        halt();
    else
        drive_next(false);
}

void Head::show_moving(int)
{
    show_state("moving");
}

void Head::halt()
{
    show_state("idle");
    // The head turns to face the road ahead.
    if (m_field && m_field->cell_at(m_cell)) {
        const int d = m_field->next_road_direction(m_cell, m_direction);
        if (d != -1)
            m_direction = d;
    }
    // The blast uses the level reached on this drive, before the power steps are reset.
    const int level = power_level();
    if (level >= 1)
        release_power(level);
    m_power_steps = 0;
    if (m_trail_effect)
        m_trail_effect->set_var(power_name(), 0);
}

void Head::release_power(int level)
{
    if (!m_field || !m_field->cell_at(m_cell))
        return;
    // The sound is named by the level, e.g. head_power2.
    m_field->play_sound(("head_power" + std::to_string(level)).c_str());
    if (const GameData* data = GameData::instance()) {
        const PowerupData& bomb = data->powerup_levels(static_cast<int>(Powerup::bomb));
        // A copy: the game data's own sprite would be taken over by the
        // effect layer, which drops it when it has played.
        if (static_cast<std::size_t>(level) < bomb.levels.size()) {
            SharedPtr<Sprite> effect(clone<Sprite>(bomb.levels[static_cast<std::size_t>(level)].effect.get()));
            if (effect) {
                effect->set_position(position());
                m_field->add_effect(effect, 0);
            }
        }
    }
    const Profile* profile = Profile::current();
    const int bomb_level = profile ? profile->m_powerups[static_cast<std::size_t>(Powerup::bomb)].level : 0;
    // The shake is 2 plus a quarter per bomb level above 1: 2.5 at bomb level 3, 1.75 without a
    // profile.
    m_field->add_shake(static_cast<float>(bomb_level - 1) * 0.25f + 2.0f);
    // Every offset of the 5 x 5 square is tested, and in_blast keeps the level's shape.
    for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx)
            if (in_blast(level, dx, dy))
                m_field->hit_cell(m_cell + Vector2<int>(dx, dy), 1, 1);
}

void Head::hold(bool on)
{
    // Holds nest: each hold(true) needs its own hold(false) before advance_road moves again.
    bump(m_hold, on ? 1 : -1);
}

bool Head::at_road_end() const
{
    if (!m_field || !m_field->cell_at(m_cell))
        return false;
    return m_field->next_road_direction(m_cell, m_direction) == -1;
}

void Head::advance_road()
{
    // Direction -1 marks the road's end; the cursor stays there until its direction is set anew.
    if (m_road_direction == -1 || m_hold > 0 || !m_field)
        return;
    // A cursor read from a record may stand anywhere: only a cell of the
    // map has neighbours.
    if (!m_field->cell_at(m_road_cell))
        return;
    const Vector2<int> n = m_road_cell + direction_vector(m_road_direction);
    Cell* cell = m_field->cell_at(n);
    if (!cell)
        return;
    const Token* token = cell->token();
    // Any token but a box blocks the cursor; a box is left to be smashed in drive_next.
    if (token && !dynamic_cast<const Box*>(token))
        return;
    m_road_cell = n;
    const int d = m_field->next_road_direction(n, m_road_direction);
    // A new direction is a turn and shows the turn effect; reaching the end (-1) shows none and
    // leaves gravity as it was.
    if (d != m_road_direction) {
        m_road_direction = d;
        if (d != -1)
            m_field->add_rotated_effect(SkinPath("effects.road_turn"), m_field->cell_to_point(n),
                                        direction_angle(d), 0);
    }
    if (d != -1)
        m_field->set_gravity(direction_vector(m_road_direction));
    m_path.push_back(n);
    // The clean counter counts how often the cell is queued; drive_next takes one off when it
    // drives there.
    int clean = cell->clean();
    bump(clean, 1);
    cell->set_clean(clean);
}

void Head::drive_next(bool accelerate)
{
    // Nothing is driven once the field is past the waiting state, and queued cells stay queued.
    if (!m_field || static_cast<int>(m_field->state()) > Field::k_state_waiting || m_path.empty())
        return;
    const Vector2<int> c = m_path.front();
    m_path.pop_front();
    Cell* cell = m_field->cell_at(c);
    // A path read from a record may name a hole.
    if (!cell)
        return;
    int clean = cell->clean();
    bump(clean, -1);
    cell->set_clean(clean);
    // A box ticked before the head may not have seen it come near within
    // the frame: it is smashed as the head drives in.
    if (Box* box = dynamic_cast<Box*>(cell->token())) {
        box->explode(1);
        cell->release_token(box);
    }
    // The speed grows by 20% per power level, e.g. 1.4 at level 2.
    drive_to(c, accelerate, 1.0f + 0.2f * static_cast<float>(power_level()));
}

int Head::power_level() const
{
    // Integer division gives 0 for fewer than 2 * k_power_steps steps and 1 from there on; e.g. 3
    // * k_power_steps steps give 2 before the clamp to 0..k_max_power.
    const long long level = (static_cast<long long>(m_power_steps) - k_power_steps) / k_power_steps;
    return static_cast<int>(std::min<long long>(k_max_power, std::max<long long>(0, level)));
}

} // namespace vek
