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

constexpr int k_location = 4;
constexpr int k_main = -1;
constexpr int k_body_mission = 400;
constexpr int k_spirit_mission = 401;

struct Location4 {
    explicit Location4(const std::string& script) : prefix(script + "." + std::to_string(k_location)) {}

    std::string prefix;
    QuestTag demon{prefix, "demon", 0};
    QuestTag man{prefix, "man", 0};

    QuestZone grapnel{prefix, "grapnel", QuestZone::shown, thing_desc("grapnel")};
    QuestZone stone{prefix, "stone", QuestZone::active, "{#zones.strange_stone}"};
    QuestZone troll{prefix, "troll", QuestZone::shown, "{#zones.troll}"};
    QuestZone man_frozed{prefix, "man_frozed", QuestZone::active, "{#zones.frozen_body}"};
    QuestZone man_opened{prefix, "man_opened", QuestZone::shown, "{#zones.dead_climber}"};
    std::array<QuestZone, 4> sticks{{
        {prefix, "stick1", QuestZone::active, "{#zones.wood}"},
        {prefix, "stick2", QuestZone::active, "{#zones.wood}"},
        {prefix, "stick3", QuestZone::active, "{#zones.wood}"},
        {prefix, "stick4", QuestZone::active, "{#zones.wood}"},
    }};

    std::optional<ClickTrigger> take_grapnel;
    std::array<std::optional<ClickTrigger>, 4> take_sticks;
    std::optional<EnterTrigger> greeting;
    std::optional<ClickTrigger> open_body;
    std::optional<ClickTrigger> opened_body_click;
    std::optional<ClickTrigger> stone_click;
    std::optional<ClickTrigger> troll_click;
    std::optional<UseTrigger> sup_on_stone;
    std::optional<UseTrigger> tambourine_on_troll;
    std::optional<MissionTrigger> spirit_fight_lost;
};

} // namespace

bool location4(Run& run)
{
    Quest& quest = run.quest;
    const int event = run.event;
    QuestData* record = run.record;
    if (!quest.location_filter(event, record, k_location))
        return true;
    static Location4 b(run.prefix);
    GlobalTags& globals = global_tags(run.prefix);

    TriggerCount count(run.names, b.prefix);
    ClickTrigger& take_grapnel = count.declare(b.take_grapnel, &b.grapnel);
    for (std::size_t i = 0; i < b.sticks.size(); ++i)
        count.declare(b.take_sticks[i], &b.sticks[i]);
    EnterTrigger& greeting = count.declare(b.greeting);
    ClickTrigger& open_body = count.declare(b.open_body, &b.man_frozed);
    ClickTrigger& opened_body_click = count.declare(b.opened_body_click, &b.man_opened);
    ClickTrigger& stone_click = count.declare(b.stone_click, &b.stone);
    ClickTrigger& troll_click = count.declare(b.troll_click, &b.troll);
    UseTrigger& sup_on_stone = count.declare(b.sup_on_stone, &b.stone, nullptr, nullptr, StrCache("sup"));
    UseTrigger& tambourine_on_troll =
        count.declare(b.tambourine_on_troll, &b.troll, nullptr, nullptr, StrCache("tambourine"));
    MissionTrigger& spirit_fight_lost = count.declare(b.spirit_fight_lost, k_spirit_mission, k_mission_lost);

    b.demon.process(event);
    quest.bind_scene_state(event, record, b.demon, StrCache("demon"));
    b.man.process(event);
    quest.bind_scene_state(event, record, b.man, StrCache("man"));
    QuestTag& snow = *quest.global_tag(Quest::global_snow);
    quest.bind_scene_state(event, record, snow, StrCache("snow"));
    quest.bind_ambient(event, record, snow, 1, "sound/ambient/mountain_snowstorm.ogg");

    // The grapnel's caption is the thing's own description in this build's
    // data, which the zone may have been made before.
    if (event == build && known_thing(StrCache("grapnel")))
        quest.set_zone_caption(b.grapnel, thing_desc("grapnel"));
    b.grapnel.process(event, record, run.context);
    take_cursor(run, b.grapnel);
    if (run.triggers())
        evaluate(take_grapnel, run, k_location, k_main, keep(), [&](TriggerFlags&) {
            take_from(run, b.grapnel, "grapnel");
            quest.set_tag(*quest.global_tag(Quest::grapnel), 2);
            quest.say(StrCache("loc4_take_grapnel"));
        });

    b.stone.process(event, record, run.context);
    b.troll.process(event, record, run.context);
    held_cursor(run, b.troll, "tambourine", cursors().mission);
    b.man_frozed.process(event, record, run.context);
    if (run.pointed_at(b.man_frozed) && run.nothing_held())
        run.set_cursor(cursors().mission);
    // What is left of the climber only talks: no find worth a glint.
    b.man_opened.process(event, record, run.context);
    if (event == quest_start)
        b.man_opened.set_hintable(false);

    for (std::size_t i = 0; i < b.sticks.size(); ++i)
        pickup_zone(run, b.sticks[i], *b.take_sticks[i], "wood", k_location, k_main);
    if (!run.triggers())
        return true;

    evaluate(greeting, run, k_location, k_main, once(greeting), [&](TriggerFlags&) {
        quest.wait(500);
        quest.say(StrCache("loc4_enter"));
    });
    evaluate_mission(
        open_body, run, k_location, k_main, k_body_mission, keep(),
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
    evaluate(opened_body_click, run, k_location, k_main, uncounted(),
             [&](TriggerFlags&) { quest.say(StrCache("loc4_click_man_opened")); });
    evaluate(stone_click, run, k_location, k_main, uncounted(),
             [&](TriggerFlags&) { quest.say(StrCache("loc4_click_stone")); });
    evaluate(troll_click, run, k_location, k_main, uncounted(), [&](TriggerFlags&) {
        quest.play_sound(StrCache("demon_alert"));
        quest.say(StrCache("common_click_mountain_spirit"));
    });
    evaluate(sup_on_stone, run, k_location, k_main, keep(), [&](TriggerFlags&) {
        open_spirit_stone(run, b.demon, globals.stone_4_f, b.stone, b.troll);
        quest.say(StrCache("loc4_mountain_spirit_met"));
    });
    evaluate_mission(
        tambourine_on_troll, run, k_location, k_main, k_spirit_mission, keep(), [&] { play_tambourine(run); },
        [&] {
            spirit_driven_off(run);
            quest.set_zone_state(b.troll, QuestZone::shown);
            quest.set_zone_state(b.man_opened, QuestZone::shown);
            quest.set_tag(b.demon, 2);
            quest.say(StrCache("loc4_win"));
            quest.wait(2300);
            quest.set_zone_state(b.grapnel, QuestZone::active);
        });
    evaluate(spirit_fight_lost, run, k_location, k_main, uncounted(),
             [&](TriggerFlags&) { quest.say(StrCache("common_fight_mountain_spirit_fail")); });
    return true;
}

} // namespace outside
} // namespace vek
