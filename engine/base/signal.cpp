/*
 * Holds the process's one deferred scheduler; schedule_deferred forwards each call to it, or drops
 * the call when none is set.
 */
#include "base/signal.h"

namespace vek::detail {

namespace {

DeferredScheduler g_deferred_scheduler = nullptr;

} // namespace

void set_deferred_scheduler(DeferredScheduler scheduler)
{
    g_deferred_scheduler = scheduler;
}

void schedule_deferred(const boost::function<void()>& call, const void* owner)
{
    if (g_deferred_scheduler)
        g_deferred_scheduler(call, owner);
}

} // namespace vek::detail
