// The block "secret_rooms_global": the curse told on the map, and the
// answers to the scroll, the medallion and two combinations anywhere. None
// of them gives a hint or counts towards completion.
#include "Game/scripts/secret_rooms/secret_rooms.h"

namespace vek {
namespace secret_rooms {

using namespace script;

namespace {

constexpr int k_hiding_place_location = 21;
constexpr int k_forest_location = 3;

struct Global {
    explicit Global(const std::string& root) : prefix(root + ".secret_rooms_global") {}

    std::string prefix;
    TriggerNames names;
    MapEnterTrigger curse{names.add(prefix, 0)};
    CombineTrigger needle_cloth{names.add(prefix, 1), StrCache("goldneedle"), StrCache("silkcloth")};
    CombineTrigger debris_glue{names.add(prefix, 2), StrCache("mirrordebris"), StrCache("glue")};
    // One answer for each stage of the search for the hiding place.
    ThingClickTrigger scroll0{names.add(prefix, 3), StrCache("scroll")};
    ThingClickTrigger scroll1{names.add(prefix, 4), StrCache("scroll")};
    ThingClickTrigger scroll2{names.add(prefix, 5), StrCache("scroll")};
    ThingClickTrigger scroll3{names.add(prefix, 6), StrCache("scroll")};
    ThingClickTrigger medallion{names.add(prefix, 7), StrCache("medallion")};
};

} // namespace

void secret_rooms_global(const Run& run)
{
    static Global g(run.prefix);
    const Call& c = run.call;
    if (!c.runs_triggers())
        return;
    Quest& quest = c.quest;
    const int at = run.location;
    constexpr unsigned quiet = k_not_pending | k_not_counted;
    const auto step = [&](auto& trigger, Step words, auto actions) {
        run_step(trigger, c, at, -1, Order::once_first, words, actions);
    };
    const auto hiding_is = [&](int value) { return Step(quiet, global_is(quest, Quest::hiding, value)); };

    QuestTag& king_curse = area_tags(run.prefix).king_curse;
    step(g.curse, Step(quiet, [&] { return quest.get_tag(king_curse) == 1; }), [&] {
        quest.say("map7");
        quest.add_task("king_curse");
        quest.set_tag(king_curse, 0);
    });
    step(g.needle_cloth, Step(quiet), [&] { quest.say("common_goldneedle_silkcloth"); });
    step(g.debris_glue, Step(quiet), [&] { quest.say("common_mirrordebris_glue"); });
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
