// Tokens read from a skin text onto a board of plain cells built in code on
// the game data fixture, and ticked as the field ticks them.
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

// Under "items"; the prize shine's twist under "effects".
inline const char* const k_token_skin = R"skin(
  plain_token "vek::Token"
  {
    size "(52, 52)"
    sprite ""
    gen 1
    fall_speed 800
    fall_acceleration 4000
    swap_speed 500
    swap_acceleration 5000
    bounce_speed 200
    bounce_acceleration 3000
    fade_time 100
  }
)skin";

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
        m_skin.add_text(SkinPath("items"), k_token_skin);
        m_skin.add_text(SkinPath("effects"), R"skin(prize_twist "class vek::Sprite" : plain { size "(7, 7)" })skin");
        m_field.set_map_id(2);
        make_board(5, 12);
    }

    template <class T = ProbeToken>
    T* add_token(const Vector2<int>& cell, int kind = 1)
    {
        T* token = new T;
        token->read_skin(SkinPath("items.plain_token"));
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
