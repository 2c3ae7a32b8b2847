// Location 4, the mountain of the frozen climber: wood, the climber's body
// whose game yields the matches, the strange stone opened with the "sup",
// and its mountain spirit, whose fight with the tambourine frees the
// grapnel.
#include "Game/scripts/outside/outside.h"

#include <array>
#include <optional>

namespace vek {
namespace outside {

namespace {

// Runs location 4's script for each event that passes the location filter, keeping its tags, zones
// and triggers in one static Location4 that lives across calls. Each call declares every trigger,
// binds the demon and man tags to scene variables and processes the zones, and stops there unless
// the call runs triggers. The steps then follow: the greeting, taking the grapnel, the body's
// mission step whose outcome hands over the matches and makes the remains active, the remark on
// those remains, and the spirit stone's steps, which get this location's numbers, flag, lines and
// zones through a SpiritRoom.
constexpr int k_location = 4;
constexpr int k_main = -1;
// Mission numbers: 400 goes to the body's mission step, 401 to the spirit's use triggers and to
// its SpiritRoom.
constexpr int k_body_mission = 400;
constexpr int k_spirit_mission = 401;

// prefix must stay the first member: every tag, zone and the SpiritStone below are built from it,
// and members are initialised in declaration order.
struct Location4 {
    explicit Location4(const std::string& script) : prefix(script + "." + std::to_string(k_location)) {}

    std::string prefix;
    SpiritStone spirit{prefix};
    QuestTag man{prefix, "man", 0};

    QuestZone grapnel{prefix, "grapnel", QuestZone::shown, thing_desc("grapnel")};
    QuestZone man_frozed{prefix, "man_frozed", QuestZone::active, "{#zones.frozen_body}"};
    QuestZone man_opened{prefix, "man_opened", QuestZone::shown, "{#zones.dead_climber}"};
    std::array<QuestZone, 4> sticks{{
        {prefix, "stick1", QuestZone::active, "{#zones.wood}"},
        {prefix, "stick2", QuestZone::active, "{#zones.wood}"},
        {prefix, "stick3", QuestZone::active, "{#zones.wood}"},
        {prefix, "stick4", QuestZone::active, "{#zones.wood}"},
    }};

    // Empty here; each is declared through the TriggerCount at the top of location4 before any
    // step dereferences it.
    std::optional<ClickTrigger> take_grapnel;
    std::array<std::optional<ClickTrigger>, 4> take_sticks;
    std::optional<EnterTrigger> greeting;
    std::optional<ClickTrigger> open_body;
    std::optional<ClickTrigger> opened_body_click;
};

} // namespace

bool location4(const Run& run)
{
    const Call& c = run.call;
    Quest& quest = c.quest;
    const int event = c.event;
    QuestData* record = c.record;
    // For any event the filter turns away, nothing here runs and the call still answers true.
    if (!quest.location_filter(event, record, k_location))
        return true;
    // Built once, by the first call that gets past the filter and from that call's prefix; its
    // tags and zones keep their state for every later call.
    static Location4 b(run.prefix);
    GlobalTags& globals = global_tags(run.prefix);

    // Every trigger is declared on each passing call, before the runs_triggers check, so the same
    // set is declared in the same order whatever the event.
    TriggerCount count(run.names, b.prefix);
    ClickTrigger& take_grapnel = count.declare(b.take_grapnel, &b.grapnel);
    for (std::size_t i = 0; i < b.sticks.size(); ++i)
        count.declare(b.take_sticks[i], &b.sticks[i]);
    EnterTrigger& greeting = count.declare(b.greeting);
    ClickTrigger& open_body = count.declare(b.open_body, &b.man_frozed);
    ClickTrigger& opened_body_click = count.declare(b.opened_body_click, &b.man_opened);
    declare_stone_click(count, b.spirit);
    declare_troll_click(count, b.spirit);
    declare_spirit_uses(count, b.spirit, k_spirit_mission);

    b.spirit.demon.process(event);
    quest.bind_scene_state(event, record, b.spirit.demon, StrCache("demon"));
    b.man.process(event);
    quest.bind_scene_state(event, record, b.man, StrCache("man"));
    bind_snow(c);

    // The grapnel's caption is the thing's own description in this build's
    // data, which the zone may have been made before.
    if (event == k_build && known_thing(StrCache("grapnel")))
        quest.set_zone_caption(b.grapnel, thing_desc("grapnel"));
    b.grapnel.process(event, record, c.context);
    take_cursor(c, b.grapnel);
    if (c.runs_triggers())
        run_step(take_grapnel, c, k_location, k_main, Order::once_first, {}, [&] {
            take_from(c, b.grapnel, "grapnel");
            // Besides the pickup itself, the global grapnel tag goes to 2.
            quest.set_tag(*quest.global_tag(Quest::grapnel), 2);
            quest.say(StrCache("loc4_take_grapnel"));
        });

    spirit_stone_zones(c, b.spirit);
    b.man_frozed.process(event, record, c.context);
    // The frozen body shows the mission cursor only while nothing is held.
    set_cursor(c, b.man_frozed, c.context.held_thing.empty(), cursors().mission);
    // What is left of the climber only talks: no find worth a glint.
    b.man_opened.process(event, record, c.context);
    // Hints are switched off only on the quest-start event, after the zone has processed it.
    if (event == k_quest_start)
        b.man_opened.set_hintable(false);

    for (std::size_t i = 0; i < b.sticks.size(); ++i)
        pickup_zone(c, b.sticks[i], *b.take_sticks[i], "wood", k_location, k_main);
    // Zones and cursors are kept up for every passing event; the steps below run only for calls
    // that run triggers.
    if (!c.runs_triggers())
        return true;

    run_step(greeting, c, k_location, k_main, Order::once_first, Step(k_once | k_quiet), [&] {
        quest.wait(500);
        quest.say(StrCache("loc4_enter"));
    });
    // The first action is the body's plain remark; the second hides the frozen body, sets man to 1
    // (bound above to the scene's "man" variable), gives the matches and makes the opened body
    // active.
    run_mission_step(
        open_body, c, k_location, k_main, Order::once_first, {}, k_body_mission,
        [&] { quest.say(StrCache("loc4_click_man_frozed")); },
        [&] {
            quest.set_zone_state(b.man_frozed, QuestZone::shown);
            quest.set_tag(b.man, 1);
            quest.wait(700);
            quest.say(StrCache("loc4_use_man_frozed_pick"));
            quest.play_sound_and_wait(StrCache("inspect_bag"), 500);
            quest.say(StrCache("loc4_take_matches"));
            quest.play_sound(StrCache("take_thing"));
            give_thing(quest, StrCache("matches"));
            quest.set_zone_state(b.man_opened, QuestZone::active);
        });
    run_step(opened_body_click, c, k_location, k_main, Order::once_first, Step(k_quiet),
             [&] { quest.say(StrCache("loc4_click_man_opened")); });
    // Handed over: the location and spirit mission numbers, the global stone_4_f flag, three of
    // this location's lines, the opened body zone and the grapnel zone.
    const SpiritRoom room{k_location, k_spirit_mission, globals.stone_4_f, "loc4_click_stone",
                          "loc4_mountain_spirit_met", &b.man_opened, "loc4_win", b.grapnel};
    spirit_stone_steps(run, b.spirit, room);
    return true;
}

} // namespace outside
} // namespace vek
