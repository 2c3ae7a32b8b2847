/*
 * Implements a token that rewards the side that matched it and then flies off the screen. destroy
 * computes the reward from the type, count and match length. It adds the clock powerup bonus and
 * doubles the sum on a plated cell, then shows a floating text and delivers the sum to the field
 * for the earning side. It then sets a random upward velocity and the fly time. update, while
 * exploding, counts that time down, gives up the cell when it ends, and moves the cargo under
 * gravity until it drops below the field and is marked dead.
 */
#include "Game/pieces/cargo.h"

#include "Game/data/gamerecords.h"
#include "Game/field/field.h"
#include "Game/pieces/cell.h"
#include "Game/profile/profile.h"

#include "sprite/spriterandom.h"

#include "skin/skinreaders.h"

#include "Math/color.h"

#include "base/bstream.h"

#include <algorithm>
#include <climits>
#include <string>

namespace vek {

namespace {

// The side that earned it: the enemy while it is the enemy's turn.
constexpr int k_player = 0;
constexpr int k_enemy = 1;
// The index into powerup_level_data whose param3 is added while the field's powerup time is above
// zero.
constexpr int k_clock_powerup = 1;

int cargo_clamp_int(long long value)
{
    // Saturates instead of wrapping: 3000000000 becomes INT_MAX.
    return static_cast<int>(std::min<long long>(INT_MAX, std::max<long long>(INT_MIN, value)));
}

// What a match of that many tokens earns, before the clock and the plate:
// attack grows by one a token over three, the rest by the base a token
// over two.
long long base_amount(CargoType type, int count, int match_length)
{
    // For an attack with count 2 and a match of 5, the amount is 2 + 2 = 4. For any other type
    // with count 3 and a match of 5, it is 3 * 3 = 9. A match of 2 earns count * 1.
    if (type == CargoType::attack)
        return static_cast<long long>(count) + std::max(0, match_length - 3);
    return static_cast<long long>(count) * (match_length > 2 ? match_length - 2 : 1);
}

} // namespace

Cargo::Cargo() = default;

Cargo::Cargo(const Cargo& other) = default;

Cargo::~Cargo() = default;

void Cargo::write(BStream& stream) const
{
    BinaryIO::write_version(stream, k_version);
    Token::write(stream);
    stream.write_int(m_fly_time);
}

void Cargo::read(BStream& stream)
{
    BinaryIO::read_version(stream, k_version, k_version);
    Token::read(stream);
    m_fly_time = stream.read_int();
}

void Cargo::update(int dt)
{
    Token::update(dt);
    if (!m_exploding)
        return;
    // -1 means the countdown is over or was never started. Example: m_fly_time 30 with dt 50 gives
    // left = -20, so the time becomes -1 and the cell is given up once.
    if (m_fly_time != -1) {
        // Wide: a saved field may hold any time.
        const long long left = static_cast<long long>(m_fly_time) - dt;
        if (left > 0) {
            m_fly_time = static_cast<int>(left);
            // The board does not settle while the cargo is leaving.
            raise_board_changed();
        } else {
            m_fly_time = -1;
            leave_cell();
        }
    }
    // dt is in milliseconds. The position moves before gravity changes the velocity.
    const float t = static_cast<float>(dt) * 0.001f;
    m_position += m_velocity * t;
    m_velocity.y += k_fly_gravity * t;
    // The cargo dies only after passing k_fly_margin below the field's bottom edge.
    if (m_field && m_position.y > static_cast<float>(m_field->size().y) * Field::k_cell_size + k_fly_margin)
        m_dead = true;
}

void Cargo::read_skin(const SkinPath& path)
{
    Token::read_skin(path);
    SkinPath key_path = path;
    read_skin_key(key_path, StrCache("type"), m_type);
    read_skin_key(key_path, StrCache("count"), m_count);
}

bool Cargo::is_breakable() const
{
    const Cell* cell = cell_ptr();
    // Gloom and an explosion already under way protect the cargo; otherwise it breaks while alive.
    if ((cell && cell->gloom()) || m_exploding)
        return false;
    return !m_dead;
}

void Cargo::destroy(int match_length)
{
    // The kind is recorded for every cargo, including CargoType::none.
    if (m_field)
        m_field->add_exploded_kind(static_cast<int>(m_type));
    if (m_type != CargoType::none && m_field) {
        long long amount = base_amount(m_type, m_count, match_length);
        if (m_field->powerup_time() > 0) {
            if (const Profile* profile = Profile::current())
                amount += profile->powerup_level_data(k_clock_powerup).param3;
        }
        const Cell* cell = cell_ptr();
        if (cell && cell->plate() > 0)
            amount *= 2;
        const int earned = cargo_clamp_int(amount);
        // The enemy earned it if the field is in k_state_waiting at the moment of destruction.
        const bool enemy = static_cast<int>(m_field->state()) == Field::k_state_waiting;
        Color colour(1, 1, 1, 1);
        // The text is magenta for a powerup, red for an enemy's attack and white otherwise. An
        // attack is shown with "-" and every other type with "+".
        if (m_type == CargoType::powerup)
            colour = Color(1, 0, 1, 1);
        else if (m_type == CargoType::attack && enemy)
            colour = Color(1, 0, 0, 1);
        const std::string sign = m_type == CargoType::attack ? "-" : "+";
        m_field->add_floating_text(sign + std::to_string(earned), position(), colour);
        m_field->deliver_cargo(static_cast<int>(m_type), earned, position(), enemy ? k_enemy : k_player);
    }
    // Every kind flies off, the one without a reward too.
    const int r1 = sprite_random();
    const int r2 = sprite_random();
    // For draws from 0 to 32767, x runs from -200 up to 200 and y from -200 to -300, so the cargo
    // always starts upward.
    m_velocity = Vector2<float>(static_cast<float>(r2 % 32768) * 400.0f / 32768.0f - 200.0f,
                                static_cast<float>(r1 % 32768) * -100.0f / 32768.0f - 200.0f);
    // The sprite faces the way the cargo drifts; an x of exactly 0 counts as left.
    set_state_bits(k_fly_mask, m_velocity.x > 0.0f ? k_fly_right : k_fly_left);
    m_fly_time = k_fly_time;
    m_moving = false;
}

} // namespace vek
