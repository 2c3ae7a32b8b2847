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

// The location number. It builds the "root.21" prefix and is passed to run_step, location_filter
// and shelf_rule, so every trigger and zone here is keyed to location 21.
constexpr int k_location = 21;
// Zoom number of the main view. It is passed to zoom_filter and to every main-view step, while the
// chest close-up uses k_chest_view instead.
constexpr int k_main = -1;
constexpr int k_chest_view = 1;
// Target of the pass22 passage, and the location whose visit ends the passage's active state in
// next_room_seen.
constexpr int k_next_room = 22;
// Mission number of the blackface fight. fight_blackface starts it, and fight_lost is declared on
// it together with k_fight_lost.
constexpr int k_blackface_fight = 2100;
constexpr int k_fight_lost = 4;
constexpr int k_hiding_mission = 2101;
// Gold handed out by take_money, together with the money zone's sprite.
constexpr int k_chest_gold = 400;

// All of location 21's tags, zones and triggers. location21 builds a single static instance and
// the count declares the optionals in place, so copying is deleted.
struct Location21 {
    // The prefix must be the first member: the tags and zones below use it in their default
    // initializers, and members initialize in declaration order. A root of "castle" gives
    // "castle.21".
    explicit Location21(const std::string& root) : prefix(root + "." + std::to_string(k_location)) {}
    Location21(const Location21&) = delete;
    Location21& operator=(const Location21&) = delete;

    std::string prefix;

    // The blackface's state, bound to the "blackface_f" sprite. It is 0 at the start, 1 once the
    // patterned key is held and the blackface is out, and 2 after the fight is won.
    QuestTag blackface_f{prefix, "blackface_f", 0};
    // Set to 1 when the chest is unlocked. It is handed to shelf_rule with zoom1_active, and it is
    // bound to a scene sprite.
    QuestTag zoom1_aviable{prefix, "zoom1_aviable", 0};
    // 1 while the chest close-up is on. The two zoom_filter tests in location21 read it to pick
    // the main view or the close-up.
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
    // Carries no caption. When pointed at, main_zones forces the default cursor on it.
    QuestZone hiding_place{prefix, "hiding_place", QuestZone::active, ""};
    QuestZone hiding_place2{prefix, "hiding_place2", QuestZone::shown, "{#zones.hiding_place}"};
    // The chest's close-up.
    QuestZone zoom1_close{prefix, "zoom1_close", QuestZone::active, "{#zones.close}"};
    QuestZone crystal2{prefix, "crystal2", QuestZone::active, thing_caption("crystal2")};
    QuestZone weapon1{prefix, "weapon1", QuestZone::active, "{#zones.pistole}"};
    QuestZone weapon2{prefix, "weapon2", QuestZone::active, "{#zones.dirk}"};
    QuestZone money{prefix, "money", QuestZone::active, "{#zones.burse}"};

    // Main view.
    std::optional<ClickTrigger> corridor;
    std::optional<ClickTrigger> take_sticks;
    std::optional<EnterTrigger> door_opened;
    std::optional<EnterTrigger> blackface_out;
    std::optional<EnterTrigger> next_room_seen;
    std::optional<ClickTrigger> open_chest_view;
    std::optional<ClickTrigger> click_door;
    std::optional<ClickTrigger> click_key_place;
    std::optional<ClickTrigger> click_chest;
    std::optional<ClickTrigger> click_plate;
    std::optional<ClickTrigger> fight_blackface;
    std::optional<MissionTrigger> fight_lost;
    std::optional<ClickTrigger> click_hiding_place2;
    std::optional<UseTrigger> set_key;
    std::optional<UseTrigger> wrong_key;
    std::optional<UseTrigger> wrong_key2;
    std::optional<UseTrigger> unlock_chest;
    std::optional<UseTrigger> hide_necklace;
    std::optional<UseTrigger> open_hiding_place;
    // The chest's close-up.
    std::optional<ClickTrigger> take_crystal;
    std::optional<ClickTrigger> take_weapon1;
    std::optional<ClickTrigger> take_weapon2;
    std::optional<ClickTrigger> take_money;
    std::optional<LeaveTrigger> leave;
    std::optional<ClickTrigger> close;
    std::optional<ClickTrigger> any_click;
};

// Flags for plain reactions such as a spoken line on a click: the step is not left pending and is
// not counted.
const Step k_reaction{k_not_pending | k_not_counted};

// Runs one trigger as a step of location 21 in the given zoom, always with Order::once_first.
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

// Zone handling of the main view, called on every event that passes the main-view zoom filter, not
// only on trigger runs.
void main_zones(Location21& b, const Call& c, AreaTags& area)
{
    Quest& q = c.quest;
    zone_step(b.zoom1_zone, c, k_hintable, "zoom");
    // Ties the chest zone to zoom1_aviable and zoom1_active, so the chest close-up (k_chest_view)
    // opens from this zone.
    shelf_rule(c, k_location, b.zoom1_zone, b.zoom1_aviable, b.zoom1_active, k_chest_view);
    passage(c, b.pass22, k_next_room, *b.corridor, k_location, k_main);
    // At the quest's start the passage to location 22 stops glinting; door_opened later makes it
    // active.
    if (c.event == k_quest_start)
        b.pass22.set_hintable(false);
    // On build the door's zone is derived from the tags. Door open 1 gives shown, and blackface_f
    // 1 gives shown. Blackface_f 0 or 2 with the door still shut gives active, the same state the
    // won fight sets.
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
    step(*b.take_sticks, c, k_main, {}, [&] { pick_up(q, b.sticks, "sticks"); });
    zone_step(b.chest, c);
    zone_step(b.hiding_place, c, k_not_hintable);
    // Answers the pointed-zone query itself: the cursor becomes "default" and value is set to 1.
    if (pointed_at(c, b.hiding_place)) {
        auto* query = static_cast<QDGetPointedZone*>(c.record);
        query->cursor = StrCache("default");
        query->value = 1;
    }
    zone_step(b.hiding_place2, c);
    // Shows the "pick3" cursor while that thing is held and "mission" otherwise.
    cursor_while_holding(c, b.hiding_place2, StrCache("pick3"), StrCache("mission"));
}

// Trigger steps of the main view. location21 calls this only on trigger runs that pass the
// main-view filter.
void main_triggers(Location21& b, const Call& c, AreaTags& area)
{
    Quest& q = c.quest;
    const int v = k_main;
    // Shared hiding state: 1 after the necklace is hidden, 2 after the hiding place is opened. The
    // scene reads it as "hiding_f".
    QuestTag& hiding = *q.global_tag(Quest::hiding);
    // One entry runs the three in order: the passage opened, then made
    // inert again once location 22 is behind.
    step(*b.door_opened, c, v, Step(k_once, [&] { return q.get_tag(area.loc21_door_open) == 1; }), [&] {
        q.set_tag(area.way21to22, 1);
        q.set_zone_state(b.pass22, QuestZone::active);
        q.set_zone_state(b.plate, QuestZone::shown);
    });
    // Fires once the patterned key is held. The blackface comes out as a target, the door and key
    // place go inert until the fight is won, and the shield token is granted.
    step(*b.blackface_out, c, v, Step(k_once, [&] { return holds(q, StrCache("patternedkey")); }), [&] {
        q.set_tag(b.blackface_f, 1);
        q.set_zone_state(b.blackface, QuestZone::active);
        q.set_zone_state(b.door_close, QuestZone::shown);
        q.set_zone_state(b.key_place, QuestZone::shown);
        unlock_token("shield");
    });
    // Once location 22 has been visited, the passage returns to shown and no longer glints. It is
    // neither pending nor counted.
    step(*b.next_room_seen, c, v, Step(k_once | k_not_pending | k_not_counted, [] { return visited(k_next_room); }),
         [&] { q.set_zone_state(b.pass22, QuestZone::shown); });
    // Pending while the chest view is usable. Setting zoom1_active to 1 moves the next zoom_filter
    // test in location21 to the close-up.
    step(*b.open_chest_view, c, v,
         pending_is(k_not_counted, [&] { return q.is_location_usable(k_location, k_chest_view, true); }),
         [&] { q.set_tag(b.zoom1_active, 1); });
    step(*b.click_door, c, v, k_reaction, [&] {
        q.play_sound("gate_fail");
        // The spoken line depends on whether the key is already set: 0 gives "loc21_click_door",
        // any other value gives "loc21_click_door2".
        q.say(q.get_tag(area.loc21_key_set) == 0 ? "loc21_click_door" : "loc21_click_door2");
    });
    step(*b.click_key_place, c, v, k_reaction, [&] { q.say("loc21_click_key_place"); });
    step(*b.click_chest, c, v, k_reaction, [&] {
        q.play_sound("open_fail_heavy");
        q.say("common_click_chest");
    });
    step(*b.click_plate, c, v, k_reaction, [&] { q.say("loc21_click_plate"); });
    // The first action runs on the click, the second after mission 2100 is won. Blackface_f 2 and
    // the active key place and door let set_key work.
    run_mission_step(
        *b.fight_blackface, c, k_location, v, Order::once_first, {}, k_blackface_fight,
        [&] { q.say("loc21_click_blackface"); },
        [&] {
            q.set_zone_state(b.blackface, QuestZone::shown);
            q.set_tag(b.blackface_f, 2);
            q.wait(1000);
            q.set_zone_state(b.key_place, QuestZone::active);
            q.set_zone_state(b.door_close, QuestZone::active);
        });
    // Declared on mission 2100 with the k_fight_lost outcome rather than on a zone, so it answers
    // only a lost fight.
    step(*b.fight_lost, c, v, k_reaction, [&] { q.say("common_fight_blackface_fail"); });
    step(*b.click_hiding_place2, c, v, k_reaction, [&] { q.say("loc21_click_hiding_place2"); });
    // Sets loc21_key_set, which location 24's drum checks: without it the drum only gives the
    // no-key reaction there.
    step(*b.set_key, c, v, {}, [&] {
        q.play_sound("insert_object");
        q.take_thing("patternedkey");
        q.remove_task("patterned_key");
        q.set_tag(area.loc21_key_set, 1);
        q.set_zone_state(b.key_place, QuestZone::shown);
        q.wait(6000);
        q.say("loc21_use_patternedkey");
        q.add_task("open_stell_door");
    });
    // Both sets of wrong keys share one reaction. They are separate triggers only because each is
    // declared on the chest with its own list of keys.
    for (UseTrigger* wrong : {&*b.wrong_key, &*b.wrong_key2})
        step(*wrong, c, v, k_reaction, [&] {
            q.play_sound("unlock_fail");
            q.say("common_use_wrong_key");
        });
    // Unlocking with the bunch of keys makes zoom1_aviable 1 and the chest zone active, so the
    // close-up can open from then on.
    step(*b.unlock_chest, c, v, {}, [&] {
        q.set_zone_state(b.chest, QuestZone::shown);
        q.play_sound_and_wait("unlock", 1500);
        q.set_tag(b.zoom1_aviable, 1);
        q.set_zone_state(b.zoom1_zone, QuestZone::active);
        q.play_sound_and_wait("open_heavy", 800);
    });
    // The hiding global becomes 1 and the second hiding place becomes active. open_hiding_place is
    // declared on that place.
    step(*b.hide_necklace, c, v, {}, [&] {
        q.take_thing("necklace");
        q.remove_task("hiding_place");
        q.set_zone_state(b.hiding_place, QuestZone::shown);
        q.set_zone_state(b.hiding_place2, QuestZone::active);
        q.set_tag(hiding, 1);
        q.say("loc21_use_necklace_hiding_place");
        q.add_task("hiding_open");
    });
    // Mission 2101 is started by using pick3 on the second hiding place. Nothing runs before it;
    // on a win the hiding global becomes 2 and the dark glass ball is given.
    run_mission_step(
        *b.open_hiding_place, c, k_location, v, Order::once_first, {}, k_hiding_mission, [] {},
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

// The chest close-up, run only while zoom1_active is 1.
void chest_view(Location21& b, const Call& c)
{
    Quest& q = c.quest;
    const int v = k_chest_view;
    zone_step(b.zoom1_close, c, k_not_hintable, "default");
    fill_caption(c, b.crystal2, thing_caption, "crystal2");
    // Each find pairs a zone with its take trigger. The crystal adds "crystal2", and both weapons
    // add "weapons".
    const std::pair<QuestZone*, ClickTrigger*> finds[] = {
        {&b.crystal2, &*b.take_crystal}, {&b.weapon1, &*b.take_weapon1}, {&b.weapon2, &*b.take_weapon2}};
    for (const auto& [zone, take] : finds) {
        zone_step(*zone, c, k_hintable, "take");
        step(*take, c, v, {}, [&, zone = zone] { pick_up(q, *zone, zone == &b.crystal2 ? "crystal2" : "weapons"); });
    }
    zone_step(b.money, c, k_hintable, "take");
    // Beyond this point only trigger runs go on: taking the money and the closing steps.
    if (!c.runs_triggers())
        return;
    step(*b.take_money, c, v, {}, [&] {
        q.play_sound("take_thing");
        q.set_zone_state(b.money, QuestZone::hidden);
        // The money zone is hidden first, so its gold (400) can be taken only once.
        q.give_gold(k_chest_gold, SharedPtr<Sprite>(b.money.sprite()));
    });
    // Closing steps for the close-up. They use zoom1_active, the close zone and the leave, close
    // and any-click triggers.
    closing_steps({k_location, v, b.zoom1_active, b.zoom1_close, *b.leave, *b.close, *b.any_click}, c);
}

// The map-mission prize slot of this location, kept in a static so it lasts across calls.
struct Prizes {
    std::optional<EventTrigger> goldset;
};

} // namespace

// Returns true on every path, so the caller's chain of locations is never stopped here.
bool location21(const Run& run)
{
    const Call& c = run.call;
    Quest& q = c.quest;
    // The prize is run before location_filter, so it is handled even on events the filter turns
    // away.
    static Prizes p;
    if (c.runs_triggers())
        prize(c, run.area_triggers, run.location, p.goldset, 21, "goldset", "goldset", "loc21_take_goldset", nullptr);
    if (!q.location_filter(c.event, c.record, k_location))
        return true;
    // Built on the first call that passes the filter, from that call's prefix. Later prefixes do
    // not rebuild it.
    static Location21 b(run.prefix);
    // Each trigger is declared on its zones and the things used with it. For example, set_key
    // needs the patterned key on key_place.
    TriggerCount count(run.names, b.prefix);
    count.declare(b.corridor, &b.pass22);
    count.declare(b.take_sticks, &b.sticks);
    count.declare(b.door_opened);
    count.declare(b.blackface_out);
    count.declare(b.next_room_seen);
    count.declare(b.open_chest_view, &b.zoom1_zone);
    count.declare(b.click_door, &b.door_close);
    count.declare(b.click_key_place, &b.key_place);
    count.declare(b.click_chest, &b.chest);
    count.declare(b.click_plate, &b.plate);
    count.declare(b.fight_blackface, &b.blackface);
    // Declared on the fight's mission number and its lost outcome.
    count.declare(b.fight_lost, k_blackface_fight, k_fight_lost);
    count.declare(b.click_hiding_place2, &b.hiding_place2);
    count.declare(b.set_key, &b.key_place, nullptr, nullptr, StrCache("patternedkey"));
    // Any of these keys on the chest gives the wrong-key reaction. Only the bunch of keys unlocks
    // it.
    count.declare(b.wrong_key, &b.chest, nullptr, nullptr, StrCache("doorkey"), StrCache("lockkey"),
                  StrCache("chestkey"));
    count.declare(b.wrong_key2, &b.chest, nullptr, nullptr, StrCache("dresserkey"), StrCache("homekey"));
    count.declare(b.unlock_chest, &b.chest, nullptr, nullptr, StrCache("bunchkeys"));
    count.declare(b.hide_necklace, &b.hiding_place, nullptr, nullptr, StrCache("necklace"));
    count.declare(b.open_hiding_place, &b.hiding_place2, nullptr, nullptr, StrCache("pick3"));
    count.declare(b.take_crystal, &b.crystal2);
    count.declare(b.take_weapon1, &b.weapon1);
    count.declare(b.take_weapon2, &b.weapon2);
    count.declare(b.take_money, &b.money);
    count.declare(b.leave);
    count.declare(b.close, &b.zoom1_close);
    count.declare(b.any_click);
    AreaTags& area = area_tags(run.prefix);

    // Each tag is bound to a scene sprite of the same role, so the picture follows the tags.
    bind_scene_state(b.blackface_f, c, StrCache("blackface_f"));
    q.bind_scene_state(c.event, c.record, area.loc21_door_open, StrCache("door"));
    q.bind_scene_state(c.event, c.record, area.loc21_key_set, StrCache("key"));
    q.bind_scene_state(c.event, c.record, *q.global_tag(Quest::hiding), StrCache("hiding_f"));
    bind_scene_state(b.zoom1_aviable, c, StrCache("zoom1_aviable"));
    bind_scene_state(b.zoom1_active, c, StrCache("zoom1_active"));

    // Both tests read zoom1_active afresh. When open_chest_view sets it to 1 inside main_triggers,
    // the close-up test below already passes in the same call.
    if (q.zoom_filter(k_main, q.get_tag(b.zoom1_active) != 1, c.event, c.record)) {
        main_zones(b, c, area);
        if (c.runs_triggers())
            main_triggers(b, c, area);
    }
    if (q.zoom_filter(k_chest_view, q.get_tag(b.zoom1_active) == 1, c.event, c.record))
        chest_view(b, c);
    return true;
}

} // namespace castle
} // namespace vek
