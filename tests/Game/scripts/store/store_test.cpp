// The store's script: its saved keys, the story of one visit after another,
// the goods refresh, the purchases, the entry talks, the merchant's chat and
// the combinations that work anywhere.
#include "storescripttest.h"

#include "../../../engine/skin/alloccount.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace vek {
namespace testing {
namespace {

std::vector<std::string> sorted(std::vector<std::string> v)
{
    std::sort(v.begin(), v.end());
    return v;
}

// The keys saved profiles carry for the store, as declared.
const std::vector<std::string> k_golden = {
    "quest.91.man_f", "quest.91.weldingapparatus.state", "quest.91.merchant.state", "quest.91.p1_level",
    "quest.91.p1_enough_money", "quest.91.powerup1.state", "quest.91.p2_level", "quest.91.p2_enough_money",
    "quest.91.powerup2.state", "quest.91.p3_level", "quest.91.p3_enough_money", "quest.91.powerup3.state",
    "quest.91.p4_level", "quest.91.p4_enough_money", "quest.91.powerup4.state", "quest.91.p5_level",
    "quest.91.p5_enough_money", "quest.91.powerup5.state", "quest.91.p6_level", "quest.91.p6_enough_money",
    "quest.91.powerup6.state", "quest.91.paper1.state", "quest.91.paper2.state", "quest.91.paper3.state",
    "quest.91.paper4.state", "quest.91.paper5.state", "quest.91.paper6.state", "quest.91.paper7.state",
    "quest.91.paper8.state", "quest.91.rt_merchant_click_count", "quest.91.rt_merchant_talks_mask", "quest.91.tag0",
    "quest.91.tag1", "quest.91.tag2", "quest.91.tag3", "quest.91.tag4", "quest.91.tag5", "quest.91.tag6",
    "quest.91.tag7", "quest.91.tag8", "quest.91.tag9", "quest.91.tag10", "quest.91.tag11", "quest.91.tag12",
    "quest.91.tag13", "quest.91.tag14", "quest.91.tag15", "quest.91.tag16", "quest.91.tag17", "quest.91.tag18",
    "quest.91.tag19", "quest.91.tag20", "quest.91.tag21", "quest.91.tag22", "quest.91.tag23", "quest.91.tag24",
    "quest.91.tag25", "quest.91.tag26", "quest.91.tag27", "quest.91.tag28", "quest.91.tag29", "quest.91.tag30",
    "quest.91.tag31", "quest.91.tag32", "quest.91.tag33", "quest.91.tag34", "quest.91.tag35", "quest.91.tag36",
    "quest.91.tag37", "quest.91.tag38", "quest.91.tag39", "quest.91.tag40", "quest.91.tag41", "quest.91.tag42",
    "quest.store_global.tag0", "quest.store_global.tag1", "quest.store_global.tag2", "quest.store_global.tag3",
    "quest.store_global.tag4",
};

TEST_F(StoreScriptTest, ANewGameWritesEveryKeyOfTheStore)
{
    m_profile.m_tags.clear();
    m_profile.m_visited.clear();
    quest().reset();
    std::vector<std::string> keys;
    for (const auto& [name, value] : m_profile.m_tags)
        if (name.rfind("quest.91.", 0) == 0 || name.rfind("quest.store_global.", 0) == 0)
            keys.push_back(name);
    EXPECT_EQ(keys, sorted(k_golden));
    // Defaults: the papers and the merchant active, the apparatus shown, the
    // goods hidden.
    EXPECT_EQ(zone_state("merchant"), 2);
    EXPECT_EQ(zone_state("weldingapparatus"), 1);
    EXPECT_EQ(zone_state("paper8"), 2);
    EXPECT_EQ(zone_state("powerup1"), 0);
    // A new game asks about no location.
    EXPECT_EQ(m_profile.m_visited.size(), 1u) << "only the start room";
}

TEST_F(StoreScriptTest, CursorsOverTheZones)
{
    in_flow([&] {
        install_store();
        quest().on_quest_start(nullptr);
        m_profile.m_gold = 0;
        enter_store();
        struct Case {
            const char* zone;
            const char* held;
            const char* cursor;
        };
        const Case cases[] = {
            {"merchant", "", "tell"},          {"merchant", "photo", "action"}, {"powerup1", "", "take"},
            {"powerup1", "photo", "action"},   {"paper3", "", "take"},          {"paper3", "photo", "action"},
            {"weldingapparatus", "", "default"},
        };
        for (const Case& c : cases) {
            quest().select_thing(StrCache(c.held));
            EXPECT_EQ(cursor_over(c.zone), c.cursor) << c.zone << " held " << c.held;
        }
        quest().unselect_thing();
        // The merchant and the goods never glint; the papers do.
        QDGetGlintZones glint;
        quest().process(20, &glint);
        std::vector<std::string> names;
        for (QuestZone* zone : glint.zones)
            names.push_back(zone->name());
        EXPECT_EQ(std::count(names.begin(), names.end(), "merchant"), 0);
        EXPECT_EQ(std::count(names.begin(), names.end(), "powerup1"), 0);
        EXPECT_EQ(std::count(names.begin(), names.end(), "paper1"), 1);
    });
}

// One game's way through the store: the papers, the merchant, the goods,
// the weapons, and the map's notice of new goods.
// Asked on every pointer move: through the store's block and its global
// block, the query builds nothing on the heap.
TEST_F(StoreScriptTest, ThePointersQueryAllocatesNothing)
{
    in_flow([&] {
        install_store();
        quest().on_quest_start(nullptr);
        enter_store();
        quest().on_mouse_move(centre("merchant"));
        AllocationCounter allocations;
        quest().update_pointed_zone();
        EXPECT_EQ(allocations.count(), 0);
    });
}

TEST_F(StoreScriptTest, MainChain)
{
    in_flow([&] {
        install_store();
        quest().on_quest_start(nullptr);
        m_profile.m_gold = 1000;
        enter_store();
        EXPECT_EQ(said(), (std::vector<std::string>{"store_enter"}));
        EXPECT_EQ(m_profile.m_tasks, (std::vector<StrCache>{StrCache("store_task1")}));
        // The goods are shown before the store opens; nothing is affordable
        // and no offer is recorded.
        EXPECT_EQ(zone_state("powerup1"), 2);
        EXPECT_EQ(zone_state("powerup2"), 2);
        EXPECT_EQ(zone_state("powerup3"), 2);
        EXPECT_EQ(zone_state("powerup4"), 0);
        EXPECT_EQ(scene_var("p1_level"), 1);
        EXPECT_EQ(scene_var("p3_enough_money"), 0);
        EXPECT_EQ(tag("quest.store_commodities"), 0);
        EXPECT_EQ(heard->heard, 1);
        EXPECT_EQ(caption("powerup2"), "{#zones.sandglass}");
        EXPECT_EQ(caption("powerup3"), "Dynamite stick");

        for (int k = 1; k <= 8; ++k)
            click(("paper" + std::to_string(k)).c_str());
        EXPECT_EQ(knapsack(), (std::vector<std::string>{"papers:8"}));
        EXPECT_EQ(zone_state("paper5"), 0);
        for (int n = 0; n < 8; ++n)
            EXPECT_TRUE(done(n)) << n;

        // The first click is the merchant's introduction alone.
        click("merchant");
        EXPECT_EQ(said(), (std::vector<std::string>{"store_first_click_merchant"}));
        EXPECT_FALSE(done(16));
        click("merchant");
        click("merchant");
        EXPECT_EQ(said(), (std::vector<std::string>{"store_click_merchant1", "store_click_merchant1"}));
        // Goods before the papers are back.
        click("powerup3");
        EXPECT_EQ(said(), (std::vector<std::string>{"store_no_task1"}));

        use("papers", "merchant");
        EXPECT_EQ(said(), (std::vector<std::string>{"store_use_papers"}));
        EXPECT_TRUE(knapsack().empty());
        EXPECT_TRUE(m_profile.m_tasks.empty());
        EXPECT_EQ(tag("quest.store_task1_t"), 1);
        // Lines 1, 2, 3 at levels 1, 0, 0.
        EXPECT_EQ(tag("quest.store_commodities"), (2 << 3) | (1 << 6) | (1 << 9));
        EXPECT_EQ(scene_var("p3_enough_money"), 1);
        EXPECT_EQ(heard->heard, 2);

        // "no": nothing bought, nothing refreshed.
        script_talk_answer(StrCache("no"));
        click("powerup3");
        EXPECT_EQ(said(), (std::vector<std::string>{"store_buy"}));
        EXPECT_EQ(talk_var("commodity"), "Dynamite stick");
        EXPECT_EQ(talk_var("cost"), "750");
        EXPECT_EQ(m_profile.m_gold, 1000);
        EXPECT_EQ(heard->heard, 2);

        script_talk_answer(StrCache("yes"));
        click("powerup3");
        EXPECT_EQ(said(), (std::vector<std::string>{"store_buy"}));
        EXPECT_EQ(m_profile.m_gold, 250);
        EXPECT_EQ(knapsack(), (std::vector<std::string>{"dynamite:1"}));
        EXPECT_EQ(tag("__commodity3_0"), 1);
        // Level 1 waits for the shaman: the line is empty, its tags stay.
        EXPECT_EQ(zone_state("powerup3"), 0);
        EXPECT_EQ(store_tag("p3_level"), 0);
        EXPECT_EQ(store_tag("p3_enough_money"), 1);
        EXPECT_EQ(tag("quest.store_commodities"), (2 << 3) | (1 << 6));
        // The rest of the gold covers the clock only.
        EXPECT_EQ(store_tag("p1_enough_money"), 0);
        EXPECT_EQ(store_tag("p2_enough_money"), 1);
        EXPECT_EQ(heard->heard, 3);

        // The sandglass, with its remark while the merchant is not busy.
        script_talk_answer(StrCache("yes"));
        click("powerup2");
        EXPECT_EQ(said(), (std::vector<std::string>{"store_buy", "store_buy_clock1"}));
        EXPECT_EQ(talk_var("commodity"), "{#zones.sandglass}");
        EXPECT_EQ(m_profile.m_gold, 150);
        EXPECT_EQ(heard->heard, 4);

        use("weapons", "merchant");
        EXPECT_EQ(said(), (std::vector<std::string>{"store_use_merchant_weapons"}));
        EXPECT_EQ(knapsack(), (std::vector<std::string>{"dynamite:1", "weldingapparatus:1"}));
        EXPECT_EQ(zone_state("weldingapparatus"), 0);

        // The map: the offer unchanged says nothing.
        leave_to_map();
        EXPECT_TRUE(said().empty());
        EXPECT_EQ(tag("quest.store_commodities"), 2 << 3);
        // Location 13 visited puts lines 4 and 5 on offer.
        m_profile.m_visited[13] = 1;
        quest().on_map_enter();
        EXPECT_EQ(said(), (std::vector<std::string>{"map_store_goods_aviable"}));
        EXPECT_EQ(tag("quest.store_commodities"), (2 << 3) | (1 << 12) | (1 << 15));
        EXPECT_EQ(zone_state("powerup4"), 2);
        EXPECT_EQ(heard->heard, 4) << "the map's refresh leaves the scene alone";
    });
}

// Which trigger done tags an event reached: a trigger's matcher stores its
// tag when the profile lacks it.
TEST_F(StoreScriptTest, TheMerchantsFirstWordAndTheQueriesReachNoLaterTrigger)
{
    set_store_tag("tag9", 1);
    enter_store();
    const auto reached = [&](const std::string& key) { return m_profile.m_tags.count(key) != 0; };
    const auto forget_done_tags = [&] {
        for (auto it = m_profile.m_tags.begin(); it != m_profile.m_tags.end();)
            it = it->first.find(".tag") != std::string::npos && it->first.rfind("quest.91.tag9", 0) != 0 &&
                         it->first != "quest.91.tag15"
                     ? m_profile.m_tags.erase(it)
                     : std::next(it);
    };

    for (int event = 19; event <= 22; ++event) {
        forget_done_tags();
        QDGetPointedZone pointed(StrCache("default"), centre("merchant"));
        QDGetGlintZones glint;
        QDGetAllZones all;
        QDRoomsConnected rooms(8, 91);
        QuestData* records[] = {&pointed, &glint, &all, &rooms};
        quest().process(event, records[event - 19]);
        EXPECT_FALSE(reached("quest.91.tag0")) << event;
        EXPECT_FALSE(reached("quest.91.tag42")) << event;
        EXPECT_FALSE(reached("quest.store_global.tag0")) << event;
    }

    forget_done_tags();
    click("merchant");
    EXPECT_EQ(said(), (std::vector<std::string>{"store_first_click_merchant"}));
    EXPECT_TRUE(reached("quest.91.tag14"));
    EXPECT_FALSE(reached("quest.91.tag16"));
    EXPECT_FALSE(reached("quest.91.tag42"));
    EXPECT_FALSE(reached("quest.store_global.tag0"));

    forget_done_tags();
    click("merchant");
    EXPECT_EQ(said(), (std::vector<std::string>{"store_click_merchant1"}));
    EXPECT_TRUE(reached("quest.91.tag42"));
    EXPECT_TRUE(reached("quest.store_global.tag4"));
}

} // namespace
} // namespace testing
} // namespace vek
