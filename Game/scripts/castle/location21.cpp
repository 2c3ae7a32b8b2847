// Location 21, the iron door room, with the prize of its map mission in
// front: the blackface that comes out for the patterned key, the key place
// that readies the door for the lift of location 24, the way to location 22
// once the door is open, the sticks, the chest with its close-up, and the
// two hiding places.
#include "Game/scripts/castle/castle.h"

#include <optional>
#include <utility>

namespace vek {
namespace castle {

using namespace script;

namespace {

constexpr int k_location = 21;
constexpr int k_main = -1;
constexpr int k_chest_view = 1;
constexpr int k_next_room = 22;
constexpr int k_blackface_fight = 2100;
constexpr int k_fight_lost = 4;
constexpr int k_hiding_mission = 2101;
constexpr int k_chest_gold = 400;

struct Location21 {
    explicit Location21(const std::string& root) : prefix(root + "." + std::to_string(k_location)) {}
    Location21(const Location21&) = delete;
    Location21& operator=(const Location21&) = delete;

    const std::string& name(int n) { return names.add(prefix, n); }

    std::string prefix;
    TriggerNames names;

    QuestTag blackface_f{prefix, "blackface_f", 0};
    QuestTag zoom1_aviable{prefix, "zoom1_aviable", 0};
    QuestTag zoom1_active{prefix, "zoom1_active", 0};

    // Main view.
    QuestZone zoom1_zone{prefix, "zoom1_zone", QuestZone::shown, "{#zones.chest}"};
    QuestZone pass22{prefix, "pass22", QuestZone::shown, "{#rooms.r22.m}"};
    QuestZone door_close{prefix, "door_close", QuestZone::shown, "{#zones.iron_door}"};
    QuestZone key_place{prefix, "key_place", QuestZone::active, "{#zones.silhouette_tortoise}"};
    QuestZone plate{prefix, "plate", QuestZone::active, "{#zones.old_plate}"};
    QuestZone blackface{prefix, "blackface", QuestZone::shown, "{#zones.blackface}"};
    QuestZone sticks{prefix, "sticks", QuestZone::active, thing_caption("sticks")};
    QuestZone chest{prefix, "chest", QuestZone::active, "{#zones.chest}"};
    QuestZone hiding_place{prefix, "hiding_place", QuestZone::active, ""};
    QuestZone hiding_place2{prefix, "hiding_place2", QuestZone::shown, "{#zones.hiding_place}"};
    // The chest's close-up.
    QuestZone zoom1_close{prefix, "zoom1_close", QuestZone::active, "{#zones.close}"};
    QuestZone crystal2{prefix, "crystal2", QuestZone::active, thing_caption("crystal2")};
    QuestZone weapon1{prefix, "weapon1", QuestZone::active, "{#zones.pistole}"};
    QuestZone weapon2{prefix, "weapon2", QuestZone::active, "{#zones.dirk}"};
    QuestZone money{prefix, "money", QuestZone::active, "{#zones.burse}"};

    // Main view.
    ClickTrigger corridor{name(0), &pass22};
    ClickTrigger take_sticks{name(1), &sticks};
    EnterTrigger door_opened{name(2)};
    EnterTrigger blackface_out{name(3)};
    EnterTrigger next_room_seen{name(4)};
    ClickTrigger open_chest_view{name(5), &zoom1_zone};
    ClickTrigger click_door{name(6), &door_close};
    ClickTrigger click_key_place{name(7), &key_place};
    ClickTrigger click_chest{name(8), &chest};
    ClickTrigger click_plate{name(9), &plate};
    ClickTrigger fight_blackface{name(10), &blackface};
    MissionTrigger fight_lost{name(11), k_blackface_fight, k_fight_lost};
    ClickTrigger click_hiding_place2{name(12), &hiding_place2};
    UseTrigger set_key{name(13), &key_place, nullptr, nullptr, StrCache("patternedkey")};
    UseTrigger wrong_key{name(14), &chest, nullptr, nullptr, StrCache("doorkey"), StrCache("lockkey"),
                         StrCache("chestkey")};
    UseTrigger wrong_key2{name(15), &chest, nullptr, nullptr, StrCache("dresserkey"), StrCache("homekey")};
    UseTrigger unlock_chest{name(16), &chest, nullptr, nullptr, StrCache("bunchkeys")};
    UseTrigger hide_necklace{name(17), &hiding_place, nullptr, nullptr, StrCache("necklace")};
    UseTrigger open_hiding_place{name(18), &hiding_place2, nullptr, nullptr, StrCache("pick3")};
    // The chest's close-up.
    ClickTrigger take_crystal{name(19), &crystal2};
    ClickTrigger take_weapon1{name(20), &weapon1};
    ClickTrigger take_weapon2{name(21), &weapon2};
    ClickTrigger take_money{name(22), &money};
    LeaveTrigger leave{name(23)};
    ClickTrigger close{name(24), &zoom1_close};
    ClickTrigger any_click{name(25)};
};

const Step k_reaction{k_not_pending | k_not_counted};

template <class T, class Actions>
void step(T& trigger, const Call& c, int zoom, const Step& s, Actions&& actions)
{
    run_step(trigger, c, k_location, zoom, Order::once_first, s, std::forward<Actions>(actions));
}

// Straight into the profile: the blackface's shield comes without a talk.
void unlock_token(const char* kind)
{
    const GameData* data = GameData::instance();
    Profile* player = Profile::current();
    if (data && player && data->m_cargo.count(StrCache(kind)))
        player->m_tokens.insert(StrCache(kind));
}

void main_zones(Location21& b, const Call& c, AreaTags& area)
{
    Quest& q = c.quest;
    zone_step(b.zoom1_zone, c, k_hintable, "zoom");
    shelf_rule(c, k_location, b.zoom1_zone, b.zoom1_aviable, b.zoom1_active, k_chest_view);
    passage(c, b.pass22, k_next_room, b.corridor, k_location, k_main);
    if (c.event == k_quest_start)
        b.pass22.set_hintable(false);
    zone_step(b.door_close, c, k_not_hintable);
    // Shut while the blackface guards it or for good once it is open.
    if (c.event == k_build)
        q.set_zone_state(b.door_close, q.get_tag(area.loc21_door_open) != 0 || q.get_tag(b.blackface_f) == 1
                                           ? QuestZone::shown
                                           : QuestZone::active);
    zone_step(b.key_place, c);
    zone_step(b.plate, c, k_not_hintable);
    zone_step(b.blackface, c, k_hintable, "mission");
    fill_caption(c, b.sticks, thing_caption, "sticks");
    zone_step(b.sticks, c, k_hintable, "take");
    step(b.take_sticks, c, k_main, {}, [&] { pick_up(q, b.sticks, "sticks"); });
    zone_step(b.chest, c);
    zone_step(b.hiding_place, c, k_not_hintable);
    if (pointed_at(c, b.hiding_place)) {
        auto* query = static_cast<QDGetPointedZone*>(c.record);
        query->cursor = StrCache("default");
        query->value = 1;
    }
    zone_step(b.hiding_place2, c);
    cursor_while_holding(c, b.hiding_place2, StrCache("pick3"), StrCache("mission"));
}

void main_triggers(Location21& b, const Call& c, AreaTags& area)
{
    Quest& q = c.quest;
    const int v = k_main;
    QuestTag& hiding = *q.global_tag(Quest::hiding);
    // One entry runs the three in order: the passage opened, then made
    // inert again once location 22 is behind.
    step(b.door_opened, c, v, Step(k_once, [&] { return q.get_tag(area.loc21_door_open) == 1; }), [&] {
        q.set_tag(area.way21to22, 1);
        q.set_zone_state(b.pass22, QuestZone::active);
        q.set_zone_state(b.plate, QuestZone::shown);
    });
    step(b.blackface_out, c, v, Step(k_once, [&] { return holds(q, StrCache("patternedkey")); }), [&] {
        q.set_tag(b.blackface_f, 1);
        q.set_zone_state(b.blackface, QuestZone::active);
        q.set_zone_state(b.door_close, QuestZone::shown);
        q.set_zone_state(b.key_place, QuestZone::shown);
        unlock_token("shield");
    });
    step(b.next_room_seen, c, v, Step(k_once | k_not_pending | k_not_counted, [] { return visited(k_next_room); }),
         [&] { q.set_zone_state(b.pass22, QuestZone::shown); });
    step(b.open_chest_view, c, v,
         pending_is(k_not_counted, [&] { return q.is_location_usable(k_location, k_chest_view, true); }),
         [&] { q.set_tag(b.zoom1_active, 1); });
    step(b.click_door, c, v, k_reaction, [&] {
        q.play_sound("gate_fail");
        q.say(q.get_tag(area.loc21_key_set) == 0 ? "loc21_click_door" : "loc21_click_door2");
    });
    step(b.click_key_place, c, v, k_reaction, [&] { q.say("loc21_click_key_place"); });
    step(b.click_chest, c, v, k_reaction, [&] {
        q.play_sound("open_fail_heavy");
        q.say("common_click_chest");
    });
    step(b.click_plate, c, v, k_reaction, [&] { q.say("loc21_click_plate"); });
    run_mission_step(
        b.fight_blackface, c, k_location, v, Order::once_first, {}, k_blackface_fight,
        [&] { q.say("loc21_click_blackface"); },
        [&] {
            q.set_zone_state(b.blackface, QuestZone::shown);
            q.set_tag(b.blackface_f, 2);
            q.wait(1000);
            q.set_zone_state(b.key_place, QuestZone::active);
            q.set_zone_state(b.door_close, QuestZone::active);
        });
    step(b.fight_lost, c, v, k_reaction, [&] { q.say("common_fight_blackface_fail"); });
    step(b.click_hiding_place2, c, v, k_reaction, [&] { q.say("loc21_click_hiding_place2"); });
    step(b.set_key, c, v, {}, [&] {
        q.play_sound("insert_object");
        q.take_thing("patternedkey");
        q.remove_task("patterned_key");
        q.set_tag(area.loc21_key_set, 1);
        q.set_zone_state(b.key_place, QuestZone::shown);
        q.wait(6000);
        q.say("loc21_use_patternedkey");
        q.add_task("open_stell_door");
    });
    for (UseTrigger* wrong : {&b.wrong_key, &b.wrong_key2})
        step(*wrong, c, v, k_reaction, [&] {
            q.play_sound("unlock_fail");
            q.say("common_use_wrong_key");
        });
    step(b.unlock_chest, c, v, {}, [&] {
        q.set_zone_state(b.chest, QuestZone::shown);
        q.play_sound_and_wait("unlock", 1500);
        q.set_tag(b.zoom1_aviable, 1);
        q.set_zone_state(b.zoom1_zone, QuestZone::active);
        q.play_sound_and_wait("open_heavy", 800);
    });
    step(b.hide_necklace, c, v, {}, [&] {
        q.take_thing("necklace");
        q.remove_task("hiding_place");
        q.set_zone_state(b.hiding_place, QuestZone::shown);
        q.set_zone_state(b.hiding_place2, QuestZone::active);
        q.set_tag(hiding, 1);
        q.say("loc21_use_necklace_hiding_place");
        q.add_task("hiding_open");
    });
    run_mission_step(
        b.open_hiding_place, c, k_location, v, Order::once_first, {}, k_hiding_mission, [] {},
        [&] {
            q.set_zone_state(b.hiding_place2, QuestZone::shown);
            q.set_tag(hiding, 2);
            q.wait(700);
            q.remove_task("hiding_open");
            q.take_thing("pick3");
            q.say("loc21_hiding_open");
            q.play_sound("take_thing");
            give(q, StrCache("darkglassball"), nullptr);
            q.say("loc21_hiding_open2");
            q.add_task("sunglassball");
        });
}

void chest_view(Location21& b, const Call& c)
{
    Quest& q = c.quest;
    const int v = k_chest_view;
    zone_step(b.zoom1_close, c, k_not_hintable, "default");
    fill_caption(c, b.crystal2, thing_caption, "crystal2");
    const std::pair<QuestZone*, ClickTrigger*> finds[] = {
        {&b.crystal2, &b.take_crystal}, {&b.weapon1, &b.take_weapon1}, {&b.weapon2, &b.take_weapon2}};
    for (const auto& [zone, take] : finds) {
        zone_step(*zone, c, k_hintable, "take");
        step(*take, c, v, {}, [&, zone = zone] { pick_up(q, *zone, zone == &b.crystal2 ? "crystal2" : "weapons"); });
    }
    zone_step(b.money, c, k_hintable, "take");
    if (!c.runs_triggers())
        return;
    step(b.take_money, c, v, {}, [&] {
        q.play_sound("take_thing");
        q.set_zone_state(b.money, QuestZone::hidden);
        q.give_gold(k_chest_gold, SharedPtr<Sprite>(b.money.sprite()));
    });
    closing_steps({k_location, v, b.zoom1_active, b.zoom1_close, b.leave, b.close, b.any_click}, c);
}

struct Prizes {
    std::optional<EventTrigger> goldset;
};

} // namespace

void location21(const Run& run)
{
    const Call& c = run.call;
    Quest& q = c.quest;
    static Prizes p;
    if (c.runs_triggers())
        prize(c, run.area_triggers, run.location, p.goldset, 21, "goldset", "goldset", "loc21_take_goldset", nullptr);
    if (!q.location_filter(c.event, c.record, k_location))
        return;
    static Location21 b(run.prefix);
    AreaTags& area = area_tags(run.prefix);

    bind_scene_state(b.blackface_f, c, StrCache("blackface_f"));
    q.bind_scene_state(c.event, c.record, area.loc21_door_open, StrCache("door"));
    q.bind_scene_state(c.event, c.record, area.loc21_key_set, StrCache("key"));
    q.bind_scene_state(c.event, c.record, *q.global_tag(Quest::hiding), StrCache("hiding_f"));
    bind_scene_state(b.zoom1_aviable, c, StrCache("zoom1_aviable"));
    bind_scene_state(b.zoom1_active, c, StrCache("zoom1_active"));

    if (q.zoom_filter(k_main, q.get_tag(b.zoom1_active) != 1, c.event, c.record)) {
        main_zones(b, c, area);
        if (c.runs_triggers())
            main_triggers(b, c, area);
    }
    if (q.zoom_filter(k_chest_view, q.get_tag(b.zoom1_active) == 1, c.event, c.record))
        chest_view(b, c);
}

} // namespace castle
} // namespace vek
