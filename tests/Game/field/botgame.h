// A player that makes the hint's move whenever the board rests with moves
// listed, on ticks of 40 ms of the field and of the scheduler's manual
// clock, so that the field's delayed hits run. No test framework here: the
// tests and the benchmarks share it.
#pragma once

#include "Game/field/field.h"
#include "Game/pieces/cell.h"
#include "Game/pieces/token.h"

#include "mainframe/mainframe.h"

#include "base/platform.h"

#include <functional>

namespace vek {
namespace testing {

struct BotGame {
    // Told of each move before it is made.
    std::function<void(const Field::Move&)> on_move;
    // Told each time the board rests with moves listed.
    std::function<void()> on_rest;
    int moves = 0;
    int ticks = 0;

    // Until `limit` moves are made, the mission ends, or nothing happens
    // for `patience` ticks. The number of moves made.
    int play(Field& field, api::ManualClock& clock, int limit, int patience = 2000)
    {
        int idle = 0;
        while (moves < limit && static_cast<int>(field.state()) <= Field::k_state_waiting && idle < patience) {
            tick(field, clock);
            ++ticks;
            ++idle;
            if (field.moves().empty() || field.pending_swaps() != 0)
                continue;
            if (on_rest)
                on_rest();
            const Field::Move move = field.choose_move(75);
            if (on_move)
                on_move(move);
            field.swap(Vector2<int>(move.x1, move.y1), Vector2<int>(move.x2, move.y2), true);
            ++moves;
            idle = 0;
        }
        return moves;
    }

    // One tick of the field and of the scheduler, whose due tasks run.
    static void tick(Field& field, api::ManualClock& clock)
    {
        field.update(Field::k_max_tick, false);
        clock.advance(Field::k_max_tick);
        if (Mainframe* mainframe = Mainframe::instance())
            while (mainframe->is_running() && mainframe->step(false) == 0) {
            }
    }
};

} // namespace testing
} // namespace vek
