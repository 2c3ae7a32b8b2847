// Plays a walkthrough of the story through the game's own screens on the
// shipped content, headless: a window without a native one, the manual
// clock, textures without GL and audio on an output nobody plays. Every
// action is pointer or key input sent to the window at a place read off the
// screens; between actions the loop runs until the screens are quiet. Each
// step must change the player's state; what happened is written to a record,
// one line per event.
#pragma once

#include "Math/vector2.h"

#include "base/strcache.h"

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace vek {

class Game;
class Profile;

namespace story {

struct Step {
    std::string name;
    std::string action;
    int room = 0;
    std::string zone;
    std::string thing;
    std::string thing2;
    std::string goods;
    int reply = 0;
    // Of the step's room; empty without one.
    std::string area;
};

// The lines gen_content writes: action|room|zone|thing|thing2|goods|reply|name|area.
// A malformed line throws std::runtime_error naming its number.
std::vector<Step> read_walkthrough(const std::string& text);

// The gold the bot won on each map at the normal kind (gold + bonus), from
// the bake record's lines "<map> <kind> seed moves time_ms gold bonus".
std::map<std::string, int> read_bake_gold(const std::string& text);

// Empty when equal; else the lines that differ, each with its number, as
// "-expected" and "+actual".
std::string record_diff(const std::string& expected, const std::string& actual);

struct Options {
    // The bake record's gold by map ("m" + mission).
    std::map<std::string, int> bot_gold;
    // The missions the bot plays for real, by id, with their rules' name;
    // the others are skipped.
    std::map<int, std::string> played;
    // The missions given up from their in-game menu once their board is at
    // play; the step that started one counts as done.
    std::set<int> given_up;
    // Called once each step is done, the screens at rest.
    std::function<void()> after_step;
    // A played mission must be won within this many moves.
    int move_bound = 600;
    // Save the profile, rebuild the game from the file and go on, where
    // the walkthrough first leaves an area.
    bool rebuild_at_area_end = true;
    // The walkthrough ends the story: its end is checked.
    bool expect_end = true;
    // Ticks of the driver (50 ms of game time each) a step may take to
    // settle.
    int settle_bound = 2400;
};

struct Result {
    // Empty on success.
    std::string failure;
    std::string record;
    // Steps done.
    int steps = 0;
    bool game_completed = false;
};

class Driver {
public:
    Driver(std::vector<Step> steps, Options options);
    ~Driver();
    Driver(const Driver&) = delete;
    Driver& operator=(const Driver&) = delete;

    // Builds the services over the shipped folder, then the game, and plays
    // until the walkthrough ends or a step fails.
    Result run();

    // From Options::after_step, the screens at rest: the pointer moves to the
    // window point as the player's would, what that sets off runs, and the
    // text the game's tooltip shows then is given; "" when none shows.
    std::string tooltip_at(Vector2<int> point);

private:
    struct Impl;
    std::unique_ptr<Impl> m;
};

} // namespace story
} // namespace vek
