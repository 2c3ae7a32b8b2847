// The castle script's frame and its block "lorn_castle_global": the keys a
// new game stores, the map links and flags, the prizes of the map missions
// 15 and 19, the gold set announced wherever the player is, what the
// area-level triggers count, queries that reach no trigger, and the script
// over game data that lacks the castle.
#include "castlefixture.h"

#include "Game/scripts/castle/castle.h"

#include <gtest/gtest.h>

#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace vek {
namespace testing {
namespace {

using Strings = std::vector<std::string>;

// CastleFixture supplies the game, the profile and the helpers used here; the castle script runs
// over game data that has the castle.
class CastleScriptTest : public CastleFixture {};

// The names are the saved profiles' format: every key a new game stores,
// with its default.
TEST_F(CastleScriptTest, ANewGameStoresEveryKeyWithItsDefault)
{
    new_game();
    // The expected map starts from the engine's own defaults and adds every castle key; the tags
    // of each location run from 0 up to and including the last number, so location 19 has 22 and
    // location 24 has 28.
    std::map<std::string, int> expected = engine_tag_defaults();
    for (const char* area : {"way7to20", "way20to24", "way21to22", "loc21_door_open", "loc21_key_set"})
        expected[std::string("quest.") + area] = 0;
    expected["quest.illusion_f"] = 1;
    for (int n = 0; n <= 9; ++n)
        expected["quest.tag" + std::to_string(n)] = 0;
    for (const char* local :
         {"cupboard_f", "lians_f", "zoom1_aviable", "zoom1_active", "rt_bat_click_count", "rt_bat_talks_mask"})
        expected[std::string("quest.19.") + local] = 0;
    for (const auto& [zone, default_state] : location19_zones())
        expected["quest.19." + zone + ".state"] = default_state;
    for (int n = 0; n <= 21; ++n)
        expected["quest.19.tag" + std::to_string(n)] = 0;
    for (const char* local : {"door_f", "picture_f", "liana_f", "blackface_f"})
        expected[std::string("quest.20.") + local] = 0;
    for (const auto& [zone, default_state] : location20_zones())
        expected["quest.20." + zone + ".state"] = default_state;
    for (int n = 0; n <= 18; ++n)
        expected["quest.20.tag" + std::to_string(n)] = 0;
    for (const char* local : {"blackface_f", "zoom1_aviable", "zoom1_active"})
        expected[std::string("quest.21.") + local] = 0;
    for (const auto& [zone, default_state] : location21_zones())
        expected["quest.21." + zone + ".state"] = default_state;
    for (int n = 0; n <= 25; ++n)
        expected["quest.21.tag" + std::to_string(n)] = 0;
    for (const char* local : {"stone1", "stone2", "stone3", "handles", "pulley", "chain", "open"})
        expected[std::string("quest.24.") + local] = 0;
    for (const auto& [zone, default_state] : location24_zones())
        expected["quest.24." + zone + ".state"] = default_state;
    for (int n = 0; n <= 27; ++n)
        expected["quest.24.tag" + std::to_string(n)] = 0;
    expected["quest.lorn_castle_global.tag0"] = 0;

    // The whole map is compared, so a key stored in addition or left out fails the test as surely
    // as a wrong default.
    EXPECT_EQ(m_profile.m_tags, expected);
    // Queries made on the way write no visited flags.
    EXPECT_EQ(m_profile.m_visited, (std::map<int, std::uint8_t>{{8, 1}}));
}

TEST_F(CastleScriptTest, AnotherPrefixStillWritesTheCastlesKeys)
{
    new_game();
    // Run with another prefix, the script stores nothing under "elsewhere", yet the castle's keys
    // under "quest" are still there.
    castle_script(quest(), "elsewhere", -1, 0, quest().context(), 0, nullptr);
    EXPECT_EQ(keys("elsewhere"), (std::map<std::string, int>{}));
    EXPECT_EQ(tag("quest.illusion_f"), 1);
    EXPECT_EQ(tag("quest.19.tag21"), 0);
}

// A member pointer picks each link's tag out of the area's tags; every case starts a new game, so
// the other links are closed, and both directions are checked.
TEST_F(CastleScriptTest, EachLinkJoinsItsRoomsOnlyWhileItsTagIsAboveZero)
{
    struct Case {
        QuestTag castle::AreaTags::*tag;
        int a;
        int b;
    };
    const Case cases[] = {
        {&castle::AreaTags::way7to20, 7, 20},
        {&castle::AreaTags::way20to24, 20, 24},
        {&castle::AreaTags::way21to22, 21, 22},
    };
    castle::AreaTags& tags = castle::area_tags("quest");
    for (const Case& c : cases) {
        SCOPED_TRACE((tags.*c.tag).name());
        new_game();
        EXPECT_FALSE(connected(c.a, c.b));
        EXPECT_FALSE(connected(c.b, c.a));
        quest().set_tag(tags.*c.tag, 1);
        EXPECT_TRUE(connected(c.a, c.b));
        EXPECT_TRUE(connected(c.b, c.a));
    }
    // Rooms 19 and 21 have no link tag and are joined from the start.
    EXPECT_TRUE(connected(19, 21)) << "a pair without a link tag stays open";
}

TEST_F(CastleScriptTest, TheMapFlagsShowTheirTags)
{
    struct Case {
        QuestTag castle::AreaTags::*tag;
        const char* variable;
        int at_start;
        int changed;
    };
    const Case cases[] = {
        {&castle::AreaTags::way21to22, "secret_back_f", 0, 1},
        {&castle::AreaTags::loc21_door_open, "door_21_f", 0, 1},
        {&castle::AreaTags::illusion_f, "illusion_f", 1, 0},
    };
    // illusion_f starts at 1, so its map flag starts at 1 and drops to 0 when the tag is set to 0.
    castle::AreaTags& tags = castle::area_tags("quest");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.variable);
        new_game();
        EXPECT_EQ(map_var(c.variable), c.at_start);
        quest().set_tag(tags.*c.tag, c.changed);
        EXPECT_EQ(map_var(c.variable), c.changed);
    }
    new_game();
    // Setting the key's tag leaves every map flag at its start value.
    quest().set_tag(tags.loc21_key_set, 1);
    for (const Case& c : cases)
        EXPECT_EQ(map_var(c.variable), c.at_start) << "the key's tag has no map picture";
}

// Each prize is given once on the map and once inside location 19, with the talks and sounds
// drained first so that only the prize's own output is compared. The pendant gives a token and no
// thing; every other prize puts one thing in the knapsack. Each prize sets its own done tag, and
// quest.tag2, the gate's win, stays 0.
TEST_F(CastleScriptTest, ThePrizesOfTheMapMissionsArriveWhereverThePlayerIs)
{
    struct Case {
        int mission;
        const char* prize;
        Strings sounds;
        Strings talks;
        const char* thing;
        bool pendant;
        const char* done;
    };
    const Case cases[] = {
        {15, "goldset", {"take_thing"}, {}, "goldset", false, "quest.tag0"},
        {15, "pulley", {"take_thing"}, {"loc15_take_pulley"}, "pulley", false, "quest.tag1"},
        {19, "pendant", {}, {"common_new_token", "common_new_token2"}, nullptr, true, "quest.tag3"},
        {19, "lockkey", {"take_thing"}, {"loc19_take_lockkey"}, "lockkey", false, "quest.tag4"},
        {20, "goldset1", {"take_thing"}, {"loc20_take_goldset"}, "goldset", false, "quest.tag5"},
        {20, "goldset2", {"take_thing"}, {}, "goldset", false, "quest.tag6"},
        {21, "goldset", {"take_thing"}, {"loc21_take_goldset"}, "goldset", false, "quest.tag7"},
        {24, "goldset", {"take_thing"}, {}, "goldset", false, "quest.tag8"},
        {24, "dresserkey", {"take_thing"}, {"loc24_take_dresserkey"}, "dresserkey", false, "quest.tag9"},
    };
    play([&] {
    for (const bool in_location : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.prize) + (in_location ? " in location 19" : " on the map"));
            new_game();
            if (in_location)
                enter19();
            take_said();
            take_sounds();
            prize_event(c.mission, c.prize);
            EXPECT_EQ(take_sounds(), c.sounds);
            EXPECT_EQ(take_said(), c.talks);
            EXPECT_EQ(knapsack(), c.thing ? Strings{std::string(c.thing) + ":1"} : Strings{});
            EXPECT_EQ(has_token("pendant"), c.pendant);
            EXPECT_EQ(tag(c.done), 1);
            EXPECT_EQ(tag("quest.tag2"), 0);
            // Leaving location 19 ends the case, so the next case's new game starts on the map.
            if (in_location)
                leave();
        }
    }
    });
}

// Every win of mission 15 (result 5) is told, the second as well; a result of 4 and a win of
// mission 19 say nothing; quest.tag2 ends at 1.
TEST_F(CastleScriptTest, TheGatesWinIsToldOnEveryWin)
{
    struct Case {
        int mission;
        int result;
        Strings talks;
    };
    const Case cases[] = {
        {15, 5, {"loc15_enter"}},
        {15, 5, {"loc15_enter"}},
        {15, 4, {}},
        {19, 5, {}},
    };
    new_game();
    take_said();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.mission) + " ended " + std::to_string(c.result));
        quest().on_mission_complete(c.mission, c.result);
        EXPECT_EQ(take_said(), c.talks);
    }
    EXPECT_EQ(tag("quest.tag2"), 1);
}

// Whenever a gift leaves the set complete; the task only once.
TEST_F(CastleScriptTest, EveryGiftThatCompletesTheGoldSetIsAnnounced)
{
    // The set's size comes from the game data. Holding pieces - 2, a gift leaves pieces - 1 and
    // says nothing; holding pieces - 1 or pieces, the gift leaves the set complete and it is
    // announced each time.
    const int pieces = GameData::instance()->thing(StrCache("goldset")).components;
    struct Case {
        int held;
        Strings talks;
    };
    const Case cases[] = {
        {pieces - 2, {}},
        {pieces - 1, {"common_goldset_given"}},
        {pieces, {"common_goldset_given"}},
    };
    new_game();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.held);
        hold("goldset", c.held);
        take_said();
        quest().give_thing(StrCache("goldset"), SharedPtr<Sprite>());
        EXPECT_EQ(take_said(), c.talks);
    }
    // The task is added only once, and its tag stays set.
    EXPECT_EQ(tasks(), Strings{"goldset"});
    EXPECT_EQ(tag("quest.lorn_castle_global.tag0"), 1);
    quest().give_thing(StrCache("pulley"), SharedPtr<Sprite>());
    EXPECT_EQ(take_said(), Strings{}) << "another thing is no piece";
}

// The area-level triggers count by their keys, which the other areas share;
// the gate's win and the gold set's announcement never count, and no
// area-level trigger makes a location usable.
TEST_F(CastleScriptTest, TheAreaLevelTriggersCountButNeverMakeALocationUsable)
{
    new_game();
    // Location 19: 0, 4, 8, 12 to 18; location 20: 1 to 5, 12, 13, 15, 17
    // and 18; location 21: 1 to 3, 10, 13, 16 to 22; location 24: 0 to 10,
    // 15, 17, 21 to 25 and 27.
    const int blocks = 10 + 10 + 12 + 19;
    // The nine done tags are quest.tag0, quest.tag1 and quest.tag3 to quest.tag9; the pair
    // compared is presumably the total and the count done.
    const int area = 9;
    EXPECT_EQ(completion(), std::make_pair(area + blocks, 0));
    set("quest.tag2", 1);
    set("quest.lorn_castle_global.tag0", 1);
    // Setting the gate's win and the gold set's announcement tags leaves the count done at 0.
    EXPECT_EQ(completion(), std::make_pair(area + blocks, 0));
    for (const char* done :
         {"quest.tag0", "quest.tag1", "quest.tag3", "quest.tag4", "quest.tag5", "quest.tag6", "quest.tag7",
          "quest.tag8", "quest.tag9"})
        set(done, 1);
    EXPECT_EQ(completion(), std::make_pair(area + blocks, area));

    new_game();
    // No area-level trigger makes location -1 or location 15 usable, and the hints collected
    // include none under location -1.
    for (int location : {-1, 15})
        EXPECT_FALSE(quest().is_location_usable(location, -1, false)) << location;
    std::multimap<int, std::string> hints;
    quest().collect_all_hints(hints);
    EXPECT_EQ(hints.count(-1), 0u);
}

// A query runs the tags and zones only: no trigger's matcher stores its key.
TEST_F(CastleScriptTest, QueriesReachNoTrigger)
{
    new_game();
    enter19_again();
    // Every ".tag" key is erased first, so any trigger that stores its key during the queries puts
    // it back and shows up.
    for (auto it = m_profile.m_tags.begin(); it != m_profile.m_tags.end();)
        it = it->first.find(".tag") != std::string::npos ? m_profile.m_tags.erase(it) : std::next(it);
    point("bat");
    QDGetGlintZones glint;
    quest().process(20, &glint);
    QDGetAllZones all;
    quest().process(21, &all);
    // Fourteen zones means the query covered both views of location 21.
    EXPECT_EQ(all.zones.size(), 14u) << "both views' zones";
    connected(19, 21);
    for (const auto& [key, value] : m_profile.m_tags)
        EXPECT_EQ(key.find(".tag"), std::string::npos) << key << " " << value;
}

// Game data without the castle's things, talks, tokens or rooms, as the
// other programs' data is: the script plays on and throws nothing.
class CastleOverOtherDataTest : public CastleFixture {
protected:
    // without_area builds the fixture over game data that lacks the castle.
    CastleOverOtherDataTest() : CastleFixture(without_area) {}
};

TEST_F(CastleOverOtherDataTest, NothingThrowsAndNothingIsGiven)
{
    play([&] {
        EXPECT_NO_THROW({
            new_game();
            for (const char* prize : {"goldset", "pulley"})
                prize_event(15, prize);
            for (const char* prize : {"pendant", "lockkey"})
                prize_event(19, prize);
            for (const char* prize : {"goldset1", "goldset2"})
                prize_event(20, prize);
            quest().on_mission_complete(15, 5);
            m_profile.m_visited[21] = 1;
            enter19();
            for (const auto& [zone, default_state] : location19_zones())
                point(zone);
            click("bat");
            click("bat");
            click("pass21");
            quest().on_mission_complete(1900, 5);
            click("cupboard");
            click("butterflynet");
            set("quest.19.zoom1_active", 1);
            click("plate");
            click("goldset1");
            completion();
            leave();
            m_profile.m_visited[24] = 1;
            enter20(true);
            for (const auto& [zone, default_state] : location20_zones())
                set("quest.20." + zone + ".state", 2);
            for (const auto& [zone, default_state] : location20_zones()) {
                point(zone);
                click(zone);
            }
            set("quest.queen_task3", 1);
            click("portrait");
            quest().on_mission_complete(2000, 5);
            quest().on_mission_complete(2001, 5);
            quest().on_mission_complete(2001, 4);
            leave();
        });
        // After the whole walk only the gold set's pieces are in the knapsack, no token was given,
        // and two scissor cuts were counted.
        EXPECT_EQ(knapsack(), Strings{"goldset:9"}) << "only the set's pieces, which every data has";
        EXPECT_EQ(m_profile.m_tokens.size(), 0u);
        EXPECT_EQ(tag("quest.use_scissors_count"), 2) << "one cut in each room";
    });
}


// Asked on every pointer move: through the blocks and the global block, the
// query builds nothing on the heap.
TEST_F(CastleScriptTest, ThePointersQueryAllocatesNothing)
{
    // The count is taken over the pointer query inside location 20 and then inside location 21,
    // and each must be 0.
    new_game();
    enter20();
    EXPECT_EQ(allocations_pointing_at("illusion"), 0);
    enter21();
    EXPECT_EQ(allocations_pointing_at("chest"), 0);
}

} // namespace
} // namespace testing
} // namespace vek
