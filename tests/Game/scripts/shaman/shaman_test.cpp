// The shaman's hut's script (location 90) played through the quest: its
// keys, the six tasks in order, what clicks on the shaman say, the room
// link 3-8, and the answers it gives to the quest's queries.
#include "../scriptfixture.h"

#include "Game/scripts/scripts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace vek {
namespace testing {
namespace {

// Location id of the hut. It is used to enter it, to read its hints with hints_at and to ask
// is_location_usable.
constexpr int k_hut = 90;

// Talk ids loaded into the game data so that each line the script says can be recorded and read
// back with take_said. ShamanOverOtherDataTest loads none of them.
const std::vector<std::string> k_talks = {
    "sham_task1_given", "sham_task5_given", "sham_task6_given", "sham_first_click_shaman",
    "sham_click_shaman1", "sham_click_shaman1_2", "sham_click_shaman2", "sham_click_shaman3",
    "sham_click_shaman4", "sham_click_shaman5", "sham_click_shaman6", "sham_click_shaman_kill_king1",
    "sham_click_shaman_kill_king2", "sham_click_shaman_kill_king3", "sham_click_shaman_random1",
    "sham_click_shaman_random2", "sham_click_shaman_random3", "sham_click_shaman_random_finish",
    "sham_task1_click", "sham_task2_click", "sham_task2_click2", "sham_task3_click", "sham_task3_click2",
    "sham_task4_click", "sham_task6_click", "sham_click_spicery", "sham_task1_complete1", "sham_task2_given",
    "sham_task2_complete", "sham_task3_given", "sham_task3_complete", "sham_task3_complete2", "sham_task4_given",
    "sham_task4_complete", "sham_task4_complete2", "sham_task6_complete", "sham_use_photo", "sham_use_ironclaws",
    "sham_use_breakfast", "sham_use_sup", "common_leave_room",
};

// Each hut zone with the state a new game gives it. ANewGameWritesEveryKeyOfTheHutWithItsDefault
// expects exactly these under quest.90.<zone>.state. The six thoughts start at 1, where pointing
// at them shows the default cursor; the sixth task raises them to 2.
const std::vector<std::pair<std::string, int>> k_zones = {
    {"shaman", 2},   {"spicery", 2},  {"map", 2},      {"tambourine", 2}, {"cauldron", 2},  {"medallion", 2},
    {"mask1", 2},    {"mask2", 2},    {"mask3", 2},    {"mask4", 2},      {"mask5", 2},     {"mask6", 2},
    {"mask7", 2},    {"mask8", 2},    {"thought1", 1}, {"thought2", 1},   {"thought3", 1},  {"thought4", 1},
    {"thought5", 1}, {"thought6", 1}, {"staff", 2},
};

// Loads the full hut data and plays the hut from a fresh profile. Each test runs its body inside
// in_play.
class ShamanTest : public ScriptFixture {
protected:
    ShamanTest()
    {
        // Rooms 3 and 20 and a link naming rooms 3 and 8, with the script in slot 4.
        // TheRoomLinkThreeToEightFollowsItsTag shows that this link opens only while quest.way3to8
        // is 1.
        load(k_talks,
             {{"masks", 8}, {"thoughts", 6}, {"staff", 0}, {"map", 0}, {"tambourine", 0}, {"sup", 0},
              {"medallion", 0}, {"spicery", 9}, {"deercranium", 0}, {"crystalflower", 0}, {"mushrooms", 0},
              {"photo", 0}, {"ironclaws", 0}, {"breakfast", 0}},
             {3, 20}, "l5 <link> \"(3, 8)\"\n", 4, shaman_script);
    }

    // Starts a new game with an empty knapsack and task list, writes the given tags, then enters
    // the hut. The tags must come after new_game, because new_game rewrites every quest.90 key to
    // its default and would overwrite them.
    void play(const std::map<std::string, int>& set = {})
    {
        m_profile.m_things.clear();
        m_profile.m_tasks.clear();
        new_game();
        // Written before enter_hut so that the entry steps and the first clicks already see these
        // tags.
        for (const auto& [key, value] : set)
            m_profile.set_tag(key, value);
        enter_hut();
    }

    void enter_hut()
    {
        enter(k_hut, k_zones);
    }

    // Reads the profile tag quest.90.<zone>.state, for example quest.90.mask8.state, which is 0
    // once the mask is taken.
    int state(const std::string& zone) const { return tag("quest.90." + zone + ".state"); }
    int hut_tag(const std::string& name) const { return tag("quest.90." + name); }
};

// Game data without the hut's things and talks, as other programs' data
// is: the hut plays on, every missing thing counting as not there.
class ShamanOverOtherDataTest : public ScriptFixture {
protected:
    // No talks and no things, only room 20, no link, and the same script slot. This is enough to
    // enter location 90 and run its steps against data that lacks them.
    ShamanOverOtherDataTest() { load({}, {}, {20}, "", 4, shaman_script); }
};

TEST_F(ShamanOverOtherDataTest, AMissingThingIsNotThereAndNothingThrows)
{
    // Even with the things missing, the fifth task's entry step still sets its tag. Masks clicked
    // and the shaman clicked add nothing to the knapsack, and the hut still answers 7 hints and
    // counts as usable.
    in_play([&] {
        new_game();
        // Visiting room 20 is what lets the fifth task be given on entry, as
        // TheSixTasksAreGivenAndEndedInOrder shows.
        quest().mark_location_visited(20);
        enter(k_hut, k_zones);
        EXPECT_EQ(tag("quest.sham_task5"), 1);
        EXPECT_EQ(tag("quest.90.spicery.state"), 0);
        click("mask1");
        click("shaman");
        click("shaman");
        EXPECT_EQ(knapsack(), std::vector<std::string>{});
        EXPECT_EQ(hints_at(k_hut).size(), 7u);
        EXPECT_TRUE(quest().is_location_usable(k_hut, -1, true));
    });
}

TEST_F(ShamanTest, ANewGameWritesEveryKeyOfTheHutWithItsDefault)
{
    in_play([&] {
        // Every hut key is first pushed off its default by one, and the room link is opened. The
        // second new_game must then put each of them back.
        new_game();
        for (const auto& [key, value] : keys("quest.90."))
            m_profile.set_tag(key, value + 1);
        m_profile.set_tag("quest.way3to8", 1);
        new_game();

        std::map<std::string, int> expected;
        for (const char* name : {"task1", "task2", "task3", "task4", "task6", "rt_shaman_click_count",
                                 "rt_shaman_talks_mask"})
            expected[std::string("quest.90.") + name] = 0;
        for (const auto& [zone, state] : k_zones)
            expected["quest.90." + zone + ".state"] = state;
        for (int n = 0; n <= 41; ++n)
            expected["quest.90.tag" + std::to_string(n)] = 0;
        // Comparing the whole map also proves there are no extra keys. That is the five task tags,
        // the two rt counters, 21 zone states and tag0 to tag41.
        EXPECT_EQ(keys("quest.90."), expected);
        EXPECT_EQ(tag("quest.way3to8"), 0);
    });
}

TEST_F(ShamanTest, TheSixTasksAreGivenAndEndedInOrder)
{
    in_play([&] {
        m_profile.m_things.clear();
        m_profile.m_tasks.clear();
        new_game();
        // The goto_shaman task is what the first entry replaces with sham_task1. After entry,
        // tasks() holds only sham_task1.
        quest().add_task(StrCache("goto_shaman"));
        enter_hut();
        EXPECT_EQ(take_said(), std::vector<std::string>{"sham_task1_given"});
        EXPECT_EQ(tasks(), std::vector<std::string>{"sham_task1"});
        EXPECT_EQ(hut_tag("task1"), 1);

        // The first meeting is all the first click says, a task running or not.
        click("shaman");
        EXPECT_EQ(take_said(), std::vector<std::string>{"sham_first_click_shaman"});
        click("shaman");
        EXPECT_EQ(take_said(), std::vector<std::string>{"sham_click_shaman1"});

        // Each of the eight clicks takes one mask, ending at masks:8 with mask8's zone at state 0.
        // The next shaman click then says sham_click_shaman1_2 rather than sham_click_shaman1.
        for (int i = 1; i <= 8; ++i)
            click("mask" + std::to_string(i));
        EXPECT_EQ(knapsack(), std::vector<std::string>{"masks:8"});
        EXPECT_EQ(state("mask8"), 0);
        click("shaman");
        EXPECT_EQ(take_said(), std::vector<std::string>{"sham_click_shaman1_2"});

        // Handing over the masks ends task 1 (tag 2), gives task 2 (tag 1) and the staff, and adds
        // destroy_gloom. It also sets quest.global_snow, and the scene says common_leave_room.
        use("masks", "shaman");
        EXPECT_EQ(take_said(),
                  (std::vector<std::string>{"sham_task1_complete1", "sham_task2_given", "common_leave_room"}));
        EXPECT_EQ(knapsack(), std::vector<std::string>{"staff:1"});
        EXPECT_EQ(tasks(), (std::vector<std::string>{"destroy_gloom", "sham_task2"}));
        EXPECT_EQ(tag("quest.global_snow"), 1);
        EXPECT_EQ((std::vector<int>{hut_tag("task1"), hut_tag("task2"), state("staff")}), (std::vector<int>{2, 1, 0}));

        hold("deercranium", 1);
        // The link 3-8 stays closed until the deer cranium ends task 2. That sets quest.way3to8 to
        // 1 and gives the map.
        EXPECT_FALSE(quest().rooms_connected(3, 8));
        use("deercranium", "shaman");
        EXPECT_EQ(take_said(), (std::vector<std::string>{"sham_task2_complete", "sham_task3_given"}));
        EXPECT_EQ(knapsack(), (std::vector<std::string>{"staff:1", "map:1"}));
        EXPECT_EQ(tag("quest.way3to8"), 1);
        EXPECT_TRUE(quest().rooms_connected(3, 8));

        hold("crystalflower", 1);
        use("crystalflower", "shaman");
        EXPECT_EQ(take_said(),
                  (std::vector<std::string>{"sham_task3_complete", "sham_task3_complete2", "sham_task4_given"}));
        EXPECT_EQ(knapsack(), (std::vector<std::string>{"staff:1", "map:1", "tambourine:1"}));

        hold("mushrooms", 1);
        // The mushrooms end task 4. The sham tasks leave the task list for spirit_stones, and the
        // cauldron goes to state 1.
        use("mushrooms", "shaman");
        EXPECT_EQ(take_said(), (std::vector<std::string>{"sham_task4_complete", "sham_task4_complete2"}));
        EXPECT_EQ(knapsack(), (std::vector<std::string>{"staff:1", "map:1", "tambourine:1", "sup:1"}));
        EXPECT_EQ(tasks(), (std::vector<std::string>{"destroy_gloom", "spirit_stones"}));
        EXPECT_EQ((std::vector<int>{hut_tag("task3"), hut_tag("task4"), state("cauldron")}),
                  (std::vector<int>{2, 2, 1}));

        // The fifth task is given only on an entry made after room 20 has been visited. It gives
        // one spicery and adds weld_potion and use_potion.
        leave();
        quest().mark_location_visited(20);
        enter_hut();
        EXPECT_EQ(take_said(), std::vector<std::string>{"sham_task5_given"});
        EXPECT_EQ(quest().thing_count(StrCache("spicery")), 1);
        EXPECT_EQ(tasks(), (std::vector<std::string>{"destroy_gloom", "spirit_stones", "weld_potion", "use_potion"}));
        EXPECT_EQ(tag("quest.sham_task5"), 1);

        leave();
        quest().mark_location_visited(22);
        // After room 22 is visited, the next entry gives task 6 and raises all six thoughts to
        // state 2 so they can be taken.
        enter_hut();
        EXPECT_EQ(take_said(), std::vector<std::string>{"sham_task6_given"});
        EXPECT_EQ(hut_tag("task6"), 1);
        for (int i = 1; i <= 6; ++i) {
            EXPECT_EQ(state("thought" + std::to_string(i)), 2);
            click("thought" + std::to_string(i));
        }
        EXPECT_EQ(quest().thing_count(StrCache("thoughts")), 6);
        // Handing over all six thoughts removes them, gives the medallion and ends task 6. With
        // that, all 22 completion steps are done.
        use("thoughts", "shaman");
        EXPECT_EQ(take_said(), std::vector<std::string>{"sham_task6_complete"});
        EXPECT_EQ(quest().thing_count(StrCache("thoughts")), 0);
        EXPECT_EQ(quest().thing_count(StrCache("medallion")), 1);
        EXPECT_EQ(hut_tag("task6"), 2);
        EXPECT_EQ(completion(), std::make_pair(22, 22));
    });
}

TEST_F(ShamanTest, AllThreeEntryTasksRunOnOneEntryInOrder)
{
    in_play([&] {
        m_profile.m_things.clear();
        new_game();
        quest().mark_location_visited(20);
        quest().mark_location_visited(22);
        enter_hut();
        // With rooms 20 and 22 already visited, one entry gives tasks 1, 5 and 6 in that order.
        // The second entry shows each entry step fires once per game.
        EXPECT_EQ(take_said(), (std::vector<std::string>{"sham_task1_given", "sham_task5_given", "sham_task6_given"}));
        leave();
        enter_hut();
        EXPECT_EQ(take_said(), std::vector<std::string>{}) << "each runs once";
    });
}

TEST_F(ShamanTest, EnteringAsksAboutVisitsWithoutAddingAny)
{
    in_play([&] {
        // Entry must query whether rooms 20 and 22 were visited without creating entries in
        // m_visited. A count of 0 confirms nothing was inserted.
        play();
        EXPECT_EQ(m_profile.m_visited.count(20), 0u);
        EXPECT_EQ(m_profile.m_visited.count(22), 0u);
    });
}

TEST_F(ShamanTest, TheRoomLinkThreeToEightFollowsItsTag)
{
    in_play([&] {
        struct Case {
            int tag;
            int a;
            int b;
            bool connected;
        };
        // Both directions are checked for each tag value, so the link works as a two-way
        // connection: closed at 0, open at 1.
        const Case cases[] = {{0, 3, 8, false}, {0, 8, 3, false}, {1, 3, 8, true}, {1, 8, 3, true}};
        new_game();
        for (const Case& c : cases) {
            m_profile.set_tag("quest.way3to8", c.tag);
            EXPECT_EQ(quest().rooms_connected(c.a, c.b), c.connected) << c.tag << ": " << c.a << "-" << c.b;
        }
    });
}

TEST_F(ShamanTest, TheSecondClickTellsOfEveryRunningTask)
{
    in_play([&] {
        struct Case {
            int kill_king;
            std::vector<std::string> talks;
        };
        const Case cases[] = {
            {0, {"sham_click_shaman1", "sham_click_shaman2", "sham_click_shaman3", "sham_click_shaman4",
                 "sham_click_shaman5", "sham_click_shaman6"}},
            {2, {"sham_click_shaman1", "sham_click_shaman2", "sham_click_shaman3", "sham_click_shaman4",
                 "sham_click_shaman5", "sham_click_shaman6", "sham_click_shaman_kill_king2"}},
        };
        for (const Case& c : cases) {
            // quest.90.tag17 skips the first-meeting line, as the random-lines test shows by its
            // absence there. The second click then reports every running task.
            play({{"quest.90.tag14", 1}, {"quest.90.tag17", 1}});
            for (const char* task : {"task1", "task2", "task3", "task4", "task6"})
                m_profile.set_tag(std::string("quest.90.") + task, 1);
            m_profile.set_tag("quest.sham_task5", 1);
            // With every task running, progress 0 adds no kill-king line, while progress 2 appends
            // sham_click_shaman_kill_king2 after the six task lines.
            m_profile.set_tag("quest.kill_king_progress", c.kill_king);
            take_said();
            click("shaman");
            EXPECT_EQ(take_said(), c.talks) << c.kill_king;
        }

        // With no task running, progress 1 to 3 each give their own line. Progress 4 gives none.
        const std::pair<int, const char*> kill_king[] = {
            {1, "sham_click_shaman_kill_king1"}, {2, "sham_click_shaman_kill_king2"},
            {3, "sham_click_shaman_kill_king3"}, {4, nullptr}};
        for (const auto& [value, talk] : kill_king) {
            play({{"quest.90.tag14", 1}, {"quest.90.tag17", 1}, {"quest.kill_king_progress", value}});
            take_said();
            click("shaman");
            EXPECT_EQ(take_said(), talk ? std::vector<std::string>{talk} : std::vector<std::string>{}) << value;
        }
    });
}

TEST_F(ShamanTest, TheShamanSaysTwoRandomLinesAVisitOnceTheFirstFourTasksAreDone)
{
    in_play([&] {
        const std::map<std::string, int> done = {{"quest.90.tag14", 1}, {"quest.90.task4", 2}};
        // A draw picks line draw * 3 / 32768 + 1; a line said this visit is drawn again.
        play(done);
        take_said();
        script_draws({0, 0, 10923});
        click("shaman");
        EXPECT_EQ(take_said(), std::vector<std::string>{"sham_first_click_shaman"}) << "the first meeting comes first";
        click("shaman");
        click("shaman");
        click("shaman");
        EXPECT_EQ(take_said(), (std::vector<std::string>{"sham_click_shaman_random1", "sham_click_shaman_random2",
                                                         "sham_click_shaman_random_finish"}));
        leave();
        enter_hut();
        // The line mask restarts per visit. 32767*3/32768 = 2, plus 1 gives random3.
        script_draws({32767});
        click("shaman");
        EXPECT_EQ(take_said(), std::vector<std::string>{"sham_click_shaman_random3"}) << "a new visit, new lines";

        struct Case {
            const char* what;
            std::map<std::string, int> set;
        };
        const Case quiet[] = {
            {"the fourth task running", {{"quest.90.task4", 1}}},
            {"the fifth task running", {{"quest.sham_task5", 1}}},
            {"the sixth task running", {{"quest.90.task6", 1}}},
        };
        for (const Case& c : quiet) {
            // Each quiet case starts from the finished first four tasks plus tag17, then reopens
            // one task. While any of tasks 4, 5 or 6 runs, no random line may appear.
            std::map<std::string, int> set = done;
            set["quest.90.tag17"] = 1;
            for (const auto& [key, value] : c.set)
                set[key] = value;
            play(set);
            take_said();
            click("shaman");
            const std::vector<std::string> talks = take_said();
            // rfind at position 0 tests for the prefix, so this counts talks starting with
            // sham_click_shaman_random.
            EXPECT_EQ(std::count_if(talks.begin(), talks.end(),
                                    [](const std::string& t) { return t.rfind("sham_click_shaman_random", 0) == 0; }),
                      0)
                << c.what;
        }
    });
}

TEST_F(ShamanTest, AFullMaskOfTheShamansLinesEndsInHisLastWord)
{
    in_play([&] {
        play({{"quest.90.tag14", 1}, {"quest.90.tag17", 1}, {"quest.90.task4", 2}});
        // A mask of 7 sets the three low bits, one per random line, so the single click goes
        // straight to the finish line.
        m_profile.set_tag("quest.90.rt_shaman_talks_mask", 7);
        take_said();
        script_draws({0});
        click("shaman");
        EXPECT_EQ(take_said(), std::vector<std::string>{"sham_click_shaman_random_finish"});
    });
}

TEST_F(ShamanTest, TheOtherThingsOfTheHutHaveTheirRemarks)
{
    in_play([&] {
        // With task 2 running, the map answers with two lines. quest.way8to_store is expected to
        // be set by the time these clicks and uses are done.
        play({{"quest.90.tag14", 1}, {"quest.90.task2", 1}});
        take_said();
        const std::pair<const char*, std::vector<std::string>> clicks[] = {
            {"staff", {"sham_task1_click"}},   {"map", {"sham_task2_click", "sham_task2_click2"}},
            {"tambourine", {"sham_task3_click"}}, {"medallion", {"sham_task6_click"}},
            {"cauldron", {"sham_task4_click"}}, {"spicery", {"sham_click_spicery"}},
        };
        for (const auto& [zone, talks] : clicks) {
            click(zone);
            EXPECT_EQ(take_said(), talks) << zone;
        }
        const std::pair<const char*, const char*> uses[] = {
            {"photo", "sham_use_photo"}, {"ironclaws", "sham_use_ironclaws"}, {"breakfast", "sham_use_breakfast"},
            {"sup", "sham_use_sup"}};
        // Each thing is given to the knapsack first, because use needs it held before it can be
        // used on the shaman.
        for (const auto& [thing, talk] : uses) {
            hold(thing, 1);
            use(thing, "shaman");
            EXPECT_EQ(take_said(), std::vector<std::string>{talk}) << thing;
        }
        EXPECT_EQ(tag("quest.way8to_store"), 1);
    });
}

TEST_F(ShamanTest, HintsFollowWhatIsActiveAndHeld)
{
    in_play([&] {
        struct Case {
            const char* what;
            std::map<std::string, int> set;
            bool masks;
            std::vector<std::string> hints;
        };
        // All eight masks at state 0 means they are already taken. The thoughts case builds on
        // this so the masks add no hints.
        const std::map<std::string, int> no_masks = {
            {"quest.90.mask1.state", 0}, {"quest.90.mask2.state", 0}, {"quest.90.mask3.state", 0},
            {"quest.90.mask4.state", 0}, {"quest.90.mask5.state", 0}, {"quest.90.mask6.state", 0},
            {"quest.90.mask7.state", 0}, {"quest.90.mask8.state", 0}};
        std::map<std::string, int> thoughts = no_masks;
        thoughts["quest.90.thought2.state"] = 2;
        // A first visit hints each mask zone. Once the masks are held and no longer on the walls,
        // the only hint is to use them on the shaman. An active thought is hinted alone.
        const Case cases[] = {
            {"a first visit",
             {},
             false,
             {"*mask1", "*mask2", "*mask3", "*mask4", "*mask5", "*mask6", "*mask7", "*mask8"}},
            {"the masks collected", no_masks, true, {"!masks *shaman"}},
            {"a thought active", thoughts, false, {"*thought2"}},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            m_profile.m_things.clear();
            new_game();
            for (const auto& [key, value] : c.set)
                m_profile.set_tag(key, value);
            if (c.masks)
                hold("masks", 8);
            enter_hut();
            EXPECT_EQ(hints_at(k_hut), c.hints);
        }
    });
}

TEST_F(ShamanTest, TheHutIsAlwaysWorthAVisitAndCountsTwentyTwoSteps)
{
    in_play([&] {
        play();
        // A fresh hut counts one step of 22. Setting all 42 step tags from tag0 to tag41 brings it
        // to 22 of 22, and the hut stays usable whether or not the last argument is set.
        EXPECT_EQ(completion(), std::make_pair(22, 1));
        for (int n = 0; n <= 41; ++n)
            m_profile.set_tag("quest.90.tag" + std::to_string(n), 1);
        EXPECT_TRUE(quest().is_location_usable(k_hut, -1, false));
        EXPECT_TRUE(quest().is_location_usable(k_hut, -1, true));
        EXPECT_EQ(completion(), std::make_pair(22, 22));
    });
}

TEST_F(ShamanTest, PointingShowsTheCursorsAndNoCaptionForAMask)
{
    in_play([&] {
        play();
        struct Case {
            const char* zone;
            const char* cursor;
            const char* caption;
        };
        // A mask shows the take cursor with no caption, while the shaman and the staff show their
        // captions with the tell and action cursors.
        const Case cases[] = {
            {"mask3", "take", ""},
            {"shaman", "tell", "{#zones.myauoen}"},
            {"staff", "action", "{#zones.magic_staff}"},
            // Shown but inert until the sixth task.
            {"thought1", "default", ""},
        };
        for (const Case& c : cases) {
            point(c.zone);
            EXPECT_EQ(quest().context().cursor, StrCache(c.cursor)) << c.zone;
            EXPECT_EQ(quest().pointed_caption(), c.caption) << c.zone;
        }
        // Clicking a pointed mask takes it, so the zone stops being pointed and the cursor falls
        // back to default.
        point("mask3");
        quest().on_click();
        EXPECT_EQ(quest().context().pointed_zone, nullptr) << "a mask taken is no longer pointed";
        EXPECT_EQ(quest().context().cursor, StrCache("default"));
    });
}


// Asked on every pointer move: the hut's steps, built on every event, keep
// their conditions without the heap.
TEST_F(ShamanTest, ThePointersQueryAllocatesNothing)
{
    in_play([&] {
        play();
        // Pointing runs the hut's zone query on every pointer move. The count of heap allocations
        // it makes must be zero.
        EXPECT_EQ(allocations_pointing_at("shaman"), 0);
    });
}

} // namespace
} // namespace testing
} // namespace vek
