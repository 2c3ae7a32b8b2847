// The field fixture with the power-ups' level records in the skin, the
// player's levels set by the tests, a scheduler whose clock the tests
// drive, and the sounds the field starts.
#pragma once

#include "boardrows.h"
#include "fieldfixture.h"

#include "Game/data/gamedata.h"
#include "Game/profile/profile.h"

#include "mainframe/mainframe.h"

#include "base/platform.h"

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace vek {
namespace testing {

// The clock's levels added to the game data fixture's, by the node they go
// to. The fixture's hammer level 1 gives 2 hits with an effect of size
// (31, 1); the field's nodes hold the other power-ups' levels.
inline std::vector<std::pair<const char*, const char*>> clock_levels_text()
{
    return {
        // 15 seconds; 4 units of 2 seconds when relaxed.
        {"powerups.clock", R"(level1 <level> { param1 10 param2 15 param3 0 sprite "" effect "" back "" })"},
        {"powerups.relax_clock", R"(level1 <level> { param1 10 param2 4 param3 0 sprite "" effect "" back "" })"},
    };
}

class PowerupFixture : public FieldFixture {
protected:
    PowerupFixture()
    {
        for (const auto& levels : clock_levels_text())
            m_skin.add_text(SkinPath(levels.first), levels.second);
        GameData::destroy();
        GameData::create();
        use_probe_art();
        m_profile.m_powerups = {};
        Mainframe::create();
        m_field.set_sound_observer([this](const std::string& sound, int) { m_sounds.push_back(sound); });
    }
    ~PowerupFixture() override { Mainframe::destroy(); }

    // The player holds the power-up at the level, charged or not.
    void give(Powerup powerup, int level, bool charged = true)
    {
        Profile::PowerupState& state = m_profile.m_powerups[static_cast<std::size_t>(powerup)];
        state.level = level;
        state.charge = 0.0f;
        if (charged)
            state.charge = static_cast<float>(m_profile.powerup_level_data(static_cast<int>(powerup)).param1);
    }
    bool charged(Powerup powerup) const { return m_profile.powerup_charged(static_cast<int>(powerup)); }

    // Runs the scheduler's tasks due in the next `ms`.
    void wait(int ms)
    {
        m_clock.advance(static_cast<std::uint64_t>(ms));
        while (Mainframe::instance()->is_running() && Mainframe::instance()->step(false) == 0) {
        }
    }

    // What `count` says after each of the waits in turn.
    std::vector<std::size_t> timeline(const std::vector<int>& waits, const std::function<std::size_t()>& count)
    {
        std::vector<std::size_t> counts;
        for (const int ms : waits) {
            wait(ms);
            counts.push_back(count());
        }
        return counts;
    }

    // The field clock moved on by `ms`, the objects ticked as the field
    // ticks them.
    void run(int ms)
    {
        for (; ms > 0; ms -= Field::k_max_tick) {
            const int dt = ms < Field::k_max_tick ? ms : Field::k_max_tick;
            m_field.advance_clock(dt);
            m_field.tick_objects(dt);
        }
    }

    void board(const std::vector<std::string>& rows, const std::vector<std::string>& features = {})
    {
        build_board(m_field, rows, features);
    }

    int ice(int x, int y) const { return m_field.cell_at(Vector2<int>(x, y))->ice(); }

    // A character for each place of the grid (null for a hole), row by row.
    std::vector<std::string> cell_rows(const std::function<char(const Cell*)>& character) const
    {
        std::vector<std::string> rows;
        for (int y = 0; y < m_field.size().y; ++y) {
            rows.emplace_back();
            for (int x = 0; x < m_field.size().x; ++x)
                rows.back() += character(m_field.cell_at(Vector2<int>(x, y)));
        }
        return rows;
    }

    api::ManualClock m_clock{1000};
    std::vector<std::string> m_sounds;
};

} // namespace testing
} // namespace vek
