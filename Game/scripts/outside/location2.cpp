// Location 2, the morok's gloom: wood, the morok who sends the player to
// the shaman for the staff and whose game with it lifts the gloom, the
// strange stone opened with the "sup", the mountain spirit that comes out
// of it and is driven off with the tambourine, and the door key it leaves.
#include "Game/scripts/outside/outside.h"

#include <array>
#include <optional>

namespace vek {
namespace outside {

namespace {

constexpr int k_location = 2;
constexpr int k_main = -1;
constexpr int k_next_location = 3;
constexpr int k_spirit_mission = 200;
constexpr int k_gloom_mission = 201;
// The wood that makes the remark on the way on.
constexpr int k_wood_remark_count = 7;

struct Location2 {
    explicit Location2(const std::string& script) : prefix(script + "." + std::to_string(k_location)) {}

    std::string prefix;
    QuestTag demon{prefix, "demon", 0};
    QuestTag morok{prefix, "morok", 0};

    QuestZone doorkey{prefix, "doorkey", QuestZone::shown, thing_desc("doorkey")};
    QuestZone stone{prefix, "stone", QuestZone::active, "{#zones.strange_stone}"};
    QuestZone troll{prefix, "troll", QuestZone::shown, "{#zones.troll}"};
    std::array<QuestZone, 6> sticks{{
        {prefix, "stick1", QuestZone::active, "{#zones.wood}"},
        {prefix, "stick2", QuestZone::active, "{#zones.wood}"},
        {prefix, "stick3", QuestZone::active, "{#zones.wood}"},
        {prefix, "stick4", QuestZone::active, "{#zones.wood}"},
        {prefix, "stick5", QuestZone::active, "{#zones.wood}"},
        {prefix, "stick6", QuestZone::active, "{#zones.wood}"},
    }};
    QuestZone morok_zone{prefix, "morok_zone", QuestZone::active, "{#zones.morok}"};

    std::optional<ClickTrigger> take_doorkey;
    std::array<std::optional<ClickTrigger>, 6> take_sticks;
    std::optional<EnterTrigger> gloom_task;
    std::optional<ThingGiveTrigger> wood_remark;
    std::optional<ClickTrigger> morok_asks;
    std::optional<ClickTrigger> sent_to_shaman;
    std::optional<ClickTrigger> morok_waits;
    std::optional<ClickTrigger> troll_click;
    std::optional<ClickTrigger> stone_click;
    std::optional<UseTrigger> staff_on_morok;
    std::optional<UseTrigger> sup_on_stone;
    std::optional<UseTrigger> tambourine_on_troll;
    std::optional<MissionTrigger> spirit_fight_lost;
};

} // namespace

bool location2(Run& run)
{
    Quest& quest = run.quest;
    const int event = run.event;
    QuestData* record = run.record;
    if (!quest.location_filter(event, record, k_location))
        return true;
    static Location2 b(run.prefix);
    GlobalTags& globals = global_tags(run.prefix);

    TriggerCount count(run.names, b.prefix);
    ClickTrigger& take_doorkey = count.declare(b.take_doorkey, &b.doorkey);
    for (std::size_t i = 0; i < b.sticks.size(); ++i)
        count.declare(b.take_sticks[i], &b.sticks[i]);
    EnterTrigger& gloom_task = count.declare(b.gloom_task);
    ThingGiveTrigger& wood_remark = count.declare(b.wood_remark, StrCache("wood"), k_wood_remark_count);
    ClickTrigger& morok_asks = count.declare(b.morok_asks, &b.morok_zone);
    ClickTrigger& sent_to_shaman = count.declare(b.sent_to_shaman, &b.morok_zone);
    ClickTrigger& morok_waits = count.declare(b.morok_waits, &b.morok_zone);
    ClickTrigger& troll_click = count.declare(b.troll_click, &b.troll);
    ClickTrigger& stone_click = count.declare(b.stone_click, &b.stone);
    UseTrigger& staff_on_morok = count.declare(b.staff_on_morok, &b.morok_zone, nullptr, nullptr, StrCache("staff"));
    UseTrigger& sup_on_stone = count.declare(b.sup_on_stone, &b.stone, nullptr, nullptr, StrCache("sup"));
    UseTrigger& tambourine_on_troll =
        count.declare(b.tambourine_on_troll, &b.troll, nullptr, nullptr, StrCache("tambourine"));
    MissionTrigger& spirit_fight_lost = count.declare(b.spirit_fight_lost, k_spirit_mission, k_mission_lost);

    b.demon.process(event);
    quest.bind_scene_state(event, record, b.demon, StrCache("demon"));
    b.morok.process(event);
    quest.bind_scene_state(event, record, b.morok, StrCache("morok"));
    QuestTag& snow = *quest.global_tag(Quest::global_snow);
    quest.bind_scene_state(event, record, snow, StrCache("snow"));
    quest.bind_ambient(event, record, snow, 1, "sound/ambient/mountain_snowstorm.ogg");

    // The key's caption is the thing's own description in this build's
    // data, which the zone may have been made before.
    if (event == build && known_thing(StrCache("doorkey")))
        quest.set_zone_caption(b.doorkey, thing_desc("doorkey"));
    pickup_zone(run, b.doorkey, take_doorkey, "doorkey", k_location, k_main);

    b.stone.process(event, record, run.context);
    b.troll.process(event, record, run.context);
    held_cursor(run, b.troll, "tambourine", cursors().mission);

    for (std::size_t i = 0; i < b.sticks.size(); ++i)
        pickup_zone(run, b.sticks[i], *b.take_sticks[i], "wood", k_location, k_main);

    morok_zone(run, b.morok_zone);
    if (!run.triggers())
        return true;

    const auto has_staff = [&] { return has_thing(quest, StrCache("staff")); };
    evaluate(gloom_task, run, k_location, k_main, once(gloom_task), [&](TriggerFlags&) {
        quest.remove_task(StrCache("go_to_2"));
        quest.add_task(StrCache("gloom"));
    });
    evaluate(
        wood_remark, run, k_location, k_main,
        [](TriggerFlags& flags) {
            flags.pending = flags.counted = false;
            flags.enabled = flags.enabled && !visited(k_next_location);
        },
        [&](TriggerFlags&) { quest.say(StrCache("loc2_wood_complete")); });
    evaluate(
        morok_asks, run, k_location, k_main,
        [&](TriggerFlags& flags) {
            flags.pending = flags.counted = false;
            flags.enabled = flags.enabled && !has_staff();
        },
        [&](TriggerFlags&) { quest.say(StrCache("loc2_click_morok")); });
    // Pending until done: the way to the shaman is the step to find.
    evaluate(
        sent_to_shaman, run, k_location, k_main,
        [&](TriggerFlags& flags) {
            flags.enabled = flags.enabled && !sent_to_shaman.is_done() && !has_staff();
        },
        [&](TriggerFlags&) {
            quest.remove_task(StrCache("gloom"));
            quest.add_task(StrCache("goto_shaman"));
            quest.set_tag(globals.way8to_shaman, 1);
        });
    evaluate(
        morok_waits, run, k_location, k_main,
        [&](TriggerFlags& flags) {
            flags.pending = flags.counted = false;
            flags.enabled = flags.enabled && has_staff();
        },
        [&](TriggerFlags&) { quest.say(StrCache("common_need_staff")); });
    evaluate(troll_click, run, k_location, k_main, uncounted(), [&](TriggerFlags&) {
        quest.play_sound(StrCache("demon_alert"));
        quest.say(StrCache("common_click_mountain_spirit"));
    });
    evaluate(stone_click, run, k_location, k_main, uncounted(),
             [&](TriggerFlags&) { quest.say(StrCache("loc2_click_stone")); });
    evaluate_mission(
        staff_on_morok, run, k_location, k_main, k_gloom_mission, keep(), [] {},
        [&] {
            quest.remove_task(StrCache("destroy_gloom"));
            quest.set_tag(globals.way2to5, 1);
            quest.set_tag(b.morok, 1);
            quest.set_zone_state(b.morok_zone, QuestZone::shown);
            quest.say(StrCache("loc2_dispel_gloom"));
            quest.say(StrCache("common_leave_room"));
        });
    evaluate(sup_on_stone, run, k_location, k_main, keep(),
             [&](TriggerFlags&) { open_spirit_stone(run, b.demon, globals.stone_2_f, b.stone, b.troll); });
    evaluate_mission(
        tambourine_on_troll, run, k_location, k_main, k_spirit_mission, keep(),
        [&] { play_tambourine(run); },
        [&] {
            spirit_driven_off(run);
            quest.set_zone_state(b.troll, QuestZone::shown);
            quest.set_tag(b.demon, 2);
            quest.wait(2300);
            quest.set_zone_state(b.doorkey, QuestZone::active);
        });
    evaluate(spirit_fight_lost, run, k_location, k_main, uncounted(),
             [&](TriggerFlags&) { quest.say(StrCache("common_fight_mountain_spirit_fail")); });
    return true;
}

} // namespace outside
} // namespace vek
