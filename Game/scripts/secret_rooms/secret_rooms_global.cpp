// The block "secret_rooms_global": the curse told on the map, and the
// answers to the scroll, the medallion and two combinations anywhere. None
// of them gives a hint or counts towards completion.
#include "Game/scripts/secret_rooms/secret_rooms.h"

#include <optional>

namespace vek {
namespace secret_rooms {

using namespace script;

namespace {

// Compared with the current location to pick which line scroll0 says.
constexpr int k_hiding_place_location = 21;
// Compared with the current location to pick which line scroll2 says.
constexpr int k_forest_location = 3;

// One block's triggers, kept for the whole session. Its prefix is the area's prefix plus
// ".secret_rooms_global".
struct Global {
    explicit Global(const std::string& root) : prefix(root + ".secret_rooms_global") {}

    std::string prefix;
    std::optional<MapEnterTrigger> curse;
    std::optional<CombineTrigger> needle_cloth;
    std::optional<CombineTrigger> debris_glue;
    // One answer for each stage of the search for the hiding place.
    std::optional<ThingClickTrigger> scroll0;
    std::optional<ThingClickTrigger> scroll1;
    std::optional<ThingClickTrigger> scroll2;
    std::optional<ThingClickTrigger> scroll3;
    std::optional<ThingClickTrigger> medallion;
};

} // namespace

void secret_rooms_global(const Run& run)
{
    // Static: built with the first call's prefix and reused after that.
    static Global g(run.prefix);
    // The declarations run on every call, even when triggers do not run below, so they always
    // happen in the same order.
    TriggerCount count(run.names, g.prefix);
    count.declare(g.curse);
    count.declare(g.needle_cloth, StrCache("goldneedle"), StrCache("silkcloth"));
    count.declare(g.debris_glue, StrCache("mirrordebris"), StrCache("glue"));
    // All four scroll triggers are bound to the same thing. The hiding value decides which one
    // answers: with hiding at 2, only scroll2's condition holds.
    for (auto* scroll : {&g.scroll0, &g.scroll1, &g.scroll2, &g.scroll3})
        count.declare(*scroll, StrCache("scroll"));
    count.declare(g.medallion, StrCache("medallion"));
    const Call& c = run.call;
    if (!c.runs_triggers())
        return;
    Quest& quest = c.quest;
    const int at = run.location;
    // Every step in this block is neither pending nor counted, so none of them hints or counts
    // towards completion.
    constexpr unsigned quiet = k_not_pending | k_not_counted;
    const auto step = [&](auto& trigger, Step words, auto actions) {
        run_step(*trigger, c, at, -1, Order::once_first, words, actions);
    };
    // Builds a step whose condition is the global hiding tag equal to value.
    const auto hiding_is = [&](int value) { return Step(quiet, global_is(quest, Quest::hiding, value)); };

    QuestTag& king_curse = area_tags(run.prefix).king_curse;
    // Acts only while king_curse is 1 and sets it back to 0, so a later map entry says nothing
    // until the curse tag is set to 1 again.
    step(g.curse, Step(quiet, [&] { return quest.get_tag(king_curse) == 1; }), [&] {
        quest.say("map7");
        quest.add_task("king_curse");
        quest.set_tag(king_curse, 0);
    });
    step(g.needle_cloth, Step(quiet), [&] { quest.say("common_goldneedle_silkcloth"); });
    step(g.debris_glue, Step(quiet), [&] { quest.say("common_mirrordebris_glue"); });
    // Inside the hiding place's location the line changes, and the hiding_place task is added
    // either way.
    step(g.scroll0, hiding_is(0), [&] {
        quest.say(quest.is_current_location(k_hiding_place_location) ? "common_click_scroll2"
                                                                     : "common_click_scroll1");
        quest.add_task("hiding_place");
    });
    step(g.scroll1, hiding_is(1), [&] { quest.say("common_click_scroll3"); });
    step(g.scroll2, hiding_is(2), [&] {
        quest.say(quest.is_current_location(k_forest_location) ? "common_click_scroll5" : "common_click_scroll4");
    });
    step(g.scroll3, hiding_is(3), [&] { quest.say("common_click_scroll6"); });
    step(g.medallion, Step(quiet), [&] { quest.say("common_click_medallion"); });
}

} // namespace secret_rooms
} // namespace vek
