// Location 7, before the closed gate: the gate that does not open, the
// sign, and the frozen stairs whose ice the pick's game breaks, which opens
// the path up to location 2.
#include "Game/scripts/outside/outside.h"

#include <optional>

namespace vek {
namespace outside {

namespace {

// The block's location number; location_filter on it decides whether this block acts on an event,
// and each step books under it.
constexpr int k_location = 7;
constexpr int k_main = -1;
constexpr int k_path_room = 2;
// The mission the pick's use starts; its win arrives later as its own event, matched by this
// number, and runs the ice completion.
constexpr int k_ice_mission = 700;

// The block's tags, zones and trigger slots under the prefix "<script>.7", kept in one function
// static so they outlive each call; the slots are handed to count.declare on every call.
struct Location7 {
    explicit Location7(const std::string& script) : prefix(script + "." + std::to_string(k_location)) {}

    std::string prefix;
    // 0 until the pick's game is won, then 1; bound each call to the scene variable "ice".
    QuestTag ice_t{prefix, "ice_t", 0};

    QuestZone gate{prefix, "gate", QuestZone::active, "{#zones.gates}"};
    QuestZone sign{prefix, "sign", QuestZone::active, "{#zones.sign}"};
    QuestZone ice{prefix, "ice", QuestZone::active, "{#zones.frozen_stairs_up}"};
    // Starts shown; only the ice completion makes it active, and passage_zone then keeps it active
    // on a build only while room 2 can be entered.
    QuestZone pass2{prefix, "pass2", QuestZone::shown, "{#zones.path_up}"};

    std::optional<ClickTrigger> go_up;
    std::optional<EnterTrigger> greeting;
    std::optional<ClickTrigger> gate_click;
    std::optional<ClickTrigger> sign_click;
    std::optional<ClickTrigger> ice_click;
    std::optional<UseTrigger> pick_on_ice;
};

} // namespace

bool location7(const Run& run)
{
    const Call& c = run.call;
    Quest& quest = c.quest;
    const int event = c.event;
    QuestData* record = c.record;
    // An event this location's filter rejects returns true, so the later blocks and outside_global
    // still run.
    if (!quest.location_filter(event, record, k_location))
        return true;
    // Built from the first call's prefix; later prefixes are not read.
    static Location7 b(run.prefix);
    GlobalTags& globals = global_tags(run.prefix);

    // Triggers are numbered in declaration order under the block's prefix, so these six
    // declarations must run on every call, queries included, and keep this order for each trigger
    // to keep its name and done tag.
    TriggerCount count(run.names, b.prefix);
    ClickTrigger& go_up = count.declare(b.go_up, &b.pass2);
    EnterTrigger& greeting = count.declare(b.greeting);
    ClickTrigger& gate_click = count.declare(b.gate_click, &b.gate);
    ClickTrigger& sign_click = count.declare(b.sign_click, &b.sign);
    ClickTrigger& ice_click = count.declare(b.ice_click, &b.ice);
    UseTrigger& pick_on_ice = count.declare(b.pick_on_ice, &b.ice, nullptr, nullptr, StrCache("pick"));

    b.ice_t.process(event);
    quest.bind_scene_state(event, record, b.ice_t, StrCache("ice"));
    bind_snow(c);

    // The gate is there to be told about, not found: it never glints.
    b.gate.process(event, record, c.context);
    // The hintable flag is set only on the quest start event.
    if (event == k_quest_start)
        b.gate.set_hintable(false);
    // The sign points the way up only until location 2 is known.
    b.sign.process(event, record, c.context);
    // Re-decided on every build: once room 2 is visited the sign is only shown.
    if (event == k_build)
        quest.set_zone_state(b.sign, visited(k_path_room) ? QuestZone::shown : QuestZone::active);
    b.ice.process(event, record, c.context);
    held_cursor(c, b.ice, "pick", cursors().mission);

    // Runs before the trigger check because it also answers the pointed-zone cursor query.
    passage_zone(c, b.pass2, go_up, k_path_room, k_location, k_main);
    if (!c.runs_triggers())
        return true;

    // k_once keeps it to the first entry while its done key is 0; k_quiet keeps it out of hints
    // and the count.
    run_step(greeting, c, k_location, k_main, Order::once_first, Step(k_once | k_quiet), [&] {
        quest.remove_task(StrCache("goto_castle"));
        quest.wait(500);
        quest.say(StrCache("loc7_enter"));
        quest.add_task(StrCache("find_path_to_2"));
    });
    // The gate's answer is all the click does: "outside_global" does not
    // see it.
    if (run_step(gate_click, c, k_location, k_main, Order::once_first, Step(k_quiet), [&] {
            quest.play_sound(StrCache("gate_fail"));
            quest.say(StrCache("loc7_gate"));
        }))
        return false;
    run_step(sign_click, c, k_location, k_main, Order::once_first, Step(k_quiet),
             [&] { quest.say(StrCache("loc7_sign")); });
    // Not k_once: every click repeats the line and swaps the task again.
    run_step(ice_click, c, k_location, k_main, Order::once_first, Step(k_quiet), [&] {
        quest.say(StrCache("loc7_ice_click"));
        quest.remove_task(StrCache("find_path_to_2"));
        quest.add_task(StrCache("ice"));
    });
    // The empty lead-in says nothing before mission 700 starts; run_mission_step marks the event
    // handled and leaves the completion to the win event.
    run_mission_step(
        pick_on_ice, c, k_location, k_main, Order::once_first, {}, k_ice_mission, [] {},
        [&] {
            quest.set_tag(b.ice_t, 1);
            quest.remove_task(StrCache("find_path_to_2"));
            quest.remove_task(StrCache("ice"));
            quest.wait(2200);
            // Read by global_part, which then links rooms 2 and 7 on the rooms-connected query.
            quest.set_tag(globals.way2to7, 1);
            quest.set_zone_state(b.ice, QuestZone::shown);
            quest.set_zone_state(b.pass2, QuestZone::active);
            quest.say(StrCache("loc7_use_ice_pick2"));
            quest.add_task(StrCache("go_to_2"));
        });
    return true;
}

} // namespace outside
} // namespace vek
