// The anchor of the sprite type registrations: every class and enum of the
// sprite world, and the sprite library's part of the art service.
#pragma once

namespace vek {

// Does nothing: calling it keeps the unit that registers the sprite classes
// and enums (and, through it, the picture ones) in programs that link the
// library as a plain archive. The anchor of every sprite unit calls it.
void sprite_types_anchor();

} // namespace vek
