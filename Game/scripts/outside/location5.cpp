// Location 5, the old fire place below the stone head: wood and matches
// light the fire, the fire wakes the head that opens the way to location 6
// and the second stone pile, the pot boils on it and takes two ingredients
// for the potion an empty bottle scoops up; each stone pile's game yields
// its find. Behind the block stand the prizes of the games of rooms 6 and
// 7, which have no block of their own here.
#include "Game/scripts/outside/outside.h"

#include "Game/scripts/scriptstep.h"

#include <array>
#include <optional>

namespace vek {
namespace outside {

namespace {

// Runs location 5's script: block acts only on events that pass the location filter, prizes on
// every call. block keeps its tags, zones and triggers in a static Location5, declares every
// trigger, binds eight tags to scene variables, processes the zones and, on calls that run
// triggers, plays the steps. Wood on the old fire place lays branches; matches light them and make
// the second stone pile and the stone head active; the head's click opens the passage to room 6;
// the pot set on the fire boils and takes moths and spicery for the potion an empty bottle scoops
// up.
constexpr int k_location = 5;
constexpr int k_main = -1;
// The room pass6 leads to, and the room whose visit silences the crystal remark.
constexpr int k_next_room = 6;
constexpr int k_cranium_mission = 500;
constexpr int k_crystal_mission = 501;
// Mission numbers the prizes listen to, through their mission events and the flower game's won
// state.
constexpr int k_flower_mission = 6;
constexpr int k_pick_mission = 7;
// The pot's water is on the fire, then boils after its wait.
constexpr int k_pot_on_fire = 1;
// The pot tag starts at 0 with no pot; the water zone pot2 is made active only together with the
// boiling value.
constexpr int k_pot_boiling = 2;
// The potion is done when ingredients_count reaches exactly this value: whichever ingredient comes
// second takes the count from 1 to 2.
constexpr int k_ingredients = 2;

// prefix must stay the first member: every tag and zone below is built from it, in declaration
// order.
struct Location5 {
    explicit Location5(const std::string& script) : prefix(script + "." + std::to_string(k_location)) {}

    std::string prefix;
    QuestTag fire{prefix, "fire", 0};
    QuestTag idol_pos{prefix, "idol_pos", 0};
    // Its sprite is "branches", the name of the zone.
    QuestTag branches_t{prefix, "branches_t", 0};
    QuestTag pot{prefix, "pot", 0};
    QuestTag potion{prefix, "potion", 0};
    QuestTag ingredients_count{prefix, "ingredients_count", 0};
    QuestTag stonepile1{prefix, "stonepile1", 0};
    QuestTag stonepile2{prefix, "stonepile2", 0};

    QuestZone fire1{prefix, "fire1", QuestZone::active, "{#zones.old_fire}"};
    QuestZone fire2{prefix, "fire2", QuestZone::shown, "{#zones.fire}"};
    QuestZone branches{prefix, "branches", QuestZone::shown, "{#zones.firewood}"};
    QuestZone idol{prefix, "idol", QuestZone::shown, "{#zones.stone_head}"};
    QuestZone pot2{prefix, "pot2", QuestZone::shown, "{#zones.boil_water}"};
    QuestZone pot3{prefix, "pot3", QuestZone::shown, "{#zones.boil_potion}"};
    // These two only lend their sprites to the finds that fly from them.
    QuestZone deercranium{prefix, "deercranium", QuestZone::shown, ""};
    QuestZone crystal{prefix, "crystal", QuestZone::shown, ""};
    QuestZone pass6{prefix, "pass6", QuestZone::shown, "{#zones.passage}"};
    // The first pile can be played from the start; the second stays shown until the matches light
    // the fire.
    QuestZone stone_pile1_big{prefix, "stone_pile1_big", QuestZone::active, "{#zones.stonepile}"};
    QuestZone stonepile2_big{prefix, "stonepile2_big", QuestZone::shown, "{#zones.stonepile}"};

    std::optional<ClickTrigger> go_on;
    std::optional<EnterTrigger> greeting;
    std::optional<ClickTrigger> first_pile;
    std::optional<ClickTrigger> second_pile;
    std::optional<EventTrigger> crystal_remark;
    std::optional<ClickTrigger> fire_place_click;
    std::optional<ClickTrigger> branches_click;
    std::optional<ClickTrigger> fire_click;
    std::optional<ClickTrigger> pot_click;
    std::optional<ClickTrigger> potion_click;
    std::optional<ClickTrigger> idol_click;
    std::optional<UseTrigger> wood_on_fire_place;
    std::optional<UseTrigger> matches_on_branches;
    std::optional<UseTrigger> breakfast_on_fire;
    std::optional<UseTrigger> photo_on_fire;
    std::optional<UseTrigger> breakfast_in_pot;
    std::optional<UseTrigger> pot_on_fire;
    std::optional<UseTrigger> moths_in_pot;
    std::optional<UseTrigger> spicery_in_pot;
    std::optional<UseTrigger> bottle_in_potion;
    std::optional<UseTrigger> moths_on_fire;
    std::optional<UseTrigger> spicery_on_fire;
};

// The global triggers behind the block.
struct Prizes {
    // Static inside prizes and declared through run.area_triggers, so they are declared on every
    // call whatever the location.
    std::optional<EventTrigger> crystalflower;
    std::optional<MissionTrigger> flower_game_won;
    std::optional<EventTrigger> pick;
};

// Unlike location 3's block it has no early end: it returns nothing and location5 goes on to the
// prizes either way.
void block(const Run& run)
{
    const Call& c = run.call;
    Quest& quest = c.quest;
    const int event = c.event;
    QuestData* record = c.record;
    // Built once, from the prefix of the first call that reaches it; its tags and zones keep their
    // state for later calls.
    static Location5 b(run.prefix);
    GlobalTags& globals = global_tags(run.prefix);

    TriggerCount count(run.names, b.prefix);
    ClickTrigger& go_on = count.declare(b.go_on, &b.pass6);
    EnterTrigger& greeting = count.declare(b.greeting);
    ClickTrigger& first_pile = count.declare(b.first_pile, &b.stone_pile1_big);
    ClickTrigger& second_pile = count.declare(b.second_pile, &b.stonepile2_big);
    // Fires on the crystal mission's "crystal" event, not on a zone.
    EventTrigger& crystal_remark = count.declare(b.crystal_remark, Quest::mission_event(k_crystal_mission, "crystal"));
    ClickTrigger& fire_place_click = count.declare(b.fire_place_click, &b.fire1);
    ClickTrigger& branches_click = count.declare(b.branches_click, &b.branches);
    ClickTrigger& fire_click = count.declare(b.fire_click, &b.fire2);
    ClickTrigger& pot_click = count.declare(b.pot_click, &b.pot2);
    ClickTrigger& potion_click = count.declare(b.potion_click, &b.pot3);
    ClickTrigger& idol_click = count.declare(b.idol_click, &b.idol);
    // Declares a use trigger for one thing on one zone; all eleven uses below go through it.
    const auto use = [&](std::optional<UseTrigger>& slot, QuestZone& zone, const char* thing) -> UseTrigger& {
        return count.declare(slot, &zone, nullptr, nullptr, StrCache(thing));
    };
    UseTrigger& wood_on_fire_place = use(b.wood_on_fire_place, b.fire1, "wood");
    UseTrigger& matches_on_branches = use(b.matches_on_branches, b.branches, "matches");
    UseTrigger& breakfast_on_fire = use(b.breakfast_on_fire, b.fire2, "breakfast");
    UseTrigger& photo_on_fire = use(b.photo_on_fire, b.fire2, "photo");
    UseTrigger& breakfast_in_pot = use(b.breakfast_in_pot, b.pot2, "breakfast");
    UseTrigger& pot_on_fire = use(b.pot_on_fire, b.fire2, "pot");
    UseTrigger& moths_in_pot = use(b.moths_in_pot, b.pot2, "moths");
    UseTrigger& spicery_in_pot = use(b.spicery_in_pot, b.pot2, "spicery");
    UseTrigger& bottle_in_potion = use(b.bottle_in_potion, b.pot3, "emptybottle");
    UseTrigger& moths_on_fire = use(b.moths_on_fire, b.fire2, "moths");
    UseTrigger& spicery_on_fire = use(b.spicery_on_fire, b.fire2, "spicery");

    // Ties each tag to the scene variable of the same name, except branches_t, which drives the
    // "branches" variable.
    script::bind_scene_state(b.fire, c, StrCache("fire"));
    script::bind_scene_state(b.idol_pos, c, StrCache("idol_pos"));
    script::bind_scene_state(b.branches_t, c, StrCache("branches"));
    script::bind_scene_state(b.pot, c, StrCache("pot"));
    script::bind_scene_state(b.potion, c, StrCache("potion"));
    script::bind_scene_state(b.ingredients_count, c, StrCache("ingredients_count"));
    script::bind_scene_state(b.stonepile1, c, StrCache("stonepile1"));
    script::bind_scene_state(b.stonepile2, c, StrCache("stonepile2"));

    // These eight zones only process the event; setting a cursor is left to the stone piles below.
    for (QuestZone* zone : {&b.fire1, &b.fire2, &b.branches, &b.idol, &b.pot2, &b.pot3, &b.deercranium, &b.crystal})
        zone->process(event, record, c.context);
    // pass6 starts shown and only the idol step makes it active, so the go_on click to room 6
    // waits for the head.
    passage_zone(c, b.pass6, go_on, k_next_room, k_location, k_main);

    for (QuestZone* pile : {&b.stone_pile1_big, &b.stonepile2_big}) {
        pile->process(event, record, c.context);
        // Each pile shows the mission cursor only while nothing is held.
        set_cursor(c, *pile, c.context.held_thing.empty(), cursors().mission);
    }
    // Everything above runs for every passing event; the steps below run only for calls that run
    // triggers.
    if (!c.runs_triggers())
        return;

    run_step(greeting, c, k_location, k_main, Order::once_first, Step(k_once | k_quiet), [&] {
        quest.wait(500);
        quest.say(StrCache("loc5_enter"));
    });
    // Both piles share this remark as their mission step's first action.
    const auto pile_click = [&] { quest.say(StrCache("common_click_stone")); };
    run_mission_step(first_pile, c, k_location, k_main, Order::once_first, {}, k_cranium_mission, pile_click, [&] {
        quest.say(StrCache("loc5_take_deercranium"));
        take_from(c, b.deercranium, "deercranium");
        quest.set_zone_state(b.stone_pile1_big, QuestZone::shown);
        quest.set_tag(b.stonepile1, 1);
        quest.wait(1000);
    });
    // give_token is handed the crystal zone before that zone is hidden.
    run_mission_step(second_pile, c, k_location, k_main, Order::once_first, {}, k_crystal_mission, pile_click, [&] {
        quest.set_zone_state(b.stonepile2_big, QuestZone::shown);
        quest.set_tag(b.stonepile2, 1);
        quest.wait(1500);
        quest.play_sound(StrCache("take_thing"));
        script::give_token(quest, StrCache("crystal"), &b.crystal);
        quest.set_zone_state(b.crystal, QuestZone::hidden);
    });
    // Booked done either way: past location 6 the remark is no news.
    run_step(crystal_remark, c, k_location, k_main, Order::once_first, {}, [&] {
        if (!visited(k_next_room))
            quest.say(StrCache("loc5_take_crystal"));
    });
    run_step(fire_place_click, c, k_location, k_main, Order::once_first, Step(k_quiet), [&] {
        quest.say(StrCache("loc5_click_fire_place"));
        // Here the fire task is added only once location 3 has been visited; the branches click
        // adds it regardless.
        if (visited(3))
            quest.add_task(StrCache("fire"));
    });
    run_step(branches_click, c, k_location, k_main, Order::once_first, Step(k_quiet), [&] {
        // The line depends on whether the matches are already held.
        quest.say(StrCache(has_thing(quest, StrCache("matches")) ? "loc5_click_fire_place_ready_for_mathes"
                                                                 : "loc5_click_fire_place_no_mathes"));
        quest.add_task(StrCache("fire"));
    });
    run_step(fire_click, c, k_location, k_main, Order::once_first, Step(k_quiet),
             [&] { quest.say(StrCache("loc5_click_fire")); });
    run_step(pot_click, c, k_location, k_main, Order::once_first, Step(k_quiet), [&] {
        // Any nonzero sham_task5 gives the illusion line.
        quest.say(StrCache(quest.global_value(Quest::sham_task5) != 0 ? "loc5_click_pot_illusion" : "loc5_click_pot"));
    });
    run_step(potion_click, c, k_location, k_main, Order::once_first, Step(k_quiet),
             [&] { quest.say(StrCache("loc5_click_potion")); });
    // The head turns: idol_pos goes to 1, then after the rock sound the global way5to6 and
    // head_5_f flags are set and the passage becomes active; the idol zone itself becomes active
    // only in the matches step.
    run_step(idol_click, c, k_location, k_main, Order::once_first, {}, [&] {
        quest.set_zone_state(b.idol, QuestZone::shown);
        quest.set_tag(b.idol_pos, 1);
        quest.play_sound_and_wait(StrCache("rock_move"), 3000);
        quest.set_tag(globals.way5to6, 1);
        quest.set_tag(globals.head_5_f, 1);
        quest.set_zone_state(b.pass6, QuestZone::active);
    });
    // Wood lays the branches: branches_t 1 draws them, the branches zone becomes active and the
    // old fire place goes back to shown.
    run_step(wood_on_fire_place, c, k_location, k_main, Order::once_first, {}, [&] {
        quest.take_thing(StrCache("wood"));
        quest.play_sound_and_wait(StrCache("branches_on_fire"), 200);
        quest.set_tag(b.branches_t, 1);
        quest.set_zone_state(b.branches, QuestZone::active);
        quest.set_zone_state(b.fire1, QuestZone::shown);
    });
    // Lighting sets fire to 1 and the global cave_mini_back_f flag, makes the burning fire, the
    // second pile and the head active, returns the branches to shown and drops the fire task
    // before the remark.
    run_step(matches_on_branches, c, k_location, k_main, Order::once_first, {}, [&] {
        quest.take_thing(StrCache("matches"));
        quest.play_sound_and_wait(StrCache("matches"), 1000);
        quest.set_tag(b.fire, 1);
        quest.set_tag(globals.cave_mini_back_f, 1);
        quest.set_zone_state(b.branches, QuestZone::shown);
        quest.set_zone_state(b.fire2, QuestZone::active);
        quest.set_zone_state(b.stonepile2_big, QuestZone::active);
        quest.set_zone_state(b.idol, QuestZone::active);
        quest.remove_task(StrCache("fire"));
        quest.wait(1500);
        quest.say(StrCache("loc5_fire"));
    });
    // A quiet step with one shared refusal line, for breakfast and photo on the fire, breakfast in
    // the pot, and moths and spicery on the fire.
    const auto bad_idea = [&](UseTrigger& trigger) {
        run_step(trigger, c, k_location, k_main, Order::once_first, Step(k_quiet),
                 [&] { quest.say(StrCache("common_bad_idea")); });
    };
    bad_idea(breakfast_on_fire);
    bad_idea(photo_on_fire);
    bad_idea(breakfast_in_pot);
    // The pot zone becomes active only after the 2400 ms wait, with the tag already at
    // k_pot_boiling.
    run_step(pot_on_fire, c, k_location, k_main, Order::once_first, {}, [&] {
        quest.take_thing(StrCache("pot"));
        quest.set_zone_state(b.fire2, QuestZone::shown);
        quest.set_tag(b.pot, k_pot_on_fire);
        quest.wait(2400);
        quest.set_tag(b.pot, k_pot_boiling);
        quest.set_zone_state(b.pot2, QuestZone::active);
    });
    // Either ingredient may come first; the second finishes the potion.
    const auto ingredient = [&](UseTrigger& trigger, const char* thing) {
        run_step(trigger, c, k_location, k_main, Order::once_first, {}, [&] {
            quest.take_thing(StrCache(thing));
            quest.play_sound(StrCache("throw_in_water"));
            quest.increment_tag(b.ingredients_count);
            // Example: moths first take the count from 0 to 1, which is not 2, so the step ends;
            // spicery then makes it 2 and the potion is ready.
            if (quest.get_tag(b.ingredients_count) != k_ingredients)
                return;
            quest.set_tag(b.potion, 1);
            quest.set_zone_state(b.pot2, QuestZone::shown);
            quest.set_zone_state(b.pot3, QuestZone::active);
            quest.say(StrCache("loc5_potion_ready"));
            // The weld_potion task ends once the potion is ready, before the bottle scoops it.
            quest.remove_task(StrCache("weld_potion"));
        });
    };
    ingredient(moths_in_pot, "moths");
    ingredient(spicery_in_pot, "spicery");
    run_step(bottle_in_potion, c, k_location, k_main, Order::once_first, {}, [&] {
        quest.set_zone_state(b.pot3, QuestZone::shown);
        quest.take_thing(StrCache("emptybottle"));
        quest.play_sound(StrCache("scoop_water"));
        quest.say(StrCache("loc5_take_potion"));
        // The potion has no sprite of its own in the scene: it flies from
        // the zone's centre.
        const StrCache potion("mothpotion");
        // The bottle is taken in any case; the potion is given only when the data knows the thing.
        if (known_thing(potion))
            quest.give_thing_at(potion, b.pot3.center());
    });
    bad_idea(moths_on_fire);
    bad_idea(spicery_on_fire);
}

// The games of rooms 6 and 7, wherever the player is; each fires again on
// a repeated event, the done tag only counts.
void prizes(const Run& run)
{
    const Call& c = run.call;
    Quest& quest = c.quest;
    static Prizes p;
    // Declared through run.area_triggers rather than a TriggerCount, and kept in the static p
    // across calls.
    EventTrigger& crystalflower =
        run.area_triggers.declare(p.crystalflower, Quest::mission_event(k_flower_mission, "crystalflower"));
    MissionTrigger& flower_game_won = run.area_triggers.declare(p.flower_game_won, k_flower_mission, k_mission_won);
    EventTrigger& pick = run.area_triggers.declare(p.pick, Quest::mission_event(k_pick_mission, "pick"));
    if (!c.runs_triggers())
        return;
    // Booked under run.location and -1 rather than this location's numbers, so the prize is booked
    // under whichever location the call is for.
    run_step(crystalflower, c, run.location, -1, Order::once_first, {}, [&] {
        quest.say(StrCache("loc6_take_crystalflower"));
        quest.play_sound(StrCache("take_thing"));
        give_thing(quest, StrCache("crystalflower"));
    });
    // The snow is over: the snowy places drop it at their next build.
    run_step(flower_game_won, c, run.location, -1, Order::once_first, {}, [&] {
        quest.say(StrCache("loc6_enter"));
        quest.set_tag(*quest.global_tag(Quest::global_snow), 0);
    });
    run_step(pick, c, run.location, -1, Order::once_first, {}, [&] {
        quest.play_sound(StrCache("take_thing"));
        give_thing(quest, StrCache("pick"));
        // The pick comes with level 1 of the hammer powerup.
        script::give_powerup_level(quest, Powerup::hammer, 1);
        quest.say(StrCache("loc7_take_pick"));
    });
}

} // namespace

// Always answers true; block runs only for events the filter passes, prizes for every call.
bool location5(const Run& run)
{
    if (run.call.quest.location_filter(run.call.event, run.call.record, k_location))
        block(run);
    prizes(run);
    return true;
}

} // namespace outside
} // namespace vek
