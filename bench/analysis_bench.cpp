// The field's move analysis on resting boards of 8 x 8, 11 x 9 and 17 x 11
// cells with 5 to 8 kinds, beside the plain scan it replaces: every trial
// swap scanning the whole grid for runs, then the sort. Reports the heap
// allocations of one analysis (it should make none). Then a bot game: the
// hint's move played whenever the board rests, on 40 ms ticks, until the
// mission ends, with its moves a second and allocations per move, beside
// as many ticks of a board left alone.
#include "../tests/Game/field/boardrows.h"
#include "../tests/Game/field/botgame.h"
#include "../tests/Game/field/fieldnodes.h"
#include "../tests/engine/skin/alloccount.h"

#include "paired.h"

#include "Game/data/gamedata.h"
#include "Game/field/field.h"
#include "Game/pieces/cell.h"
#include "Game/pieces/piecetypes.h"
#include "Game/pieces/token.h"
#include "Game/pieces/tokengrid.h"
#include "Game/profile/profile.h"

#include "mainframe/mainframe.h"
#include "sprite/spriterandom.h"
#include "sprite/spritetypes.h"

#include "skin/skin.h"

#include "base/platform.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace vek;

std::string test_file(const std::string& name)
{
    std::ifstream file(VEK_TEST_DATA "/game/" + name, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// The game data and the field's nodes of the tests.
class FieldBench {
public:
    FieldBench()
    {
        sprite_types_anchor();
        piece_types_anchor();
        m_skin.add_text(SkinPath(), test_file("gamedata.sdt"));
        m_skin.add_text(SkinPath(), test_file("pieces.sdt"));
        testing::add_field_nodes(m_skin, VEK_TEST_DATA "/game/");
        testing::add_breakable_kinds(m_skin);
        GameData::create();
    }
    ~FieldBench() { GameData::destroy(); }

private:
    Skin m_skin;
};

// A resting board: breakable tokens of `kinds` kinds, no run of three.
void random_board(Field& field, int w, int h, int kinds, unsigned seed)
{
    std::mt19937 random(seed);
    field.make_board(Vector2<int>(w, h));
    std::vector<int> grid(static_cast<std::size_t>(w * h));
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            int& k = grid[static_cast<std::size_t>(y * w + x)];
            do
                k = 1 + static_cast<int>(random() % static_cast<unsigned>(kinds));
            while ((x >= 2 && grid[static_cast<std::size_t>(y * w + x - 1)] == k &&
                    grid[static_cast<std::size_t>(y * w + x - 2)] == k) ||
                   (y >= 2 && grid[static_cast<std::size_t>((y - 1) * w + x)] == k &&
                    grid[static_cast<std::size_t>((y - 2) * w + x)] == k));
            const Vector2<int> p(x, y);
            field.create_cell(p);
            auto* token = new testing::BreakableToken;
            token->read_skin(SkinPath("items.red"));
            token->set_kind(k);
            token->set_cell(p);
            field.add_object(token);
        }
    }
}

// The analysis as a plain scan: every trial swap looks at the whole grid.
void plain_scan(const Field& field, TokenGrid& grid, std::vector<Field::Move>& moves)
{
    const Vector2<int>& size = field.size();
    grid.resize(size.x, size.y);
    for (int y = 0; y < size.y; ++y)
        for (int x = 0; x < size.x; ++x)
            grid.set_token(Vector2<int>(x, y), field.cell_at(Vector2<int>(x, y))->token());
    if (grid.find_matches(TokenGrid::MatchCallback()))
        return;
    moves.clear();
    grid.find_moves(
        [&moves](const TokenGrid::Move& m, int score) { moves.push_back(Field::Move{m.x1, m.y1, m.x2, m.y2, score}); },
        true);
    std::sort(moves.begin(), moves.end(), [](const Field::Move& a, const Field::Move& b) { return a.score > b.score; });
}

void FieldAnalyse(benchmark::State& state)
{
    FieldBench bench;
    const int w = static_cast<int>(state.range(0));
    const int h = static_cast<int>(state.range(1));
    const int kinds = static_cast<int>(state.range(2));
    Field field;
    random_board(field, w, h, kinds, 53u + static_cast<unsigned>(w * 100 + kinds));
    field.analyse();
    if (field.moves().empty())
        state.SkipWithError("a board without moves");
    TokenGrid grid;
    std::vector<Field::Move> plain;
    plain_scan(field, grid, plain);
    if (plain.size() != field.moves().size())
        state.SkipWithError("the two scans differ");

    auto analyse = [&] { field.analyse(); };
    auto reference = [&] { plain_scan(field, grid, plain); };
    {
        const int counted = 100;
        testing::AllocationCounter allocations;
        for (int i = 0; i < counted; ++i)
            analyse();
        state.counters["allocs/analysis"] = double(allocations.count()) / counted;
    }
    state.counters["moves"] = double(field.moves().size());
    bench::paired(state, 1.0, analyse, reference);
}
BENCHMARK(FieldAnalyse)
    ->Args({8, 8, 5})
    ->Args({8, 8, 8})
    ->Args({11, 9, 5})
    ->Args({11, 9, 6})
    ->Args({11, 9, 8})
    ->Args({17, 11, 5})
    ->Args({17, 11, 8})
    ->UseRealTime();

// A mission on an 11 x 9 board of six kinds, every cell under a plate,
// played by the hint's move until it ends, beside the same number of ticks
// of the same mission left alone. The scheduler's clock is manual, so the
// figures are the work of the ticks alone; the draws are the same in every
// game, so every game is the same game.
class BotMission {
public:
    BotMission()
    {
        // A mission starts for the current player.
        m_player.activate();
        set_sprite_random_source([this] { return (*m_draws)++ * 7919 % 32768; });
    }
    ~BotMission() { set_sprite_random_source(nullptr); }

    // A new game, not yet started: its draws start again.
    std::unique_ptr<Field> fresh(int& draws)
    {
        draws = 0;
        m_draws = &draws;
        std::unique_ptr<Field> field(new Field);
        field->set_map_id(2);
        testing::build_board(*field, std::vector<std::string>(9, std::string(11, '.')),
                             std::vector<std::string>(9, std::string(11, 'p')));
        field->kinds() = testing::breakable_weights(6);
        field->set_kind_count(6);
        field->start();
        return field;
    }

    // The game played to its end; its draws are taken from `draws`.
    testing::BotGame play(Field& field, int& draws)
    {
        m_draws = &draws;
        testing::BotGame bot;
        bot.play(field, m_clock, 1000000);
        return bot;
    }

    // `ticks` ticks of the field without a move.
    void idle(Field& field, int& draws, int ticks)
    {
        m_draws = &draws;
        for (int i = 0; i < ticks; ++i)
            testing::BotGame::tick(field, m_clock);
    }

private:
    Profile m_player;
    api::ManualClock m_clock{1000};
    int* m_draws = nullptr;
};

void BotGame(benchmark::State& state)
{
    FieldBench bench;
    Mainframe::create();
    {
        BotMission mission;
        int game_draws = 0;
        int idle_draws = 0;
        // One game up front: its length, its end and its allocations.
        std::unique_ptr<Field> game = mission.fresh(game_draws);
        testing::BotGame first;
        double allocations = 0;
        {
            testing::AllocationCounter counter;
            first = mission.play(*game, game_draws);
            allocations = double(counter.count());
        }
        if (first.moves == 0)
            state.SkipWithError("no move was made");
        state.counters["moves/game"] = first.moves;
        state.counters["ticks/move"] = double(first.ticks) / first.moves;
        state.counters["allocs/move"] = allocations / first.moves;
        state.counters["won"] = static_cast<int>(game->state()) == Field::k_state_win ? 1 : 0;

        std::unique_ptr<Field> idle;
        bench::paired(
            state, first.moves,
            [&] {
                game = mission.fresh(game_draws);
                idle = mission.fresh(idle_draws);
            },
            [&] { mission.play(*game, game_draws); }, [&] { mission.idle(*idle, idle_draws, first.ticks); });
        game.reset();
        idle.reset();
    }
    Mainframe::destroy();
}
BENCHMARK(BotGame)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
