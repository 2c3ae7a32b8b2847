// Location 14 as the player meets it: the grandfather, the frog's dives,
// the pipe, the two dynamites, the stone heap's game and the coins; the
// cursors and glints of its zones and what it counts towards completion.
#include "secretroomsfixture.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace vek {
namespace testing {
namespace {

using Strings = std::vector<std::string>;

// Location 14's tests over the secret rooms' fixture, with a recorder of its own that snapshots
// two profile keys and the heap's state each time the cursor turns to "wait", so a test sees what
// an action had already changed as each of its waits began.
class Location14Test : public SecretRoomsFixture {
protected:
    // The values of the block's pictures and the heap's state each time a
    // wait starts.
    struct AtWait {
        // Read through tag, so a key the profile lacks shows as -1.
        int dynamite;
        int tombstone_f;
        int heap;
        // Needed by EXPECT_EQ on vectors of AtWait; all three fields must match.
        bool operator==(const AtWait& o) const
        {
            return dynamite == o.dynamite && tombstone_f == o.tombstone_f && heap == o.heap;
        }
    };

    // Connected with this as its key, so disconnect(this) removes it; the play-through does that
    // at its end. Each record is taken as the wait begins, before the action's later steps run.
    void watch_waits()
    {
        quest().m_cursor_changed.connect(
            [this](StrCache cursor) {
                if (cursor == StrCache("wait"))
                    waits.push_back({tag("quest.14.dynamite"), tag("quest.14.tombstone_f"), state("heap")});
            },
            this);
    }

    // No take function: a test clears it by hand between steps.
    std::vector<AtWait> waits;
};

// Runs inside play, so the scripted waits run in the game's flow and the cursor turns to "wait" as
// they begin.
TEST_F(Location14Test, TheLakeTheTombstoneAndTheHeapPlayThrough)
{
    play([&] {
        new_game();
        enter14();
        // Connected after the entry, so only the waits of the actions below are recorded.
        watch_waits();
        // Drops whatever was said on entry, so each expectation below sees only its own step's
        // talks.
        take_said();

        // Both grandfather clicks answer the first click, in order.
        click("grandfather");
        EXPECT_EQ(take_said(), (Strings{"loc14_click_grandfather1", "loc14_click_grandfather2"}));
        // The first click alone adds the pipe task; the second click below only repeats the second
        // talk.
        EXPECT_TRUE(has_task("pipe"));
        click("grandfather");
        EXPECT_EQ(take_said(), Strings{"loc14_click_grandfather2"});

        // The first dive brings up the pipe; a lost game changes nothing.
        give("frog2");
        // Empties the sounds, so the throw is the only sound checked.
        take_sounds();
        use("frog2", "lake");
        EXPECT_EQ(missions, std::vector<int>{1400});
        EXPECT_EQ(take_sounds(), Strings{"throw_in_water"});
        // Starting the game does not book tag10; only the won game does, a few steps below.
        EXPECT_EQ(tag("quest.14.tag10"), 0);
        // Result 4 is a lost game, as ChambersFixture's lose reports it; the dive count stays 0
        // and nothing is said.
        quest().on_mission_complete(1400, 4);
        EXPECT_EQ(tag("quest.14.submersion"), 0);
        EXPECT_EQ(take_said(), Strings{});
        use("frog2", "lake");
        EXPECT_EQ(missions, (std::vector<int>{1400, 1400}));
        // Result 5 is a won game: the pipe, its talk, the dive count 1 and tag10.
        quest().on_mission_complete(1400, 5);
        EXPECT_EQ(take_said(), Strings{"loc14_found_pipe"});
        EXPECT_EQ(tag("quest.14.submersion"), 1);
        EXPECT_EQ(count_of("pipe"), 1);
        EXPECT_EQ(tag("quest.14.tag10"), 1);
        EXPECT_EQ(tag("quest.14.tag9"), 0) << "the ring's dive is still to come";

        // The second dive brings up the ring and its token.
        use("frog2", "lake");
        // With the dive count at 1 the same use starts game 1401 instead of 1400, so the game
        // chosen follows the count.
        EXPECT_EQ(missions, (std::vector<int>{1400, 1400, 1401}));
        quest().on_mission_complete(1401, 5);
        EXPECT_EQ(take_said(), (Strings{"loc14_found_ring", "common_new_token", "common_new_token2"}));
        EXPECT_EQ(tag("quest.14.submersion"), 2);
        EXPECT_EQ(count_of("ring"), 1);
        EXPECT_EQ(m_profile.m_tokens.count(StrCache("ring")), 1u);
        EXPECT_EQ(state("lake"), 1);
        EXPECT_EQ(tag("quest.14.tag9"), 1);

        // The dynamite waits for the grandfather's pipe.
        give("dynamite2");
        give("dynamite3");
        // Before the grandfather has his pipe, the dynamite is refused with a talk and kept.
        use("dynamite3", "tombstone");
        EXPECT_EQ(take_said(), Strings{"loc14_cant_use_dynamite"});
        EXPECT_EQ(count_of("dynamite3"), 1);
        // The pipe is used up, its task dropped, and the grandfather's zone, global key and scene
        // picture all set to 1.
        use("pipe", "grandfather");
        EXPECT_EQ(take_said(), Strings{"loc14_use_pipe_grandfather"});
        EXPECT_EQ(count_of("pipe"), 0);
        EXPECT_FALSE(has_task("pipe"));
        EXPECT_EQ(state("grandfather"), 1);
        EXPECT_EQ(tag("quest.grandfather"), 1);
        EXPECT_EQ(scene_var("grandfather_f"), 1);

        // The small charge cracks the tombstone and leaves it in place.
        take_sounds();
        use("dynamite2", "tombstone");
        // Traced: the dynamite picture is 1 at the first wait and 3 at the second; tombstone_f
        // turns 3 only by the third; the heap stays 1 throughout.
        EXPECT_EQ(waits, (std::vector<AtWait>{{1, 0, 1}, {3, 0, 1}, {3, 3, 1}}));
        EXPECT_EQ(take_said(), Strings{"loc14_use_dynamite2_tombstone"});
        EXPECT_EQ(take_sounds(), Strings{"explode"});
        EXPECT_EQ(count_of("dynamite2"), 0);
        EXPECT_EQ(scene_var("tombstone_f"), 3);
        EXPECT_EQ(scene_var("dynamite"), 3);
        EXPECT_EQ(state("tombstone"), 2);
        EXPECT_EQ(state("heap"), 1);
        // The cracked tombstone, state 2, answers a click with its own talk.
        click("tombstone");
        EXPECT_EQ(take_said(), Strings{"loc14_click_tombstone"});

        // The big one blows it away and opens the heap before the last
        // wait.
        waits.clear();
        // Added by hand so its removal can be checked; the wrong-things test below shows pick3
        // adding it in play.
        m_profile.add_task(StrCache("remove_tombstone"));
        use("dynamite3", "tombstone");
        // Traced: dynamite 2 then 4; tombstone_f keeps the small charge's 3 until the third wait,
        // by which the tombstone is gone (1) and the heap is 2.
        EXPECT_EQ(waits, (std::vector<AtWait>{{2, 3, 1}, {4, 3, 1}, {4, 1, 2}}));
        EXPECT_EQ(take_sounds(), Strings{"explode"});
        // The big charge says nothing.
        EXPECT_EQ(take_said(), Strings{});
        EXPECT_EQ(scene_var("tombstone_f"), 1);
        EXPECT_EQ(scene_var("dynamite"), 4);
        EXPECT_EQ(state("tombstone"), 1);
        EXPECT_FALSE(has_task("remove_tombstone"));
        EXPECT_EQ(tag("quest.14.tag14"), 1);

        // The heap's game gives the necklace and the scroll.
        take_said();
        waits.clear();
        click("heap");
        EXPECT_EQ(take_said(), Strings{"common_click_stone"});
        // The open heap, state 2, starts game 1402; tag5 waits for the win.
        EXPECT_EQ(missions.back(), 1402);
        EXPECT_EQ(tag("quest.14.tag5"), 0);
        quest().on_mission_complete(1402, 5);
        EXPECT_EQ(take_said(), (Strings{"loc14_take_scroll", "loc14_win_heap"}));
        EXPECT_EQ(take_sounds(), (Strings{"take_thing", "take_thing"}));
        // Both waits of the win see tombstone_f at 2 and the heap back at 1, so the heap is shut
        // before the prizes' waits.
        EXPECT_EQ(waits, (std::vector<AtWait>{{4, 2, 1}, {4, 2, 1}}));
        EXPECT_EQ(count_of("necklace"), 1);
        EXPECT_EQ(count_of("scroll"), 1);
        EXPECT_TRUE(has_task("scroll"));
        EXPECT_EQ(tag("quest.kill_king_progress"), 2);
        EXPECT_EQ(scene_var("tombstone_f"), 2);
        EXPECT_EQ(state("gold_coins"), 2);
        EXPECT_EQ(tag("quest.14.tag5"), 1);
        // The necklace's talk answers its own mission event, keyed by game 1402 and the prize
        // name, not the win itself.
        quest().fire_event(Quest::mission_event_key(1402, "necklace"));
        EXPECT_EQ(take_said(), Strings{"loc14_take_necklace"});

        // The coins.
        std::vector<int> gold;
        // Checks that the amount flew from the scene's gold_coins sprite; disconnected right after
        // the click, since the lambda holds a reference to the local vector.
        quest().m_gold_given.connect([&](int amount, SharedPtr<Sprite> from) {
            gold.push_back(amount);
            EXPECT_EQ(from.get(), location.scene->find(StrCache("gold_coins"), false));
        }, this);
        click("gold_coins");
        quest().m_gold_given.disconnect(this);
        EXPECT_EQ(gold, std::vector<int>{200});
        EXPECT_EQ(state("gold_coins"), 0);
        // Seven, the size of the counted set in the last test of this file: by the end the
        // play-through has booked all of them.
        EXPECT_EQ(completion().second, 7);
        // Removes watch_waits' connection.
        quest().m_cursor_changed.disconnect(this);
    });
}

// Wrong things (frog, not frog2; pick3) get a talk only: both are kept and nothing counts towards
// completion.
TEST_F(Location14Test, WrongThingsAreAnsweredByTalksAlone)
{
    new_game();
    enter14();
    give("frog");
    give("pick3");
    take_said();
    use("frog", "lake");
    EXPECT_EQ(take_said(), Strings{"loc14_use_frog_lake"});
    use("pick3", "tombstone");
    EXPECT_EQ(take_said(), Strings{"loc14_use_pick3_tombstone"});
    EXPECT_TRUE(has_task("remove_tombstone"));
    click("lake");
    EXPECT_EQ(take_said(), Strings{"loc14_click_lake"});
    EXPECT_EQ(count_of("frog"), 1);
    EXPECT_EQ(count_of("pick3"), 1);
    EXPECT_EQ(completion().second, 0);
}

// The click query goes straight through process: it is marked handled and starts the game, though
// tag10 stays 0 until a win.
TEST_F(Location14Test, TheStartingClickIsHandledThoughItsTriggerIsNotDone)
{
    new_game();
    enter14();
    give("frog2");
    quest().select_thing(StrCache("frog2"));
    point("lake");
    // This local shadows the fixture's click method for the rest of the test.
    QDMouseClick click;
    quest().process(6, &click);
    EXPECT_TRUE(quest().context().handled);
    EXPECT_EQ(missions, std::vector<int>{1400});
    EXPECT_EQ(tag("quest.14.tag10"), 0);
}

// A win reported while the trigger's gate is shut still runs its closing
// actions, but does not book the trigger.
TEST_F(Location14Test, AWinRunsItsCompletionWhateverTheGateSays)
{
    new_game();
    enter14();
    // A count of 1 would make a click start 1401, yet 1400's win still runs: the count goes 1 to 2
    // and the pipe is given.
    m_profile.set_tag("quest.14.submersion", 1);
    quest().on_mission_complete(1400, 5);
    EXPECT_EQ(tag("quest.14.submersion"), 2);
    EXPECT_EQ(count_of("pipe"), 1);
    EXPECT_EQ(tag("quest.14.tag10"), 0);
}

// Location 14 has its own table, as ChambersFixture's expect_cursors only enters 22 or 23. Rows
// expecting "default" get back the cursor the query starts with.
TEST_F(Location14Test, CursorsFollowTheZoneAndTheHeldThing)
{
    struct Case {
        const char* label;
        std::map<std::string, int> states;
        const char* held;
        const char* zone;
        const char* cursor;
    };
    const std::vector<Case> cases = {
        {"frog2 over the lake", {}, "frog2", "lake", "mission"},
        {"frog over the lake", {}, "frog", "lake", "action"},
        {"nothing over the lake", {}, "", "lake", "action"},
        {"nothing over the active heap", {{"heap", 2}}, "", "heap", "mission"},
        {"frog over the active heap", {{"heap", 2}}, "frog", "heap", "action"},
        {"nothing over the grandfather", {}, "", "grandfather", "tell"},
        {"nothing over the active coins", {{"gold_coins", 2}}, "", "gold_coins", "take"},
        {"nothing over the tombstone", {}, "", "tombstone", "action"},
        {"frog2 over the inert lake", {{"lake", 1}}, "frog2", "lake", "default"},
        {"nothing over the inert heap", {}, "", "heap", "default"},
        {"nothing over the inert grandfather", {{"grandfather", 1}}, "", "grandfather", "default"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        new_game();
        // Set before enter14, so the entry reads the states; the key is "quest.14.<zone>.state".
        for (const auto& [zone, value] : c.states)
            m_profile.set_tag("quest.14." + zone + ".state", value);
        enter14();
        give("frog");
        give("frog2");
        if (*c.held)
            quest().select_thing(StrCache(c.held));
        else
            quest().unselect_thing();
        // m_centres holds the centre of each zone's sprite, filled by enter.
        QDGetPointedZone query(StrCache("default"), m_centres.at(c.zone));
        quest().process(19, &query);
        EXPECT_EQ(std::string(query.cursor.c_str()), c.cursor);
        leave();
    }
}

// In a fresh game only the tombstone is listed; the loop checks the same after a second new game.
TEST_F(Location14Test, TheLakeAndTheGrandfatherNeverGlint)
{
    new_game();
    enter14();
    for (int round = 0; round < 2; ++round) {
        QDGetGlintZones query;
        quest().process(20, &query);
        std::set<std::string> names;
        for (QuestZone* zone : query.zones)
            names.insert(zone->name());
        EXPECT_EQ(names, (std::set<std::string>{"tombstone"}));
        // Still so after a new game, whatever their state.
        new_game();
        enter14();
    }
}

// Each of tag0 to tag14 set alone in a new game: the done count is 1 for the seven in the set and
// 0 for the other eight.
TEST_F(Location14Test, CompletionCountsSevenTriggers)
{
    const std::set<int> counted = {0, 5, 6, 9, 10, 11, 14};
    for (int n = 0; n < 15; ++n) {
        SCOPED_TRACE("quest.14.tag" + std::to_string(n));
        new_game();
        m_profile.set_tag("quest.14.tag" + std::to_string(n), 1);
        EXPECT_EQ(completion().second, counted.count(n) ? 1 : 0);
    }
}

} // namespace
} // namespace testing
} // namespace vek
