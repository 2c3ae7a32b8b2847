#include "Game/pieces/tokengrid.h"

#include "../field/boardrows.h"

#include "Game/field/field.h"
#include "Game/pieces/cargo.h"
#include "Game/pieces/cell.h"
#include "Game/pieces/token.h"

#include "../../engine/skin/alloccount.h"
#include "tokenfixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace vek {
namespace {

// Matches whatever it is compared with; what it is compared with still
// decides for itself.
class WildToken : public Token {
public:
    bool matches(Token*) const override { return true; }
    bool matches_by_key() const override { return false; }
};

// Tokens laid out by a picture: a digit is a token of that kind, 'W' a wild
// token, '.' no token. The tokens stand detached, so matching is by kind.
class PictureGrid {
public:
    explicit PictureGrid(const std::vector<std::string>& rows)
    {
        const int height = static_cast<int>(rows.size());
        const int width = height ? static_cast<int>(rows[0].size()) : 0;
        grid.resize(width, height);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const char c = rows[y][x];
                if (c == '.')
                    continue;
                Token* token = c == 'W' ? new WildToken : new Token;
                if (c != 'W')
                    token->set_kind(c - '0');
                token->set_cell({x, y});
                tokens.emplace_back(token);
                grid.set_token({x, y}, token);
            }
        }
    }

    std::vector<SharedPtr<Token>> tokens;
    TokenGrid grid;
};

struct Listing {
    Vector2<int> cell;
    int group_size;
};

// The listings of one find_matches, cut into groups by the size each reports.
std::vector<std::vector<Vector2<int>>> groups_of(TokenGrid& grid, bool* found = nullptr)
{
    std::vector<Listing> listings;
    const bool result = grid.find_matches(
        [&](Token* token, int size) { listings.push_back({token->cell(), size}); });
    if (found)
        *found = result;
    std::vector<std::vector<Vector2<int>>> groups;
    for (std::size_t i = 0; i < listings.size();) {
        const int size = listings[i].group_size;
        std::vector<Vector2<int>> group;
        for (int k = 0; k < size && i < listings.size(); ++k, ++i) {
            EXPECT_EQ(listings[i].group_size, size) << "listing " << i;
            group.push_back(listings[i].cell);
        }
        groups.push_back(std::move(group));
    }
    return groups;
}

using Cells = std::vector<Vector2<int>>;

struct ShapeCase {
    const char* name;
    std::vector<std::string> picture;
    std::vector<Cells> groups;
};

class TokenGridShapes : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(TokenGridShapes, ListsEachGroupInOrder)
{
    const ShapeCase& c = GetParam();
    PictureGrid board(c.picture);
    bool found = false;
    const auto groups = groups_of(board.grid, &found);
    EXPECT_EQ(found, !c.groups.empty());
    // Asked whether any group stands, without listings.
    EXPECT_EQ(board.grid.find_matches(TokenGrid::MatchCallback()), found);
    ASSERT_EQ(groups.size(), c.groups.size());
    for (std::size_t g = 0; g < groups.size(); ++g) {
        ASSERT_EQ(groups[g].size(), c.groups[g].size()) << "group " << g;
        for (std::size_t i = 0; i < groups[g].size(); ++i) {
            EXPECT_EQ(groups[g][i].x, c.groups[g][i].x) << "group " << g << " listing " << i;
            EXPECT_EQ(groups[g][i].y, c.groups[g][i].y) << "group " << g << " listing " << i;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, TokenGridShapes,
    ::testing::Values(
        ShapeCase{"RunOfFive", {"11111"}, {{{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}}}},
        ShapeCase{"VerticalRunOfThree", {"2.", "21", "2."}, {{{0, 0}, {0, 1}, {0, 2}}}},
        ShapeCase{"RunsOfTwoMatchNothing", {"11.", "..1", "..1"}, {}},
        ShapeCase{"HoleBreaksARun", {"11.11"}, {}},
        ShapeCase{"OtherKindBreaksARun", {"11211"}, {}},
        // The corner is listed once: the vertical run is not longer.
        ShapeCase{"LGivesFive", {"111", "1..", "1.."}, {{{0, 0}, {1, 0}, {2, 0}, {0, 1}, {0, 2}}}},
        // The vertical run is found second and is longer: the middle twice.
        ShapeCase{"THangingDownGivesSeven",
                  {"111", ".1.", ".1.", ".1."},
                  {{{0, 0}, {1, 0}, {2, 0}, {1, 0}, {1, 1}, {1, 2}, {1, 3}}}},
        // The vertical run is found first: the foot is not listed again.
        ShapeCase{"TStandingUpGivesSix",
                  {".1.", ".1.", ".1.", "111"},
                  {{{1, 0}, {1, 1}, {1, 2}, {1, 3}, {0, 3}, {2, 3}}}},
        ShapeCase{"TwoSeparateRuns",
                  {"222..", ".....", ".1111"},
                  {{{0, 0}, {1, 0}, {2, 0}}, {{1, 2}, {2, 2}, {3, 2}, {4, 2}}}},
        // Every token of a run is compared with the seed, not its neighbour:
        // the wild seed takes a 1 and a 2 that do not match each other.
        ShapeCase{"ComparedWithTheSeed", {"W12"}, {{{0, 0}, {1, 0}, {2, 0}}}}),
    [](const ::testing::TestParamInfo<ShapeCase>& info) { return std::string(info.param.name); });

TEST(TokenGrid, EmptyCallbackStopsAtTheFirstGroup)
{
    PictureGrid board({"111", "...", "222"});
    EXPECT_TRUE(board.grid.find_matches(TokenGrid::MatchCallback()));
    // The second group was never measured.
    EXPECT_EQ(board.grid.at({0, 2}).run_h, 0);

    PictureGrid none({"112", "221"});
    EXPECT_FALSE(none.grid.find_matches(TokenGrid::MatchCallback()));
}

TEST(TokenGrid, ScansAgainFromFreshMarks)
{
    PictureGrid board({"111"});
    EXPECT_EQ(groups_of(board.grid).size(), 1u);
    EXPECT_EQ(groups_of(board.grid).size(), 1u);
}

// A map may be read with no columns or no rows: there is no cell to look at.
TEST(TokenGrid, EmptyGridFindsNothing)
{
    for (const Vector2<int>& size : {Vector2<int>(0, 0), Vector2<int>(0, 3), Vector2<int>(3, 0)}) {
        SCOPED_TRACE(std::to_string(size.x) + "x" + std::to_string(size.y));
        TokenGrid grid;
        grid.resize(size.x, size.y);
        EXPECT_FALSE(grid.find_matches(TokenGrid::MatchCallback()));
        EXPECT_FALSE(grid.find_moves(TokenGrid::MoveCallback(), false));
        EXPECT_FALSE(grid.find_moves_worth(TokenGrid::MoveCallback(), TokenGrid::Worth()));
    }
}

// --- Swaps, on a field: a token swaps only while it is active there.

using testing::BreakableToken;

// Matches as any token, except that its own run stops while its cell is
// chained; others' runs still take it. The match finder must ask it.
class ChainShyToken : public BreakableToken {
public:
    bool matches(Token* other) const override { return !is_chained() && Token::matches(other); }
    bool matches_by_key() const override { return false; }
};

class TokenGridOnField : public testing::TokenTest {
protected:
    // The kind of a picture's character: '1' to '9', or 'a' to 'i' for a
    // chain-shy token of kind 1 to 9.
    static int kind_of(char c) { return c >= 'a' ? c - 'a' + 1 : c - '0'; }

    // The picture's tokens on a board of its size, and the grid filled from
    // the cells; '.' is a cell without a token.
    void place(const std::vector<std::string>& rows)
    {
        const Vector2<int> size(static_cast<int>(rows[0].size()), static_cast<int>(rows.size()));
        make_board(size.x, size.y);
        grid.resize(size.x, size.y);
        for (int y = 0; y < size.y; ++y) {
            for (int x = 0; x < size.x; ++x) {
                const char c = rows[y][x];
                if (c == '.')
                    continue;
                Token* token = c >= 'a' ? static_cast<Token*>(add_token<ChainShyToken>({x, y}, kind_of(c)))
                                        : add_token<BreakableToken>({x, y}, kind_of(c));
                grid.set_token({x, y}, token);
            }
        }
    }

    std::vector<std::vector<int>> moves(bool with_score)
    {
        std::vector<std::vector<int>> found;
        grid.find_moves(
            [&](const TokenGrid::Move& m, int score) {
                found.push_back({m.x1, m.y1, m.x2, m.y2, score});
            },
            with_score);
        return found;
    }

    std::vector<Token*> tokens() const
    {
        std::vector<Token*> all;
        for (int y = 0; y < grid.height(); ++y)
            for (int x = 0; x < grid.width(); ++x)
                all.push_back(grid.token({x, y}));
        return all;
    }

    TokenGrid grid;
};

TEST_F(TokenGridOnField, MovesInRowOrderHorizontalFirst)
{
    struct Case {
        const char* name;
        std::vector<std::string> picture;
        std::vector<std::vector<int>> moves;
    };
    const Case cases[] = {
        // (0, 0) makes a column to the right and a row downward.
        {"BothAtOneCell", {"211", "134", "156"}, {{0, 0, 1, 0, 0}, {0, 0, 0, 1, 0}}},
        {"TwoRows", {"1211", "3145"}, {{0, 0, 1, 0, 0}, {1, 0, 1, 1, 0}}},
        {"NoMove", {"1212", "3434"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        place(c.picture);
        EXPECT_EQ(moves(false), c.moves);
        EXPECT_EQ(grid.find_moves(TokenGrid::MoveCallback(), false), !c.moves.empty());
    }
}

TEST_F(TokenGridOnField, RefusedSwapsYieldNoMove)
{
    place({"1121"});
    ASSERT_EQ(moves(false), (std::vector<std::vector<int>>{{2, 0, 3, 0, 0}}));
    // Chained tokens match but cannot swap.
    m_field.for_each_cell([&](const Vector2<int>& p) { m_field.cell_at(p)->set_ice(1); });
    EXPECT_TRUE(moves(false).empty());
    EXPECT_FALSE(grid.find_moves(TokenGrid::MoveCallback(), false));
}

TEST_F(TokenGridOnField, SwapBeyondTheGridIsRefusedAndChangesNothing)
{
    place({"112", "221"});
    const std::vector<Token*> before = tokens();
    int score = 0;
    EXPECT_FALSE(grid.try_swap({2, 0, 3, 0}, &score));
    EXPECT_FALSE(grid.try_swap({0, 1, 0, 2}, &score));
    EXPECT_EQ(score, 0);
    EXPECT_EQ(tokens(), before);
    // A swap that matches puts the grid back too.
    EXPECT_TRUE(grid.try_swap({2, 0, 2, 1}, nullptr));
    EXPECT_EQ(tokens(), before);
}

// Each of the two exchanged tokens is scored on the cell it stands on in the
// trial; the others on their own. A plate there is worth 2000 here.
TEST_F(TokenGridOnField, TrialScoresTheExchangedCells)
{
    struct Case {
        Vector2<int> plate;
        int score;
    };
    // Swapping (0, 0) and (1, 0) of "1211" makes the run 1..3 of the first
    // row: the 1 from (0, 0) now stands on (1, 0).
    const Case cases[] = {{{1, 0}, 2000}, {{0, 0}, 0}, {{2, 0}, 2000}, {{3, 0}, 2000}, {{0, 1}, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.plate.x << "," << c.plate.y);
        place({"1211", "3434"});
        m_field.cell_at(c.plate)->set_plate(1);
        int score = 0;
        EXPECT_TRUE(grid.try_swap({0, 0, 1, 0}, &score));
        EXPECT_EQ(score, c.score);
    }
}

TEST_F(TokenGridOnField, ScansDoNotAllocate)
{
    place({"12131", "21312", "13121", "31213", "12131"});
    int listings = 0;
    int found = 0;
    TokenGrid::Worth worth;
    m_field.fill_worth(Rect<int>(0, 0, 5, 5), worth);
    testing::AllocationCounter counter;
    grid.find_matches([&](Token*, int) { ++listings; });
    grid.find_moves([&](const TokenGrid::Move&, int) { ++found; }, true);
    grid.find_moves_settled([&](const TokenGrid::Move&, int) { ++found; }, true);
    grid.find_moves_worth([&](const TokenGrid::Move&, int) { ++found; }, worth);
    m_field.fill_worth(Rect<int>(0, 0, 5, 5), worth);
    EXPECT_EQ(counter.count(), 0);
    EXPECT_GT(found, 0);
}

// On a grid where no run stands, the scan around a swap's two entries finds
// what the full scan finds: the same moves and scores, and for every swap
// the same listings with the same group sizes, crossings and double
// listings included. Random boards of a few kinds, with holes, chains,
// plates and gloom, scored by normal and fight rules; some tokens match by
// a rule of their own, so that they are asked instead of keyed.
TEST_F(TokenGridOnField, TheScanAroundASwapFindsWhatTheFullScanFinds)
{
    struct Case {
        Vector2<int> size;
        int kinds;
        GameRules rules;
        int boards;
    };
    const Case cases[] = {
        {{8, 8}, 3, GameRules::normal, 12},   {{8, 8}, 4, GameRules::fight, 12},
        {{11, 9}, 3, GameRules::fight, 6},    {{11, 9}, 6, GameRules::normal, 6},
        {{17, 11}, 4, GameRules::normal, 2},  {{17, 11}, 8, GameRules::fight, 2},
        {{3, 3}, 2, GameRules::fight, 12},    {{1, 6}, 2, GameRules::normal, 4},
    };
    std::mt19937 random(53);
    using Listings = std::vector<std::pair<Token*, int>>;
    const auto record = [](Listings& out) {
        return [&out](Token* token, int size) { out.emplace_back(token, size); };
    };
    int long_groups = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.size.x << "x" << c.size.y << " of " << c.kinds);
        for (int round = 0; round < c.boards; ++round) {
            // No run of three by kind; gloom may break more.
            std::vector<std::string> rows(static_cast<std::size_t>(c.size.y), std::string(static_cast<std::size_t>(c.size.x), '.'));
            for (int y = 0; y < c.size.y; ++y) {
                for (int x = 0; x < c.size.x; ++x) {
                    if (random() % 12 == 0)
                        continue;
                    const int k = 1 + static_cast<int>(random() % c.kinds);
                    const bool shy = random() % 8 == 0;
                    const auto same = [&](int i, int j) { return rows[j][i] != '.' && kind_of(rows[j][i]) == k; };
                    // Otherwise the cell stays without a token.
                    if (!(x >= 2 && same(x - 1, y) && same(x - 2, y)) && !(y >= 2 && same(x, y - 1) && same(x, y - 2)))
                        rows[y][x] = static_cast<char>((shy ? 'a' : '1') + k - 1);
                }
            }
            place(rows);
            m_field.set_rules(c.rules);
            m_field.for_each_cell([&](const Vector2<int>& p) {
                Cell* cell = m_field.cell_at(p);
                const unsigned feature = random() % 20;
                if (feature == 0)
                    cell->set_ice(1);
                else if (feature == 1)
                    cell->set_plate(1 + static_cast<int>(random() % 3));
                else if (feature == 2)
                    cell->set_gloom(true);
            });
            ASSERT_FALSE(grid.find_matches(TokenGrid::MatchCallback()));
            for (int y = 0; y < c.size.y; ++y) {
                for (int x = 0; x < c.size.x; ++x) {
                    for (const TokenGrid::Move& m : {TokenGrid::Move{x, y, x + 1, y}, TokenGrid::Move{x, y, x, y + 1}}) {
                        int full_score = 0;
                        int settled_score = 0;
                        ASSERT_EQ(grid.try_swap(m, &full_score), grid.try_swap_settled(m, &settled_score))
                            << m.x1 << "," << m.y1 << " " << m.x2 << "," << m.y2;
                        EXPECT_EQ(full_score, settled_score);
                        if (!grid.contains({m.x2, m.y2}))
                            continue;
                        Listings full;
                        Listings settled;
                        std::swap(grid.at({m.x1, m.y1}).token, grid.at({m.x2, m.y2}).token);
                        grid.find_matches(record(full));
                        std::swap(grid.at({m.x1, m.y1}).token, grid.at({m.x2, m.y2}).token);
                        grid.settled_matches(m, record(settled));
                        EXPECT_EQ(full, settled) << m.x1 << "," << m.y1 << " " << m.x2 << "," << m.y2;
                        for (const auto& listing : full)
                            long_groups += listing.second > 4 ? 1 : 0;
                    }
                }
            }
            std::vector<std::vector<int>> full = moves(true);
            std::vector<std::vector<int>> settled;
            grid.find_moves_settled(
                [&](const TokenGrid::Move& m, int score) { settled.push_back({m.x1, m.y1, m.x2, m.y2, score}); },
                true);
            EXPECT_EQ(full, settled);
            EXPECT_EQ(grid.find_moves(TokenGrid::MoveCallback(), false),
                      grid.find_moves_settled(TokenGrid::MoveCallback(), false));
        }
    }
    // The boards were varied enough to cross runs.
    EXPECT_GT(long_groups, 0);
}

// Stands in for a block: no kind, no match, but one up the gravity makes
// a cleared cell worth more.
class StandInBlock : public Token {
public:
    StandInBlock() { m_block = true; }
};

// The scored search from the worth tables gives the moves and scores of the
// full scan, which asks the field for every listing: by normal, Trail and
// fight rules, under each gravity, with ice, plates, gloom, empty cells,
// blocks up the gravity or not, and cargo that a fighter counts. Crossing
// runs list their crossing twice when the first run met is the shorter.
TEST_F(TokenGridOnField, TheWorthTablesScoreWhatTheFieldScores)
{
    m_skin.add_text(SkinPath(), "worth_cargo\n{\n"
                                "  attack \"vek::Cargo\" { size \"(52, 52)\" sprite \"\" gen 1 fall_speed 800 "
                                "fall_acceleration 4000 swap_speed 500 swap_acceleration 5000 bounce_speed 200 "
                                "bounce_acceleration 3000 fade_time 100 type attack count 7 }\n"
                                "  heal \"vek::Cargo\" : worth_cargo.attack { type heal count 4 }\n"
                                "  gold \"vek::Cargo\" : worth_cargo.attack { type gold count 5 }\n}\n");
    const char* cargo_nodes[] = {"worth_cargo.attack", "worth_cargo.heal", "worth_cargo.gold"};
    struct Case {
        Vector2<int> size;
        int kinds;
        GameRules rules;
        Vector2<int> gravity;
        int boards;
    };
    const Case cases[] = {
        {{8, 8}, 3, GameRules::normal, {0, 1}, 10},  {{8, 8}, 3, GameRules::normal, {0, -1}, 6},
        {{8, 8}, 3, GameRules::normal, {1, 0}, 6},   {{8, 8}, 3, GameRules::normal, {-1, 0}, 6},
        {{11, 9}, 6, GameRules::normal, {0, 1}, 4},  {{8, 8}, 3, GameRules::trail, {0, 1}, 6},
        {{8, 8}, 3, GameRules::fight, {0, 1}, 10},   {{11, 9}, 4, GameRules::fight, {0, 1}, 4},
        {{3, 3}, 2, GameRules::normal, {0, 1}, 10},  {{1, 6}, 2, GameRules::fight, {0, 1}, 4},
    };
    // The picture's pieces: '#' a block, '.' an empty cell, else a token
    // of that kind, now and then a cargo.
    std::mt19937 random(71);
    const auto build = [&](const std::vector<std::string>& rows) {
        const int w = static_cast<int>(rows[0].size());
        const int h = static_cast<int>(rows.size());
        make_board(w, h);
        grid.resize(w, h);
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                const char ch = rows[y][x];
                Token* token = nullptr;
                if (ch == '#') {
                    token = add_token<StandInBlock>({x, y}, Token::k_no_match);
                } else if (ch != '.' && random() % 5 == 0) {
                    auto* cargo = new Cargo;
                    cargo->read_skin(SkinPath(cargo_nodes[random() % 3]));
                    cargo->set_kind(ch - '0');
                    cargo->set_cell({x, y});
                    m_field.add_object(cargo);
                    token = cargo;
                } else if (ch != '.') {
                    token = add_token<BreakableToken>({x, y}, ch - '0');
                }
                grid.set_token({x, y}, token);
            }
        }
    };
    const auto compare = [&](const Vector2<int>& size) {
        TokenGrid::Worth worth;
        m_field.fill_worth(Rect<int>(0, 0, size.x, size.y), worth);
        std::vector<std::vector<int>> tabled;
        grid.find_moves_worth(
            [&](const TokenGrid::Move& m, int score) { tabled.push_back({m.x1, m.y1, m.x2, m.y2, score}); }, worth);
        EXPECT_EQ(moves(true), tabled);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.size.x << "x" << c.size.y << " of " << c.kinds << " rules "
                                          << static_cast<int>(c.rules) << " gravity " << c.gravity.x << ","
                                          << c.gravity.y);
        for (int round = 0; round < c.boards; ++round) {
            // No run of three by kind; '#' a block, '.' an empty cell.
            std::vector<std::string> rows(static_cast<std::size_t>(c.size.y), std::string(static_cast<std::size_t>(c.size.x), '.'));
            for (int y = 0; y < c.size.y; ++y) {
                for (int x = 0; x < c.size.x; ++x) {
                    const unsigned draw = random() % 24;
                    if (draw == 0)
                        continue;
                    if (draw == 1) {
                        rows[y][x] = '#';
                        continue;
                    }
                    const int k = 1 + static_cast<int>(random() % c.kinds);
                    const auto same = [&](int i, int j) { return rows[j][i] == '0' + k; };
                    if (!(x >= 2 && same(x - 1, y) && same(x - 2, y)) && !(y >= 2 && same(x, y - 1) && same(x, y - 2)))
                        rows[y][x] = static_cast<char>('0' + k);
                }
            }
            build(rows);
            m_field.set_rules(c.rules);
            m_field.set_gravity(c.gravity);
            m_field.for_each_cell([&](const Vector2<int>& p) {
                Cell* cell = m_field.cell_at(p);
                const unsigned feature = random() % 12;
                if (feature == 0)
                    cell->set_ice(1);
                else if (feature <= 2)
                    cell->set_plate(1 + static_cast<int>(random() % 3));
                else if (feature == 3)
                    cell->set_gloom(true);
            });
            ASSERT_FALSE(grid.find_matches(TokenGrid::MatchCallback()));
            compare(c.size);
        }
    }

    // Swapping (1, 2) and (1, 3) makes a column of three and a row of four
    // crossing at (1, 2): the column is met first, so its crossing is
    // listed twice, in a group of seven. Under the fight rules the group
    // is long; a plate at the crossing counts twice under the normal ones.
    const std::vector<std::string> crossing = {"2134", "3142", "1211", "4134"};
    for (GameRules rules : {GameRules::normal, GameRules::fight}) {
        SCOPED_TRACE(static_cast<int>(rules));
        for (int round = 0; round < 4; ++round) {
            build(crossing);
            m_field.set_rules(rules);
            m_field.set_gravity({0, 1});
            m_field.cell_at({1, 2})->set_plate(1);
            std::vector<std::pair<Token*, int>> listed;
            std::swap(grid.at({1, 2}).token, grid.at({1, 3}).token);
            grid.find_matches([&](Token* token, int group) { listed.emplace_back(token, group); });
            std::swap(grid.at({1, 2}).token, grid.at({1, 3}).token);
            ASSERT_EQ(listed.size(), 7u);
            EXPECT_EQ(std::count(listed.begin(), listed.end(), std::make_pair(grid.token({1, 3}), 7)), 2);
            compare({4, 4});
        }
    }
}

} // namespace
} // namespace vek
