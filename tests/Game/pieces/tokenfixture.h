// Tokens read from the pieces' skin nodes onto a board of cells built in
// code on the game data fixture, and ticked as the field ticks them.
#pragma once

#include "Game/data/gamedata.h"
#include "Game/field/field.h"
#include "Game/pieces/cell.h"
#include "Game/pieces/token.h"

#include "piecefixture.h"

#include "sprite/sprite.h"
#include "sprite/spritetimer.h"

#include <gtest/gtest.h>

namespace vek {
namespace testing {

// A token that counts its arrivals and can be given a sprite made in code.
class ProbeToken : public Token {
public:
    void on_arrived() override
    {
        ++arrivals;
        Token::on_arrived();
    }
    void give_sprite(const SharedPtr<Sprite>& sprite) { m_sprite = sprite; }

    int arrivals = 0;
};

// A sprite with a child of the name, which a timer of `period` ms ends, or
// which never ends without one.
inline SharedPtr<Sprite> sprite_with_child(const StrCache& name, int period)
{
    SharedPtr<Sprite> sprite(new Sprite);
    SharedPtr<Sprite> child(new Sprite);
    child->set_name(name);
    if (period > 0) {
        SpriteTimer* timer = new SpriteTimer;
        timer->set_period(period);
        timer->set_cyclic(SpriteTimer::Cyclic::none);
        child->set_timer(timer);
    }
    sprite->add_child(child);
    return sprite;
}

// A 5 x 12 board for mission 2, whose first prize has a picture.
class TokenTest : public PieceFixture {
protected:
    TokenTest()
    {
        m_field.set_map_id(2);
        make_board(5, 12);
    }

    template <class T = ProbeToken>
    T* add_token(const Vector2<int>& cell, int kind = 1)
    {
        T* token = new T;
        token->read_skin(SkinPath("pieces.token"));
        token->set_kind(kind);
        token->set_cell(cell);
        m_field.add_object(token);
        return token;
    }

    // One frame of the field: its clock, then every object.
    void frame(int dt)
    {
        m_field.advance_clock(dt);
        m_field.tick_objects(dt);
    }
};

} // namespace testing
} // namespace vek
