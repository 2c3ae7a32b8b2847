// The compact record of a mission's board, as the content description
// gives it, and the builder that turns one into a field through the field's
// own operations: cells, holes, plates, chains, lianas, gloom, the road,
// the blocks and the prize boxes. Tokens are not placed: a mission's start
// fills the board.
#pragma once

#include "Game/data/gametypes.h"

#include "Math/vector2.h"

#include <stdexcept>
#include <string>
#include <vector>

namespace vek {
class Field;
}

namespace mapbake {

using Cell = vek::Vector2<int>;

// A record that cannot make a board: the id and the reason.
class Refused : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct MapSpec {
    int id = 0;
    vek::GameRules rules = vek::GameRules::normal;
    int width = 0;
    int height = 0;
    // Milliseconds.
    int time = 240000;
    int kinds = 5;
    // A row a string, top row first; '.' is nothing. Holes: any other
    // character; plates and chains: the level's digit; liana and gloom:
    // any other character. An empty mask has nothing.
    std::vector<std::string> holes;
    std::vector<std::string> plates;
    std::vector<std::string> chains;
    std::vector<std::string> liana;
    std::vector<std::string> gloom;
    std::vector<Cell> blocks;
    // The box of prize i stands on prizes[i].
    std::vector<Cell> prizes;
    // In order from the Trail start.
    std::vector<Cell> road;
    // What the story has given the player by the mission, beyond a new
    // game's: token kinds, and power-up levels by power-up.
    std::vector<std::string> tokens;
    std::vector<std::pair<vek::Powerup, int>> powerups;
};

// The records of a text: "map <id>" opens one, "end" closes it; in between
// "rules normal|trail|fight", "size <w> <h>", "time <ms>", "kinds <n>",
// "holes|plates|chains|liana|gloom <row>..." (height rows) and
// "blocks|prizes|road <x> <y>..." pairs, "tokens <kind>..." and
// "powerups <name> <level>..." pairs. `source` names the text in errors.
std::vector<MapSpec> read_specs(const std::string& text, const std::string& source);

// The board of the record on the field, whose map id is set to the record's
// and whose mission settings apply; the field's old board goes. Refuses a
// mask of the wrong size, a piece off the board or on a hole, a prize count
// other than the mission's, a prize box on the road or above a piece that
// never falls, a Trail road that is not one line from its start, and a
// normal board without goals.
void build_field(const MapSpec& spec, vek::Field& field);

} // namespace mapbake
