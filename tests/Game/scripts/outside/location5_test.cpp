// Location 5 as the player meets it: the fire laid and lit, the stone head
// that opens the way to location 6, the pot, its two ingredients and the
// potion, the stone piles' games and their finds; the passage's state and
// cursor, and the remarks on the fire place.
#include "outsidefixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace vek {
namespace testing {
namespace {

using Strings = std::vector<std::string>;

class Location5Test : public OutsideFixture {
protected:
    // Reads a zone state of location 5. The tests name state 1 inert and 2 woken, and the
    // passage's hidden case is 0.
    int zone5(const char* zone) { return zone_state(5, zone); }
};

TEST_F(Location5Test, TheMainChainFromWoodOnTheFireToThePotionAndBothPiles)
{
    play([&] {
        new_game();
        // The weld_potion task is added so its removal when the potion is ready can be checked.
        quest().add_task(StrCache("weld_potion"));
        enter_location5();
        EXPECT_EQ(said(), Strings{"loc5_enter"});
        // At the entry only fire1 and stone_pile1_big answer; every listed zone starts inert at 1.
        EXPECT_EQ(zone5("fire1"), 2);
        EXPECT_EQ(zone5("stone_pile1_big"), 2);
        for (const char* inert : {"fire2", "branches", "idol", "pot2", "pot3", "pass6", "stonepile2_big"})
            EXPECT_EQ(zone5(inert), 1) << inert;

        // The wood laid, then lit.
        give("wood");
        heard();
        // Laying the wood plays the select sound and then branches_on_fire. It uses the wood up,
        // books branches_t, shows the branches and makes fire1 inert.
        use("wood", "fire1");
        EXPECT_EQ(heard(), (Strings{"select_thing", "branches_on_fire"}));
        EXPECT_EQ(count_of("wood"), 0);
        EXPECT_EQ(tag("quest.5.branches_t"), 1);
        EXPECT_EQ(scene_var("branches"), 1);
        EXPECT_EQ(zone5("branches"), 2);
        EXPECT_EQ(zone5("fire1"), 1);
        // Without matches the branches remark on their absence and give the fire task; with
        // matches held the remark changes.
        click("branches");
        EXPECT_EQ(said(), Strings{"loc5_click_fire_place_no_mathes"});
        EXPECT_TRUE(has_task("fire"));
        give("matches");
        click("branches");
        EXPECT_EQ(said(), Strings{"loc5_click_fire_place_ready_for_mathes"});
        const std::int64_t lit = now();
        // Lighting takes at least 2500. It uses the matches, sets the fire and the
        // cave_mini_back_f mark, removes the fire task and wakes fire2, the second pile and the
        // idol.
        use("matches", "branches");
        EXPECT_GE(now() - lit, 2500);
        EXPECT_EQ(said(), Strings{"loc5_fire"});
        EXPECT_EQ(count_of("matches"), 0);
        EXPECT_EQ(scene_var("fire"), 1);
        EXPECT_EQ(map_var("cave_mini_back_f"), 1);
        EXPECT_FALSE(has_task("fire"));
        EXPECT_EQ(zone5("branches"), 1);
        for (const char* woken : {"fire2", "stonepile2_big", "idol"})
            EXPECT_EQ(zone5(woken), 2) << woken;

        // The head moves and opens the way on.
        const std::int64_t moved = now();
        // Moving the head takes at least 3000. It books quest.way5to6 and the head_5_f mark, opens
        // pass6 and links rooms 5 and 6.
        click("idol");
        EXPECT_GE(now() - moved, 3000);
        EXPECT_EQ(zone5("idol"), 1);
        EXPECT_EQ(scene_var("idol_pos"), 1);
        EXPECT_EQ(tag("quest.way5to6"), 1);
        EXPECT_EQ(map_var("head_5_f"), 1);
        EXPECT_EQ(zone5("pass6"), 2);
        EXPECT_TRUE(quest().rooms_connected(5, 6));

        // The pot boils after its wait, then takes its two ingredients.
        give("pot");
        const std::int64_t put = now();
        // Putting the pot on takes at least 2400. It sets the pot scene variable to 2, makes fire2
        // inert and shows pot2.
        use("pot", "fire2");
        EXPECT_GE(now() - put, 2400);
        EXPECT_EQ(count_of("pot"), 0);
        EXPECT_EQ(scene_var("pot"), 2);
        EXPECT_EQ(zone5("fire2"), 1);
        EXPECT_EQ(zone5("pot2"), 2);
        give("moths");
        give("spicery");
        // The first ingredient is silent: the count becomes 1 and pot2 stays at 2. The second
        // makes the count 2, shows the potion in pot3, removes the task and leaves neither
        // ingredient held.
        use("spicery", "pot2");
        EXPECT_EQ(said(), Strings{});
        EXPECT_EQ(tag("quest.5.ingredients_count"), 1);
        EXPECT_EQ(zone5("pot2"), 2);
        use("moths", "pot2");
        EXPECT_EQ(said(), Strings{"loc5_potion_ready"});
        EXPECT_EQ(scene_var("ingredients_count"), 2);
        EXPECT_EQ(scene_var("potion"), 1);
        EXPECT_EQ(zone5("pot2"), 1);
        EXPECT_EQ(zone5("pot3"), 2);
        EXPECT_FALSE(has_task("weld_potion"));
        EXPECT_EQ(count_of("moths") + count_of("spicery"), 0);

        // The bottle scoops the potion, which flies from the pot's centre.
        Vector2<float> from{-1.0f, -1.0f};
        // The handler is keyed by this, so disconnect(this) removes it right after the scoop.
        quest().m_thing_given.connect(
            [&](StrCache thing, unsigned long, SharedPtr<Sprite> source) {
                if (thing == StrCache("mothpotion") && source)
                    from = source->position();
            },
            this);
        give("emptybottle");
        use("emptybottle", "pot3");
        quest().m_thing_given.disconnect(this);
        EXPECT_EQ(said(), Strings{"loc5_take_potion"});
        EXPECT_EQ(count_of("emptybottle"), 0);
        EXPECT_EQ(count_of("mothpotion"), 1);
        EXPECT_EQ(zone5("pot3"), 1);
        // The recorded position must equal pot3's world centre exactly.
        const Vector2<float> centre = location.scene->find(StrCache("pot3"), false)->world_center();
        EXPECT_EQ(from.x, centre.x);
        EXPECT_EQ(from.y, centre.y);

        // The piles: each game lost changes nothing, won it gives its find.
        click("stone_pile1_big");
        // The first click remarks on the stone and starts mission 500; the lost game (4) leaves
        // the pile at 2.
        EXPECT_EQ(said(), Strings{"common_click_stone"});
        EXPECT_EQ(missions, std::vector<int>{500});
        quest().on_mission_complete(500, 4);
        EXPECT_EQ(zone5("stone_pile1_big"), 2);
        // The game is played again, its talk dropped, and won.
        click("stone_pile1_big");
        said();
        quest().on_mission_complete(500, 5);
        EXPECT_EQ(said(), Strings{"loc5_take_deercranium"});
        EXPECT_EQ(count_of("deercranium"), 1);
        // The deercranium zone ends at 0 while the skull is held.
        EXPECT_EQ(zone5("deercranium"), 0);
        EXPECT_EQ(zone5("stone_pile1_big"), 1);
        EXPECT_EQ(scene_var("stonepile1"), 1);
        EXPECT_EQ(tag("quest.5.tag2"), 1);

        click("stonepile2_big");
        // The second pile starts 501 straight away, after the two runs of 500.
        EXPECT_EQ(missions, (std::vector<int>{500, 500, 501}));
        said();
        quest().on_mission_complete(501, 5);
        // The win adds the crystal token to the profile's tokens and speaks the two common token
        // remarks. It makes the pile inert and books tag3.
        EXPECT_EQ(m_profile.m_tokens.count(StrCache("crystal")), 1u);
        EXPECT_EQ(said(), (Strings{"common_new_token", "common_new_token2"}));
        EXPECT_EQ(zone5("crystal"), 0);
        EXPECT_EQ(zone5("stonepile2_big"), 1);
        EXPECT_EQ(scene_var("stonepile2"), 1);
        EXPECT_EQ(tag("quest.5.tag3"), 1);
    });
}

// The crystal's prize remarks on it only before location 6 is known; the
// step is booked either way.
TEST_F(Location5Test, TheCrystalPrizeRemarksOnlyBeforeLocationSix)
{
    // The event is fired once with location 6 unknown and once with it visited, without play().
    for (bool six_visited : {false, true}) {
        SCOPED_TRACE(six_visited);
        new_game();
        if (six_visited)
            quest().mark_location_visited(6);
        said();
        // Mission 501's crystal event is fired directly rather than through the pile's game.
        quest().fire_event(Quest::mission_event(501, "crystal"));
        EXPECT_EQ(said(), six_visited ? Strings{} : Strings{"loc5_take_crystal"});
        EXPECT_EQ(tag("quest.5.tag4"), 1);
    }
}

// The remarks on the fire place, the fire and the pot, each every time.
TEST_F(Location5Test, TheRemarksOfThePlace)
{
    // Each case gives a setup step, the thing held (empty for a click), the zone, the talk
    // expected and the task expected afterwards (nullptr for none).
    struct Case {
        const char* name;
        std::function<void()> before;
        const char* held;
        const char* zone;
        Strings talks;
        const char* task;
    };
    // The setup step that does nothing.
    const auto none = [] {};
    const Case cases[] = {
        {"fire place", none, "", "fire1", {"loc5_click_fire_place"}, nullptr},
        {"fire place after location 3",
         [&] { quest().mark_location_visited(3); },
         "",
         "fire1",
         {"loc5_click_fire_place"},
         "fire"},
        {"fire", none, "", "fire2", {"loc5_click_fire"}, nullptr},
        {"pot", none, "", "pot2", {"loc5_click_pot"}, nullptr},
        {"pot of the illusion",
         [&] { set_tag("quest.sham_task5", 1); },
         "",
         "pot2",
         {"loc5_click_pot_illusion"},
         nullptr},
        {"potion", none, "", "pot3", {"loc5_click_potion"}, nullptr},
        {"breakfast on the fire", none, "breakfast", "fire2", {"common_bad_idea"}, nullptr},
        {"photo on the fire", none, "photo", "fire2", {"common_bad_idea"}, nullptr},
        {"breakfast in the pot", none, "breakfast", "pot2", {"common_bad_idea"}, nullptr},
        {"moths on the fire", none, "moths", "fire2", {"common_bad_idea"}, nullptr},
        {"spicery on the fire", none, "spicery", "fire2", {"common_bad_idea"}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        new_game();
        // The four things are given and fire2, pot2 and pot3 are set to 2, so every zone can be
        // used without playing the chain.
        for (const char* thing : {"breakfast", "photo", "moths", "spicery"})
            give(thing);
        for (const char* zone : {"fire2", "pot2", "pot3"})
            set_tag(std::string("quest.5.") + zone + ".state", 2);
        // The setup runs before the build, so a visited location 3 or the sham tag is already in
        // place when the location is built.
        c.before();
        build_location5();
        said();
        // Each action is done twice with the same talk expected, showing that the remarks repeat.
        for (int i = 0; i < 2; ++i) {
            if (*c.held)
                use(c.held, c.zone);
            else
                click(c.zone);
            EXPECT_EQ(said(), c.talks);
        }
        // c.task serves only as a flag. Only the fire place with location 3 visited leaves the
        // fire task.
        EXPECT_EQ(has_task("fire"), c.task != nullptr);
    }
}

// On each build an open passage stays open only while location 6 can be
// entered; one made inert stays inert.
TEST_F(Location5Test, ThePassageIsCheckedAgainAtEachBuild)
{
    // Each case gives the starting pass6 state, the way5to6 link, whether 6 is visited and the
    // state expected after the build.
    struct Case {
        const char* name;
        int state;
        int link;
        bool six_visited;
        int after;
    };
    const Case cases[] = {
        {"open, linked, 6 unknown", 2, 1, false, 2},
        {"open, not linked", 2, 0, false, 1},
        {"open, 6 visited with nothing left", 2, 1, true, 1},
        {"inert, linked", 1, 1, false, 1},
        {"hidden", 0, 1, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        new_game();
        // Location 5 is marked visited before its build in every case.
        quest().mark_location_visited(5);
        if (c.six_visited)
            quest().mark_location_visited(6);
        set_tag("quest.way5to6", c.link);
        set_tag("quest.5.pass6.state", c.state);
        build_location5();
        // For example, "open, not linked" starts at 2 and the build drops it to 1, while "hidden"
        // stays at 0.
        EXPECT_EQ(zone5("pass6"), c.after);
        quest().on_location_leave();
    }
}

TEST_F(Location5Test, EachZoneShowsItsCursorForWhatIsHeld)
{
    struct Case {
        const char* zone;
        const char* held;
        bool six_visited;
        const char* cursor;
    };
    // pass6 shows mission_move while location 6 is unvisited and plain move once it is visited;
    // holding wood gives action on any zone listed.
    const Case cases[] = {
        {"pass6", "", false, "mission_move"},     {"pass6", "", true, "move"},
        {"pass6", "wood", false, "action"},       {"stone_pile1_big", "", false, "mission"},
        {"stonepile2_big", "", false, "mission"}, {"stonepile2_big", "wood", false, "action"},
        {"fire2", "", false, "action"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.zone) + " holding '" + c.held + "'");
        new_game();
        give("wood");
        if (c.six_visited)
            quest().mark_location_visited(6);
        for (const char* zone : {"pass6", "stonepile2_big", "fire2"})
            set_tag(std::string("quest.5.") + zone + ".state", 2);
        set_tag("quest.way5to6", 1);
        quest().mark_location_visited(5);
        build_location5();
        // Once location 6 is visited the build closes the passage; the
        // pointer finds the zone by its state.
        set_tag("quest.5.pass6.state", 2);
        EXPECT_EQ(cursor_over(c.zone, c.held), c.cursor);
        // Leaving ends each case's location before the next new game.
        quest().on_location_leave();
    }
}

// The passage leads on to location 6, and is a step to take until it has
// been.
TEST_F(Location5Test, ThePassageLeadsToLocationSix)
{
    std::vector<int> changes;
    // Each location change is recorded; the handler is keyed by this for the disconnect at the
    // end.
    quest().m_change_location.connect([&](int to) { changes.push_back(to); }, this);
    new_game();
    quest().mark_location_visited(5);
    set_tag("quest.way5to6", 1);
    set_tag("quest.5.pass6.state", 2);
    build_location5();
    click("pass6");
    // One click on the open passage asks for location 6 exactly once.
    EXPECT_EQ(changes, std::vector<int>{6});
    quest().m_change_location.disconnect(this);
}

} // namespace
} // namespace testing
} // namespace vek
