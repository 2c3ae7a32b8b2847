// What the quest knows of the location on screen: its number and the scene
// whose named sprites are the zones and the tag-bound pictures. The
// location screen owns it and tells the quest when it is built and left,
// and when it goes without a leave.
#pragma once

#include "sprite/sprite.h"

#include "base/sharedobject.h"

namespace vek {

struct Location {
    int id = 0;
    SharedPtr<Sprite> scene;
};

} // namespace vek
