// Room states, entering and the marker's path over rooms built in code: the
// fixture's gated pairs (8, 90, 91 and 22, 26) and a small net of rooms 1 to
// 6 around them.
#include "questfixture.h"

#include "Game/quest/questdata.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <list>
#include <utility>

namespace vek {
namespace {

using testing::FixtureBlock;

// The rooms are added to GameData's rooms with links both ways, and each test starts with no room
// visited; states and paths are read through the started quest.
class RoomLinksTest : public testing::QuestFixture {
protected:
    // The shortest routes from 1 to 4 tie at two steps, over 5 and over 6, which the path test
    // uses to check how ties are broken.
    RoomLinksTest()
    {
        // 1 reaches 4 in three steps over 2 and 3, or in two over 5 or 6;
        // 8 leads into the net and to 22.
        for (const auto& [a, b] : {std::pair<int, int>{1, 2}, {2, 3}, {3, 4}, {1, 5}, {5, 4}, {1, 6}, {6, 4},
                                   {8, 1}, {8, 22}})
            link(a, b);
        // Cleared after linking, so visits come only from each test's own visit calls.
        m_profile.m_visited.clear();
    }

    void link(int a, int b)
    {
        auto& rooms = GameData::instance()->m_rooms;
        // Each end gets its id set, so a room first named here carries the id it is stored under.
        for (int id : {a, b})
            rooms[id].id = id;
        // Links go both ways, which lets a path be found backwards from 4 to 1.
        rooms[a].links.insert(b);
        rooms[b].links.insert(a);
    }

    void visit(std::initializer_list<int> rooms)
    {
        // Marks rooms with 1 without clearing others; callers clear first when a case needs an
        // exact set.
        for (int room : rooms)
            m_profile.m_visited[room] = 1;
    }
};

TEST_F(RoomLinksTest, StatesFollowVisitedRoomsAndOpenLinks)
{
    visit({8});
    m_profile.set_tag("quest.way8to_store", 1);
    // Room 8 already reads 3 before the start, but no link yields 2 yet, even with the store's tag
    // already open.
    EXPECT_EQ(quest().location_state(91), 0) << "before the start no pair is connected";
    EXPECT_EQ(quest().location_state(90), 0);
    EXPECT_EQ(quest().location_state(8), 3);

    quest().on_quest_start(nullptr);
    const struct {
        const char* what;
        int store_way;
        int room;
        int state;
    } cases[] = {
        {"the start room is visited", 0, 8, 3},
        {"an open link from a visited room", 0, 90, 2},
        {"the store behind its closed tag", 0, 91, 0},
        {"the store once its tag opens", 1, 91, 2},
        {"linked only to unvisited rooms over open links", 1, 3, 0},
        {"two steps away", 1, 4, 0},
    };
    // The tag is set per case and read at each call: 91 reads 0 with it closed and 2 once open.
    // Rooms 3 and 4 read 0 since only 8 is visited and neither lies one link from it.
    for (const auto& c : cases) {
        m_profile.set_tag("quest.way8to_store", c.store_way);
        EXPECT_EQ(quest().location_state(c.room), c.state) << c.what;
    }
}

TEST_F(RoomLinksTest, AVisitedRoomIsEnteredAgainOnlyWhileItsMainViewIsUsable)
{
    bool usable = false;
    FixtureBlock block(90);
    // Answers only the usable query, event 15 with zoom -1, from the shared flag, so re-entry of a
    // visited room can be toggled between checks.
    block.hook = [&](Quest&, QuestContext&, int event, QuestData* record) {
        if (event == 15 && static_cast<QDLocationUsable*>(record)->zoom == -1)
            static_cast<QDLocationUsable*>(record)->usable = usable;
    };
    install(0, block);
    visit({8});
    quest().on_quest_start(nullptr);
    EXPECT_TRUE(quest().can_enter_location(90)) << "reachable";
    EXPECT_FALSE(quest().can_enter_location(91)) << "closed";
    visit({90});
    // Once 90 is visited, entering it hangs on the hook's answer.
    EXPECT_FALSE(quest().can_enter_location(90)) << "visited, nothing left to do";
    usable = true;
    EXPECT_TRUE(quest().can_enter_location(90)) << "visited, a step left";
}

TEST_F(RoomLinksTest, PathsTakeTheFewestStepsThroughVisitedRoomsOverOpenLinks)
{
    // A tie between 1, 5, 4 and 1, 6, 4 goes to the lower id 5; rooms in transit must be visited
    // though the target need not be, so with only 1 and 2 visited, 3 is reachable and 4 is not.
    const struct {
        const char* what;
        std::initializer_list<int> visited;
        int secret_way;
        int from;
        int to;
        std::list<int> path;
    } cases[] = {
        {"to itself", {1}, 0, 1, 1, {1}},
        {"a tie goes to the lower id", {1, 2, 3, 5, 6}, 0, 1, 4, {1, 5, 4}},
        {"the next lower id when one is unvisited", {1, 2, 3, 6}, 0, 1, 4, {1, 6, 4}},
        {"the long way when the short ones are unvisited", {1, 2, 3}, 0, 1, 4, {1, 2, 3, 4}},
        {"no unvisited room in transit", {1, 2}, 0, 1, 4, {}},
        {"an unvisited target", {1, 2}, 0, 1, 3, {1, 2, 3}},
        {"backwards", {1, 2, 3, 4}, 0, 4, 1, {4, 3, 2, 1}},
        {"into the net from the start", {8, 1, 5}, 0, 8, 4, {8, 1, 5, 4}},
        {"a closed link tag", {8, 22}, 0, 8, 26, {}},
        {"the link tag open", {8, 22}, 1, 8, 26, {8, 22, 26}},
        {"the store behind its closed tag", {8, 90}, 0, 8, 91, {}},
    };
    quest().on_quest_start(nullptr);
    for (const auto& c : cases) {
        m_profile.m_visited.clear();
        visit(c.visited);
        m_profile.set_tag("quest.way22to26", c.secret_way);
        // Seeded with 99 to show find_path replaces the list, leaving it empty on failure.
        std::list<int> path{99};
        EXPECT_EQ(quest().find_path(c.from, c.to, path), !c.path.empty()) << c.what;
        EXPECT_EQ(path, c.path) << c.what;
    }
}

TEST_F(RoomLinksTest, NoPathBeforeTheQuestStarts)
{
    // Visited rooms alone give no path until on_quest_start has run.
    visit({1, 2, 3});
    std::list<int> path;
    EXPECT_FALSE(quest().find_path(1, 3, path));
    EXPECT_TRUE(path.empty());
}

} // namespace
} // namespace vek
