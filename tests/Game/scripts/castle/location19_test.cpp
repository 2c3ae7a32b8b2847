// Location 19 as the player meets it: the first entry, the bat, the liana
// cut in mission 1900, the cupboard and the net, the dresser's keys, the
// shelves' close-up with its pieces and the plate, and the corridor to
// location 21; the cursors of its zones and the bat's varied talks.
#include "castlefixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vek {
namespace testing {
namespace {

using Strings = std::vector<std::string>;

// Fixture for the location 19 tests. Each test calls new_game before entering, and the bat helper
// sets tag8 before its entry so that a bat click does not spend itself on the bat's first word.
class Location19Test : public CastleFixture {
protected:
    // The draw that the bat talk turns into line k (0 to 5).
    static int draw(int k) { return (k * 32768 + 5) / 6; }

    // Woken already, so that a click goes to the varied talks.
    void enter_with_bat_awake()
    {
        set("quest.19.tag8", 1);
        // The tag2 set by enter19_again skips the first entry's wait. That matters because several
        // callers run outside play, where no main loop turns.
        enter19_again();
        // Drops what the entry said, so that callers compare only the talks their own clicks
        // cause.
        take_said();
    }

    // The dresser opened: the shelves can be zoomed.
    void open_dresser()
    {
        // The key is given just before use. In the first test the key count falls from 1 to 0 with
        // this use, so the key is spent.
        give("dresserkey");
        use("dresserkey", "dresser");
    }
};

// Runs in play so that waits run the main loop and the moves and missions launched from the room
// are recorded.
TEST_F(Location19Test, TheRoomPlaysThroughFromTheLianaToTheEmptiedShelves)
{
    play([&] {
        new_game();
        // Clears whatever new_game said, so the first entry's "loc19_enter" is checked alone.
        take_said();
        enter19();
        EXPECT_EQ(take_said(), Strings{"loc19_enter"});
        leave();
        enter19();
        EXPECT_EQ(take_said(), Strings{}) << "only the first entry is told";

        // The bat's first word takes the whole click.
        click("bat");
        EXPECT_EQ(take_said(), Strings{"loc19_click_bat"});
        // The first click only wakes the bat: tag8 becomes 1 and the click counter stays at 0,
        // which later clicks rely on to reach the varied talks.
        EXPECT_EQ(tag("quest.19.tag8"), 1);
        EXPECT_EQ(tag("quest.19.rt_bat_click_count"), 0);

        click("liana");
        EXPECT_EQ(take_said(), Strings{"loc19_click_lians"});
        EXPECT_TRUE(has_task("cupboard_lians"));
        click("cupboard");
        EXPECT_EQ(tag("quest.19.cupboard_f"), 0) << "the liana holds it shut";

        // The scissors play mission 1900; a lost game changes nothing.
        give("scissors");
        use("scissors", "liana");
        EXPECT_EQ(missions, std::vector<int>{1900});
        EXPECT_EQ(tag("quest.19.tag12"), 0);
        quest().on_mission_complete(1900, 4);
        EXPECT_EQ(state("liana"), 2);
        EXPECT_EQ(take_said(), Strings{});
        use("scissors", "liana");
        EXPECT_EQ(missions, (std::vector<int>{1900, 1900}));
        // Empties the sound log so that the check after the win sees only the cut's "scissors3".
        take_sounds();
        quest().on_mission_complete(1900, 5);
        EXPECT_EQ(take_said(), Strings{"loc19_win0"});
        EXPECT_EQ(take_sounds(), Strings{"scissors3"});
        EXPECT_EQ(tag("quest.use_scissors_count"), 1);
        EXPECT_EQ(count_of("scissors"), 1);
        EXPECT_FALSE(has_task("cupboard_lians"));
        EXPECT_EQ(scene_var("lians_f"), 1);
        EXPECT_EQ(state("liana"), 1);
        EXPECT_EQ(state("cupboard"), 2);
        EXPECT_EQ(state("drawer"), 2);
        EXPECT_EQ(tag("quest.19.tag12"), 1);

        // The cupboard opens on the net.
        click("cupboard");
        EXPECT_EQ(take_sounds(), Strings{"open_light2"});
        EXPECT_EQ(scene_var("cupboard_f"), 1);
        EXPECT_EQ(state("cupboard"), 1);
        EXPECT_EQ(state("butterflynet"), 2);
        click("butterflynet");
        EXPECT_EQ(take_sounds(), Strings{"take_thing"});
        EXPECT_EQ(count_of("butterflynet"), 1);
        EXPECT_EQ(state("butterflynet"), 0);
        click("drawer");
        EXPECT_EQ(take_said(), Strings{"loc19_click_drawer"});
        EXPECT_EQ(take_sounds(), Strings{"open_fail_heavy"});

        // The shelves wait for the dresser's key.
        EXPECT_EQ(state("zoom1_zone"), 1);
        click("dresser");
        EXPECT_EQ(take_said(), Strings{"loc19_click_dresser"});
        // Each wrong key gets the same refusal and sound, and it stays in hand with a count of 1.
        for (const char* key : {"doorkey", "lockkey", "chestkey"}) {
            give(key);
            take_sounds();
            use(key, "dresser");
            EXPECT_EQ(take_said(), Strings{"common_use_wrong_key"}) << key;
            EXPECT_EQ(take_sounds(), Strings{"unlock_fail"}) << key;
            EXPECT_EQ(count_of(key), 1) << key;
        }
        open_dresser();
        EXPECT_EQ(take_sounds(), (Strings{"unlock", "open_light2"}));
        EXPECT_EQ(count_of("dresserkey"), 0);
        EXPECT_EQ(state("dresser"), 1);
        EXPECT_EQ(scene_var("zoom1_aviable"), 1);
        EXPECT_EQ(state("zoom1_zone"), 2);

        // The close-up: the plate uncovers the second piece.
        click("zoom1_zone");
        EXPECT_EQ(scene_var("zoom1_active"), 1);
        click("goldset2");
        // goldset2 cannot be taken while the plate lies on it. Taking the plate gives a token and
        // turns goldset2 to state 2.
        EXPECT_EQ(count_of("goldset"), 0) << "covered by the plate";
        click("plate");
        EXPECT_TRUE(has_token("plate"));
        EXPECT_EQ(take_said(), (Strings{"common_new_token", "common_new_token2"}));
        EXPECT_EQ(state("plate"), 0);
        EXPECT_EQ(state("goldset2"), 2);
        for (const char* piece : {"goldset1", "goldset2", "goldset3"})
            click(piece);
        EXPECT_EQ(count_of("goldset"), 3);
        EXPECT_EQ(scene_var("zoom1_active"), 1) << "one piece is left";
        // While the close-up is open, the main view's zones do not react, so the bat says nothing.
        click("bat");
        EXPECT_EQ(take_said(), Strings{}) << "the main view is closed";

        // The last piece empties the close-up, which closes by itself.
        click("goldset4");
        EXPECT_EQ(count_of("goldset"), 4);
        EXPECT_EQ(state("goldset4"), 0);
        EXPECT_EQ(scene_var("zoom1_active"), 0);
        EXPECT_EQ(state("zoom1_zone"), 1) << "nothing is left on the shelves";
        // These tags are all set once the liana is cut and the shelves are emptied, and with them
        // the location reports no more work for is_location_usable.
        for (int n : {0, 4, 8, 12, 13, 14, 15, 16, 17, 18})
            EXPECT_EQ(tag("quest.19.tag" + std::to_string(n)), 1) << n;
        EXPECT_FALSE(quest().is_location_usable(19, 1, false));

        // The corridor leads on to location 21 every time.
        click("pass21");
        click("pass21");
        EXPECT_EQ(moves, (std::vector<int>{21, 21}));
    });
}

TEST_F(Location19Test, TheShelvesAreOpenOnlyWhileTheCloseUpHasWork)
{
    play([&] {
        new_game();
        set("quest.19.tag8", 1);
        enter19();
        EXPECT_EQ(state("zoom1_zone"), 1);
        open_dresser();
        EXPECT_EQ(state("zoom1_zone"), 2);
        // Hints are listed with a star per zone; opening the dresser adds the close-up entry to
        // the corridor's hint.
        EXPECT_EQ(hints_at(19), (Strings{"*pass21", "*zoom1_zone"})) << "the close-up's work, hinted at its entry";

        // Closed by its close zone, and by leaving.
        click("zoom1_zone");
        EXPECT_EQ(scene_var("zoom1_active"), 1);
        EXPECT_EQ(hints_at(19), (Strings{"*goldset1", "*goldset3", "*goldset4", "*plate"}));
        click("zoom1_close");
        EXPECT_EQ(scene_var("zoom1_active"), 0);
        EXPECT_EQ(state("zoom1_zone"), 2);
        // Opened again and then left: leaving resets the stored zoom1_active tag to 0.
        click("zoom1_zone");
        leave();
        EXPECT_EQ(tag("quest.19.zoom1_active"), 0);

        // Built again with nothing left there.
        for (int n = 14; n <= 18; ++n)
            set("quest.19.tag" + std::to_string(n), 1);
        // With tags 14 to 18 set the pieces and plate count as taken, so the rebuilt scene keeps
        // the shelves at state 1.
        enter19();
        EXPECT_EQ(state("zoom1_zone"), 1);
        EXPECT_FALSE(quest().is_location_usable(19, 1, false)) << "the close zone is no work";
    });
}

// The close zone is hinted only once nothing else is.
TEST_F(Location19Test, TheCloseZoneIsHintedOnceTheCloseUpIsDone)
{
    // Runs outside play, so enter19_again is used to skip the first entry's wait.
    new_game();
    enter19_again();
    set("quest.19.zoom1_active", 1);
    for (const char* piece : {"goldset1", "goldset2", "goldset3", "goldset4"})
        set(std::string("quest.19.") + piece + ".state", 0);
    // With the close-up open and all four pieces gone, only the plate is hinted. Once the plate's
    // state is 0 too, the close zone becomes the single hint.
    EXPECT_EQ(hints_at(19), Strings{"*plate"});
    set("quest.19.plate.state", 0);
    EXPECT_EQ(hints_at(19), Strings{"*zoom1_close"});
}

// Each case presets the talks mask, whose bit k marks line k as said, and queues the draws the
// script will read. Draw k leads to loc19_click_bat(k+1). For example draw(2) = (2*32768+5)/6 =
// 65541/6 = 10923.
TEST_F(Location19Test, TheBatTalksUpToThreeDifferentLinesAVisit)
{
    struct Case {
        const char* name;
        // The mask a damaged profile or the console left.
        int mask;
        std::vector<int> draws;
        Strings talks;
    };
    const Case cases[] = {
        {"drawn lines are not drawn again",
         0,
         {draw(2), draw(2), draw(4), draw(4), draw(0)},
         {"loc19_click_bat3", "loc19_click_bat5", "loc19_click_bat1", "loc19_click_bat_finish"}},
        {"the sixth line after five said", 31, {draw(0), draw(3), draw(5)}, {"loc19_click_bat6"}},
        {"a full mask ends the talk", 63, {draw(1)}, {"loc19_click_bat_finish", "loc19_click_bat_finish"}},
        {"bits above the sixth are no lines", 64 | 1, {draw(0), draw(1)}, {"loc19_click_bat2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        new_game();
        enter_with_bat_awake();
        set("quest.19.rt_bat_talks_mask", c.mask);
        script_draws(c.draws);
        // One click per expected talk, so a line that is missing or extra shows up in the
        // comparison.
        for (std::size_t n = 0; n < c.talks.size(); ++n)
            click("bat");
        EXPECT_EQ(take_said(), c.talks);
        // Leaving between cases lets the next entry rebuild the location from a fresh game.
        leave();
    }
}

TEST_F(Location19Test, EveryEntryStartsTheBatsTalksAfresh)
{
    new_game();
    enter_with_bat_awake();
    script_draws({draw(0), draw(1), draw(2)});
    for (int n = 0; n < 4; ++n)
        click("bat");
    EXPECT_EQ(take_said().back(), "loc19_click_bat_finish");
    // Draws 0, 1 and 2 set mask bits 0 to 2, which gives 7. The fourth click is refused with
    // bat_finish.
    EXPECT_EQ(tag("quest.19.rt_bat_talks_mask"), 7);
    leave();
    enter19_again();
    // A new entry resets both the click counter and the mask, so draw 1 is heard again.
    EXPECT_EQ(tag("quest.19.rt_bat_click_count"), 0);
    EXPECT_EQ(tag("quest.19.rt_bat_talks_mask"), 0);
    script_draws({draw(1)});
    click("bat");
    EXPECT_EQ(take_said(), Strings{"loc19_click_bat2"});
}

TEST_F(Location19Test, TheScissorsAreUsedUpWithTheirFourthCut)
{
    // Pairs of (uses before, scissors left). Only a previous count of 3, which makes this the
    // fourth cut, takes the scissors away; a count of 4 leaves them.
    const std::pair<int, int> cases[] = {{0, 1}, {2, 1}, {3, 0}, {4, 1}};
    play([&] {
        for (const auto& [uses, left] : cases) {
            SCOPED_TRACE(uses);
            new_game();
            set("quest.use_scissors_count", uses);
            give("scissors");
            // The result is delivered with no location entered, yet the win is still recorded in
            // tag12 and the use count.
            quest().on_mission_complete(1900, 5);
            EXPECT_EQ(tag("quest.use_scissors_count"), uses + 1);
            EXPECT_EQ(count_of("scissors"), left);
            EXPECT_EQ(tag("quest.19.tag12"), 1) << "won wherever the result arrives";
        }
    });
}

TEST_F(Location19Test, EachZoneShowsItsCursor)
{
    struct Case {
        const char* zone;
        const char* held;
        const char* cursor;
    };
    // Each entry is checked with the held thing named second. The empty string means nothing is
    // held, and a held thing that does not fit turns the cursor to "action".
    const Case main_view[] = {
        {"butterflynet", "", "take"},   {"butterflynet", "scissors", "action"},
        {"liana", "scissors", "mission"}, {"liana", "", "action"},
        {"liana", "doorkey", "action"}, {"bat", "", "tell"},
        {"bat", "scissors", "action"},  {"zoom1_zone", "", "zoom"},
        {"zoom1_zone", "doorkey", "action"}, {"dresser", "", "action"},
        {"pass21", "", "move"},         {"pass21", "doorkey", "action"},
    };
    const Case close_up[] = {
        {"zoom1_close", "", "default"}, {"zoom1_close", "scissors", "action"},
        {"goldset1", "", "take"},       {"goldset4", "scissors", "action"},
        {"plate", "", "take"},
    };
    new_game();
    for (const char* thing : {"scissors", "doorkey"})
        give(thing);
    set("quest.19.butterflynet.state", 2);
    set("quest.19.zoom1_aviable", 1);
    // butterflynet state 2 and zoom1_aviable are set before entry, so the net and the shelves'
    // zoom zone are live when the scene is built.
    enter19_again();
    for (const Case& c : main_view)
        EXPECT_EQ(cursor_over(c.zone, c.held), c.cursor) << c.zone << " holding " << c.held;
    set("quest.19.zoom1_active", 1);
    for (const Case& c : close_up)
        EXPECT_EQ(cursor_over(c.zone, c.held), c.cursor) << c.zone << " holding " << c.held;
    // Once the close-up is open, the bat shows the default cursor.
    EXPECT_EQ(cursor_over("bat", ""), "default") << "the main view is closed";
}

// Room 21's own mission waits behind the corridor until 21 is seen.
class Location19MissionRoomTest : public CastleFixture {
protected:
    // Rooms 21 and 24 get missions of their own, which changes the corridor's cursor.
    Location19MissionRoomTest() : CastleFixture(own_missions) {}
};

TEST_F(Location19MissionRoomTest, TheCorridorShowsTheMissionUntilLocation21IsSeen)
{
    new_game();
    set("quest.19.tag8", 1);
    enter19_again();
    // Room 21 is not yet visited, so the corridor offers its mission with "mission_move" and is
    // the only hint.
    EXPECT_EQ(cursor_over("pass21", ""), "mission_move");
    EXPECT_EQ(hints_at(19), Strings{"*pass21"});
    leave();
    // Seen, with nothing left to do there: the corridor closes for good.
    m_profile.m_visited[21] = 1;
    m_profile.m_visited[22] = 1;
    for (int n = 0; n <= 25; ++n)
        set("quest.21.tag" + std::to_string(n), 1);
    enter19_again();
    EXPECT_EQ(state("pass21"), 1);
    EXPECT_EQ(hints_at(19), Strings{});
    leave();
    // Removing room 21 from the visited list still leaves the corridor at state 1, so the closing
    // does not depend on the visit record alone.
    m_profile.m_visited.erase(21);
    enter19_again();
    EXPECT_EQ(state("pass21"), 1);
}

} // namespace
} // namespace testing
} // namespace vek
