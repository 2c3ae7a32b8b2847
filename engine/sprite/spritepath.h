// Sprite utilities: moving a sprite along a chain of Bezier curves at a
// given speed, and editing a sprite's activity condition in terms of the
// variables of a sprite logic.
#pragma once

#include "sprite/spritetimer.h"

#include "Math/bezier.h"

#include "base/sharedobject.h"

#include <set>
#include <vector>

namespace vek {

class Sprite;
class SpriteLogic;

// Keys the sprite's position along the curves, sampled every `step` units
// and timed by arc length, on a cubic spline controller driven by the
// sprite's own timer, whose period becomes the time the path takes at
// `speed` units per second (at least `min_ms`) and whose law becomes `law`.
// `segment_ends`, when given, receives the time at which each curve ends.
// Nothing happens without a sprite, curves, an own timer or a positive
// finite speed.
void animate_sprite_along_curves(Sprite* sprite, const std::vector<CubicBezier>& curves, float speed, int min_ms,
                                 SpriteTimer::CoeffLaw law, float step, std::set<float>* segment_ends);

// Whether the sprite's condition tests any bit of the logic's variable.
bool condition_uses_variable(const Sprite& sprite, const SpriteLogic& logic, int index);
// Clears the condition's bits below the logic's end bit.
void clear_condition_below(Sprite& sprite, const SpriteLogic& logic);
// Moves the condition from the `from` layout of variables into the `to`
// layout: the variables it fully tested that exist in both.
void translate_condition(Sprite& sprite, const SpriteLogic& to, const SpriteLogic& from);
// A new sprite with the given sprite's inherit flags; the given sprite then
// inherits the transformation.
SharedPtr<Sprite> make_wrapper_sprite(Sprite& sprite);

} // namespace vek
