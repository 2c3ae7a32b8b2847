// The secret rooms' frame and its global block: the keys a new game
// stores, the lake path on the map, the curse told on the map, and the
// answers to the scroll, the medallion and the combinations anywhere; and
// the script over game data that lacks the area.
#include "secretroomsfixture.h"

#include "Game/scripts/secret_rooms/secret_rooms.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace vek {
namespace testing {
namespace {

using Strings = std::vector<std::string>;

// Two helpers sit over the shared fixture: one gathers this script's stored keys, and one replays
// a click with or without a thing held.
class SecretRoomsTest : public SecretRoomsFixture {
protected:
    // Every key of this script, the engine's own tags left out.
    std::map<std::string, int> own_keys() const
    {
        // The last two prefixes are whole key names with no trailing dot. If two prefixes return
        // the same key, std::map::insert keeps the first value.
        std::map<std::string, int> out;
        for (const char* prefix : {"quest.14.", "quest.secret_rooms_global.", "quest.way13to14", "quest.king_curse"})
            for (const auto& entry : keys(prefix))
                out.insert(entry);
        return out;
    }

    void click_thing(const char* held, const char* clicked)
    {
        // An empty held name means an empty hand, so any earlier selection is dropped. Otherwise
        // the held thing is selected first, so the click reads as using it on the clicked thing.
        if (*held)
            quest().select_thing(StrCache(held));
        else
            quest().unselect_thing();
        quest().on_thing_click(StrCache(clicked), 0, true);
    }
};

TEST_F(SecretRoomsTest, ANewGameStoresEveryKeyAtItsDefault)
{
    // The tags are wiped before reset, so every key the test finds must come from reset itself and
    // not from an earlier game.
    m_profile.m_tags.clear();
    quest().reset();
    // Most keys default to 0. Only the state keys start higher: lake, tombstone and grandfather at
    // 2, heap and gold_coins at 1.
    std::map<std::string, int> expected = {
        {"quest.way13to14", 0},
        {"quest.king_curse", 0},
        {"quest.14.submersion", 0},
        {"quest.14.tombstone_f", 0},
        {"quest.14.dynamite", 0},
        {"quest.14.lake.state", 2},
        {"quest.14.tombstone.state", 2},
        {"quest.14.heap.state", 1},
        {"quest.14.grandfather.state", 2},
        {"quest.14.gold_coins.state", 1},
    };
    // There are fifteen area tags (0 to 14) and eight global tags (0 to 7). Comparing the whole
    // map also fails on any extra key under the four prefixes.
    for (int n = 0; n <= 14; ++n)
        expected["quest.14.tag" + std::to_string(n)] = 0;
    for (int n = 0; n <= 7; ++n)
        expected["quest.secret_rooms_global.tag" + std::to_string(n)] = 0;
    EXPECT_EQ(own_keys(), expected);
}

TEST_F(SecretRoomsTest, TheLakePathOpensWithItsTag)
{
    new_game();
    // Connection is asked per ordered pair, so both directions are checked while closed and again
    // once open.
    EXPECT_FALSE(quest().rooms_connected(13, 14));
    EXPECT_FALSE(quest().rooms_connected(14, 13));
    EXPECT_EQ(map->get_var(StrCache("lake_path_f")), 0);
    // The tag is set through the area's tag names. The map variable lake_path_f follows it from 0
    // to 1.
    quest().set_tag(secret_rooms::area_tags("quest").way13to14, 1);
    EXPECT_EQ(map->get_var(StrCache("lake_path_f")), 1);
    EXPECT_TRUE(quest().rooms_connected(13, 14));
    EXPECT_TRUE(quest().rooms_connected(14, 13));
    // Only this pair is gated by it.
    EXPECT_EQ(tag("quest.way13to14"), 1);
    new_game();
    EXPECT_FALSE(quest().rooms_connected(13, 14)) << "a new game closes it again";
}

TEST_F(SecretRoomsTest, TheCurseIsToldOnTheMapOncePerCurse)
{
    new_game();
    take_said();
    // Two rounds show the curse is told again each time its tag is raised anew, not just once per
    // game.
    for (int curse = 0; curse < 2; ++curse) {
        SCOPED_TRACE(curse);
        // Tasks are cleared each round, so the expected single task belongs to this round alone.
        m_profile.m_tasks.clear();
        m_profile.set_tag("quest.king_curse", 1);
        quest().on_map_enter();
        EXPECT_EQ(take_said(), Strings{"map7"});
        EXPECT_EQ(tasks(), Strings{"king_curse"});
        // Telling the curse drops its tag back to 0, which is why the second map entry says
        // nothing.
        EXPECT_EQ(tag("quest.king_curse"), 0);
        quest().on_map_enter();
        EXPECT_EQ(take_said(), Strings{});
    }
}

TEST_F(SecretRoomsTest, TheScrollAnswersByTheHidingPlaceSearch)
{
    // A location of 0 means no location is set at all.
    struct Case {
        int hiding;
        int location;
        Strings talks;
        bool task;
    };
    // Location matters only twice: hiding 0 at 21 gives scroll2, and hiding 2 at 3 gives scroll5.
    // Hiding 4 and -1 give no talk, and only hiding 0 gives the task.
    const std::vector<Case> cases = {
        {0, 0, {"common_click_scroll1"}, true},  {0, 21, {"common_click_scroll2"}, true},
        {0, 3, {"common_click_scroll1"}, true},  {1, 0, {"common_click_scroll3"}, false},
        {1, 21, {"common_click_scroll3"}, false}, {2, 0, {"common_click_scroll4"}, false},
        {2, 3, {"common_click_scroll5"}, false},  {2, 21, {"common_click_scroll4"}, false},
        {3, 0, {"common_click_scroll6"}, false},  {4, 0, {}, false},
        {-1, 3, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("hiding " + std::to_string(c.hiding) + " at " + std::to_string(c.location));
        new_game();
        m_profile.set_tag("quest.hiding", c.hiding);
        give("scroll");
        Location here;
        here.id = c.location;
        // The context holds a pointer to a local Location, so it is cleared right after the click,
        // before that object goes out of scope.
        quest().context().location = c.location ? &here : nullptr;
        take_said();
        click_thing("", "scroll");
        quest().context().location = nullptr;
        EXPECT_EQ(take_said(), c.talks);
        EXPECT_EQ(has_task("hiding_place"), c.task);
    }
}

TEST_F(SecretRoomsTest, ThingsAnswerEveryTimeEitherWayRound)
{
    struct Case {
        const char* held;
        const char* clicked;
        const char* talk;
    };
    // Each pair answers the same whichever thing is held, and the medallion is clicked with an
    // empty hand.
    const std::vector<Case> cases = {
        {"silkcloth", "goldneedle", "common_goldneedle_silkcloth"},
        {"goldneedle", "silkcloth", "common_goldneedle_silkcloth"},
        {"glue", "mirrordebris", "common_mirrordebris_glue"},
        {"mirrordebris", "glue", "common_mirrordebris_glue"},
        {"", "medallion", "common_click_medallion"},
    };
    new_game();
    for (const char* thing : {"silkcloth", "goldneedle", "glue", "mirrordebris", "medallion"})
        give(thing);
    take_said();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.held) + " on " + c.clicked);
        // Each click is made twice to show the answer is not one-shot.
        for (int time = 0; time < 2; ++time) {
            click_thing(c.held, c.clicked);
            EXPECT_EQ(take_said(), Strings{c.talk});
        }
    }
    // All five given things stay in the knapsack.
    EXPECT_EQ(knapsack().size(), 5u) << "nothing is used up";
}

TEST_F(SecretRoomsTest, TheGlobalTriggersNeitherCountNorHint)
{
    new_game();
    m_profile.set_tag("quest.king_curse", 1);
    give("scroll");
    QDGetHints query(true);
    quest().process(16, &query);
    // No hint from the global block may carry a place of -1.
    for (const auto& [where, text] : query.hints)
        EXPECT_NE(where, -1) << text;
    const int total = completion().first;
    for (int n = 0; n <= 7; ++n)
        m_profile.set_tag("quest.secret_rooms_global.tag" + std::to_string(n), 1);
    // Raising all eight global tags leaves the first completion figure unchanged and the second at
    // 0.
    EXPECT_EQ(completion(), std::make_pair(total, 0));
}

// Asked on every pointer move: through the blocks and the global block, the
// query builds nothing on the heap.
TEST_F(SecretRoomsTest, ThePointersQueryAllocatesNothing)
{
    new_game();
    enter14();
    // The pointer query runs over the tombstone inside area 14, with the count of heap allocations
    // taken around it.
    EXPECT_EQ(allocations_pointing_at("tombstone"), 0);
}

// Game data without the area's things, talks or token, as the other
// programs' data is: the script plays on and throws nothing.
class SecretRoomsOverOtherDataTest : public SecretRoomsFixture {
protected:
    // Passing false builds the fixture over data without this area.
    SecretRoomsOverOtherDataTest() : SecretRoomsFixture(false) {}
};

TEST_F(SecretRoomsOverOtherDataTest, NothingThrowsAndNothingIsGiven)
{
    play([&] {
        // The run enters the area, clicks, completes missions 1401, 1400 and 1402, takes the
        // curse, leaves, and clicks an empty name.
        EXPECT_NO_THROW({
            new_game();
            enter14();
            click("grandfather");
            m_profile.set_tag("quest.14.submersion", 1);
            quest().on_mission_complete(1401, 5);
            quest().on_mission_complete(1400, 5);
            quest().on_mission_complete(1402, 5);
            click("gold_coins");
            m_profile.set_tag("quest.king_curse", 1);
            leave();
            quest().on_map_enter();
            quest().on_thing_click(StrCache(), 0, true);
            completion();
        });
        // Without the data, the tags still advance: submersion reaches 3 and kill_king_progress
        // reaches 2, while no thing or token is handed out.
        EXPECT_EQ(tag("quest.14.submersion"), 3);
        EXPECT_EQ(tag("quest.kill_king_progress"), 2);
        EXPECT_TRUE(knapsack().empty());
        EXPECT_TRUE(m_profile.m_tokens.empty());
    });
}

} // namespace
} // namespace testing
} // namespace vek
