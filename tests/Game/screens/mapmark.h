// A room mark as the map screen's content draws one, built in code for the
// map tests and benchmarks: a green square of 10 centred on its position,
// with the logic variables the screen sets.
#pragma once

#include "sprite/framesprite.h"
#include "sprite/spritelogic.h"

#include "Math/color.h"

#include "base/sharedobject.h"

namespace vek {
namespace testing {

inline SharedPtr<Sprite> map_mark_prototype()
{
    SharedPtr<FrameSprite> mark(new FrameSprite);
    mark->set_solid(true);
    mark->set_size({10, 10});
    mark->set_pivot({5, 5});
    mark->set_color(Color(0, 1, 0, 1));
    auto* logic = new SpriteLogic;
    logic->add_variable({StrCache("center"), 1, {}, 0});
    logic->add_variable({StrCache("circle"), 2, {}, 1});
    logic->add_variable({StrCache("fish"), 1, {}, 3});
    logic->add_variable({StrCache("fish_count"), 1, {StrCache("one"), StrCache("two")}, 4});
    logic->add_variable({StrCache("intrest"), 1, {}, 5});
    mark->set_logic(logic);
    return mark;
}

} // namespace testing
} // namespace vek
