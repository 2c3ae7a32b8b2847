#include "base/sharedobject.h"
#include "base/strcache.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

struct Node : vek::SharedObject {
    int value = 0;
};

void BM_SharedPtrCopy(benchmark::State& state)
{
    vek::SharedPtr<Node> p(new Node);
    for (auto _ : state) {
        vek::SharedPtr<Node> copy = p;
        benchmark::DoNotOptimize(copy.get());
    }
}
BENCHMARK(BM_SharedPtrCopy);

void BM_SharedPtrMakeAndDrop(benchmark::State& state)
{
    for (auto _ : state) {
        vek::SharedPtr<Node> p(new Node);
        benchmark::DoNotOptimize(p.get());
    }
}
BENCHMARK(BM_SharedPtrMakeAndDrop);

void BM_StrCacheIntern(benchmark::State& state)
{
    std::vector<std::string> names;
    for (int i = 0; i < 1000; ++i)
        names.push_back("node_name_" + std::to_string(i));
    std::size_t i = 0;
    for (auto _ : state) {
        vek::StrCache s(names[i++ % names.size()]);
        benchmark::DoNotOptimize(s.id());
    }
}
BENCHMARK(BM_StrCacheIntern);

} // namespace
