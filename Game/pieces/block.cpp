/*
 * Implements the prize stone on top of BigToken. The field's block count follows attach and
 * detach. Collecting it runs through sprite events. destroy merges the shake effect into the
 * "image" child and awaits "fall"; on_event then calls fall_off, which throws a falling clone of
 * the sprite onto the field and destroys the token. appear holds m_appearing, and with it
 * can_fall, until "appeared". on_arrived starts the whole chain when the block has landed.
 */
#include "Game/pieces/block.h"

#include "Game/data/gamehost.h"
#include "Game/field/field.h"
#include "Game/pieces/cell.h"

#include "sprite/controllers/movecontroller.h"
#include "sprite/sprite.h"
#include "sprite/spritetimer.h"

#include "skin/skinreaders.h"

#include "base/bstream.h"
#include "base/clone.h"

namespace vek {

namespace {

// The copy that falls off the screen: how long it lives and how fast it drops.
constexpr int k_fall_off_time = 5000;
constexpr float k_fall_off_acceleration = 500.0f;

void play_sound(const char* id)
{
    if (GameHost* game = GameHost::current())
        game->play_sound(StrCache(id));
}

void clear_image_controllers(Sprite& sprite)
{
    static const StrCache s_image("image");
    if (Sprite* image = sprite.find(s_image, false))
        image->clear_controllers();
}

} // namespace

Block::Block()
{
    m_block = true;
}

Block::Block(const Block& other) = default;

Block::~Block() = default;

void Block::write(BStream& stream) const
{
    BinaryIO::write_version(stream, k_version);
    BigToken::write(stream);
}

void Block::read(BStream& stream)
{
    BinaryIO::read_version(stream, k_version, k_version);
    BigToken::read(stream);
}

void Block::on_attach()
{
    Token::on_attach();
    // The count rises after Token::on_attach and falls before Token::on_detach, and each change
    // only happens when a field is set.
    if (m_field)
        m_field->add_blocks(1);
}

void Block::on_detach()
{
    if (m_field)
        m_field->add_blocks(-1);
    Token::on_detach();
}

void Block::on_event(const SpriteLogic::Event& event)
{
    Token::on_event(event);
    static const StrCache s_sound("sound");
    static const StrCache s_appeared("appeared");
    static const StrCache s_fall("fall");
    if (event.name == s_sound) {
        play_sound("prize_appear");
    } else if (event.name == s_appeared) {
        // Clearing the flag lets can_fall give the BigToken answer again; the board is then
        // flagged as changed.
        m_appearing = false;
        raise_board_changed();
        if (GameHost* game = GameHost::current())
            game->show_talk(StrCache("m3_first_prize"), false);
    } else if (event.name == s_fall) {
        // Only a shaking block falls off, and only once.
        if (m_exploding && !m_dead)
            fall_off();
    }
}

void Block::read_skin(const SkinPath& path)
{
    BigToken::read_skin(path);
}

bool Block::can_fall() const
{
    return !m_appearing && BigToken::can_fall();
}

void Block::on_arrived()
{
    Token::on_arrived();
    // Only a block that has stopped is tested, and it needs a field to look up cells.
    if (m_moving || !m_field)
        return;
    const Vector2<int> g = m_field->gravity();
    // The block is collected if any covered cell has no neighbour along gravity or has a solid
    // token there. explode(1) runs once and the walk stops. Example: gravity (0,1) and a one-row
    // block on row 5 of a 6-row grid: cell_at(x,6) is null, so it explodes.
    for_each_covered([this, &g](const Vector2<int>& p) {
        const Cell* next = m_field->cell_at(p + g);
        if (next && !(next->token() && next->token()->is_solid()))
            return true;
        explode(1);
        return false;
    });
}

void Block::destroy(int match_length)
{
    // A block whose m_prize is not -1 plays the pick-up sound.
    if (m_prize != -1)
        play_sound("take_thing");
    static const StrCache s_image("image");
    Sprite* image = m_sprite ? m_sprite->find(s_image, false) : nullptr;
    // With nothing to shake, it is destroyed at once, and BigToken places the explosion.
    if (!image) {
        BigToken::destroy(match_length);
        return;
    }
    play_sound("stone_fall");
    // The image's own controllers are cleared before the shake is merged in, and the token then
    // waits for the shake's "fall" event.
    image->clear_controllers();
    SharedPtr<Sprite> shake;
    read_skin_value(SkinPath("effects.stone_shake"), shake);
    image->merge_from(shake);
    await_event(StrCache("fall"));
    if (m_explosion) {
        // Drawn first, behind the block's picture, and carried off with it.
        m_sprite->add_child(m_explosion, m_sprite->first_child());
        // Clearing the pointer stops BigToken::destroy, called from fall_off, from adding the
        // explosion to the field a second time. The explosion is now a child of the sprite, so
        // fall_off's clone carries it.
        m_explosion = SharedPtr<Sprite>();
    }
}

void Block::appear()
{
    Sprite* picture = prize_shine_child();
    // Without a prize picture nothing would ever send "appeared": the block
    // is free to fall at once.
    if (!picture)
        return;
    // Set only when the picture exists, because only its effect sends "appeared".
    m_appearing = true;
    await_event(StrCache("appeared"));
    SharedPtr<Sprite> effect;
    read_skin_value(SkinPath("effects.prize_appear"), effect);
    picture->merge_from(effect);
}

void Block::fall_off()
{
    if (m_sprite && m_field) {
        // The copy gets no controllers of its own, a timer with k_fall_off_time as its period, the
        // temporary flag and a downward-accelerating MoveController. Its image's controllers are
        // cleared too, so the shake does not go on.
        SharedPtr<Sprite> copy(clone<Sprite>(m_sprite.get()));
        copy->clear_controllers();
        SpriteTimer* timer = new SpriteTimer;
        timer->set_period(k_fall_off_time);
        copy->set_timer(timer);
        copy->restart(true);
        copy->set_temporary(true);
        clear_image_controllers(*copy);
        SharedPtr<MoveController> move(new MoveController);
        move->set_acceleration(Vector2<float>(0, k_fall_off_acceleration));
        copy->add_controller(move);
        m_field->add_effect(copy, 0);
    }
    // The token is destroyed even when there was no sprite or field to copy.
    BigToken::destroy(1);
}

} // namespace vek
