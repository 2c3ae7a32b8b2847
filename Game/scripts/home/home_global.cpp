// The home's global block: it runs wherever the player is.
#include "Game/scripts/home/home.h"

namespace vek {
namespace home {

using namespace script;

namespace {

struct Global {
    explicit Global(const std::string& root) : prefix(root + ".home_global") {}

    std::string prefix;
    TriggerNames names;
    // Whenever a sewing piece completes the kit, the task is done.
    ThingGiveTrigger t0{names.add(prefix, 0), StrCache("sewing"), 0};
};

} // namespace

void global_block(const std::string& root, int global_location, const Call& c)
{
    static Global g(root);
    // Never hinted, never counted, never answers a usable query.
    run_step(g.t0, c, global_location, k_main_view, Order::once_first, {k_not_pending | k_not_counted},
             [&] { c.quest.remove_task("sewing"); });
}

} // namespace home
} // namespace vek
