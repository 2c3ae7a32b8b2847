// The block "lorn_castle_global": the gold set announced wherever the
// player is.
#include "Game/scripts/castle/castle.h"

namespace vek {
namespace castle {

using namespace script;

namespace {

struct Global {
    explicit Global(const std::string& root) : prefix(root + ".lorn_castle_global") {}

    std::string prefix;
    TriggerNames names;
    // Every gift that leaves the set complete, also after the first.
    ThingGiveTrigger goldset{names.add(prefix, 0), StrCache("goldset"), 0};
};

} // namespace

void lorn_castle_global(const Run& run)
{
    static Global g(run.prefix);
    const Call& c = run.call;
    if (!c.runs_triggers())
        return;
    Quest& quest = c.quest;
    run_step(g.goldset, c, run.location, -1, Order::once_first, Step(k_not_pending | k_not_counted), [&] {
        quest.say(StrCache("common_goldset_given"));
        quest.add_task(StrCache("goldset"));
    });
}

} // namespace castle
} // namespace vek
