#include "Game/quest/quest.h"

#include "Game/data/gamedata.h"
#include "Game/profile/profile.h"

namespace vek {

namespace {

Profile& profile()
{
    return *Profile::current();
}

} // namespace

Quest::Quest() = default;

Quest::~Quest() = default;

void Quest::reset()
{
    if (Profile::current())
        mark_location_visited(start_room);
}

bool Quest::location_visited(int location)
{
    return profile().m_visited[location] != 0;
}

void Quest::mark_location_visited(int location)
{
    profile().m_visited[location] = 1;
}

int Quest::progress_stage() const
{
    const auto& visited = profile().m_visited;
    int stage = 0;
    // Looked up without inserting: a query must not create flags.
    for (const auto& [id, room] : GameData::instance()->m_rooms) {
        const auto flag = visited.find(id);
        if (flag != visited.end() && flag->second != 0 && room.level > stage)
            stage = room.level;
    }
    return stage;
}

bool Quest::is_location_usable(int, int, bool)
{
    return false;
}

std::string Quest::prize_tag(int mission, int prize)
{
    return "quest.prize.m" + std::to_string(mission) + "p" + std::to_string(prize);
}

bool Quest::is_prize_collected(int mission, int prize)
{
    return profile().get_tag(prize_tag(mission, prize), 0) != 0;
}

void Quest::reset_prize(int mission, int prize)
{
    profile().set_tag(prize_tag(mission, prize), 0);
}

void Quest::collect_prize(int mission, int prize)
{
    if (is_prize_collected(mission, prize))
        return;
    profile().set_tag(prize_tag(mission, prize), 1);
}

} // namespace vek
