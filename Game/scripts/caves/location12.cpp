// Location 12: the mountain spirit fought with the tambourine in mission
// 1201, which opens the mine; the mine, whose mission 1200 pays gold on
// every win; the quarry, whose three missions 1202 to 1204 each cut one big
// stone, the next only once the last one has left the knapsack; three
// mushrooms.
#include "Game/data/gamehost.h"
#include "Game/scripts/caves/caves.h"

#include "base/numconvert.h"

#include <optional>
#include <string>

namespace vek {
namespace caves {

namespace {

using namespace script;

constexpr int k_location = 12;
constexpr int k_main = -1;
constexpr int k_mine_mission = 1200;
constexpr int k_troll_mission = 1201;
// The quarry's missions, one a stone, in this order.
constexpr int k_quarry_missions = 1202;
constexpr int k_lost = 4;

const StrCache k_bigstone("bigstone");

struct Location12 {
    explicit Location12(const std::string& script) : prefix(script + "." + std::to_string(k_location)) {}
    Location12(const Location12&) = delete;
    Location12& operator=(const Location12&) = delete;

    std::string prefix;

    // Quarry missions won: 0 to 3.
    QuestTag stones{prefix, "stones", 0};
    QuestTag stone1{prefix, "stone1", 0};
    QuestTag stone2{prefix, "stone2", 0};
    QuestTag stone3{prefix, "stone3", 0};
    QuestTag troll_f{prefix, "troll_f", 0};

    // Lends its sprite to the mine's gold only.
    QuestZone goldstone{prefix, "goldstone", QuestZone::hidden, ""};
    QuestZone mine{prefix, "mine", QuestZone::shown, "{#zones.mine}"};
    QuestZone mushroom1{prefix, "mushroom1", QuestZone::shown, "{#zones.mushrom}"};
    QuestZone mushroom2{prefix, "mushroom2", QuestZone::active, "{#zones.mushrom}"};
    QuestZone mushroom3{prefix, "mushroom3", QuestZone::active, "{#zones.mushrom}"};
    QuestZone troll{prefix, "troll", QuestZone::active, "{#zones.troll}"};
    QuestZone quarry{prefix, "quarry", QuestZone::active, "{#zones.quarry}"};
    // Where the big stones fly from.
    QuestZone Stone1{prefix, "Stone1", QuestZone::shown, ""};
    QuestZone Stone2{prefix, "Stone2", QuestZone::shown, ""};
    QuestZone Stone3{prefix, "Stone3", QuestZone::shown, ""};

    std::optional<ClickTrigger> t0;
    std::optional<ClickTrigger> t1;
    std::optional<ClickTrigger> t2;
    std::optional<ClickTrigger> t3;
    std::optional<EventTrigger> t4;
    std::optional<ClickTrigger> t5;
    std::optional<ClickTrigger> t6;
    std::optional<UseTrigger> t7;
    std::optional<UseTrigger> t8;
    std::optional<MissionTrigger> t9;
    std::optional<UseTrigger> t10;
    std::optional<UseTrigger> t11;
    std::optional<UseTrigger> t12;
    std::optional<UseTrigger> t13;
    std::optional<UseTrigger> t14;
};

// The mine's pay, drawn anew on every win and told through the talk.
void pay_gold(Quest& quest, QuestZone& from)
{
    const int amount = quest.mine_reward();
    if (GameHost* game = GameHost::current())
        game->set_talk_var("gold_count", int_to_string(amount));
    quest.say(StrCache("loc12_mine_win"));
    QuestZone* source = from_scene(quest, k_location, from);
    quest.give_gold(amount, SharedPtr<Sprite>(source ? source->sprite() : nullptr));
}

// Stage k of the quarry: its mission starts only while "stones" is k and no
// big stone is held; a win runs its closing whatever that says and is
// booked only while it holds.
void quarry_stage(const Call& c, Location12& b, int k, QuestZone& zone, UseTrigger& trigger, QuestTag& shown)
{
    Quest& quest = c.quest;
    zone.process(c.event, c.record, c.context);
    const Step stage(k_plain, [&] { return quest.get_tag(b.stones) == k && !holds(quest, k_bigstone); });
    run_mission_step(
        trigger, c, k_location, k_main, Order::once_first, stage, k_quarry_missions + k,
        [&] { quest.say(StrCache("loc12_use_quarry_ice_pick3")); },
        [&] {
            // The last stone leaves the quarry bare.
            if (k == 2)
                quest.set_zone_state(b.quarry, QuestZone::shown);
            quest.increment_tag(b.stones);
            quest.set_tag(shown, 1);
            quest.play_sound_and_wait(StrCache("break_ice"), 2000);
            quest.play_sound(StrCache("take_thing"));
            quest.set_zone_state(zone, QuestZone::hidden);
            give(quest, k_bigstone, from_scene(quest, k_location, zone));
        });
}

} // namespace

bool location12(const Run& run)
{
    const Call& c = run.call;
    Quest& quest = c.quest;
    const int event = c.event;
    if (!quest.location_filter(event, c.record, k_location))
        return true;
    static Location12 b(run.prefix);
    TriggerCount count(run.names, b.prefix);
    count.declare(b.t0, &b.mushroom1);
    count.declare(b.t1, &b.mushroom2);
    count.declare(b.t2, &b.mushroom3);
    count.declare(b.t3, &b.mine);
    count.declare(b.t4, StrCache("loc12_mining"));
    count.declare(b.t5, &b.troll);
    count.declare(b.t6, &b.quarry);
    count.declare(b.t7, &b.troll, nullptr, nullptr, StrCache("breakfast"));
    count.declare(b.t8, &b.troll, nullptr, nullptr, StrCache("tambourine"));
    count.declare(b.t9, k_troll_mission, k_lost);
    count.declare(b.t10, &b.quarry, nullptr, nullptr, StrCache("pick"), StrCache("pick2"));
    count.declare(b.t11, &b.quarry, nullptr, nullptr, StrCache("pick3"));
    count.declare(b.t12, &b.quarry, nullptr, nullptr, StrCache("pick3"));
    count.declare(b.t13, &b.quarry, nullptr, nullptr, StrCache("pick3"));
    count.declare(b.t14, &b.quarry, nullptr, nullptr, StrCache("pick3"));

    // The mine can always be played: the main view is never used up.
    if (c.asks_usable(k_main))
        static_cast<QDLocationUsable*>(c.record)->usable = true;

    b.stones.process(event);
    bind_scene_state(b.stone1, c, StrCache("stone1"));
    bind_scene_state(b.stone2, c, StrCache("stone2"));
    bind_scene_state(b.stone3, c, StrCache("stone3"));
    bind_scene_state(b.troll_f, c, StrCache("troll_f"));

    b.goldstone.process(event, c.record, c.context);
    zone_step(b.mine, c, k_hintable, "mission");
    mushroom(c, k_location, b.mushroom1, *b.t0);
    mushroom(c, k_location, b.mushroom2, *b.t1);
    mushroom(c, k_location, b.mushroom3, *b.t2);
    b.troll.process(event, c.record, c.context);
    set_cursor(c, b.troll, c.context.held_thing == StrCache("tambourine"), k_mission_cursor);
    b.quarry.process(event, c.record, c.context);
    set_cursor(c, b.quarry, c.context.held_thing == StrCache("pick3"), k_mission_cursor);

    if (c.runs_triggers()) {
        // Hinted only while the gold falls short of the store's goods; the
        // hint collection keeps it only when nothing else is hinted.
        run_step(*b.t3, c, k_location, k_main, Order::once_first,
                 pending_is(k_not_counted, [&] { return quest.cheapest_missing_gold() > 0; }), [&] {
                     if (quest.say(StrCache("loc12_click_mine")) == StrCache("yes"))
                         quest.fire_event(StrCache("loc12_mining"));
                 });
        run_mission_step(*b.t4, c, k_location, k_main, Order::once_first, {k_not_pending | k_not_counted},
                         k_mine_mission, [] {}, [&] { pay_gold(quest, b.goldstone); });
        run_step(*b.t5, c, k_location, k_main, Order::once_first, {k_not_pending | k_not_counted},
                 [&] { quest.say(StrCache("loc12_click_troll")); });
        run_step(*b.t6, c, k_location, k_main, Order::once_first, {k_not_pending | k_not_counted},
                 [&] { quest.say(StrCache("loc12_click_quarry")); });
        run_step(*b.t7, c, k_location, k_main, Order::once_first, {k_not_pending | k_not_counted},
                 [&] { quest.say(StrCache("common_use_breakfask_troll")); });
        run_mission_step(
            *b.t8, c, k_location, k_main, Order::once_first, {}, k_troll_mission,
            [&] {
                quest.play_sound_and_wait(StrCache("play_tambourine"), 2500);
                quest.say(StrCache("common_use_tambourine_mountain_spirit"));
            },
            [&] {
                quest.set_zone_state(b.troll, QuestZone::shown);
                quest.set_tag(b.troll_f, 1);
                quest.wait(2300);
                quest.set_zone_state(b.mushroom1, QuestZone::active);
                quest.set_zone_state(b.mine, QuestZone::active);
            });
        run_step(*b.t9, c, k_location, k_main, Order::once_first, {k_not_pending | k_not_counted},
                 [&] { quest.say(StrCache("common_fight_mountain_spirit_fail")); });
        run_step(*b.t10, c, k_location, k_main, Order::once_first, {k_not_pending | k_not_counted},
                 [&] { quest.say(StrCache("loc12_use_quarry_ice_pick")); });
        // A big stone still held answers in place of the quarry's missions.
        run_step(*b.t11, c, k_location, k_main, Order::once_first,
                 Step(k_not_pending | k_not_counted, [&] { return holds(quest, k_bigstone); }),
                 [&] { quest.say(StrCache("loc12_cant_pickup_bigstone")); });
    }

    quarry_stage(c, b, 0, b.Stone1, *b.t12, b.stone1);
    quarry_stage(c, b, 1, b.Stone2, *b.t13, b.stone2);
    quarry_stage(c, b, 2, b.Stone3, *b.t14, b.stone3);
    return true;
}

} // namespace caves
} // namespace vek
