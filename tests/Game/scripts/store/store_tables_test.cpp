// The store's script case by case: the goods refresh over the gold, the
// visited locations and the story's tags; which purchase member acts for a
// line's level; the entry talks; the merchant's chat; the combinations.
#include "storescripttest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace vek {
namespace testing {
namespace {

using Strings = std::vector<std::string>;

TEST_F(StoreScriptTest, TheGoodsRefreshFollowsGoldVisitsAndStory)
{
    // One refresh of the six goods lines. The case sets gold, whether the store is open
    // (quest.store_task1_t), the rooms visited, story tags and goods already bought. It then
    // checks each line's state/level/enough_money and the packed quest.store_commodities.
    struct Case {
        const char* name;
        int gold;
        bool open;
        std::vector<int> visited;
        std::vector<std::pair<const char*, int>> tags;
        std::vector<std::pair<int, int>> bought;
        Strings lines;
        int offer;
    };
    // A line with nothing on offer keeps the 9s its tags start with.
    const Case cases[] = {
        {"closed and rich", 5000, false, {}, {}, {},
         {"2/1/0", "2/0/0", "2/0/0", "0/9/9", "0/9/9", "0/9/9"}, 0},
        {"open and poor", 100, true, {}, {}, {},
         {"2/1/0", "2/0/1", "2/0/0", "0/9/9", "0/9/9", "0/9/9"}, (2 << 3) | (1 << 6) | (1 << 9)},
        {"caves and castle visited", 1000, true, {13, 19}, {}, {},
         {"2/1/1", "2/0/1", "2/0/1", "2/0/1", "2/0/1", "2/0/0"},
         (2 << 3) | (1 << 6) | (1 << 9) | (1 << 12) | (1 << 15) | (1 << 18)},
        {"the next levels follow the story", 0, true, {19},
         {{"quest.sham_task5", 2}, {"quest.trap", 2}}, {{1, 1}, {2, 0}, {2, 1}, {3, 0}, {3, 1}},
         {"2/2/0", "2/2/0", "2/2/0", "0/9/9", "0/9/9", "2/0/0"}, (3 << 3) | (3 << 6) | (3 << 9) | (1 << 18)},
        {"bought before the story allows the next", 0, true, {}, {{"quest.sham_task5", 1}}, {{1, 1}, {3, 0}},
         {"0/9/9", "2/0/0", "0/9/9", "0/9/9", "0/9/9", "0/9/9"}, 1 << 6},
        {"a line sold out", 9000, true, {19}, {{"quest.way22to26", 1}, {"quest.trap", 1}},
         {{6, 0}, {6, 1}, {6, 2}},
         {"2/1/1", "2/0/1", "2/0/1", "0/9/9", "0/9/9", "0/9/9"}, (2 << 3) | (1 << 6) | (1 << 9)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        quest().reset();
        m_profile.m_gold = c.gold;
        m_profile.set_tag("quest.store_task1_t", c.open ? 1 : 0);
        // Every level and money tag is preset to 9, so a line the refresh leaves alone shows
        // 0/9/9.
        for (int l = 1; l <= 6; ++l) {
            set_store_tag("p" + std::to_string(l) + "_level", 9);
            set_store_tag("p" + std::to_string(l) + "_enough_money", 9);
        }
        m_profile.m_visited.clear();
        for (int location : c.visited)
            m_profile.m_visited[location] = 1;
        for (const auto& [name, value] : c.tags)
            m_profile.set_tag(name, value);
        for (const auto& [line, level] : c.bought)
            buy(line, level);
        // Asked from the map, as the map's entry asks.
        quest().fire_event(StrCache("store_check"));
        EXPECT_EQ(line_states(), c.lines);
        EXPECT_EQ(tag("quest.store_commodities"), c.offer);
        // The bought goods tags are cleared so they do not carry into the next case.
        for (const auto& [line, level] : c.bought)
            m_profile.set_tag(Quest::goods_tag(line, level), 0);
    }
}

TEST_F(StoreScriptTest, OnlyTheMemberOfTheLinesLevelActs)
{
    struct Case {
        int level;
        int money;
        bool open;
        const char* talk;
        int fired;
    };
    // A line at level L acts through done tag 32-L: level 0 fires 32, level 1 fires 31 and level 2
    // fires 30. Without money the talk is store_no_money, and with the store closed it is
    // store_no_task1.
    const Case cases[] = {
        {0, 1, true, "store_buy", 32},     {1, 1, true, "store_buy", 31},      {2, 1, true, "store_buy", 30},
        {1, 0, true, "store_no_money", 31}, {2, 1, false, "store_no_task1", 30},
    };
    in_flow([&] {
        install_store();
        set_store_tag("tag9", 1);
        m_profile.m_gold = 0;
        enter_store();
        // The cases need powerup3 on offer. If it were not, the clicks would not reach a purchase
        // member.
        ASSERT_EQ(zone_state("powerup3"), 2);
        forget_talks();
        for (const Case& c : cases) {
            SCOPED_TRACE(std::to_string(c.level) + " " + std::to_string(c.money) + (c.open ? " open" : " closed"));
            m_profile.set_tag("quest.store_task1_t", c.open ? 1 : 0);
            set_store_tag("p3_level", c.level);
            set_store_tag("p3_enough_money", c.money);
            // Tags 25 to 41 are zeroed before each click, so done(n) afterwards shows only the
            // member this click fired.
            for (int n = 25; n <= 41; ++n)
                set_store_tag("tag" + std::to_string(n), 0);
            // Answering no keeps the gold at 0 in every case, so only the talk and the fired
            // member differ.
            script_talk_answer(StrCache("no"));
            click("powerup3");
            EXPECT_EQ(said(), Strings{c.talk});
            for (int n = 25; n <= 41; ++n)
                EXPECT_EQ(done(n), n == c.fired) << n;
            EXPECT_EQ(m_profile.m_gold, 0);
        }
    });
}

TEST_F(StoreScriptTest, AClockBoughtWhileTheMerchantIsBusyGoesWithoutRemark)
{
    struct Case {
        int man_f;
        Strings talks;
    };
    const Case cases[] = {{0, {"store_buy", "store_buy_clock1"}}, {1, {"store_buy"}}};
    in_flow([&] {
        for (const Case& c : cases) {
            install_store();
            set_store_tag("tag9", 1);
            m_profile.m_gold = 100;
            m_profile.set_tag("quest.store_task1_t", 1);
            // The clock's goods tag is zeroed so it is still for sale. Answering yes spends the
            // 100 gold and takes powerup2 off the shelf.
            m_profile.set_tag(Quest::goods_tag(2, 0), 0);
            enter_store();
            set_store_tag("man_f", c.man_f);
            forget_talks();
            script_talk_answer(StrCache("yes"));
            click("powerup2");
            EXPECT_EQ(said(), c.talks) << c.man_f;
            EXPECT_EQ(m_profile.m_gold, 0);
            EXPECT_EQ(zone_state("powerup2"), 0);
        }
    });
}

TEST_F(StoreScriptTest, EntryTalksFollowTheStoryOncePerGame)
{
    struct Entry {
        int grapnel;
        int trap;
        bool castle;
        Strings talks;
        int man_f;
        int welding;
    };
    struct Case {
        const char* name;
        std::vector<Entry> entries;
    };
    // Each case runs several entries, leaving between them. Each talk fires once per game, but
    // grapnel going from 2 to 1 lets its talk come on a later entry. A trap at 1 sets man_f to 1
    // and the welding apparatus to 2, and a trap at 2 clears man_f again.
    const Case cases[] = {
        {"first entry", {{0, 0, false, {"store_enter"}, 0, 1}, {0, 0, false, {}, 0, 1}}},
        {"grapnel wanted",
         {{1, 0, false, {"store_enter", "store_enter_need_grapnel"}, 0, 1}, {1, 0, false, {}, 0, 1}}},
        {"grapnel found, then wanted",
         {{2, 0, false, {"store_enter"}, 0, 1}, {1, 0, false, {"store_enter_need_grapnel"}, 0, 1}}},
        {"castle seen", {{0, 0, true, {"store_enter", "store_find_weapon"}, 0, 1}, {0, 0, true, {}, 0, 1}}},
        {"trap set, then sprung",
         {{0, 1, false, {"store_enter", "store_enter_trap"}, 1, 2}, {0, 1, false, {}, 1, 2},
          {0, 2, false, {}, 0, 2}}},
        {"all at once",
         {{1, 1, true, {"store_enter", "store_enter_need_grapnel", "store_find_weapon", "store_enter_trap"}, 1,
           2}}},
    };
    in_flow([&] {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            install_store();
            m_profile.m_tasks.clear();
            m_profile.m_visited.clear();
            forget_talks();
            for (const Entry& e : c.entries) {
                m_profile.set_tag("quest.grapnel", e.grapnel);
                m_profile.set_tag("quest.trap", e.trap);
                if (e.castle)
                    m_profile.m_visited[15] = 1;
                enter_store();
                EXPECT_EQ(said(), e.talks);
                EXPECT_EQ(store_tag("man_f"), e.man_f);
                EXPECT_EQ(scene_var("man_f"), e.man_f);
                EXPECT_EQ(zone_state("weldingapparatus"), e.welding);
                quest().on_location_leave();
            }
            // The find_weapon task is added only when the castle was seen, so it must match the
            // first entry's castle flag.
            const bool weapon_task = std::find(m_profile.m_tasks.begin(), m_profile.m_tasks.end(),
                                               StrCache("find_weapon")) != m_profile.m_tasks.end();
            EXPECT_EQ(weapon_task, c.entries.front().castle);
        }
    });
}

TEST_F(StoreScriptTest, TheMerchantsChatDrawsTwoDifferentTalksAVisit)
{
    struct Case {
        const char* name;
        std::vector<int> draws;
        // Before the clicks, after the entry.
        int count;
        int mask;
        int clicks;
        Strings talks;
    };
    // Draw n gives talk r(n+1), and a talk already in the mask is redrawn. Once two talks have
    // been given, merchant2 follows without a draw. In "until a free one comes", the draws 1, 1,
    // 1, 0 give r2, then r2 twice more, then r1. Mask 8|3 keeps only the bits of r1 and r2, so
    // draw 2 still gives r3.
    const Case cases[] = {
        {"a drawn talk is drawn again", {0, 0, 2}, 0, 0, 3,
         {"store_click_merchant_r1", "store_click_merchant_r3", "store_click_merchant2"}},
        {"until a free one comes", {1, 1, 1, 0}, 0, 0, 2, {"store_click_merchant_r2", "store_click_merchant_r1"}},
        {"two given already", {}, 2, 3, 1, {"store_click_merchant2"}},
        {"one given", {0, 1, 2}, 1, 3, 2, {"store_click_merchant_r3", "store_click_merchant2"}},
        // A mask from the console with every talk given: no draw could end.
        {"every talk given", {0, 1, 2}, 0, 7, 2, {"store_click_merchant2", "store_click_merchant2"}},
        {"high bits ignored", {2}, 0, 8 | 3, 1, {"store_click_merchant_r3"}},
    };
    in_flow([&] {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            install_store();
            set_store_tag("tag9", 1);
            set_store_tag("tag15", 1);
            m_profile.set_tag("quest.store_task1_t", 1);
            enter_store();
            // Set after enter_store, because entering resets both counters, as the final check
            // shows.
            set_store_tag("rt_merchant_click_count", c.count);
            set_store_tag("rt_merchant_talks_mask", c.mask);
            script_draws(c.draws);
            forget_talks();
            for (int i = 0; i < c.clicks; ++i)
                click("merchant");
            EXPECT_EQ(said(), c.talks);
        }
        // A new visit starts the chat anew.
        quest().on_location_leave();
        script_draws({1});
        enter_store();
        // After re-entry the mask is 0. Drawing 1 gives r2 and sets bit 1, which makes the mask 2
        // and the count 1.
        EXPECT_EQ(store_tag("rt_merchant_talks_mask"), 0);
        click("merchant");
        EXPECT_EQ(said(), Strings{"store_click_merchant_r2"});
        EXPECT_EQ(store_tag("rt_merchant_click_count"), 1);
        EXPECT_EQ(store_tag("rt_merchant_talks_mask"), 2);
    });
}

TEST_F(StoreScriptTest, TheMerchantsRemarksAndExchanges)
{
    struct Case {
        const char* thing;
        const char* zone;
        Strings talks;
        Strings knapsack;
        int done;
    };
    // The photo is traded for the iron claws and takes its task with it. The radio and the
    // switched-off radio share one remark. The welding apparatus click uses no thing at all.
    const Case cases[] = {
        {"photo", "merchant", {"store_use_photo"}, {"ironclaws:1"}, 21},
        {"ironclaws", "merchant", {"store_use_ironclaws"}, {"ironclaws:1"}, 22},
        {"radio", "merchant", {"store_use_radio"}, {"radio:1"}, 23},
        {"radiooff", "merchant", {"store_use_radio"}, {"radiooff:1"}, 23},
        {"breakfast", "merchant", {"store_use_breakfast"}, {"breakfast:1"}, 24},
        {"", "weldingapparatus", {"store_click_weldingapparatus"}, {}, 19},
    };
    in_flow([&] {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.thing + std::string(" on ") + c.zone);
            install_store();
            set_store_tag("tag9", 1);
            set_store_tag("weldingapparatus.state", 2);
            m_profile.m_things.clear();
            // Only the photo's exchange empties this task list, which is what the task check
            // compares.
            m_profile.m_tasks = {StrCache("photo")};
            if (*c.thing)
                m_profile.m_things.push_back({StrCache(c.thing), 1});
            enter_store();
            forget_talks();
            use(c.thing, c.zone);
            EXPECT_EQ(said(), c.talks);
            EXPECT_EQ(knapsack(), c.knapsack);
            EXPECT_TRUE(done(c.done));
            EXPECT_EQ(m_profile.m_tasks.empty(), std::string(c.thing) == "photo");
            // After each exchange or remark, no thing is left selected.
            EXPECT_TRUE(quest().context().held_thing.empty());
        }
    });
}

TEST_F(StoreScriptTest, CombinationsThatWorkAnywhere)
{
    struct Case {
        const char* held;
        const char* clicked;
        int location;
        Strings talks;
        Strings knapsack;
    };
    // Location 0 means no location at all. The nippers work on the chains at 91 but say nothing at
    // 24 and leave both things.
    const Case cases[] = {
        {"battery", "radiooff", 0, {"common_batteryradio"}, {"radio:1"}},
        {"radiooff", "battery", 0, {"common_batteryradio"}, {"radio:1"}},
        {"nippers", "chains", 0, {"common_chainsnippers"}, {"chains:1", "nippers:1"}},
        {"chains", "nippers", 91, {"common_chainsnippers"}, {"chains:1", "nippers:1"}},
        {"nippers", "chains", 24, {}, {"chains:1", "nippers:1"}},
        {"battery2", "pendulumoff", 0, {"common_battery2pendulum"}, {"pendulum:1"}},
        {"battery3", "weldingapparatus", 0, {"common_weldingapparatus_battery3"},
         {"battery3:1", "weldingapparatus:1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.held + std::string(" with ") + c.clicked + " at " + std::to_string(c.location));
        quest().reset();
        m_profile.m_things = {{StrCache(c.held), 1}, {StrCache(c.clicked), 1}};
        // Sorting by name puts the profile's things in a fixed order whichever one is held.
        std::sort(m_profile.m_things.begin(), m_profile.m_things.end(),
                  [](const Profile::ThingEntry& a, const Profile::ThingEntry& b) {
                      return std::string(a.thing.c_str()) < b.thing.c_str();
                  });
        m_profile.m_tasks = {StrCache("radio_battery")};
        Location here;
        here.id = c.location;
        // The pointer to the local Location is cleared before the loop ends, so it never outlives
        // here.
        quest().context().location = c.location ? &here : nullptr;
        quest().select_thing(StrCache(c.held));
        forget_talks();
        quest().on_thing_click(StrCache(c.clicked), 0, true);
        EXPECT_EQ(said(), c.talks);
        EXPECT_EQ(knapsack(), c.knapsack);
        quest().context().location = nullptr;
        // Only the radio takes the task with it.
        EXPECT_EQ(m_profile.m_tasks.empty(), c.knapsack == Strings{"radio:1"});
        // The welding apparatus's remark puts the battery back.
        if (std::string(c.clicked) == "weldingapparatus") {
            EXPECT_TRUE(quest().context().held_thing.empty());
        }
    }
}

TEST_F(StoreScriptTest, HintsComeOnlyFromGoodsThatAreNeededAndAffordable)
{
    struct Case {
        const char* name;
        int gold;
        Strings hints;
    };
    // The clocks and the last frog are never needed.
    const Case cases[] = {
        {"rich", 5000, {"*powerup1 at 91", "*powerup3 at 91", "*powerup4 at 91", "*powerup5 at 91", "*powerup6 at 91"}},
        {"enough for the pick and the dynamite", 800, {"*powerup1 at 91", "*powerup3 at 91"}},
        {"poor", 99, {}},
    };
    in_flow([&] {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            install_store();
            set_store_tag("tag9", 1);
            for (int k = 1; k <= 8; ++k)
                set_store_tag("paper" + std::to_string(k) + ".state", 0);
            m_profile.set_tag("quest.store_task1_t", 1);
            m_profile.m_gold = c.gold;
            m_profile.m_visited[13] = 1;
            m_profile.m_visited[19] = 1;
            enter_store();
            std::multimap<int, std::string> hints;
            quest().collect_hints(hints);
            Strings goods;
            // The location id is appended, showing every goods hint is placed at the store, 91.
            for (const auto& [location, text] : hints)
                if (text.rfind("*powerup", 0) == 0)
                    goods.push_back(text + " at " + std::to_string(location));
            EXPECT_EQ(goods, c.hints);
            quest().on_location_leave();
        }
    });
}

// Holding both the battery and the switched-off radio hints combining them, at location -1, only
// while quest.radio_taken is 0.
TEST_F(StoreScriptTest, TheRadioIsHintedOnlyWhileNoRadioWasTaken)
{
    for (int taken : {0, 1}) {
        quest().reset();
        m_profile.m_things = {{StrCache("battery"), 1}, {StrCache("radiooff"), 1}};
        m_profile.set_tag("quest.radio_taken", taken);
        std::multimap<int, std::string> hints;
        quest().collect_hints(hints);
        const auto radio = std::find_if(hints.begin(), hints.end(),
                                        [](const auto& hint) { return hint.second == "!radiooff !battery"; });
        EXPECT_EQ(radio != hints.end(), taken == 0) << taken;
        if (radio != hints.end()) {
            EXPECT_EQ(radio->first, -1);
        }
    }
}

TEST_F(StoreScriptTest, TheMapSaysNothingWhileTheStoreIsClosed)
{
    quest().reset();
    m_profile.m_visited[13] = 1;
    m_profile.m_visited[19] = 1;
    forget_talks();
    // Two map entries with the store closed say nothing and offer nothing. The refresh still puts
    // powerup6 at state 2 and writes quest.store_global.tag0.
    quest().on_map_enter();
    quest().on_map_enter();
    EXPECT_TRUE(said().empty());
    EXPECT_EQ(tag("quest.store_commodities"), 0);
    EXPECT_EQ(zone_state("powerup6"), 2) << "the goods are still brought up to date";
    EXPECT_TRUE(tag("quest.store_global.tag0") != 0);
}

} // namespace
} // namespace testing
} // namespace vek
