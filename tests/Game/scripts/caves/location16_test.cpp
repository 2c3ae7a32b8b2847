// Location 16, the father's prison, played through the quest: the talks and
// the breakfast, the lock opened with the key, which frees the father and
// opens the ways home, the chains cut in mission 1600, the mushrooms under
// the stone, the cursors and what counts for the completion.
#include "cavesfixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace vek {
namespace testing {
namespace {

using Strings = std::vector<std::string>;

class Location16Test : public CavesFixture {
protected:
    // A thing given, with the picture its flight starts from.
    struct Given {
        std::string thing;
        SharedPtr<Sprite> source;
    };

    // Hooked here as well as in play16, so tests that never call play16 still record what is
    // given.
    Location16Test() { record_given(); }
    ~Location16Test() override
    {
        // Skipped when no game data is left, since there is then no quest to disconnect from.
        if (GameData::instance())
            quest().m_thing_given.disconnect(this);
    }

    // Again in play: the flow makes the game data anew.
    void record_given()
    {
        // Disconnecting by the key `this` before connecting keeps a second call from recording
        // each thing twice.
        quest().m_thing_given.disconnect(this);
        quest().m_thing_given.connect(
            [this](StrCache thing, unsigned long, SharedPtr<Sprite> source) {
                // Stored in the order the quest reports them, so `given[0]` is the first thing
                // given.
                given.push_back({thing.c_str(), source});
            },
            this);
    }

    // Runs the body inside the flow, hooking the recorder to the game data the flow makes before
    // the body starts.
    void play16(const std::function<void()>& body)
    {
        play([&] {
            record_given();
            body();
        });
    }

    // Enters with this location's zones and the names father and stone_pos, the same names the
    // tests later read back with scene_var.
    void enter16() { enter(16, location16_zones(), {"father", "stone_pos"}); }

    // Tags in `set_before` are set after the new game and before entering, so the location already
    // sees them on entry. Draining talks, sounds and given afterwards leaves each check with only
    // what the test's own actions produced.
    void start(const std::map<std::string, int>& set_before = {})
    {
        new_game();
        for (const auto& [key, value] : set_before)
            set(key, value);
        enter16();
        take_said();
        take_sounds();
        given.clear();
    }

    // Reads a zone's state tag, for example `state16("lock")` reads quest.16.lock.state. The tests
    // read 2 for the closed lock and 1 once opened.
    int state16(const std::string& zone) const { return tag("quest.16." + zone + ".state"); }

    // The lock opened, as after the key.
    static std::map<std::string, int> unlocked()
    {
        return {{"quest.16.chains.state", 2}, {"quest.16.lock.state", 1}, {"quest.16.father_zone.state", 0}};
    }

    // Cleared by start, and again by tests that want only the things from one step.
    std::vector<Given> given;
};

TEST_F(Location16Test, FromTheFirstTalkToTheChainsCut)
{
    play16([&] {
        start();
        // The first talk gives dialog0, raises father_dialog from 0 to 1 and adds the free_father
        // task.
        click("father_zone");
        EXPECT_EQ(take_said(), Strings{"loc16_father_dialog0"});
        EXPECT_EQ(tag("quest.16.father_dialog"), 1);
        EXPECT_EQ(tasks(), Strings{"free_father"});

        // The breakfast is eaten, the father gives one mushroom and father_dialog jumps to 2, so
        // the next click gives dialog2.
        hold("breakfast", 1);
        use("breakfast", "father_zone");
        EXPECT_EQ(take_said(), Strings{"loc16_use_breakfast_father"}) << "after the talk only the meal";
        EXPECT_EQ(count_of("breakfast"), 0);
        EXPECT_EQ(count_of("mushrooms"), 1);
        EXPECT_EQ(tag("quest.16.father_dialog"), 2);
        click("father_zone");
        EXPECT_EQ(take_said(), Strings{"loc16_father_dialog2"});

        // The chains wait for the lock.
        hold("nippers", 1);
        // While the lock is closed the nippers start no mission and the way from 8 to 92 stays
        // shut.
        use("nippers", "chains");
        EXPECT_TRUE(missions.empty());
        EXPECT_FALSE(connected(8, 92));

        hold("lockkey", 1);
        use("lockkey", "lock");
        EXPECT_EQ(take_said(), Strings{"loc16_use_lockkey_lock"});
        // The sounds were last drained at start, so the breakfast's eat_up and take_thing come
        // before the key's unlock.
        EXPECT_EQ(take_sounds(), (Strings{"eat_up", "take_thing", "unlock"}));
        EXPECT_EQ(count_of("lockkey"), 0);
        EXPECT_EQ(tag("quest.16.father"), 1);
        EXPECT_EQ(scene_var("father"), 1);
        EXPECT_EQ(tag("quest.father_16_f"), 1);
        EXPECT_EQ(map_var("father_16_f"), 1);
        EXPECT_TRUE(tasks().empty());
        EXPECT_EQ(state16("father_zone"), 0);
        EXPECT_EQ(state16("lock"), 1);
        EXPECT_EQ(state16("chains"), 2);
        // The key opens three ways into 92: from 8, 90 and 91.
        for (const auto& [a, b] : {std::pair<int, int>{8, 92}, {90, 92}, {91, 92}})
            EXPECT_TRUE(connected(a, b)) << a << "-" << b;

        click("chains");
        EXPECT_EQ(take_said(), Strings{"loc16_click_chain"});
        EXPECT_EQ(take_sounds(), Strings{"clank"});
        EXPECT_EQ(tasks(), Strings{"take_chain"});

        // Lost, then played again and won.
        use("nippers", "chains");
        EXPECT_EQ(missions, std::vector<int>{1600});
        finish_mission(1600, 4);
        EXPECT_EQ(count_of("chains"), 0);
        EXPECT_EQ(state16("chains"), 2);
        EXPECT_EQ(tag("quest.16.tag16"), 0);
        use("nippers", "chains");
        EXPECT_EQ(missions, (std::vector<int>{1600, 1600}));
        // Cleared so that only what the won mission gives is checked.
        given.clear();
        finish_mission(1600, 5);
        EXPECT_EQ(take_said(), Strings{"loc16_take_chain"});
        EXPECT_EQ(take_sounds(), (Strings{"take_thing", "take_thing", "take_thing"}));
        EXPECT_EQ(count_of("chains"), 3);
        // The win gives three chains, but only the first flies from the chain sprite; the other
        // two come with no source.
        ASSERT_EQ(given.size(), 3u);
        ASSERT_TRUE(given[0].source);
        EXPECT_STREQ(given[0].source->name().c_str(), "chain");
        EXPECT_FALSE(given[1].source);
        EXPECT_FALSE(given[2].source);
        EXPECT_EQ(state16("chain"), 0);
        // The chains end at state 1 and the chain at 0. The take_chain task goes, and tag16 books
        // the win.
        EXPECT_EQ(state16("chains"), 1);
        EXPECT_TRUE(tasks().empty());
        EXPECT_EQ(tag("quest.16.tag16"), 1);
    });
}

TEST_F(Location16Test, TheFathersAnswersByDialogAndThing)
{
    play16([&] {
        // dialog is the father_dialog set before the act, thing is the thing used (empty for a
        // bare click), talks are the lines expected, dialog_after is father_dialog afterwards, and
        // tasks is the task list expected.
        struct Case {
            int dialog;
            const char* thing;
            Strings talks;
            int dialog_after;
            Strings tasks;
        };
        const Case cases[] = {
            {0, "", {"loc16_father_dialog0"}, 1, {"free_father"}},
            {1, "", {"loc16_father_dialog1"}, 1, {}},
            {2, "", {"loc16_father_dialog2"}, 2, {}},
            {3, "", {}, 3, {}},
            {-1, "", {}, -1, {}},
            // Before the first talk the breakfast comes with the greeting.
            {0, "breakfast", {"loc16_father_dialog0", "loc16_use_breakfast_father"}, 2, {"free_father"}},
            {1, "breakfast", {"loc16_use_breakfast_father"}, 2, {"free_father"}},
            {2, "breakfast", {"loc16_use_breakfast_father"}, 2, {"free_father"}},
            {0, "lockkey", {"loc16_use_key_father"}, 0, {}},
            {0, "pot", {"loc16_use_pot_father"}, 0, {}},
            {1, "photo", {"loc16_use_photo_father"}, 1, {}},
            {2, "ironclaws", {"home_use_ironclaws_father"}, 2, {}},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(std::to_string(c.dialog) + " holding " + c.thing);
            // Every case starts a fresh game, so no case sees what an earlier one did.
            start({{"quest.16.father_dialog", c.dialog}});
            if (*c.thing) {
                hold(c.thing, 1);
                use(c.thing, "father_zone");
            } else {
                click("father_zone");
            }
            EXPECT_EQ(take_said(), c.talks);
            EXPECT_EQ(tag("quest.16.father_dialog"), c.dialog_after);
            EXPECT_EQ(tasks(), c.tasks);
            // Only the breakfast yields a mushroom; every other case leaves the count at 0.
            EXPECT_EQ(count_of("mushrooms"), std::string(c.thing) == "breakfast" ? 1 : 0);
            EXPECT_EQ(state16("lock"), 2) << "only the lock's own key opens it";
        }
    });
}

// The mushrooms fly from the father's hands, in the picture of one.
TEST_F(Location16Test, TheBreakfastsMushroomsFlyFromTheFather)
{
    play16([&] {
        start();
        hold("breakfast", 1);
        use("breakfast", "father_zone");
        EXPECT_EQ(take_sounds(), (Strings{"eat_up", "take_thing"}));
        ASSERT_EQ(given.size(), 1u);
        EXPECT_EQ(given[0].thing, "mushrooms");
        ASSERT_TRUE(given[0].source);
        // The sprite itself stays hidden; it only gives the flight its starting point, the
        // father_zone centre.
        EXPECT_TRUE(given[0].source->hidden()) << "only the flight shows it";
        const Vector2<float> at = given[0].source->position();
        const Vector2<float> centre = m_centres.at("father_zone");
        EXPECT_FLOAT_EQ(at.x, centre.x);
        EXPECT_FLOAT_EQ(at.y, centre.y);
    });
}

TEST_F(Location16Test, ThingsOnTheLock)
{
    play16([&] {
        struct Case {
            const char* thing;
            Strings talks;
            Strings sounds;
            bool opened;
        };
        const Case cases[] = {
            {"", {"loc16_click_lock"}, {"clank"}, false},
            {"chestkey", {"common_use_wrong_key"}, {"clank"}, false},
            {"doorkey", {"common_use_wrong_key"}, {"clank"}, false},
            {"lockkey", {"loc16_use_lockkey_lock"}, {"unlock"}, true},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.thing);
            start();
            if (*c.thing) {
                hold(c.thing, 1);
                use(c.thing, "lock");
            } else {
                click("lock");
            }
            EXPECT_EQ(take_said(), c.talks);
            EXPECT_EQ(take_sounds(), c.sounds);
            EXPECT_EQ(state16("lock"), c.opened ? 1 : 2);
            // Opening the lock also sets quest.way8to_home, the tag the key-order test watches.
            EXPECT_EQ(tag("quest.way8to_home"), c.opened ? 1 : 0);
            if (*c.thing) {
                EXPECT_EQ(count_of(c.thing), c.opened ? 0 : 1);
            }
        }
    });
}

// The father goes inert before the key turns, the task goes before he
// speaks, and the ways home open last.
TEST_F(Location16Test, TheKeysStepsInTheirOrder)
{
    play16([&] {
        // One snapshot of the values the key changes, taken at each sound and at each task
        // removed.
        struct Seen {
            int father_zone;
            int lockkey;
            int father;
            int father_16_f;
            int lock;
            int chains;
            int way8to_home;
        };
        std::vector<std::pair<std::string, Seen>> seen;
        const auto look = [&](const std::string& what) {
            seen.push_back({what,
                            {state16("father_zone"), count_of("lockkey"), tag("quest.16.father"),
                             tag("quest.father_16_f"), state16("lock"), state16("chains"), tag("quest.way8to_home")}});
        };
        // father_dialog 1 and the free_father task are set up so the key has a task to remove,
        // making its removal one of the observed steps.
        start({{"quest.16.father_dialog", 1}});
        quest().add_task(StrCache("free_father"));
        // Both observers snapshot the state at the moment each sound plays or each task goes,
        // giving the order of the key's steps.
        game->set_sound_observer([&](const StrCache& id) { look(id.c_str()); });
        quest().m_task_removed.connect([&](StrCache task) { look(task.c_str()); }, this);
        hold("lockkey", 1);
        use("lockkey", "lock");
        quest().m_task_removed.disconnect(this);
        // Puts back the fixture's own recording into `sounds`, so later take_sounds calls work as
        // in the other tests.
        game->set_sound_observer([this](const StrCache& id) { sounds.push_back(id.c_str()); });

        // Picks one column across the kept snapshots through a member pointer. For example,
        // `field(&Seen::lockkey)` gives {1, 0}: the key is still held at the unlock sound and gone
        // by the time the task is removed.
        const auto field = [&](int Seen::*member) {
            std::vector<int> out;
            for (const auto& [name, s] : seen)
                if (name != "select_thing")
                    out.push_back(s.*member);
            return out;
        };
        Strings order;
        // select_thing snapshots are dropped, leaving only the unlock sound and the free_father
        // removal.
        for (const auto& [name, s] : seen)
            if (name != "select_thing")
                order.push_back(name);
        ASSERT_EQ(order, (Strings{"unlock", "free_father"}));
        EXPECT_EQ(field(&Seen::father_zone), (std::vector<int>{1, 1}));
        EXPECT_EQ(field(&Seen::lockkey), (std::vector<int>{1, 0}));
        // The father is freed between the unlock sound and the task's removal. At both snapshots
        // the lock is still 2, the chains 1 and the way closed; only the final checks see the
        // father_zone inert and the way home open.
        EXPECT_EQ(field(&Seen::father), (std::vector<int>{0, 1}));
        EXPECT_EQ(field(&Seen::father_16_f), (std::vector<int>{0, 1}));
        EXPECT_EQ(field(&Seen::lock), (std::vector<int>{2, 2}));
        EXPECT_EQ(field(&Seen::chains), (std::vector<int>{1, 1}));
        EXPECT_EQ(field(&Seen::way8to_home), (std::vector<int>{0, 0}));
        EXPECT_EQ(state16("father_zone"), 0);
        EXPECT_EQ(tag("quest.way8to_home"), 1);
    });
}

TEST_F(Location16Test, TheFourthMushroomLiesUnderTheStone)
{
    play16([&] {
        // Each of the three open mushrooms is taken from a fresh game and flies from the sprite
        // named after its own zone.
        for (const char* zone : {"mushroom1", "mushroom2", "mushroom3"}) {
            SCOPED_TRACE(zone);
            start();
            click(zone);
            EXPECT_EQ(take_sounds(), Strings{"take_thing"});
            EXPECT_EQ(state16(zone), 0);
            EXPECT_EQ(count_of("mushrooms"), 1);
            ASSERT_EQ(given.size(), 1u);
            ASSERT_TRUE(given[0].source);
            EXPECT_STREQ(given[0].source->name().c_str(), zone);
        }

        start();
        // Before the stone moves, clicking mushroom4 gives nothing.
        click("mushroom4");
        EXPECT_EQ(count_of("mushrooms"), 0) << "hidden under the stone";
        click("stone");
        EXPECT_EQ(take_sounds(), Strings{"stone_move"});
        EXPECT_EQ(tag("quest.16.stone_pos"), 1);
        EXPECT_EQ(scene_var("stone_pos"), 1);
        EXPECT_EQ(state16("stone"), 1);
        // Moving the stone books stone_pos and sets mushroom4 to 2, after which a click takes it
        // and sets it to 0.
        EXPECT_EQ(state16("mushroom4"), 2);
        click("mushroom4");
        EXPECT_EQ(count_of("mushrooms"), 1);
        EXPECT_EQ(state16("mushroom4"), 0);
    });
}

// The win reaches the block wherever the player is; the first chain then
// comes without a flight too.
TEST_F(Location16Test, TheChainsMissionWonFromAnotherLocation)
{
    play16([&] {
        start(unlocked());
        quest().add_task(StrCache("take_chain"));
        // Location 19 is entered with just its door zone, so location 16's sprites are no longer
        // on screen when the win arrives.
        enter(19, std::vector<std::string>{"door"});
        given.clear();
        finish_mission(1600, 5);
        EXPECT_EQ(count_of("chains"), 3);
        ASSERT_EQ(given.size(), 3u);
        // Even the first chain has no source here, unlike the win played inside location 16.
        EXPECT_FALSE(given[0].source);
        // The chain and chains states are read as raw tags, which are the same tags state16 reads.
        EXPECT_EQ(tag("quest.16.chains.state"), 1);
        EXPECT_EQ(tag("quest.16.chain.state"), 0);
        EXPECT_TRUE(tasks().empty());
        EXPECT_EQ(tag("quest.16.tag16"), 1);
    });
}

TEST_F(Location16Test, CursorsOverTheZones)
{
    struct Case {
        const char* zone;
        const char* held;
        const char* cursor;
    };
    const Case cases[] = {
        {"chains", "nippers", "mission"}, {"chains", "", "action"},        {"chains", "pot", "action"},
        {"mushroom1", "", "take"},         {"mushroom2", "pot", "action"}, {"stone", "", "action"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.zone) + " holding " + c.held);
        // Each case starts with the lock already opened and both the nippers and the pot held, so
        // the cursor depends only on which thing is held.
        start(unlocked());
        hold("nippers", 1);
        hold("pot", 1);
        EXPECT_EQ(cursor_over(c.zone, c.held), c.cursor);
    }
    const Case before_the_key[] = {
        {"father_zone", "", "tell"},
        {"father_zone", "pot", "action"},
        {"lock", "", "action"},
    };
    for (const Case& c : before_the_key) {
        SCOPED_TRACE(std::string(c.zone) + " holding " + c.held);
        start();
        hold("pot", 1);
        EXPECT_EQ(cursor_over(c.zone, c.held), c.cursor);
    }
}

TEST_F(Location16Test, TheFatherNeverGlints)
{
    start();
    const Strings names = hintable_zones();
    // The father is never among the hinted zones, while the lock and the stone appear exactly once
    // each.
    EXPECT_EQ(std::count(names.begin(), names.end(), "father_zone"), 0);
    EXPECT_EQ(std::count(names.begin(), names.end(), "lock"), 1);
    EXPECT_EQ(std::count(names.begin(), names.end(), "stone"), 1);
}

// Only the pickups, the stone, the meal, the key and the chains count;
// the answers never do.
TEST_F(Location16Test, WhatCountsForTheCompletion)
{
    // The numbers of location 16's done tags that count for completion.
    const std::vector<int> counted = {0, 1, 2, 3, 4, 11, 14, 16};
    new_game();
    const auto [total, done] = completion();
    // Sets each tag 0 to 16 alone and then resets it, so only one is set at a time. For example, n
    // = 11 raises done by one, while n = 9 leaves done unchanged; total never changes.
    for (int n = 0; n <= 16; ++n) {
        SCOPED_TRACE(n);
        const std::string key = "quest.16.tag" + std::to_string(n);
        set(key, 1);
        const bool counts = std::count(counted.begin(), counted.end(), n) != 0;
        EXPECT_EQ(completion(), std::make_pair(total, done + (counts ? 1 : 0)));
        set(key, 0);
    }
}

// An answer still books its own done tag, which counts for nothing.
TEST_F(Location16Test, AnAnswerIsBookedDone)
{
    start();
    const auto before = completion();
    hold("pot", 1);
    use("pot", "father_zone");
    EXPECT_EQ(take_said(), Strings{"loc16_use_pot_father"});
    // The pot's answer books tag9, which is not among the counted tags, so completion stays as
    // before.
    EXPECT_EQ(tag("quest.16.tag9"), 1);
    EXPECT_EQ(completion(), before);
}

// Game data without the caves: the block plays on, every missing thing
// counting as not there.
class Location16OverOtherDataTest : public ScriptFixture {
protected:
    // Loads the caves script for location 16 alone over game data without the caves.
    Location16OverOtherDataTest() { load({}, {}, {16}, "", k_caves_slot, caves_script); }
};

TEST_F(Location16OverOtherDataTest, MissingThingsAndTalksThrowNothing)
{
    in_play([&] {
        new_game();
        enter(16, location16_zones());
        for (const auto& [zone, state] : location16_zones()) {
            // Points at and clicks every zone, then uses a thing the location has no answer for,
            // to run every branch against the missing data.
            point(zone);
            click(zone);
        }
        hold("battery", 1);
        use("battery", "father_zone");
        // The chains state is set by hand so that the mission win takes the path that gives the
        // chains.
        m_profile.set_tag("quest.16.chains.state", 2);
        quest().on_mission_complete(1600, 5);
        completion();
        hints_at(16);
    });
    // The battery is the only thing held, and nothing was added to it.
    EXPECT_EQ(knapsack(), Strings{"battery:1"}) << "nothing the data lacks was given";
    EXPECT_EQ(tag("quest.16.tag16"), 1) << "the win is booked though no chain came";
}

} // namespace
} // namespace testing
} // namespace vek
