// The home's global block: it runs wherever the player is.
#include "Game/scripts/home/home.h"

#include <optional>

namespace vek {
namespace home {

using namespace script;

namespace {

struct Global {
    explicit Global(const std::string& root) : prefix(root + ".home_global") {}

    std::string prefix;
    // Whenever a sewing piece completes the kit, the task is done.
    std::optional<ThingGiveTrigger> t0;
};

} // namespace

void global_block(const AreaCall& run)
{
    static Global g(run.prefix);
    TriggerCount count(run.names, g.prefix);
    count.declare(g.t0, StrCache("sewing"), 0);
    const Call& c = run.call;
    // Never hinted, never counted, never answers a usable query.
    run_step(*g.t0, c, run.location, k_main_view, Order::once_first, {k_not_pending | k_not_counted},
             [&] { c.quest.remove_task("sewing"); });
}

} // namespace home
} // namespace vek
