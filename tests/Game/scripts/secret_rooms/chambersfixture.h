// The king's hall (location 22) and the chamber of gratings (location 23)
// over the secret rooms' fixture: room 23, their things and talks added to
// the game data (whose cargo has the hammer token already), scenes built in
// code with a sprite per zone and the variables the blocks bind, the
// location changes, the gifts and each wait's length on the manual clock
// recorded.
#pragma once

#include "secretroomsfixture.h"

#include "base/platform.h"

#include <functional>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace vek {
namespace testing {

inline const std::vector<std::string>& chambers_talks()
{
    static const std::vector<std::string> ids = {
        "loc22_take_hammer", "loc22_take_weapon1", "loc22_enter0", "loc22_enter", "loc22_enter1",
        "loc22_click_king", "loc22_click_queen1", "loc22_win_queen", "loc22_click_queen2", "loc22_click_lians",
        "loc22_click_canal1", "loc22_click_canal2", "loc22_click_gabriel1", "loc22_click_gabriel2",
        "loc22_use_bunchkeys_gabriel", "loc22_found_goldneedle", "loc22_use_sunglassball1",
        "loc22_use_sunglassball2", "loc23_click_mother1", "loc23_click_mother2", "loc23_click_mother3",
        "loc23_click_lock", "loc23_click_lians", "loc23_trap", "loc23_click_man1", "loc23_click_man2",
        "loc23_click_grating", "loc23_click_grating_alt", "loc23_use_bunchkeys_right_lock",
        "loc23_use_bunchkeys_right_lock2", "loc23_fail_weldingapparatus", "loc23_use_weldingapparatus_left_grating",
        "loc23_use_weldingapparatus_right_grating1", "common_use_wrong_key",
    };
    return ids;
}

// A wait of a script's action: its length, and what the fixture's probe
// saw as it began.
struct Wait {
    int ms;
    int seen;
    bool operator==(const Wait& o) const { return ms == o.ms && seen == o.seen; }
};

inline std::ostream& operator<<(std::ostream& out, const Wait& wait)
{
    return out << "{" << wait.ms << " ms, saw " << wait.seen << "}";
}

// A row of a cursor table: the block's keys set before the entry (a
// zone's state as "<zone>.state"), the thing held and the zone pointed at.
struct CursorCase {
    const char* label;
    std::map<std::string, int> keys;
    const char* held;
    const char* zone;
    const char* cursor;
};

class ChambersFixture : public SecretRoomsFixture {
protected:
    using Zones = std::vector<std::pair<std::string, int>>;

    // The zones in their blocks' order, with their defaults.
    static const Zones& hall_zones()
    {
        static const Zones zones = {{"cage", 1}, {"switcher", 1}, {"shield", 1}, {"liana", 2},
                                    {"canal", 2}, {"king", 2},    {"queen", 1},  {"crystal1", 1}};
        return zones;
    }
    static const Zones& chamber_zones()
    {
        static const Zones zones = {{"liana", 2},     {"weapons", 1},   {"mother", 2},
                                    {"man", 1},       {"right_lock", 2}, {"left_lock", 2},
                                    {"left_pass", 1}, {"left_grating", 1}, {"right_grating", 1}};
        return zones;
    }

    // Without the area: room 23 alone joins the other data.
    explicit ChambersFixture(bool with_area = true) : SecretRoomsFixture(with_area)
    {
        const std::vector<Thing> things = {{"weapons", 0},          {"crystal1", 0}, {"crystal3", 0},
                                           {"homekey", 0},          {"scissors", 0}, {"sunglassball", 0},
                                           {"bunchkeys", 0},        {"battery3", 0}, {"weldingapparatus", 0}};
        if (with_area)
            load(chambers_talks(), things, {23}, "", k_slot, secret_rooms_script);
        else
            load({}, {}, {23}, "", k_slot, secret_rooms_script);
        quest().scripts()[k_slot] = m_script;
        record_missions();
        watch();
    }
    ~ChambersFixture() override
    {
        if (GameData::instance()) {
            quest().m_change_location.disconnect(this);
            quest().m_cursor_changed.disconnect(this);
            quest().m_thing_given.disconnect(this);
        }
    }

    // Inside the game's flow, whose quest may be made anew.
    void play(const std::function<void()>& body)
    {
        SecretRoomsFixture::play([&] {
            watch();
            body();
        });
    }

    void enter22()
    {
        enter(22, hall_zones(), {"liana_f", "wall_f", "banish_f", "light", "cage_f", "queen_f", "gabriel_f"});
    }
    void enter23() { enter(23, chamber_zones(), {"liana_f", "left_door_f", "right_door_f", "trap_f", "mother_f"}); }

    // The zone's state in the open location's block.
    int state(const std::string& zone) const
    {
        return tag("quest." + std::to_string(location.id) + "." + zone + ".state");
    }

    // A won or lost game, as the match-3 screen reports it.
    void win(int mission) { quest().on_mission_complete(mission, 5); }
    void lose(int mission) { quest().on_mission_complete(mission, 4); }

    // The keys of the block and of its area-level triggers, "quest.tag" + n
    // for n from first to last, with their values.
    std::map<std::string, int> block_keys(int block, int first, int last) const
    {
        std::map<std::string, int> out = keys("quest." + std::to_string(block) + ".");
        for (int n = first; n <= last; ++n) {
            const std::string key = "quest.tag" + std::to_string(n);
            if (tag(key) >= 0)
                out[key] = tag(key);
        }
        return out;
    }

    // Each trigger key done alone in a new game: the completion's done
    // count rises by one for the counted ones only, its total stays.
    void expect_counted(const std::vector<std::string>& triggers, const std::set<std::string>& counted)
    {
        new_game();
        const auto before = completion();
        for (const std::string& key : triggers) {
            SCOPED_TRACE(key);
            new_game();
            m_profile.set_tag(key, 1);
            EXPECT_EQ(completion(), std::make_pair(before.first, before.second + (counted.count(key) ? 1 : 0)));
        }
    }

    // Each row in a new game: the keys of every row and of the row set, the
    // block's location entered with the things carried, and then the things
    // to hold put into the knapsack, where no entry trigger sees them.
    void expect_cursors(int block, const std::map<std::string, int>& every_row,
                        const std::vector<const char*>& carried, const std::vector<const char*>& things,
                        const std::vector<CursorCase>& cases)
    {
        const std::string prefix = "quest." + std::to_string(block) + ".";
        for (const CursorCase& c : cases) {
            SCOPED_TRACE(c.label);
            new_game();
            for (const auto& keys : {every_row, c.keys})
                for (const auto& [key, value] : keys)
                    m_profile.set_tag(prefix + key, value);
            for (const char* thing : carried)
                give(thing);
            if (block == 22)
                enter22();
            else
                enter23();
            for (const char* thing : things)
                give(thing);
            EXPECT_EQ(cursor_over(c.held, c.zone), c.cursor);
            leave();
        }
    }

    // Waits since the last call.
    std::vector<Wait> take_waits()
    {
        std::vector<Wait> out;
        out.swap(waits);
        return out;
    }

    std::vector<int> moves;
    // Each thing given, with the name of the sprite it flew from.
    std::vector<std::pair<std::string, std::string>> gifts;
    std::vector<Wait> waits;
    // Read at the start of every wait.
    std::function<int()> probe = [] { return 0; };

private:
    void watch()
    {
        quest().m_change_location.disconnect(this);
        quest().m_cursor_changed.disconnect(this);
        quest().m_thing_given.disconnect(this);
        quest().m_change_location.connect([this](int to) { moves.push_back(to); }, this);
        quest().m_cursor_changed.connect([this](StrCache cursor) { on_cursor(cursor); }, this);
        quest().m_thing_given.connect(
            [this](StrCache thing, unsigned long, SharedPtr<Sprite> from) {
                gifts.push_back({thing.c_str(), from.get() ? from->name().c_str() : ""});
            },
            this);
    }

    void on_cursor(const StrCache& cursor)
    {
        if (cursor == StrCache("wait")) {
            m_wait_start = api::time_ms();
            waits.push_back({0, probe()});
        } else if (!waits.empty() && waits.back().ms == 0) {
            waits.back().ms = static_cast<int>(api::time_ms() - m_wait_start);
        }
    }

    std::uint64_t m_wait_start = 0;
};

} // namespace testing
} // namespace vek
