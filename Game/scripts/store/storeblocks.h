// The store area's two blocks: the merchant's location and the block that
// works wherever the player is.
#pragma once

#include "Game/scripts/scriptstep.h"

#include <string>

namespace vek {
namespace store {

// A reaction: never hinted, never counted.
constexpr unsigned k_quiet = script::k_not_pending | script::k_not_counted;

// The location block; false when a trigger ended the script's call.
bool location91(const script::AreaCall& run);

// Runs wherever the player is, after the location.
void store_global(const script::AreaCall& run);

} // namespace store
} // namespace vek
