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

// k_next_location is tested through visited by the wood remark. The two mission numbers belong to
// the spirit and the gloom games.
constexpr int k_location = 2;
constexpr int k_main = -1;
constexpr int k_next_location = 3;
constexpr int k_spirit_mission = 200;
constexpr int k_gloom_mission = 201;
// The wood that makes the remark on the way on.
constexpr int k_wood_remark_count = 7;

// prefix is declared before every member that reads it, so it is set first.
struct Location2 {
    explicit Location2(const std::string& script) : prefix(script + "." + std::to_string(k_location)) {}

    std::string prefix;
    SpiritStone spirit{prefix};
    QuestTag morok{prefix, "morok", 0};

    QuestZone doorkey{prefix, "doorkey", QuestZone::shown, thing_desc("doorkey")};
    // Six wood zones. take_sticks below pairs with them by index.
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
    std::optional<UseTrigger> staff_on_morok;
};

} // namespace

bool location2(const Run& run)
{
    const Call& c = run.call;
    Quest& quest = c.quest;
    const int event = c.event;
    QuestData* record = c.record;
    if (!quest.location_filter(event, record, k_location))
        return true;
    static Location2 b(run.prefix);
    GlobalTags& globals = global_tags(run.prefix);

    TriggerCount count(run.names, b.prefix);
    ClickTrigger& take_doorkey = count.declare(b.take_doorkey, &b.doorkey);
    for (std::size_t i = 0; i < b.sticks.size(); ++i)
        count.declare(b.take_sticks[i], &b.sticks[i]);
    EnterTrigger& gloom_task = count.declare(b.gloom_task);
    // Declared with the thing wood and k_wood_remark_count, 7.
    ThingGiveTrigger& wood_remark = count.declare(b.wood_remark, StrCache("wood"), k_wood_remark_count);
    ClickTrigger& morok_asks = count.declare(b.morok_asks, &b.morok_zone);
    ClickTrigger& sent_to_shaman = count.declare(b.sent_to_shaman, &b.morok_zone);
    ClickTrigger& morok_waits = count.declare(b.morok_waits, &b.morok_zone);
    // The spirit stone's triggers are declared by shared helpers between the morok's own triggers.
    declare_troll_click(count, b.spirit);
    declare_stone_click(count, b.spirit);
    UseTrigger& staff_on_morok = count.declare(b.staff_on_morok, &b.morok_zone, nullptr, nullptr, StrCache("staff"));
    declare_spirit_uses(count, b.spirit, k_spirit_mission);

    b.spirit.demon.process(event);
    quest.bind_scene_state(event, record, b.spirit.demon, StrCache("demon"));
    b.morok.process(event);
    quest.bind_scene_state(event, record, b.morok, StrCache("morok"));
    // The remaining numbered lines of location2 carry comments below.
    bind_snow(c);

    // The key's caption is the thing's own description in this build's
    // data, which the zone may have been made before.
    if (event == k_build && known_thing(StrCache("doorkey")))
        quest.set_zone_caption(b.doorkey, thing_desc("doorkey"));
    pickup_zone(c, b.doorkey, take_doorkey, "doorkey", k_location, k_main);

    spirit_stone_zones(c, b.spirit);

    for (std::size_t i = 0; i < b.sticks.size(); ++i)
        pickup_zone(c, b.sticks[i], *b.take_sticks[i], "wood", k_location, k_main);

    morok_zone(c, b.morok_zone);
    if (!c.runs_triggers())
        return true;

    const auto has_staff = [&] { return has_thing(quest, StrCache("staff")); };
    run_step(gloom_task, c, k_location, k_main, Order::once_first, Step(k_once | k_quiet), [&] {
        quest.remove_task(StrCache("go_to_2"));
        quest.add_task(StrCache("gloom"));
    });
    // Speaks only while location 3 has not been visited.
    run_step(wood_remark, c, k_location, k_main, Order::once_first,
             Step(k_quiet, [] { return !visited(k_next_location); }),
             [&] { quest.say(StrCache("loc2_wood_complete")); });
    // The morok's three clicks are split by has_staff. Without the staff he asks, and sends the
    // player to the shaman once. With it, he waits for the staff's use.
    run_step(morok_asks, c, k_location, k_main, Order::once_first, Step(k_quiet, [&] { return !has_staff(); }),
             [&] { quest.say(StrCache("loc2_click_morok")); });
    // Pending until done: the way to the shaman is the step to find.
    run_step(sent_to_shaman, c, k_location, k_main, Order::once_first, Step(k_once, [&] { return !has_staff(); }),
             [&] {
                 quest.remove_task(StrCache("gloom"));
                 quest.add_task(StrCache("goto_shaman"));
                 quest.set_tag(globals.way8to_shaman, 1);
             });
    run_step(morok_waits, c, k_location, k_main, Order::once_first, Step(k_quiet, has_staff),
             [&] { quest.say(StrCache("common_need_staff")); });
    // The first action is empty. The second removes the destroy_gloom task, opens the way from 2
    // to 5 and hides the morok.
    run_mission_step(
        staff_on_morok, c, k_location, k_main, Order::once_first, {}, k_gloom_mission, [] {},
        [&] {
            quest.remove_task(StrCache("destroy_gloom"));
            quest.set_tag(globals.way2to5, 1);
            quest.set_tag(b.morok, 1);
            quest.set_zone_state(b.morok_zone, QuestZone::shown);
            quest.say(StrCache("loc2_dispel_gloom"));
            quest.say(StrCache("common_leave_room"));
        });
    // Ties the shared spirit stone steps to this room: its mission, stone flag, click line and the
    // doorkey zone.
    const SpiritRoom room{
        k_location, k_spirit_mission, globals.stone_2_f, "loc2_click_stone", nullptr, nullptr, nullptr, b.doorkey};
    spirit_stone_steps(run, b.spirit, room);
    // Both exits of location2 return true.
    return true;
}

} // namespace outside
} // namespace vek
