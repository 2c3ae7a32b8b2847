/*
 * A Demon holds its token only weakly and follows its position, timing a strike in update: the
 * random wait set by on_attach runs first, then the countdown reddens the sprite, and when that
 * has run the field's elapsed time grows by k_strike and the demon marks itself dead. It is also
 * dead once its token is gone or exploding; on_detach counts it with the field.
 */
#include "Game/pieces/demon.h"

#include "Game/field/field.h"
#include "Game/pieces/token.h"

#include "sprite/sprite.h"
#include "sprite/spriterandom.h"

#include "Math/color.h"

#include "base/bstream.h"
#include "base/ptrio.h"

namespace vek {

void Demon::write(BStream& stream) const
{
    BinaryIO::write_version(stream, k_version);
    Item::write(stream);
    // A target that is gone is written as none.
    stream.write_shared(m_target_token.lock());
    stream.write_int(m_wait);
    stream.write_int(m_countdown);
}

void Demon::read(BStream& stream)
{
    BinaryIO::read_version(stream, k_version, k_version);
    Item::read(stream);
    SharedPtr<Token> target;
    stream.read_shared(target);
    const int wait = stream.read_int();
    const int countdown = stream.read_int();
    m_target_token = target;
    m_wait = wait;
    m_countdown = countdown;
}

Vector2<float> Demon::position() const
{
    const Token* token = target();
    // Falls back to its own position once the token is gone.
    return token ? token->position() : m_position;
}

void Demon::on_attach()
{
    Item::on_attach();
    // k_min_wait plus a share of k_wait_spread from 15 random bits, 10000 to 29999 ms; e.g. 16384
    // gives 20000.
    m_wait = k_min_wait + static_cast<int>(static_cast<long long>(sprite_random() % 32768) * k_wait_spread / 32768);
    m_countdown = k_countdown;
}

void Demon::on_detach()
{
    if (m_field)
        m_field->count_destroyed_demon();
    Item::on_detach();
}

void Demon::update(int dt)
{
    Item::update(dt);
    Token* token = target();
    // Struck or orphaned: it waits for the field to take it away.
    if (m_dead)
        return;
    if (token) {
        if (m_wait > 0) {
            m_wait -= dt;
        } else if (m_countdown > 0) {
            // The countdown starts only once the wait is at or below zero; any overshoot of the
            // wait is not carried into it.
            m_countdown -= dt;
            // From white at the start to red at the strike.
            const float r = static_cast<float>(m_countdown) / static_cast<float>(k_countdown);
            if (m_sprite)
                m_sprite->set_color(Color(1.0f, r, r, 1.0f));
        } else {
            // The strike comes on the first update after the countdown has reached zero or below.
            if (m_field)
                m_field->add_elapsed_time(k_strike);
            m_dead = true;
        }
    }
    if (!token || token->exploding())
        m_dead = true;
}

void Demon::set_target(Token* token)
{
    m_target_token = WeakPtr<Token>(token);
}

Token* Demon::target() const
{
    return m_target_token.valid() ? m_target_token.get() : nullptr;
}

} // namespace vek
