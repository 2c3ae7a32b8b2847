// The hint button's choices and charges over hints handed out by a fixture
// script, with scripted draws; and the mine's reward over the store's
// missing gold.
#include "storefixture.h"

#include "../../engine/sprite/scripteddraws.h"

#include "Game/quest/questdata.h"

#include <gtest/gtest.h>

#include <climits>
#include <map>
#include <string>
#include <vector>

namespace vek {
namespace {

using testing::ScriptedDraws;

// The constructor turns each hint-used signal and each charge-changed signal into text in events,
// so one use of a hint shows up as its name and then the charge left, e.g. "!key" then "0".
class HintsTest : public testing::StoreFixture {
protected:
    HintsTest()
    {
        install_hints();
        quest().m_hint_used.connect([this](std::string hint) { events.push_back(hint); }, this);
        quest().m_hint_charge_changed.connect([this](int c) { events.push_back(std::to_string(c)); }, this);
        // Room 8 starts as the only visited room; the first test replaces the flags before every
        // case.
        m_profile.m_visited = {{8, 1}};
    }

    // Every collection answers with the hints given.
    void install_hints()
    {
        // Only event 16 is answered: its record is taken as a QDGetHints and every pair in given
        // is inserted into its hints, while every other event is ignored.
        quest().scripts()[0] = [this](Quest&, const std::string&, int, int, QuestContext&, int event,
                                      QuestData* record) {
            if (event == 16)
                for (const auto& hint : given)
                    static_cast<QDGetHints*>(record)->hints.insert(hint);
        };
    }

    // Keyed as the cases use it, by a location number or -1 for a global hint; each case replaces
    // it before the hints are asked for.
    std::multimap<int, std::string> given;
    std::vector<std::string> events;
};

TEST_F(HintsTest, TheButtonNeedsAFullChargeAndChoosesByWhereThePlayerIs)
{
    struct Case {
        const char* what;
        int charge;
        bool in_location;
        std::vector<int> visited;
        std::multimap<int, std::string> hints;
        std::vector<int> draws;
        std::vector<std::string> events;
        std::vector<std::string> sounds;
    };
    // Charges read against a full 45000: a location's or a global hint leaves 0, the map entry "m"
    // leaves 22500 (half), and a room entry "@n" leaves 11250, as a 75 percent share does in the
    // next test; 44999 only plays hint_unready.
    const Case cases[] = {
        {"short of full by one", 44999, true, {8}, {{2, "*door"}}, {}, {}, {"hint_unready"}},
        {"the current location's, drawn", 45000, true, {8}, {{2, "*door"}, {2, "!key"}, {-1, "*glob"}}, {20000},
         {"!key", "0"}, {"hint_use"}},
        {"the global ones next", 45000, true, {8}, {{3, "*far"}, {-1, "*glob"}}, {0}, {"*glob", "0"}, {"hint_use"}},
        {"else the map at half", 45000, true, {8}, {{3, "*far"}}, {}, {"m", "22500"}, {"hint_use"}},
        {"a reachable room on the map", 45000, false, {8}, {{3, "*far"}}, {0}, {"@90", "11250"}, {"hint_use"}},
        {"any entry of the map when none is reachable", 45000, false, {8, 90, 91}, {{-1, "*glob"}, {3, "*far"}},
         {32767}, {"@3", "11250"}, {"hint_use"}},
        {"a global entry on the map is used as it is", 45000, false, {8, 90, 91}, {{-1, "*glob"}, {3, "*far"}},
         {0}, {"*glob", "0"}, {"hint_use"}},
        {"the mine goes when another hint is left", 45000, false, {8, 90, 91}, {{3, "*far"}, {12, "*mine"}},
         {32767}, {"@3", "11250"}, {"hint_use"}},
        {"the mine stays alone", 45000, false, {8, 90, 91}, {{12, "*mine"}}, {0}, {"@12", "11250"}, {"hint_use"}},
        {"nothing at all costs nothing", 45000, false, {8, 90, 91}, {}, {}, {}, {}},
    };
    // Started once; each case then builds location 2 or leaves the location, which decides whether
    // the player is in a location or on the map.
    quest().on_quest_start(nullptr);
    for (const Case& c : cases) {
        if (c.in_location)
            build(2, {});
        else
            quest().on_location_leave();
        m_profile.m_visited.clear();
        for (int room : c.visited)
            m_profile.m_visited[room] = 1;
        m_profile.set_tag("quest.way8to_store", 1);
        m_profile.m_hint_charge = c.charge;
        given = c.hints;
        events.clear();
        sounds.clear();
        // use_hint takes the draws in order, and the check below fails any case that leaves one
        // unused.
        ScriptedDraws draws(c.draws);
        quest().use_hint();
        EXPECT_EQ(events, c.events) << c.what;
        EXPECT_EQ(sounds, c.sounds) << c.what;
        EXPECT_EQ(draws.left(), 0u) << c.what;
        // When nothing is used the charge must stay as set, so 44999 stays 44999 and the case with
        // no hints keeps 45000.
        if (c.events.empty()) {
            EXPECT_EQ(quest().hint_charge(), c.charge) << c.what;
        }
    }
}

TEST_F(HintsTest, AChargeTakesItsShareOfAFullOneAndNeverGoesBelowZero)
{
    const struct {
        int charge;
        int percent;
        int left;
    } cases[] = {{45000, 100, 0}, {45000, 75, 11250}, {45000, 50, 22500}, {30000, 75, 0}, {1, 1, 0},
                 {45000, INT_MAX, 0}};
    // The share is taken of a full 45000, not of the current charge: 75 percent removes 33750, so
    // 45000 leaves 11250 and 30000 falls below zero and is held at 0; 1 percent of 1 and the
    // INT_MAX percent also end at 0.
    for (const auto& c : cases) {
        m_profile.m_hint_charge = c.charge;
        events.clear();
        sounds.clear();
        quest().use_hint_charge("*door", c.percent);
        EXPECT_EQ(quest().hint_charge(), c.left) << c.charge << " at " << c.percent;
        // Even a use clamped to 0 sends the hint name, then the charge left, and plays hint_use.
        EXPECT_EQ(events, (std::vector<std::string>{"*door", std::to_string(c.left)}));
        EXPECT_EQ(sounds, std::vector<std::string>{"hint_use"});
    }
}

TEST_F(HintsTest, TheMineRewardLeansOnTheMissingGoldOnlyWhenNothingElseIsLeft)
{
    struct Case {
        const char* what;
        bool open;
        int gold;
        std::multimap<int, std::string> hints;
        std::vector<int> draws;
        int reward;
    };
    const Case cases[] = {
        {"a step left: the least", true, 0, {{3, "*far"}}, {0}, 110},
        {"a step left: the most", true, 0, {{3, "*far"}, {12, "*mine"}}, {32767}, 300},
        {"the missing gold", true, 0, {}, {0, 0}, 510},
        {"the missing gold and a quarter more", true, 0, {{12, "*mine"}}, {32767, 0}, 630},
        {"the store closed", false, 0, {}, {32767, 16384}, 210},
        {"at the end of int", true, INT_MIN, {}, {32767, 0}, INT_MAX / 10 * 10},
    };
    for (const Case& c : cases) {
        // Tags are cleared and quest.sham_task5 set to 2 before each case, so no case carries tags
        // into the next.
        m_profile.m_tags.clear();
        m_profile.set_tag("quest.sham_task5", 2);
        open_store(c.open);
        m_profile.m_gold = c.gold;
        given = c.hints;
        ScriptedDraws draws(c.draws);
        const int reward = quest().mine_reward();
        EXPECT_EQ(reward, c.reward) << c.what;
        // Every reward is a multiple of ten, including the INT_MIN gold case, which expects
        // INT_MAX rounded down to 2147483640.
        EXPECT_EQ(reward % 10, 0) << c.what;
        EXPECT_EQ(draws.left(), 0u) << c.what;
    }
}

} // namespace
} // namespace vek
