// The quest's events through area scripts, for a player with 1,500 tags.
// QuestPointedZone: the pointed-zone query (event 19), sent on every pointer
// move, through seven fixture scripts of six blocks each, in a location as
// busy as the game's largest (40 zones, half of them active, a scene of 40
// sprites). The others run the game-sized scripts in the scripts' form
// (29 blocks, about 300 zones and 750 triggers, the player through all but
// every fifth step): a click (event 6) on the busiest block, the completion
// count (17) and the hints of every visited location (16). Beside each the
// floor: as many profile lookups as the event makes, with keys built
// beforehand. Each reports the heap allocations of one event. The
// QuestPointedZone<place> cases run the pointed-zone query through one
// area's own script, its global block with it, against the lookups of the
// zones' states: one case per area (the castle's twice, the secret rooms'
// in the queen's chamber).
#include "questbench.h"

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

// The same query through one area's own script alone, in one of its
// locations, every zone of the list active, over the last one: every zone
// before it is tried, the area's global block runs too. `been` are done
// tags set first, so that building the scene says nothing. The floor reads
// each zone's state once.
void area_pointed_zone(benchmark::State& state, int slot, AreaScript script, int location,
                       const std::vector<std::string>& zones, const std::vector<std::string>& been = {})
{
    bench::QuestBench fixture({location});
    Quest& quest = fixture.quest();
    for (AreaScript& other : quest.scripts())
        other = nullptr;
    quest.scripts()[static_cast<std::size_t>(slot)] = script;
    quest.reset();
    quest.on_quest_start(nullptr);
    std::vector<std::string> keys;
    for (const std::string& zone : zones) {
        keys.push_back("quest." + std::to_string(location) + "." + zone + ".state");
        fixture.m_profile.set_tag(keys.back(), 2);
    }
    for (const std::string& tag : been)
        fixture.m_profile.set_tag(tag, 1);
    fixture.build(location, bench::QuestBench::grid_scene(zones));
    const int last = static_cast<int>(zones.size()) - 1;
    quest.on_mouse_move({float(last % 8) * 100 + 10, float(last / 8) * 80 + 10});
    if (!quest.context().pointed_zone || quest.context().pointed_zone->name() != zones.back())
        state.SkipWithError("the last zone is not under the pointer");

    against_floor(state, fixture.m_profile, keys, [&] { quest.update_pointed_zone(); });
}

// The scripts' places in the quest.
enum Slot { k_outside, k_caves, k_castle, k_secret_rooms, k_hut, k_store, k_home };

// Over the snow heap.
void QuestPointedZoneOutside1(benchmark::State& state)
{
    area_pointed_zone(state, k_outside, outside_script, 1,
                      {"zoom1_zone", "troll", "stick1", "stick2", "pass10", "snowheap"});
}
BENCHMARK(QuestPointedZoneOutside1)->UseRealTime();

// Over the morok.
void QuestPointedZoneCaves10(benchmark::State& state)
{
    area_pointed_zone(state, k_caves, caves_script, 10,
                      {"broken_ladder", "ledder_remains", "pass11", "pass19", "mushroom1", "mushroom2", "mushroom3",
                       "mushroom4", "mushroom5", "morok_zone"});
}
BENCHMARK(QuestPointedZoneCaves10)->UseRealTime();

// Over the illusion.
void QuestPointedZoneCastle20(benchmark::State& state)
{
    area_pointed_zone(state, k_castle, castle_script, 20,
                      {"doors_open", "door", "portrait", "portrait_q", "goldset1", "goldset2", "goldset3",
                       "goldset4", "goldset5", "coins", "liana", "blackface", "illusion"});
}
BENCHMARK(QuestPointedZoneCastle20)->UseRealTime();

// Over the second hiding place, whose cursor follows the held thing.
void QuestPointedZoneCastle21(benchmark::State& state)
{
    area_pointed_zone(state, k_castle, castle_script, 21,
                      {"zoom1_zone", "pass22", "door_close", "key_place", "plate", "blackface", "sticks", "chest",
                       "hiding_place", "hiding_place2"});
}
BENCHMARK(QuestPointedZoneCastle21)->UseRealTime();

// The queen's chamber, location 26, with its 21 zones, over its last
// fragment, whose cursor hook answers; its entries have been.
void QuestPointedZoneChamber(benchmark::State& state)
{
    std::vector<std::string> names = {"star", "queen", "mirror_place", "embroider_stand", "embroider_stand_cloth",
                                      "bed", "bulkhead_chains", "bulkhead_closed", "bulkhead_open"};
    for (int k = 1; k <= 12; ++k)
        names.push_back("fragment" + std::to_string(k));
    area_pointed_zone(state, k_secret_rooms, secret_rooms_script, 26, names, {"quest.26.tag13", "quest.26.tag14"});
}
BENCHMARK(QuestPointedZoneChamber)->UseRealTime();

// Over the shaman's staff.
void QuestPointedZoneHut(benchmark::State& state)
{
    area_pointed_zone(state, k_hut, shaman_script, Quest::shaman_location_id,
                      {"shaman", "spicery", "map", "tambourine", "cauldron", "medallion", "mask1", "mask2", "mask3",
                       "mask4", "mask5", "mask6", "mask7", "mask8", "staff"});
}
BENCHMARK(QuestPointedZoneHut)->UseRealTime();

// Over the merchant.
void QuestPointedZoneStore(benchmark::State& state)
{
    area_pointed_zone(state, k_store, store_script, Quest::store_location_id, {"weldingapparatus", "merchant"});
}
BENCHMARK(QuestPointedZoneStore)->UseRealTime();

// Over the milk bottle.
void QuestPointedZoneHome(benchmark::State& state)
{
    area_pointed_zone(state, k_home, home_script, Quest::home_location_id,
                      {"zoom1_zone", "zoom2_zone", "zoom3_zone", "table", "goldset1", "door1_zone", "door2_zone",
                       "door3_zone", "bedsidetable", "father_zone", "grandfather", "mother", "radiooff", "big_radio",
                       "spicery1", "spicery2", "spicery3", "spicery4", "milkbottle"});
}
BENCHMARK(QuestPointedZoneHome)->UseRealTime();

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

} // namespace
