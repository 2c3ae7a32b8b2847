// The quest's busiest event: the pointed-zone query (event 19), sent on
// every pointer move, through seven scripts of six blocks each, in a
// location as busy as the game's largest (40 zones, half of them active, a
// scene of 40 sprites), for a player with 1,500 tags. Beside it the floor:
// the same number of profile lookups with keys built beforehand. Reports the
// heap allocations of one event (it should make none).
#include "questbench.h"

#include "../tests/engine/skin/alloccount.h"

#include "paired.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

using namespace vek;

constexpr int k_blocks = 6;
constexpr int k_busy = 2;
constexpr int k_zones = 40;

void QuestPointedZone(benchmark::State& state)
{
    bench::QuestBench fixture({k_busy});
    fixture.fixture_scripts(k_blocks, k_busy, k_zones, k_zones / 2, 8);
    std::vector<std::string> names;
    for (int i = 0; i < k_zones; ++i)
        names.push_back("zone" + std::to_string(i));
    fixture.build(k_busy, bench::QuestBench::grid_scene(names));
    Quest& quest = fixture.quest();
    // Over an active zone of the last row: every sprite before it is tried.
    quest.on_mouse_move({1.0f * 100 + 10, 1.0f * 80 + 10});
    if (!quest.context().pointed_zone)
        state.SkipWithError("no zone under the pointer");

    const std::vector<std::string> keys = fixture.busy_keys(k_busy);
    Profile& profile = fixture.m_profile;
    int sum = 0;
    auto event = [&] { quest.update_pointed_zone(); };
    auto floor = [&] {
        for (const std::string& key : keys)
            sum += profile.get_tag(key, 0);
        benchmark::DoNotOptimize(sum);
    };

    {
        const int counted = 100;
        testing::AllocationCounter allocations;
        for (int i = 0; i < counted; ++i)
            event();
        state.counters["allocs/event"] = double(allocations.count()) / counted;
    }
    state.counters["lookups"] = double(keys.size());
    bench::paired(state, 1.0, event, floor);
}
BENCHMARK(QuestPointedZone)->UseRealTime();

} // namespace
