// Location 12 played through the quest: the fight with the mountain spirit
// that opens the mine, the mine's gold on every win, the quarry's three big
// stones one at a time, the mine's hint, the usable main view and the
// cursors.
#include "cavesfixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace vek {
namespace testing {
namespace {

using Strings = std::vector<std::string>;

class Location12Test : public CavesFixture {
protected:
    ~Location12Test() override
    {
        if (GameData::instance())
            quest().m_gold_given.disconnect(this);
    }

    void enter12()
    {
        m_profile.m_visited[12] = 1;
        enter(12, location12_zones(), {"stone1", "stone2", "stone3", "troll_f"});
        // The gold paid, and whether it flew from a sprite.
        quest().m_gold_given.connect(
            [this](int amount, SharedPtr<Sprite> from) {
                paid.push_back(std::to_string(amount) + (from ? " from the scene" : ""));
            },
            this);
    }
    void start(const std::map<std::string, int>& set_before = {})
    {
        new_game();
        for (const auto& [key, value] : set_before)
            set(key, value);
        enter12();
        take_said();
        take_sounds();
    }
    int state12(const std::string& zone) const { return tag("quest.12." + zone + ".state"); }

    // The talk variable "gold_count" as each talk starts.
    void watch_gold_count()
    {
        game->set_talk_observer([this](const StrCache& id, bool wait) {
            std::string count;
            game->talk_dialog().get_data("gold_count", count);
            said.push_back(std::string(id.c_str()) + (id == StrCache("loc12_mine_win") ? " " + count : ""));
            record_talk(wait);
        });
    }

    // The pick3 over the quarry, after the big stone is taken away.
    void cut(int mission)
    {
        quest().take_thing(StrCache("bigstone"));
        use("pick3", "quarry");
        EXPECT_EQ(take_said(), Strings{"loc12_use_quarry_ice_pick3"});
        EXPECT_EQ(missions.back(), mission);
    }

    Strings paid;
};

TEST_F(Location12Test, FromTheTrollFightToThreeBigStonesAndTwoMineWins)
{
    play([&] {
        start();
        // Nothing to do at the mine before the spirit is beaten.
        click("mine");
        click("mushroom1");
        EXPECT_EQ(take_said(), Strings{});
        EXPECT_EQ(count_of("mushrooms"), 0);

        click("troll");
        EXPECT_EQ(take_said(), Strings{"loc12_click_troll"});
        hold("breakfast", 1);
        use("breakfast", "troll");
        EXPECT_EQ(take_said(), Strings{"common_use_breakfask_troll"});

        hold("tambourine", 1);
        for (int round = 1; round <= 2; ++round) {
            SCOPED_TRACE(round);
            use("tambourine", "troll");
            EXPECT_EQ(take_sounds(), Strings{"play_tambourine"});
            EXPECT_EQ(take_said(), Strings{"common_use_tambourine_mountain_spirit"});
            EXPECT_EQ(missions, std::vector<int>(static_cast<std::size_t>(round), 1201));
            if (round == 1) {
                finish_mission(1201, 4);
                EXPECT_EQ(take_said(), Strings{"common_fight_mountain_spirit_fail"});
                EXPECT_EQ(tag("quest.12.troll_f"), 0);
                EXPECT_EQ(state12("troll"), 2);
                EXPECT_EQ(state12("mine"), 1);
            }
        }
        finish_mission(1201, 5);
        EXPECT_EQ(state12("troll"), 1);
        EXPECT_EQ(scene_var("troll_f"), 1);
        EXPECT_EQ(state12("mushroom1"), 2);
        EXPECT_EQ(state12("mine"), 2);
        EXPECT_EQ(tag("quest.12.tag8"), 1);
        click("mushroom1");
        EXPECT_EQ(count_of("mushrooms"), 1);

        // The quarry: each stone must leave the knapsack before the next.
        missions.clear();
        hold("pick3", 1);
        use("pick3", "quarry");
        EXPECT_EQ(take_said(), Strings{"loc12_use_quarry_ice_pick3"});
        for (int k = 1; k <= 3; ++k) {
            SCOPED_TRACE(k);
            const int mission = 1201 + k;
            EXPECT_EQ(missions.back(), mission);
            take_sounds();
            if (k == 3) {
                // The quarry is bare before the last stone flies.
                quest().m_thing_given.connect(
                    [this](StrCache, unsigned long, SharedPtr<Sprite>) {
                        EXPECT_EQ(state12("quarry"), 1);
                    },
                    this);
            }
            finish_mission(mission, 5);
            quest().m_thing_given.disconnect(this);
            EXPECT_EQ(take_sounds(), (Strings{"break_ice", "take_thing"}));
            EXPECT_EQ(tag("quest.12.stones"), k);
            EXPECT_EQ(scene_var(("stone" + std::to_string(k)).c_str()), 1);
            EXPECT_EQ(state12("Stone" + std::to_string(k)), 0);
            EXPECT_EQ(count_of("bigstone"), 1);
            EXPECT_EQ(tag("quest.12.tag" + std::to_string(11 + k)), 1);
            if (k < 3) {
                use("pick3", "quarry");
                EXPECT_EQ(take_said(), Strings{"loc12_cant_pickup_bigstone"});
                EXPECT_EQ(missions.back(), mission) << "no mission while a stone is held";
                cut(mission + 1);
            }
        }
        EXPECT_EQ(state12("quarry"), 1);

        // The mine: a "no" starts nothing, each "yes" a mission that pays.
        missions.clear();
        watch_gold_count();
        script_talk_answer(StrCache("no"));
        click("mine");
        EXPECT_EQ(take_said(), Strings{"loc12_click_mine"});
        EXPECT_TRUE(missions.empty());
        EXPECT_EQ(tag("quest.12.tag3"), 1);
        // Other hints are left, so each pay is 100 + draw * 200 / 32768,
        // rounded down to ten, and ten more.
        for (const auto& [draw, amount] : {std::pair<int, const char*>{0, "110"}, {16384, "210"}}) {
            SCOPED_TRACE(amount);
            script_talk_answer(StrCache("yes"));
            click("mine");
            EXPECT_EQ(missions, std::vector<int>{1200});
            missions.clear();
            script_draws({draw});
            finish_mission(1200, 5);
            EXPECT_EQ(take_said(), (Strings{"loc12_click_mine", std::string("loc12_mine_win ") + amount}));
        }
        EXPECT_EQ(paid, (Strings{"110 from the scene", "210 from the scene"}));
        EXPECT_EQ(tag("quest.12.tag4"), 1);
    });
}

// Stage k of the quarry starts mission 1202 + k; a big stone still held
// answers instead, and lesser picks only talk.
TEST_F(Location12Test, TheQuarryByStonesAndAHeldBigStone)
{
    struct Case {
        const char* pick;
        int stones;
        bool bigstone;
        Strings talks;
        std::vector<int> missions;
    };
    const Case cases[] = {
        {"pick3", 0, false, {"loc12_use_quarry_ice_pick3"}, {1202}},
        {"pick3", 1, false, {"loc12_use_quarry_ice_pick3"}, {1203}},
        {"pick3", 2, false, {"loc12_use_quarry_ice_pick3"}, {1204}},
        {"pick3", 0, true, {"loc12_cant_pickup_bigstone"}, {}},
        {"pick3", 1, true, {"loc12_cant_pickup_bigstone"}, {}},
        {"pick3", 2, true, {"loc12_cant_pickup_bigstone"}, {}},
        // Past the stages nothing takes the pick.
        {"pick3", 3, false, {"common_bad_use"}, {}},
        {"pick", 0, false, {"loc12_use_quarry_ice_pick"}, {}},
        {"pick2", 1, true, {"loc12_use_quarry_ice_pick"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.pick) + " stones " + std::to_string(c.stones) + (c.bigstone ? " held" : ""));
        start({{"quest.12.stones", c.stones}});
        missions.clear();
        if (c.bigstone)
            hold("bigstone", 1);
        hold(c.pick, 1);
        use(c.pick, "quarry");
        EXPECT_EQ(take_said(), c.talks);
        EXPECT_EQ(missions, c.missions);
        EXPECT_EQ(tag("quest.12.stones"), c.stones);
    }
}

// A win closes its stage whatever the stage says; only a stage that holds
// is booked done.
TEST_F(Location12Test, AQuarryWinClosesItsStageAndIsBookedOnlyWhenEnabled)
{
    struct Case {
        int stones;
        bool bigstone;
        int mission;
        int done;
    };
    const Case cases[] = {{0, false, 1202, 1}, {1, false, 1202, 0}, {0, true, 1202, 0}, {1, false, 1203, 1},
                          {2, true, 1204, 0},  {0, false, 1204, 0}};
    play([&] {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::to_string(c.mission) + " at " + std::to_string(c.stones) +
                         (c.bigstone ? " held" : ""));
            start({{"quest.12.stones", c.stones}});
            if (c.bigstone)
                hold("bigstone", 1);
            const int k = c.mission - 1201;
            finish_mission(c.mission, 5);
            EXPECT_EQ(tag("quest.12.stones"), c.stones + 1);
            EXPECT_EQ(tag("quest.12.stone" + std::to_string(k)), 1);
            EXPECT_EQ(state12("Stone" + std::to_string(k)), 0);
            EXPECT_EQ(count_of("bigstone"), c.bigstone ? 2 : 1);
            EXPECT_EQ(tag("quest.12.tag" + std::to_string(11 + k)), c.done);
            EXPECT_EQ(state12("quarry"), k == 3 ? 1 : 2);
        }
    });
}

// Hinted while the store's goods lack gold, and only when nothing else is.
TEST_F(Location12Test, TheMinesPendingAndHint)
{
    struct Case {
        const char* what;
        int store_open;
        int gold;
        int mine;
        bool others;
        bool hinted;
    };
    const Case cases[] = {
        {"gold short, alone", 1, 0, 2, false, true},
        {"gold short, other hints", 1, 0, 2, true, false},
        {"store closed", 0, 0, 2, false, false},
        {"gold enough", 1, 100000, 2, false, false},
        {"mine inert", 1, 0, 1, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::map<std::string, int> set_before = {{"quest.store_task1_t", c.store_open},
                                                 {"quest.12.mine.state", c.mine}};
        if (!c.others) {
            set_before["quest.12.mushroom2.state"] = 0;
            set_before["quest.12.mushroom3.state"] = 0;
        }
        start(set_before);
        m_profile.m_gold = c.gold;
        const Strings hints = hints_at(12);
        EXPECT_EQ(std::count(hints.begin(), hints.end(), "*mine"), c.hinted ? 1 : 0);
        if (!c.others) {
            EXPECT_EQ(hints.size(), c.hinted ? 1u : 0u);
        }
    }
}

// The mine can always be played: the main view answers usable also with
// every step done.
TEST_F(Location12Test, TheMainViewIsAlwaysUsable)
{
    start();
    for (int n = 0; n <= 14; ++n)
        set("quest.12.tag" + std::to_string(n), 1);
    for (bool hinted_only : {false, true})
        EXPECT_TRUE(quest().is_location_usable(12, -1, hinted_only));
    EXPECT_FALSE(quest().is_location_usable(12, 1, false)) << "no other view";
}

// The win reaches the block wherever the player is; the gold then flies
// from no sprite.
TEST_F(Location12Test, TheMineAndTheSpiritWonFromAnotherLocation)
{
    play([&] {
        start();
        leave();
        enter(19, std::vector<std::string>{"door"});
        script_draws({0});
        finish_mission(1200, 5);
        EXPECT_EQ(paid, Strings{"110"});
        EXPECT_EQ(take_said(), Strings{"loc12_mine_win"});
        finish_mission(1201, 5);
        EXPECT_EQ(state12("mine"), 2);
        EXPECT_EQ(tag("quest.12.troll_f"), 1);
        finish_mission(1202, 5);
        EXPECT_EQ(count_of("bigstone"), 1);
    });
}

TEST_F(Location12Test, CursorsOverTheZones)
{
    struct Case {
        const char* zone;
        const char* held;
        const char* cursor;
    };
    const Case cases[] = {
        {"mine", "", "mission"},       {"mine", "pick3", "action"},       {"troll", "tambourine", "mission"},
        {"troll", "", "action"},       {"troll", "pick3", "action"},      {"quarry", "pick3", "mission"},
        {"quarry", "pick", "action"},  {"quarry", "pick2", "action"},     {"quarry", "", "action"},
        {"mushroom2", "", "take"},     {"mushroom2", "pick3", "action"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.zone) + " holding " + c.held);
        start({{"quest.12.mine.state", 2}});
        for (const char* thing : {"pick", "pick2", "pick3", "tambourine"})
            hold(thing, 1);
        EXPECT_EQ(cursor_over(c.zone, c.held), c.cursor);
    }
}

} // namespace
} // namespace testing
} // namespace vek
