// Location 26, things used in the queen's chamber: the scissors on the
// silver chain, and the queen's four tasks, the mirror mended with the glue
// and its fragments, the pendulum, the embroidered cloth and the ring; a few
// talks answer the rest.
#include "Game/scripts/secret_rooms/location26.h"

#include <optional>

namespace vek {
namespace secret_rooms {

using namespace script;

namespace {

using B = Location26;

// Two pairs split on a tag: the two pendulum triggers on task2, and the two fragment triggers on
// glue_f.
struct UsedTriggers {
    std::optional<UseTrigger> scissors_on_chain;
    std::optional<UseTrigger> pendulumoff_on_queen;
    std::optional<UseTrigger> pendulum_too_early;
    std::optional<UseTrigger> pendulum_on_queen;
    std::optional<UseTrigger> glue_on_frame;
    std::optional<UseTrigger> fragments_before_glue;
    std::optional<UseTrigger> fragments_on_glue;
    std::optional<UseTrigger> needle_on_queen;
    std::optional<UseTrigger> needle_on_bare_stand;
    std::optional<UseTrigger> cloth_on_stand;
    std::optional<UseTrigger> place_sewing;
    std::optional<UseTrigger> place_portrait;
    // The two exclude each other: the mission needs the sewing and the
    // portrait at hand, the talk tells which is missing.
    std::optional<UseTrigger> needle_with_something_missing;
    std::optional<UseTrigger> needle_on_cloth;
    std::optional<UseTrigger> frog_on_queen;
    std::optional<UseTrigger> ring_on_queen;
};

// Declared in field order on the count from location26, after its 25; each call names the zones
// the thing may be used on, then the thing.
void declare(TriggerCount& count, UsedTriggers& t, B& b)
{
    count.declare(t.scissors_on_chain, &b.bulkhead_chains, nullptr, nullptr, StrCache("metalscissors"));
    count.declare(t.pendulumoff_on_queen, &b.queen, nullptr, nullptr, StrCache("pendulumoff"));
    count.declare(t.pendulum_too_early, &b.queen, nullptr, nullptr, StrCache("pendulum"));
    count.declare(t.pendulum_on_queen, &b.queen, nullptr, nullptr, StrCache("pendulum"));
    count.declare(t.glue_on_frame, &b.mirror_place, nullptr, nullptr, StrCache("glue"));
    count.declare(t.fragments_before_glue, &b.mirror_place, nullptr, nullptr, StrCache("mirrordebris"));
    count.declare(t.fragments_on_glue, &b.mirror_place, nullptr, nullptr, StrCache("mirrordebris"));
    count.declare(t.needle_on_queen, &b.queen, nullptr, nullptr, StrCache("goldneedle"));
    count.declare(t.needle_on_bare_stand, &b.embroider_stand, nullptr, nullptr, StrCache("goldneedle"));
    count.declare(t.cloth_on_stand, &b.embroider_stand, &b.queen, nullptr, StrCache("silkcloth"));
    count.declare(t.place_sewing, &b.embroider_stand, &b.embroider_stand_cloth, &b.queen, StrCache("sewing"));
    count.declare(t.place_portrait, &b.embroider_stand, &b.embroider_stand_cloth, &b.queen, StrCache("portrait"));
    count.declare(t.needle_with_something_missing, &b.embroider_stand_cloth, nullptr, nullptr, StrCache("goldneedle"));
    count.declare(t.needle_on_cloth, &b.embroider_stand_cloth, nullptr, nullptr, StrCache("goldneedle"));
    // Any of the three frog names gives the same talk.
    count.declare(t.frog_on_queen, &b.queen, nullptr, nullptr, StrCache("frog"), StrCache("frog2"), StrCache("frog3"));
    count.declare(t.ring_on_queen, &b.queen, nullptr, nullptr, StrCache("ring"));
}

} // namespace

void location26_used(const Run& run, Location26& b, TriggerCount& count)
{
    // Static, declared on each call; location26 calls this only on events that run triggers.
    static UsedTriggers t;
    declare(count, t, b);
    const Call& c = run.call;
    Quest& quest = c.quest;
    QuestTag& queen_task3 = *quest.global_tag(Quest::queen_task3);

    constexpr unsigned talk = k_not_pending | k_not_counted;
    const auto step = [&](auto& trigger, const Step& words, auto actions) {
        location26_step(trigger, c, words, actions);
    };
    const auto mission_step = [&](auto& trigger, const Step& words, int mission, auto lead_in, auto completion) {
        location26_mission(trigger, c, words, mission, lead_in, completion);
    };
    const auto is = [&quest](QuestTag& tag, int value) {
        return [&quest, &tag, value] { return quest.get_tag(tag) == value; };
    };
    // True only when both sewing and portrait are held or placed.
    const auto all_at_hand = [&] { return sewing_at_hand(quest, b) && portrait_at_hand(quest, b); };

    // Mission 2603: the chain turns shown, the closed bulkhead active and bulkhead_f 1, which lets
    // open_bulkhead in location26 run.
    mission_step(
        t.scissors_on_chain, Step(), B::k_chain_mission, [] {},
        [&] {
            quest.set_zone_state(b.bulkhead_chains, QuestZone::shown);
            quest.set_zone_state(b.bulkhead_closed, QuestZone::active);
            quest.set_tag(b.bulkhead_f, 1);
        });
    step(t.pendulumoff_on_queen, Step(talk), [&] { quest.say("loc26_use_pendulumoff_queen"); });
    // Any task2 other than 1: before the mirror is mended (0) or after the pendulum is given (2).
    step(t.pendulum_too_early, Step(talk, [&] { return quest.get_tag(b.task2) != 1; }),
         [&] { quest.say("loc26_use_pendulum_queen_early"); });
    // Ends task2 at 2 and sets the global task3 to 1, which the needle, cloth and sewing steps
    // below ask for; "find_goldneedle" is added only when no needle is held.
    step(t.pendulum_on_queen, Step(k_plain, is(b.task2, 1)), [&] {
        quest.take_thing("pendulum");
        quest.say("loc26_use_pendulum_queen");
        quest.remove_task("strange_thing");
        quest.set_tag(b.task2, 2);
        quest.set_tag(queen_task3, 1);
        if (!holds(quest, StrCache("goldneedle")))
            quest.add_task("find_goldneedle");
        quest.add_task("embroider_king");
        quest.set_zone_state(b.embroider_stand, QuestZone::active);
    });
    // No condition; glue_f at 1 is what both the mirror cursor and fragments_on_glue ask for.
    step(t.glue_on_frame, Step(), [&] {
        quest.take_thing("glue");
        quest.set_tag(b.glue_f, 1);
    });
    step(t.fragments_before_glue, Step(talk, is(b.glue_f, 0)),
         [&] { quest.say("loc26_fail_mirrordebris_mirror_place"); });
    // Mission 2600: the completion ends task1 at 2 and starts task2 at 1 with the "strange_thing"
    // task.
    mission_step(
        t.fragments_on_glue, Step(k_plain, is(b.glue_f, 1)), B::k_mirror_mission,
        [&] { quest.say("loc26_use_mirrordebris_mirror_place0"); },
        [&] {
            // The whole knapsack entry, however many fragments were held.
            quest.take_thing("mirrordebris");
            quest.set_zone_state(b.mirror_place, QuestZone::shown);
            quest.set_tag(b.task1, 2);
            quest.remove_task("mirror");
            quest.wait(1500);
            quest.say("loc26_use_mirrordebris_mirror_place");
            quest.set_tag(b.task2, 1);
            quest.add_task("strange_thing");
        });
    step(t.needle_on_queen, Step(talk, is(queen_task3, 1)), [&] { quest.say("loc26_use_goldneedle_queen"); });
    // Without the cloth, the needle on the stand gives the stand's click line and task.
    step(t.needle_on_bare_stand, Step(talk), [&] {
        quest.say("loc26_click_embroider_stand");
        quest.add_task("silk_cloth");
    });
    // With task3 at 1: silkcloth_f goes to 1, and the cloth zone turns active while the stand
    // turns shown.
    step(t.cloth_on_stand, Step(k_plain, is(queen_task3, 1)), [&] {
        quest.take_thing("silkcloth");
        quest.remove_task("silk_cloth");
        quest.set_tag(b.silkcloth_f, 1);
        quest.set_zone_state(b.embroider_stand, QuestZone::shown);
        quest.set_zone_state(b.embroider_stand_cloth, QuestZone::active);
    });
    // Setting sewing_f keeps sewing_at_hand true once the sewing has been taken; the portrait step
    // works the same way but without the task3 condition.
    step(t.place_sewing, Step(talk, is(queen_task3, 1)), [&] {
        quest.take_thing("sewing");
        quest.set_tag(b.sewing_f, 1);
    });
    step(t.place_portrait, Step(talk), [&] {
        quest.say("loc26_use_portrait");
        quest.take_thing("portrait");
        quest.set_tag(b.portrait_f, 1);
    });
    // Sewing is checked first, so with both missing only the sewing line and task are given; the
    // portrait line comes once the sewing is at hand.
    step(t.needle_with_something_missing, Step(talk, [&] { return !all_at_hand(); }), [&] {
        if (!sewing_at_hand(quest, b)) {
            quest.say("loc26_no_sewing");
            quest.add_task("sewing");
        } else {
            quest.say("loc26_no_portrait");
            quest.add_task("find_portrait");
        }
    });
    // Mission 2601: task3 ends at 2, task4 starts at 1 with the "ring" task, and way13to14 in the
    // area tags is set to 1.
    mission_step(
        t.needle_on_cloth, Step(k_plain, all_at_hand), B::k_embroidery_mission, [] {},
        [&] {
            quest.take_thing("goldneedle");
            // What was placed on the stand is no longer in the knapsack.
            if (holds(quest, StrCache("sewing")))
                quest.take_thing("sewing");
            if (holds(quest, StrCache("portrait")))
                quest.take_thing("portrait");
            quest.set_zone_state(b.embroider_stand_cloth, QuestZone::shown);
            quest.set_tag(b.silkcloth_f, 2);
            quest.set_tag(queen_task3, 2);
            quest.remove_task("embroider_king");
            quest.say("loc26_complete3");
            quest.set_tag(b.task4, 1);
            quest.set_tag(area_tags(run.prefix).way13to14, 1);
            quest.add_task("ring");
        });
    step(t.frog_on_queen, Step(talk), [&] { quest.say("loc26_use_frog_queen"); });
    // No condition: ends task4 at 2 and gives "bunchkeys", which open the left lock in location
    // 23; it also adds "free_mother", which the right grating cut there removes.
    step(t.ring_on_queen, Step(), [&] {
        quest.take_thing("ring");
        quest.remove_task("ring");
        quest.set_tag(b.task4, 2);
        quest.say("loc26_use_ring_queen");
        quest.play_sound("take_thing");
        give(quest, "bunchkeys", nullptr);
        quest.add_task("free_mother");
        quest.wait(1200);
        quest.say("loc26_use_ring_queen2");
    });
}

} // namespace secret_rooms
} // namespace vek
