// What the store sells: six lines of goods with three levels each, tools
// that are quest things and, through them, power-up levels. Which goods are
// on offer follows from what was bought and from the story's progress; a
// purchase is kept as the profile tag "__commodity" + line + "_" + level,
// which saved profiles carry.
#pragma once

#include "sprite/sprite.h"

#include "res/reshandle.h"

#include "base/strcache.h"

#include <string>

namespace vek {

// One (line, level) pair as the store sees it now. A pair outside the table
// leaves every field at its default.
struct StoreGoods {
    bool exists = false;
    // Can be bought now: not bought, and the story allows it.
    bool offered = false;
    // Offered or not: the gold covers the cost and the store is open.
    bool affordable = false;
    // Counts for the gold still missing.
    bool needed = false;
    int cost = 0;
    // The zone caption of goods without a thing.
    std::string caption;
    // Empty for the clock line.
    StrCache thing;
    // A Powerup, -1 for none.
    int powerup = -1;
    // The power-up level reached, 0 for none.
    int level = 0;
    // The line's previous tool, taken back.
    StrCache replaced;
    // Shown while the merchant asks; no name for none.
    ResHandle<Sprite> picture;
};

} // namespace vek
