/*
 * Checks that a box stays fixed on the field: it never falls, moves, swaps or breaks, and it stays
 * in its cell through gravity and frames. A reserved cell unchains it, and a live head close
 * enough smashes it on the next frame. Its binary record reads back to the same bytes, and a
 * record with a different first byte is refused. BoxTest adds one helper, frame, which advances
 * the field's clock and then ticks its objects by 40 ms. Each case that needs its own layout
 * builds a fresh Field.
 */
#include "Game/pieces/box.h"

#include "Game/field/field.h"
#include "Game/pieces/cell.h"

#include "../../engine/base/binaryform.h"
#include "../field/fieldfixture.h"

#include "base/exceptions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vek {
namespace {

using testing::FieldFixture;
using V = Vector2<int>;

class BoxTest : public FieldFixture {
protected:
    // The clock moves before the objects are ticked, so each tick sees the frame's new time.
    void frame(Field& field)
    {
        field.advance_clock(40);
        field.tick_objects(40);
    }
};

TEST_F(BoxTest, IsAFixedSolidObstacleThatNothingBreaks)
{
    make_cells(m_field, 3, 3);
    Box* box = put_piece<Box>(m_field, "pieces.box", {1, 0});
    EXPECT_FALSE(box->can_fall());
    EXPECT_FALSE(box->can_move());
    EXPECT_FALSE(box->can_swap());
    EXPECT_FALSE(box->is_breakable());
    EXPECT_TRUE(box->is_obstacle());
    EXPECT_TRUE(box->is_solid());
    EXPECT_TRUE(box->is_chained());
    // Twenty gravity steps and frames of 40 ms make 800 ms, and the box still keeps its cell.
    for (int i = 0; i < 20; ++i) {
        m_field.gravity_step(40);
        frame(m_field);
    }
    EXPECT_EQ(box->cell(), V(1, 0));
    EXPECT_FALSE(box->is_dead());
}

// Reserved by the head's road cursor, the box's cell lets it go.
TEST_F(BoxTest, AReservedCellUnchainsIt)
{
    make_cells(m_field, 3, 3);
    Box* box = put_piece<Box>(m_field, "pieces.box", {1, 1});
    // Chaining follows the cell's current clean value on each call: setting it back to 0 chains
    // the box again.
    m_field.cell_at(V(1, 1))->set_clean(1);
    EXPECT_FALSE(box->is_chained());
    m_field.cell_at(V(1, 1))->set_clean(0);
    EXPECT_TRUE(box->is_chained());
}

// The head smashes the box from 60 px: a cell's pitch and 8 px.
TEST_F(BoxTest, TheHeadSmashesItFromSixtyPixels)
{
    struct Case {
        const char* name;
        bool head;
        Vector2<float> head_at;
        bool smashed;
    };
    // The box at cell (2, 2) sits at (104, 104). At60 and At61 are the two sides of the limit.
    // DiagonallyNear is exactly 60 px away (36² + 48² = 60²), and OnTheNextCell is one 52 px pitch
    // up.
    const Case cases[] = {
        {"NoHead", false, {}, false},
        {"At61", true, {104 + 61, 104}, false},
        {"At60", true, {104 + 60, 104}, true},
        {"DiagonallyNear", true, {104 + 36, 104 + 48}, true},
        {"OnTheNextCell", true, {104, 104 - 52}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh field per case, so a head from one case cannot reach the next.
        Field field;
        make_cells(field, 5, 5);
        Box* box = put_piece<Box>(field, "pieces.box", {2, 2});
        if (c.head) {
            Token* head = put_piece<Token>(field, "pieces.token", {0, 0});
            field.set_head(head);
            // The head is ticked once at its own cell before it is moved to head_at. Only the
            // frame after that one decides whether the box is smashed.
            frame(field);
            head->set_position(c.head_at);
        }
        frame(field);
        EXPECT_EQ(box->is_dead(), c.smashed);
    }
}

TEST_F(BoxTest, ADeadHeadSmashesNothing)
{
    make_cells(m_field, 5, 5);
    Box* box = put_piece<Box>(m_field, "pieces.box", {2, 2});
    Token* head = put_piece<Token>(m_field, "pieces.token", {2, 1});
    m_field.set_head(head);
    // The head is marked dead before the frame, and even directly above the box it smashes
    // nothing.
    head->set_dead(true);
    frame(m_field);
    EXPECT_FALSE(box->is_dead());
}

// --- Records.

TEST_F(BoxTest, RecordsReadBackWithTheirVersionFirst)
{
    Box box;
    box.read_skin(SkinPath("pieces.box"));
    box.set_cell({3, 4});
    // The record of a box with its cell set to (3, 4) must begin with the bytes 0 and 2.
    const std::vector<char> bytes = testing::binary_form(box);
    ASSERT_GE(bytes.size(), 2u);
    EXPECT_EQ(bytes[0], 0);
    EXPECT_EQ(bytes[1], 2);
    Box back;
    testing::read_binary(back, bytes);
    EXPECT_EQ(back.cell(), V(3, 4));
    // Writing the read-back box must give exactly the same bytes again.
    EXPECT_EQ(testing::binary_form(back), bytes);

    std::vector<char> newer = bytes;
    // Only the first byte is changed, and the read must throw errors::Structure.
    newer[0] = 1;
    EXPECT_THROW(testing::read_binary(back, newer), errors::Structure);
}

} // namespace
} // namespace vek
