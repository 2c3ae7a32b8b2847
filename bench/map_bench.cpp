// The map screen over a map of 30 rooms and the game-sized scripts in the
// scripts' form (the quest benchmarks' player: through all but every fifth
// step, every other room visited, 1,500 tags): a refresh (hints, every
// room's state and mark, the completion), the room under the pointer on a
// pointer move, the path of a click across the map, and a frame's tick with
// every room's mark. Each beside what it cannot do without: the refresh
// beside the quest's hints and completion alone, the pointer beside a plain
// scan of the same distances, the path beside a plain breadth-first search
// of the same links, the tick beside the map picture ticked alone. The
// budgets: a pointer move under 50 us, a tick under 0.5 ms, a refresh under
// 2 ms; each benchmark's "budget" counter is its time as a share of its
// budget.
#include "questbench.h"

#include "paired.h"

#include "../tests/Game/screens/mapmark.h"

#include "Game/screens/mapframe.h"

#include "UI/control.h"

#include "res/res.h"
#include "res/resrecord.h"

#include "mainframe/mainframe.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <deque>
#include <fstream>
#include <list>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace vek;

constexpr int k_busy = 11;
constexpr int k_busy_zones = 40;
constexpr int k_pending = 5;
// The scripts' 23 locations and 7 rooms more.
const std::vector<int> k_rooms = {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15,
                                  16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 90, 91, 92};

// Rooms on a grid of 6 columns 150 apart, each linked to the next and to
// the one below it.
Vector2<float> room_place(std::size_t index)
{
    return Vector2<float>(100.0f + float(index % 6) * 150.0f, 150.0f + float(index / 6) * 100.0f);
}

std::vector<std::pair<int, int>> links()
{
    std::vector<std::pair<int, int>> out;
    for (std::size_t i = 0; i + 1 < k_rooms.size(); ++i) {
        out.emplace_back(k_rooms[i], k_rooms[i + 1]);
        if (i + 6 < k_rooms.size())
            out.emplace_back(k_rooms[i], k_rooms[i + 6]);
    }
    return out;
}

SharedPtr<Sprite> map_picture()
{
    SharedPtr<Sprite> map(new Sprite);
    for (std::size_t i = 0; i < k_rooms.size(); ++i) {
        SharedPtr<Sprite> room(new Sprite);
        room->set_name(StrCache(("room" + std::to_string(k_rooms[i])).c_str()));
        room->set_position(room_place(i));
        room->add_inherit(IF_TRANSFORMATION);
        room->set_hidden(true);
        map->add_child(room);
    }
    return map;
}

// The Mainframe and the resource service first; the quest's fixture with
// its skin; the map's rooms and links, the panels and the frame's node.
struct MapServices {
    MapServices()
    {
        control_types_anchor();
        Mainframe::create();
        init_res_service(0);
    }
    ~MapServices()
    {
        Mainframe::instance()->unregister_all();
        Mainframe::destroy();
    }
};

class MapBench : private MapServices {
public:
    MapBench() : fixture(k_rooms)
    {
        Skin& skin = *Skin::instance();
        // The controls' bases, as the shipped skin has them.
        std::ifstream ui(VEK_UI_SKIN, std::ios::binary);
        std::ostringstream bases;
        bases << ui.rdbuf();
        skin.add_text(SkinPath(), bases.str());
        skin.add_text(SkinPath(), "effects { pickup_thing { appear \"\" } }");
        std::string text;
        int n = 0;
        for (const auto& [a, b] : links())
            text += "benchlink" + std::to_string(n++) + " <link> \"(" + std::to_string(a) + ", " + std::to_string(b) +
                    ")\"\n";
        skin.add_text(SkinPath("map"), text);
        const std::string label = "\"class vek::TextSprite\" { state_mask 0 state_value 0 position \"(0, 0)\"\n"
                                  "  pivot \"(0, 0)\" size \"(8, 8)\" rotation 0 scale \"(1, 1)\" depth 0\n"
                                  "  color \"(1, 1, 1)\" shape rectangle clickability none blend_type 0 tex_adress 0\n"
                                  "  inherit 1 font \"\" text \"\" valign center halign center brilliance 0\n"
                                  "  font_scale \"(1, 1)\" }";
        skin.add_text(SkinPath("panels"), "main : control { sx 300 sy 100 menu : button { } caption : control { }\n"
                                          "  gems \"\" gold " + label + " }\n"
                                          "quest : control { sx 1024 sy 112 knapsack : control { thing_caption " +
                                              label + " }\n  hint : button { } notepad : control { } }");
        std::string cursors;
        for (const char* id : {"default", "move", "mission_move"})
            cursors += std::string(id) + " <cursor> { hardware \"\" software \"\" }\n";
        skin.add_text(SkinPath(), "bench { map_frame : frame { sx 1024 sy 768 edge_max_zoom 3 stable_max_zoom 2\n"
                                  "  stable_min_zoom 1 edge_min_zoom 0.5 stabilization_time 500\n"
                                  "  blocker : dialog { sx 1024 sy 768 }\n"
                                  "  map \"benchmap/map.spr\" mark \"benchmap/mark.spr\"\n" +
                                      cursors + "} }");
        for (const auto& [name, sprite] :
             {std::pair<const char*, SharedPtr<Sprite>>{"benchmap/map.spr", map_picture()},
              {"benchmap/mark.spr", testing::map_mark_prototype()}})
            Res::instance()->insert(ResDesc(type_of<Sprite>(), ResID(name, 0)), ResRecord::from_resource(sprite));
        // The game data again, with the links.
        GameData::create();
        fixture.game_scripts(k_busy, k_busy_zones, k_pending);
        fixture.m_profile.m_room = 1;
        frame.reset(new MapFrame(Control::independent_initer(SkinPath("bench.map_frame")).self()));
        fixture.quest().on_quest_start(frame->map().get());
        frame->refresh();
    }
    ~MapBench()
    {
        frame.reset();
        clear_skin_prototypes();
    }

    bench::QuestBench fixture;
    std::unique_ptr<MapFrame> frame;
};

// The time of one call as a share of the budget, from the project side's
// rate that `paired` reports.
void budget(benchmark::State& state, double budget_us)
{
    const auto found = state.counters.find("project/s");
    if (found != state.counters.end() && found->second.value > 0)
        state.counters["budget"] = 1e6 / found->second.value / budget_us;
}

void MapRefresh(benchmark::State& state)
{
    MapBench bench;
    Quest& quest = bench.fixture.quest();
    std::multimap<int, std::string> hints;
    int percent = 0;
    bench::paired(
        state, 1.0, [&] { bench.frame->refresh(); },
        [&] {
            quest.collect_hints(hints);
            percent = quest.completion_percent();
            benchmark::DoNotOptimize(percent);
        });
    state.counters["marks"] = double(bench.frame->marks().size());
    budget(state, 2000.0);
}
BENCHMARK(MapRefresh)->UseRealTime();

void MapRoomAt(benchmark::State& state)
{
    MapBench bench;
    // Between rooms: every room is looked at and none is near.
    const Vector2<int> between(175, 200);
    std::vector<Vector2<float>> places;
    for (std::size_t i = 0; i < k_rooms.size(); ++i)
        places.push_back(room_place(i));
    int found = 0;
    bench::paired(
        state, 1.0,
        [&] {
            found = bench.frame->room_at(between);
            benchmark::DoNotOptimize(found);
        },
        [&] {
            found = -1;
            for (std::size_t i = 0; i < places.size(); ++i) {
                const Vector2<float> d = places[i] - Vector2<float>(175.0f, 200.0f);
                if (d.x * d.x + d.y * d.y < 3600.0f) {
                    found = k_rooms[i];
                    break;
                }
            }
            benchmark::DoNotOptimize(found);
        });
    budget(state, 50.0);
}
BENCHMARK(MapRoomAt)->UseRealTime();

void MapFindPath(benchmark::State& state)
{
    MapBench bench;
    Quest& quest = bench.fixture.quest();
    // Every room visited, so that the search may cross the whole map.
    for (int room : k_rooms)
        bench.fixture.m_profile.m_visited[room] = 1;
    std::map<int, std::set<int>> adjacent;
    for (const auto& [a, b] : links()) {
        adjacent[a].insert(b);
        adjacent[b].insert(a);
    }
    std::list<int> path;
    bench::paired(
        state, 1.0, [&] { quest.find_path(k_rooms.front(), k_rooms.back(), path); },
        [&] {
            std::map<int, int> from{{k_rooms.front(), k_rooms.front()}};
            std::deque<int> queue{k_rooms.front()};
            while (!queue.empty() && !from.count(k_rooms.back())) {
                const int room = queue.front();
                queue.pop_front();
                for (int next : adjacent[room])
                    if (from.emplace(next, room).second)
                        queue.push_back(next);
            }
            benchmark::DoNotOptimize(from);
        });
    state.counters["steps"] = double(path.size());
}
BENCHMARK(MapFindPath)->UseRealTime();

void MapTick(benchmark::State& state)
{
    MapBench bench;
    // Every room's mark.
    for (int room : k_rooms)
        bench.frame->room_mark(room);
    SpriteTick tick;
    tick.parameter = -1;
    tick.value = 0;
    bench::paired(
        state, 1.0, [&] { bench.frame->tick(); }, [&] { bench.frame->map()->tick(tick); });
    state.counters["marks"] = double(bench.frame->marks().size());
    budget(state, 500.0);
}
BENCHMARK(MapTick)->UseRealTime();

} // namespace
