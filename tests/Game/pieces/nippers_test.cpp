#include "../field/powerupfixture.h"

#include "../../engine/base/errorcapture.h"
#include "../../engine/sprite/scripteddraws.h"

#include "Game/pieces/cell.h"
#include "Game/pieces/nippers.h"

#include "base/bstream.h"
#include "base/exceptions.h"
#include "base/ptrio.h"

#include <gtest/gtest.h>

#include <cmath>
#include <list>
#include <string>
#include <vector>

namespace vek {
namespace {

using testing::Bytes;
using testing::message_of;
using testing::ScriptedDraws;

// A cell the nippers stood on and the directions they had taken there.
struct Stop {
    Vector2<int> cell;
    int turns;
    bool operator==(const Stop& other) const { return cell == other.cell && turns == other.turns; }
};

std::ostream& operator<<(std::ostream& out, const Stop& stop)
{
    return out << "(" << stop.cell.x << ", " << stop.cell.y << ") " << stop.turns;
}

class NippersTest : public testing::PowerupFixture {
protected:
    // Started on the cell with the nippers at that level.
    Nippers* start(const Vector2<int>& cell, int level)
    {
        give(Powerup::nippers, level);
        Nippers* nippers = nullptr;
        create_item_from_skin(SkinPath("items.nippers"), nippers);
        m_field.add_object(nippers);
        nippers->start(cell);
        return nippers;
    }

    // Every cell the nippers stand on until they end, with their count of
    // directions once each decision there is taken.
    std::vector<Stop> walk(Nippers& nippers)
    {
        std::vector<Stop> stops{{nippers.cell(), nippers.turns()}};
        for (int ms = 0; ms < 20000 && !nippers.is_dead(); ms += 10) {
            run(10);
            if (nippers.cell() != stops.back().cell)
                stops.push_back({nippers.cell(), nippers.turns()});
            else
                stops.back().turns = nippers.turns();
        }
        EXPECT_TRUE(nippers.is_dead());
        return stops;
    }

    // The ice of every cell, row by row; '#' a hole.
    std::vector<std::string> ice_rows() const
    {
        return cell_rows([](const Cell* cell) { return cell ? static_cast<char>('0' + cell->ice()) : '#'; });
    }
};

TEST_F(NippersTest, WithoutAChainedNeighbourTheCellIsCutOnceAndTheNippersEnd)
{
    struct Case {
        const char* name;
        Vector2<int> cell;
        std::vector<std::string> ice;
    };
    // A double chain alone, one beside it across a corner, and a hole.
    const Case cases[] = {
        {"LoneDoubleChain", {1, 1}, {"10#", "010", "000"}},
        {"OutsideTheMap", {3, 1}, {"10#", "020", "000"}},
        {"OnAHole", {2, 0}, {"10#", "020", "000"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        board({"..#", "...", "..."}, {"i..", ".I.", "..."});
        Nippers* nippers = start(c.cell, 3);
        EXPECT_TRUE(nippers->is_dead());
        EXPECT_EQ(nippers->move_start(), -1);
        EXPECT_EQ(ice_rows(), c.ice);
    }
}

// Straight on costs no direction, whatever the level allows; a double
// chain passed over is weakened once; a liana is cut like a chain.
TEST_F(NippersTest, AStraightChainOfFiveIsCutInFiveStepsWithOneDirection)
{
    for (const int level : {2, 3}) {
        SCOPED_TRACE(level);
        board({".......", ".......", "......."}, {".......", ".iIlii.", "......."});
        Nippers* nippers = start(Vector2<int>(1, 1), level);
        const std::vector<Stop> stops = walk(*nippers);
        const std::vector<Stop> expected = {{{1, 1}, 1}, {{2, 1}, 1}, {{3, 1}, 1}, {{4, 1}, 1}, {{5, 1}, 2}};
        EXPECT_EQ(stops, expected);
        EXPECT_EQ(ice_rows(), (std::vector<std::string>{"0000000", "0010000", "0000000"}));
    }
}

// Two directions allowed: around the first corner, and the end at the
// second, whose cell is cut first.
TEST_F(NippersTest, AnLWithTwoDirectionsIsFollowedAroundOneCornerAndEndsAtTheNext)
{
    board({".....", ".....", ".....", "....."}, {"iiii.", "...i.", ".iii.", "....."});
    Nippers* nippers = start(Vector2<int>(0, 0), 1);
    const std::vector<Stop> stops = walk(*nippers);
    const std::vector<Stop> expected = {{{0, 0}, 1}, {{1, 0}, 1}, {{2, 0}, 1}, {{3, 0}, 2}, {{3, 1}, 2}, {{3, 2}, 3}};
    EXPECT_EQ(stops, expected);
    EXPECT_EQ(ice_rows(), (std::vector<std::string>{"00000", "00000", "01100", "00000"}));
}

// Reached from the stem, the junction offers both arms, each with half the
// draws; the stem is never walked back.
TEST_F(NippersTest, AtATJunctionBothArmsAreCandidatesAndTheWayBackIsNot)
{
    struct Case {
        int draw;
        std::vector<Stop> stops;
        std::vector<std::string> ice;
    };
    const std::vector<Stop> stem = {{{2, 3}, 1}, {{2, 2}, 1}, {{2, 1}, 1}};
    const auto path = [&stem](std::vector<Stop> arm) {
        std::vector<Stop> stops = stem;
        stops.insert(stops.end(), arm.begin(), arm.end());
        return stops;
    };
    const std::vector<Stop> right = {{{2, 0}, 2}, {{3, 0}, 2}, {{4, 0}, 3}};
    const std::vector<Stop> left = {{{2, 0}, 2}, {{1, 0}, 2}, {{0, 0}, 3}};
    const Case cases[] = {
        {0, path(right), {"11000", "00000", "00000", "00000"}},
        {16383, path(right), {"11000", "00000", "00000", "00000"}},
        {16384, path(left), {"00011", "00000", "00000", "00000"}},
        {32767, path(left), {"00011", "00000", "00000", "00000"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.draw);
        board({".....", ".....", ".....", "....."}, {"iiiii", "..i..", "..i..", "..i.."});
        // The first decision has one candidate, up; the junction two.
        ScriptedDraws draws({0, c.draw});
        Nippers* nippers = start(Vector2<int>(2, 3), 3);
        EXPECT_FLOAT_EQ(nippers->rotation(), direction_angle(3));
        EXPECT_EQ(walk(*nippers), c.stops);
        EXPECT_EQ(draws.left(), 0u);
        EXPECT_EQ(ice_rows(), c.ice);
    }
}

// 500 ms a cell: halfway through a step the nippers are drawn halfway.
TEST_F(NippersTest, AStepTakesTheLevelsTimeAndIsDrawnAlongTheWay)
{
    board({"...", "..."}, {"iii", "..."});
    Nippers* nippers = start(Vector2<int>(0, 0), 1);
    EXPECT_EQ(nippers->position(), Vector2<float>(0, 0));
    EXPECT_EQ(nippers->move_start(), m_field.clock());
    run(250);
    EXPECT_FLOAT_EQ(nippers->position().x, 26);
    EXPECT_EQ(nippers->position().y, 0);
    EXPECT_EQ(nippers->cell(), Vector2<int>(0, 0));
    EXPECT_EQ(ice(1, 0), 1);
    run(249);
    EXPECT_EQ(nippers->cell(), Vector2<int>(0, 0));
    run(1);
    EXPECT_EQ(nippers->cell(), Vector2<int>(1, 0));
    EXPECT_EQ(ice(1, 0), 0);
    EXPECT_EQ(nippers->move_start(), m_field.clock());
    run(125);
    EXPECT_FLOAT_EQ(nippers->position().x, 65);
    EXPECT_EQ(nippers->position().y, 0);
}

// A step time of 0 or less has no length: each tick ends a step, and the
// drawing point stays on the board.
TEST_F(NippersTest, AStepTimeOfZeroOrLessEndsEachStepAtOnce)
{
    for (const int level : {4, 5}) {
        SCOPED_TRACE(level);
        board({"....", "...."}, {"iiii", "...."});
        Nippers* nippers = start(Vector2<int>(0, 0), level);
        for (int x = 1; x < 4; ++x) {
            run(10);
            EXPECT_EQ(nippers->cell(), Vector2<int>(x, 0));
            EXPECT_TRUE(std::isfinite(nippers->position().x));
            EXPECT_TRUE(std::isfinite(nippers->position().y));
        }
        run(10);
        EXPECT_TRUE(nippers->is_dead());
        EXPECT_EQ(ice_rows(), (std::vector<std::string>{"0000", "0000"}));
    }
}

// By its class name, mid-step: the step goes on where it was.
TEST_F(NippersTest, ItsRecordKeepsTheRunningStep)
{
    board({"...", "..."}, {"iii", "..."});
    Nippers* nippers = start(Vector2<int>(0, 0), 1);
    run(500);
    run(100);
    const std::list<SharedPtr<Item>> items{SharedPtr<Item>(nippers)};
    const Bytes bytes = testing::write_record(&m_field, [&](BStream& out) { out.write_shared_list(items); });
    std::list<SharedPtr<Item>> back;
    testing::read_record(bytes, &m_field, [&](BStream& in) { in.read_shared_list(back); });
    ASSERT_EQ(back.size(), 1u);
    auto* read = dynamic_cast<Nippers*>(back.front().get());
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->field(), &m_field);
    EXPECT_EQ(read->size(), Vector2<float>(40, 40));
    EXPECT_EQ(read->point(), nippers->point());
    EXPECT_EQ(read->rotation(), nippers->rotation());
    EXPECT_EQ(read->move_start(), nippers->move_start());
    EXPECT_EQ(read->cell(), nippers->cell());
    EXPECT_EQ(read->direction(), nippers->direction());
    EXPECT_EQ(read->turns(), nippers->turns());
    m_field.remove_object(nippers);
    m_field.add_object(read);
    run(399);
    EXPECT_EQ(read->cell(), Vector2<int>(1, 0));
    run(1);
    EXPECT_EQ(read->cell(), Vector2<int>(2, 0));
    EXPECT_EQ(ice(2, 0), 0);
}

TEST_F(NippersTest, ShortRecordsAndOtherVersionsFail)
{
    board({"...", "..."}, {"iii", "..."});
    Nippers* nippers = start(Vector2<int>(0, 0), 1);
    const Bytes bytes = testing::write_record(&m_field, [&](BStream& out) { nippers->write(out); });
    for (std::size_t length = 0; length < bytes.size(); ++length) {
        SharedPtr<Nippers> read(new Nippers);
        const Bytes cut(bytes.begin(), bytes.begin() + static_cast<long>(length));
        EXPECT_THROW(testing::read_record(cut, &m_field, [&](BStream& in) { read->read(in); }), Exception) << length;
    }
    const Bytes short_turns(bytes.begin(), bytes.end() - 1);
    SharedPtr<Nippers> cut(new Nippers);
    EXPECT_NE(message_of<errors::Stream>(
                  [&] { testing::read_record(short_turns, &m_field, [&](BStream& in) { cut->read(in); }); })
                  .find("unexpected end of buffer"),
              std::string::npos);
    Bytes newer = bytes;
    newer[0] = 1;
    SharedPtr<Nippers> read(new Nippers);
    EXPECT_NE(message_of<errors::Structure>(
                  [&] { testing::read_record(newer, &m_field, [&](BStream& in) { read->read(in); }); })
                  .find("unsupported version"),
              std::string::npos);
}

} // namespace
} // namespace vek
