#include "skin/skinpath.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

void BM_SkinPathParse(benchmark::State& state)
{
    const char* text = "dialogs.menu.panel.button.caption";
    vek::SkinPath warm(text);
    for (auto _ : state) {
        vek::SkinPath path(text);
        benchmark::DoNotOptimize(path.size());
    }
}
BENCHMARK(BM_SkinPathParse);

void BM_SkinPathResolve(benchmark::State& state)
{
    const vek::SkinPath base("dialogs.menu.panel.button");
    const vek::SkinPath relative("...frame.caption");
    for (auto _ : state) {
        vek::SkinPath path = base.resolved(relative);
        benchmark::DoNotOptimize(path.size());
    }
}
BENCHMARK(BM_SkinPathResolve);

// What a key reader does: push the key, use the path, pop it again.
void BM_SkinPathPushPop(benchmark::State& state)
{
    vek::SkinPath path("dialogs.menu.panel.button");
    const vek::StrCache key("caption");
    for (auto _ : state) {
        path.insert(path.size(), key);
        benchmark::DoNotOptimize(path.end());
        path.pop_back();
    }
}
BENCHMARK(BM_SkinPathPushPop);

void BM_SkinPathCopy(benchmark::State& state)
{
    const vek::SkinPath base("dialogs.menu.panel.button.caption");
    for (auto _ : state) {
        vek::SkinPath copy(base);
        benchmark::DoNotOptimize(copy.size());
    }
}
BENCHMARK(BM_SkinPathCopy);

} // namespace
