// Side-by-side measurement: the project's code and a well-known reference
// doing the same work, timed in turn inside one benchmark so that both meet
// the same machine state. Reports each side's items per second and their
// ratio, project throughput over reference throughput.
#pragma once

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <cstring>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace bench {

#if defined(__GLIBC__)
// Memory freed stays with the process, large blocks come from the heap, and
// the heap is touched once up front: otherwise whether a side pays the
// system's page faults for fresh memory (costly on a virtual machine)
// depends on which benchmarks ran before it.
inline const bool steady_heap = [] {
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 1024 * 1024 * 1024);
    // In pieces below the threshold, so that they come from the heap and stay.
    const std::size_t piece = 16 * 1024 * 1024;
    void* pieces[16] = {};
    for (void*& block : pieces) {
        block = std::malloc(piece);
        if (block)
            std::memset(block, 1, piece);
        benchmark::DoNotOptimize(block);
    }
    for (void* block : pieces)
        std::free(block);
    return true;
}();
#endif

template <class F>
double seconds_of(F& f)
{
    const auto start = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// `items`: the work one call of either side does. `prepare` runs untimed
// before each pair (fresh input for work that cannot be repeated).
template <class Prepare, class Project, class Reference>
void paired(benchmark::State& state, double items, Prepare prepare, Project project, Reference reference)
{
    double project_seconds = 0;
    double reference_seconds = 0;
    bool project_first = true;
    for (auto _ : state) {
        prepare();
        // Alternating the order keeps either side from always finding the
        // caches warmed by the other.
        if (project_first) {
            project_seconds += seconds_of(project);
            reference_seconds += seconds_of(reference);
        } else {
            reference_seconds += seconds_of(reference);
            project_seconds += seconds_of(project);
        }
        project_first = !project_first;
    }
    const double done = items * static_cast<double>(state.iterations());
    state.counters["project/s"] = done / project_seconds;
    state.counters["reference/s"] = done / reference_seconds;
    state.counters["ratio"] = reference_seconds / project_seconds;
}

template <class Project, class Reference>
void paired(benchmark::State& state, double items, Project project, Reference reference)
{
    paired(state, items, [] {}, project, reference);
}

} // namespace bench
