// Location 27, the begemot's cave: the begemot with its hand that takes the
// iron claws and the radio, two chests that the chest key opens (the first
// only once the radio is given), the gold and the patterned key inside them,
// the bones, and two frozen mushrooms freed with the pick in missions 2700
// and 2701.
#include "Game/scripts/caves/caves.h"

#include <optional>
#include <string>

namespace vek {
namespace caves {

namespace {

using namespace script;

// The cave's number: location_filter checks events against it, every step gets it, and it ends the
// prefix.
constexpr int k_location = 27;
constexpr int k_main = -1;
// One mission per frozen mushroom: 2700 frees ice and 2701 frees ice2.
constexpr int k_ice_mission = 2700;
constexpr int k_ice2_mission = 2701;
// The gold given when the gold in the second chest is taken.
constexpr int k_chest_gold = 200;

// The cave's tags, zones and triggers, built once as a static in location27; copying is deleted,
// and prefix stays first because every tag and zone initializer reads it.
struct Location27 {
    explicit Location27(const std::string& script) : prefix(script + "." + std::to_string(k_location)) {}
    Location27(const Location27&) = delete;
    Location27& operator=(const Location27&) = delete;

    std::string prefix;

    // 0 until the iron claws go to the begemot; at 0 t4 and t24 answer, at 1 t5, t26 and t27
    // answer.
    QuestTag claws_t{prefix, "claws_t", 0};
    // ice_t and ice2_t turn 1 as each ice is freed; each ice reads the other's tag to decide
    // whether to drop the task.
    QuestTag ice_t{prefix, "ice_t", 0};
    QuestTag ice2_t{prefix, "ice2_t", 0};
    // chest1 and chest2 turn 1 when opened; the chest key is taken with the second one.
    QuestTag chest1{prefix, "chest1", 0};
    QuestTag chest2{prefix, "chest2", 0};
    // 0 until the radio is given; it gates the first chest's keys and changes the clicks on the
    // first chest and the begemot.
    QuestTag radio{prefix, "radio", 0};

    QuestZone begemot{prefix, "begemot", QuestZone::active, "{#zones.begemot}"};
    // Active until the claws are given, then shown.
    QuestZone left_hand{prefix, "left_hand", QuestZone::active, "{#zones.begemot_hand}"};
    // Shown until the claws are given, then active, and shown again after its click.
    QuestZone bones{prefix, "bones", QuestZone::shown, "{#zones.human_bones}"};
    // Mushroom zones with no caption, hidden when their ice is freed; the mushrooms fly from them.
    QuestZone mushroom1{prefix, "mushroom1", QuestZone::shown, ""};
    QuestZone mushroom2{prefix, "mushroom2", QuestZone::shown, ""};
    QuestZone ice{prefix, "ice", QuestZone::active, "{#zones.frozen_mushroms}"};
    QuestZone ice2{prefix, "ice2", QuestZone::active, "{#zones.frozen_mushroms}"};
    // Each chest is active until it is opened, then shown.
    QuestZone chest2_close{prefix, "chest2_close", QuestZone::active, "{#zones.chest}"};
    QuestZone chest1_close{prefix, "chest1_close", QuestZone::active, "{#zones.chest}"};
    // The gold lies shown in the second chest until the chest opens, then turns active; taking it
    // hides it.
    QuestZone gold{prefix, "gold", QuestZone::shown, "{#zones.gold}"};
    // Shown in the first chest until the chest opens, then active; its caption comes from the
    // thing's description.
    QuestZone patternedkey{prefix, "patternedkey", QuestZone::shown, thing_desc(StrCache("patternedkey"))};

    // Click triggers t0 to t9, in declare order: the gold, the key, both chests, the begemot
    // twice, the bones, both ices and the hand.
    std::optional<ClickTrigger> t0;
    std::optional<ClickTrigger> t1;
    std::optional<ClickTrigger> t2;
    std::optional<ClickTrigger> t3;
    std::optional<ClickTrigger> t4;
    std::optional<ClickTrigger> t5;
    std::optional<ClickTrigger> t6;
    std::optional<ClickTrigger> t7;
    std::optional<ClickTrigger> t8;
    std::optional<ClickTrigger> t9;
    // Use triggers t10 to t27; the declares tie each one to one or two zones and to the things
    // that fire it.
    std::optional<UseTrigger> t10;
    std::optional<UseTrigger> t11;
    std::optional<UseTrigger> t12;
    std::optional<UseTrigger> t13;
    std::optional<UseTrigger> t14;
    std::optional<UseTrigger> t15;
    std::optional<UseTrigger> t16;
    std::optional<UseTrigger> t17;
    std::optional<UseTrigger> t18;
    std::optional<UseTrigger> t19;
    std::optional<UseTrigger> t20;
    std::optional<UseTrigger> t21;
    std::optional<UseTrigger> t22;
    std::optional<UseTrigger> t23;
    std::optional<UseTrigger> t24;
    std::optional<UseTrigger> t25;
    std::optional<UseTrigger> t26;
    std::optional<UseTrigger> t27;
};

// A chest opened with the chest key, which stays for the other chest and
// leaves with the second one opened, in either order.
void open_chest(Quest& quest, QuestZone& chest, QuestZone& inside, QuestTag& opened, const QuestTag& other)
{
    quest.play_sound_and_wait(StrCache("unlock"), 1500);
    quest.set_zone_state(chest, QuestZone::shown);
    quest.set_zone_state(inside, QuestZone::active);
    quest.set_tag(opened, 1);
    if (quest.get_tag(other) == 1)
        quest.take_thing(StrCache("chestkey"));
    quest.play_sound_and_wait(StrCache("open_heavy"), 800);
}

// An ice freed by its mission gives its mushroom; the task goes with the
// second ice, in either order.
void free_ice(Quest& quest, QuestZone& ice, QuestZone& mushroom, QuestTag& freed, const QuestTag& other)
{
    if (quest.get_tag(other) == 1)
        quest.remove_task(StrCache("mushroom_ice"));
    quest.set_tag(freed, 1);
    quest.set_zone_state(ice, QuestZone::shown);
    // Waits 700 before the sound and the mushroom's flight.
    quest.wait(700);
    quest.play_sound(StrCache("take_thing"));
    quest.set_zone_state(mushroom, QuestZone::hidden);
    // The win reaches the block anywhere: the mushroom flies from the scene
    // only while the scene is this cave.
    give(quest, StrCache("mushrooms"), quest.is_current_location(k_location) ? &mushroom : nullptr);
}

// Runs one ice's mission step; the first action says the pick2 line and the second frees the ice,
// using this ice's own tag and the other ice's tag.
void ice_mission(UseTrigger& trigger, const Call& c, int mission, QuestZone& ice, QuestZone& mushroom,
                 QuestTag& freed, const QuestTag& other)
{
    run_mission_step(
        trigger, c, k_location, k_main, Order::once_first, {}, mission,
        [&] { c.quest.say(StrCache("loc27_use_mushroom_ice_pick2")); },
        [&] { free_ice(c.quest, ice, mushroom, freed, other); });
}

} // namespace

// Runs the cave's steps for one event; every path returns true.
bool location27(const Run& run)
{
    const Call& c = run.call;
    Quest& quest = c.quest;
    const int event = c.event;
    // Events of other locations leave here untouched.
    if (!quest.location_filter(event, c.record, k_location))
        return true;
    // Built on the first call that passes the filter, from that call's prefix; later prefixes do
    // not rebuild it.
    static Location27 b(run.prefix);
    // The declares follow the member order t0 to t27.
    TriggerCount count(run.names, b.prefix);
    count.declare(b.t0, &b.gold);
    count.declare(b.t1, &b.patternedkey);
    count.declare(b.t2, &b.chest1_close);
    count.declare(b.t3, &b.chest2_close);
    count.declare(b.t4, &b.begemot);
    count.declare(b.t5, &b.begemot);
    count.declare(b.t6, &b.bones);
    count.declare(b.t7, &b.ice);
    count.declare(b.t8, &b.ice2);
    count.declare(b.t9, &b.left_hand);
    // The first chest has five key triggers: t10 to t13, one per key, before the radio; after the
    // radio, t14 for the three wrong keys and t15 for the chest key.
    count.declare(b.t10, &b.chest1_close, nullptr, nullptr, StrCache("chestkey"));
    count.declare(b.t11, &b.chest1_close, nullptr, nullptr, StrCache("lockkey"));
    count.declare(b.t12, &b.chest1_close, nullptr, nullptr, StrCache("doorkey"));
    count.declare(b.t13, &b.chest1_close, nullptr, nullptr, StrCache("dresserkey"));
    count.declare(b.t14, &b.chest1_close, nullptr, nullptr, StrCache("doorkey"), StrCache("lockkey"),
                  StrCache("dresserkey"));
    count.declare(b.t15, &b.chest1_close, nullptr, nullptr, StrCache("chestkey"));
    // The second chest has no radio gate: t16 takes the wrong keys and t17 the chest key.
    count.declare(b.t16, &b.chest2_close, nullptr, nullptr, StrCache("doorkey"), StrCache("lockkey"),
                  StrCache("dresserkey"));
    count.declare(b.t17, &b.chest2_close, nullptr, nullptr, StrCache("chestkey"));
    // These use triggers name both the begemot and its left hand.
    count.declare(b.t18, &b.begemot, &b.left_hand, nullptr, StrCache("ironclaws"));
    count.declare(b.t19, &b.begemot, &b.left_hand, nullptr, StrCache("breakfast"));
    // The plain pick only remarks; pick2 starts the missions.
    count.declare(b.t20, &b.ice, nullptr, nullptr, StrCache("pick"));
    count.declare(b.t21, &b.ice2, nullptr, nullptr, StrCache("pick"));
    count.declare(b.t22, &b.ice, nullptr, nullptr, StrCache("pick2"));
    count.declare(b.t23, &b.ice2, nullptr, nullptr, StrCache("pick2"));
    // t24 takes either the radio or the frog but answers only before the claws; after the claws,
    // t26 and t27 split the radio from the frog.
    count.declare(b.t24, &b.begemot, &b.left_hand, nullptr, StrCache("radio"), StrCache("frog"));
    count.declare(b.t25, &b.begemot, &b.left_hand, nullptr, StrCache("radiooff"));
    count.declare(b.t26, &b.begemot, nullptr, nullptr, StrCache("radio"));
    count.declare(b.t27, &b.begemot, nullptr, nullptr, StrCache("frog"));

    bind_scene_state(b.claws_t, c, StrCache("claws"));
    bind_scene_state(b.ice_t, c, StrCache("ice"));
    bind_scene_state(b.ice2_t, c, StrCache("ice2"));
    bind_scene_state(b.chest1, c, StrCache("chest1"));
    bind_scene_state(b.chest2, c, StrCache("chest2"));
    bind_scene_state(b.radio, c, StrCache("radio"));

    // The zone steps run on every event of the cave, before the trigger check.
    zone_step(b.begemot, c, k_not_hintable, "tell");
    zone_step(b.left_hand, c);
    zone_step(b.bones, c, k_not_hintable);
    zone_step(b.mushroom1, c);
    zone_step(b.mushroom2, c);
    zone_step(b.ice, c);
    // Holding pick2 over either ice shows the mission cursor.
    cursor_while_holding(c, b.ice, StrCache("pick2"), k_mission_cursor);
    zone_step(b.ice2, c);
    cursor_while_holding(c, b.ice2, StrCache("pick2"), k_mission_cursor);
    zone_step(b.chest2_close, c);
    zone_step(b.chest1_close, c);
    zone_step(b.gold, c, k_hintable, "take");

    // The gold step runs before the trigger check below: it hides the gold and gives 200 with the
    // gold's sprite.
    run_step(*b.t0, c, k_location, k_main, Order::once_first, {}, [&] {
        quest.play_sound(StrCache("take_thing"));
        quest.set_zone_state(b.gold, QuestZone::hidden);
        quest.give_gold(k_chest_gold, SharedPtr<Sprite>(b.gold.sprite()));
    });

    zone_step(b.patternedkey, c, k_hintable, "take");
    // Only the steps below wait for events that run triggers.
    if (!c.runs_triggers())
        return true;

    run_step(*b.t1, c, k_location, k_main, Order::once_first, {},
             [&] { pick_up(quest, b.patternedkey, "patternedkey"); });
    // Before the radio is given, clicking says the chest1 line; after it, the common chest line
    // plays with the failing heavy-open sound.
    run_step(*b.t2, c, k_location, k_main, Order::once_first, {k_remark}, [&] {
        if (quest.get_tag(b.radio) != 0) {
            quest.play_sound(StrCache("open_fail_heavy"));
            quest.say(StrCache("common_click_chest"));
        } else {
            quest.say(StrCache("loc27_click_chest1"));
        }
    });
    remark(*b.t3, c, k_location, {k_remark}, "common_click_chest", "open_fail_heavy");
    remark(*b.t4, c, k_location, while_tag(k_remark, quest, b.claws_t, 0), "loc27_click_begemot1");
    // After the claws: before the radio it says begemot2 and adds the begemot_radio task, which
    // t26 removes; after the radio it says begemot3.
    run_step(*b.t5, c, k_location, k_main, Order::once_first, while_tag(k_remark, quest, b.claws_t, 1), [&] {
        if (quest.get_tag(b.radio) != 0) {
            quest.say(StrCache("loc27_click_begemot3"));
        } else {
            quest.say(StrCache("loc27_click_begemot2"));
            quest.add_task(StrCache("begemot_radio"));
        }
    });
    run_step(*b.t6, c, k_location, k_main, Order::once_first, {k_remark}, [&] {
        quest.say(StrCache("loc27_click_bones"));
        quest.set_zone_state(b.bones, QuestZone::shown);
    });
    // Both ice clicks share one remark and add the mushroom_ice task, which the second freed ice
    // removes.
    for (ClickTrigger* ice : {&*b.t7, &*b.t8})
        run_step(*ice, c, k_location, k_main, Order::once_first, {k_remark}, [&] {
            quest.say(StrCache("loc27_click_mushroom_ice"));
            quest.add_task(StrCache("mushroom_ice"));
        });
    remark(*b.t9, c, k_location, {k_remark}, "loc27_click_hand");

    // Until the radio is given the first chest only talks, whatever key.
    const Step before_radio = while_tag(k_remark, quest, b.radio, 0);
    for (UseTrigger* key : {&*b.t10, &*b.t11, &*b.t12, &*b.t13})
        remark(*key, c, k_location, before_radio, "loc27_click_chest1");
    // After the radio, any wrong key on the first chest fails with unlock_fail.
    remark(*b.t14, c, k_location, while_tag(k_remark, quest, b.radio, 1), "common_use_wrong_key", "unlock_fail");
    // After the radio, the chest key opens the first chest and makes the patterned key active.
    run_step(*b.t15, c, k_location, k_main, Order::once_first, while_tag(k_plain, quest, b.radio, 1),
             [&] { open_chest(quest, b.chest1_close, b.patternedkey, b.chest1, b.chest2); });
    remark(*b.t16, c, k_location, {k_remark}, "common_use_wrong_key", "unlock_fail");
    // The chest key opens the second chest at any time and makes the gold active.
    run_step(*b.t17, c, k_location, k_main, Order::once_first, {},
             [&] { open_chest(quest, b.chest2_close, b.gold, b.chest2, b.chest1); });

    // Giving the claws takes them and sets claws_t to 1, which switches the begemot triggers; then
    // the bones turn active and the hand shown.
    run_step(*b.t18, c, k_location, k_main, Order::once_first, {}, [&] {
        quest.take_thing(StrCache("ironclaws"));
        quest.set_tag(b.claws_t, 1);
        quest.wait(1000);
        quest.say(StrCache("loc27_use_begemot_ironclaws"));
        quest.set_zone_state(b.bones, QuestZone::active);
        quest.set_zone_state(b.left_hand, QuestZone::shown);
    });
    remark(*b.t19, c, k_location, {k_remark}, "loc27_use_begemot_breakfast");
    for (UseTrigger* pick : {&*b.t20, &*b.t21})
        run_step(*pick, c, k_location, k_main, Order::once_first, {k_remark}, [&] {
            quest.say(StrCache("loc27_use_mushroom_ice_pick"));
            quest.add_task(StrCache("mushroom_ice"));
        });
    // The same helper serves both ices with the tags swapped, so each ice checks the other.
    ice_mission(*b.t22, c, k_ice_mission, b.ice, b.mushroom1, b.ice_t, b.ice2_t);
    ice_mission(*b.t23, c, k_ice2_mission, b.ice2, b.mushroom2, b.ice2_t, b.ice_t);
    remark(*b.t24, c, k_location, while_tag(k_remark, quest, b.claws_t, 0), "loc27_click_begemot1");
    remark(*b.t25, c, k_location, {k_remark}, "common_use_radiooff");
    // Only after the claws: the radio line plays, the task is removed, the radio taken, and radio
    // set to 1, which opens the gate of t15 and changes t2 and t5.
    run_step(*b.t26, c, k_location, k_main, Order::once_first, while_tag(k_plain, quest, b.claws_t, 1), [&] {
        quest.say(StrCache("loc27_use_radio_begemot"));
        quest.remove_task(StrCache("begemot_radio"));
        quest.take_thing(StrCache("radio"));
        quest.set_tag(b.radio, 1);
    });
    // The frog on the begemot answers only after the claws.
    remark(*b.t27, c, k_location, while_tag(k_remark, quest, b.claws_t, 1), "loc27_use_frog_begemot");
    return true;
}

} // namespace caves
} // namespace vek
