// The store's goods: the table with its offer conditions, the purchase in
// its order on the scheduler's clock, the gold still missing and the price
// texts of the scene.
#include "storefixture.h"

#include "mainframe/mainframe.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace vek {
namespace testing {
namespace {

// Collects what a purchase does as stamped lines: sounds, things given and taken and power-ups,
// each with the milliseconds since follow was called.
class StoreTest : public StoreFixture {
protected:
    // The connections capture this, so they are removed by key before the fixture goes.
    ~StoreTest() override
    {
        quest().m_thing_given.disconnect(this);
        quest().m_thing_taken.disconnect(this);
        quest().m_powerup_given.disconnect(this);
    }

    // What the purchase does, with the milliseconds since it began and the
    // gold, the zone and the record of line 1's level 1 at that moment.
    void follow()
    {
        // Times are relative to this moment; the clock-level test resets start before each
        // purchase.
        start = now();
        // Each entry reads like "buy @0 gold 600 zone 2": the event, the elapsed milliseconds, the
        // gold and the zone's state at that moment.
        auto at = [this](const std::string& what) {
            timeline.push_back(what + " @" + std::to_string(now() - start) + " gold " +
                               std::to_string(m_profile.m_gold) + " zone " + std::to_string(zone.state()));
        };
        // Sounds report by id, so the purchase's sound appears as "buy".
        game->set_sound_observer([at](const StrCache& id) { at(id.c_str()); });
        quest().m_thing_given.connect(
            [this, at](StrCache thing, unsigned long, SharedPtr<Sprite> source) {
                at(std::string("given ") + thing.c_str());
                // The pickup's source sprite is kept so the test can check where its flight
                // starts.
                sources.push_back(source);
            },
            this);
        quest().m_thing_taken.connect([at](StrCache thing) { at(std::string("taken ") + thing.c_str()); }, this);
        quest().m_powerup_given.connect(
            [at](Powerup powerup, int level, SharedPtr<Sprite> source) {
                at("powerup " + std::to_string(int(powerup)) + " " + std::to_string(level) +
                   (source ? " with sprite" : ""));
            },
            this);
    }

    std::int64_t start = 0;
    std::vector<std::string> timeline;
    std::vector<SharedPtr<Sprite>> sources;
};

TEST_F(StoreTest, EveryPairCarriesItsGoodsAndPairsOutsideTheTableNone)
{
    struct Case {
        int line;
        int level;
        const char* thing;
        const char* replaced;
        int powerup;
        int powerup_level;
        int cost;
        bool needed;
        const char* caption;
        const char* picture;
    };
    const Case cases[] = {
        {1, 0, "pick", "", 0, 1, 0, false, "", ""},
        {1, 1, "pick2", "pick", 0, 2, 500, true, "", "talks/c1_1.spr"},
        {1, 2, "pick3", "pick2", 0, 3, 1200, true, "", "talks/c1_2.spr"},
        {2, 0, "", "", 1, 1, 100, false, "{#zones.sandglass}", "talks/c2_0.spr"},
        {2, 1, "", "", 1, 2, 250, false, "{#zones.waterglass}", "talks/c2_1.spr"},
        {2, 2, "", "", 1, 3, 500, false, "{#zones.clepsydra}", "talks/c2_2.spr"},
        {3, 0, "dynamite", "", 2, 1, 750, true, "", "talks/c3_0.spr"},
        {3, 1, "dynamite2", "", 2, 2, 1200, true, "", "talks/c3_1.spr"},
        {3, 2, "dynamite3", "dynamite2", 2, 3, 2500, true, "", "talks/c3_2.spr"},
        {4, 0, "scissors", "", 3, 1, 1000, true, "", "talks/c4_0.spr"},
        {4, 1, "nippers", "", 3, 2, 1500, true, "", "talks/c4_1.spr"},
        {4, 2, "metalscissors", "", 3, 3, 3000, true, "", "talks/c4_2.spr"},
        {5, 0, "battery", "", 4, 1, 1000, true, "", "talks/c5_0.spr"},
        {5, 1, "battery2", "", 4, 2, 2200, true, "", "talks/c5_1.spr"},
        {5, 2, "battery3", "", 4, 3, 3000, true, "", "talks/c5_2.spr"},
        {6, 0, "frog", "", 5, 1, 1300, true, "", "talks/c6_0.spr"},
        {6, 1, "frog2", "frog", 5, 2, 2600, true, "", "talks/c6_1.spr"},
        // Cheaper than the second frog, and not counted as missing.
        {6, 2, "frog3", "frog2", 5, 3, 2400, false, "", "talks/c6_2.spr"},
        // Outside the table.
        {0, 0, nullptr, "", -1, 0, 0, false, "", ""},
        {7, 0, nullptr, "", -1, 0, 0, false, "", ""},
        {1, 3, nullptr, "", -1, 0, 0, false, "", ""},
        {1, -1, nullptr, "", -1, 0, 0, false, "", ""},
    };
    // Everything that could make a pair offered or affordable.
    open_store(true);
    m_profile.m_gold = 100000;
    for (const Case& c : cases) {
        StoreGoods goods;
        // Both flags start true, so pairs outside the table show that goods clears them rather
        // than leaving what was passed in.
        goods.offered = goods.affordable = true;
        quest().goods(c.line, c.level, goods);
        const std::string pair = std::to_string(c.line) + ", " + std::to_string(c.level);
        // exists is true exactly for the table's pairs.
        EXPECT_EQ(goods.exists, c.thing != nullptr) << pair;
        EXPECT_STREQ(goods.thing.c_str(), c.thing ? c.thing : "") << pair;
        EXPECT_STREQ(goods.replaced.c_str(), c.replaced) << pair;
        EXPECT_EQ(goods.powerup, c.powerup) << pair;
        EXPECT_EQ(goods.level, c.powerup_level) << pair;
        EXPECT_EQ(goods.cost, c.cost) << pair;
        EXPECT_EQ(goods.needed, c.needed) << pair;
        EXPECT_EQ(goods.caption, c.caption) << pair;
        // The picture is compared by the name of its sprite id, empty for the first pick and for
        // pairs outside the table.
        EXPECT_EQ(goods.picture.id().m_name.str(), c.picture) << pair;
        if (!goods.exists) {
            EXPECT_FALSE(goods.offered) << pair;
            EXPECT_FALSE(goods.affordable) << pair;
        }
    }
}

// A level needs the one below it bought (level 0 excepted), is never offered once bought, and
// later levels wait on the task, trap and way tags or on visited rooms 13 and 19; the first pick
// is never offered.
TEST_F(StoreTest, GoodsAreOfferedByWhatWasBoughtAndTheStory)
{
    struct Case {
        const char* label;
        int line;
        int level;
        std::vector<std::pair<int, int>> bought;
        int sham_task5;
        int trap;
        int way22to26;
        std::vector<int> visited;
        bool offered;
    };
    const std::vector<std::pair<int, int>> none;
    // Levels 0 and 1 of every line, so the last level of each has all below it bought.
    const std::vector<std::pair<int, int>> all = {{1, 0}, {1, 1}, {2, 0}, {2, 1}, {3, 0}, {3, 1},
                                                  {4, 0}, {4, 1}, {5, 0}, {5, 1}, {6, 0}, {6, 1}};
    const Case cases[] = {
        {"the first pick never", 1, 0, none, 2, 2, 1, {13, 19}, false},
        {"the second pick always", 1, 1, none, 0, 0, 0, {}, true},
        {"nothing twice", 1, 1, {{1, 1}}, 0, 0, 0, {}, false},
        {"the third pick after the second at task 2", 1, 2, {{1, 1}}, 2, 0, 0, {}, true},
        {"the third pick not at task 1", 1, 2, {{1, 1}}, 1, 0, 0, {}, false},
        {"the third pick not at task 3", 1, 2, {{1, 1}}, 3, 0, 0, {}, false},
        {"the third pick not before the second", 1, 2, none, 2, 2, 1, {13, 19}, false},
        {"the sandglass always", 2, 0, none, 0, 0, 0, {}, true},
        {"the waterglass once 19 is visited", 2, 1, {{2, 0}}, 0, 0, 0, {19}, true},
        {"the waterglass not before", 2, 1, {{2, 0}}, 2, 2, 1, {13}, false},
        {"the clepsydra at trap 1", 2, 2, {{2, 1}}, 0, 1, 0, {}, true},
        {"the clepsydra at trap 2", 2, 2, {{2, 1}}, 0, 2, 0, {}, true},
        {"the clepsydra not at trap 0", 2, 2, {{2, 1}}, 2, 0, 1, {13, 19}, false},
        {"dynamite always", 3, 0, none, 0, 0, 0, {}, true},
        {"dynamite2 at task 2", 3, 1, {{3, 0}}, 2, 0, 0, {}, true},
        {"dynamite2 not before dynamite", 3, 1, none, 2, 2, 1, {13, 19}, false},
        {"dynamite3 at trap 2", 3, 2, {{3, 1}}, 0, 2, 0, {}, true},
        {"dynamite3 not at trap 1", 3, 2, {{3, 1}}, 2, 1, 1, {13, 19}, false},
        {"scissors once 13 is visited", 4, 0, none, 0, 0, 0, {13}, true},
        {"scissors not for 19", 4, 0, none, 2, 2, 1, {19}, false},
        {"nippers at task 2", 4, 1, {{4, 0}}, 2, 0, 0, {}, true},
        {"metal scissors at trap 2", 4, 2, {{4, 1}}, 0, 2, 0, {}, true},
        {"metal scissors not at trap 1", 4, 2, {{4, 1}}, 0, 1, 0, {}, false},
        {"a battery once 13 is visited", 5, 0, none, 0, 0, 0, {13}, true},
        {"battery2 with the way open", 5, 1, {{5, 0}}, 0, 0, 1, {}, true},
        {"battery2 not with the way at 2", 5, 1, {{5, 0}}, 2, 2, 2, {13, 19}, false},
        {"battery3 at trap 1", 5, 2, {{5, 1}}, 0, 1, 0, {}, true},
        {"a frog once 19 is visited", 6, 0, none, 0, 0, 0, {19}, true},
        {"a frog not for 13", 6, 0, none, 2, 2, 1, {13}, false},
        {"frog2 with the way open", 6, 1, {{6, 0}}, 0, 0, 1, {}, true},
        {"frog3 at trap 1", 6, 2, {{6, 1}}, 0, 1, 0, {}, true},
        {"frog3 not before frog2", 6, 2, {{6, 0}}, 2, 2, 1, {13, 19}, false},
        {"the last of each line once all below are bought", 4, 2, all, 0, 2, 0, {}, true},
    };
    for (const Case& c : cases) {
        // Tags hold both the story and the purchases, so clearing them undoes the previous case's
        // buys.
        m_profile.m_tags.clear();
        m_profile.m_visited.clear();
        for (const auto& [line, level] : c.bought)
            buy(line, level);
        m_profile.set_tag("quest.sham_task5", c.sham_task5);
        m_profile.set_tag("quest.trap", c.trap);
        m_profile.set_tag("quest.way22to26", c.way22to26);
        for (int room : c.visited)
            m_profile.m_visited[room] = 1;
        StoreGoods goods;
        quest().goods(c.line, c.level, goods);
        EXPECT_TRUE(goods.exists) << c.label;
        EXPECT_EQ(goods.offered, c.offered) << c.label;
    }
}

// Affordable needs the store open and gold at least the cost: 500 gold buys the 500-gold pick2,
// 499 does not, and with the store closed even 5000 fails.
TEST_F(StoreTest, GoodsAreAffordableWithTheGoldOnlyWhileTheStoreIsOpen)
{
    struct Case {
        int line;
        int level;
        int gold;
        bool open;
        bool affordable;
    };
    const Case cases[] = {
        {1, 1, 500, true, true},  {1, 1, 499, true, false}, {1, 1, 5000, false, false},
        // Affordable says nothing of the offer.
        {1, 0, 0, true, true},    {6, 2, 2400, true, true}, {6, 2, 2399, true, false},
        {2, 0, 100, false, false},
    };
    for (const Case& c : cases) {
        m_profile.m_gold = c.gold;
        open_store(c.open);
        StoreGoods goods;
        quest().goods(c.line, c.level, goods);
        EXPECT_EQ(goods.affordable, c.affordable) << c.line << ", " << c.level << " for " << c.gold;
        // The open state follows the quest.store_task1_t tag that open_store sets.
        EXPECT_EQ(quest().is_store_open(), c.open);
    }
}

// With sham_task5 at 2: with nothing bought and 0 gold, pick2 at 500 is the cheapest needed goods,
// the sandglass at 100 not being needed; with 600 gold pick2 is covered and dynamite at 750 leaves
// 150; with dynamite bought and 760 gold, dynamite2 at 1200 leaves 440.
TEST_F(StoreTest, TheGoldStillMissingIsTheSmallestGapOfNeededGoodsOnOffer)
{
    struct Case {
        const char* label;
        bool open;
        int gold;
        std::vector<std::pair<int, int>> bought;
        int missing;
    };
    const Case cases[] = {
        {"the third pick alone is short by one", true, 1199, {{1, 1}}, 1},
        {"the second pick is the cheapest needed; the clock is not needed", true, 0, {}, 500},
        {"dynamite once the pick is covered", true, 600, {}, 150},
        {"a line's first short level, not its cheapest", true, 760, {{3, 0}}, 440},
        {"nothing short", true, 5000, {}, 0},
        {"gold below zero", true, -2147483647 - 1, {}, 2147483647},
        {"closed", false, 0, {}, 0},
    };
    for (const Case& c : cases) {
        m_profile.m_tags.clear();
        m_profile.m_visited.clear();
        // Task 2 puts the third pick and dynamite2 on offer once their lower levels are bought.
        m_profile.set_tag("quest.sham_task5", 2);
        open_store(c.open);
        m_profile.m_gold = c.gold;
        for (const auto& [line, level] : c.bought)
            buy(line, level);
        // The lowest int against a 500 cost would not fit in an int; the expected gap is the
        // largest int. A closed store reports 0.
        EXPECT_EQ(quest().cheapest_missing_gold(), c.missing) << c.label;
    }
}

// Buying pick2 plays the buy sound at once; after 300 ms the gold drops by 500, the pick leaves
// and pick2 arrives with the zone at 0, and at 1800 ms power-up 0 rises to level 2.
TEST_F(StoreTest, APurchaseRunsInItsOrderWithItsWaits)
{
    in_flow([&] {
        build_store();
        open_store(true);
        m_profile.m_gold = 600;
        // The pick is in the knapsack to be replaced; the battery shows that other things stay.
        m_profile.thing_slot(0) = {StrCache("pick"), 1};
        m_profile.thing_slot(1) = {StrCache("battery"), 1};
        // Power-up 0 starts at level 1 with a charge of 15, which the purchase keeps.
        m_profile.m_powerups[0] = {1, 15.0f};
        std::vector<int> events;
        // Script 0 records every event the quest sends it.
        quest().scripts()[0] = [&](Quest&, const std::string&, int, int, QuestContext&, int event, QuestData*) {
            events.push_back(event);
        };
        follow();
        quest().buy_goods(1, 1, zone);

        EXPECT_EQ(timeline, (std::vector<std::string>{
                                "buy @0 gold 600 zone 2",
                                "taken pick @300 gold 100 zone 0",
                                "given pick2 @300 gold 100 zone 0",
                                "powerup 0 2 @1800 gold 100 zone 0",
                            }));
        EXPECT_EQ(knapsack(), (std::vector<std::string>{"battery:1", "pick2:1"}));
        EXPECT_EQ(m_profile.m_powerups[0].level, 2);
        EXPECT_EQ(m_profile.m_powerups[0].charge, 15.0f);
        EXPECT_TRUE(quest().goods_bought(1, 1));
        EXPECT_EQ(m_profile.get_tag("__commodity1_1", 0), 1);
        EXPECT_TRUE(counter->hidden()) << "the goods vanish from the counter";
        // The record is set directly: the only event is the gift's.
        EXPECT_EQ(events, std::vector<int>{12});
        // The pickup starts at the counter from a hidden copy.
        ASSERT_EQ(sources.size(), 1u);
        ASSERT_NE(sources[0], nullptr);
        EXPECT_TRUE(sources[0]->hidden());
        EXPECT_EQ(sources[0]->position(), zone.center());
        // A copy, not the sprite of pick2's own thing data.
        EXPECT_NE(sources[0].get(), GameData::instance()->thing(StrCache("pick2")).sprite.get());
    });
}

// A clock level gives its power-up at 300 ms with no thing and no 1800 ms wait; dynamite2 gives a
// thing but takes none, so the pick stays.
TEST_F(StoreTest, AClockLevelGivesNoThingAndGoodsWithoutAReplacedThingTakeNone)
{
    struct Case {
        int line;
        int level;
        std::vector<std::pair<int, int>> bought;
        std::vector<std::string> timeline;
        std::vector<std::string> knapsack;
    };
    const Case cases[] = {
        {2, 0, {}, {"buy @0 gold 3000 zone 2", "powerup 1 1 @300 gold 2900 zone 0"}, {"pick:1"}},
        // dynamite2 replaces nothing, and the knapsack keeps the first pick.
        {3, 1,
         {{3, 0}},
         {"buy @0 gold 3000 zone 2", "given dynamite2 @300 gold 1800 zone 0", "powerup 2 2 @1800 gold 1800 zone 0"},
         {"pick:1", "dynamite2:1"}},
    };
    in_flow([&] {
        build_store();
        follow();
        for (const Case& c : cases) {
            m_profile.m_tags.clear();
            // Things and tags are reset and the pick put back each case, so the knapsack shows
            // only this purchase's effect.
            m_profile.m_things.clear();
            m_profile.thing_slot(0) = {StrCache("pick"), 1};
            m_profile.set_tag("quest.sham_task5", 2);
            open_store(true);
            for (const auto& [line, level] : c.bought)
                buy(line, level);
            m_profile.m_gold = 3000;
            // The previous purchase left the zone at 0, so it is made active again.
            zone.set_state(QuestZone::active);
            timeline.clear();
            // Reset here since follow set start only once for all cases.
            start = now();
            quest().buy_goods(c.line, c.level, zone);
            EXPECT_EQ(timeline, c.timeline) << c.line << ", " << c.level;
            EXPECT_EQ(knapsack(), c.knapsack);
            EXPECT_TRUE(quest().goods_bought(c.line, c.level));
        }
    });
}

TEST_F(StoreTest, NothingIsBoughtThatIsNotOfferedAndAffordable)
{
    struct Case {
        const char* label;
        int line;
        int level;
        bool open;
        int gold;
    };
    const Case cases[] = {
        {"the first pick", 1, 0, true, 5000},     {"closed", 1, 1, false, 5000},
        {"short of gold", 1, 1, true, 499},       {"not offered yet", 1, 2, true, 5000},
        {"line 7", 7, 0, true, 5000},             {"level 3", 1, 3, true, 5000},
    };
    in_flow([&] {
        build_store();
        follow();
        for (const Case& c : cases) {
            open_store(c.open);
            m_profile.m_gold = c.gold;
            quest().buy_goods(c.line, c.level, zone);
            EXPECT_TRUE(timeline.empty()) << c.label;
            EXPECT_EQ(m_profile.m_gold, c.gold) << c.label;
            EXPECT_FALSE(quest().goods_bought(c.line, c.level)) << c.label;
            EXPECT_EQ(zone.state(), QuestZone::active) << c.label;
        }
    });
}

TEST_F(StoreTest, APurchaseStartedInsideAnotherOnesWaitBuysOnce)
{
    // The second purchase runs from the main loop during the first one's
    // wait for the sound; the first goes on only if its goods are still
    // offered and affordable.
    struct Case {
        const char* label;
        int second_line;
        int second_level;
        int gold;
        int gold_after;
        std::vector<std::string> knapsack;
    };
    // With 600 gold the nested pick2 leaves 100 and the first stops; with 800 gold dynamite at 750
    // leaves 50, short of pick2's 500, so the first stops and power-up 0 stays at 0.
    const Case cases[] = {
        {"the same goods", 1, 1, 600, 100, {"pick2:1"}},
        {"other goods that spend the gold", 3, 0, 800, 50, {"dynamite:1"}},
    };
    in_flow([&] {
        build_store();
        for (const Case& c : cases) {
            m_profile.m_tags.clear();
            m_profile.m_things.clear();
            // Power-ups reset so level 2 shows only when this case bought pick2.
            m_profile.m_powerups = {};
            open_store(true);
            m_profile.m_gold = c.gold;
            zone.set_state(QuestZone::active);
            // Runs once, 100 ms in, owned by the fixture, inside the first purchase's wait.
            Mainframe::instance()->add_task([&] { quest().buy_goods(c.second_line, c.second_level, zone); }, 100,
                                            TASK_ONCE, this);
            quest().buy_goods(1, 1, zone);
            EXPECT_EQ(m_profile.m_gold, c.gold_after) << c.label;
            EXPECT_EQ(knapsack(), c.knapsack) << c.label;
            EXPECT_EQ(m_profile.m_powerups[0].level, c.second_line == 1 ? 2 : 0) << c.label;
        }
    });
    // Drops any task still keyed to the fixture once the flow ends.
    Mainframe::instance()->remove_tasks(this);
}

// cost_pN answers with the cost of line N at the level in the scene's pN_level variable, only
// while that level is offered: 500 for pick2 at level 1, 750 for dynamite at 0. Closed, any name
// starting cost_p reads "_ _"; other names are not answered.
TEST_F(StoreTest, PriceTextsShowTheCostOfTheLevelTheSceneShows)
{
    struct Case {
        const char* name;
        int scene_level;
        bool open;
        bool answered;
        const char* text;
    };
    const Case cases[] = {
        {"cost_p1", 1, true, true, "500"},
        {"cost_p3", 0, true, true, "750"},
        {"cost_p2", 0, true, true, "100"},
        // Offered levels only.
        {"cost_p1", 0, true, false, ""},
        {"cost_p1", 2, true, false, ""},
        {"cost_p7", 0, true, false, ""},
        {"cost_x1", 1, true, false, ""},
        {"cost_", 1, true, false, ""},
        {"p1", 1, true, false, ""},
        // Closed: every price text reads the same.
        {"cost_p1", 1, false, true, "_ _"},
        {"cost_p9", 1, false, true, "_ _"},
        {"cost_pq", 1, false, true, "_ _"},
        {"gold", 1, false, false, ""},
    };
    build_store();
    for (const Case& c : cases) {
        open_store(c.open);
        // Every line's level variable is set, so each name reads the case's level.
        for (int line = 1; line <= 6; ++line)
            location.scene->set_var(StrCache("p" + std::to_string(line) + "_level"), c.scene_level);
        // Fresh each case, so an unanswered name must leave it empty.
        std::string text;
        EXPECT_EQ(quest().store_text_var(c.name, text), c.answered) << c.name << " at " << c.scene_level;
        EXPECT_EQ(text, c.text) << c.name << " at " << c.scene_level;
    }

    // Without a scene there is no level to read.
    open_store(true);
    std::string text;
    // With the scene gone, and again after leaving the location, the text is not answered and
    // stays empty.
    location.scene = nullptr;
    EXPECT_FALSE(quest().store_text_var("cost_p1", text));
    quest().on_location_leave();
    EXPECT_FALSE(quest().store_text_var("cost_p1", text));
    EXPECT_EQ(text, "");
}

} // namespace
} // namespace testing
} // namespace vek
