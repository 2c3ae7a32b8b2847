// Which rooms of the map can be entered or reached, and the path the
// player's marker walks between two of them.
#include "Game/quest/quest.h"

#include "Game/data/gamedata.h"
#include "Game/profile/profile.h"

#include "base/log.h"

#include <map>
#include <set>

namespace vek {

int Quest::location_state(int room)
{
    if (location_visited(room))
        return 3;
    for (int linked : GameData::instance()->room(room).links)
        if (location_visited(linked) && rooms_connected(linked, room))
            return 2;
    return 0;
}

bool Quest::can_enter_location(int room)
{
    switch (location_state(room)) {
    case 2:
        return true;
    case 3:
        return is_location_usable(room, -1, false);
    case 0:
    case 1:
        return false;
    default:
        report_assertion("Game/quest/roomlinks", __LINE__, "Unimplemented code reached.");
        return false;
    }
}

bool Quest::find_path(int from, int to, std::list<int>& out)
{
    out.clear();
    if (from == to) {
        out.push_back(from);
        return true;
    }
    const GameData& data = *GameData::instance();
    // Ordered, so that rooms are taken in ascending id and ties fall the
    // same way every time.
    std::map<int, int> distance{{from, 0}};
    std::set<int> frontier{from};
    bool found = false;
    while (!found) {
        std::set<int> next;
        for (int room : frontier) {
            for (int linked : data.room(room).links) {
                if (linked != to && !location_visited(linked))
                    continue;
                if (distance.count(linked) || frontier.count(linked) || next.count(linked))
                    continue;
                if (!rooms_connected(room, linked))
                    continue;
                distance[linked] = distance[room] + 1;
                if (linked == to) {
                    found = true;
                    break;
                }
                next.insert(linked);
            }
            if (found)
                break;
        }
        if (found)
            break;
        if (next.empty())
            return false;
        frontier.swap(next);
    }
    int current = to;
    while (current != from) {
        out.push_front(current);
        int previous = current;
        for (int linked : data.room(current).links) {
            const auto d = distance.find(linked);
            if (d != distance.end() && d->second < distance[current] && rooms_connected(current, linked)) {
                previous = linked;
                break;
            }
        }
        // Every room with a distance was reached over a connected link, so
        // a step back exists; a script that closes a link between the
        // search and the rebuild must not hang the map.
        if (previous == current) {
            out.clear();
            return false;
        }
        current = previous;
    }
    out.push_front(from);
    return true;
}

} // namespace vek
