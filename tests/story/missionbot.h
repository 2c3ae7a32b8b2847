// A player for the match-3 screen: it plays the mission the game frame
// shows through the window's pointer, as a person would, with each move
// chosen by the field's own move chooser, the clock power-up pressed when
// the time runs short, and clicks through what the screen puts in its way
// while it is on top (a talk over the board, the ending's show, the retry
// offered after a fail: taken while the host allows, then declined).
#pragma once

#include "Game/field/field.h"

#include "Math/vector2.h"

#include <functional>
#include <string>

namespace vek {

class GameFrame;

namespace testing {

struct MissionBotHost {
    // The game frame while a mission runs, else null.
    std::function<GameFrame*()> game_frame;
    // The pointer pressed at the first window point, moved and released at
    // the second, each message delivered (what is due run, the clock still)
    // before it returns. It may be called inside a nested loop of the game.
    std::function<void(Vector2<int>, Vector2<int>)> drag;
    // One tick: the manual clock advanced, the Mainframe stepped.
    std::function<void()> tick;
    // Optional: told of each move before it is sent.
    std::function<void(const Field::Move&)> on_move;
    // Fails retried on the game's own offer, each on a new board, before a
    // fail ends the play.
    int retries = 0;
};

struct MissionPlay {
    bool won = false;
    int moves = 0;
    int ticks = 0;
    // Presses on the clock power-up, made when the time warning shows.
    int clocks = 0;
    // Retries taken.
    int restarts = 0;
    // Empty when won; else the loss or why the bot stopped.
    std::string failure;
};

// The IQ the moves are chosen with, as the map baker's bot plays.
constexpr int k_bot_iq = 75;
// Ticks without a move, or with the decided screen still open, before the
// bot gives up.
constexpr int k_bot_patience = 3000;

// Plays until the mission ends or `move_bound` moves, over all its tries,
// are made; moves chosen by Field::choose_move.
MissionPlay play_mission(const MissionBotHost& host, int move_bound);

// The window point of the cell's centre, as the frame maps a pointer to a
// cell the other way.
Vector2<int> cell_point(const GameFrame& frame, const Vector2<int>& cell);

} // namespace testing
} // namespace vek
