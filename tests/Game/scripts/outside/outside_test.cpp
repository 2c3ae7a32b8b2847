// The outside script's frame, its global part and the block
// "outside_global": the keys a new game stores, the room links, the wood
// prizes, the map's talks, and a run over game data that lacks the
// outside.
#include "outsidefixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace vek {
namespace testing {
namespace {

using Strings = std::vector<std::string>;

class OutsideScriptTest : public OutsideFixture {};

// The names are the saved profiles' format: every key a new game stores,
// with its default.
TEST_F(OutsideScriptTest, ANewGameStoresEveryKeyWithItsDefault)
{
    new_game();
    std::map<std::string, int> expected = engine_tag_defaults();
    for (const char* global : {"way8to_shaman", "way1to10", "way2to5", "way2to7", "way5to6",
                               "open_spirit_stones_count", "dispel_spirit_stones_count", "cave_mini_back_f",
                               "caves_back_f", "stone_4_f", "spirit_1_f", "stone_2_f", "head_5_f", "tag0", "tag1",
                               "tag2", "tag3", "tag4", "tag5", "tag6"})
        expected[std::string("quest.") + global] = 0;
    for (const char* local : {"monster", "zoom1_aviable", "zoom1_active"})
        expected[std::string("quest.1.") + local] = 0;
    const std::pair<const char*, int> zones[] = {{"zoom1_zone", 1}, {"troll", 2},       {"stick1", 2},
                                                 {"stick2", 2},     {"pass10", 1},      {"snowheap", 2},
                                                 {"zoom1_close", 2}, {"breakfast", 2}, {"photo", 2}};
    for (const auto& [zone, state] : zones)
        expected[std::string("quest.1.") + zone + ".state"] = state;
    for (int n = 0; n <= 15; ++n)
        expected["quest.1.tag" + std::to_string(n)] = 0;
    for (const char* local : {"demon", "morok"})
        expected[std::string("quest.2.") + local] = 0;
    const std::pair<const char*, int> zones2[] = {{"doorkey", 1}, {"stone", 2},  {"troll", 1},  {"stick1", 2},
                                                  {"stick2", 2},  {"stick3", 2}, {"stick4", 2}, {"stick5", 2},
                                                  {"stick6", 2},  {"morok_zone", 2}};
    for (const auto& [zone, state] : zones2)
        expected[std::string("quest.2.") + zone + ".state"] = state;
    for (int n = 0; n <= 17; ++n)
        expected["quest.2.tag" + std::to_string(n)] = 0;
    for (const char* local : {"morok", "ball", "pylon1_f", "pylon2_f", "pylon3_f", "pylon4_f"})
        expected[std::string("quest.3.") + local] = 0;
    const std::pair<const char*, int> zones3[] = {
        {"altar", 2},  {"pylon1", 1}, {"pylon2", 1}, {"pylon3", 1}, {"pylon4", 1},     {"sunglassball", 1},
        {"stick1", 2}, {"stick2", 2}, {"stick5", 2}, {"stick6", 1}, {"morok_zone", 2}, {"king", 1}};
    for (const auto& [zone, state] : zones3)
        expected[std::string("quest.3.") + zone + ".state"] = state;
    for (int n = 0; n <= 35; ++n)
        expected["quest.3.tag" + std::to_string(n)] = 0;
    for (const char* local : {"demon", "man"})
        expected[std::string("quest.4.") + local] = 0;
    const std::pair<const char*, int> zones4[] = {{"grapnel", 1},    {"stone", 2},      {"troll", 1},
                                                  {"man_frozed", 2}, {"man_opened", 1}, {"stick1", 2},
                                                  {"stick2", 2},     {"stick3", 2},     {"stick4", 2}};
    for (const auto& [zone, state] : zones4)
        expected[std::string("quest.4.") + zone + ".state"] = state;
    for (int n = 0; n <= 12; ++n)
        expected["quest.4.tag" + std::to_string(n)] = 0;
    for (const char* local :
         {"fire", "idol_pos", "branches_t", "pot", "potion", "ingredients_count", "stonepile1", "stonepile2"})
        expected[std::string("quest.5.") + local] = 0;
    const std::pair<const char*, int> zones5[] = {{"fire1", 2},       {"fire2", 1},         {"branches", 1},
                                                  {"idol", 1},        {"pot2", 1},          {"pot3", 1},
                                                  {"deercranium", 1}, {"crystal", 1},       {"pass6", 1},
                                                  {"stone_pile1_big", 2}, {"stonepile2_big", 1}};
    for (const auto& [zone, state] : zones5)
        expected[std::string("quest.5.") + zone + ".state"] = state;
    for (int n = 0; n <= 21; ++n)
        expected["quest.5.tag" + std::to_string(n)] = 0;
    expected["quest.7.ice_t"] = 0;
    const std::pair<const char*, int> zones7[] = {{"gate", 2}, {"sign", 2}, {"ice", 2}, {"pass2", 1}};
    for (const auto& [zone, state] : zones7)
        expected[std::string("quest.7.") + zone + ".state"] = state;
    for (int n = 0; n <= 5; ++n)
        expected["quest.7.tag" + std::to_string(n)] = 0;
    for (int n = 0; n <= 6; ++n)
        expected["quest.outside_global.tag" + std::to_string(n)] = 0;

    EXPECT_EQ(m_profile.m_tags, expected);
    // Queries made on the way write no visited flags.
    EXPECT_EQ(m_profile.m_visited, (std::map<int, std::uint8_t>{{8, 1}}));
}

TEST_F(OutsideScriptTest, EachLinkJoinsItsRoomsOnlyWhileItsTagIsAboveZero)
{
    struct Case {
        const char* tag;
        int a;
        int b;
    };
    const Case cases[] = {
        {"quest.way8to_shaman", 8, 90}, {"quest.way1to10", 1, 10}, {"quest.way2to5", 2, 5},
        {"quest.way2to7", 2, 7},        {"quest.way5to6", 5, 6},
    };
    quest().reset();
    auto connected = [&](int a, int b) {
        QDRoomsConnected query(a, b);
        quest().process(22, &query);
        return query.connected;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        EXPECT_FALSE(connected(c.a, c.b));
        EXPECT_FALSE(connected(c.b, c.a));
        set_tag(c.tag, 1);
        EXPECT_TRUE(connected(c.a, c.b));
        EXPECT_TRUE(connected(c.b, c.a));
    }
    EXPECT_TRUE(connected(1, 2)) << "a pair without a link tag stays open";
}

// The wood of each prize arrives whatever the trigger's done tag says.
TEST_F(OutsideScriptTest, EveryWoodPrizeGivesWoodEvenWhenItsTagIsDone)
{
    struct Case {
        int mission;
        const char* done_tag;
        int done;
        Strings talks;
    };
    const Case cases[] = {
        {2, "quest.tag0", 0, {"loc2_take_first_wood"}},
        {2, "quest.tag0", 1, {"loc2_take_first_wood"}},
        {3, "quest.tag1", 0, {}},
        {3, "quest.tag1", 1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.mission) + " done " + std::to_string(c.done));
        new_game();
        said();
        heard();
        set_tag(c.done_tag, c.done);
        quest().fire_event(Quest::mission_event(c.mission, "wood"));
        EXPECT_EQ(count_of("wood"), 1);
        EXPECT_EQ(heard(), Strings{"take_thing"});
        EXPECT_EQ(said(), c.talks);
        EXPECT_EQ(tag(c.done_tag), 1);
        quest().take_thing(StrCache("wood"));
    }
}

// The prize of the game itself fires the event the trigger waits for.
TEST_F(OutsideScriptTest, TheFirstWoodComesWithMissionTwosPrize)
{
    new_game();
    quest().collect_prize(2, 0);
    EXPECT_EQ(count_of("wood"), 1);
    EXPECT_EQ(said(), Strings{"loc2_take_first_wood"});
}

TEST_F(OutsideScriptTest, MapTalksComeOnceEachWhenTheirConditionHoldsInOrder)
{
    struct Case {
        const char* name;
        std::function<void()> before;
        Strings talks;
        Strings again;
    };
    const auto greeted = [this] { set_tag("quest.outside_global.tag0", 1); };
    const Case cases[] = {
        {"first entry", [] {}, {"loc8_enter"}, {}},
        {"first entry with the map", [this] { give("map"); }, {"loc8_enter", "map2"}, {}},
        {"way to the shaman",
         [&] {
             greeted();
             set_tag("quest.way8to_shaman", 1);
         },
         {"map3"},
         {}},
        {"way to the shaman past 1",
         [&] {
             greeted();
             set_tag("quest.way8to_shaman", 2);
         },
         {},
         {}},
        {"location 4 visited with the map",
         [&] {
             greeted();
             give("map");
             quest().mark_location_visited(4);
         },
         {"map2", "map4"},
         {}},
        {"way to the store",
         [&] {
             greeted();
             set_tag("quest.way8to_store", 1);
         },
         {"map5"},
         {}},
        {"way from 2 to 5",
         [&] {
             greeted();
             set_tag("quest.way2to5", 1);
         },
         {"map6"},
         {}},
    };
    play([&] {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            new_game();
            said();
            c.before();
            quest().on_map_enter();
            EXPECT_EQ(said(), c.talks);
            quest().on_map_enter();
            EXPECT_EQ(said(), c.again);
        }
    });
}

TEST_F(OutsideScriptTest, TheGreetingGivesItsTaskAndTheFourthTalkTakesTheMap)
{
    play([&] {
        new_game();
        give("map");
        const std::int64_t start = now();
        quest().on_map_enter();
        EXPECT_GE(now() - start, 1000) << "two talks after their pauses";
        EXPECT_TRUE(has_task("goto_castle"));
        EXPECT_EQ(count_of("map"), 1);

        // A condition that fails stays pending and is tried again.
        quest().on_map_enter();
        EXPECT_EQ(said(), (Strings{"loc8_enter", "map2"}));
        quest().mark_location_visited(4);
        quest().on_map_enter();
        EXPECT_EQ(said(), Strings{"map4"});
        EXPECT_EQ(count_of("map"), 0);
    });
}

TEST_F(OutsideScriptTest, AClickOnTheMapThingIsAnsweredEveryTimeAndDoesNotHoldIt)
{
    new_game();
    give("map");
    said();
    for (int i = 0; i < 2; ++i) {
        quest().on_thing_click(StrCache("map"), 0, true);
        EXPECT_EQ(said(), Strings{"common_click_map"});
        EXPECT_TRUE(quest().context().held_thing.empty());
    }
    EXPECT_EQ(tag("quest.outside_global.tag6"), 1);
}

// The completion counts the steps of the locations and the prizes, and the
// six map talks, done or not; never the remarks.
TEST_F(OutsideScriptTest, TheCompletionCountsTheStepsNotTheRemarks)
{
    new_game();
    QDGetCompletion fresh;
    quest().process(17, &fresh);
    // Location 1: both sticks, the snow heap, the tambourine, the
    // breakfast and the photo; location 2: the key, six sticks, the way to
    // the shaman, the staff, the sup and the tambourine; location 3: the
    // sun ball, three sticks, the pylons' waking, the king, the staff and
    // the dark ball; the four wood prizes; location 4: the grapnel, four
    // sticks, the body, the sup and the tambourine; location 5: both
    // piles, the crystal, the head, the wood, the matches, the pot, both
    // ingredients and the bottle; the three prizes of rooms 6 and 7;
    // location 7: the pick; the six map talks.
    EXPECT_EQ(fresh.total, 57);
    EXPECT_EQ(fresh.done, 0);
    set_tag("quest.outside_global.tag0", 1);
    set_tag("quest.outside_global.tag6", 1);
    set_tag("quest.1.tag5", 1);
    QDGetCompletion later;
    quest().process(17, &later);
    EXPECT_EQ(later.total, 57);
    EXPECT_EQ(later.done, 1);
}

// With every done tag of one block set, the done count shows which of its
// steps count.
TEST_F(OutsideScriptTest, EachBlockCountsItsStepsAndNotItsRemarks)
{
    struct Case {
        const char* prefix;
        int first;
        int last;
        int counted;
    };
    const Case cases[] = {
        {"quest.4.tag", 0, 12, 8},
        {"quest.5.tag", 0, 21, 10},
        {"quest.tag", 4, 6, 3},
        {"quest.7.tag", 0, 5, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.prefix);
        new_game();
        for (int n = c.first; n <= c.last; ++n)
            set_tag(c.prefix + std::to_string(n), 1);
        QDGetCompletion done;
        quest().process(17, &done);
        EXPECT_EQ(done.done, c.counted);
    }
}

// The prizes of the games of rooms 6 and 7 come wherever the player is,
// again on a repeated event; their done tags only count.
TEST_F(OutsideScriptTest, ThePrizesOfRoomsSixAndSevenComeFromAnyLocation)
{
    struct Case {
        const char* name;
        std::function<void()> event;
        Strings talks;
        const char* thing;
        const char* done_tag;
    };
    const Case cases[] = {
        {"crystal flower", [&] { quest().fire_event(Quest::mission_event(6, "crystalflower")); },
         {"loc6_take_crystalflower"}, "crystalflower", "quest.tag4"},
        {"game 6 won", [&] { quest().on_mission_complete(6, 5); }, {"loc6_enter"}, nullptr, "quest.tag5"},
        {"pick", [&] { quest().fire_event(Quest::mission_event(7, "pick")); }, {"loc7_take_pick"}, "pick",
         "quest.tag6"},
    };
    play([&] {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        new_game();
        set_tag("quest.global_snow", 1);
        enter_location7();
        said();
        for (int time = 0; time < 2; ++time) {
            c.event();
            EXPECT_EQ(said(), c.talks) << time;
            if (c.thing) {
                EXPECT_TRUE(quest().has_thing(StrCache(c.thing)));
            }
            EXPECT_EQ(tag(c.done_tag), 1);
        }
        EXPECT_EQ(tag("quest.global_snow"), c.thing ? 1 : 0);
        quest().on_location_leave();
    }
    });
}

TEST_F(OutsideScriptTest, ALostGameSixChangesNothing)
{
    new_game();
    set_tag("quest.global_snow", 1);
    said();
    quest().on_mission_complete(6, 4);
    EXPECT_EQ(said(), Strings{});
    EXPECT_EQ(tag("quest.global_snow"), 1);
    EXPECT_EQ(tag("quest.tag5"), 0);
}

// The pick raises the hammer to its first level, without a flight, before
// the talk.
TEST_F(OutsideScriptTest, ThePickRaisesTheHammerBeforeItsTalk)
{
    new_game();
    m_profile.m_powerups[0] = {0, 0.0f};
    said();
    std::vector<std::string> order;
    quest().m_powerup_given.connect(
        [&](Powerup powerup, int level, SharedPtr<Sprite> source) {
            order.push_back("powerup " + std::to_string(int(powerup)) + " " + std::to_string(level) +
                            (source ? " flown" : ""));
        },
        this);
    quest().m_talk_starting.connect([&] { order.push_back("talk"); }, this);
    heard();
    quest().fire_event(Quest::mission_event(7, "pick"));
    quest().m_powerup_given.disconnect(this);
    quest().m_talk_starting.disconnect(this);
    EXPECT_EQ(order, (Strings{"powerup 0 1", "talk"}));
    EXPECT_EQ(m_profile.m_powerups[0].level, 1);
    EXPECT_EQ(heard(), Strings{"take_thing"});
    EXPECT_EQ(count_of("pick"), 1);
}

// Over game data without the outside's rooms, things and talks the script
// answers no and skips its actions: the game goes on.
class OutsideOverForeignDataTest : public OutsideFixture {
protected:
    OutsideOverForeignDataTest() : OutsideFixture(false) {}
};

TEST_F(OutsideOverForeignDataTest, TheScriptRunsWithoutTheOutsidesData)
{
    play([&] {
        std::size_t four_after_map = 0;
        const auto steps = [&] {
            new_game();
            quest().on_map_enter();
            four_after_map = m_profile.m_visited.count(4);
            // The fixture's room 2 has a wood prize: no wood thing to give.
            quest().collect_prize(2, 0);
            quest().fire_event(Quest::mission_event(3, "wood"));
            quest().completion_percent();
            std::multimap<int, std::string> hints;
            quest().collect_all_hints(hints);
            quest().on_thing_click(StrCache("key"), 0, true);
        };
        EXPECT_NO_THROW(steps());
        EXPECT_TRUE(has_task("goto_castle"));
        EXPECT_EQ(count_of("wood"), 0);
        EXPECT_EQ(four_after_map, 0u) << "the map's talks read without storing";
    });
}

// Locations 2 and 3 over data without their things: the pickups give
// nothing, the pylons and the morok answer no, and nothing throws.
TEST_F(OutsideOverForeignDataTest, LocationsTwoAndThreeRunWithoutTheOutsidesData)
{
    play([&] {
        new_game();
        EXPECT_NO_THROW(enter_location2());
        for (const char* zone : {"doorkey", "stick1", "morok_zone", "stone"})
            EXPECT_NO_THROW(click(zone)) << zone;
        EXPECT_EQ(tag("quest.way8to_shaman"), 1) << "the errand needs no staff in the data";
        quest().on_location_leave();
        set_tag("quest.3.pylon1_f", 2);
        set_tag("quest.3.pylon1.state", 2);
        EXPECT_NO_THROW(enter_location3());
        EXPECT_EQ(zone_state(3, "pylon2"), 1) << "no crystal wakes the pylons";
        for (const char* zone : {"pylon1", "stick1", "altar", "morok_zone"})
            EXPECT_NO_THROW(click(zone)) << zone;
        EXPECT_EQ(tag("quest.3.pylon1_f"), 0);
        EXPECT_TRUE(quest().context().held_thing.empty());
        EXPECT_NO_THROW(quest().fire_event(Quest::mission_event(4, "wood1")));
        std::multimap<int, std::string> hints;
        EXPECT_NO_THROW(quest().collect_hints(hints));
        EXPECT_NO_THROW(quest().is_location_usable(3, -1, true));
        EXPECT_TRUE(m_profile.m_things.empty());
    });
}

// Locations 4, 5 and 7 and the prizes of rooms 6 and 7 over data with the
// rooms but without their things, talks and token: nothing is given and
// nothing throws.
TEST_F(OutsideOverForeignDataTest, LocationsFourFiveAndSevenRunWithoutTheOutsidesData)
{
    Skin::instance()->add_text(SkinPath("map"), "mountain <room> : room_base { id 4 }\n"
                                                "gate <room> : room_base { id 7 }\n");
    play([&] {
        new_game();
        set_tag("quest.4.grapnel.state", 2);
        EXPECT_NO_THROW(build_location4());
        for (const char* zone : {"grapnel", "stick1", "man_frozed", "stone"})
            EXPECT_NO_THROW(click(zone)) << zone;
        EXPECT_NO_THROW(quest().on_mission_complete(400, 5));
        quest().on_location_leave();

        set_tag("quest.5.pass6.state", 2);
        set_tag("quest.5.stonepile2_big.state", 2);
        set_tag("quest.5.pot3.state", 2);
        EXPECT_NO_THROW(build_location5());
        EXPECT_EQ(zone_state(5, "pass6"), 1) << "no way to room 6";
        for (const char* zone : {"pass6", "stone_pile1_big", "stonepile2_big", "fire1", "branches"})
            EXPECT_NO_THROW(click(zone)) << zone;
        EXPECT_NO_THROW(quest().on_mission_complete(500, 5));
        EXPECT_NO_THROW(quest().on_mission_complete(501, 5));
        quest().on_location_leave();

        set_tag("quest.7.pass2.state", 2);
        EXPECT_NO_THROW(build_location7());
        EXPECT_EQ(zone_state(7, "pass2"), 1);
        for (const char* zone : {"pass2", "sign", "ice", "gate"})
            EXPECT_NO_THROW(click(zone)) << zone;
        EXPECT_NO_THROW(quest().fire_event(Quest::mission_event(6, "crystalflower")));
        EXPECT_NO_THROW(quest().fire_event(Quest::mission_event(7, "pick")));
        std::multimap<int, std::string> hints;
        EXPECT_NO_THROW(quest().collect_hints(hints));
        EXPECT_NO_THROW(quest().is_location_usable(7, -1, true));
        EXPECT_TRUE(m_profile.m_things.empty());
        EXPECT_TRUE(m_profile.m_tokens.empty());
    });
}

// Location 1 whose catacombs the data lacks: the passage is a plain move
// and does not open.
TEST_F(OutsideOverForeignDataTest, LocationOneWithoutItsCatacombsNeverOpensThePassage)
{
    Skin::instance()->add_text(SkinPath("map"), "pass <room> : room_base { id 1 }\nl5 <link> \"(8, 1)\"\n");
    GameData::destroy();
    GameData::create();
    prepare_quest();
    install();
    new_game();
    set_tag("quest.1.pass10.state", 2);
    EXPECT_NO_THROW(build_location1());
    EXPECT_EQ(zone_state("pass10"), 1);
    set_tag("quest.1.pass10.state", 2);
    // A state changed without an event reaches the sprite on the next
    // build only; the pointer finds the zone by its state.
    point("pass10");
    EXPECT_EQ(quest().context().cursor, StrCache("move"));
    EXPECT_NO_THROW(click("stick1"));
    EXPECT_EQ(count_of("wood"), 0);
    std::multimap<int, std::string> hints;
    EXPECT_NO_THROW(quest().collect_hints(hints));
    EXPECT_NO_THROW(quest().is_location_usable(1, -1, true));
}

} // namespace
} // namespace testing
} // namespace vek
