#include "base/sharedobject.h"
#include "base/strcache.h"

#include "paired.h"

#include <benchmark/benchmark.h>

#include <string>
#include <unordered_set>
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

const int name_count = 5000;

std::vector<std::string> names_with(const std::string& prefix)
{
    std::vector<std::string> names;
    names.reserve(name_count);
    for (int i = 0; i < name_count; ++i)
        names.push_back(prefix + std::to_string(i));
    return names;
}

// The project's side of both name benchmarks.
void intern_all(const std::vector<std::string>& names)
{
    for (const std::string& name : names) {
        vek::StrCache s(name);
        benchmark::DoNotOptimize(s.id());
    }
}

// Names interned before: building a StrCache from the text, against finding
// the text in a hash set of strings.
void BM_StrCacheLookupAgainstHashSet(benchmark::State& state)
{
    const std::vector<std::string> names = names_with("node_name_");
    const std::unordered_set<std::string> set(names.begin(), names.end());
    for (const std::string& name : names)
        vek::StrCache interned(name);
    std::size_t found = 0;
    bench::paired(
        state, name_count,
        [&] { intern_all(names); },
        [&] {
            for (const std::string& name : names)
                found += set.find(name) != set.end();
        });
    benchmark::DoNotOptimize(found);
}
BENCHMARK(BM_StrCacheLookupAgainstHashSet);

// Names never seen before: interning them, against inserting them into a hash
// set of strings that grows the same way. A fixed number of rounds, since
// interned names are kept for good.
void BM_StrCacheInternNewAgainstHashSet(benchmark::State& state)
{
    static int run = 0;
    const std::string prefix = "fresh" + std::to_string(run++) + "_";
    std::unordered_set<std::string> set;
    std::vector<std::string> names;
    int round = 0;
    bench::paired(
        state, name_count,
        [&] { names = names_with(prefix + std::to_string(round++) + "_"); },
        [&] { intern_all(names); },
        [&] {
            for (const std::string& name : names)
                set.insert(name);
        });
}
BENCHMARK(BM_StrCacheInternNewAgainstHashSet)->Iterations(20);

} // namespace
