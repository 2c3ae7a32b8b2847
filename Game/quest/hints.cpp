// The hint button: one next step chosen among the pending triggers' hints,
// paid for with the hint charge; and the mine's reward, which leans on what
// is left to do.
#include "Game/quest/quest.h"

#include "Game/data/gamedata.h"
#include "Game/profile/profile.h"
#include "Game/quest/location.h"

#include "sprite/spriterandom.h"

#include <algorithm>
#include <iterator>
#include <limits>
#include <map>
#include <string>
#include <vector>

namespace vek {

namespace {

// One of n, drawn as everywhere in the quest.
long long random_index(long long n)
{
    return sprite_random() % 32768 * n / 32768;
}

template <typename Iterator>
Iterator random_entry(Iterator first, Iterator last)
{
    std::advance(first, random_index(std::distance(first, last)));
    return first;
}

std::string location_hint(int location)
{
    return "@" + std::to_string(location);
}

} // namespace

void Quest::use_hint()
{
    if (hint_charge() < max_hint_charge) {
        play_sound(StrCache("hint_unready"));
        return;
    }
    std::multimap<int, std::string> hints;
    collect_hints(hints);
    if (m_context.location) {
        for (int id : {m_context.location->id, -1}) {
            const auto [first, last] = hints.equal_range(id);
            if (first != last) {
                use_hint_charge(random_entry(first, last)->second, 100);
                return;
            }
        }
        use_hint_charge("m", 50);
        return;
    }
    std::vector<int> reachable;
    for (const auto& room : GameData::instance()->m_rooms)
        if (location_state(room.first) == 2)
            reachable.push_back(room.first);
    if (!reachable.empty()) {
        use_hint_charge(location_hint(*random_entry(reachable.begin(), reachable.end())), 75);
        return;
    }
    if (hints.empty())
        return;
    const auto chosen = random_entry(hints.begin(), hints.end());
    if (chosen->first == -1)
        use_hint_charge(chosen->second, 100);
    else
        use_hint_charge(location_hint(chosen->first), 75);
}

void Quest::use_hint_charge(const std::string& hint, int percent)
{
    play_sound(StrCache("hint_use"));
    Profile& player = *Profile::current();
    const long long cost = static_cast<long long>(percent) * max_hint_charge / 100;
    player.m_hint_charge = static_cast<int>(std::max<long long>(player.m_hint_charge - cost, 0));
    m_hint_used.emit(hint);
    m_hint_charge_changed.emit(player.m_hint_charge);
}

int Quest::mine_reward()
{
    std::multimap<int, std::string> hints;
    collect_all_hints(hints);
    drop_mine_hint(hints);
    // Wide: the gold still missing can be near the end of int.
    long long base = 0;
    if (hints.empty()) {
        base = cheapest_missing_gold();
        base += random_index(base / 4);
    }
    const long long least = 100 + random_index(200);
    const long long reward = std::max(base, least) / 10 * 10 + 10;
    return static_cast<int>(std::min<long long>(reward, std::numeric_limits<int>::max() / 10 * 10));
}

} // namespace vek
