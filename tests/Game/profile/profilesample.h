// Profile stores built in code, for the store's tests, its fuzz seeds and
// its benchmark: a new one, and one whose player has come far (every thing,
// most talks shown, a board left in the middle of a mission).
#pragma once

#include "Game/profile/profilestore.h"

#include <cstdint>
#include <string>

namespace vek {
namespace testing {

// A player far into the game; `tags` quest tags, `things` knapsack slots,
// `talks` talks shown and a saved board of `board_bytes` bytes.
inline void fill_profile(Profile& p, int tags = 1500, int things = 77, int talks = 350, int board_bytes = 17 * 11 * 48)
{
    p.m_started = true;
    p.m_room = 12;
    p.m_gold = 4321;
    p.m_hint_charge = 70;
    for (int i = 0; i < tags; ++i)
        p.m_tags["quest.area" + std::to_string(i % 7) + ".tag" + std::to_string(i)] = i * 3 - 50;
    for (int i = 0; i < things; ++i) {
        Profile::ThingEntry& slot = p.thing_slot(static_cast<unsigned>(i));
        slot.thing = StrCache("thing" + std::to_string(i));
        slot.count = 1 + i % 4;
    }
    for (int i = 0; i < talks; ++i)
        p.m_shown_talks.insert(StrCache("talk" + std::to_string(i)));
    for (int i = 0; i < 12; ++i)
        p.m_tasks.push_back(StrCache("task" + std::to_string(i)));
    for (int room = 1; room <= 27; room += 2)
        p.m_visited[room] = 1;
    p.m_tokens = {StrCache("red"), StrCache("green"), StrCache("blue")};
    p.m_saved_game.resize(static_cast<std::size_t>(board_bytes));
    for (std::size_t i = 0; i < p.m_saved_game.size(); ++i)
        p.m_saved_game[i] = static_cast<std::uint8_t>(i * 7 + 3);
}

// One full profile, current.
inline void fill_store(ProfileStore& store)
{
    store.select("Ada");
    fill_profile(*store.current());
}

} // namespace testing
} // namespace vek
