// Location 3 as the player meets it: the staff's game that uncovers the
// king's face, the pylons woken by a crystal or the dark ball, crystals
// placed, swapped and taken back, the puzzle solved either way round, the
// remarks of the altar and the pylons, and the wood prizes of mission 4.
#include "outsidefixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <tuple>
#include <vector>

namespace vek {
namespace testing {
namespace {

using Strings = std::vector<std::string>;

// Adds helpers that read location 3's zone states, its pylon tags and the thing on the cursor.
// Each test starts from new_game, so no state carries over between tests.
class Location3Test : public OutsideFixture {
protected:
    int zone3(const char* zone) { return zone_state(3, zone); }
    // Reads quest.3.pylonK_f. The tests treat its value as the number of the crystal standing on
    // pylon k, with 0 for none. For example, after crystal3 is used on pylon 1, pylon(1) returns
    // 3.
    int pylon(int k) { return tag("quest.3.pylon" + std::to_string(k) + "_f"); }
    // Copies the held thing into a std::string so EXPECT_EQ compares text and empty() means
    // nothing is on the cursor.
    std::string held() { return quest().context().held_thing.c_str(); }
    // In the location with the pylons woken by the knapsack's crystals.
    void enter_with_crystals()
    {
        // All four crystals and the dark ball go into the knapsack before entering, because the
        // pylons wake only on an entry made while holding one of them.
        for (const char* thing : {"crystal1", "crystal2", "crystal3", "crystal4", "darkglassball"})
            give(thing);
        enter_location3();
    }
};

TEST_F(Location3Test, TheStaffsGameUncoversTheKingAndTheLastStick)
{
    play([&] {
        new_game();
        enter_location3();
        said();
        click("morok_zone");
        EXPECT_EQ(said(), Strings{"common_need_staff"});
        give("staff");
        use("staff", "morok_zone");
        EXPECT_EQ(missions, std::vector<int>{300});
        // A completion with 4 leaves the morok standing: its zone stays at 2 and its tag at 0, so
        // the staff can start mission 300 a second time.
        quest().on_mission_complete(300, 4);
        EXPECT_EQ(zone3("morok_zone"), 2);
        EXPECT_EQ(tag("quest.3.morok"), 0);
        use("staff", "morok_zone");
        EXPECT_EQ(missions, (std::vector<int>{300, 300}));
        // Drains the sound log so the heard() below sees only what the win plays.
        heard();
        const std::int64_t start = now();
        quest().on_mission_complete(300, 5);
        EXPECT_GE(now() - start, 1000);
        EXPECT_EQ(tag("quest.3.morok"), 1);
        EXPECT_EQ(scene_var("morok"), 1);
        EXPECT_EQ(zone3("morok_zone"), 1);
        // The win reveals the king (state 2) and hands over stick6's wood itself: the stick is
        // gone and one wood is counted, with no click on stick6.
        EXPECT_EQ(zone3("king"), 2);
        EXPECT_EQ(zone3("stick6"), 0);
        EXPECT_EQ(count_of("wood"), 1);
        EXPECT_EQ(heard(), Strings{"take_thing"});
        EXPECT_EQ(tag("quest.3.tag8"), 1);

        // The king's click speaks once and drops its zone from 2 to 1.
        click("king");
        EXPECT_EQ(said(), Strings{"loc3_click_king"});
        EXPECT_EQ(zone3("king"), 1);
    });
}

// The pylons wake on the first entry with a crystal or the dark ball, and
// never again.
TEST_F(Location3Test, ThePylonsWakeOnceOnAnEntryWithACrystalOrTheBall)
{
    const char* const wakers[] = {"crystal1", "crystal2", "crystal3", "crystal4", "darkglassball"};
    for (const char* thing : wakers) {
        SCOPED_TRACE(thing);
        // Each waker gets a fresh game, so one iteration's woken pylons and tag4 cannot satisfy
        // the next.
        new_game();
        enter_location3();
        EXPECT_EQ(zone3("pylon1"), 1) << "nothing to put on them";
        EXPECT_EQ(tag("quest.3.tag4"), 0);
        give(thing);
        // Leaving and entering again reruns the entry step, this time with the waker in the
        // knapsack.
        quest().on_location_leave();
        enter_location3();
        for (const char* zone : {"pylon1", "pylon2", "pylon3", "pylon4"})
            EXPECT_EQ(zone3(zone), 2) << zone;
        EXPECT_EQ(tag("quest.3.tag4"), 1);
        // Forcing pylon2 back to 1 before re-entering shows that tag4, once set, stops the entry
        // from waking the pylons again.
        set_tag("quest.3.pylon2.state", 1);
        quest().on_location_leave();
        enter_location3();
        EXPECT_EQ(zone3("pylon2"), 1) << "woken once";
    }
}

// The puzzle solves on its last right piece, the ball or a crystal.
TEST_F(Location3Test, ThePuzzleSolvesWithTheBallLastOrACrystalLast)
{
    struct Case {
        const char* name;
        // What goes where, in order; "altar" takes the ball.
        std::vector<std::pair<const char*, const char*>> steps;
    };
    // The second case places pylon4 and the ball early and finishes on crystal3. This shows the
    // solution is checked after every placement, not only the ball's.
    const Case cases[] = {
        {"ball last",
         {{"crystal1", "pylon1"},
          {"crystal2", "pylon2"},
          {"crystal3", "pylon3"},
          {"crystal4", "pylon4"},
          {"darkglassball", "altar"}}},
        {"crystal last",
         {{"crystal4", "pylon4"},
          {"darkglassball", "altar"},
          {"crystal2", "pylon2"},
          {"crystal1", "pylon1"},
          {"crystal3", "pylon3"}}},
    };
    play([&] {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            new_game();
            quest().add_task(StrCache("sunglassball"));
            enter_with_crystals();
            heard();
            // solved_at is reset before every use, so after the loop it marks the start of the
            // last step. The 4400 check then times that step alone.
            std::int64_t solved_at = 0;
            for (std::size_t i = 0; i < c.steps.size(); ++i) {
                EXPECT_NE(tag("quest.hiding"), 3) << "unsolved before step " << i;
                solved_at = now();
                use(c.steps[i].first, c.steps[i].second);
            }
            EXPECT_GE(now() - solved_at, 4400) << "the light fills the pylons";
            EXPECT_EQ(tag("quest.3.ball"), 2);
            EXPECT_EQ(scene_var("ball"), 2);
            EXPECT_EQ(tag("quest.hiding"), 3);
            for (const char* zone : {"pylon1", "pylon2", "pylon3", "pylon4"})
                EXPECT_EQ(zone3(zone), 1) << zone;
            EXPECT_EQ(zone3("sunglassball"), 2);
            EXPECT_EQ(zone3("altar"), 1);
            EXPECT_FALSE(has_task("sunglassball"));
            const Strings sounds = heard();
            EXPECT_EQ(sounds.back(), "light_infill");
            // Solved means each pylon holds the crystal of its own number and none of the crystals
            // remain in the knapsack.
            for (int k = 1; k <= 4; ++k) {
                EXPECT_EQ(pylon(k), k);
                EXPECT_EQ(count_of(("crystal" + std::to_string(k)).c_str()), 0);
            }
            EXPECT_EQ(count_of("darkglassball"), 0);

            // Locked: a pylon click gives nothing back; the ball is free.
            click("pylon1");
            // After solving, a pylon click leaves crystal 1 standing instead of taking it back.
            EXPECT_EQ(pylon(1), 1);
            click("sunglassball");
            EXPECT_EQ(count_of("sunglassball"), 1);
            EXPECT_EQ(zone3("sunglassball"), 0);
        }
    });
}

// A wrong crystal keeps the puzzle unsolved; using the right one swaps the
// wrong one onto the cursor, where it stays after the click.
TEST_F(Location3Test, AWrongCrystalIsSwappedOutAndStaysHeld)
{
    new_game();
    enter_with_crystals();
    // Placing the ball first moves quest.3.ball to 1 only. It reaches 2 only when every crystal is
    // also right.
    use("darkglassball", "altar");
    EXPECT_EQ(tag("quest.3.ball"), 1);
    use("crystal2", "pylon1");
    use("crystal1", "pylon2");
    use("crystal4", "pylon4");
    // The tag holds the crystal's number, not the pylon's. crystal2 on pylon 1 reads 2.
    EXPECT_EQ(pylon(1), 2);
    EXPECT_EQ(pylon(2), 1);
    EXPECT_EQ(tag("quest.3.ball"), 1) << "wrong crystals stand";
    EXPECT_NE(tag("quest.hiding"), 3);
    EXPECT_EQ(count_of("crystal2"), 0);

    // crystal3 onto pylon 1 while crystal2 stands there.
    use("crystal3", "pylon1");
    // The swap stores crystal3 on the pylon, removes it from the knapsack, and returns crystal2 to
    // both the knapsack and the cursor. The scene variable mirrors the new tag.
    EXPECT_EQ(pylon(1), 3);
    EXPECT_EQ(count_of("crystal3"), 0);
    EXPECT_EQ(count_of("crystal2"), 1);
    EXPECT_EQ(held(), "crystal2") << "the swapped crystal stays on the cursor";
    EXPECT_EQ(scene_var("pylon1_f"), 3);
}

// Taking back ends the outside's run for the click: the crystal now held
// is not put straight back by the pylon's own use step.
TEST_F(Location3Test, ATakeBackHoldsTheCrystalAndEndsTheClick)
{
    new_game();
    enter_with_crystals();
    use("crystal1", "pylon1");
    ASSERT_EQ(pylon(1), 1);
    // Placing a crystal clears the cursor. The later non-empty held() therefore comes from the
    // take-back alone.
    EXPECT_TRUE(held().empty());
    EXPECT_EQ(count_of("crystal1"), 0);
    // Clicking an occupied pylon empties its tag to 0, returns the crystal to the knapsack and
    // selects it.
    click("pylon1");
    EXPECT_EQ(pylon(1), 0);
    EXPECT_EQ(count_of("crystal1"), 1);
    EXPECT_EQ(held(), "crystal1");
    EXPECT_EQ(tag("quest.3.tag13"), 1);
    EXPECT_EQ(tag("quest.3.tag14"), 1) << "set by the placing only";
    // A click on an empty pylon takes nothing.
    quest().unselect_thing();
    said();
    click("pylon2");
    EXPECT_EQ(said(), Strings{"loc3_click_pylon2"});
    EXPECT_TRUE(held().empty());
}

// A pylon tag beyond the crystals (the console, a damaged file) names no
// crystal: its take-back gives nothing and only empties the pylon.
TEST_F(Location3Test, APylonTagBeyondTheCrystalsGivesNothingBack)
{
    for (bool placing : {false, true}) {
        SCOPED_TRACE(placing ? "crystal used on it" : "clicked");
        new_game();
        give("crystal1");
        enter_location3();
        // The out-of-range value is set after entry, so the entry step never sees it.
        set_tag("quest.3.pylon1_f", 7);
        // Counting the knapsack's things shows what each path does: placing removes crystal1
        // (before - 1) and adds nothing for the value 7, while a click neither adds nor removes
        // anything.
        const auto before = m_profile.m_things.size();
        if (placing)
            use("crystal1", "pylon1");
        else
            click("pylon1");
        EXPECT_EQ(pylon(1), placing ? 1 : 0);
        EXPECT_EQ(m_profile.m_things.size(), placing ? before - 1 : before);
        EXPECT_TRUE(held().empty());
    }
}

TEST_F(Location3Test, ThePylonCursorFollowsItsTag)
{
    struct Case {
        int value;
        const char* held;
        const char* cursor;
    };
    // Any nonzero tag shows take when nothing is held (1, 4 and 7 alike). Holding a crystal shows
    // action whether the pylon is empty or occupied.
    const Case cases[] = {
        {0, "", "action"}, {1, "", "take"},          {4, "", "take"},
        {7, "", "take"},   {0, "crystal2", "action"}, {2, "crystal3", "action"},
    };
    new_game();
    enter_with_crystals();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.value) + " holding '" + c.held + "'");
        set_tag("quest.3.pylon2_f", c.value);
        EXPECT_EQ(cursor_over("pylon2", c.held), c.cursor);
    }
    // Each row names a zone, the thing held and the expected cursor. The staff is given only for
    // the row that holds it.
    for (const auto& [zone, held_thing, cursor] :
         {std::tuple<const char*, const char*, const char*>{"morok_zone", "staff", "mission"},
          {"morok_zone", "", "action"},
          {"stick5", "", "take"}}) {
        SCOPED_TRACE(zone);
        if (std::string(held_thing) == "staff")
            give("staff");
        EXPECT_EQ(cursor_over(zone, held_thing), cursor);
    }
}

// Hints and usability per pylon: a crystal's own-pylon use while it is in
// the knapsack, a take-back while a wrong crystal stands; inert pylons
// nothing.
TEST_F(Location3Test, EachPylonIsHintedAndUsableByWhatStandsOnIt)
{
    struct Case {
        const char* name;
        std::function<void()> setup;
        Strings pylon_hints;
        bool usable;
    };
    // Keeps only location 3's hints that mention a pylon, so hints for sticks or the morok do not
    // affect the comparison.
    const auto pylon_hints = [&] {
        std::multimap<int, std::string> all;
        quest().collect_hints(all);
        Strings out;
        for (const auto& [at, hint] : all)
            if (at == 3 && hint.find("pylon") != std::string::npos)
                out.push_back(hint);
        return out;
    };
    const Case cases[] = {
        {"crystal 1 in the knapsack", [&] { give("crystal1"); }, {"!crystal1 *pylon1"}, true},
        {"crystal 3 on pylon 1",
         [&] { set_tag("quest.3.pylon1_f", 3); },
         {"*pylon1"},
         true},
        {"crystal 1 on pylon 1, none held", [&] { set_tag("quest.3.pylon1_f", 1); }, {}, true},
        {"inert pylons",
         [&] {
             give("crystal1");
             set_tag("quest.3.pylon1_f", 3);
             for (const char* state : {"quest.3.pylon1.state", "quest.3.pylon2.state", "quest.3.pylon3.state",
                                       "quest.3.pylon4.state"})
                 set_tag(state, 1);
         },
         {},
         true},
        {"solved",
         [&] {
             for (int k = 1; k <= 4; ++k)
                 set_tag("quest.3.pylon" + std::to_string(k) + "_f", k);
             // These tag numbers mark the solved state's steps as done. With every pylon right as
             // well, the location reports nothing left to use.
             for (int n : {0, 1, 2, 3, 4, 6, 8, 9})
                 set_tag("quest.3.tag" + std::to_string(n), 1);
         },
         {},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        new_game();
        // Every case starts from woken pylons (tag4 set, all states 2) before its setup runs. This
        // lets the inert case lower the states afterward.
        set_tag("quest.3.tag4", 1);
        for (int k = 1; k <= 4; ++k)
            set_tag("quest.3.pylon" + std::to_string(k) + ".state", 2);
        c.setup();
        // The block is built after setup so it reads the tags each case has just set.
        build_location3();
        EXPECT_EQ(pylon_hints(), c.pylon_hints);
        EXPECT_EQ(quest().is_location_usable(3, -1, false), c.usable);
    }
}

TEST_F(Location3Test, TheAltarAndAnEmptyPylonAnswerByTheHidingAndTheTrap)
{
    struct Case {
        int hiding;
        int trap;
        const char* altar;
        const char* pylon;
        Strings crystal_on_altar;
    };
    const Case cases[] = {
        {0, 0, "loc3_click_altar", "loc3_click_pylon2", {}},
        {1, 1, "loc3_click_pylon2", "loc3_click_pylon2", {}},
        {2, 1, "loc3_click_altar2", "loc3_click_pylon", {"loc3_use_crystal_altar"}},
        {3, 0, "loc3_click_altar2", "loc3_click_pylon", {"loc3_use_crystal_altar"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("hiding " + std::to_string(c.hiding) + " trap " + std::to_string(c.trap));
        new_game();
        set_tag("quest.hiding", c.hiding);
        set_tag("quest.trap", c.trap);
        // The crystals are needed in the knapsack both for the pylons to wake and for the
        // crystal-on-altar uses below.
        enter_with_crystals();
        said();
        click("altar");
        EXPECT_EQ(said(), Strings{c.altar});
        click("pylon3");
        EXPECT_EQ(said(), Strings{c.pylon});
        for (const char* crystal : {"crystal1", "crystal4"}) {
            use(crystal, "altar");
            Strings talks = said();
            // The generic bad-use remark is dropped so the comparison covers only the location's
            // own answer for each hiding and trap pair.
            talks.erase(std::remove(talks.begin(), talks.end(), "common_bad_use"), talks.end());
            EXPECT_EQ(talks, c.crystal_on_altar) << crystal;
            EXPECT_EQ(count_of(crystal), 1) << "the altar keeps no crystal";
        }
        // tag10 is set exactly in the rows where the altar answered a crystal with its own remark.
        EXPECT_EQ(tag("quest.3.tag10"), c.crystal_on_altar.empty() ? 0 : 1);
    }
}

// The wood of mission 4's two prize events, wherever the player is.
TEST_F(Location3Test, MissionFoursWoodPrizesGiveWoodAnywhere)
{
    struct Case {
        const char* prize;
        const char* done_tag;
        bool in_location3;
    };
    const Case cases[] = {
        {"wood1", "quest.tag2", false},
        {"wood2", "quest.tag3", false},
        {"wood1", "quest.tag2", true},
        {"wood2", "quest.tag3", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.prize) + (c.in_location3 ? " in 3" : " elsewhere"));
        new_game();
        if (c.in_location3)
            enter_location3();
        heard();
        // The prize event is fired straight at the quest, with no location entered in the first
        // two cases. The wood must come from a handler that does not depend on location 3 being
        // built.
        quest().fire_event(Quest::mission_event(4, c.prize));
        EXPECT_EQ(count_of("wood"), 1);
        EXPECT_EQ(heard(), Strings{"take_thing"});
        EXPECT_EQ(tag(c.done_tag), 1);
        // Each prize sets only its own done tag. The other prize's tag stays 0, so one prize never
        // uses up the other.
        EXPECT_EQ(tag(std::string(c.done_tag) == "quest.tag2" ? "quest.tag3" : "quest.tag2"), 0);
    }
}

TEST_F(Location3Test, EachStickGivesItsWood)
{
    new_game();
    enter_location3();
    // Only sticks 1, 2 and 5 are clickable here. Stick6's wood comes from the staff game's win, as
    // the first test shows.
    for (const char* stick : {"stick1", "stick2", "stick5"})
        click(stick);
    EXPECT_EQ(count_of("wood"), 3);
    for (const char* stick : {"stick1", "stick2", "stick5"})
        EXPECT_EQ(zone3(stick), 0) << stick;
}

} // namespace
} // namespace testing
} // namespace vek
