// The block "lorn_castle_global": the gold set announced wherever the
// player is.
#include "Game/scripts/castle/castle.h"

#include <optional>

namespace vek {
namespace castle {

using namespace script;

namespace {

struct Global {
    explicit Global(const std::string& root) : prefix(root + ".lorn_castle_global") {}

    std::string prefix;
    // Every gift that leaves the set complete, also after the first.
    std::optional<ThingGiveTrigger> goldset;
};

} // namespace

void lorn_castle_global(const Run& run)
{
    static Global g(run.prefix);
    TriggerCount count(run.names, g.prefix);
    ThingGiveTrigger& goldset = count.declare(g.goldset, StrCache("goldset"), 0);
    const Call& c = run.call;
    if (!c.runs_triggers())
        return;
    Quest& quest = c.quest;
    run_step(goldset, c, run.location, -1, Order::once_first, Step(k_not_pending | k_not_counted), [&] {
        quest.say(StrCache("common_goldset_given"));
        quest.add_task(StrCache("goldset"));
    });
}

} // namespace castle
} // namespace vek
