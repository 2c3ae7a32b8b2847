// Location 10, the catacombs: mushrooms, the morok driven off with the
// staff in mission 1000, which opens the way to location 11, and the broken
// ladder that the rope grapnel climbs to location 19.
#include "Game/scripts/caves/caves.h"

#include <optional>
#include <string>

namespace vek {
namespace caves {

namespace {

using namespace script;

// Used for the location filter and as the location of each step; k_main, -1, is the view that
// every step below runs with.
constexpr int k_location = 10;
constexpr int k_main = -1;
constexpr int k_forward = 11;
constexpr int k_upward = 19;
constexpr int k_morok_mission = 1000;

// Location 10's state, made once as a function-local static; each tag and zone gets the prefix
// "<script>.10" along with its own name. Copying is deleted, so the zones whose addresses go to
// count.declare stay this one object.
struct Location10 {
    explicit Location10(const std::string& script) : prefix(script + "." + std::to_string(k_location)) {}
    Location10(const Location10&) = delete;
    Location10& operator=(const Location10&) = delete;

    std::string prefix;

    // 0 until the staff mission is won, then 1; bound on each call to the scene state "morok".
    QuestTag morok{prefix, "morok", 0};
    // Set to 1 when the rope grapnel goes onto the ladder; its scene state is "cat_rope", not the
    // tag's own name.
    QuestTag rope_thrown{prefix, "rope_thrown", 0};

    QuestZone broken_ladder{prefix, "broken_ladder", QuestZone::active, "{#zones.ladder_remains}"};
    // Shares the broken ladder's caption, and turns shown after the ladder's story or once the
    // grapnel is thrown.
    QuestZone ledder_remains{prefix, "ledder_remains", QuestZone::active, "{#zones.ladder_remains}"};
    QuestZone pass11{prefix, "pass11", QuestZone::shown, "{#zones.passage_forward}"};
    QuestZone pass19{prefix, "pass19", QuestZone::shown, "{#zones.passage_upward}"};
    QuestZone mushroom1{prefix, "mushroom1", QuestZone::active, "{#zones.mushrom}"};
    QuestZone mushroom2{prefix, "mushroom2", QuestZone::active, "{#zones.mushrom}"};
    QuestZone mushroom3{prefix, "mushroom3", QuestZone::active, "{#zones.mushrom}"};
    // Has no caption and no mushroom() step, so it is never picked by hand; the morok's win hides
    // it and sends the mushrooms from it.
    QuestZone mushroom4{prefix, "mushroom4", QuestZone::shown, ""};
    QuestZone mushroom5{prefix, "mushroom5", QuestZone::active, "{#zones.mushrom}"};
    QuestZone morok_zone{prefix, "morok_zone", QuestZone::active, "{#zones.morok}"};

    std::optional<ClickTrigger> t0;
    std::optional<ClickTrigger> t1;
    std::optional<ClickTrigger> t2;
    std::optional<ClickTrigger> t3;
    std::optional<ClickTrigger> t4;
    std::optional<ClickTrigger> t5;
    std::optional<EnterTrigger> t6;
    std::optional<ClickTrigger> t7;
    std::optional<ClickTrigger> t8;
    std::optional<ClickTrigger> t9;
    std::optional<UseTrigger> t10;
    std::optional<UseTrigger> t11;
    std::optional<UseTrigger> t12;
    std::optional<UseTrigger> t13;
};

// The ladder's task, told once whichever way the player meets it first.
void need_grapnel(Quest& quest)
{
    // The task is added on every call, but the global grapnel tag is raised only from 0: a value
    // already above 0, say 2, is kept as it is.
    quest.add_task(StrCache("grapnel"));
    QuestTag& grapnel = *quest.global_tag(Quest::grapnel);
    if (quest.get_tag(grapnel) == 0)
        quest.set_tag(grapnel, 1);
}

} // namespace

bool location10(const Run& run)
{
    const Call& c = run.call;
    Quest& quest = c.quest;
    const int event = c.event;
    // This is not an event for location 10: true lets the script go on to the next block.
    if (!quest.location_filter(event, c.record, k_location))
        return true;
    // Built on the first call that passes the filter; later calls do not read their prefix again.
    static Location10 b(run.prefix);
    TriggerCount count(run.names, b.prefix);
    count.declare(b.t0, &b.pass11);
    count.declare(b.t1, &b.pass19);
    count.declare(b.t2, &b.mushroom1);
    count.declare(b.t3, &b.mushroom2);
    count.declare(b.t4, &b.mushroom3);
    count.declare(b.t5, &b.mushroom5);
    count.declare(b.t6);
    count.declare(b.t7, &b.morok_zone);
    count.declare(b.t8, &b.broken_ladder, &b.ledder_remains);
    count.declare(b.t9, &b.broken_ladder);
    count.declare(b.t10, &b.broken_ladder, nullptr, nullptr, StrCache("rope"));
    count.declare(b.t11, &b.broken_ladder, nullptr, nullptr, StrCache("grapnel"));
    count.declare(b.t12, &b.broken_ladder, nullptr, nullptr, StrCache("ropegrapnel"));
    count.declare(b.t13, &b.morok_zone, nullptr, nullptr, StrCache("staff"));
    GlobalTags& globals = global_tags(run.prefix);

    // Each tag is processed for the event and then bound to its scene state, so the scene follows
    // the tag's value.
    b.morok.process(event);
    quest.bind_scene_state(event, c.record, b.morok, StrCache("morok"));
    b.rope_thrown.process(event);
    quest.bind_scene_state(event, c.record, b.rope_thrown, StrCache("cat_rope"));

    b.broken_ladder.process(event, c.record, c.context);
    b.ledder_remains.process(event, c.record, c.context);

    passage(c, b.pass11, k_forward, *b.t0, k_location, k_main);
    // Never glints: the way opens with the morok's mission.
    if (event == k_quest_start)
        b.pass11.set_hintable(false);
    passage(c, b.pass19, k_upward, *b.t1, k_location, k_main);

    mushroom(c, k_location, b.mushroom1, *b.t2);
    mushroom(c, k_location, b.mushroom2, *b.t3);
    mushroom(c, k_location, b.mushroom3, *b.t4);
    b.mushroom4.process(event, c.record, c.context);
    mushroom(c, k_location, b.mushroom5, *b.t5);

    zone_step(b.morok_zone, c, k_not_hintable);
    set_cursor(c, b.morok_zone, c.context.held_thing == StrCache("staff"), k_mission_cursor);

    if (!c.runs_triggers())
        return true;

    run_step(*b.t6, c, k_location, k_main, Order::once_first, {}, [&] {
        quest.remove_task(StrCache("catacombs"));
        quest.set_tag(*quest.global_tag(Quest::way8to_store), 1);
    });
    run_step(*b.t7, c, k_location, k_main, Order::once_first, {k_not_pending | k_not_counted},
             [&] { quest.say(StrCache("loc10_click_morok")); });
    // The ladder's story is all that click does in the caves.
    const bool story = run_step(*b.t8, c, k_location, k_main, Order::once_first,
                                {k_once | k_not_pending | k_not_counted}, [&] {
                                    quest.say(StrCache("loc10_leadder_story"));
                                    quest.set_zone_state(b.ledder_remains, QuestZone::shown);
                                    need_grapnel(quest);
                                });
    // The story ran: false ends the run here, so the same click does not also reach t9's answer.
    if (story)
        return false;
    run_step(*b.t9, c, k_location, k_main, Order::once_first, {k_not_pending | k_not_counted},
             [&] { quest.say(StrCache("loc10_broken_ladder")); });
    run_step(*b.t10, c, k_location, k_main, Order::once_first, {k_not_pending | k_not_counted}, [&] {
        quest.say(StrCache("loc10_use_rope_leadder"));
        need_grapnel(quest);
    });
    run_step(*b.t11, c, k_location, k_main, Order::once_first, {k_not_pending | k_not_counted},
             [&] { quest.say(StrCache("loc10_use_grapnel_leadder")); });
    // Rope grapnel on the ladder: both ladder zones go to shown, pass19 becomes active, and
    // way10to19 and castle_back_f are set besides rope_thrown.
    run_step(*b.t12, c, k_location, k_main, Order::once_first, {}, [&] {
        quest.take_thing(StrCache("ropegrapnel"));
        quest.play_sound_and_wait(StrCache("thrust_wood"), 1000);
        quest.remove_task(StrCache("grapnel"));
        quest.set_zone_state(b.ledder_remains, QuestZone::shown);
        quest.set_zone_state(b.broken_ladder, QuestZone::shown);
        quest.set_zone_state(b.pass19, QuestZone::active);
        quest.set_tag(b.rope_thrown, 1);
        quest.set_tag(globals.way10to19, 1);
        quest.set_tag(globals.castle_back_f, 1);
    });
    // The staff mission does nothing at its start. Its win takes the staff, sets way10to11 and
    // morok to 1, and makes pass11 active only at its end, after the mushrooms are given.
    run_mission_step(*b.t13, c, k_location, k_main, Order::once_first, {}, k_morok_mission, [] {}, [&] {
        quest.take_thing(StrCache("staff"));
        quest.set_tag(globals.way10to11, 1);
        quest.set_tag(b.morok, 1);
        quest.set_zone_state(b.morok_zone, QuestZone::shown);
        quest.wait(1000);
        quest.play_sound(StrCache("take_thing"));
        // mushroom4 is hidden before the give. from_scene passes it as the source only while
        // location 10 is on screen; elsewhere the mushrooms come with no zone.
        quest.set_zone_state(b.mushroom4, QuestZone::hidden);
        give(quest, StrCache("mushrooms"), from_scene(quest, k_location, b.mushroom4));
        quest.set_zone_state(b.pass11, QuestZone::active);
    });
    return true;
}

} // namespace caves
} // namespace vek
