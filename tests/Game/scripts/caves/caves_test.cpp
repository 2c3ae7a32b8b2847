// The caves script's frame, its global part and the block "caves_global":
// the keys a new game stores, the room links, the map flags, the prizes of
// the caves' missions, the map's greeting, the rope grapnel, and a run over
// game data that lacks the caves.
#include "cavesfixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace vek {
namespace testing {
namespace {

using Strings = std::vector<std::string>;

// Drives the caves script through CavesFixture: each test starts a new game, sets profile tags
// with set, then calls the quest's handlers (fire_event, on_mission_complete, on_map_enter,
// on_thing_click) directly and checks the profile's tags and things. It also checks the talks and
// sounds drained by take_said and take_sounds. Those drains return what has been queued since the
// last drain, so tests call them once before acting to discard what new_game or enter produced.
// Looped cases rebuild the game per case under SCOPED_TRACE, so one case's tags never carry into
// the next. The two data-lacking fixtures load ScriptFixture with no talks or things and run the
// script through in_play.
class CavesScriptTest : public CavesFixture {};

// The names are the saved profiles' format: every key a new game stores,
// with its default.
TEST_F(CavesScriptTest, ANewGameStoresEveryKeyWithItsDefault)
{
    new_game();
    // Starts from the keys the engine stores on its own, then adds the script's global keys,
    // location 10's, the caves_global block's and each deeper location's.
    std::map<std::string, int> expected = engine_tag_defaults();
    for (const char* global : {"way10to11", "way10to19", "way11to13", "way8to_home", "castle_back_f", "father_16_f"})
        expected[std::string("quest.") + global] = 0;
    // Global trigger tags run from 0 to 8 inclusive, so there are nine of them.
    for (int n = 0; n <= 8; ++n)
        expected["quest.tag" + std::to_string(n)] = 0;
    for (const char* local : {"morok", "rope_thrown"})
        expected[std::string("quest.10.") + local] = 0;
    // Zone states default to the values in location10_zones, not to zero: pass11 starts at 1 and
    // broken_ladder at 2.
    for (const auto& [zone, state] : location10_zones())
        expected["quest.10." + zone + ".state"] = state;
    // Location 10 has fourteen trigger tags, tag0 to tag13.
    for (int n = 0; n <= 13; ++n)
        expected["quest.10.tag" + std::to_string(n)] = 0;
    for (int n = 0; n <= 1; ++n)
        expected["quest.caves_global.tag" + std::to_string(n)] = 0;
    // One row per deeper location: its local tags, its zones with their defaults, and its trigger
    // count. zones refers to the fixture's function-local statics, which outlive this array.
    struct Block {
        int location;
        std::vector<const char*> tags;
        const std::vector<std::pair<std::string, int>>& zones;
        int triggers;
    };
    const Block deeper[] = {
        {11, {"stone_t", "expl", "dynamite", "drip_mode"}, location11_zones(), 11},
        {12, {"stones", "stone1", "stone2", "stone3", "troll_f"}, location12_zones(), 15},
        {13, {"moth_catch_count", "fail_catch_count", "stone_cover"}, location13_zones(), 18},
        {16, {"father_dialog", "father", "stone_pos"}, location16_zones(), 17},
        {27, {"claws_t", "ice_t", "ice2_t", "chest1", "chest2", "radio"}, location27_zones(), 28},
    };
    for (const Block& block : deeper) {
        // For location 12 the keys come out as quest.12.stones, quest.12.Stone1.state and
        // quest.12.tag0 to quest.12.tag14. Zone names keep their case.
        const std::string prefix = "quest." + std::to_string(block.location) + ".";
        for (const char* local : block.tags)
            expected[prefix + local] = 0;
        for (const auto& [zone, state] : block.zones)
            expected[prefix + zone + ".state"] = state;
        // triggers is an exclusive end counted from zero: 11 for location 11 gives quest.11.tag0
        // to quest.11.tag10.
        for (int n = 0; n < block.triggers; ++n)
            expected[prefix + "tag" + std::to_string(n)] = 0;
    }

    // Exact map equality: a key the script stores but the list lacks fails just as a missing key
    // or a wrong default does.
    EXPECT_EQ(m_profile.m_tags, expected);
    // Queries made on the way write no visited flags.
    EXPECT_EQ(m_profile.m_visited, (std::map<int, std::uint8_t>{{8, 1}}));
}

// Each case checks one link tag on a fresh game: closed both ways at zero and open both ways at
// one. way8to_home opens three separate pairs, all into room 92.
TEST_F(CavesScriptTest, EachLinkJoinsItsRoomsOnlyWhileItsTagIsAboveZero)
{
    struct Case {
        const char* tag;
        int a;
        int b;
    };
    const Case cases[] = {
        {"quest.way10to11", 10, 11},  {"quest.way10to19", 10, 19},  {"quest.way11to13", 11, 13},
        {"quest.way8to_home", 8, 92}, {"quest.way8to_home", 90, 92}, {"quest.way8to_home", 91, 92},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.tag) + " " + std::to_string(c.a) + "-" + std::to_string(c.b));
        new_game();
        // Both orders are asked so a link answered in one direction only is caught.
        EXPECT_FALSE(connected(c.a, c.b));
        EXPECT_FALSE(connected(c.b, c.a));
        set(c.tag, 1);
        EXPECT_TRUE(connected(c.a, c.b));
        EXPECT_TRUE(connected(c.b, c.a));
    }
    // Runs on the last case's game, where only way8to_home is set. Pair 10-12 has no link tag and
    // is open regardless.
    EXPECT_TRUE(connected(10, 12)) << "a pair without a link tag stays open";
}

// The blockage's flag shows the way 11-13; the others their own tags.
TEST_F(CavesScriptTest, TheMapFlagsTakeTheirTagsWhenTheQuestStarts)
{
    // Pairs of profile key and map variable; only the first pair's names differ from each other.
    const std::pair<const char*, const char*> cases[] = {
        {"quest.way11to13", "blockage_11_f"},
        {"quest.castle_back_f", "castle_back_f"},
        {"quest.father_16_f", "father_16_f"},
    };
    for (const auto& [key, variable] : cases) {
        SCOPED_TRACE(key);
        new_game();
        EXPECT_EQ(map_var(variable), 0);
        set(key, 1);
        // The variable is read after on_quest_start; setting the tag alone is never asserted to
        // change it.
        quest().on_quest_start(map.get());
        EXPECT_EQ(map_var(variable), 1);
        // Every other flag stays zero, so each tag feeds exactly one variable.
        for (const auto& [other, other_variable] : cases)
            if (other != key) {
                EXPECT_EQ(map_var(other_variable), 0) << other_variable;
            }
    }
}

// Each prize brings its thing wherever the player is, done tag or not: the
// tag only counts.
TEST_F(CavesScriptTest, EveryPrizeOfTheCavesMissionsArrivesFromAnotherLocation)
{
    struct Case {
        int mission;
        const char* prize;
        const char* thing;
        const char* done_tag;
        Strings talks;
    };
    // Both mushroom prizes of missions 12 and 13 and mission 9's mushroom speak no talk but still
    // add one mushrooms. The chestkey, rope and mission 10's mushroom each have their own talk.
    const Case cases[] = {
        {9, "chestkey", "chestkey", "quest.tag0", {"loc9_take_chestkeye"}},
        {9, "mushroom", "mushrooms", "quest.tag1", {}},
        {10, "rope", "rope", "quest.tag3", {"loc10_take_rope"}},
        {10, "mushroom", "mushrooms", "quest.tag4", {"loc10_take_first_mushroom"}},
        {12, "mushroom1", "mushrooms", "quest.tag5", {}},
        {12, "mushroom2", "mushrooms", "quest.tag6", {}},
        {13, "mushroom1", "mushrooms", "quest.tag7", {}},
        {13, "mushroom2", "mushrooms", "quest.tag8", {}},
    };
    for (const Case& c : cases) {
        for (int done : {0, 1}) {
            SCOPED_TRACE(std::to_string(c.mission) + " " + c.prize + " done " + std::to_string(done));
            new_game();
            // The player stands in room 19, away from each mission's location, so the prize is
            // shown not to depend on where the player is.
            enter(19, std::vector<std::string>{"door"});
            set(c.done_tag, done);
            // Drains what new_game and enter queued, so only the prize's talks and sounds are
            // compared.
            take_said();
            take_sounds();
            // The prize's event is fired directly; no mission is finished here.
            quest().fire_event(Quest::mission_event(c.mission, c.prize));
            EXPECT_EQ(count_of(c.thing), 1);
            EXPECT_EQ(take_sounds(), Strings{"take_thing"});
            EXPECT_EQ(take_said(), c.talks);
            // The done tag ends at one whether it started at 0 or 1. The thing is given in both
            // runs, so the tag does not block a second gift.
            EXPECT_EQ(tag(c.done_tag), 1);
            EXPECT_EQ(m_profile.m_things.size(), 1u) << "one prize, one thing";
        }
    }
}

TEST_F(CavesScriptTest, EveryWinOfMissionNineIsGreetedAndNoOtherEnd)
{
    new_game();
    // Result 4 is not a win here: no talk is queued and quest.tag2 stays 0.
    finish_mission(9, 4);
    EXPECT_EQ(take_said(), Strings{});
    EXPECT_EQ(tag("quest.tag2"), 0);
    // Two wins greet twice, so loc9_enter is not once-only, while quest.tag2 just stays at one.
    finish_mission(9, 5);
    finish_mission(9, 5);
    EXPECT_EQ(take_said(), (Strings{"loc9_enter", "loc9_enter"}));
    EXPECT_EQ(tag("quest.tag2"), 1);
    // A win of mission 10 speaks nothing, so the greeting belongs to mission 9 alone.
    finish_mission(10, 5);
    EXPECT_EQ(take_said(), Strings{});
}

// Global trigger n shares its done tag with the outside's trigger n.
TEST_F(CavesScriptTest, ASharedDoneTagCountsForTheCompletion)
{
    new_game();
    const auto [total, done] = completion();
    EXPECT_EQ(done, 0);
    set("quest.tag0", 1);
    // Compared as a pair: setting quest.tag0 raises done from 0 to 1 and leaves total unchanged,
    // so the shared tag is counted once, not once per trigger.
    EXPECT_EQ(completion(), std::make_pair(total, 1));
}

TEST_F(CavesScriptTest, TheMapGreetsOnceOnTheFirstEntryWithTheWayHomeOpen)
{
    struct Case {
        int way8to_home;
        Strings talks;
    };
    // Six entries on one game: only entry 2 greets. That is the first entry with the tag at one,
    // and later entries stay silent even after the tag drops to 0 and returns to 1.
    const Case entries[] = {{0, {}}, {0, {}}, {1, {"map1"}}, {1, {}}, {0, {}}, {1, {}}};
    new_game();
    for (std::size_t i = 0; i < std::size(entries); ++i) {
        SCOPED_TRACE(i);
        set("quest.way8to_home", entries[i].way8to_home);
        quest().on_map_enter();
        EXPECT_EQ(take_said(), entries[i].talks);
    }
    // caves_global.tag0 records the greeting that stops every later one.
    EXPECT_EQ(tag("quest.caves_global.tag0"), 1);
}

TEST_F(CavesScriptTest, TheRopeAndTheGrapnelMakeTheRopeGrapnelEitherWayRound)
{
    struct Case {
        const char* held;
        const char* clicked;
        bool made;
    };
    // Cases cover both orders, nothing held, and a held battery clicked on either part, which
    // makes nothing.
    const Case cases[] = {
        {"rope", "grapnel", true},     {"grapnel", "rope", true},   {"", "grapnel", false},
        {"battery", "rope", false},    {"battery", "grapnel", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.held) + " on " + c.clicked);
        new_game();
        // All three things are held in every case, so a failure comes from the combination rule
        // and not from a missing thing.
        hold("rope", 1);
        hold("grapnel", 1);
        hold("battery", 1);
        // Reset after new_game and hold, so only the click's refreshes count: one when the rope
        // grapnel is made, none otherwise.
        map_refreshes = 0;
        take_said();
        take_sounds();
        // An empty held name stands for nothing selected and goes through unselect_thing.
        if (*c.held)
            quest().select_thing(StrCache(c.held));
        else
            quest().unselect_thing();
        quest().on_thing_click(StrCache(c.clicked), 0, true);
        EXPECT_EQ(count_of("ropegrapnel"), c.made ? 1 : 0);
        EXPECT_EQ(count_of("rope"), c.made ? 0 : 1);
        EXPECT_EQ(count_of("grapnel"), c.made ? 0 : 1);
        EXPECT_EQ(map_refreshes, c.made ? 1 : 0);
        if (c.made) {
            EXPECT_EQ(take_said(), Strings{"common_ropegrapnel"});
            EXPECT_EQ(take_sounds(), Strings{"tie_rope"});
            // After tying, the held thing is cleared, since both parts have gone into the rope
            // grapnel.
            EXPECT_TRUE(quest().context().held_thing.empty());
        }
    }
}

// No once rule: the rope and the grapnel found again tie again.
TEST_F(CavesScriptTest, EveryCombinationTiesTheRopeGrapnel)
{
    new_game();
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        // Both parts are given again each round, so the count of ropegrapnel grows from 1 to 2.
        hold("rope", 1);
        hold("grapnel", 1);
        // Hinted until first made.
        EXPECT_EQ(hints_at(-1), round == 1 ? Strings{"!rope !grapnel"} : Strings{});
        quest().select_thing(StrCache("rope"));
        quest().on_thing_click(StrCache("grapnel"), 0, true);
        EXPECT_EQ(count_of("ropegrapnel"), round);
    }
    // caves_global.tag1 is one after the first tie, matching the hint's absence in round 2.
    EXPECT_EQ(tag("quest.caves_global.tag1"), 1);
}

TEST_F(CavesScriptTest, QueriesRunNoTrigger)
{
    new_game();
    enter10();
    take_said();
    // The numbers only label the trace: 22 asks a connection, 19 points at a zone, and 20 and 21
    // collect the zones.
    for (int event : {19, 20, 21, 22}) {
        SCOPED_TRACE(event);
        if (event == 22) {
            connected(10, 11);
        } else if (event == 19) {
            point("broken_ladder");
        } else {
            std::vector<QuestZone*> zones;
            quest().collect_zones(zones);
        }
    }
    // No query may speak or set location 10's trigger 8.
    EXPECT_EQ(take_said(), Strings{});
    EXPECT_EQ(tag("quest.10.tag8"), 0);
}

// Game data without the caves' rooms, things and talks, as other programs'
// data is: the script plays on, every missing thing counting as not there.
class CavesOverOtherDataTest : public ScriptFixture {
protected:
    // Room 10 only: the passages lead to rooms the data lacks.
    CavesOverOtherDataTest() { load({}, {}, {10, 20}, "", k_caves_slot, caves_script); }
};

TEST_F(CavesOverOtherDataTest, MissingRoomsThingsAndTalksThrowNothing)
{
    in_play([&] {
        new_game();
        // Both passages are set to 2 instead of their default 1, while rooms 11 and 19 are absent
        // from this data.
        m_profile.set_tag("quest.10.pass11.state", 2);
        m_profile.set_tag("quest.10.pass19.state", 2);
        enter(10, location10_zones());
        // Every zone is pointed at and clicked, reaching handlers whose things and talks this data
        // lacks.
        for (const auto& [zone, state] : location10_zones()) {
            point(zone);
            click(zone);
        }
        // Winning mission 1000 is what sets quest.10.tag13, checked below, though no mushroom
        // thing exists to give.
        quest().on_mission_complete(1000, 5);
        quest().fire_event(Quest::mission_event(9, "chestkey"));
        quest().fire_event(Quest::mission_event(10, "rope"));
        quest().on_map_enter();
        completion();
        hints_at(-1);
        // Room 20 is in this data but outside the caves; a second win there must not throw either.
        enter(20, std::vector<std::string>{"door"});
        quest().on_mission_complete(1000, 5);
    });
    // With no things in the data, every gift is dropped and the profile holds none.
    EXPECT_TRUE(m_profile.m_things.empty());
    EXPECT_EQ(tag("quest.10.tag13"), 1) << "the win is booked though no mushroom came";
}

// Locations 11 to 13 over rooms without their things and talks: every
// zone clicked, the missions won, the mine's event and queries.
class DeeperCavesOverOtherDataTest : public ScriptFixture {
protected:
    // Only rooms 11, 12 and 13, with no talks and no things.
    DeeperCavesOverOtherDataTest() { load({}, {}, {11, 12, 13}, "", k_caves_slot, caves_script); }
};

TEST_F(DeeperCavesOverOtherDataTest, MissingThingsAndTalksThrowNothing)
{
    in_play([&] {
        new_game();
        m_profile.set_tag("quest.store_task1_t", 1);
        const std::pair<int, const std::vector<std::pair<std::string, int>>*> blocks[] = {
            {11, &location11_zones()}, {12, &location12_zones()}, {13, &location13_zones()}};
        for (const auto& [room, zones] : blocks) {
            SCOPED_TRACE(room);
            // Every zone is set to 2 before entering, whatever its default.
            for (const auto& [zone, state] : *zones)
                m_profile.set_tag("quest." + std::to_string(room) + "." + zone + ".state", 2);
            enter(room, *zones);
            for (const auto& [zone, state] : *zones)
                click(zone);
            // The mine's event and all six missions are fired in each of the three rooms, not only
            // in their own.
            quest().fire_event(StrCache("loc12_mining"));
            for (int mission : {1200, 1201, 1202, 1203, 1204, 1300})
                quest().on_mission_complete(mission, 5);
            completion();
            hints_at(room);
            // The queries' results are ignored; the test only requires that nothing throws.
            quest().is_location_usable(room, -1, false);
            leave();
        }
    });
    EXPECT_TRUE(m_profile.m_things.empty());
    // quest.13.tag4 is set by the wins even though no mushroom thing exists.
    EXPECT_EQ(tag("quest.13.tag4"), 1) << "the win is booked though no mushroom came";
}


// Asked on every pointer move: through the blocks and the global block, the
// query builds nothing on the heap.
TEST_F(CavesScriptTest, ThePointersQueryAllocatesNothing)
{
    new_game();
    enter10();
    // Pointing at morok_zone in location 10 must make zero heap allocations.
    EXPECT_EQ(allocations_pointing_at("morok_zone"), 0);
}

} // namespace
} // namespace testing
} // namespace vek
