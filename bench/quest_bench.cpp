// The quest's events through area scripts, for a player with 1,500 tags.
// QuestPointedZone: the pointed-zone query (event 19), sent on every pointer
// move, through seven fixture scripts of six blocks each, in a location as
// busy as the game's largest (40 zones, half of them active, a scene of 40
// sprites). The others run the game-sized scripts in the scripts' form
// (29 blocks, about 300 zones and 750 triggers, the player through all but
// every fifth step): a click (event 6) on the busiest block, the completion
// count (17) and the hints of every visited location (16). Beside each the
// floor: as many profile lookups as the event makes, with keys built
// beforehand. Each reports the heap allocations of one event. Three run the
// pointed-zone query (event 19) through an area's own script, against the
// lookups of the zones' states: the secret rooms' in the queen's chamber and
// the castle's in its locations 20 and 21.
#include "questbench.h"

#include "Game/scripts/scripts.h"

#include "../tests/engine/skin/alloccount.h"

#include "paired.h"

#include "Game/scripts/scripts.h"

#include <benchmark/benchmark.h>

#include <functional>

#include <map>
#include <string>
#include <vector>

namespace {

using namespace vek;

constexpr int k_blocks = 6;
constexpr int k_busy = 2;
constexpr int k_zones = 40;

// One event against its floor, with the allocations of one event.
template <class Event>
void against_floor(benchmark::State& state, Profile& profile, const std::vector<std::string>& keys, Event event)
{
    int sum = 0;
    auto floor = [&] {
        for (const std::string& key : keys)
            sum += profile.get_tag(key, 0);
        benchmark::DoNotOptimize(sum);
    };
    event();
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

    against_floor(state, fixture.m_profile, fixture.busy_keys(k_busy), [&] { quest.update_pointed_zone(); });
}
BENCHMARK(QuestPointedZone)->UseRealTime();

// The same query through the castle's own script in one of its locations,
// every zone of the main view active, over the last zone processed.
void castle_pointed_zone(benchmark::State& state, int location, const std::vector<std::string>& zones)
{
    bench::QuestBench fixture({location});
    Quest& quest = fixture.quest();
    quest.scripts()[2] = castle_script;
    quest.reset();
    quest.on_quest_start(nullptr);
    std::vector<std::string> keys;
    for (const std::string& zone : zones) {
        keys.push_back("quest." + std::to_string(location) + "." + zone + ".state");
        fixture.m_profile.set_tag(keys.back(), 2);
    }
    fixture.build(location, bench::QuestBench::grid_scene(zones));
    const int last = static_cast<int>(zones.size()) - 1;
    quest.on_mouse_move({float(last % 8) * 100 + 10, float(last / 8) * 80 + 10});
    if (!quest.context().pointed_zone || quest.context().pointed_zone->name() != zones.back())
        state.SkipWithError("the last zone is not under the pointer");

    against_floor(state, fixture.m_profile, keys, [&] { quest.update_pointed_zone(); });
}

// Over the illusion.
void QuestPointedZoneCastle20(benchmark::State& state)
{
    castle_pointed_zone(state, 20,
                        {"doors_open", "door", "portrait", "portrait_q", "goldset1", "goldset2", "goldset3",
                         "goldset4", "goldset5", "coins", "liana", "blackface", "illusion"});
}
BENCHMARK(QuestPointedZoneCastle20)->UseRealTime();

// Over the second hiding place, whose cursor follows the held thing.
void QuestPointedZoneCastle21(benchmark::State& state)
{
    castle_pointed_zone(state, 21,
                        {"zoom1_zone", "pass22", "door_close", "key_place", "plate", "blackface", "sticks", "chest",
                         "hiding_place", "hiding_place2"});
}
BENCHMARK(QuestPointedZoneCastle21)->UseRealTime();

constexpr int k_game_busy = 11;
constexpr int k_game_zones = 40;
// One step in five is still to do.
constexpr int k_pending = 5;

// The done tags and view tags one event reads: per block the filter lets
// through, its view tag and the triggers of its views on screen (the
// close-up is closed), then the global blocks' triggers; `reads` per
// trigger.
std::vector<std::string> lookups(testing::GameScripts& scripts, const std::function<bool(int)>& reaches,
                                 bool closeup, int reads)
{
    std::vector<std::string> keys;
    auto add = [&](const QuestTrigger& trigger) {
        for (int i = 0; i < reads; ++i)
            keys.push_back(trigger.name);
    };
    for (testing::GameScripts::Area& area : scripts.areas) {
        for (testing::GameScripts::Block& b : area.blocks) {
            if (!reaches(b.location))
                continue;
            keys.push_back(b.zoom1_active.name());
            const std::size_t zones = closeup ? b.clicks.size() : b.main.size();
            for (std::size_t i = 0; i < zones; ++i) {
                add(*b.clicks[i]);
                add(*b.uses[i]);
            }
            add(*b.greet);
            add(*b.look);
            add(*b.combine);
            add(*b.farewell);
        }
        if (testing::GameScripts::Global* g = area.global ? &*area.global : nullptr) {
            const QuestTrigger* triggers[] = {&*g->start, &*g->map,   &*g->won,   &*g->lost,
                                              &*g->given, &*g->prize, &*g->alarm, &*g->story};
            for (const QuestTrigger* t : triggers)
                add(*t);
        }
    }
    return keys;
}

struct GameSized {
    bench::QuestBench fixture{{k_game_busy}};
    testing::GameScripts& scripts = fixture.game_scripts(k_game_busy, k_game_zones, k_pending);
};

void QuestGameClick(benchmark::State& state)
{
    GameSized game;
    testing::GameScripts::Block& busy = *game.scripts.block(k_game_busy);
    std::vector<std::string> names;
    for (const QuestZone& zone : busy.main)
        names.push_back(zone.name());
    for (const QuestZone& zone : busy.closeup)
        names.push_back(zone.name());
    game.fixture.build(k_game_busy, bench::QuestBench::grid_scene(names));
    Quest& quest = game.fixture.quest();
    // The first zone: its click is a remark, said every time.
    quest.on_mouse_move({10.0f, 10.0f});
    if (quest.context().pointed_zone != &busy.main[0])
        state.SkipWithError("the first zone is not under the pointer");
    const std::vector<std::string> keys =
        lookups(game.scripts, [](int location) { return location == k_game_busy; }, false, 1);
    against_floor(state, game.fixture.m_profile, keys, [&] { quest.on_click(); });
}
BENCHMARK(QuestGameClick)->UseRealTime();

void QuestGameCompletion(benchmark::State& state)
{
    GameSized game;
    Quest& quest = game.fixture.quest();
    // Each counted trigger reads its done tag twice: on matching and when counted.
    const std::vector<std::string> keys = lookups(game.scripts, [](int) { return true; }, true, 2);
    int percent = 0;
    against_floor(state, game.fixture.m_profile, keys, [&] {
        percent = quest.completion_percent();
        benchmark::DoNotOptimize(percent);
    });
    state.counters["percent"] = percent;
}
BENCHMARK(QuestGameCompletion)->UseRealTime();

void QuestGameHints(benchmark::State& state)
{
    GameSized game;
    Quest& quest = game.fixture.quest();
    Profile& profile = game.fixture.m_profile;
    const std::vector<std::string> keys = lookups(
        game.scripts,
        [&profile](int location) {
            const auto flag = profile.m_visited.find(location);
            return flag != profile.m_visited.end() && flag->second != 0;
        },
        false, 1);
    std::multimap<int, std::string> hints;
    against_floor(state, profile, keys, [&] { quest.collect_all_hints(hints); });
    // The answer's entries are allocations of their own.
    state.counters["hints"] = double(hints.size());
}
BENCHMARK(QuestGameHints)->UseRealTime();

// The pointed-zone query through the secret rooms' script in location 26,
// the queen's chamber, with its 21 zones active, over its last fragment:
// every zone before it is tried, and the fragment's cursor hook answers.
// The floor reads each zone's state once.
void QuestPointedZoneChamber(benchmark::State& state)
{
    constexpr int k_chamber = 26;
    constexpr int k_secret_rooms_slot = 3;
    bench::QuestBench fixture({k_chamber});
    Quest& quest = fixture.quest();
    for (AreaScript& script : quest.scripts())
        script = nullptr;
    quest.scripts()[k_secret_rooms_slot] = secret_rooms_script;
    quest.reset();
    quest.on_quest_start(nullptr);
    std::vector<std::string> names = {"star", "queen", "mirror_place", "embroider_stand", "embroider_stand_cloth",
                                      "bed", "bulkhead_chains", "bulkhead_closed", "bulkhead_open"};
    for (int k = 1; k <= 12; ++k)
        names.push_back("fragment" + std::to_string(k));
    std::vector<std::string> keys;
    for (const std::string& name : names) {
        keys.push_back("quest.26." + name + ".state");
        fixture.m_profile.set_tag(keys.back(), 2);
    }
    // The entries have been, so that building the scene says nothing.
    fixture.m_profile.set_tag("quest.26.tag13", 1);
    fixture.m_profile.set_tag("quest.26.tag14", 1);
    fixture.build(k_chamber, bench::QuestBench::grid_scene(names));
    const int last = static_cast<int>(names.size()) - 1;
    quest.on_mouse_move({float(last % 8) * 100 + 10, float(last / 8) * 80 + 10});
    if (!quest.context().pointed_zone || quest.context().pointed_zone->name() != names.back())
        state.SkipWithError("the last fragment is not under the pointer");

    against_floor(state, fixture.m_profile, keys, [&] { quest.update_pointed_zone(); });
}
BENCHMARK(QuestPointedZoneChamber)->UseRealTime();

} // namespace
