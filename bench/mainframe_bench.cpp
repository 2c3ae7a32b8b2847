#include "mainframe/mainframe.h"

#include "base/platform.h"

#include <benchmark/benchmark.h>

namespace {

// One scheduler step over N periodic tasks: the walk that picks the task
// due first, then its run. The clock stands still and the scheduler does
// not wait, so every step runs the task with the oldest start.
void BM_MainframeStep(benchmark::State& state)
{
    vek::api::ManualClock clock;
    vek::Mainframe::create();
    vek::Mainframe& mainframe = *vek::Mainframe::instance();
    mainframe.set_no_wait(true);
    long runs = 0;
    for (int i = 0; i < state.range(0); ++i)
        mainframe.add_task([&runs] { ++runs; }, 10 + i % 7, vek::TASK_PERIODIC);
    for (auto _ : state) {
        clock.advance(1);
        benchmark::DoNotOptimize(mainframe.step(true));
    }
    benchmark::DoNotOptimize(runs);
    vek::Mainframe::destroy();
}
BENCHMARK(BM_MainframeStep)->Arg(10)->Arg(100)->Arg(1000);

} // namespace
