// Location 23 as the player meets it: the mother's talks and the home key,
// the locks, the passage that springs the trap, the man, the liana's
// weapons and the two gratings in either order; the prizes of the
// chamber's own game; the keys a new game stores, the cursors, the glints
// and what counts towards completion.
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

// Drives location 23's quest block through the ChambersFixture helpers. Each test starts a new
// game, or clears the profile and resets the quest, then enters the chamber. It clicks zones, uses
// things and reports mission wins, then reads back talks, sounds, waits, gifts, booked missions,
// zone states and profile tags. The talk, sound and wait queues empty as they are read, so tests
// often call take_said, take_sounds or take_waits once to drop earlier output and again to see
// only what the next action produced. Looped cases call leave() at the end of each pass before the
// next new_game(), and several tests run their steps inside a lambda handed to play().
class Location23Test : public ChambersFixture {
protected:
    // In the chamber with the welding apparatus, the gratings active.
    void at_the_gratings(bool battery)
    {
        new_game();
        give("weldingapparatus");
        // The battery decides whether a later use of the apparatus on a grating books a game or
        // only fails with a talk, as TheApparatusOnAGratingByTheBattery checks.
        if (battery)
            give("battery3");
        // The apparatus must be held before the entry: the grating zones wake only on an entry
        // made with it.
        enter23();
        // Drains the entry's talks, waits and booked missions, so each case sees only what its own
        // action produces.
        take_said();
        take_waits();
        missions.clear();
    }
};

TEST_F(Location23Test, ANewGameStoresTheChambersKeysAtTheirDefaults)
{
    // The tags are cleared first so the reset is the only writer and the compared map holds
    // exactly what a new game stores.
    m_profile.m_tags.clear();
    quest().reset();
    std::map<std::string, int> expected = {
        {"quest.tag2", 0},
        {"quest.tag3", 0},
        {"quest.23.liana_f", 0},
        {"quest.23.left_door_f", 0},
        {"quest.23.right_door_f", 0},
        {"quest.23.liana.state", 2},
        {"quest.23.weapons.state", 1},
        {"quest.23.mother.state", 2},
        {"quest.23.man.state", 1},
        {"quest.23.right_lock.state", 2},
        {"quest.23.left_lock.state", 2},
        {"quest.23.left_pass.state", 1},
        {"quest.23.left_grating.state", 1},
        {"quest.23.right_grating.state", 1},
    };
    // Triggers 0 to 16 inclusive start unbooked, seventeen keys in all.
    for (int n = 0; n <= 16; ++n)
        expected["quest.23.tag" + std::to_string(n)] = 0;
    // Whole maps are compared, so an extra or missing key fails as surely as a wrong default.
    EXPECT_EQ(block_keys(23, 2, 3), expected);
}

// Queries reach the zones only: a trigger's key dropped from the profile
// is not written back by them.
TEST_F(Location23Test, QueriesWriteNoTriggerKey)
{
    new_game();
    enter23();
    // The removed keys are a quest-wide trigger and the first and last of the chamber's own, so
    // any write-back by a query would show as a value other than -1.
    for (const char* key : {"quest.tag2", "quest.23.tag0", "quest.23.tag16"})
        m_profile.m_tags.erase(key);
    QDGetGlintZones glint;
    quest().process(20, &glint);
    QDGetPointedZone pointed(StrCache("default"), m_centres.at("mother"));
    quest().process(19, &pointed);
    QDRoomsConnected rooms(22, 23);
    quest().process(22, &rooms);
    for (const char* key : {"quest.tag2", "quest.23.tag0", "quest.23.tag16"})
        EXPECT_EQ(tag(key), -1) << key;
}

TEST_F(Location23Test, TheChamberPlaysThrough)
{
    play([&] {
        new_game();
        // Taken before the entry, so the final check sees exactly the steps this play-through
        // books.
        const auto before = completion();
        enter23();
        take_said();
        EXPECT_EQ(state("mother"), 2) << "an entry without the apparatus changes nothing";

        // One talk of the mother's a click; the second gives the home key.
        click("mother");
        EXPECT_EQ(take_said(), Strings{"loc23_click_mother1"});
        EXPECT_EQ(count_of("homekey"), 0);
        // Drops the first talk's sounds so the next check sees only the key's pickup.
        take_sounds();
        click("mother");
        EXPECT_EQ(take_said(), Strings{"loc23_click_mother2"});
        EXPECT_EQ(take_sounds(), Strings{"take_thing"});
        EXPECT_EQ(count_of("homekey"), 1);
        // Every talk after the key gives the third line; two clicks show it repeats.
        for (int later = 0; later < 2; ++later) {
            click("mother");
            EXPECT_EQ(take_said(), Strings{"loc23_click_mother3"});
        }

        // The locks: the home key does not fit, the bunch opens the left.
        click("right_lock");
        EXPECT_EQ(take_said(), Strings{"loc23_click_lock"});
        EXPECT_EQ(take_sounds(), Strings{"open_fail_heavy"});
        use("homekey", "left_lock");
        EXPECT_EQ(take_said(), Strings{"common_use_wrong_key"});
        EXPECT_EQ(take_sounds(), Strings{"unlock_fail"});
        // The bunch's first try on the right lock gives two talks while the left door is shut; its
        // waits are dropped so the left lock's single wait stands alone.
        give("bunchkeys");
        use("bunchkeys", "right_lock");
        EXPECT_EQ(take_said(), (Strings{"loc23_use_bunchkeys_right_lock", "loc23_use_bunchkeys_right_lock2"}));
        take_waits();
        use("bunchkeys", "left_lock");
        // The left lock plays a failing unlock sound before the opening one.
        EXPECT_EQ(take_sounds(), (Strings{"unlock_fail", "unlock_door"}));
        EXPECT_EQ(take_waits(), (std::vector<Wait>{{2000, 0}}));
        // The lock goes inert, the passage becomes active, the door flag is set, and the bunch
        // stays in the knapsack.
        EXPECT_EQ(state("left_lock"), 1);
        EXPECT_EQ(state("left_pass"), 2);
        EXPECT_EQ(scene_var("left_door_f"), 1);
        EXPECT_EQ(count_of("bunchkeys"), 1);
        use("bunchkeys", "right_lock");
        EXPECT_EQ(take_said(), Strings{"loc23_use_bunchkeys_right_lock"}) << "the left door is open now";

        // The passage springs the trap and shows the man.
        probe = [&] { return tag("quest.trap"); };
        take_sounds();
        click("left_pass");
        EXPECT_EQ(take_sounds(), Strings{"foot_steps"});
        EXPECT_EQ(take_waits(), (std::vector<Wait>{{1300, 0}, {3300, 1}}));
        EXPECT_EQ(take_said(), Strings{"loc23_trap"});
        // After the walk the passage is inert again, the man is active and the scene's trap flag
        // is set.
        EXPECT_EQ(state("left_pass"), 1);
        EXPECT_EQ(state("man"), 2);
        EXPECT_EQ(scene_var("trap_f"), 1);

        // The man: a weapon and his task on the first click.
        gifts.clear();
        click("man");
        EXPECT_EQ(take_said(), (Strings{"loc23_click_man1", "loc23_click_man2"}));
        EXPECT_EQ(take_waits(), (std::vector<Wait>{{800, 1}}));
        EXPECT_EQ(gifts, (Gifts{{"weapons", ""}}));
        EXPECT_TRUE(has_task("free_man"));
        // A second click repeats only his second line and gives no more weapons.
        click("man");
        EXPECT_EQ(take_said(), Strings{"loc23_click_man2"});
        EXPECT_EQ(count_of("weapons"), 1);

        // The liana's game gives two weapons, the second from the picture.
        click("liana");
        EXPECT_EQ(take_said(), Strings{"loc23_click_lians"});
        give("scissors");
        use("scissors", "liana");
        // The scissors on the liana only book mission 2300; the weapons come from its win.
        EXPECT_EQ(missions, std::vector<int>{2300});
        gifts.clear();
        take_sounds();
        // The win gives two weapons entries, so with the man's one the knapsack holds three.
        win(2300);
        EXPECT_EQ(gifts, (Gifts{{"weapons", ""}, {"weapons", "weapons"}}));
        EXPECT_EQ(take_sounds(), (Strings{"scissors3", "take_thing"}));
        EXPECT_EQ(take_waits(), (std::vector<Wait>{{3000, 1}}));
        EXPECT_EQ(count_of("weapons"), 3);
        EXPECT_EQ(state("liana"), 1);
        EXPECT_EQ(state("weapons"), 0);
        EXPECT_EQ(scene_var("liana_f"), 1);
        // The use-scissors counter rises by one per won liana game.
        EXPECT_EQ(tag("quest.use_scissors_count"), 1);

        // With the apparatus the gratings wake, and the man, still active,
        // falls silent.
        leave();
        // Leaving and re-entering with the apparatus is what wakes the gratings.
        give("weldingapparatus");
        enter23();
        for (const auto& [zone, value] : std::map<std::string, int>{
                 {"man", 1}, {"mother", 1}, {"right_lock", 1}, {"left_grating", 2}, {"right_grating", 2}})
            EXPECT_EQ(state(zone), value) << zone;

        // Without the battery the apparatus fails; with it, the games.
        use("weldingapparatus", "left_grating");
        EXPECT_EQ(take_said(), Strings{"loc23_fail_weldingapparatus"});
        give("battery3");
        // Added by hand so its removal by the right grating's win can be checked.
        m_profile.add_task(StrCache("free_mother"));
        use("weldingapparatus", "left_grating");
        // back() is read because missions still holds 2300 from the liana.
        EXPECT_EQ(missions.back(), 2301);
        win(2301);
        EXPECT_EQ(take_said(), Strings{"loc23_use_weldingapparatus_left_grating"});
        EXPECT_EQ(take_waits(), (std::vector<Wait>{{4000, 2}}));
        EXPECT_EQ(state("left_grating"), 1);
        // The left grating's win frees the man: his task is dropped and the trap goes to 2.
        EXPECT_FALSE(has_task("free_man"));
        EXPECT_EQ(scene_var("trap_f"), 2);
        gifts.clear();
        use("weldingapparatus", "right_grating");
        EXPECT_EQ(missions.back(), 2302);
        win(2302);
        EXPECT_EQ(take_said(), Strings{"loc23_use_weldingapparatus_right_grating1"});
        EXPECT_EQ(take_waits(), (std::vector<Wait>{{4500, 2}}));
        // The right grating's win gives crystal3, drops free_mother and opens the right door.
        EXPECT_EQ(gifts, (Gifts{{"crystal3", ""}}));
        EXPECT_EQ(state("right_grating"), 1);
        EXPECT_FALSE(has_task("free_mother"));
        EXPECT_EQ(scene_var("right_door_f"), 1);
        EXPECT_EQ(scene_var("mother_f"), 1);
        EXPECT_EQ(tag("quest.mother"), 1);

        // The apparatus entry, the mother's two, the passage, the man, the
        // liana, the left lock and both gratings.
        EXPECT_EQ(completion(), std::make_pair(before.first, before.second + 9));
    });
}

TEST_F(Location23Test, TheApparatusAndTheBatteryGoWithTheSecondCut)
{
    struct Case {
        const char* label;
        std::vector<int> order;
    };
    // Both orders are played because the apparatus and battery must go with whichever win comes
    // second.
    const std::vector<Case> cases = {{"left, then right", {2301, 2302}}, {"right, then left", {2302, 2301}}};
    play([&] {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.label);
            at_the_gratings(true);
            win(c.order[0]);
            EXPECT_EQ(count_of("weldingapparatus"), 1);
            EXPECT_EQ(count_of("battery3"), 1);
            win(c.order[1]);
            EXPECT_EQ(count_of("weldingapparatus"), 0);
            EXPECT_EQ(count_of("battery3"), 0);
            EXPECT_EQ(count_of("crystal3"), 1);
            // Whatever the order the end state matches: trap 2, the right door open and triggers
            // 15 and 16 booked.
            EXPECT_EQ(tag("quest.trap"), 2);
            EXPECT_EQ(tag("quest.23.right_door_f"), 1);
            EXPECT_EQ(tag("quest.23.tag15"), 1);
            EXPECT_EQ(tag("quest.23.tag16"), 1);
            // Left so the next case's at_the_gratings starts from a fresh entry.
            leave();
        }
    });
}

TEST_F(Location23Test, TheApparatusOnAGratingByTheBattery)
{
    struct Case {
        const char* label;
        bool battery;
        const char* grating;
        Strings talks;
        std::vector<int> missions;
    };
    const std::vector<Case> cases = {
        {"left, no battery", false, "left_grating", {"loc23_fail_weldingapparatus"}, {}},
        {"right, no battery", false, "right_grating", {"loc23_fail_weldingapparatus"}, {}},
        {"left, battery", true, "left_grating", {}, {2301}},
        {"right, battery", true, "right_grating", {}, {2302}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        at_the_gratings(c.battery);
        // The use is driven by hand instead of through use(): the thing is selected, the pointer
        // placed over the grating and one mouse click processed, so that event's handled flag can
        // be read.
        QDMouseClick click;
        quest().select_thing(StrCache("weldingapparatus"));
        point(c.grating);
        quest().process(6, &click);
        EXPECT_EQ(take_said(), c.talks);
        EXPECT_EQ(missions, c.missions);
        // Either way the use is answered, and no game is booked by its start.
        EXPECT_TRUE(quest().context().handled);
        EXPECT_EQ(tag("quest.23.tag15"), 0);
        EXPECT_EQ(tag("quest.23.tag16"), 0);
        leave();
    }
}

TEST_F(Location23Test, AGratingClickedTellsWhetherTheTrapIsSprung)
{
    play([&] {
        for (int trap = 0; trap <= 2; ++trap) {
            SCOPED_TRACE(trap);
            at_the_gratings(false);
            // Set after the entry, so only the click reads it.
            m_profile.set_tag("quest.trap", trap);
            take_sounds();
            click("right_grating");
            // Only trap 1 gives the plain line; traps 0 and 2 both give the alternative.
            EXPECT_EQ(take_said(), Strings{trap == 1 ? "loc23_click_grating" : "loc23_click_grating_alt"});
            EXPECT_EQ(take_sounds(), Strings{"open_fail_heavy"});
            // Exactly one wait is recorded whichever line is said.
            EXPECT_EQ(take_waits().size(), 1u);
            leave();
        }
    });
}

TEST_F(Location23Test, TheApparatusWakesTheGratingsOnTheFirstEntryOnly)
{
    struct Case {
        const char* label;
        bool apparatus;
        bool done;
        int man;
        std::map<std::string, int> states;
    };
    const std::map<std::string, int> untouched = {{"man", 2},        {"mother", 2},       {"right_lock", 2},
                                                  {"left_grating", 1}, {"right_grating", 1}};
    const std::vector<Case> cases = {
        {"without it", false, false, 2, untouched},
        {"with it", true, false, 2,
         {{"man", 1}, {"mother", 1}, {"right_lock", 1}, {"left_grating", 2}, {"right_grating", 2}}},
        {"with it once more", true, true, 2, untouched},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        new_game();
        // The man is put active in every case so his drop to 1 shows the wake-up.
        m_profile.set_tag("quest.23.man.state", c.man);
        // A booked tag0 marks the wake-up as done, which is why the third case leaves every zone
        // untouched even with the apparatus held.
        m_profile.set_tag("quest.23.tag0", c.done ? 1 : 0);
        if (c.apparatus)
            give("weldingapparatus");
        enter23();
        for (const auto& [zone, value] : c.states)
            EXPECT_EQ(state(zone), value) << zone;
        leave();
    }
}

TEST_F(Location23Test, TheFourthWonScissorsGameUsesTheScissorsUpHereToo)
{
    play([&] {
        // Pairs of stored scissors count and scissors left: from 3 the win is the fourth and the
        // scissors go; from 0 or 4 they stay.
        for (const auto& [before, kept] : std::vector<std::pair<int, int>>{{0, 1}, {3, 0}, {4, 1}}) {
            SCOPED_TRACE(before);
            new_game();
            enter23();
            give("scissors");
            m_profile.set_tag("quest.use_scissors_count", before);
            win(2300);
            EXPECT_EQ(count_of("scissors"), kept);
            // Every won liana game gives two weapons, whatever the counter.
            EXPECT_EQ(count_of("weapons"), 2);
            leave();
        }
    });
}

TEST_F(Location23Test, CursorsFollowTheZoneAndTheHeldThing)
{
    // Each row sets zone states first, holds a thing or none over a zone and names the cursor; the
    // last row leaves the man at his stored state 1 and gets the default cursor.
    const std::vector<CursorCase> cases = {
        {"scissors over the liana", {}, "scissors", "liana", "mission"},
        {"nothing over the liana", {}, "", "liana", "action"},
        {"nothing over the mother", {}, "", "mother", "tell"},
        {"scissors over the mother", {}, "scissors", "mother", "action"},
        {"nothing over the active man", {{"man.state", 2}}, "", "man", "tell"},
        {"nothing over the open passage", {{"left_pass.state", 2}}, "", "left_pass", "move"},
        {"the apparatus over the left grating", {{"left_grating.state", 2}}, "weldingapparatus", "left_grating",
         "mission"},
        {"the apparatus over the right grating", {{"right_grating.state", 2}}, "weldingapparatus", "right_grating",
         "mission"},
        {"nothing over a grating", {{"right_grating.state", 2}}, "", "right_grating", "action"},
        {"nothing over a lock", {}, "", "left_lock", "action"},
        {"nothing over the inert man", {}, "", "man", "default"},
    };
    expect_cursors(23, {}, {}, {"scissors", "weldingapparatus"}, cases);
}

TEST_F(Location23Test, TheMotherAndTheManNeverGlint)
{
    new_game();
    // The man is forced active so his absence from the glints cannot come from his state.
    m_profile.set_tag("quest.23.man.state", 2);
    enter23();
    QDGetGlintZones query;
    quest().process(20, &query);
    std::set<std::string> names;
    for (QuestZone* zone : query.zones)
        names.insert(zone->name());
    // Exactly these three zones glint; the mother and the man stay out although both are active
    // here.
    EXPECT_EQ(names, (std::set<std::string>{"liana", "right_lock", "left_lock"}));
}

TEST_F(Location23Test, TheChambersGamePrizesAnswerEveryTime)
{
    new_game();
    // Two rounds show the prizes are not one-shot: each adds two weapons, four in all, while tag2
    // and tag3 end at 1.
    for (int time = 0; time < 2; ++time) {
        SCOPED_TRACE(time);
        take_sounds();
        quest().fire_event(Quest::mission_event(23, "weapon1"));
        quest().fire_event(Quest::mission_event(23, "weapon2"));
        EXPECT_EQ(take_sounds(), (Strings{"take_thing", "take_thing"}));
        EXPECT_EQ(count_of("weapons"), 2 * (time + 1));
    }
    EXPECT_EQ(tag("quest.tag2"), 1);
    EXPECT_EQ(tag("quest.tag3"), 1);
}

TEST_F(Location23Test, CompletionCountsTheStepsTheGamesAndThePrizes)
{
    const std::set<std::string> counted = {"quest.tag2",     "quest.tag3",     "quest.23.tag0",  "quest.23.tag1",
                                           "quest.23.tag2",  "quest.23.tag6",  "quest.23.tag7",  "quest.23.tag10",
                                           "quest.23.tag13", "quest.23.tag15", "quest.23.tag16"};
    std::vector<std::string> all = {"quest.tag2", "quest.tag3"};
    for (int n = 0; n <= 16; ++n)
        all.push_back("quest.23.tag" + std::to_string(n));
    // All nineteen trigger keys are checked; those outside counted must add nothing to completion.
    expect_counted(all, counted);
}

// Game data without the area's things and talks: the chamber plays on and
// throws nothing.
class Location23OverOtherDataTest : public ChambersFixture {
protected:
    Location23OverOtherDataTest() : ChambersFixture(false) {}
};

TEST_F(Location23OverOtherDataTest, NothingThrowsAndNothingIsGiven)
{
    play([&] {
        EXPECT_NO_THROW({
            new_game();
            enter23();
            click("mother");
            click("mother");
            click("right_lock");
            for (int mission : {2300, 2301, 2302})
                win(mission);
            quest().fire_event(Quest::mission_event(23, "weapon1"));
            leave();
        });
        // The mother is still freed on this data: quest.mother is set though no thing could be
        // given.
        EXPECT_EQ(tag("quest.mother"), 1);
        EXPECT_TRUE(knapsack().empty());
    });
}

} // namespace
} // namespace testing
} // namespace vek
