// Location 16, the father's prison: mushrooms and the stone that hides the
// fourth, the father's talks and breakfast, the rusty lock that the lock key
// opens, which frees him and opens the ways home, and the chains cut with the
// nippers in mission 1600.
#include "Game/scripts/caves/caves.h"

#include <optional>
#include <string>

namespace vek {
namespace caves {

namespace {

using namespace script;

// The location number: location_filter checks each event against it, every step receives it, and
// it ends the prefix, so a script "caves" gives "caves.16".
constexpr int k_location = 16;
// The view number handed to every step; the home uses the same -1 for its main view.
constexpr int k_main = -1;
// The mission that the nippers on the chains start; its win runs the last block of location16.
constexpr int k_chains_mission = 1600;

// The prison's tags, zones and triggers, built once as a static in location16; copying is deleted,
// so the zones whose addresses go to count.declare exist only in that one object.
struct Location16 {
    explicit Location16(const std::string& script) : prefix(script + "." + std::to_string(k_location)) {}
    Location16(const Location16&) = delete;
    Location16& operator=(const Location16&) = delete;

    // Declared above every tag and zone because members are built in declaration order and their
    // initializers read prefix, so it must stay first.
    std::string prefix;

    // 0 before the first talk, 1 after it, 2 after the breakfast; talk_to_father picks its line by
    // this value.
    QuestTag father_dialog{prefix, "father_dialog", 0};
    // Set to 1 when the lock key opens the lock, and bound to the scene state "father".
    QuestTag father{prefix, "father", 0};
    // Set to 1 once the stone is moved, and bound to the scene state "stone_pos".
    QuestTag stone_pos{prefix, "stone_pos", 0};

    // The chain in the scene, with no caption; it is hidden when the chains mission is won, and
    // the first chains fly from it.
    QuestZone chain{prefix, "chain", QuestZone::shown, ""};
    // Shown until the lock opens, active from then on, and shown again after the mission is won.
    QuestZone chains{prefix, "chains", QuestZone::shown, "{#zones.father_chain}"};
    // Active until the lock opens; it turns shown while the unlock plays and hidden at the end.
    QuestZone father_zone{prefix, "father_zone", QuestZone::active, "{#zones.father}"};
    QuestZone lock{prefix, "lock", QuestZone::active, "{#zones.rusty_lock}"};
    QuestZone mushroom1{prefix, "mushroom1", QuestZone::active, "{#zones.mushrom}"};
    QuestZone mushroom2{prefix, "mushroom2", QuestZone::active, "{#zones.mushrom}"};
    QuestZone mushroom3{prefix, "mushroom3", QuestZone::active, "{#zones.mushrom}"};
    // The fourth mushroom starts shown, behind the stone; moving the stone makes it active.
    QuestZone mushroom4{prefix, "mushroom4", QuestZone::shown, "{#zones.mushrom}"};
    QuestZone stone{prefix, "stone", QuestZone::active, "{#zones.stone}"};

    // Click triggers t0 to t7, in declare order: the four mushrooms, the stone, the chains, the
    // father and the lock.
    std::optional<ClickTrigger> t0;
    std::optional<ClickTrigger> t1;
    std::optional<ClickTrigger> t2;
    std::optional<ClickTrigger> t3;
    std::optional<ClickTrigger> t4;
    std::optional<ClickTrigger> t5;
    std::optional<ClickTrigger> t6;
    std::optional<ClickTrigger> t7;
    // Use triggers t8 to t16; the declares tie each one to a zone and to the one or two things
    // that fire it.
    std::optional<UseTrigger> t8;
    std::optional<UseTrigger> t9;
    std::optional<UseTrigger> t10;
    std::optional<UseTrigger> t11;
    std::optional<UseTrigger> t12;
    std::optional<UseTrigger> t13;
    std::optional<UseTrigger> t14;
    std::optional<UseTrigger> t15;
    std::optional<UseTrigger> t16;
};

// Steps one mushroom zone as hintable with the "take" verb, and its click trigger picks up
// "mushrooms", so all four mushrooms add the same thing.
void mushroom(const Call& c, QuestZone& zone, ClickTrigger& trigger)
{
    zone_step(zone, c, k_hintable, "take");
    run_step(trigger, c, k_location, k_main, Order::once_first, {}, [&] { pick_up(c.quest, zone, "mushrooms"); });
}

// The father's answer grows with the talks and the breakfast.
void talk_to_father(Quest& quest, Location16& b)
{
    // Case 0 greets him, sets the tag to 1 and adds the free_father task, so the next click says
    // dialog1; after the breakfast the tag is 2 and dialog2 follows; any other value says nothing.
    switch (quest.get_tag(b.father_dialog)) {
    case 2:
        quest.say(StrCache("loc16_father_dialog2"));
        break;
    case 1:
        quest.say(StrCache("loc16_father_dialog1"));
        break;
    case 0:
        quest.say(StrCache("loc16_father_dialog0"));
        quest.set_tag(b.father_dialog, 1);
        quest.add_task(StrCache("free_father"));
        break;
    default:
        break;
    }
}

// The mushrooms fly from the father's hands in the picture of one
// mushroom; without that picture they come without a flight.
void give_from_father(Quest& quest, QuestZone& father)
{
    // Example: when "mushrooms" and "mushroom" are both found, the mushrooms fly from the center
    // of the father's zone, drawn as one mushroom.
    const StrCache thing("mushrooms");
    const StrCache look("mushroom");
    // When "mushrooms" is not found, the father gives nothing at all.
    if (!find_thing(thing))
        return;
    if (find_thing(look))
        quest.give_thing_as(thing, look, father.center());
    else
        give(quest, thing, nullptr);
}

} // namespace

// Runs the prison's steps for one event; every path returns true.
bool location16(const Run& run)
{
    const Call& c = run.call;
    Quest& quest = c.quest;
    const int event = c.event;
    // Events that are not for location 16 leave here untouched.
    if (!quest.location_filter(event, c.record, k_location))
        return true;
    // Built on the first call that passes the filter, from that call's prefix; later prefixes do
    // not rebuild it.
    static Location16 b(run.prefix);
    // The declares follow the member order t0 to t16; each ties a trigger to a zone and, for use
    // triggers, to the things that fire it.
    TriggerCount count(run.names, b.prefix);
    count.declare(b.t0, &b.mushroom1);
    count.declare(b.t1, &b.mushroom2);
    count.declare(b.t2, &b.mushroom3);
    count.declare(b.t3, &b.mushroom4);
    count.declare(b.t4, &b.stone);
    count.declare(b.t5, &b.chains);
    count.declare(b.t6, &b.father_zone);
    count.declare(b.t7, &b.lock);
    count.declare(b.t8, &b.father_zone, nullptr, nullptr, StrCache("lockkey"));
    count.declare(b.t9, &b.father_zone, nullptr, nullptr, StrCache("pot"));
    // t10 and t11 share the breakfast on the father: t10 only remarks while father_dialog is 0,
    // and t11 feeds him.
    count.declare(b.t10, &b.father_zone, nullptr, nullptr, StrCache("breakfast"));
    count.declare(b.t11, &b.father_zone, nullptr, nullptr, StrCache("breakfast"));
    count.declare(b.t12, &b.father_zone, nullptr, nullptr, StrCache("photo"));
    // Using either the chest key or the door key on the lock ends in the wrong-key remark of t13.
    count.declare(b.t13, &b.lock, nullptr, nullptr, StrCache("chestkey"), StrCache("doorkey"));
    count.declare(b.t14, &b.lock, nullptr, nullptr, StrCache("lockkey"));
    count.declare(b.t15, &b.father_zone, nullptr, nullptr, StrCache("ironclaws"));
    count.declare(b.t16, &b.chains, nullptr, nullptr, StrCache("nippers"));
    // Holds father_16_f and way8to_home, which are both set when the lock opens.
    GlobalTags& globals = global_tags(run.prefix);

    b.father_dialog.process(event);
    bind_scene_state(b.father, c, StrCache("father"));
    bind_scene_state(b.stone_pos, c, StrCache("stone_pos"));

    // These zone steps and the mushroom steps run on every event of the location, before the
    // trigger check below.
    zone_step(b.chain, c);
    zone_step(b.chains, c);
    // While the nippers are held over the chains, the cursor turns to the mission cursor.
    cursor_while_holding(c, b.chains, StrCache("nippers"), k_mission_cursor);
    zone_step(b.father_zone, c, k_not_hintable, "tell");
    zone_step(b.lock, c);

    mushroom(c, b.mushroom1, *b.t0);
    mushroom(c, b.mushroom2, *b.t1);
    mushroom(c, b.mushroom3, *b.t2);
    mushroom(c, b.mushroom4, *b.t3);

    zone_step(b.stone, c);
    // Only the steps below wait for events that run triggers; the mushroom steps above have
    // already run.
    if (!c.runs_triggers())
        return true;

    // Moving the stone sets stone_pos to 1, plays the sound and waits, then turns the stone shown
    // and the fourth mushroom active.
    run_step(*b.t4, c, k_location, k_main, Order::once_first, {}, [&] {
        quest.set_tag(b.stone_pos, 1);
        quest.play_sound_and_wait(StrCache("stone_move"), 1000);
        quest.set_zone_state(b.stone, QuestZone::shown);
        quest.set_zone_state(b.mushroom4, QuestZone::active);
    });
    // Clicking the chains adds the take_chain task, which the mission's win removes.
    run_step(*b.t5, c, k_location, k_main, Order::once_first, {k_remark}, [&] {
        quest.play_sound(StrCache("clank"));
        quest.say(StrCache("loc16_click_chain"));
        quest.add_task(StrCache("take_chain"));
    });
    run_step(*b.t6, c, k_location, k_main, Order::once_first, {k_remark}, [&] { talk_to_father(quest, b); });
    remark(*b.t7, c, k_location, {k_remark}, "loc16_click_lock", "clank");
    remark(*b.t8, c, k_location, {k_remark}, "loc16_use_key_father");
    remark(*b.t9, c, k_location, {k_remark}, "loc16_use_pot_father");
    // Before the first talk the breakfast comes with the greeting, and the
    // next step then feeds him in the same use.
    remark(*b.t10, c, k_location, while_tag(k_remark, quest, b.father_dialog, 0), "loc16_father_dialog0");
    // Takes the breakfast, gives the mushrooms and sets father_dialog to 2, so later talks say
    // dialog2.
    run_step(*b.t11, c, k_location, k_main, Order::once_first, {}, [&] {
        quest.take_thing(StrCache("breakfast"));
        quest.play_sound_and_wait(StrCache("eat_up"), 700);
        quest.say(StrCache("loc16_use_breakfast_father"));
        quest.play_sound(StrCache("take_thing"));
        give_from_father(quest, b.father_zone);
        quest.add_task(StrCache("free_father"));
        quest.set_tag(b.father_dialog, 2);
    });
    remark(*b.t12, c, k_location, {k_remark}, "loc16_use_photo_father");
    remark(*b.t13, c, k_location, {k_remark}, "common_use_wrong_key", "clank");
    // The lock key in the lock: the key is taken, father and father_16_f go to 1, free_father
    // leaves, the lock turns shown, the chains active and the father hidden, and way8to_home is
    // set to 1.
    run_step(*b.t14, c, k_location, k_main, Order::once_first, {}, [&] {
        quest.set_zone_state(b.father_zone, QuestZone::shown);
        quest.play_sound_and_wait(StrCache("unlock"), 1500);
        quest.take_thing(StrCache("lockkey"));
        quest.set_tag(b.father, 1);
        quest.set_tag(globals.father_16_f, 1);
        quest.remove_task(StrCache("free_father"));
        quest.say(StrCache("loc16_use_lockkey_lock"));
        quest.set_zone_state(b.lock, QuestZone::shown);
        // This is the only place where the chains become active, after the lock opens.
        quest.set_zone_state(b.chains, QuestZone::active);
        quest.set_zone_state(b.father_zone, QuestZone::hidden);
        quest.set_tag(globals.way8to_home, 1);
    });
    remark(*b.t15, c, k_location, {k_remark}, "home_use_ironclaws_father");
    // The nippers on the chains start mission 1600; the first action is empty and the second runs
    // on the win.
    run_mission_step(*b.t16, c, k_location, k_main, Order::once_first, {}, k_chains_mission, [] {}, [&] {
        quest.set_zone_state(b.chains, QuestZone::shown);
        quest.say(StrCache("loc16_take_chain"));
        quest.play_sound(StrCache("take_thing"));
        quest.set_zone_state(b.chain, QuestZone::hidden);
        // The win reaches the block anywhere: the first chain flies from
        // the scene only while the scene is the prison.
        give(quest, StrCache("chains"), quest.is_current_location(k_location) ? &b.chain : nullptr);
        quest.play_sound(StrCache("take_thing"));
        // Three chains arrive in all, and only the first can fly from the scene.
        give(quest, StrCache("chains"), nullptr);
        quest.play_sound(StrCache("take_thing"));
        give(quest, StrCache("chains"), nullptr);
        quest.remove_task(StrCache("take_chain"));
    });
    return true;
}

} // namespace caves
} // namespace vek
