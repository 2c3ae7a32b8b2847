// The block "outside_global": the talks that greet the player on the map
// as the outside opens up, and the answer to a click on the map thing.
#include "Game/scripts/outside/outside.h"

#include <array>
#include <optional>

namespace vek {
namespace outside {

namespace {

struct OutsideGlobal {
    explicit OutsideGlobal(const std::string& script) : prefix(script + ".outside_global") {}

    std::string prefix;
    std::array<std::optional<MapEnterTrigger>, 6> map_talks;
    std::optional<ThingClickTrigger> map_click;
};

} // namespace

void outside_global(const Run& run)
{
    static OutsideGlobal b(run.prefix);
    const Call& c = run.call;
    if (!c.runs_triggers())
        return;
    Quest& quest = c.quest;
    const GlobalTags& globals = global_tags(run.prefix);
    const StrCache map("map");

    TriggerCount count(run.names, b.prefix);
    // Each talk once a game, on the first map entry that finds its
    // condition true.
    const auto map_talk = [&](std::size_t n, bool condition, auto actions) {
        MapEnterTrigger& trigger = count.declare(b.map_talks[n]);
        run_step(trigger, c, run.location, -1, Order::once_first, Step(k_once, [condition] { return condition; }),
                 actions);
    };
    const auto after_pause = [&](const char* talk) {
        return [&quest, talk] {
            quest.wait(500);
            quest.say(StrCache(talk));
        };
    };
    map_talk(0, true, [&] {
        after_pause("loc8_enter")();
        quest.add_task(StrCache("goto_castle"));
    });
    map_talk(1, has_thing(quest, map), after_pause("map2"));
    map_talk(2, quest.get_tag(globals.way8to_shaman) == 1, after_pause("map3"));
    map_talk(3, visited(4), [&] {
        quest.take_thing(map);
        quest.say(StrCache("map4"));
    });
    map_talk(4, quest.global_value(Quest::way8to_store) == 1, after_pause("map5"));
    map_talk(5, quest.get_tag(globals.way2to5) == 1, after_pause("map6"));

    ThingClickTrigger& map_click = count.declare(b.map_click, map);
    run_step(map_click, c, run.location, -1, Order::once_first, Step(k_quiet),
             [&] { quest.say(StrCache("common_click_map")); });
}

} // namespace outside
} // namespace vek
