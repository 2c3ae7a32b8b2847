// The block "caves_global": the map's greeting once the way home is open,
// and the rope tied to the grapnel wherever the player is.
#include "Game/scripts/caves/caves.h"

#include <optional>

namespace vek {
namespace caves {

namespace {

using namespace script;

struct CavesGlobal {
    explicit CavesGlobal(const std::string& script) : prefix(script + ".caves_global") {}
    CavesGlobal(const CavesGlobal&) = delete;
    CavesGlobal& operator=(const CavesGlobal&) = delete;

    std::string prefix;
    std::optional<MapEnterTrigger> t0;
    std::optional<CombineTrigger> t1;
};

} // namespace

void caves_global(const Run& run)
{
    static CavesGlobal b(run.prefix);
    TriggerCount count(run.names, b.prefix);
    count.declare(b.t0);
    count.declare(b.t1, StrCache("rope"), StrCache("grapnel"));
    const Call& c = run.call;
    if (!c.runs_triggers())
        return;
    Quest& quest = c.quest;
    const GlobalTags& globals = global_tags(run.prefix);

    // Said once, on the first map entry that finds the way home open; the
    // entries before leave it pending.
    const Step once_home(k_once, [&] { return quest.get_tag(globals.way8to_home) == 1; });
    run_step(*b.t0, c, run.location, -1, Order::once_first, once_home, [&] { quest.say(StrCache("map1")); });

    // On every combination, also after the first.
    run_step(*b.t1, c, run.location, -1, Order::once_first, {}, [&] {
        quest.take_thing(StrCache("rope"));
        quest.take_thing(StrCache("grapnel"));
        quest.play_sound(StrCache("tie_rope"));
        quest.say(StrCache("common_ropegrapnel"));
        give(quest, StrCache("ropegrapnel"), nullptr);
        quest.update_map();
    });
}

} // namespace caves
} // namespace vek
