// Location 23, the chamber of gratings: the mother's talks and the home
// key, the locks, the passage that springs the trap, the man, the weapons
// behind the liana, and the two gratings cut with the welding apparatus. In
// front of the block stand the prizes of the chamber's own game.
#include "Game/scripts/secret_rooms/secret_rooms.h"

#include <optional>

namespace vek {
namespace secret_rooms {

using namespace script;

namespace {

// Both the location filter and the block's BlockSteps use this number; chamber_prizes steps under
// run.location instead.
constexpr int k_location = 23;
// Only keys the chamber game's events, as Quest::mission_event(23, "weapon1") and (23, "weapon2").
constexpr int k_chamber_mission = 23;
// Mission ids for step.mission: 2300 for the scissors on the liana, 2301 and 2302 for the left and
// right grating cuts.
constexpr int k_liana_mission = 2300;
constexpr int k_left_grating_mission = 2301;
constexpr int k_right_grating_mission = 2302;

// Everything the block keeps between calls, built once as a static in location23; with copying
// deleted, that one instance is only used in place.
struct Location23 {
    // For a root "r" the prefix is "r.23"; it is declared first because the tags and zones below
    // read it in their default initialisers.
    explicit Location23(const std::string& root) : prefix(root + "." + std::to_string(k_location)) {}
    Location23(const Location23&) = delete;
    Location23& operator=(const Location23&) = delete;

    std::string prefix;

    QuestTag liana_f{prefix, "liana_f", 0};
    // Set to 1 when the bunch of keys opens the left lock; while it is 0, the keys on the right
    // lock add a second line.
    QuestTag left_door_f{prefix, "left_door_f", 0};
    // The mother's grating cut; the man's cut reads it.
    QuestTag right_door_f{prefix, "right_door_f", 0};

    // Starting states; the steps move them with set_zone_state, e.g. the gratings go from shown to
    // active only on entering with the apparatus.
    QuestZone liana{prefix, "liana", QuestZone::active, "{#zones.liana}"};
    QuestZone weapons{prefix, "weapons", QuestZone::shown, ""};
    QuestZone mother{prefix, "mother", QuestZone::active, "{#zones.mother}"};
    QuestZone man{prefix, "man", QuestZone::shown, "{#zones.man}"};
    QuestZone right_lock{prefix, "right_lock", QuestZone::active, "{#zones.door_lock}"};
    QuestZone left_lock{prefix, "left_lock", QuestZone::active, "{#zones.door_lock}"};
    QuestZone left_pass{prefix, "left_pass", QuestZone::shown, "{#zones.chamber_pass}"};
    QuestZone left_grating{prefix, "left_grating", QuestZone::shown, "{#zones.grating}"};
    QuestZone right_grating{prefix, "right_grating", QuestZone::shown, "{#zones.grating}"};

    // Declared on every call that passes the location filter, in the order listed here, then
    // dereferenced by the steps.
    std::optional<EnterTrigger> welder_in;
    std::optional<ClickTrigger> mother_first;
    std::optional<ClickTrigger> mother_key;
    std::optional<ClickTrigger> mother_later;
    std::optional<ClickTrigger> click_lock;
    std::optional<ClickTrigger> click_liana;
    std::optional<ClickTrigger> walk_passage;
    std::optional<ClickTrigger> man_first;
    std::optional<ClickTrigger> man_again;
    std::optional<ClickTrigger> click_grating;
    std::optional<UseTrigger> scissors_on_liana;
    std::optional<UseTrigger> homekey_on_lock;
    std::optional<UseTrigger> keys_on_right_lock;
    std::optional<UseTrigger> keys_on_left_lock;
    std::optional<UseTrigger> welder_flat;
    std::optional<UseTrigger> weld_left;
    std::optional<UseTrigger> weld_right;
};

// The chamber's own game: its prizes answer wherever the player is.
void chamber_prizes(const Run& run)
{
    // Static, so each prize keeps its trigger across calls; run.area_triggers.declare fills the
    // slot.
    static std::optional<EventTrigger> weapon1;
    static std::optional<EventTrigger> weapon2;
    const Call& c = run.call;
    if (!c.runs_triggers())
        return;
    // Keyed by run.location rather than k_location.
    const BlockSteps step{c, run.location};
    // Declares the slot on Quest::mission_event(23, name); when it fires, it plays "take_thing"
    // and gives "weapons" with no zone.
    const auto prize = [&](std::optional<EventTrigger>& slot, const char* name) {
        EventTrigger& trigger = run.area_triggers.declare(slot, Quest::mission_event(k_chamber_mission, name));
        step(trigger, Step(), [&] {
            c.quest.play_sound("take_thing");
            give(c.quest, "weapons", nullptr);
        });
    };
    prize(weapon1, "weapon1");
    prize(weapon2, "weapon2");
}

// The apparatus and its battery go with the second grating cut, whichever
// it is.
void second_cut(Quest& quest, bool other_cut)
{
    // Worked case: the left cut sets trap to 2, sees right_door_f at 0 and keeps the tools; the
    // right cut then sets right_door_f to 1, sees trap at 2 and takes both.
    if (!other_cut)
        return;
    quest.take_thing("weldingapparatus");
    quest.take_thing("battery3");
}

} // namespace

// Returns false only right after one of the mother's first two talks; every other path, including
// a filtered-out event, returns true.
bool location23(const Run& run)
{
    // Runs before the location filter, so the prizes are stepped on every event.
    chamber_prizes(run);
    const Call& c = run.call;
    Quest& quest = c.quest;
    if (!quest.location_filter(c.event, c.record, k_location))
        return true;
    // Built from the run.prefix of the first call that passes the filter; later calls reuse it.
    static Location23 b(run.prefix);
    TriggerCount count(run.names, b.prefix);
    count.declare(b.welder_in);
    count.declare(b.mother_first, &b.mother);
    count.declare(b.mother_key, &b.mother);
    count.declare(b.mother_later, &b.mother);
    count.declare(b.click_lock, &b.right_lock, &b.left_lock);
    count.declare(b.click_liana, &b.liana);
    count.declare(b.walk_passage, &b.left_pass);
    count.declare(b.man_first, &b.man);
    count.declare(b.man_again, &b.man);
    count.declare(b.click_grating, &b.left_grating, &b.right_grating);
    count.declare(b.scissors_on_liana, &b.liana, nullptr, nullptr, StrCache("scissors"));
    // The home key fails alike on either lock; the bunch of keys gets one trigger per lock, since
    // only the left one opens.
    count.declare(b.homekey_on_lock, &b.left_lock, &b.right_lock, nullptr, StrCache("homekey"));
    count.declare(b.keys_on_right_lock, &b.right_lock, nullptr, nullptr, StrCache("bunchkeys"));
    count.declare(b.keys_on_left_lock, &b.left_lock, nullptr, nullptr, StrCache("bunchkeys"));
    // Either grating with the apparatus; its step runs only without "battery3", while both cuts
    // need it.
    count.declare(b.welder_flat, &b.left_grating, &b.right_grating, nullptr, StrCache("weldingapparatus"));
    count.declare(b.weld_left, &b.left_grating, nullptr, nullptr, StrCache("weldingapparatus"));
    count.declare(b.weld_right, &b.right_grating, nullptr, nullptr, StrCache("weldingapparatus"));
    // Global tags also read in location 26: trap is 0, then 1 after the passage, then 2 after the
    // left cut; mother becomes 1 after the right cut.
    QuestTag& trap = *quest.global_tag(Quest::trap);
    QuestTag& mother = *quest.global_tag(Quest::mother);

    // Each tag is tied to the scene state of its own name; the global trap and mother go through
    // quest.bind_scene_state as "trap_f" and "mother_f".
    bind_scene_state(b.liana_f, c, StrCache("liana_f"));
    bind_scene_state(b.left_door_f, c, StrCache("left_door_f"));
    bind_scene_state(b.right_door_f, c, StrCache("right_door_f"));
    quest.bind_scene_state(c.event, c.record, trap, StrCache("trap_f"));
    quest.bind_scene_state(c.event, c.record, mother, StrCache("mother_f"));

    const StrCache welder("weldingapparatus");
    const bool holds_welder = c.context.held_thing == welder;
    zone_step(b.liana, c);
    // The liana shows the "mission" cursor only while scissors are held; the gratings do so with
    // the apparatus.
    set_cursor(c, b.liana, c.context.held_thing == StrCache("scissors"), StrCache("mission"));
    zone_step(b.weapons, c);
    zone_step(b.mother, c, k_not_hintable, "tell");
    zone_step(b.man, c, k_not_hintable, "tell");
    zone_step(b.right_lock, c);
    zone_step(b.left_lock, c);
    zone_step(b.left_pass, c, k_hintable, "move");
    zone_step(b.left_grating, c);
    set_cursor(c, b.left_grating, holds_welder, StrCache("mission"));
    zone_step(b.right_grating, c);
    set_cursor(c, b.right_grating, holds_welder, StrCache("mission"));
    // Queries stop here, after the zone steps and cursors.
    if (!c.runs_triggers())
        return true;

    constexpr unsigned talk = k_not_pending | k_not_counted;
    const BlockSteps step{c, k_location};
    const auto no_lead_in = [] {};
    // Asked after the trigger's other rules.
    const auto has = [&quest](const char* thing, bool present) {
        return [&quest, thing, present] { return holds(quest, thing) == present; };
    };

    // Once, on entering while holding the apparatus: the man, mother and right lock turn shown and
    // both gratings active.
    step(*b.welder_in, Step(k_once, has("weldingapparatus", true)), [&] {
        quest.set_zone_state(b.man, QuestZone::shown);
        quest.set_zone_state(b.mother, QuestZone::shown);
        quest.set_zone_state(b.right_lock, QuestZone::shown);
        quest.set_zone_state(b.left_grating, QuestZone::active);
        quest.set_zone_state(b.right_grating, QuestZone::active);
    });
    // The mother's first two talks each end the script's call, so that one
    // click says one of them.
    if (step(*b.mother_first, Step(k_once), [&] { quest.say("loc23_click_mother1"); }))
        return false;
    // Second click: gives the home key, which fails on both locks here.
    if (step(*b.mother_key, Step(k_once), [&] {
            quest.say("loc23_click_mother2");
            quest.play_sound("take_thing");
            give(quest, "homekey", nullptr);
        }))
        return false;
    step(*b.mother_later, Step(talk), [&] { quest.say("loc23_click_mother3"); });
    step(*b.click_lock, Step(talk), [&] {
        quest.play_sound("open_fail_heavy");
        quest.say("loc23_click_lock");
    });
    step(*b.click_liana, Step(talk), [&] { quest.say("loc23_click_lians"); });
    // Reachable once the left lock has made the passage active; it turns the passage back to
    // shown, makes the man active and sets trap to 1 before the trap line.
    step(*b.walk_passage, Step(), [&] {
        quest.play_sound_and_wait("foot_steps", 1300);
        quest.set_zone_state(b.left_pass, QuestZone::shown);
        quest.set_zone_state(b.man, QuestZone::active);
        quest.set_tag(trap, 1);
        quest.wait(3300);
        quest.say("loc23_trap");
    });
    step(*b.man_first, Step(k_once), [&] {
        quest.say("loc23_click_man1");
        quest.play_sound("take_thing");
        give(quest, "weapons", nullptr);
        quest.wait(800);
    });
    step(*b.man_again, Step(talk), [&] {
        quest.say("loc23_click_man2");
        // The "free_man" task added here is removed by the left cut.
        quest.add_task("free_man");
    });
    step(*b.click_grating, Step(talk), [&] {
        quest.play_sound_and_wait("open_fail_heavy", 600);
        // The first line only while trap is 1, between the passage and the left cut; at 0 or 2 the
        // other line is said.
        quest.say(quest.get_tag(trap) == 1 ? "loc23_click_grating" : "loc23_click_grating_alt");
    });
    // Mission 2300 with no lead-in: it cuts the liana, gives "weapons" once with no zone, then
    // hides the weapons zone and gives "weapons" from it.
    step.mission(*b.scissors_on_liana, Step(), k_liana_mission, no_lead_in, [&] {
        cut_liana(quest, b.liana, b.liana_f);
        give(quest, "weapons", nullptr);
        quest.play_sound("take_thing");
        quest.set_zone_state(b.weapons, QuestZone::hidden);
        give(quest, "weapons", &b.weapons);
    });
    step(*b.homekey_on_lock, Step(talk), [&] {
        quest.play_sound("unlock_fail");
        quest.say("common_use_wrong_key");
    });
    // The bunch of keys never opens the right lock.
    step(*b.keys_on_right_lock, Step(talk), [&] {
        quest.play_sound("unlock_fail");
        quest.say("loc23_use_bunchkeys_right_lock");
        if (quest.get_tag(b.left_door_f) == 0)
            quest.say("loc23_use_bunchkeys_right_lock2");
    });
    // The left lock turns shown, the passage active, and left_door_f 1.
    step(*b.keys_on_left_lock, Step(), [&] {
        quest.set_zone_state(b.left_lock, QuestZone::shown);
        quest.set_zone_state(b.left_pass, QuestZone::active);
        quest.play_sound_and_wait("unlock_door", 2000);
        quest.set_tag(b.left_door_f, 1);
    });
    step(*b.welder_flat, Step(talk, has("battery3", false)), [&] { quest.say("loc23_fail_weldingapparatus"); });
    // Each cut sets its own mark before it reads the other's.
    step.mission(*b.weld_left, Step(k_plain, has("battery3", true)), k_left_grating_mission, no_lead_in, [&] {
        quest.set_zone_state(b.left_grating, QuestZone::shown);
        quest.set_tag(trap, 2);
        quest.wait(4000);
        second_cut(quest, quest.get_tag(b.right_door_f) == 1);
        quest.say("loc23_use_weldingapparatus_left_grating");
        quest.remove_task("free_man");
    });
    // Mission 2302: removes "free_mother", gives "crystal3" and sets the global mother tag to 1.
    step.mission(*b.weld_right, Step(k_plain, has("battery3", true)), k_right_grating_mission, no_lead_in, [&] {
        quest.set_zone_state(b.right_grating, QuestZone::shown);
        quest.set_tag(b.right_door_f, 1);
        quest.wait(4500);
        second_cut(quest, quest.get_tag(trap) == 2);
        quest.say("loc23_use_weldingapparatus_right_grating1");
        quest.remove_task("free_mother");
        quest.play_sound("take_thing");
        give(quest, "crystal3", nullptr);
        quest.set_tag(mother, 1);
    });
    return true;
}

} // namespace secret_rooms
} // namespace vek
