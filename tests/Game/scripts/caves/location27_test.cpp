// Location 27, the begemot's cave, played through the quest: the iron claws
// and the radio given to the begemot, both chests in either order, both
// frozen mushrooms freed in missions 2700 and 2701 in either order, the
// answers, the cursors, the usable query and the completion.
#include "cavesfixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

namespace vek {
namespace testing {
namespace {

using Strings = std::vector<std::string>;

// The numbers of location 27's done tags that count for completion, shared by the usable test and
// the completion test.
constexpr int k_counted[] = {0, 1, 15, 17, 18, 22, 23, 26};

// A thing or gold given, with the sprite its flight starts from.
struct Given {
    // A thing's name, or a gold amount written as a number.
    std::string what;
    // The name of the sprite the flight starts from, empty when nothing flies.
    std::string from;
};

// Lets EXPECT_EQ compare whole vectors of Given.
bool operator==(const Given& a, const Given& b)
{
    return a.what == b.what && a.from == b.from;
}

// Prints a Given in failure messages, for example `200 from 'gold'`.
std::ostream& operator<<(std::ostream& out, const Given& g)
{
    return out << g.what << " from '" << g.from << "'";
}

class Location27Test : public CavesFixture {
protected:
    Location27Test() { record_given(); }
    ~Location27Test() override
    {
        // Skipped when no game data is left, since there is then no quest to disconnect from.
        if (GameData::instance())
            unrecord_given();
    }

    // Both the thing signal and the gold signal are keyed by `this`, so one call detaches both.
    void unrecord_given()
    {
        quest().m_thing_given.disconnect(this);
        quest().m_gold_given.disconnect(this);
    }
    // Again in play: the flow makes the game data anew.
    void record_given()
    {
        // Detaching first keeps a second call from recording each gift twice.
        unrecord_given();
        // A null source becomes an empty name, so a gift with no flight compares equal to `{"...",
        // ""}`.
        const auto name = [](const SharedPtr<Sprite>& source) {
            return std::string(source ? source->name().c_str() : "");
        };
        quest().m_thing_given.connect([this, name](StrCache thing, unsigned long,
                                                   SharedPtr<Sprite> source) { given.push_back({thing.c_str(), name(source)}); },
                                      this);
        // Gold is stored as its number in text, so 200 gold reads as {"200", "gold"}.
        quest().m_gold_given.connect(
            [this, name](int gold, SharedPtr<Sprite> source) { given.push_back({std::to_string(gold), name(source)}); },
            this);
    }

    // Runs the body inside the flow, hooking the recorders to the game data the flow makes before
    // the body starts.
    void play27(const std::function<void()>& body)
    {
        play([&] {
            record_given();
            body();
        });
    }

    // The listed names are the ones these tests read back with scene_var.
    void enter27() { enter(27, location27_zones(), {"claws", "ice", "ice2", "chest1", "chest2", "radio"}); }

    // Unlike the location 16 start, this one also clears missions, so each case sees only the
    // missions it starts itself.
    void start(const std::map<std::string, int>& set_before = {})
    {
        new_game();
        for (const auto& [key, value] : set_before)
            set(key, value);
        enter27();
        take_said();
        take_sounds();
        given.clear();
        missions.clear();
    }

    // Reads a zone's state tag, for example `state27("gold")` reads quest.27.gold.state.
    int state27(const std::string& zone) const { return tag("quest.27." + zone + ".state"); }

    // As after the iron claws and the radio.
    static std::map<std::string, int> claws_and_radio()
    {
        return {{"quest.27.claws_t", 1},
                {"quest.27.radio", 1},
                {"quest.27.left_hand.state", 1},
                {"quest.27.bones.state", 2}};
    }

    std::vector<Given> given;
};

TEST_F(Location27Test, TheClawsTheRadioAndBothChestsInEitherOrder)
{
    const std::pair<const char*, const char*> orders[] = {{"chest1_close", "chest2_close"},
                                                          {"chest2_close", "chest1_close"}};
    play27([&] {
        // Each order starts a fresh game, so both orders play the whole quest from the beginning.
        for (const auto& [first, second] : orders) {
            SCOPED_TRACE(first);
            start();
            hold("chestkey", 1);
            // Before the radio, the key on the first chest only gives that chest's talk and leaves
            // it closed at state 2.
            use("chestkey", "chest1_close");
            EXPECT_EQ(take_said(), Strings{"loc27_click_chest1"}) << "the radio comes first";
            EXPECT_EQ(state27("chest1_close"), 2);

            hold("ironclaws", 1);
            use("ironclaws", "left_hand");
            EXPECT_EQ(take_said(), Strings{"loc27_use_begemot_ironclaws"});
            EXPECT_EQ(count_of("ironclaws"), 0);
            EXPECT_EQ(tag("quest.27.claws_t"), 1);
            EXPECT_EQ(scene_var("claws"), 1);
            EXPECT_EQ(state27("bones"), 2);
            EXPECT_EQ(state27("left_hand"), 1);

            // After the claws, the begemot asks for the radio and adds the begemot_radio task,
            // which the radio then removes.
            click("begemot");
            EXPECT_EQ(take_said(), Strings{"loc27_click_begemot2"});
            EXPECT_EQ(tasks(), Strings{"begemot_radio"});
            hold("radio", 1);
            use("radio", "begemot");
            EXPECT_EQ(take_said(), Strings{"loc27_use_radio_begemot"});
            EXPECT_EQ(count_of("radio"), 0);
            EXPECT_TRUE(tasks().empty());
            EXPECT_EQ(tag("quest.27.radio"), 1);
            EXPECT_EQ(scene_var("radio"), 1);
            click("begemot");
            EXPECT_EQ(take_said(), Strings{"loc27_click_begemot3"});

            // Drains the earlier sounds so only the first chest's sounds are compared.
            take_sounds();
            use("chestkey", first);
            EXPECT_EQ(take_sounds(), (Strings{"unlock", "open_heavy"}));
            EXPECT_EQ(state27(first), 1);
            // The chestkey stays after the first chest and is spent only on the second, whichever
            // chest comes first.
            EXPECT_EQ(count_of("chestkey"), 1) << "kept for the other chest";
            use("chestkey", second);
            EXPECT_EQ(state27(second), 1);
            EXPECT_EQ(count_of("chestkey"), 0);
            EXPECT_EQ(tag("quest.27.chest1"), 1);
            EXPECT_EQ(tag("quest.27.chest2"), 1);
            EXPECT_EQ(scene_var("chest1"), 1);
            EXPECT_EQ(scene_var("chest2"), 1);
            // With both chests open, the gold and the patterned key are at state 2 and can be
            // taken.
            EXPECT_EQ(state27("patternedkey"), 2);
            EXPECT_EQ(state27("gold"), 2);

            take_sounds();
            click("gold");
            click("patternedkey");
            EXPECT_EQ(take_sounds(), (Strings{"take_thing", "take_thing"}));
            // The gold comes through the gold signal as 200 from the gold sprite, and the key
            // comes from its own sprite.
            EXPECT_EQ(given, (std::vector<Given>{{"200", "gold"}, {"patternedkey", "patternedkey"}}));
            EXPECT_EQ(state27("gold"), 0);
            EXPECT_EQ(state27("patternedkey"), 0);
        }
    });
}

TEST_F(Location27Test, BothIcesInEitherOrder)
{
    // An ice zone, the mission it starts, the tag its win books and the mushroom it frees.
    struct Ice {
        const char* zone;
        int mission;
        const char* tag;
        const char* mushroom;
    };
    const Ice ice = {"ice", 2700, "quest.27.ice_t", "mushroom1"};
    const Ice ice2 = {"ice2", 2701, "quest.27.ice2_t", "mushroom2"};
    const std::pair<Ice, Ice> orders[] = {{ice, ice2}, {ice2, ice}};
    play27([&] {
        for (const auto& [first, second] : orders) {
            SCOPED_TRACE(first.zone);
            start();
            // A click on either ice adds the mushroom_ice task.
            click(first.zone);
            EXPECT_EQ(take_said(), Strings{"loc27_click_mushroom_ice"});
            EXPECT_EQ(tasks(), Strings{"mushroom_ice"});

            hold("pick2", 1);
            use("pick2", first.zone);
            EXPECT_EQ(take_said(), Strings{"loc27_use_mushroom_ice_pick2"});
            EXPECT_EQ(missions, std::vector<int>{first.mission});
            // A loss with 4 leaves the ice at state 2, books nothing and gives no mushroom, so
            // pick2 can start the mission again.
            finish_mission(first.mission, 4);
            EXPECT_EQ(state27(first.zone), 2);
            EXPECT_EQ(tag(first.tag), 0);
            EXPECT_TRUE(given.empty());
            use("pick2", first.zone);
            EXPECT_EQ(missions, (std::vector<int>{first.mission, first.mission}));
            take_sounds();
            // A win with 5 books the ice tag, frees the mushroom and keeps pick2. The task stays
            // until the other ice is also won.
            finish_mission(first.mission, 5);
            EXPECT_EQ(take_sounds(), Strings{"take_thing"});
            EXPECT_EQ(tag(first.tag), 1);
            EXPECT_EQ(scene_var(first.zone), 1);
            EXPECT_EQ(state27(first.zone), 1);
            EXPECT_EQ(state27(first.mushroom), 0);
            EXPECT_EQ(tasks(), Strings{"mushroom_ice"}) << "the other ice is still frozen";
            EXPECT_EQ(count_of("pick2"), 1);

            use("pick2", second.zone);
            // Read from the back, since missions still holds the two runs of the first ice.
            EXPECT_EQ(missions.back(), second.mission);
            finish_mission(second.mission, 5);
            EXPECT_TRUE(tasks().empty());
            EXPECT_EQ(tag(second.tag), 1);
            EXPECT_EQ(state27(second.mushroom), 0);
            // Each mushroom flies from its own sprite, in the order the ices were won.
            EXPECT_EQ(given, (std::vector<Given>{{"mushrooms", first.mushroom}, {"mushrooms", second.mushroom}}));
            EXPECT_EQ(count_of("mushrooms"), 2);
        }
    });
}

// The win reaches the block wherever the player is; the mushroom then
// comes without a flight.
TEST_F(Location27Test, AnIceWonFromAnotherLocation)
{
    play27([&] {
        // ice2 is already won, so this win is the last one and removes the task.
        start({{"quest.27.ice2_t", 1}});
        quest().add_task(StrCache("mushroom_ice"));
        enter(19, std::vector<std::string>{"door"});
        finish_mission(2700, 5);
        // The mushroom comes with no source, since location 27's sprites are not on screen.
        EXPECT_EQ(given, (std::vector<Given>{{"mushrooms", ""}}));
        EXPECT_EQ(state27("ice"), 1);
        EXPECT_EQ(state27("mushroom1"), 0);
        EXPECT_TRUE(tasks().empty());
        EXPECT_EQ(tag("quest.27.tag22"), 1);
    });
}

TEST_F(Location27Test, TheBegemotsAnswersByClawsRadioAndThing)
{
    // claws and radio are the tags set before the act, zone is where the act happens, thing is the
    // thing used (empty for a click), talks are the lines expected, taken says whether the thing
    // is spent, and tasks is the task list expected.
    struct Case {
        int claws;
        int radio;
        const char* zone;
        const char* thing;
        Strings talks;
        bool taken;
        Strings tasks;
    };
    const Case cases[] = {
        {0, 0, "begemot", "", {"loc27_click_begemot1"}, false, {}},
        {1, 0, "begemot", "", {"loc27_click_begemot2"}, false, {"begemot_radio"}},
        {1, 1, "begemot", "", {"loc27_click_begemot3"}, false, {}},
        {0, 0, "left_hand", "", {"loc27_click_hand"}, false, {}},
        {0, 0, "begemot", "radio", {"loc27_click_begemot1"}, false, {}},
        {0, 0, "left_hand", "radio", {"loc27_click_begemot1"}, false, {}},
        {1, 0, "begemot", "radio", {"loc27_use_radio_begemot"}, true, {}},
        {0, 0, "begemot", "frog", {"loc27_click_begemot1"}, false, {}},
        {1, 0, "begemot", "frog", {"loc27_use_frog_begemot"}, false, {}},
        {0, 0, "begemot", "radiooff", {"common_use_radiooff"}, false, {}},
        {1, 1, "begemot", "radiooff", {"common_use_radiooff"}, false, {}},
        {0, 0, "left_hand", "breakfast", {"loc27_use_begemot_breakfast"}, false, {}},
        {1, 0, "begemot", "breakfast", {"loc27_use_begemot_breakfast"}, false, {}},
        {0, 0, "begemot", "ironclaws", {"loc27_use_begemot_ironclaws"}, true, {}},
    };
    play27([&] {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.zone) + " claws " + std::to_string(c.claws) + " radio " +
                         std::to_string(c.radio) + " holding " + c.thing);
            // Each case starts a fresh game with just these two tags set.
            start({{"quest.27.claws_t", c.claws}, {"quest.27.radio", c.radio}});
            if (*c.thing) {
                hold(c.thing, 1);
                use(c.thing, c.zone);
                EXPECT_EQ(count_of(c.thing), c.taken ? 0 : 1);
            } else {
                click(c.zone);
            }
            EXPECT_EQ(take_said(), c.talks);
            EXPECT_EQ(tasks(), c.tasks);
        }
    });
}

TEST_F(Location27Test, TheChestsAnswersByRadioAndThing)
{
    struct Case {
        int radio;
        const char* zone;
        const char* thing;
        Strings talks;
        Strings sounds;
        bool opened;
    };
    // The shared line for a key that does not fit a chest.
    const Strings wrong_key = {"common_use_wrong_key"};
    const Case cases[] = {
        {0, "chest1_close", "", {"loc27_click_chest1"}, {}, false},
        {1, "chest1_close", "", {"common_click_chest"}, {"open_fail_heavy"}, false},
        {0, "chest2_close", "", {"common_click_chest"}, {"open_fail_heavy"}, false},
        {0, "chest1_close", "chestkey", {"loc27_click_chest1"}, {}, false},
        {0, "chest1_close", "lockkey", {"loc27_click_chest1"}, {}, false},
        {0, "chest1_close", "doorkey", {"loc27_click_chest1"}, {}, false},
        {0, "chest1_close", "dresserkey", {"loc27_click_chest1"}, {}, false},
        {1, "chest1_close", "lockkey", wrong_key, {"unlock_fail"}, false},
        {1, "chest1_close", "doorkey", wrong_key, {"unlock_fail"}, false},
        {1, "chest1_close", "dresserkey", wrong_key, {"unlock_fail"}, false},
        {1, "chest1_close", "chestkey", {}, {"unlock", "open_heavy"}, true},
        {0, "chest2_close", "lockkey", wrong_key, {"unlock_fail"}, false},
        {1, "chest2_close", "doorkey", wrong_key, {"unlock_fail"}, false},
        {0, "chest2_close", "dresserkey", wrong_key, {"unlock_fail"}, false},
        {0, "chest2_close", "chestkey", {}, {"unlock", "open_heavy"}, true},
    };
    play27([&] {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.zone) + " radio " + std::to_string(c.radio) + " holding " + c.thing);
            start({{"quest.27.radio", c.radio}});
            if (*c.thing) {
                hold(c.thing, 1);
                use(c.thing, c.zone);
                // Each case opens at most one chest, so even the chestkey is still held
                // afterwards.
                EXPECT_EQ(count_of(c.thing), 1) << "one chest open, the key stays";
            } else {
                click(c.zone);
            }
            EXPECT_EQ(take_said(), c.talks);
            EXPECT_EQ(take_sounds(), c.sounds);
            EXPECT_EQ(state27(c.zone), c.opened ? 1 : 2);
        }
    });
}

TEST_F(Location27Test, TheBonesAnswerOnceActive)
{
    // With claws_and_radio the bones start at state 2.
    start(claws_and_radio());
    click("bones");
    EXPECT_EQ(take_said(), Strings{"loc27_click_bones"});
    // The first click answers and drops the bones to 1, after which they say nothing.
    EXPECT_EQ(state27("bones"), 1);
    click("bones");
    EXPECT_EQ(take_said(), Strings{}) << "inert again";
}

TEST_F(Location27Test, CursorsOverTheZones)
{
    struct Case {
        const char* zone;
        const char* held;
        const char* cursor;
    };
    const Case cases[] = {
        {"ice", "pick2", "mission"},      {"ice2", "pick2", "mission"},      {"ice", "", "action"},
        {"ice2", "pick", "action"},       {"begemot", "", "tell"},           {"begemot", "pick2", "action"},
        {"gold", "", "take"},             {"gold", "pick2", "action"},       {"patternedkey", "", "take"},
        {"patternedkey", "pick", "action"}, {"chest1_close", "", "action"}, {"bones", "", "action"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.zone) + " holding " + c.held);
        // Every case starts with the gold and the patterned key takeable, and with both pick and
        // pick2 held. Only pick2 over an ice gives the mission cursor.
        std::map<std::string, int> open = claws_and_radio();
        open["quest.27.gold.state"] = 2;
        open["quest.27.patternedkey.state"] = 2;
        start(open);
        hold("pick", 1);
        hold("pick2", 1);
        EXPECT_EQ(cursor_over(c.zone, c.held), c.cursor);
    }
}

TEST_F(Location27Test, TheBegemotAndTheBonesNeverGlint)
{
    start(claws_and_radio());
    const Strings names = hintable_zones();
    // The begemot and the bones are never among the hinted zones, while the ice appears exactly
    // once.
    EXPECT_EQ(std::count(names.begin(), names.end(), "begemot"), 0);
    EXPECT_EQ(std::count(names.begin(), names.end(), "bones"), 0);
    EXPECT_EQ(std::count(names.begin(), names.end(), "ice"), 1);
}

// A counted step left to do keeps the cave usable, also while it is
// disabled; the answers never do.
TEST_F(Location27Test, UsableWhileACountedStepIsLeftEvenDisabled)
{
    // Starts a new game and books every counted tag except `left`. With -1, which matches no tag,
    // every counted tag is booked.
    const auto all_done_but = [&](int left) {
        new_game();
        for (int n : k_counted)
            if (n != left)
                set("quest.27.tag" + std::to_string(n), 1);
    };
    for (int left : k_counted) {
        SCOPED_TRACE(left);
        all_done_but(left);
        // Each counted tag still missing keeps location 27 usable.
        EXPECT_TRUE(quest().is_location_usable(27, -1, false));
    }
    all_done_but(-1);
    EXPECT_FALSE(quest().is_location_usable(27, -1, false)) << "only answers are left";
}

TEST_F(Location27Test, WhatCountsForTheCompletion)
{
    new_game();
    const auto [total, done] = completion();
    // Sets each tag 0 to 27 alone and then resets it. Only the numbers in k_counted raise done by
    // one; total stays the same.
    for (int n = 0; n <= 27; ++n) {
        SCOPED_TRACE(n);
        const std::string key = "quest.27.tag" + std::to_string(n);
        set(key, 1);
        const bool counts = std::count(std::begin(k_counted), std::end(k_counted), n) != 0;
        EXPECT_EQ(completion(), std::make_pair(total, done + (counts ? 1 : 0)));
        set(key, 0);
    }
}

// The first chest's key is hinted only once the radio is given.
TEST_F(Location27Test, TheChestKeysHintWaitsForTheRadio)
{
    for (int radio : {0, 1}) {
        SCOPED_TRACE(radio);
        start({{"quest.27.radio", radio}});
        hold("chestkey", 1);
        const Strings hints = hints_at(27);
        // The chest1 hint appears once with the radio and not at all without it, while the chest2
        // hint appears once either way.
        EXPECT_EQ(std::count(hints.begin(), hints.end(), "!chestkey *chest1_close"), radio);
        EXPECT_EQ(std::count(hints.begin(), hints.end(), "!chestkey *chest2_close"), 1);
    }
}

// An answer still books its own done tag.
TEST_F(Location27Test, AnAnswerIsBookedDone)
{
    start();
    click("left_hand");
    // A click on the left hand books tag9, which k_counted does not hold.
    EXPECT_EQ(tag("quest.27.tag9"), 1);
}

// Game data without the caves: the block plays on, every missing thing
// counting as not there.
class Location27OverOtherDataTest : public ScriptFixture {
protected:
    // Loads the caves script for location 27 alone over game data without the caves.
    Location27OverOtherDataTest() { load({}, {}, {27}, "", k_caves_slot, caves_script); }
};

TEST_F(Location27OverOtherDataTest, MissingThingsAndTalksThrowNothing)
{
    in_play([&] {
        new_game();
        // The tags are set before entering so the zones behind the claws, the radio and the chests
        // are live while every zone is pointed at and clicked.
        m_profile.set_tag("quest.27.claws_t", 1);
        m_profile.set_tag("quest.27.radio", 1);
        m_profile.set_tag("quest.27.gold.state", 2);
        m_profile.set_tag("quest.27.patternedkey.state", 2);
        enter(27, location27_zones());
        for (const auto& [zone, state] : location27_zones()) {
            point(zone);
            click(zone);
        }
        hold("battery", 1);
        use("battery", "begemot");
        // Both ice missions are won, and completion, hints and the usable query are then run
        // against the missing data.
        quest().on_mission_complete(2700, 5);
        quest().on_mission_complete(2701, 5);
        completion();
        hints_at(27);
        quest().is_location_usable(27, -1, true);
    });
    // The battery is the only thing held, and nothing was added to it.
    EXPECT_EQ(knapsack(), Strings{"battery:1"}) << "nothing the data lacks was given";
    // The test expects tag23 to be booked after both wins, even though no mushroom came.
    EXPECT_EQ(tag("quest.27.tag23"), 1) << "the win is booked though no mushroom came";
}

} // namespace
} // namespace testing
} // namespace vek
