// Location 19, the cupboard room: the liana cut off the cupboard with the
// scissors, the butterfly net, the locked drawer and dresser, the talkative
// bat, the corridor to location 21, and behind the dresser's key the
// shelves' close-up with four gold set pieces and the plate.
#include "Game/scripts/castle/castle.h"

#include <optional>
#include <utility>

namespace vek {
namespace castle {

using namespace script;

namespace {

constexpr int k_location = 19;
// Zoom ids passed to zoom_filter and to every step: -1 stands for the main view and 1 for the
// shelves' close-up.
constexpr int k_main = -1;
constexpr int k_shelves = 1;
// The passage through pass21 leads to location 21.
constexpr int k_corridor_target = 21;
// The mission id that run_mission_step gets for cutting the liana; location 20 uses its own id.
constexpr int k_liana_mission = 1900;

// The location's tags, zones and triggers. location19 keeps one static instance, built on its
// first call, and copying is deleted.
struct Location19 {
    // With root "castle" the prefix is "castle.19", and every tag and zone below is named under
    // it.
    explicit Location19(const std::string& root) : prefix(root + "." + std::to_string(k_location)) {}
    Location19(const Location19&) = delete;
    Location19& operator=(const Location19&) = delete;

    // Must stay above the tags and zones, because members are built in declaration order and each
    // of them reads prefix.
    std::string prefix;

    QuestTag cupboard_f{prefix, "cupboard_f", 0};
    QuestTag lians_f{prefix, "lians_f", 0};
    // Set to 1 once the dresser is opened. zoom1_active decides which of the two views location19
    // runs.
    QuestTag zoom1_aviable{prefix, "zoom1_aviable", 0};
    QuestTag zoom1_active{prefix, "zoom1_active", 0};
    // The bat's varied talks of one visit.
    QuestTag rt_bat_click_count{prefix, "rt_bat_click_count", 0};
    QuestTag rt_bat_talks_mask{prefix, "rt_bat_talks_mask", 0};

    // Main view.
    QuestZone butterflynet{prefix, "butterflynet", QuestZone::shown, thing_caption("butterflynet")};
    QuestZone cupboard{prefix, "cupboard", QuestZone::shown, "{#zones.cupboard}"};
    QuestZone drawer{prefix, "drawer", QuestZone::shown, "{#zones.drawer}"};
    // Zones that start as shown change to active, or back, through set_zone_state as the puzzles
    // advance. The cupboard and the drawer become active only after the liana is cut.
    QuestZone liana{prefix, "liana", QuestZone::active, "{#zones.liana}"};
    QuestZone dresser{prefix, "dresser", QuestZone::active, "{#zones.dresser}"};
    QuestZone bat{prefix, "bat", QuestZone::active, "{#zones.bat}"};
    QuestZone pass21{prefix, "pass21", QuestZone::active, "{#zones.dark_corridor}"};
    QuestZone zoom1_zone{prefix, "zoom1_zone", QuestZone::shown, "{#zones.shelves}"};
    // The shelves' close-up.
    QuestZone zoom1_close{prefix, "zoom1_close", QuestZone::active, "{#zones.close}"};
    QuestZone goldset1{prefix, "goldset1", QuestZone::active, "{#zones.goldset}"};
    QuestZone goldset2{prefix, "goldset2", QuestZone::shown, "{#zones.goldset}"};
    QuestZone goldset3{prefix, "goldset3", QuestZone::active, "{#zones.goldset}"};
    QuestZone goldset4{prefix, "goldset4", QuestZone::active, "{#zones.goldset}"};
    QuestZone plate{prefix, "plate", QuestZone::active, cargo_caption("plate")};

    // Main view.
    std::optional<ClickTrigger> take_net;
    std::optional<ClickTrigger> corridor;
    std::optional<EnterTrigger> first_entry;
    std::optional<ClickTrigger> click_liana;
    std::optional<ClickTrigger> open_cupboard;
    std::optional<ClickTrigger> click_drawer;
    std::optional<ClickTrigger> click_dresser;
    std::optional<ClickTrigger> open_shelves;
    std::optional<ClickTrigger> wake_bat;
    std::optional<EnterTrigger> bat_reset;
    std::optional<ClickTrigger> talk_bat;
    std::optional<UseTrigger> wrong_key;
    std::optional<UseTrigger> cut_liana;
    std::optional<UseTrigger> open_dresser;
    // The shelves' close-up.
    std::optional<ClickTrigger> take_goldset1;
    std::optional<ClickTrigger> take_goldset2;
    std::optional<ClickTrigger> take_goldset3;
    std::optional<ClickTrigger> take_goldset4;
    std::optional<ClickTrigger> take_plate;
    std::optional<LeaveTrigger> leave;
    std::optional<ClickTrigger> close;
    std::optional<ClickTrigger> any_click;
};

// The Step for reactions that only speak or play a sound.
const Step k_reaction{k_not_pending | k_not_counted};

// Wraps run_step with this location and Order::once_first, and passes its answer on, which
// main_view reads for the bat.
template <class T, class Actions>
bool step(T& trigger, const Call& c, int zoom, const Step& s, Actions&& actions)
{
    return run_step(trigger, c, k_location, zoom, Order::once_first, s, std::forward<Actions>(actions));
}

// Answers false when the bat's first click ended the run.
bool main_view(Location19& b, const Call& c)
{
    Quest& q = c.quest;
    const int v = k_main;

    // The zone steps run for every event the main view passes, whether or not triggers run.
    fill_caption(c, b.butterflynet, thing_caption, "butterflynet");
    zone_step(b.butterflynet, c, k_hintable, "take");
    step(*b.take_net, c, v, {}, [&] { pick_up(q, b.butterflynet, "butterflynet"); });
    zone_step(b.cupboard, c);
    zone_step(b.drawer, c, k_not_hintable);
    zone_step(b.liana, c);
    // The liana shows the "mission" cursor only while the held thing is the scissors.
    set_cursor(c, b.liana, c.context.held_thing == StrCache("scissors"), StrCache("mission"));
    zone_step(b.dresser, c);
    zone_step(b.bat, c, k_not_hintable, "tell");
    passage(c, b.pass21, k_corridor_target, *b.corridor, k_location, v);
    // Runs after passage, so at quest start the corridor zone ends up without a hint.
    if (c.event == k_quest_start)
        b.pass21.set_hintable(false);
    zone_step(b.zoom1_zone, c, k_hintable, "zoom");
    // Ties the shelves' zone to the two zoom tags and to the close-up's zoom id.
    shelf_rule(c, k_location, b.zoom1_zone, b.zoom1_aviable, b.zoom1_active, k_shelves);

    if (c.runs_triggers()) {
        // Waits 500 ms before the entry line.
        step(*b.first_entry, c, v, Step(k_once | k_not_pending | k_not_counted), [&] {
            q.wait(500);
            q.say("loc19_enter");
        });
        step(*b.click_liana, c, v, k_reaction, [&] {
            q.say("loc19_click_lians");
            q.add_task("cupboard_lians");
        });
        // cupboard_f is bound to the scene in location19, so the drawn cupboard follows the tag.
        // The cupboard goes to shown and the net becomes active.
        step(*b.open_cupboard, c, v, {}, [&] {
            q.play_sound_and_wait("open_light2", 400);
            q.set_tag(b.cupboard_f, 1);
            q.set_zone_state(b.cupboard, QuestZone::shown);
            q.set_zone_state(b.butterflynet, QuestZone::active);
        });
        step(*b.click_drawer, c, v, k_reaction, [&] {
            q.play_sound("open_fail_heavy");
            q.say("loc19_click_drawer");
        });
        step(*b.click_dresser, c, v, k_reaction, [&] {
            q.play_sound("open_fail_heavy");
            q.say("loc19_click_dresser");
        });
        // A hint for the shelves while their close-up has a hinted task.
        step(*b.open_shelves, c, v,
             pending_is(k_not_counted, [&] { return q.is_location_usable(k_location, k_shelves, true); }),
             [&] { q.set_tag(b.zoom1_active, 1); });
        // The bat's first word takes the whole click.
        if (step(*b.wake_bat, c, v, Step(k_once), [&] { q.say("loc19_click_bat"); }))
            return false;
    }

    // Reached only when the bat's first click did not end the call. The bat's tags then process
    // every event the main view sees, triggers or not.
    b.rt_bat_click_count.process(c.event);
    b.rt_bat_talks_mask.process(c.event);
    if (!c.runs_triggers())
        return true;

    // Each entry clears the count and the mask, so the bat's varied talks start over on every
    // visit.
    step(*b.bat_reset, c, v, k_reaction, [&] {
        q.set_tag(b.rt_bat_click_count, 0);
        q.set_tag(b.rt_bat_talks_mask, 0);
    });
    // random_line picks the bat's line from the count and the mask. The two numbers and both line
    // names are passed as they stand.
    step(*b.talk_bat, c, v, k_reaction, [&] {
        random_line(q, b.rt_bat_click_count, b.rt_bat_talks_mask, 6, 3, "loc19_click_bat", "loc19_click_bat_finish");
    });
    // Declared for the door key, lock key and chest key used on the dresser.
    step(*b.wrong_key, c, v, k_reaction, [&] {
        q.play_sound("unlock_fail");
        q.say("common_use_wrong_key");
    });
    // The first action is empty. The second consumes a use of the scissors, settles the liana, and
    // only then makes the cupboard and the drawer active.
    run_mission_step(
        *b.cut_liana, c, k_location, v, Order::once_first, {}, k_liana_mission, [] {},
        [&] {
            // The use count is global, so the cuts here and in location 20 wear the same scissors.
            wear_scissors(q);
            q.remove_task("cupboard_lians");
            q.set_tag(b.lians_f, 1);
            q.set_zone_state(b.liana, QuestZone::shown);
            q.play_sound_and_wait("scissors3", 3000);
            q.set_zone_state(b.cupboard, QuestZone::active);
            q.set_zone_state(b.drawer, QuestZone::active);
            q.say("loc19_win0");
        });
    // Consumes the dresser key and opens the shelves: zoom1_aviable becomes 1 and their zone turns
    // active.
    step(*b.open_dresser, c, v, {}, [&] {
        q.set_zone_state(b.dresser, QuestZone::shown);
        q.play_sound_and_wait("unlock", 1500);
        q.play_sound_and_wait("open_light2", 400);
        q.take_thing("dresserkey");
        q.set_tag(b.zoom1_aviable, 1);
        q.set_zone_state(b.zoom1_zone, QuestZone::active);
    });
    return true;
}

void shelves(Location19& b, const Call& c)
{
    Quest& q = c.quest;
    const int v = k_shelves;
    zone_step(b.zoom1_close, c, k_not_hintable, "default");
    // Each gold piece is paired with its trigger. Dereferencing the optionals requires location19
    // to have declared every trigger first.
    const std::pair<QuestZone*, ClickTrigger*> pieces[] = {{&b.goldset1, &*b.take_goldset1},
                                                           {&b.goldset2, &*b.take_goldset2},
                                                           {&b.goldset3, &*b.take_goldset3},
                                                           {&b.goldset4, &*b.take_goldset4}};
    // Every piece gets the "take" hint and goes into the "goldset" pick-up.
    for (const auto& piece : pieces) {
        zone_step(*piece.first, c, k_hintable, "take");
        step(*piece.second, c, v, {}, [&] { pick_up(q, *piece.first, "goldset"); });
    }
    fill_caption(c, b.plate, cargo_caption, "plate");
    zone_step(b.plate, c, k_hintable, "take");
    if (!c.runs_triggers())
        return;
    // goldset2 starts as shown, behind the plate, and becomes active only once the plate is taken.
    step(*b.take_plate, c, v, {}, [&] {
        q.play_sound("take_thing");
        give_token(q, "plate", &b.plate);
        q.set_zone_state(b.plate, QuestZone::hidden);
        q.set_zone_state(b.goldset2, QuestZone::active);
    });
    // Leaving, the close zone and any other click are handled together with zoom1_active.
    closing_steps({k_location, v, b.zoom1_active, b.zoom1_close, *b.leave, *b.close, *b.any_click}, c);
}

} // namespace

bool location19(const Run& run)
{
    const Call& c = run.call;
    Quest& q = c.quest;
    // Events for other locations return true, so the blocks after this one still see them.
    if (!q.location_filter(c.event, c.record, k_location))
        return true;
    // Built on the first call with that call's prefix; later prefixes are ignored.
    static Location19 b(run.prefix);
    // Every call declares the triggers again, in the same order, before any of them is stepped.
    TriggerCount count(run.names, b.prefix);
    count.declare(b.take_net, &b.butterflynet);
    count.declare(b.corridor, &b.pass21);
    count.declare(b.first_entry);
    count.declare(b.click_liana, &b.liana);
    count.declare(b.open_cupboard, &b.cupboard);
    count.declare(b.click_drawer, &b.drawer);
    count.declare(b.click_dresser, &b.dresser);
    count.declare(b.open_shelves, &b.zoom1_zone);
    count.declare(b.wake_bat, &b.bat);
    count.declare(b.bat_reset);
    count.declare(b.talk_bat, &b.bat);
    count.declare(b.wrong_key, &b.dresser, nullptr, nullptr, StrCache("doorkey"), StrCache("lockkey"),
                  StrCache("chestkey"));
    count.declare(b.cut_liana, &b.liana, nullptr, nullptr, StrCache("scissors"));
    count.declare(b.open_dresser, &b.dresser, nullptr, nullptr, StrCache("dresserkey"));
    count.declare(b.take_goldset1, &b.goldset1);
    count.declare(b.take_goldset2, &b.goldset2);
    count.declare(b.take_goldset3, &b.goldset3);
    count.declare(b.take_goldset4, &b.goldset4);
    count.declare(b.take_plate, &b.plate);
    count.declare(b.leave);
    count.declare(b.close, &b.zoom1_close);
    count.declare(b.any_click);

    // Each tag is bound to the scene state of the same name.
    bind_scene_state(b.cupboard_f, c, StrCache("cupboard_f"));
    bind_scene_state(b.lians_f, c, StrCache("lians_f"));
    bind_scene_state(b.zoom1_aviable, c, StrCache("zoom1_aviable"));
    bind_scene_state(b.zoom1_active, c, StrCache("zoom1_active"));

    // The main view runs while zoom1_active is not 1. If the bat's first click ended the run,
    // false goes up and castle_script skips the later blocks.
    if (q.zoom_filter(k_main, q.get_tag(b.zoom1_active) != 1, c.event, c.record) && !main_view(b, c))
        return false;
    // The tag is read again here, after main_view may have set it to 1 through open_shelves.
    if (q.zoom_filter(k_shelves, q.get_tag(b.zoom1_active) == 1, c.event, c.record))
        shelves(b, c);
    return true;
}

} // namespace castle
} // namespace vek
