// Location 13, the moth cave: three mushrooms picked by hand, a fourth
// under the stone pile that mission 1300 clears, four flying moths that
// only the net catches (the fourth catch uses the net up) and two moths on
// the ground, taken by hand or with the net.
#include "Game/scripts/caves/caves.h"

#include <optional>
#include <string>

namespace vek {
namespace caves {

namespace {

using namespace script;

// Used for the location filter and as the location of each step; k_main, -1, is the view that
// every step runs with.
constexpr int k_location = 13;
constexpr int k_main = -1;
constexpr int k_stone_mission = 1300;
// The catch that uses the net up.
constexpr int k_last_catch = 4;

// The net's thing name: the use triggers match it, and the last catch takes it away.
const StrCache k_net("butterflynet");

// Built once as a static on the first call that passes the filter; each tag and zone gets the
// prefix "<script>.13" along with its own name.
struct Location13 {
    explicit Location13(const std::string& script) : prefix(script + "." + std::to_string(k_location)) {}
    Location13(const Location13&) = delete;
    Location13& operator=(const Location13&) = delete;

    std::string prefix;

    // Flying moths caught with the net.
    QuestTag moth_catch_count{prefix, "moth_catch_count", 0};
    // Bare-hand grabs at flying moths answered with the first talk: 2 at most.
    QuestTag fail_catch_count{prefix, "fail_catch_count", 0};
    // Set to 1 by the stone mission's win and bound to the scene state of the same name.
    QuestTag stone_cover{prefix, "stone_cover", 0};

    QuestZone mushroom1{prefix, "mushroom1", QuestZone::active, "{#zones.mushrom}"};
    QuestZone mushroom2{prefix, "mushroom2", QuestZone::active, "{#zones.mushrom}"};
    QuestZone mushroom3{prefix, "mushroom3", QuestZone::active, "{#zones.mushrom}"};
    QuestZone mushroom4{prefix, "mushroom4", QuestZone::shown, ""};
    QuestZone stone_cover_zone{prefix, "stone_cover_zone", QuestZone::active, "{#zones.stonepile}"};
    QuestZone moth1{prefix, "moth1", QuestZone::active, "{#zones.moth}"};
    QuestZone moth2{prefix, "moth2", QuestZone::active, "{#zones.moth}"};
    QuestZone moth3{prefix, "moth3", QuestZone::active, "{#zones.moth}"};
    QuestZone moth4{prefix, "moth4", QuestZone::active, "{#zones.moth}"};
    // The ground moths are taken by hand or with the net. Either way pick_up is used, and the step
    // is pending only while the zone is active.
    QuestZone moth_ground{prefix, "moth_ground", QuestZone::active, "{#zones.moth}"};
    QuestZone moth_ground2{prefix, "moth_ground2", QuestZone::active, "{#zones.moth}"};

    std::optional<ClickTrigger> t0;
    std::optional<ClickTrigger> t1;
    std::optional<ClickTrigger> t2;
    std::optional<EnterTrigger> t3;
    std::optional<ClickTrigger> t4;
    std::optional<ClickTrigger> t5;
    std::optional<ClickTrigger> t6;
    std::optional<ClickTrigger> t7;
    std::optional<ClickTrigger> t8;
    std::optional<ClickTrigger> t9;
    std::optional<ClickTrigger> t10;
    // Any use of the net, on any zone or on none.
    std::optional<UseTrigger> t11;
    // t12 to t15 are the net on each flying moth; t16 and t17 are the net on each ground moth.
    std::optional<UseTrigger> t12;
    std::optional<UseTrigger> t13;
    std::optional<UseTrigger> t14;
    std::optional<UseTrigger> t15;
    std::optional<UseTrigger> t16;
    std::optional<UseTrigger> t17;
};

// The net stays on the pointer after the click.
void keep_net(const Call& c)
{
    // Acts only on a click that has a record, which is then cast to QDMouseClick; any other event
    // leaves the selection as it is.
    if (c.event == k_click && c.record)
        static_cast<QDMouseClick*>(c.record)->keep_selection = true;
}

// Pending, and so hinted, only while the moth is there to take.
Step while_there(Quest& quest, QuestZone& zone)
{
    // Once the moth is taken its zone is no longer active, so the step stops being pending.
    return pending_while(k_not_counted,
                         [&quest, &zone] { return quest.get_zone_state(zone) == QuestZone::active; });
}

// A bare hand on a flying moth, traced: at fail_catch_count 0 the first talk is said and the count
// becomes 1; at 1 it is said again and the count becomes 2. From 2 on only the second talk is said
// and the count stays.
void grab_flying(const Call& c, Location13& b, ClickTrigger& trigger)
{
    Quest& quest = c.quest;
    run_step(trigger, c, k_location, k_main, Order::once_first, {k_not_pending | k_not_counted}, [&] {
        if (quest.get_tag(b.fail_catch_count) > 1) {
            quest.say(StrCache("loc13_click_flying_moth2"));
            return;
        }
        quest.increment_tag(b.fail_catch_count);
        quest.say(StrCache("loc13_click_flying_moth"));
    });
}

// A ground moth taken by hand, pending only while it is still there.
void take_ground(const Call& c, QuestZone& zone, ClickTrigger& trigger)
{
    run_step(trigger, c, k_location, k_main, Order::once_first, while_there(c.quest, zone),
             [&] { pick_up(c.quest, zone, "moths"); });
}

// The net on a flying moth: the moth is given as "moths", shown as a moth, from the zone's center,
// and only then is the zone hidden.
void net_flying(const Call& c, Location13& b, QuestZone& zone, UseTrigger& trigger)
{
    Quest& quest = c.quest;
    run_step(trigger, c, k_location, k_main, Order::once_first, {}, [&] {
        quest.play_sound(StrCache("butterfly_net"));
        quest.play_sound(StrCache("take_thing"));
        give_shown_as(quest, StrCache("moths"), StrCache("moth"), zone.center());
        quest.set_zone_state(zone, QuestZone::hidden);
        quest.say(StrCache("loc13_use_butterflynet_moth"));
        // Catches 1 to 3 keep the net on the pointer; the fourth reaches k_last_catch and the net
        // is taken. Only flying moths raise this counter.
        quest.increment_tag(b.moth_catch_count);
        if (quest.get_tag(b.moth_catch_count) >= k_last_catch)
            quest.take_thing(k_net);
        else
            keep_net(c);
    });
}

// Netting a ground moth does not raise moth_catch_count, so it never uses the net up; the net is
// kept each time.
void net_ground(const Call& c, QuestZone& zone, UseTrigger& trigger)
{
    Quest& quest = c.quest;
    run_step(trigger, c, k_location, k_main, Order::once_first, while_there(quest, zone), [&] {
        quest.play_sound(StrCache("butterfly_net"));
        pick_up(quest, zone, "moths");
        quest.say(StrCache("loc13_use_butterflynet_moth"));
        keep_net(c);
    });
}

} // namespace

bool location13(const Run& run)
{
    const Call& c = run.call;
    Quest& quest = c.quest;
    const int event = c.event;
    if (!quest.location_filter(event, c.record, k_location))
        return true;
    static Location13 b(run.prefix);
    TriggerCount count(run.names, b.prefix);
    count.declare(b.t0, &b.mushroom1);
    count.declare(b.t1, &b.mushroom2);
    count.declare(b.t2, &b.mushroom3);
    count.declare(b.t3);
    count.declare(b.t4, &b.stone_cover_zone);
    count.declare(b.t5, &b.moth1);
    count.declare(b.t6, &b.moth2);
    count.declare(b.t7, &b.moth3);
    count.declare(b.t8, &b.moth4);
    count.declare(b.t9, &b.moth_ground);
    count.declare(b.t10, &b.moth_ground2);
    // No zone: this use trigger is for the net on anything, and its step only plays the net's
    // sound.
    count.declare(b.t11, nullptr, nullptr, nullptr, k_net);
    count.declare(b.t12, &b.moth1, nullptr, nullptr, k_net);
    count.declare(b.t13, &b.moth2, nullptr, nullptr, k_net);
    count.declare(b.t14, &b.moth3, nullptr, nullptr, k_net);
    count.declare(b.t15, &b.moth4, nullptr, nullptr, k_net);
    count.declare(b.t16, &b.moth_ground, nullptr, nullptr, k_net);
    count.declare(b.t17, &b.moth_ground2, nullptr, nullptr, k_net);

    // The counters are processed but not bound to any scene state.
    b.moth_catch_count.process(event);
    b.fail_catch_count.process(event);
    bind_scene_state(b.stone_cover, c, StrCache("stone_cover"));

    mushroom(c, k_location, b.mushroom1, *b.t0);
    mushroom(c, k_location, b.mushroom2, *b.t1);
    mushroom(c, k_location, b.mushroom3, *b.t2);
    b.mushroom4.process(event, c.record, c.context);
    zone_step(b.stone_cover_zone, c, k_hintable, "mission");
    // The flying moths never glint: only the net takes them.
    for (QuestZone* moth : {&b.moth1, &b.moth2, &b.moth3, &b.moth4})
        zone_step(*moth, c, k_not_hintable, "take");
    zone_step(b.moth_ground, c, k_hintable, "take");
    zone_step(b.moth_ground2, c, k_hintable, "take");

    // The moths fly: the rest of the click takes the zone now under the
    // pointer, which may differ from the one pointed when it last moved.
    if (event == k_click)
        quest.update_pointed_zone();

    // Everything below is steps; calls that do not run triggers stop once the zones are processed.
    if (!c.runs_triggers())
        return true;

    run_step(*b.t3, c, k_location, k_main, Order::once_first, {k_once | k_not_pending | k_not_counted}, [&] {
        quest.wait(500);
        quest.say(StrCache("loc13_enter"));
    });
    // The stone mission's win: the pile goes to shown and stone_cover rises. After wait(1300),
    // mushroom4 is hidden and the mushrooms come from it while location 13 is on screen.
    run_mission_step(*b.t4, c, k_location, k_main, Order::once_first, {}, k_stone_mission, [] {}, [&] {
        quest.set_zone_state(b.stone_cover_zone, QuestZone::shown);
        quest.set_tag(b.stone_cover, 1);
        quest.wait(1300);
        quest.play_sound(StrCache("take_thing"));
        quest.set_zone_state(b.mushroom4, QuestZone::hidden);
        give(quest, StrCache("mushrooms"), from_scene(quest, k_location, b.mushroom4));
    });
    grab_flying(c, b, *b.t5);
    grab_flying(c, b, *b.t6);
    grab_flying(c, b, *b.t7);
    grab_flying(c, b, *b.t8);
    take_ground(c, b.moth_ground, *b.t9);
    take_ground(c, b.moth_ground2, *b.t10);
    // Runs before the moth-specific net steps below; it says nothing and is never pending or
    // counted.
    run_step(*b.t11, c, k_location, k_main, Order::once_first, {k_not_pending | k_not_counted},
             [&] { quest.play_sound(StrCache("butterfly_net")); });
    net_flying(c, b, b.moth1, *b.t12);
    net_flying(c, b, b.moth2, *b.t13);
    net_flying(c, b, b.moth3, *b.t14);
    net_flying(c, b, b.moth4, *b.t15);
    net_ground(c, b.moth_ground, *b.t16);
    net_ground(c, b.moth_ground2, *b.t17);
    return true;
}

} // namespace caves
} // namespace vek
