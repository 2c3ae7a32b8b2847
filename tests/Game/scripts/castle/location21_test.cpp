// Location 21 as the player meets it: the sticks, the blackface that comes
// out for the patterned key and its fight, the key place, the way to
// location 22 once the door is open, the chest with its close-up, and the
// two hiding places; the entry triggers per door, key and visit, the cursors
// of its zones and what each view answers about work left.
#include "castlefixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vek {
namespace testing {
namespace {

using Strings = std::vector<std::string>;

// Fixture that records the gold amounts that m_gold_given emits, in order, for comparison with
// exact lists.
class Location21Test : public CastleFixture {
protected:
    Location21Test() { listen_gold(); }
    // The disconnect is skipped when no GameData instance exists.
    ~Location21Test() override
    {
        if (GameData::instance())
            quest().m_gold_given.disconnect(this);
    }

    void listen_gold()
    {
        // Disconnecting first keeps one connection when listen_gold runs again inside play, so
        // each amount is recorded once.
        quest().m_gold_given.disconnect(this);
        quest().m_gold_given.connect([this](int amount, SharedPtr<Sprite>) { gold.push_back(amount); }, this);
    }

    // Entered again, with the first entry's triggers behind.
    void enter21_again()
    {
        // Tags 2, 3 and 4 are set to 1 before the build, so the entry runs with them already at 1.
        for (int n : {2, 3, 4})
            set("quest.21.tag" + std::to_string(n), 1);
        enter21();
    }

    // Gold amounts in arrival order, for example {400} for the chest's money.
    std::vector<int> gold;
};

TEST_F(Location21Test, TheDoorIsReadiedHereAndOpensTheWayOnTheNextEntry)
{
    play([&] {
        listen_gold();
        new_game();
        enter21();
        // On a new game with no key, door_close is active at 2.
        EXPECT_EQ(state21("door_close"), 2) << "nothing guards the door yet";
        click("sticks");
        EXPECT_EQ(count_of("sticks"), 1);
        EXPECT_EQ(state21("sticks"), 0);
        EXPECT_EQ(tag("quest.21.tag1"), 1);
        leave();

        // The patterned key calls the blackface out.
        give("patternedkey");
        // The task is added so the key's later use can be shown to replace it with
        // open_stell_door.
        m_profile.add_task(StrCache("patterned_key"));
        take_said();
        // Entering while holding the patterned key sets blackface_f to 1, makes the blackface
        // clickable, drops door_close and key_place to 1 and grants the shield token, all without
        // any talk.
        enter21();
        EXPECT_EQ(tag("quest.21.blackface_f"), 1);
        EXPECT_EQ(scene_var("blackface_f"), 1);
        EXPECT_EQ(state21("blackface"), 2);
        EXPECT_EQ(state21("door_close"), 1);
        EXPECT_EQ(state21("key_place"), 1);
        EXPECT_TRUE(has_token("shield"));
        EXPECT_EQ(take_said(), Strings{}) << "the token comes without a talk";
        // While the blackface is out, using the key on key_place leaves loc21_key_set at 0.
        use("patternedkey", "key_place");
        EXPECT_EQ(tag("quest.loc21_key_set"), 0) << "the key place is inert behind the blackface";
        leave();
        enter21();
        EXPECT_EQ(state21("door_close"), 1) << "still guarded on the next build";

        // Lost, then won.
        click("blackface");
        EXPECT_EQ(take_said(), Strings{"loc21_click_blackface"});
        EXPECT_EQ(missions, std::vector<int>{2100});
        EXPECT_EQ(tag("quest.21.tag10"), 0);
        // Result 4 is the loss: the fail line is said, tag10 stays 0 and the blackface stays at 2,
        // so it can be clicked again.
        quest().on_mission_complete(2100, 4);
        EXPECT_EQ(take_said(), Strings{"common_fight_blackface_fail"});
        EXPECT_EQ(state21("blackface"), 2);
        click("blackface");
        EXPECT_EQ(take_said(), Strings{"loc21_click_blackface"}) << "the fight can start again";
        // The win sets tag10 to 1 and blackface_f to 2, retires the blackface to 1 and brings
        // key_place and door_close back to 2.
        quest().on_mission_complete(2100, 5);
        EXPECT_EQ(missions, (std::vector<int>{2100, 2100}));
        EXPECT_EQ(tag("quest.21.tag10"), 1);
        EXPECT_EQ(tag("quest.21.blackface_f"), 2);
        EXPECT_EQ(state21("blackface"), 1);
        EXPECT_EQ(state21("key_place"), 2);
        EXPECT_EQ(state21("door_close"), 2);

        leave();
        enter21();
        // With blackface_f at 2 the next entry does not call the blackface out again, even though
        // the key is still held.
        EXPECT_EQ(tag("quest.21.blackface_f"), 2) << "the key calls it out only once";
        EXPECT_EQ(state21("door_close"), 2);
        click("door_close");
        EXPECT_EQ(take_said(), Strings{"loc21_click_door"});
        take_sounds();
        // Setting the key plays "insert_object", says its line, uses up the key, sets
        // loc21_key_set and the scene's key variable, retires key_place and leaves open_stell_door
        // as the only task.
        use("patternedkey", "key_place");
        EXPECT_EQ(take_sounds(), Strings{"insert_object"});
        EXPECT_EQ(take_said(), Strings{"loc21_use_patternedkey"});
        EXPECT_EQ(count_of("patternedkey"), 0);
        EXPECT_EQ(tag("quest.loc21_key_set"), 1);
        EXPECT_EQ(scene_var("key"), 1);
        EXPECT_EQ(state21("key_place"), 1);
        EXPECT_EQ(tasks(), Strings{"open_stell_door"});
        // After the key is set, the door answers with its second line and "gate_fail"; it still
        // does not open from here.
        click("door_close");
        EXPECT_EQ(take_said(), Strings{"loc21_click_door2"});
        EXPECT_EQ(take_sounds(), Strings{"gate_fail"});
        leave();

        // The lift opened the door; the next entry opens the way.
        set("quest.loc21_door_open", 1);
        EXPECT_FALSE(connected(21, 22));
        // That entry sets the scene door, sets quest.way21to22, connects 21 to 22, makes pass22
        // active at 2, and drops plate and door_close to 1; the one hint is "*pass22".
        enter21();
        EXPECT_EQ(scene_var("door"), 1);
        EXPECT_EQ(tag("quest.way21to22"), 1);
        EXPECT_TRUE(connected(21, 22));
        EXPECT_EQ(state21("pass22"), 2);
        EXPECT_EQ(state21("plate"), 1);
        EXPECT_EQ(state21("door_close"), 1);
        EXPECT_EQ(hints_at(21), Strings{"*pass22"});
        click("pass22");
        EXPECT_EQ(moves, std::vector<int>{22});
        leave();

        // Location 22 seen: the passage goes inert on the next entry.
        m_profile.m_visited[22] = 1;
        enter21();
        EXPECT_EQ(state21("pass22"), 1);
        EXPECT_EQ(tag("quest.21.tag4"), 1);
    });
}

TEST_F(Location21Test, TheChestsCloseUpEmptiesAndClosesByItself)
{
    play([&] {
        listen_gold();
        new_game();
        enter21_again();
        // Each of the five keys gives the wrong-key line and "unlock_fail" on the chest and stays
        // in the knapsack (count 1).
        for (const char* key : {"doorkey", "lockkey", "chestkey", "dresserkey", "homekey"}) {
            give(key);
            take_sounds();
            use(key, "chest");
            EXPECT_EQ(take_said(), Strings{"common_use_wrong_key"}) << key;
            EXPECT_EQ(take_sounds(), Strings{"unlock_fail"}) << key;
            EXPECT_EQ(count_of(key), 1) << key;
        }
        // A plain click says the chest line and plays "open_fail_heavy"; the close-up zone stays
        // at 1.
        click("chest");
        EXPECT_EQ(take_said(), Strings{"common_click_chest"});
        EXPECT_EQ(take_sounds(), Strings{"open_fail_heavy"});
        EXPECT_EQ(state21("zoom1_zone"), 1);

        // The bunch opens the chest with "unlock" then "open_heavy", sets zoom1_aviable and makes
        // zoom1_zone clickable at 2, and the bunch itself is kept.
        give("bunchkeys");
        use("bunchkeys", "chest");
        EXPECT_EQ(take_sounds(), (Strings{"unlock", "open_heavy"}));
        EXPECT_EQ(state21("chest"), 1);
        EXPECT_EQ(tag("quest.21.zoom1_aviable"), 1);
        EXPECT_EQ(state21("zoom1_zone"), 2);
        EXPECT_EQ(count_of("bunchkeys"), 1) << "the bunch stays";

        // Open; a click with things left does not close it.
        click("zoom1_zone");
        EXPECT_EQ(tag("quest.21.zoom1_active"), 1);
        EXPECT_EQ(scene_var("zoom1_active"), 1);
        EXPECT_EQ(state21("zoom1_zone"), 2);
        // After two finds the view is still open, because finds are left.
        click("crystal2");
        click("weapon1");
        EXPECT_EQ(tag("quest.21.zoom1_active"), 1);
        // The close zone sets zoom1_active back to 0; leaving the room with the view open resets
        // it as well.
        click("zoom1_close");
        EXPECT_EQ(tag("quest.21.zoom1_active"), 0);
        click("zoom1_zone");
        click("weapon2");
        leave();
        EXPECT_EQ(tag("quest.21.zoom1_active"), 0) << "leaving closes it";
        enter21_again();
        click("zoom1_zone");

        // The last find closes the view and the chest's zone.
        click("money");
        EXPECT_EQ(gold, std::vector<int>{400});
        EXPECT_EQ(tag("quest.21.zoom1_active"), 0);
        EXPECT_EQ(state21("zoom1_zone"), 1);
        // The two weapon finds are counted together as "weapons:2", the money arrives as gold and
        // not as a thing, and the five test keys and the bunch are still held.
        EXPECT_EQ(knapsack(), (Strings{"doorkey:1", "lockkey:1", "chestkey:1", "dresserkey:1", "homekey:1",
                                       "bunchkeys:1", "crystal2:1", "weapons:2"}));
        for (const char* find : {"crystal2", "weapon1", "weapon2", "money"})
            EXPECT_EQ(state21(find), 0) << find;
        // Tags 19 to 22 are expected at 1, one for each of the four finds.
        for (int n = 19; n <= 22; ++n)
            EXPECT_EQ(tag("quest.21.tag" + std::to_string(n)), 1) << n;
        leave();
        enter21_again();
        EXPECT_EQ(state21("zoom1_zone"), 1) << "empty for good";
    });
}

TEST_F(Location21Test, TheNecklaceOpensTheSecondHidingPlaceForThePick)
{
    play([&] {
        new_game();
        enter21_again();
        give("necklace");
        give("pick3");
        m_profile.add_task(StrCache("hiding_place"));
        // The pick on the closed second place starts no mission.
        use("pick3", "hiding_place2");
        EXPECT_EQ(missions, std::vector<int>{}) << "the second place is closed";
        // The necklace is used up, replaces the hiding_place task with hiding_open, retires the
        // first place, opens the second at 2, and sets quest.hiding and hiding_f to 1.
        use("necklace", "hiding_place");
        EXPECT_EQ(take_said(), Strings{"loc21_use_necklace_hiding_place"});
        EXPECT_EQ(count_of("necklace"), 0);
        EXPECT_EQ(tasks(), Strings{"hiding_open"});
        EXPECT_EQ(state21("hiding_place"), 1);
        EXPECT_EQ(state21("hiding_place2"), 2);
        EXPECT_EQ(tag("quest.hiding"), 1);
        EXPECT_EQ(scene_var("hiding_f"), 1);
        click("hiding_place2");
        EXPECT_EQ(take_said(), Strings{"loc21_click_hiding_place2"});

        use("pick3", "hiding_place2");
        EXPECT_EQ(missions, std::vector<int>{2101});
        // Result 4 keeps the pick and leaves tag18 at 0.
        quest().on_mission_complete(2101, 4);
        EXPECT_EQ(count_of("pick3"), 1) << "a lost mission changes nothing";
        EXPECT_EQ(tag("quest.21.tag18"), 0);
        use("pick3", "hiding_place2");
        take_sounds();
        // The win says two lines and plays "take_thing"; the knapsack then holds only the dark
        // glass ball, so the pick is gone, the task becomes sunglassball, quest.hiding goes to 2
        // and tag18 to 1.
        quest().on_mission_complete(2101, 5);
        EXPECT_EQ(take_said(), (Strings{"loc21_hiding_open", "loc21_hiding_open2"}));
        EXPECT_EQ(take_sounds(), Strings{"take_thing"});
        EXPECT_EQ(knapsack(), Strings{"darkglassball:1"});
        EXPECT_EQ(tasks(), Strings{"sunglassball"});
        EXPECT_EQ(tag("quest.hiding"), 2);
        EXPECT_EQ(state21("hiding_place2"), 1);
        EXPECT_EQ(tag("quest.21.tag18"), 1);
    });
}

// Every win of either mission runs its actions again, wherever it arrives.
TEST_F(Location21Test, EachWinActsAgainEvenWhenItsTriggerIsDone)
{
    play([&] {
        new_game();
        set("quest.21.tag10", 1);
        set("quest.21.blackface_f", 1);
        set("quest.21.blackface.state", 2);
        quest().on_mission_complete(2100, 5);
        EXPECT_EQ(tag("quest.21.blackface_f"), 2);
        EXPECT_EQ(state21("blackface"), 1);
        EXPECT_EQ(state21("door_close"), 2);
        give("pick3");
        set("quest.21.tag18", 1);
        quest().on_mission_complete(2101, 5);
        EXPECT_EQ(knapsack(), Strings{"darkglassball:1"});
        EXPECT_EQ(tag("quest.hiding"), 2);
    });
}

// One entry runs the door's, the key's and the visit's triggers in this
// order.
TEST_F(Location21Test, TheEntryActsByTheDoorTheKeyAndTheVisit)
{
    // Inputs are the door flag, holding the key and 22 visited; the rest are the values expected
    // after one entry.
    struct Case {
        bool door_open;
        bool key;
        bool seen22;
        int way;
        int pass22;
        int plate;
        int blackface_f;
        int door_close;
        int key_place;
    };
    // Rows, traced: with the door open and 22 unseen, the way is 1, pass22 is 2 and plate is 1;
    // once 22 is seen, pass22 is 1. The key alone sets blackface_f to 1 and drops door_close and
    // key_place to 1. With no door and no key, a seen 22 changes nothing.
    const Case cases[] = {
        {false, false, false, 0, 1, 2, 0, 2, 2},
        {false, true, false, 0, 1, 2, 1, 1, 1},
        {true, false, false, 1, 2, 1, 0, 1, 2},
        {true, false, true, 1, 1, 1, 0, 1, 2},
        {false, false, true, 0, 1, 2, 0, 2, 2},
        {true, true, true, 1, 1, 1, 1, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.door_open) + " door open, " + std::to_string(c.key) + " key, " +
                     std::to_string(c.seen22) + " 22 seen");
        new_game();
        // 22 is removed from the visited map so it counts as unseen unless the row sets it.
        m_profile.m_visited.erase(22);
        set("quest.loc21_door_open", c.door_open ? 1 : 0);
        if (c.key)
            give("patternedkey");
        if (c.seen22)
            m_profile.m_visited[22] = 1;
        enter21();
        EXPECT_EQ(tag("quest.way21to22"), c.way);
        EXPECT_EQ(state21("pass22"), c.pass22);
        EXPECT_EQ(state21("plate"), c.plate);
        EXPECT_EQ(tag("quest.21.blackface_f"), c.blackface_f);
        EXPECT_EQ(state21("door_close"), c.door_close);
        EXPECT_EQ(state21("key_place"), c.key_place);
        EXPECT_EQ(has_token("shield"), c.key);
        leave();
        // Tokens and things are cleared after each row, so a shield or key from one row cannot
        // carry into the next row's checks.
        m_profile.m_tokens.clear();
        m_profile.m_things.clear();
    }
}

TEST_F(Location21Test, EachZoneShowsItsCursor)
{
    struct Case {
        const char* zone;
        const char* held;
        const char* cursor;
    };
    // The first hiding place shows "default" whether or not the pick is held; the second shows
    // "mission" only with the pick and "action" otherwise.
    const Case main_view[] = {
        {"zoom1_zone", "", "zoom"},       {"zoom1_zone", "pick3", "action"},
        {"pass22", "", "move"},           {"pass22", "pick3", "action"},
        {"door_close", "", "action"},     {"key_place", "", "action"},
        {"plate", "", "action"},          {"blackface", "", "mission"},
        {"blackface", "pick3", "action"}, {"sticks", "", "take"},
        {"sticks", "necklace", "action"}, {"chest", "", "action"},
        {"hiding_place", "", "default"},  {"hiding_place", "pick3", "default"},
        {"hiding_place2", "pick3", "mission"}, {"hiding_place2", "", "action"},
        {"hiding_place2", "necklace", "action"},
    };
    // These rows are read only after zoom1_active is set to 1, which switches the cursors to the
    // chest's close-up.
    const Case close_up[] = {
        {"zoom1_close", "", "default"}, {"zoom1_close", "pick3", "action"},
        {"crystal2", "", "take"},       {"weapon1", "", "take"},
        {"weapon2", "necklace", "action"}, {"money", "", "take"},
    };
    new_game();
    for (const char* thing : {"pick3", "necklace"})
        give(thing);
    // Every zone is forced to 2, and the chest view and the way to 22 are enabled, so every row
    // checks an active zone.
    for (const auto& [zone, default_state] : location21_zones())
        set("quest.21." + zone + ".state", 2);
    set("quest.21.zoom1_aviable", 1);
    set("quest.way21to22", 1);
    enter21_again();
    for (const Case& c : main_view)
        EXPECT_EQ(cursor_over(c.zone, c.held), c.cursor) << c.zone << " holding " << c.held;
    // Even though its cursor reads "default", the first hiding place still answers an "action"
    // pointed-zone query at its centre with value 1, both with nothing held and with the pick.
    for (const char* held : {"", "pick3"}) {
        quest().select_thing(StrCache(held));
        point("hiding_place");
        QDGetPointedZone query(StrCache("action"), m_centres.at("hiding_place"));
        quest().process(19, &query);
        EXPECT_EQ(query.value, 1) << held;
    }
    // Ten zones glint; pass22, door_close, plate, hiding_place and zoom1_close are active yet not
    // listed.
    EXPECT_EQ(hintable_zones(), (Strings{"zoom1_zone", "key_place", "blackface", "sticks", "chest", "hiding_place2",
                                         "crystal2", "weapon1", "weapon2", "money"}));
    set("quest.21.zoom1_active", 1);
    for (const Case& c : close_up)
        EXPECT_EQ(cursor_over(c.zone, c.held), c.cursor) << c.zone << " holding " << c.held;
    // Once the close-up is open, the main view's chest falls back to the "default" cursor.
    EXPECT_EQ(cursor_over("chest", ""), "default") << "the main view is closed";
}

// Which view has work left, and which of it is hinted.
TEST_F(Location21Test, EachViewAnswersWhetherWorkIsLeft)
{
    struct Case {
        const char* name;
        Strings done;
        bool main_usable;
        bool chest_usable;
        bool chest_hinted;
    };
    // The main view's work is tags 1, 2, 3, 10, 13, 16, 17 and 18; tags 19 to 22 are the chest's
    // four finds.
    const Strings main_work = {"quest.21.tag1", "quest.21.tag2", "quest.21.tag3", "quest.21.tag10",
                               "quest.21.tag13", "quest.21.tag16", "quest.21.tag17", "quest.21.tag18"};
    // all_main adds only tag19, leaving three finds in the chest.
    Strings all_main = main_work;
    all_main.push_back("quest.21.tag19");
    Strings everything = main_work;
    for (const char* find : {"quest.21.tag19", "quest.21.tag20", "quest.21.tag21", "quest.21.tag22"})
        everything.push_back(find);
    const Case cases[] = {
        {"a new game", {}, true, true, true},
        {"the main view's work done, one find left", all_main, false, true, true},
        {"everything done", everything, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        new_game();
        // 22 is marked seen so that the passage is not counted as pending work.
        m_profile.m_visited[22] = 1;
        for (const std::string& key : c.done)
            set(key, 1);
        set("quest.21.zoom1_aviable", 1);
        enter21();
        // The whole-room answer (view -1) is true when the main view has work or the chest has
        // hinted work; in the middle row, false || true gives true.
        EXPECT_EQ(quest().is_location_usable(21, -1, false), c.main_usable || c.chest_hinted);
        EXPECT_EQ(quest().is_location_usable(21, 1, false), c.chest_usable);
        EXPECT_EQ(quest().is_location_usable(21, 1, true), c.chest_hinted);
        // zoom1_zone stays at 2 only while the chest has finds left, and drops to 1 otherwise.
        EXPECT_EQ(state21("zoom1_zone"), c.chest_usable ? 2 : 1);
        leave();
    }
}

// Game data without the castle's things, talks, tokens or rooms 22 and 24.
class Location21OverOtherDataTest : public CastleFixture {
protected:
    // Builds the fixture over without_area data.
    Location21OverOtherDataTest() : CastleFixture(without_area) {}
};

TEST_F(Location21OverOtherDataTest, NothingThrowsAndNothingIsGiven)
{
    play([&] {
        // Every step runs inside EXPECT_NO_THROW, so any throw fails the test, and the checks
        // after it still run.
        EXPECT_NO_THROW({
            new_game();
            prize_event(21, "goldset");
            m_profile.m_visited[22] = 1;
            set("quest.loc21_door_open", 1);
            enter21();
            for (const auto& [zone, default_state] : location21_zones())
                set("quest.21." + zone + ".state", 2);
            for (const auto& [zone, default_state] : location21_zones()) {
                point(zone);
                click(zone);
            }
            set("quest.21.zoom1_active", 1);
            for (const char* zone : {"crystal2", "weapon1", "weapon2", "money"})
                click(zone);
            quest().on_mission_complete(2100, 5);
            quest().on_mission_complete(2101, 5);
            completion();
            leave();
        });
        // Of everything clicked and won, only the goldset prize reaches the knapsack; no token is
        // granted and no move is made.
        EXPECT_EQ(knapsack(), Strings{"goldset:1"}) << "only the set's piece, which every data has";
        EXPECT_EQ(m_profile.m_tokens.size(), 0u);
        EXPECT_EQ(moves, std::vector<int>{});
    });
}

} // namespace
} // namespace testing
} // namespace vek
