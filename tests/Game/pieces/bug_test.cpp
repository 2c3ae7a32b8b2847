#include "Game/pieces/bug.h"

#include "Game/field/field.h"
#include "Game/pieces/box.h"
#include "Game/pieces/cell.h"

#include "../../engine/sprite/scripteddraws.h"
#include "../field/fieldfixture.h"

#include "base/bstream.h"
#include "base/exceptions.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace vek {
namespace {

using testing::FieldFixture;
using testing::ScriptedDraws;
using V = Vector2<int>;

// The draws that pick each direction: right, down, left, up.
constexpr int k_right = 0;
constexpr int k_down = 8192;
constexpr int k_left = 16384;
constexpr int k_up = 32767;

class BugTest : public FieldFixture {
protected:
    template <class T = Token>
    T* add(const char* node, const V& cell)
    {
        return put_piece<T>(m_field, node, cell);
    }

    // One frame of mission time.
    void frame(int dt)
    {
        m_field.add_elapsed_time(dt);
        m_field.advance_clock(dt);
        m_field.tick_objects(dt);
    }

    Field m_field;
};

TEST_F(BugTest, NeitherFallsNorSwapsForThePlayer)
{
    make_cells(m_field, 3, 3);
    Bug* bug = add<Bug>("pieces.bug", {1, 0});
    EXPECT_FALSE(bug->can_fall());
    EXPECT_FALSE(bug->can_swap());
    EXPECT_TRUE(bug->is_chained());
    EXPECT_FALSE(bug->is_breakable());
    EXPECT_FALSE(bug->is_solid());
    EXPECT_FLOAT_EQ(bug->rotation(), 0.0f);
}

// The first try comes 500 ms of mission time after the first update; a
// step is a swap the player did not make, and the wait starts again.
TEST_F(BugTest, TheFirstStepComesHalfASecondAfterTheFirstUpdate)
{
    make_cells(m_field, 3, 3);
    Bug* bug = add<Bug>("pieces.bug", {1, 1});
    Token* right = add("pieces.token", {2, 1});
    ScriptedDraws draws;
    frame(40);
    EXPECT_EQ(bug->step_time(), 540);
    for (int t = 40; t < 520; t += 40)
        frame(40);
    EXPECT_EQ(draws.taken(), 0u);
    EXPECT_EQ(bug->cell(), V(1, 1));

    draws.add({k_right});
    frame(40);
    EXPECT_EQ(draws.taken(), 1u);
    EXPECT_EQ(bug->cell(), V(2, 1));
    EXPECT_EQ(right->cell(), V(1, 1));
    EXPECT_EQ(bug->step_time(), -1);
    EXPECT_EQ(m_field.pending_swaps(), 0u);
    EXPECT_TRUE(bug->swapping());
    EXPECT_FALSE(right->swapping());
}

// While due, the bug draws a direction every frame until the neighbour
// drawn can be swapped: an empty cell, the map's edge and a box cannot.
TEST_F(BugTest, WhileDueItDrawsADirectionEachFrame)
{
    make_cells(m_field, 3, 2);
    Bug* bug = add<Bug>("pieces.bug", {1, 0});
    add<Box>("pieces.box", {0, 0});
    add("pieces.token", {2, 0});
    ScriptedDraws draws;
    frame(40);
    m_field.add_elapsed_time(500);
    draws.add({k_down, k_up, k_left});
    for (int i = 0; i < 3; ++i)
        frame(40);
    EXPECT_EQ(draws.taken(), 3u);
    EXPECT_EQ(bug->cell(), V(1, 0));
    EXPECT_NE(bug->step_time(), -1);

    draws.add({k_right});
    frame(40);
    EXPECT_EQ(bug->cell(), V(2, 0));
    // Waiting again: no draw for the next 500 ms.
    for (int i = 0; i < 12; ++i)
        frame(40);
    EXPECT_EQ(draws.taken(), 4u);
}

TEST_F(BugTest, ItRestsWhileTheMissionTimeStands)
{
    make_cells(m_field, 3, 3);
    Bug* bug = add<Bug>("pieces.bug", {1, 1});
    add("pieces.token", {2, 1});
    ScriptedDraws draws;
    for (int i = 0; i < 50; ++i) {
        m_field.advance_clock(40);
        m_field.tick_objects(40);
    }
    EXPECT_EQ(draws.taken(), 0u);
    EXPECT_EQ(bug->cell(), V(1, 1));
}

// Its direction and its step time follow the token's record.
TEST_F(BugTest, ItsRecordKeepsDirectionAndStepTime)
{
    make_cells(m_field, 3, 3);
    Bug* bug = add<Bug>("pieces.bug", {1, 1});
    m_field.add_elapsed_time(1200);
    frame(40);
    ASSERT_EQ(bug->step_time(), 1740);
    testing::Bytes bytes = testing::write_record(&m_field, [&](BStream& out) { bug->write(out); });
    ASSERT_GE(bytes.size(), 10u);
    EXPECT_EQ(bytes[0], 0);
    EXPECT_EQ(bytes[1], 2);
    // The direction, little-endian, before the step time at the end.
    const int direction = 3;
    std::memcpy(&bytes[bytes.size() - 8], &direction, 4);

    Bug back;
    testing::read_record(bytes, &m_field, [&](BStream& in) { back.read(in); });
    EXPECT_EQ(back.direction(), 3);
    EXPECT_EQ(back.step_time(), 1740);
    EXPECT_FLOAT_EQ(back.rotation(), direction_angle(3));
    EXPECT_EQ(back.cell(), V(1, 1));

    for (std::size_t cut = 1; cut <= 8; ++cut) {
        const testing::Bytes shorter(bytes.begin(), bytes.end() - static_cast<std::ptrdiff_t>(cut));
        Bug again;
        EXPECT_THROW(testing::read_record(shorter, &m_field, [&](BStream& in) { again.read(in); }), errors::Stream)
            << "cut by " << cut;
    }
    testing::Bytes newer = bytes;
    newer[0] = 1;
    Bug again;
    EXPECT_THROW(testing::read_record(newer, &m_field, [&](BStream& in) { again.read(in); }), errors::Structure);
    back.set_dead(true);
    again.set_dead(true);
}

} // namespace
} // namespace vek
