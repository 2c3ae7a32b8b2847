// Location 22 as the player meets it: the curse on the entry and its
// lifting, the queen's game, the liana, the canal, the sun glass ball,
// the switcher and Gabriel's cage; the prizes of the hall's own game; the
// keys a new game stores, the cursors and what counts towards completion.
#include "chambersfixture.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace vek {
namespace testing {
namespace {

using Strings = std::vector<std::string>;
using Gifts = std::vector<std::pair<std::string, std::string>>;

// Location 22's tests over ChambersFixture; in_the_hall puts a test past the entry's curse with
// every recorder emptied.
class Location22Test : public ChambersFixture {
protected:
    // Curse lifted, in the hall with nothing said.
    void in_the_hall()
    {
        new_game();
        // tag1 booked with the medallion held makes the entry run no curse and no lifting, as the
        // "lifted before" row of the entries table shows.
        m_profile.set_tag("quest.22.tag1", 1);
        give("medallion");
        enter22();
        take_said();
        take_sounds();
        take_waits();
    }
};

TEST_F(Location22Test, ANewGameStoresTheHallsKeysAtTheirDefaults)
{
    // Clearing every tag before the reset leaves only what the reset stores; block_keys gathers
    // "quest.22.*" and quest.tag0 and quest.tag1.
    m_profile.m_tags.clear();
    quest().reset();
    std::map<std::string, int> expected = {
        {"quest.tag0", 0},          {"quest.tag1", 0},          {"quest.22.liana_f", 0},
        {"quest.22.wall_f", 0},     {"quest.22.banish_f", 0},   {"quest.22.light", 0},
        {"quest.22.cage_f", 0},     {"quest.22.crown", 0},      {"quest.22.talk_gabriel", 0},
        {"quest.22.cage.state", 1}, {"quest.22.switcher.state", 1}, {"quest.22.shield.state", 1},
        {"quest.22.liana.state", 2}, {"quest.22.canal.state", 2}, {"quest.22.king.state", 2},
        {"quest.22.queen.state", 1}, {"quest.22.crystal1.state", 1},
    };
    // tag0 to tag14 of the block, fifteen keys, all stored at 0; the zone states match hall_zones'
    // defaults.
    for (int n = 0; n <= 14; ++n)
        expected["quest.22.tag" + std::to_string(n)] = 0;
    EXPECT_EQ(block_keys(22, 0, 1), expected);
}

TEST_F(Location22Test, TheHallPlaysThrough)
{
    play([&] {
        new_game();
        // The done count before any step, so the final check measures the hall's gain alone.
        const auto before = completion();
        // Read as each wait begins: its value lands in each Wait's seen field.
        probe = [&] { return scene_var("banish_f"); };

        // Every entry without the medallion: the curse, and back to the map.
        for (int entry = 0; entry < 2; ++entry) {
            SCOPED_TRACE("cursed entry " + std::to_string(entry));
            take_said();
            take_sounds();
            enter22();
            EXPECT_EQ(take_said(), (Strings{"loc22_enter0", "loc22_enter"}));
            EXPECT_EQ(take_sounds(), Strings{"spell"});
            // Three waits of 1000, 300 and 2000 ms on the manual clock; banish_f is 1 only as the
            // 2000 ms wait begins and back to 0 after.
            EXPECT_EQ(take_waits(), (std::vector<Wait>{{1000, 0}, {300, 0}, {2000, 1}}));
            EXPECT_EQ(scene_var("banish_f"), 0);
            EXPECT_EQ(tag("quest.king_curse"), 1);
            EXPECT_EQ(moves, std::vector<int>{-1});
            // Cleared each round, so the second entry's check sees only its own move.
            moves.clear();
            leave();
            quest().on_map_enter();
            EXPECT_EQ(take_said(), Strings{"map7"});
        }
        // While cursed, room 22 is not joined to 26.
        EXPECT_FALSE(quest().rooms_connected(22, 26));

        // The medallion lifts it.
        give("medallion");
        enter22();
        EXPECT_EQ(take_said(), (Strings{"loc22_enter", "loc22_enter1"}));
        // The same three waits plus a fourth of 2000 ms, with banish_f 0, and no move away.
        EXPECT_EQ(take_waits(), (std::vector<Wait>{{1000, 0}, {300, 0}, {2000, 1}, {2000, 0}}));
        EXPECT_TRUE(moves.empty());
        EXPECT_FALSE(has_task("king_curse"));
        EXPECT_EQ(tag("quest.way22to26"), 1);
        EXPECT_EQ(tag("quest.kill_king_progress"), 1);
        EXPECT_TRUE(quest().rooms_connected(22, 26));
        EXPECT_EQ(state("queen"), 1);

        // The trap sprung in the chamber shows the queen on the next entry.
        leave();
        // Set between leave and enter, since the entry reads it: the queen goes from 1 to 2 with
        // no talk.
        m_profile.set_tag("quest.trap", 1);
        enter22();
        EXPECT_EQ(take_said(), Strings{});
        EXPECT_EQ(state("queen"), 2);
        EXPECT_EQ(tag("quest.queen"), 1);
        EXPECT_EQ(scene_var("queen_f"), 1);

        // The queen's game; a lost one changes nothing.
        click("queen");
        EXPECT_EQ(take_said(), Strings{"loc22_click_queen1"});
        // The queen at state 2 starts game 2201; a lost one below leaves the crown and tag5 at 0.
        EXPECT_EQ(missions, std::vector<int>{2201});
        lose(2201);
        EXPECT_EQ(tag("quest.22.crown"), 0);
        EXPECT_EQ(tag("quest.22.tag5"), 0);
        take_sounds();
        win(2201);
        EXPECT_EQ(take_said(), (Strings{"loc22_win_queen", "loc22_click_queen2"}));
        EXPECT_EQ(take_sounds(), Strings{"take_thing"});
        // The crystal flew from the scene's crystal1 sprite, whose state drops to 0.
        EXPECT_EQ(gifts, (Gifts{{"crystal1", "crystal1"}}));
        EXPECT_EQ(state("crystal1"), 0);
        EXPECT_EQ(tag("quest.22.crown"), 1);
        EXPECT_TRUE(has_task("kill_cannibals"));
        EXPECT_EQ(tag("quest.22.tag5"), 1);
        click("queen");
        EXPECT_EQ(take_said(), Strings{"loc22_click_queen2"});
        // Once crowned, a click only talks: no second game is started.
        EXPECT_EQ(missions.size(), 1u);

        // The liana's game gives a weapon from the shield.
        gifts.clear();
        give("scissors");
        click("liana");
        // Clicking without the scissors only talks; the scissors start game 2200.
        EXPECT_EQ(take_said(), Strings{"loc22_click_lians"});
        use("scissors", "liana");
        EXPECT_EQ(missions.back(), 2200);
        take_waits();
        win(2200);
        EXPECT_EQ(take_sounds(), (Strings{"scissors3", "take_thing"}));
        EXPECT_EQ(take_waits().front().ms, 3000);
        EXPECT_EQ(gifts, (Gifts{{"weapons", "shield"}}));
        EXPECT_EQ(state("liana"), 1);
        EXPECT_EQ(state("shield"), 0);
        EXPECT_EQ(scene_var("liana_f"), 1);
        EXPECT_EQ(tag("quest.use_scissors_count"), 1);
        // The first won scissors game keeps the scissors; a test below finds which win uses them
        // up.
        EXPECT_EQ(count_of("scissors"), 1);

        // A frog in the canal finds the gold needle.
        gifts.clear();
        give("frog2");
        // Added by hand so its removal can be checked.
        m_profile.add_task(StrCache("find_goldneedle"));
        use("frog2", "canal");
        EXPECT_EQ(take_sounds(), Strings{"throw_in_water"});
        EXPECT_EQ(missions.back(), 2202);
        win(2202);
        EXPECT_EQ(take_said(), Strings{"loc22_found_goldneedle"});
        // The gold needle flew from no sprite, so its name is recorded empty.
        EXPECT_EQ(gifts, (Gifts{{"goldneedle", ""}}));
        EXPECT_EQ(state("canal"), 1);
        EXPECT_FALSE(has_task("find_goldneedle"));

        // The sun glass ball on the queen lights the hall.
        give("sunglassball");
        give("scroll");
        // Added so its removal can be checked: after the ball only find_gabriel is left.
        m_profile.add_task(StrCache("scroll"));
        take_waits();
        use("sunglassball", "queen");
        EXPECT_EQ(take_said(), (Strings{"loc22_use_sunglassball1", "loc22_use_sunglassball2"}));
        EXPECT_EQ(take_waits().size(), 1u);
        EXPECT_EQ(state("king"), 1);
        EXPECT_EQ(state("queen"), 1);
        EXPECT_EQ(state("switcher"), 2);
        EXPECT_EQ(scene_var("light"), 1);
        EXPECT_EQ(count_of("sunglassball"), 0);
        EXPECT_EQ(count_of("scroll"), 0);
        EXPECT_EQ(tasks(), Strings{"find_gabriel"});
        EXPECT_EQ(tag("quest.kill_king_progress"), 3);

        // The switcher opens the wall to the cage.
        take_sounds();
        // The light set the switcher to 2; clicking it waits 3000 ms, returns it to 1 and opens
        // the cage to 2.
        click("switcher");
        EXPECT_EQ(take_sounds(), Strings{"insert_object"});
        EXPECT_EQ(take_waits(), (std::vector<Wait>{{3000, 0}}));
        EXPECT_EQ(state("switcher"), 1);
        EXPECT_EQ(state("cage"), 2);
        EXPECT_EQ(scene_var("wall_f"), 1);
        EXPECT_FALSE(has_task("find_gabriel"));

        // Gabriel: his task on the first talk, then the keys free him.
        click("cage");
        EXPECT_EQ(take_said(), Strings{"loc22_click_gabriel1"});
        EXPECT_TRUE(has_task("free_gabriel"));
        click("cage");
        EXPECT_EQ(take_said(), Strings{"loc22_click_gabriel2"});
        // Without the keys the second click sounds a failed opening.
        EXPECT_EQ(take_sounds(), Strings{"open_fail_light"});
        give("bunchkeys");
        use("bunchkeys", "cage");
        EXPECT_EQ(take_said(), Strings{"loc22_use_bunchkeys_gabriel"});
        EXPECT_EQ(take_sounds(), Strings{"unlock"});
        // Two waits, 1500 and 1400 ms, with banish_f 0 at each.
        EXPECT_EQ(take_waits(), (std::vector<Wait>{{1500, 0}, {1400, 0}}));
        EXPECT_EQ(state("cage"), 1);
        EXPECT_EQ(scene_var("cage_f"), 1);
        EXPECT_EQ(scene_var("gabriel_f"), 1);
        EXPECT_EQ(count_of("bunchkeys"), 0);
        EXPECT_FALSE(has_task("free_gabriel"));

        // Of the hall's eight counted triggers, all but the games never
        // started here have fired: the lifting, the queen, her game, the
        // switcher, the cage, the liana, the canal and the light.
        EXPECT_EQ(completion(), std::make_pair(before.first, before.second + 8));
    });
}

// lifted and queen_shown preset tag1 and tag2. Any nonzero trap raises the queen to 2 unless tag2
// is booked, even on a cursed entry; way22to26 is 1 only on the entry that lifts the curse.
TEST_F(Location22Test, EntriesByMedallionAndTrap)
{
    struct Case {
        const char* label;
        bool medallion;
        int trap;
        // Done before this entry.
        bool lifted;
        bool queen_shown;
        Strings talks;
        std::vector<int> moves;
        int way22to26;
        int queen;
    };
    const std::vector<Case> cases = {
        {"cursed", false, 0, false, false, {"loc22_enter0", "loc22_enter"}, {-1}, 0, 1},
        {"cursed with the trap sprung", false, 1, false, false, {"loc22_enter0", "loc22_enter"}, {-1}, 0, 2},
        {"cursed again after the lifting", false, 0, true, false, {"loc22_enter0", "loc22_enter"}, {-1}, 0, 1},
        {"lifted", true, 0, false, false, {"loc22_enter", "loc22_enter1"}, {}, 1, 1},
        {"lifted, then the queen", true, 2, false, false, {"loc22_enter", "loc22_enter1"}, {}, 1, 2},
        {"lifted before", true, 0, true, false, {}, {}, 0, 1},
        {"the queen shown before", true, 1, true, true, {}, {}, 0, 1},
    };
    play([&] {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.label);
            new_game();
            if (c.medallion)
                give("medallion");
            m_profile.set_tag("quest.trap", c.trap);
            m_profile.set_tag("quest.22.tag1", c.lifted ? 1 : 0);
            m_profile.set_tag("quest.22.tag2", c.queen_shown ? 1 : 0);
            moves.clear();
            take_said();
            enter22();
            EXPECT_EQ(take_said(), c.talks);
            EXPECT_EQ(moves, c.moves);
            EXPECT_EQ(tag("quest.way22to26"), c.way22to26);
            EXPECT_EQ(state("queen"), c.queen);
            // quest.queen is 1 exactly on the rows where the entry raises the queen to 2.
            EXPECT_EQ(tag("quest.queen"), c.queen == 2 ? 1 : 0);
            leave();
        }
    });
}

// Wins reported without any click still give their prizes every time: after two rounds each count
// is 2.
TEST_F(Location22Test, GamesWonCompleteEveryTimeTheyAreWon)
{
    play([&] {
        in_the_hall();
        give("scissors");
        give("frog");
        for (int round = 1; round <= 2; ++round) {
            SCOPED_TRACE(round);
            win(2201);
            win(2200);
            win(2202);
            EXPECT_EQ(count_of("crystal1"), round);
            EXPECT_EQ(count_of("weapons"), round);
            EXPECT_EQ(count_of("goldneedle"), round);
            EXPECT_EQ(tag("quest.use_scissors_count"), round);
        }
        // Another game's end, or a lost one, runs nothing.
        take_said();
        lose(2201);
        // A lost 2201 and a won 2203 change nothing: the crystal count stays 2.
        win(2203);
        EXPECT_EQ(take_said(), Strings{});
        EXPECT_EQ(count_of("crystal1"), 2);
    });
}

// Each win adds 1 to the count; the scissors go only when the count reaches 4. Traced: 3 becomes
// 4, kept 0; 4 becomes 5 and 7 becomes 8, kept 1.
TEST_F(Location22Test, TheFourthWonScissorsGameUsesTheScissorsUp)
{
    struct Case {
        int before;
        int kept;
    };
    const std::vector<Case> cases = {{0, 1}, {2, 1}, {3, 0}, {4, 1}, {7, 1}};
    play([&] {
        for (const Case& c : cases) {
            SCOPED_TRACE("count before " + std::to_string(c.before));
            in_the_hall();
            give("scissors");
            m_profile.set_tag("quest.use_scissors_count", c.before);
            win(2200);
            EXPECT_EQ(tag("quest.use_scissors_count"), c.before + 1);
            EXPECT_EQ(count_of("scissors"), c.kept);
            leave();
        }
    });
}

// Cage and queen both at state 2 before entry. The keys say Gabriel's first words when
// talk_gabriel is 0, yet leave it at 0 and add no task; the ball works alike on the king and the
// queen.
TEST_F(Location22Test, TheCageAndTheSunGlassBall)
{
    struct Case {
        const char* label;
        const char* thing;
        const char* zone;
        int talk_gabriel;
        Strings talks;
        Strings tasks;
    };
    const std::vector<Case> cases = {
        // Gabriel's first words, without his task, when he was never
        // spoken to.
        {"keys, Gabriel never spoken to", "bunchkeys", "cage", 0,
         {"loc22_click_gabriel1", "loc22_use_bunchkeys_gabriel"}, {}},
        {"keys after his talk", "bunchkeys", "cage", 1, {"loc22_use_bunchkeys_gabriel"}, {}},
        {"the ball on the king", "sunglassball", "king", 0,
         {"loc22_use_sunglassball1", "loc22_use_sunglassball2"}, {"find_gabriel"}},
        {"the ball on the queen", "sunglassball", "queen", 0,
         {"loc22_use_sunglassball1", "loc22_use_sunglassball2"}, {"find_gabriel"}},
    };
    play([&] {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.label);
            new_game();
            m_profile.set_tag("quest.22.tag1", 1);
            m_profile.set_tag("quest.22.cage.state", 2);
            m_profile.set_tag("quest.22.queen.state", 2);
            m_profile.set_tag("quest.22.talk_gabriel", c.talk_gabriel);
            give("medallion");
            give(c.thing);
            enter22();
            take_said();
            use(c.thing, c.zone);
            EXPECT_EQ(take_said(), c.talks);
            EXPECT_EQ(tasks(), c.tasks);
            // The used thing is gone in every row.
            EXPECT_EQ(count_of(c.thing), 0);
            EXPECT_EQ(tag("quest.22.talk_gabriel"), c.talk_gabriel);
            leave();
        }
    });
}

// quest.queen_task3 at 0 gives the first canal talk, 1 or 2 the second; the king's talk never
// changes.
TEST_F(Location22Test, TheCanalTalkFollowsTheQueensTask)
{
    for (int task = 0; task <= 2; ++task) {
        SCOPED_TRACE(task);
        in_the_hall();
        m_profile.set_tag("quest.queen_task3", task);
        click("canal");
        EXPECT_EQ(take_said(), Strings{task == 0 ? "loc22_click_canal1" : "loc22_click_canal2"});
        click("king");
        EXPECT_EQ(take_said(), Strings{"loc22_click_king"});
        leave();
    }
}

// Row keys are set under "quest.22."; the crown turns the queen to "tell", talk_gabriel turns the
// cage to "action", and the scissors mean a game over the liana only.
TEST_F(Location22Test, CursorsFollowTheZoneTheHeldThingAndTheTalks)
{
    const std::vector<CursorCase> cases = {
        {"the queen before her game", {{"queen.state", 2}}, "", "queen", "mission"},
        {"the queen crowned", {{"queen.state", 2}, {"crown", 1}}, "", "queen", "tell"},
        {"a thing over the queen", {{"queen.state", 2}}, "frog", "queen", "action"},
        {"the cage before the talk", {{"cage.state", 2}}, "", "cage", "tell"},
        {"the cage after the talk", {{"cage.state", 2}, {"talk_gabriel", 1}}, "", "cage", "action"},
        {"a thing over the cage", {{"cage.state", 2}}, "frog", "cage", "action"},
        {"frog over the canal", {}, "frog", "canal", "mission"},
        {"frog2 over the canal", {}, "frog2", "canal", "mission"},
        {"scissors over the canal", {}, "scissors", "canal", "action"},
        {"scissors over the liana", {}, "scissors", "liana", "mission"},
        {"nothing over the liana", {}, "", "liana", "action"},
        {"nothing over the king", {}, "", "king", "tell"},
        {"frog over the king", {}, "frog", "king", "action"},
        {"the inert queen", {}, "", "queen", "default"},
    };
    // With the curse lifted before, the entries run no spell.
    expect_cursors(22, {{"tag1", 1}}, {"medallion"}, {"frog", "frog2", "scissors"}, cases);
}

// The events are fired without any game played; the hammer's token talks come only the first time,
// but a weapon is given each time.
TEST_F(Location22Test, TheHallsGamePrizesAnswerEveryTime)
{
    new_game();
    for (int time = 0; time < 2; ++time) {
        SCOPED_TRACE(time);
        take_said();
        take_sounds();
        quest().fire_event(Quest::mission_event(22, "hammer"));
        // The token's own talks only the first time.
        EXPECT_EQ(take_said(), time == 0 ? (Strings{"loc22_take_hammer", "common_new_token", "common_new_token2"})
                                         : Strings{"loc22_take_hammer"});
        quest().fire_event(Quest::mission_event(22, "weapon"));
        EXPECT_EQ(take_said(), Strings{"loc22_take_weapon1"});
        EXPECT_EQ(take_sounds(), Strings{"take_thing"});
        EXPECT_EQ(count_of("weapons"), time + 1);
    }
    EXPECT_EQ(m_profile.m_tokens.count(StrCache("hammer")), 1u);
    // Both area-level triggers are booked by these two prizes.
    EXPECT_EQ(tag("quest.tag0"), 1);
    EXPECT_EQ(tag("quest.tag1"), 1);
}

// Ten counted keys among the seventeen checked; the play-through's eight leave out quest.tag0 and
// quest.tag1, which the prize events book.
TEST_F(Location22Test, CompletionCountsTheLiftingTheGamesAndTheSteps)
{
    const std::set<std::string> counted = {"quest.tag0",     "quest.tag1",     "quest.22.tag1",  "quest.22.tag2",
                                           "quest.22.tag5",  "quest.22.tag8",  "quest.22.tag11", "quest.22.tag12",
                                           "quest.22.tag13", "quest.22.tag14"};
    std::vector<std::string> all = {"quest.tag0", "quest.tag1"};
    for (int n = 0; n <= 14; ++n)
        all.push_back("quest.22.tag" + std::to_string(n));
    expect_counted(all, counted);
}

// Game data without the area's things and talks: the hall plays on and
// throws nothing.
class Location22OverOtherDataTest : public ChambersFixture {
protected:
    // With false, load gets no talks and no things, only room 23.
    Location22OverOtherDataTest() : ChambersFixture(false) {}
};

TEST_F(Location22OverOtherDataTest, NothingThrowsAndNothingIsGiven)
{
    play([&] {
        EXPECT_NO_THROW({
            new_game();
            enter22();
            for (int mission : {2200, 2201, 2202})
                win(mission);
            quest().fire_event(Quest::mission_event(22, "hammer"));
            quest().fire_event(Quest::mission_event(22, "weapon"));
            click("king");
            leave();
        });
        EXPECT_EQ(moves, std::vector<int>{-1}) << "no medallion in this data: the curse";
        // Without the area's things, no win or prize puts anything in the knapsack.
        EXPECT_TRUE(knapsack().empty());
    });
}

} // namespace
} // namespace testing
} // namespace vek
