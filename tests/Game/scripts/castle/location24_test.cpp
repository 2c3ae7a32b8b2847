// Location 24 as the player meets it: the chain scraps mended into a chain
// in mission 2400, the pulley, the chain, the handles and the three stones,
// and the drum that opens the iron door of location 21 once the key is set
// there; the drum's answers per missing part, the uses before their time,
// the cursors and the hints.
#include "castlefixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace vek {
namespace testing {
namespace {

using Strings = std::vector<std::string>;

class Location24Test : public CastleFixture {
protected:
    // Clicks the scraps chain1 to chainN in order; for example, 11 picks all eleven and sets tags
    // 0 to 10.
    void pick_scraps(int count)
    {
        for (int n = 1; n <= count; ++n)
            click("chain" + std::to_string(n));
    }

    // The knapsack click on one thing while the other is held.
    void combine(const char* held, const char* clicked)
    {
        // Selects the held thing, then clicks the other one in the knapsack, with the third
        // argument true.
        quest().select_thing(StrCache(held));
        quest().on_thing_click(StrCache(clicked), 0, true);
    }

    // Handles, chain and the three stones in place.
    void lift_ready()
    {
        // Sets each of the five flags to 1 directly, skipping the uses that would set them.
        for (const char* part : {"handles", "chain", "stone1", "stone2", "stone3"})
            set(std::string("quest.24.") + part, 1);
    }
};

TEST_F(Location24Test, TheLiftOpensTheDoorThatTheKeyReadiedInLocation21)
{
    play([&] {
        new_game();
        // Location 21: the sticks, the blackface beaten, the key set.
        give("patternedkey");
        enter21();
        click("sticks");
        quest().on_mission_complete(2100, 5);
        use("patternedkey", "key_place");
        EXPECT_EQ(tag("quest.loc21_key_set"), 1);
        leave();

        enter24();
        take_said();
        take_sounds();
        // Eleven scraps give "chains" a count of 11, and the chain4 zone drops to 0 once it is
        // taken.
        pick_scraps(11);
        EXPECT_EQ(count_of("chains"), 11);
        EXPECT_EQ(state24("chain4"), 0);
        for (int n = 0; n <= 10; ++n)
            EXPECT_EQ(tag("quest.24.tag" + std::to_string(n)), 1) << n;

        // The scraps mended: lost once, then won.
        give("nippers");
        // The knapsack combination starts mission 2400 in either order (nippers on chains, or
        // chains on nippers), and tag27 waits for the win.
        combine("nippers", "chains");
        EXPECT_EQ(missions, std::vector<int>{2400});
        EXPECT_EQ(tag("quest.24.tag27"), 0);
        quest().on_mission_complete(2400, 4);
        EXPECT_EQ(count_of("chains"), 11) << "a lost mission changes nothing";
        combine("chains", "nippers");
        EXPECT_EQ(missions, (std::vector<int>{2400, 2400}));
        take_sounds();
        // The win says one line, plays "take_thing", turns the 11 scraps and the nippers into one
        // chain and leaves nothing held.
        quest().on_mission_complete(2400, 5);
        EXPECT_EQ(take_said(), Strings{"loc24_chainsnippers"});
        EXPECT_EQ(take_sounds(), Strings{"take_thing"});
        EXPECT_EQ(count_of("chains"), 0);
        EXPECT_EQ(count_of("nippers"), 0);
        EXPECT_EQ(count_of("chain"), 1);
        EXPECT_TRUE(quest().context().held_thing.empty());
        EXPECT_EQ(tag("quest.24.tag27"), 1);

        // The pulley, then the chain over it.
        give("pulley");
        m_profile.add_task(StrCache("pulley"));
        // The pulley is used up, sets quest.24.pulley and its scene variable, retires
        // pulley_place, opens pulley_set and replaces the pulley task with open_stell_door.
        use("pulley", "pulley_place");
        EXPECT_EQ(take_sounds(), Strings{"insert_object"});
        EXPECT_EQ(count_of("pulley"), 0);
        EXPECT_EQ(tag("quest.24.pulley"), 1);
        EXPECT_EQ(scene_var("pulley"), 1);
        EXPECT_EQ(state24("pulley_place"), 1);
        EXPECT_EQ(state24("pulley_set"), 2);
        EXPECT_EQ(tasks(), Strings{"open_stell_door"});
        // The chain goes over the set pulley: it is used up, sets quest.24.chain and retires both
        // elevator and pulley_set.
        use("chain", "pulley_set");
        EXPECT_EQ(count_of("chain"), 0);
        EXPECT_EQ(tag("quest.24.chain"), 1);
        EXPECT_EQ(state24("elevator"), 1);
        EXPECT_EQ(state24("pulley_set"), 1);

        // The sticks as the handles, then the stones one by one.
        use("sticks", "drum");
        EXPECT_EQ(count_of("sticks"), 0);
        EXPECT_EQ(tag("quest.24.handles"), 1);
        EXPECT_EQ(state24("handles_set"), 2);
        take_said();
        // Each bigstone fills the next free stone flag in order, 1, 2 and 3; the talk is drained
        // before the loop, so only one line, "loc24_basket_full", is heard after the third stone.
        for (const char* stone : {"stone1", "stone2", "stone3"}) {
            give("bigstone");
            use("bigstone", "basket");
            EXPECT_EQ(tag(std::string("quest.24.") + stone), 1) << stone;
            EXPECT_EQ(count_of("bigstone"), 0) << stone;
        }
        EXPECT_EQ(take_said(), Strings{"loc24_basket_full"});
        EXPECT_EQ(state24("basket"), 1);

        take_sounds();
        // With every part in and the key set in 21, one click says "loc24_door_open" with no
        // sound, sets both open flags and door_21_f, retires the drum and handles_set, and clears
        // the tasks.
        click("handles_set");
        EXPECT_EQ(take_said(), Strings{"loc24_door_open"});
        EXPECT_EQ(take_sounds(), Strings{});
        EXPECT_EQ(tag("quest.24.open"), 1);
        EXPECT_EQ(tag("quest.loc21_door_open"), 1);
        EXPECT_EQ(map_var("door_21_f"), 1);
        EXPECT_EQ(state24("drum"), 1);
        EXPECT_EQ(state24("handles_set"), 1);
        EXPECT_EQ(tasks(), Strings{});
        EXPECT_EQ(tag("quest.24.tag13"), 1) << "the drum's comment took the same click";
        EXPECT_FALSE(quest().is_location_usable(24, -1, false)) << "the room's work is done";
        leave();

        // Back in location 21 the way to 22 is open.
        enter21();
        // The next entry to 21 opens the way to 22, as the location 21 tests show for a set door
        // flag.
        EXPECT_EQ(tag("quest.way21to22"), 1);
        EXPECT_EQ(state21("pass22"), 2);
        EXPECT_TRUE(connected(21, 22));
    });
}

// The first missing part in order, then the key of location 21.
TEST_F(Location24Test, TheDrumAnswersByTheFirstMissingPartAndTheKey)
{
    // Each row sets handles, chain, stone3 and the key flag, and gives the talk, sounds, tasks and
    // open flag expected.
    struct Case {
        int handles;
        int chain;
        int stone3;
        int key_set;
        Strings talks;
        Strings sounds;
        Strings tasks;
        int open;
    };
    // The parts are checked in order (handles, then chain, then stones, then the key), so the row
    // with no handles but a chain and stones still answers "no_handles".
    const Case cases[] = {
        {0, 0, 0, 1, {"loc24_click_drum_no_handles"}, {}, {"handles"}, 0},
        {1, 0, 0, 1, {"loc24_click_drum_no_chain"}, {}, {"chain"}, 0},
        {1, 1, 0, 1, {"loc24_click_drum_no_stones"}, {"elevation_fail"}, {"basket"}, 0},
        {0, 1, 1, 1, {"loc24_click_drum_no_handles"}, {}, {"handles"}, 0},
        {1, 1, 1, 0, {"loc24_open_no_key_set"}, {"elevation_fail"}, {"patterned_key"}, 0},
        {1, 1, 1, 1, {"loc24_door_open"}, {}, {}, 1},
    };
    play([&] {
        for (const Case& c : cases) {
            // Both the drum and handles_set give the same answers for each row.
            for (const char* zone : {"drum", "handles_set"}) {
                SCOPED_TRACE(std::string(zone) + " with handles " + std::to_string(c.handles) + ", chain " +
                             std::to_string(c.chain) + ", stone3 " + std::to_string(c.stone3) + ", key " +
                             std::to_string(c.key_set));
                new_game();
                set("quest.24.handles", c.handles);
                set("quest.24.chain", c.chain);
                set("quest.24.stone3", c.stone3);
                set("quest.loc21_key_set", c.key_set);
                set("quest.24.handles_set.state", 2);
                enter24();
                take_said();
                take_sounds();
                // Twice: the answer repeats, its task stays once.
                for (int n = 0; n < (c.open ? 1 : 2); ++n)
                    click(zone);
                Strings talks = c.talks;
                if (!c.open)
                    talks.insert(talks.end(), c.talks.begin(), c.talks.end());
                EXPECT_EQ(take_said(), talks);
                // The sound count doubles as well, yet each task appears only once after two
                // clicks.
                EXPECT_EQ(take_sounds().size(), c.sounds.size() * (c.open ? 1 : 2));
                EXPECT_EQ(tasks(), c.tasks);
                EXPECT_EQ(tag("quest.24.open"), c.open);
                EXPECT_EQ(tag("quest.loc21_door_open"), c.open);
                EXPECT_EQ(tag("quest.24.tag15"), c.open);
                // tag13 is set whatever the answer, while tag15 follows the open flag.
                EXPECT_EQ(tag("quest.24.tag13"), 1);
                leave();
            }
        }
    });
}

// What each thing does on each part of the lift, before and after the
// pulley is set.
TEST_F(Location24Test, EachUseOnTheLiftAnswersByThePulley)
{
    struct Case {
        const char* thing;
        const char* zone;
        int pulley;
        Strings talks;
        Strings tasks;
        // The thing stays in the knapsack.
        bool kept;
        // pulley_after and chain_after are the values of quest.24.pulley and quest.24.chain after
        // the use.
        int pulley_after;
        int chain_after;
    };
    // The pulley is set whether it is used on pulley_place or on the chain4 scrap, and the scrap
    // stays at 2. Before the pulley is set, the chain is refused everywhere with the no-pulley
    // line; the unmended chains are refused with their own line but keep the no-pulley task on
    // pulley_place.
    const Case cases[] = {
        {"pulley", "pulley_place", 0, {}, {}, false, 1, 0},
        {"pulley", "chain4", 0, {}, {}, false, 1, 0},
        {"pulley", "elevator", 0, {"loc24_use_pulley_wrong"}, {"pulley"}, true, 0, 0},
        {"pulley", "drum", 0, {"loc24_use_pulley_wrong"}, {"pulley"}, true, 0, 0},
        {"pulley", "basket", 0, {"loc24_use_pulley_wrong"}, {"pulley"}, true, 0, 0},
        {"chain", "elevator", 0, {"loc24_use_elevator_chain_no_pulley"}, {"pulley"}, true, 0, 0},
        {"chain", "drum", 0, {"loc24_use_elevator_chain_no_pulley"}, {"pulley"}, true, 0, 0},
        {"chain", "pulley_place", 0, {"loc24_use_elevator_chain_no_pulley"}, {"pulley"}, true, 0, 0},
        {"chains", "pulley_place", 0, {"loc24_use_elevator_chain_no_pulley"}, {"pulley"}, true, 0, 0},
        {"chains", "elevator", 0, {"loc24_use_elevator_chains"}, {}, true, 0, 0},
        {"chains", "drum", 1, {"loc24_use_elevator_chains"}, {}, true, 1, 0},
        {"chains", "pulley_set", 1, {"loc24_use_elevator_chains"}, {}, true, 1, 0},
        {"chain", "elevator", 1, {}, {}, false, 1, 1},
        {"chain", "drum", 1, {}, {}, false, 1, 1},
        {"chain", "pulley_set", 1, {}, {}, false, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.thing) + " on " + c.zone + " with pulley " + std::to_string(c.pulley));
        new_game();
        set("quest.24.pulley", c.pulley);
        set("quest.24.pulley_set.state", c.pulley ? 2 : 1);
        give(c.thing);
        enter24();
        take_said();
        use(c.thing, c.zone);
        EXPECT_EQ(take_said(), c.talks);
        EXPECT_EQ(tasks(), c.tasks);
        EXPECT_EQ(count_of(c.thing), c.kept ? 1 : 0);
        EXPECT_EQ(tag("quest.24.pulley"), c.pulley_after);
        EXPECT_EQ(tag("quest.24.chain"), c.chain_after);
        EXPECT_EQ(state24("chain4"), 2) << "the scrap stays where it lies";
        leave();
    }
}

TEST_F(Location24Test, TheCommentsAnswerEveryTime)
{
    struct Case {
        const char* zone;
        Strings talks;
        Strings sounds;
        const char* task;
    };
    const Case cases[] = {
        {"pulley_place", {"loc24_click_pulley_place"}, {}, "pulley"},
        {"basket", {"loc24_click_basket"}, {}, "basket"},
        {"elevator", {"loc24_click_elevator"}, {"wood_creak"}, "chain"},
        {"pulley_set", {"loc24_click_elevator"}, {"wood_creak"}, "chain"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.zone);
        new_game();
        set("quest.24.pulley_set.state", 2);
        enter24();
        take_said();
        take_sounds();
        // Each zone is clicked twice: the talk repeats, the sound count doubles, and the task is
        // listed once.
        click(c.zone);
        click(c.zone);
        Strings talks = c.talks;
        talks.insert(talks.end(), c.talks.begin(), c.talks.end());
        EXPECT_EQ(take_said(), talks);
        EXPECT_EQ(take_sounds().size(), 2 * c.sounds.size());
        EXPECT_EQ(tasks(), Strings{c.task});
        leave();
    }
}

// The mended chain comes with every win wherever it arrives; the knapsack
// click starts the mission only in the lift room.
TEST_F(Location24Test, TheScrapsAreMendedOnlyHereButWonAnywhere)
{
    new_game();
    hold("chains", 11);
    give("nippers");
    // In location 21 the combination starts no mission; in 24 it starts 2400.
    enter21();
    combine("nippers", "chains");
    EXPECT_EQ(missions, std::vector<int>{});
    leave();
    enter24();
    combine("nippers", "chains");
    EXPECT_EQ(missions, std::vector<int>{2400});
    leave();
    // The result is delivered while in 21: the loss leaves 11 chains and the nippers, and the win
    // still swaps them for one chain.
    enter21();
    quest().on_mission_complete(2400, 4);
    EXPECT_EQ(knapsack(), (Strings{"chains:11", "nippers:1"}));
    quest().on_mission_complete(2400, 5);
    EXPECT_EQ(knapsack(), Strings{"chain:1"});
    EXPECT_EQ(tag("quest.24.tag27"), 1);
    leave();
    // The mended chain is only held; quest.24.chain stays 0 until it is used on the lift.
    EXPECT_EQ(tag("quest.24.chain"), 0) << "the chain is only made, not set";
}

TEST_F(Location24Test, TheCursorsAndTheHintsFollowTheKnapsack)
{
    new_game();
    for (const char* thing : {"pulley", "sticks", "bigstone", "nippers"})
        give(thing);
    // Whole: a part of the scraps is not yet a thing to combine.
    hold("chains", 11);
    set("quest.24.tag0", 1);
    set("quest.24.chain1.state", 0);
    enter24();
    EXPECT_EQ(cursor_over("chain2", ""), "take");
    EXPECT_EQ(cursor_over("chain2", "pulley"), "action");
    EXPECT_EQ(cursor_over("elevator", ""), "action");
    // The expected hints are ten scraps, one hint each for the pulley and the sticks, three for
    // bigstone (one per empty stone) and one combination, 16 in all.
    Strings expected;
    for (int n = 2; n <= 11; ++n)
        expected.push_back("*chain" + std::to_string(n));
    for (const char* hint : {"!pulley *pulley_place", "!sticks *drum", "!bigstone *basket", "!bigstone *basket",
                             "!bigstone *basket", "!chains !nippers"})
        expected.push_back(hint);
    Strings hints = hints_at(24);
    // Both lists are sorted, so the order in which hints_at returns them does not matter.
    std::sort(hints.begin(), hints.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(hints, expected);
    const Strings zones = hintable_zones();
    EXPECT_EQ(std::count(zones.begin(), zones.end(), "elevator"), 0) << "active, yet it never glints";
    EXPECT_EQ(std::count(zones.begin(), zones.end(), "drum"), 1);
    leave();

    // The chain only once the pulley is set; the drum once all is ready.
    new_game();
    give("chain");
    enter24();
    // Holding the chain adds no hint before the pulley is set, so only the 11 scraps are hinted.
    EXPECT_EQ(hints_at(24).size(), 11u) << "the scraps only";
    leave();
    set("quest.24.pulley", 1);
    set("quest.24.pulley_set.state", 2);
    enter24();
    // Once the pulley is set, the chain adds one hint: 11 + 1 = 12.
    EXPECT_EQ(hints_at(24).size(), 12u);
    leave();
    for (int n = 0; n <= 10; ++n)
        set("quest.24.tag" + std::to_string(n), 1);
    // All scraps are taken and the knapsack is emptied, so only the drum could still be hinted.
    m_profile.m_things.clear();
    set("quest.24.chain", 1);
    set("quest.24.handles", 1);
    set("quest.24.stone3", 1);
    enter24();
    EXPECT_EQ(hints_at(24), Strings{}) << "the key is not set yet";
    set("quest.loc21_key_set", 1);
    // The drum hint appears right after the key flag is set, without a new build.
    EXPECT_EQ(hints_at(24), Strings{"*drum"});
}

// Game data without the castle's things, talks or rooms.
class Location24OverOtherDataTest : public CastleFixture {
protected:
    // Builds the fixture over without_area data.
    Location24OverOtherDataTest() : CastleFixture(without_area) {}
};

TEST_F(Location24OverOtherDataTest, NothingThrowsAndNothingIsGiven)
{
    play([&] {
        EXPECT_NO_THROW({
            new_game();
            prize_event(24, "goldset");
            prize_event(24, "dresserkey");
            enter24();
            for (const auto& [zone, default_state] : location24_zones()) {
                point(zone);
                click(zone);
            }
            quest().on_mission_complete(2400, 5);
            set("quest.24.handles", 1);
            set("quest.24.chain", 1);
            set("quest.24.stone3", 1);
            set("quest.loc21_key_set", 1);
            set("quest.24.drum.state", 2);
            click("drum");
            completion();
            leave();
        });
        // Only the goldset prize is given, yet the drum still sets loc21_door_open over this data.
        EXPECT_EQ(knapsack(), Strings{"goldset:1"}) << "only the set's piece, which every data has";
        EXPECT_EQ(tag("quest.loc21_door_open"), 1);
    });
}

} // namespace
} // namespace testing
} // namespace vek
