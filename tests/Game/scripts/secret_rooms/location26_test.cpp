// Location 26 as the player meets it: the mirror mended, the pendulum, the
// embroidery and the ring for the queen; then the bed, the silver chain and
// the bulkhead's crystal; the keys a new game stores, the entries, the
// queen's talk, the cursors and what the chamber counts towards completion.
#include "secretroomsfixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace vek {
namespace testing {
namespace {

using Strings = std::vector<std::string>;

// Exercises location 26's block under SecretRoomsFixture. The fixture's constructor adds to the
// skin only the talks, things, star token and rooms the data lacks, loads the secret-rooms script
// into slot k_slot and starts recording missions. chamber_zones and chamber_keys give the defaults
// a new game must store, and enter26 enters with those zones and the scene variables the scene
// logic binds. Tests set tags directly, enter, click or use things, and report results through
// on_mission_complete, where 5 is a win and 4 a loss. They then read talks, sounds, tasks,
// knapsack counts and tags back.
const Strings& chamber_talks()
{
    // A function-local static, built once and shared by every test; the constructor adds each id
    // the skin lacks.
    static const Strings ids = {
        "loc26_enter", "loc26_click_mirror_place", "loc26_click_embroider_stand",
        "loc26_click_embroider_stand_cloth", "loc26_click_queen", "loc26_click_queen_after_task",
        "loc26_click_queen_task1", "loc26_click_queen_task2", "loc26_click_queen_task3", "loc26_click_queen_task4",
        "loc26_click_queen_task_last", "loc26_click_bed_fail", "loc26_click_bulkhead_chains", "loc26_take_crystal",
        "loc26_use_pendulumoff_queen", "loc26_use_pendulum_queen_early", "loc26_use_pendulum_queen",
        "loc26_fail_mirrordebris_mirror_place", "loc26_use_mirrordebris_mirror_place0",
        "loc26_use_mirrordebris_mirror_place", "loc26_use_goldneedle_queen", "loc26_use_portrait", "loc26_no_sewing",
        "loc26_no_portrait", "loc26_complete3", "loc26_use_frog_queen", "loc26_use_ring_queen",
        "loc26_use_ring_queen2",
    };
    return ids;
}

const std::vector<std::pair<std::string, int>>& chamber_zones()
{
    // The lambda runs on the first call only; star and queen start at 2, the rest at 1, and the
    // twelve fragments follow the nine named zones, 21 in all.
    static const std::vector<std::pair<std::string, int>> zones = [] {
        std::vector<std::pair<std::string, int>> out = {
            {"star", 2},           {"queen", 2},           {"mirror_place", 1},    {"embroider_stand", 1},
            {"embroider_stand_cloth", 1}, {"bed", 1},      {"bulkhead_chains", 1}, {"bulkhead_closed", 1},
            {"bulkhead_open", 1},
        };
        for (int k = 1; k <= 12; ++k)
            out.emplace_back("fragment" + std::to_string(k), 1);
        return out;
    }();
    return zones;
}

// The keys of the block after a new game: its ten tags, 21 zones and 41
// triggers.
std::map<std::string, int> chamber_keys()
{
    std::map<std::string, int> keys;
    // task3 and queen_f are left out: their bindings are the quest-wide quest.queen_task3 and
    // quest.queen, as TheSceneShowsTheChambersTags shows.
    for (const char* name : {"task1", "task2", "task4", "glue_f", "silkcloth_f", "sewing_f", "portrait_f", "bed_f",
                             "bulkhead_f", "disable_sound2"})
        keys[std::string("quest.26.") + name] = 0;
    for (const auto& [zone, state] : chamber_zones())
        keys["quest.26." + zone + ".state"] = state;
    // Triggers 0 to 40 inclusive, forty-one keys.
    for (int n = 0; n <= 40; ++n)
        keys["quest.26.tag" + std::to_string(n)] = 0;
    return keys;
}

class Location26Test : public SecretRoomsFixture {
protected:
    Location26Test()
    {
        // The chamber's talks, things, token and rooms beside the area's,
        // each added once.
        Strings talks;
        for (const std::string& id : chamber_talks())
            if (!skin_has_node(SkinPath(("talks." + id).c_str()), false))
                talks.push_back(id);
        std::vector<Thing> things;
        for (const char* id : {"metalscissors", "pendulum", "pendulumoff", "sewing", "portrait", "frog3", "bunchkeys",
                               "crystal4", "goldneedle", "silkcloth", "mirrordebris", "glue", "frog", "frog2", "ring"})
            if (!skin_has_node(SkinPath((std::string("things.") + id).c_str()), false))
                things.push_back({id, 0});
        // The star token is added only when absent, with the caption the first-event query test
        // checks.
        if (!skin_has_node(SkinPath("items.star"), false))
            Skin::instance()->add_text(SkinPath("items"), "star <cargo> { type gold count 1 color 5 name "
                                                          "\"Star of the chamber\" desc \"\" sprite \"\" }");
        std::vector<int> rooms;
        // Rooms already in GameData are skipped, so load gets only the missing ones.
        for (int room : {22, 23, 26})
            if (!known_room(room))
                rooms.push_back(room);
        load(talks, things, rooms, "", k_slot, secret_rooms_script);
        // The slot is set to the fixture's script after loading, so the quest runs that script for
        // the block.
        quest().scripts()[k_slot] = m_script;
        record_missions();
    }

    // Checks the instance first, so a missing GameData reads as an unknown room instead of a null
    // access.
    static bool known_room(int room) { return GameData::instance() && GameData::instance()->m_rooms.count(room); }

    // The scene's logic holds ten of the fixture's variables; the bindings'
    // table below covers all twelve.
    void enter26()
    {
        enter(26, chamber_zones(),
              {"task1", "task2", "task3", "task4", "glue_f", "silkcloth_f", "sewing_f", "portrait_f", "queen_f",
               "bed_f"});
    }

    // The entry talk, task1 and the queen's task lines all depend on this visit.
    void visit23() { m_profile.m_visited[23] = 1; }

    // Zone state keys take the form quest.26.<zone>.state, the form chamber_keys builds.
    int state(const std::string& zone) const { return tag("quest.26." + zone + ".state"); }
    int var(const char* name) const { return location.scene->get_var(StrCache(name)); }
    int count_of(const char* thing) const { return m_profile.thing_count(StrCache(thing)); }
    bool has_task(const char* task) const { return m_profile.has_task(StrCache(task)); }
    void set(const std::string& key, int value) { m_profile.set_tag(key, value); }
};

TEST_F(Location26Test, ANewGameStoresEveryKeyOfTheChamberAtItsDefault)
{
    // Clearing first leaves the reset as the only writer; the prefix read covers zones, flags and
    // triggers together.
    m_profile.m_tags.clear();
    quest().reset();
    EXPECT_EQ(keys("quest.26."), chamber_keys());
}

// In a process of its own, so that the query is the first event that
// reaches the block: it builds the zones alone, and the new game that
// follows stores the same keys with the same trigger numbers. The star's
// caption is the token's name in the data the zone is built over.
TEST_F(Location26Test, AQueryReachingTheBlockFirstLeavesTheKeysAsANewGameHasThem)
{
    // The threadsafe style re-runs the test binary for the child, so the block sees the query as
    // its very first event instead of inheriting the parent's state.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child prints its three checks to stderr and exits with 0 only if all hold; the empty
    // pattern accepts any output.
    EXPECT_EXIT(
        {
            m_profile.m_tags.clear();
            Location here;
            here.id = 26;
            quest().context().location = &here;
            QDGetPointedZone query(StrCache("default"), {10.0f, 10.0f});
            quest().process(19, &query);
            const bool nothing_stored = keys("quest.26.tag").empty();
            quest().reset();
            const bool same = keys("quest.26.") == chamber_keys();
            QDGetAllZones zones;
            Location again;
            again.id = 26;
            quest().context().location = &again;
            quest().process(21, &zones);
            bool caption = false;
            for (QuestZone* zone : zones.zones)
                if (zone->name() == "star")
                    caption = zone->caption() == "Star of the chamber";
            std::fprintf(stderr, "stored nothing %d, same keys %d, caption %d\n", nothing_stored, same, caption);
            // Without the leak check of a normal exit: the fixture still
            // holds the game.
            std::_Exit(nothing_stored && same && caption ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(Location26Test, TheQueensFourTasksPlayThrough)
{
    play([&] {
        new_game();
        visit23();
        enter26();
        // An entry after visiting room 23 gives the mirror task at once: task1 is 1, the frame and
        // all twelve fragments are active.
        EXPECT_EQ(take_said(), Strings{"loc26_enter"});
        EXPECT_EQ(tasks(), Strings{"mirror"});
        EXPECT_EQ(var("task1"), 1);
        EXPECT_EQ(state("mirror_place"), 2);
        for (int k = 1; k <= 12; ++k)
            EXPECT_EQ(state("fragment" + std::to_string(k)), 2) << k;

        // The star comes from its sprite.
        std::vector<Sprite*> from;
        // Connected under this for the star's click only, so the disconnect removes just this
        // slot.
        quest().m_gold_given.connect([&](int, SharedPtr<Sprite> source) { from.push_back(source.get()); }, this);
        take_sounds();
        click("star");
        quest().m_gold_given.disconnect(this);
        // The gold's source must be the scene's own star sprite, not a copy.
        EXPECT_EQ(from, std::vector<Sprite*>{location.scene->find(StrCache("star"), false)});
        EXPECT_EQ(m_profile.m_tokens.count(StrCache("star")), 1u);
        EXPECT_EQ(state("star"), 0);
        EXPECT_EQ(take_sounds(), Strings{"take_thing"});
        take_said();

        // Each fragment adds one to the knapsack's entry.
        for (int k = 1; k <= 12; ++k) {
            click("fragment" + std::to_string(k));
            EXPECT_EQ(state("fragment" + std::to_string(k)), 0);
        }
        EXPECT_EQ(count_of("mirrordebris"), 12);
        // The fragments without glue only talk; no game is booked.
        use("mirrordebris", "mirror_place");
        EXPECT_EQ(take_said(), Strings{"loc26_fail_mirrordebris_mirror_place"});
        EXPECT_TRUE(missions.empty());

        // The glue, then the fragments start the mirror's game; a lost game
        // keeps them.
        give("glue");
        use("glue", "mirror_place");
        EXPECT_EQ(count_of("glue"), 0);
        EXPECT_EQ(var("glue_f"), 1);
        use("mirrordebris", "mirror_place");
        EXPECT_EQ(take_said(), Strings{"loc26_use_mirrordebris_mirror_place0"});
        EXPECT_EQ(missions, std::vector<int>{2600});
        // A loss leaves all twelve fragments and trigger 31 unbooked.
        quest().on_mission_complete(2600, 4);
        EXPECT_EQ(count_of("mirrordebris"), 12);
        EXPECT_EQ(tag("quest.26.tag31"), 0);
        // The win takes the twelve fragments at once, hands task1 on to task2 and books trigger
        // 31.
        quest().on_mission_complete(2600, 5);
        EXPECT_EQ(take_said(), Strings{"loc26_use_mirrordebris_mirror_place"});
        EXPECT_EQ(count_of("mirrordebris"), 0);
        EXPECT_EQ(state("mirror_place"), 1);
        EXPECT_EQ(var("task1"), 2);
        EXPECT_EQ(var("task2"), 1);
        EXPECT_EQ(tasks(), Strings{"strange_thing"});
        EXPECT_EQ(tag("quest.26.tag31"), 1);
        click("queen");
        EXPECT_EQ(take_said(), (Strings{"loc26_click_queen_task2", "loc26_click_queen_task_last"}));

        // The pendulum moves the second task to the third.
        give("pendulum");
        use("pendulum", "queen");
        EXPECT_EQ(take_said(), Strings{"loc26_use_pendulum_queen"});
        EXPECT_EQ(count_of("pendulum"), 0);
        // Without the needle in the knapsack the pendulum adds both tasks; with it only the
        // embroidery, as ThePendulumAsksForTheNeedleOnlyWithoutIt checks.
        EXPECT_EQ(tasks(), (Strings{"find_goldneedle", "embroider_king"}));
        EXPECT_EQ(var("task2"), 2);
        EXPECT_EQ(var("task3"), 1);
        EXPECT_EQ(state("embroider_stand"), 2);

        // The cloth on the stand, the sewing and the portrait placed.
        give("silkcloth");
        // Added by hand to show that placing the cloth removes it.
        m_profile.add_task(StrCache("silk_cloth"));
        use("silkcloth", "embroider_stand");
        EXPECT_EQ(count_of("silkcloth"), 0);
        EXPECT_FALSE(has_task("silk_cloth"));
        EXPECT_EQ(var("silkcloth_f"), 1);
        EXPECT_EQ(state("embroider_stand"), 1);
        EXPECT_EQ(state("embroider_stand_cloth"), 2);
        give("sewing");
        use("sewing", "embroider_stand_cloth");
        EXPECT_EQ(count_of("sewing"), 0);
        EXPECT_EQ(var("sewing_f"), 1);
        give("goldneedle");
        use("goldneedle", "embroider_stand_cloth");
        // The needle before the portrait is placed only asks for it, adding find_portrait.
        EXPECT_EQ(take_said(), Strings{"loc26_no_portrait"});
        EXPECT_TRUE(has_task("find_portrait"));
        give("portrait");
        use("portrait", "embroider_stand_cloth");
        EXPECT_EQ(take_said(), Strings{"loc26_use_portrait"});
        EXPECT_EQ(var("portrait_f"), 1);

        // The embroidery's game opens the lake path and asks for the ring.
        EXPECT_FALSE(quest().rooms_connected(13, 14));
        use("goldneedle", "embroider_stand_cloth");
        EXPECT_EQ(missions, (std::vector<int>{2600, 2601}));
        // The win takes the needle, hides the cloth, moves the cloth flag to 2 and hands task3 on
        // to task4.
        quest().on_mission_complete(2601, 5);
        EXPECT_EQ(take_said(), Strings{"loc26_complete3"});
        EXPECT_EQ(count_of("goldneedle"), 0);
        EXPECT_EQ(state("embroider_stand_cloth"), 1);
        EXPECT_EQ(var("silkcloth_f"), 2);
        EXPECT_EQ(var("task3"), 2);
        EXPECT_EQ(var("task4"), 1);
        EXPECT_FALSE(has_task("embroider_king"));
        EXPECT_TRUE(has_task("ring"));
        EXPECT_TRUE(quest().rooms_connected(13, 14));

        // The ring for the keys.
        give("ring");
        take_sounds();
        use("ring", "queen");
        EXPECT_EQ(take_said(), (Strings{"loc26_use_ring_queen", "loc26_use_ring_queen2"}));
        EXPECT_EQ(take_sounds(), Strings{"take_thing"});
        EXPECT_EQ(count_of("ring"), 0);
        EXPECT_EQ(count_of("bunchkeys"), 1);
        EXPECT_FALSE(has_task("ring"));
        // The ring's trade adds the task that location 23's right grating later removes.
        EXPECT_TRUE(has_task("free_mother"));
        EXPECT_EQ(var("task4"), 2);
        click("queen");
        EXPECT_EQ(take_said(), Strings{"loc26_click_queen_after_task"});
    });
}

TEST_F(Location26Test, TheBedTheChainAndTheBulkheadGiveTheCrystal)
{
    play([&] {
        new_game();
        visit23();
        set("quest.trap", 2);
        enter26();
        EXPECT_EQ(var("queen_f"), 1);
        EXPECT_EQ(state("queen"), 1);
        EXPECT_EQ(state("bed"), 2);

        take_sounds();
        click("bed");
        EXPECT_EQ(take_sounds(), Strings{"stone_move"});
        EXPECT_EQ(var("bed_f"), 1);
        EXPECT_EQ(state("bed"), 1);
        EXPECT_EQ(state("bulkhead_chains"), 2);
        take_said();
        click("bulkhead_chains");
        EXPECT_EQ(take_sounds(), Strings{"clank"});
        EXPECT_EQ(take_said(), Strings{"loc26_click_bulkhead_chains"});

        // The scissors cut the chain in a game and stay.
        give("metalscissors");
        use("metalscissors", "bulkhead_chains");
        EXPECT_EQ(missions, std::vector<int>{2603});
        // The chain's game consumes nothing: the metal scissors stay.
        quest().on_mission_complete(2603, 5);
        EXPECT_EQ(count_of("metalscissors"), 1);
        EXPECT_EQ(state("bulkhead_chains"), 1);
        EXPECT_EQ(state("bulkhead_closed"), 2);
        EXPECT_EQ(tag("quest.26.bulkhead_f"), 1);
        take_sounds();
        click("bulkhead_closed");
        EXPECT_EQ(take_sounds(), Strings{"open_heavy"});
        EXPECT_EQ(state("bulkhead_closed"), 1);
        EXPECT_EQ(state("bulkhead_open"), 2);
        EXPECT_EQ(tag("quest.26.bulkhead_f"), 2);

        // The sound is off from the start of the bulkhead's game until it
        // is won; a lost game leaves it off.
        click("bulkhead_open");
        // Clicking the open bulkhead books 2602 and switches the sound off at once.
        EXPECT_EQ(missions, (std::vector<int>{2603, 2602}));
        EXPECT_EQ(tag("quest.26.disable_sound2"), 1);
        quest().on_mission_complete(2602, 4);
        EXPECT_EQ(tag("quest.26.disable_sound2"), 1);
        EXPECT_EQ(count_of("crystal4"), 0);
        click("bulkhead_open");
        // A second click books 2602 again after the loss.
        EXPECT_EQ(missions, (std::vector<int>{2603, 2602, 2602}));
        take_sounds();
        quest().on_mission_complete(2602, 5);
        EXPECT_EQ(tag("quest.26.disable_sound2"), 0);
        EXPECT_EQ(state("bulkhead_open"), 1);
        EXPECT_EQ(take_sounds(), Strings{"take_thing"});
        EXPECT_EQ(count_of("crystal4"), 1);
        // The crystal's talk comes from a separate event keyed to the mission, not from the win
        // itself.
        quest().fire_event(Quest::mission_event_key(2602, "crystal"));
        EXPECT_EQ(take_said(), Strings{"loc26_take_crystal"});
        // Every win gives another crystal.
        quest().on_mission_complete(2602, 5);
        EXPECT_EQ(count_of("crystal4"), 2);
    });
}

TEST_F(Location26Test, TheSceneShowsTheChambersTags)
{
    // Each scene variable with the tag it shows; task3 and queen_f read quest-wide tags instead of
    // the chamber's.
    const std::vector<std::pair<const char*, const char*>> bindings = {
        {"task1", "quest.26.task1"},           {"task2", "quest.26.task2"},
        {"task3", "quest.queen_task3"},        {"task4", "quest.26.task4"},
        {"glue_f", "quest.26.glue_f"},         {"silkcloth_f", "quest.26.silkcloth_f"},
        {"sewing_f", "quest.26.sewing_f"},     {"portrait_f", "quest.26.portrait_f"},
        {"queen_f", "quest.queen"},            {"bed_f", "quest.26.bed_f"},
        {"bulkhead_f", "quest.26.bulkhead_f"}, {"disable_sound2", "quest.26.disable_sound2"},
    };
    for (const auto& [name, key] : bindings) {
        SCOPED_TRACE(name);
        // With triggers 13 and 14 already booked the entry's own changes to task1 and the queen
        // flag do not fire, so the 2 reaches the scene unchanged.
        new_game();
        set("quest.26.tag13", 1);
        set("quest.26.tag14", 1);
        set(key, 2);
        // Only one name is bound per pass, so each binding is checked on its own.
        enter(26, chamber_zones(), {name});
        EXPECT_EQ(var(name), 2);
        leave();
    }
}

TEST_F(Location26Test, TheEntriesFollowTheVisitAndTheTrap)
{
    struct Case {
        const char* label;
        bool visited;
        int trap;
        Strings talks;
        int task1;
        int queen;
        int bed;
    };
    // The trap alone sets the queen flag and wakes the bed; the entry talk and task1 need the
    // visit alone.
    const std::vector<Case> cases = {
        {"before the visit", false, 0, {}, 0, 0, 1},
        {"after the visit", true, 0, {"loc26_enter"}, 1, 0, 1},
        {"trap 1 before the visit", false, 1, {}, 0, 1, 2},
        {"trap 1 after the visit", true, 1, {"loc26_enter"}, 1, 1, 2},
        {"trap 2 after the visit", true, 2, {"loc26_enter"}, 1, 1, 2},
    };
    // The first entry waits before its talk.
    play([&] {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.label);
            new_game();
            if (c.visited)
                visit23();
            set("quest.trap", c.trap);
            std::vector<int> queen_at_enter_talk;
            // Records the queen flag as each talk starts, to show when the entry talk runs.
            quest().m_talk_starting.connect([&] { queen_at_enter_talk.push_back(tag("quest.queen")); }, this);
            enter26();
            quest().m_talk_starting.disconnect(this);
            EXPECT_EQ(take_said(), c.talks);
            EXPECT_EQ(tag("quest.26.task1"), c.task1);
            EXPECT_EQ(tag("quest.queen"), c.queen);
            EXPECT_EQ(state("bed"), c.bed);
            EXPECT_EQ(state("queen"), c.queen ? 1 : 2);
            // The first entry's talk comes before the trap's change.
            EXPECT_EQ(queen_at_enter_talk, std::vector<int>(c.talks.size(), 0));
            leave();
            // Trigger 13 is booked only when task1 was given, trigger 14 only when the queen flag
            // changed.
            EXPECT_EQ(tag("quest.26.tag13"), c.task1);
            EXPECT_EQ(tag("quest.26.tag14"), c.queen);
            // Entered again: neither fires twice.
            enter26();
            EXPECT_EQ(take_said(), Strings{});
            leave();
            // Cleared so the next case starts without the visit.
            m_profile.m_visited.erase(23);
        }
    });
}

// The entry after the trap hints only while the trap is 2; before the trap
// it is off.
TEST_F(Location26Test, TheEntryAfterTheTrapHintsOnlyAtTrapTwo)
{
    struct Case {
        int trap;
        bool hinted;
    };
    for (const Case& c : std::vector<Case>{{0, false}, {1, false}, {2, true}}) {
        SCOPED_TRACE(c.trap);
        new_game();
        // Room 26 is marked visited and the first-entry trigger booked, so only the trap decides
        // the hint.
        m_profile.m_visited[26] = 1;
        set("quest.26.tag13", 1);
        set("quest.trap", c.trap);
        const Strings hints = hints_at(26);
        EXPECT_EQ(std::count(hints.begin(), hints.end(), "m"), c.hinted ? 1 : 0);
    }
}

TEST_F(Location26Test, TheQueenAnswersByHerTasks)
{
    struct Case {
        const char* label;
        bool visited;
        std::map<std::string, int> tags;
        Strings talks;
    };
    // The rows fix the precedence: a finished task4 wins over task1, task 3 still gives its own
    // line with task4 at 1, and after the trap the queen says nothing.
    const std::vector<Case> cases = {
        {"before the visit", false, {{"quest.26.task1", 1}}, {"loc26_click_queen"}},
        {"all done", true, {{"quest.26.task4", 2}, {"quest.26.task1", 1}}, {"loc26_click_queen_after_task"}},
        {"task 1 before task 2", true, {{"quest.26.task1", 1}, {"quest.26.task2", 1}},
         {"loc26_click_queen_task1", "loc26_click_queen_task_last"}},
        {"task 2", true, {{"quest.26.task1", 2}, {"quest.26.task2", 1}},
         {"loc26_click_queen_task2", "loc26_click_queen_task_last"}},
        {"task 3", true, {{"quest.queen_task3", 1}, {"quest.26.task4", 1}},
         {"loc26_click_queen_task3", "loc26_click_queen_task_last"}},
        {"task 4", true, {{"quest.26.task4", 1}}, {"loc26_click_queen_task4", "loc26_click_queen_task_last"}},
        {"no task in hand", true, {{"quest.26.task1", 2}}, {"loc26_click_queen_task_last"}},
        {"after the trap", true, {{"quest.trap", 1}, {"quest.26.task1", 1}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        new_game();
        set("quest.26.tag13", 1);
        set("quest.26.tag14", 1);
        if (c.visited)
            visit23();
        for (const auto& [key, value] : c.tags)
            set(key, value);
        enter26();
        take_said();
        click("queen");
        EXPECT_EQ(take_said(), c.talks);
        leave();
        m_profile.m_visited.erase(23);
    }
}

TEST_F(Location26Test, TheBedMovesOnlyAtTrapTwo)
{
    struct Case {
        int trap;
        Strings talks;
        int bed_f;
    };
    play([&] {
        // At trap 1 the bed refuses with a talk and stays put; at trap 2 it moves and wakes the
        // chain.
        for (const Case& c : std::vector<Case>{{1, {"loc26_click_bed_fail"}, 0}, {2, {}, 1}}) {
            SCOPED_TRACE(c.trap);
            new_game();
            set("quest.26.tag13", 1);
            set("quest.trap", c.trap);
            enter26();
            take_said();
            click("bed");
            EXPECT_EQ(take_said(), c.talks);
            EXPECT_EQ(tag("quest.26.bed_f"), c.bed_f);
            EXPECT_EQ(state("bulkhead_chains"), c.bed_f ? 2 : 1);
        }
    });
}

// The cloth answers the needle by what is at hand: in the knapsack or
// placed on the stand.
TEST_F(Location26Test, TheNeedleOnTheClothWantsTheSewingAndThePortraitAtHand)
{
    // missing, held and placed are 0, 1 and 2, the numbers the trace label prints.
    enum Where { missing, held, placed };
    struct Case {
        Where sewing;
        Where portrait;
        const char* cursor;
        Strings talks;
        const char* task;
    };
    // The sewing is asked for before the portrait: with both missing only the sewing is named.
    const std::vector<Case> cases = {
        {missing, missing, "action", {"loc26_no_sewing"}, "sewing"},
        {missing, held, "action", {"loc26_no_sewing"}, "sewing"},
        {missing, placed, "action", {"loc26_no_sewing"}, "sewing"},
        {held, missing, "action", {"loc26_no_portrait"}, "find_portrait"},
        {placed, missing, "action", {"loc26_no_portrait"}, "find_portrait"},
        {held, held, "mission", {}, nullptr},
        {held, placed, "mission", {}, nullptr},
        {placed, held, "mission", {}, nullptr},
        {placed, placed, "mission", {}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("sewing " + std::to_string(c.sewing) + ", portrait " + std::to_string(c.portrait));
        new_game();
        set("quest.26.tag13", 1);
        set("quest.26.embroider_stand_cloth.state", 2);
        if (c.sewing == held)
            give("sewing");
        set("quest.26.sewing_f", c.sewing == placed);
        if (c.portrait == held)
            give("portrait");
        set("quest.26.portrait_f", c.portrait == placed);
        give("goldneedle");
        enter26();
        EXPECT_EQ(cursor_over("goldneedle", "embroider_stand_cloth"), c.cursor);
        // Without a held thing the cloth shows the action cursor in every case.
        EXPECT_EQ(cursor_over("", "embroider_stand_cloth"), "action");
        take_said();
        missions.clear();
        use("goldneedle", "embroider_stand_cloth");
        EXPECT_EQ(take_said(), c.talks);
        EXPECT_EQ(missions, c.task ? std::vector<int>{} : std::vector<int>{2601});
        if (c.task) {
            EXPECT_EQ(tasks(), Strings{c.task});
        }
        // Each refusal books one of triggers 37 and 38; a started game books neither.
        EXPECT_EQ(tag("quest.26.tag37") + tag("quest.26.tag38"), c.task ? 1 : 0) << "one or the other";
        leave();
    }
}

TEST_F(Location26Test, TheEmbroideryTakesWhatIsStillInTheKnapsack)
{
    struct Case {
        bool sewing_placed;
        bool portrait_placed;
    };
    // The win is reported with no entry, so its closing actions alone decide what is taken.
    const std::vector<Case> cases = {{false, false}, {true, false}, {false, true}, {true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.sewing_placed) + std::to_string(c.portrait_placed));
        new_game();
        give("ring");
        give("goldneedle");
        if (!c.sewing_placed)
            give("sewing");
        if (!c.portrait_placed)
            give("portrait");
        set("quest.26.sewing_f", c.sewing_placed);
        set("quest.26.portrait_f", c.portrait_placed);
        std::vector<std::string> taken;
        quest().m_thing_taken.connect([&](StrCache thing) { taken.push_back(thing.c_str()); }, this);
        // The needle is always taken, then the sewing and the portrait only when still held, in
        // that order; the ring is left.
        quest().on_mission_complete(2601, 5);
        quest().m_thing_taken.disconnect(this);
        EXPECT_EQ(knapsack(), Strings{"ring:1"});
        Strings expected = {"goldneedle"};
        if (!c.sewing_placed)
            expected.push_back("sewing");
        if (!c.portrait_placed)
            expected.push_back("portrait");
        EXPECT_EQ(taken, expected);
    }
}

TEST_F(Location26Test, OtherUsesAreAnsweredByTalks)
{
    struct Case {
        const char* label;
        std::map<std::string, int> tags;
        const char* thing;
        const char* zone;
        Strings talks;
        bool kept;
    };
    // kept tells whether the thing is still held: on the queen in the third task the cloth and
    // sewing go without a talk, and the portrait is taken with its talk even before that task.
    const std::vector<Case> cases = {
        {"pendulumoff", {}, "pendulumoff", "queen", {"loc26_use_pendulumoff_queen"}, true},
        {"pendulum before the task", {}, "pendulum", "queen", {"loc26_use_pendulum_queen_early"}, true},
        {"pendulum after the task", {{"quest.26.task2", 2}}, "pendulum", "queen",
         {"loc26_use_pendulum_queen_early"}, true},
        {"frog", {}, "frog", "queen", {"loc26_use_frog_queen"}, true},
        {"frog2", {}, "frog2", "queen", {"loc26_use_frog_queen"}, true},
        {"frog3", {}, "frog3", "queen", {"loc26_use_frog_queen"}, true},
        {"needle on the queen in the third task", {{"quest.queen_task3", 1}}, "goldneedle", "queen",
         {"loc26_use_goldneedle_queen"}, true},
        {"needle on the queen before it", {}, "goldneedle", "queen", {"common_bad_use"}, true},
        {"needle on the bare stand", {{"quest.26.embroider_stand.state", 2}}, "goldneedle", "embroider_stand",
         {"loc26_click_embroider_stand"}, true},
        {"cloth before the third task", {}, "silkcloth", "queen", {"common_bad_use"}, true},
        {"cloth on the queen in it", {{"quest.queen_task3", 1}}, "silkcloth", "queen", {}, false},
        {"sewing before the third task", {}, "sewing", "queen", {"common_bad_use"}, true},
        {"sewing on the queen in it", {{"quest.queen_task3", 1}}, "sewing", "queen", {}, false},
        {"portrait before the third task", {}, "portrait", "queen", {"loc26_use_portrait"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        new_game();
        set("quest.26.tag13", 1);
        for (const auto& [key, value] : c.tags)
            set(key, value);
        give(c.thing);
        enter26();
        take_said();
        use(c.thing, c.zone);
        EXPECT_EQ(take_said(), c.talks);
        EXPECT_EQ(count_of(c.thing), c.kept ? 1 : 0);
        leave();
    }
    // The needle on the bare stand asks for the cloth.
    new_game();
    set("quest.26.tag13", 1);
    set("quest.26.embroider_stand.state", 2);
    give("goldneedle");
    enter26();
    use("goldneedle", "embroider_stand");
    EXPECT_EQ(tasks(), Strings{"silk_cloth"});
}

TEST_F(Location26Test, ThePendulumAsksForTheNeedleOnlyWithoutIt)
{
    for (const bool needle : {false, true}) {
        SCOPED_TRACE(needle);
        new_game();
        set("quest.26.tag13", 1);
        set("quest.26.task2", 1);
        give("pendulum");
        if (needle)
            give("goldneedle");
        enter26();
        use("pendulum", "queen");
        // The needle already held removes only find_goldneedle from the tasks the pendulum adds.
        EXPECT_EQ(tasks(), (needle ? Strings{"embroider_king"} : Strings{"find_goldneedle", "embroider_king"}));
        leave();
    }
}

TEST_F(Location26Test, CursorsFollowTheZoneAndTheHeldThing)
{
    struct Case {
        const char* label;
        std::map<std::string, int> tags;
        const char* held;
        const char* zone;
        const char* cursor;
    };
    const std::vector<Case> cases = {
        {"nothing over the star", {}, "", "star", "take"},
        {"a thing over the star", {}, "glue", "star", "action"},
        {"nothing over the queen", {}, "", "queen", "tell"},
        {"a thing over the queen", {}, "ring", "queen", "action"},
        {"nothing over a fragment", {{"fragment3", 2}}, "", "fragment3", "take"},
        {"a thing over a fragment", {{"fragment3", 2}}, "glue", "fragment3", "action"},
        {"nothing over the open bulkhead", {{"bulkhead_open", 2}}, "", "bulkhead_open", "mission_move"},
        {"a thing over the open bulkhead", {{"bulkhead_open", 2}}, "glue", "bulkhead_open", "action"},
        {"scissors over the chain", {{"bulkhead_chains", 2}}, "metalscissors", "bulkhead_chains", "mission"},
        {"nothing over the chain", {{"bulkhead_chains", 2}}, "", "bulkhead_chains", "action"},
        {"glue over the chain", {{"bulkhead_chains", 2}}, "glue", "bulkhead_chains", "action"},
        {"fragments over the glued frame", {{"mirror_place", 2}, {"glue_f", 1}}, "mirrordebris", "mirror_place",
         "mission"},
        {"fragments over the bare frame", {{"mirror_place", 2}}, "mirrordebris", "mirror_place", "action"},
        {"glue over the glued frame", {{"mirror_place", 2}, {"glue_f", 1}}, "glue", "mirror_place", "action"},
        {"nothing over the inert queen", {{"queen", 1}}, "", "queen", "default"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        new_game();
        set("quest.26.tag13", 1);
        for (const auto& [name, value] : c.tags)
            set("quest.26." + name + (name.find("_f") == std::string::npos ? ".state" : ""), value);
        // Every thing a row may hold is given up front, so the cursor depends only on the row.
        for (const char* thing : {"glue", "ring", "metalscissors", "mirrordebris"})
            give(thing);
        enter26();
        EXPECT_EQ(cursor_over(c.held, c.zone), c.cursor);
        leave();
    }
}

TEST_F(Location26Test, TheQueenNeverGlints)
{
    new_game();
    set("quest.26.tag13", 1);
    // Every zone is forced active so the queen's absence cannot come from her state.
    for (const auto& zone : chamber_zones())
        set("quest.26." + zone.first + ".state", QuestZone::active);
    enter26();
    QDGetGlintZones query;
    quest().process(20, &query);
    std::set<std::string> names;
    for (QuestZone* zone : query.zones)
        names.insert(zone->name());
    EXPECT_EQ(names.count("queen"), 0u);
    EXPECT_EQ(names.count("star"), 1u);
}

TEST_F(Location26Test, CompletionCountsTheChambersWork)
{
    // With triggers 1 to 12 added, 25 of the 41 count.
    std::set<int> counted = {0, 13, 20, 22, 23, 24, 25, 28, 29, 31, 34, 38, 40};
    for (int n = 1; n <= 12; ++n)
        counted.insert(n);
    for (int n = 0; n <= 40; ++n) {
        SCOPED_TRACE("quest.26.tag" + std::to_string(n));
        new_game();
        set("quest.26.tag" + std::to_string(n), 1);
        // One trigger alone is set after each new game, so completion must read exactly 1 or 0.
        EXPECT_EQ(completion().second, counted.count(n) ? 1 : 0);
    }
}

// A win reported while its trigger's gate is shut still runs the closing
// actions, but does not book the trigger.
TEST_F(Location26Test, AWinRunsItsCompletionWhateverTheGateSays)
{
    play([&] {
        new_game();
        give("mirrordebris");
        // Won with no entry and no glue: the fragments still go and task2 is set, yet trigger 31
        // stays unbooked.
        quest().on_mission_complete(2600, 5);
        EXPECT_EQ(count_of("mirrordebris"), 0);
        EXPECT_EQ(tag("quest.26.task2"), 1);
        EXPECT_EQ(tag("quest.26.tag31"), 0);
        quest().on_mission_complete(2603, 5);
        EXPECT_EQ(tag("quest.26.bulkhead_f"), 1);
        EXPECT_EQ(tag("quest.26.tag25"), 1) << "its gate is always open";
    });
}

// Game data without the chamber's things, talks or token: the block plays
// on and throws nothing.
class Location26OverOtherDataTest : public SecretRoomsFixture {
protected:
    Location26OverOtherDataTest() : SecretRoomsFixture(false) {}
};

TEST_F(Location26OverOtherDataTest, NothingThrowsAndNothingIsGiven)
{
    play([&] {
        EXPECT_NO_THROW({
            new_game();
            m_profile.m_visited[23] = 1;
            m_profile.set_tag("quest.trap", 2);
            std::vector<std::string> zones;
            for (const auto& zone : chamber_zones())
                zones.push_back(zone.first);
            enter(26, zones);
            for (const std::string& zone : zones)
                click(zone);
            for (int mission : {2600, 2601, 2602, 2603})
                quest().on_mission_complete(mission, 5);
            for (const std::string& zone : zones) {
                // Each zone is pointed at after the wins, so the query runs on zones in their
                // final states.
                QDGetPointedZone query(StrCache("default"), m_centres.at(zone));
                quest().process(19, &query);
            }
            completion();
        });
        // The lake path still opens on this data.
        EXPECT_EQ(tag("quest.way13to14"), 1);
        EXPECT_TRUE(knapsack().empty());
        // No star token is stored when the data lacks it.
        EXPECT_TRUE(m_profile.m_tokens.empty());
    });
}

} // namespace
} // namespace testing
} // namespace vek
