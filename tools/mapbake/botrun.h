// The bot that proves a saved board can be won: the map's bytes loaded as
// the game loads them, started, and played by the field's own move chooser
// on the scheduler's manual clock, with a fixed think time before each
// move so that the mission's time runs as a player's would.
#pragma once

#include "Math/rect.h"

#include <string>
#include <vector>

namespace vek {
class Field;
}

namespace mapbake {

struct BotRun {
    bool won = false;
    // The seed of the C library generator the game was played with.
    unsigned seed = 0;
    int moves = 0;
    // The mission time used, in milliseconds.
    int time = 0;
    // The gold the board paid to the player.
    int gold = 0;
    // The gold a won game pays at its end: the mission's relaxed bonus, in
    // the normal kind one gold per two seconds left at the rate of 100 %;
    // nothing for a fight.
    int bonus = 0;
    // A Trail game's first view that failed the player (`trail_view_fault`),
    // with the mission time it showed at; empty when none did.
    std::string view_fault;
};

struct BotRules {
    // The ticks a move waits once the board rests, 40 ms each.
    int think = 1000;
    // The seeds tried, from `first`, before the board counts as lost.
    unsigned first = 1;
    int tries = 8;
    // A game that has not ended after this much field time is lost.
    int limit = 20 * 60 * 1000;
    // The screen rectangles the match-3 screen's panels cover.
    std::vector<vek::Rect<int>> panels;
};

// What a Trail field's view, as it stands, does wrong: the screen (shaken
// or not) shows past the board's edge or a hole, or the head or a road cell
// it is about to take, up to its look-ahead, lies under a panel. Empty when
// nothing is wrong, and for other missions.
std::string trail_view_fault(const vek::Field& field, const std::vector<vek::Rect<int>>& panels);

// The prize pictures over the field's tokens run a tick, as the screen's
// drawing runs them: a stone a box turned into falls only once its picture
// has appeared.
void tick_prize_pictures(vek::Field& field);

// One game at the seed; the current profile, if any, plays it and gets its
// gold back afterwards.
BotRun play_once(const std::string& map_bytes, int map_id, unsigned seed, const BotRules& rules);

// Seed after seed until a win; the last game's run when none was won.
BotRun play_map(const std::string& map_bytes, int map_id, const BotRules& rules);

} // namespace mapbake
