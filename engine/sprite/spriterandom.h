// The one way sprite code draws random numbers, so that a test can script
// the draws and see them taken in order.
#pragma once

#include <functional>

namespace vek {

// The C library generator's next value folded to 0..32767.
int sprite_random();

// The draws of sprite_random come from `source` until it is replaced; an
// empty function goes back to the C library generator.
void set_sprite_random_source(std::function<int()> source);

} // namespace vek
