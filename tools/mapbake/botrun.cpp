#include "tools/mapbake/botrun.h"

#include "Game/field/field.h"
#include "Game/profile/profile.h"

#include "mainframe/mainframe.h"

#include "base/bstream.h"
#include "base/membuffer.h"
#include "base/platform.h"

#include <cstdlib>

namespace mapbake {

namespace {

void read_map(vek::Field& field, const std::string& bytes)
{
    vek::MemBuffer buffer(vek::Buffer::READ, bytes.data(), static_cast<int>(bytes.size()));
    vek::BStream in(&buffer);
    in.add_object(&field, vek::Field::k_stream_id);
    field.read_map(in);
}

// One tick of the field and of the scheduler, whose due tasks run.
void tick(vek::Field& field, vek::api::ManualClock& clock)
{
    field.update(vek::Field::k_max_tick, false);
    clock.advance(vek::Field::k_max_tick);
    if (vek::Mainframe* mainframe = vek::Mainframe::instance())
        while (mainframe->is_running() && mainframe->step(false) == 0) {
        }
}

} // namespace

BotRun play_once(const std::string& map_bytes, int map_id, unsigned seed, const BotRules& rules)
{
    BotRun run;
    run.seed = seed;
    vek::Profile* profile = vek::Profile::current();
    const int gold = profile ? profile->m_gold : 0;
    std::srand(seed);
    vek::api::ManualClock clock(1000);
    {
        vek::Field field;
        field.set_map_id(map_id);
        field.apply_mission_config();
        read_map(field, map_bytes);
        field.start();
        const auto ready = [&field] {
            // The list stands until the next analysis: only a board at rest
            // makes it current.
            return static_cast<int>(field.state()) == vek::Field::k_state_playing && !field.moves().empty() &&
                   field.pending_swaps() == 0 && !field.board_changed() && !field.board_changed_before();
        };
        for (int t = 0; t < rules.limit && static_cast<int>(field.state()) <= vek::Field::k_state_waiting;
             t += vek::Field::k_max_tick) {
            tick(field, clock);
            if (!ready())
                continue;
            // The player thinks; the board rests meanwhile and the clock runs.
            for (int w = 0; w < rules.think && ready(); w += vek::Field::k_max_tick, t += vek::Field::k_max_tick)
                tick(field, clock);
            if (!ready())
                continue;
            const vek::Field::Move move = field.choose_move(75);
            field.swap(vek::Vector2<int>(move.x1, move.y1), vek::Vector2<int>(move.x2, move.y2), true);
            ++run.moves;
        }
        run.won = static_cast<int>(field.state()) == vek::Field::k_state_win;
        run.time = field.elapsed();
    }
    if (profile) {
        run.gold = profile->m_gold - gold;
        profile->m_gold = gold;
    }
    return run;
}

BotRun play_map(const std::string& map_bytes, int map_id, const BotRules& rules)
{
    BotRun run;
    for (int i = 0; i < rules.tries; ++i) {
        run = play_once(map_bytes, map_id, rules.first + static_cast<unsigned>(i), rules);
        if (run.won)
            break;
    }
    return run;
}

} // namespace mapbake
