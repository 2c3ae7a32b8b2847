/*
 * Tests a 2 x 2 lock on a field: it is fixed and chained, and it breaks, dying and exploding, on
 * an update when no plate lies in its ring. Each case builds cells, sets plates, places the lock,
 * then advances the clock and ticks objects before checking.
 */
#include "Game/pieces/lock.h"

#include "Game/field/field.h"
#include "Game/pieces/cell.h"

#include "../field/fieldfixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vek {
namespace {

using testing::FieldFixture;
using V = Vector2<int>;

class LockTest : public FieldFixture {
protected:
    Lock* add_lock(Field& field, const V& cell)
    {
        // The given cell is the lock's top-left cell: with anchor (3, 4) the ring runs from (2, 3)
        // to (5, 6).
        return put_piece<Lock>(field, "pieces.lock", cell);
    }
};

// A 2 x 2 lock holds while any of the twelve cells of its ring, corners
// included, has a plate; plates under the lock itself do not count.
TEST_F(LockTest, APlateInTheRingHoldsIt)
{
    struct Case {
        const char* name;
        V anchor;
        std::vector<V> plates;
        bool breaks;
    };
    const Case cases[] = {
        {"NoPlate", {3, 4}, {}, true},
        {"TopLeftCorner", {3, 4}, {{2, 3}}, false},
        {"BottomRightCorner", {3, 4}, {{5, 6}}, false},
        {"LeftSide", {3, 4}, {{2, 5}}, false},
        {"Below", {3, 4}, {{4, 6}}, false},
        {"UnderTheLockOnly", {3, 4}, {{3, 4}, {4, 5}}, true},
        {"BeyondTheRing", {3, 4}, {{1, 4}, {3, 7}, {6, 6}}, true},
        {"CornerOfTheMapFree", {0, 0}, {{3, 3}}, true},
        {"CornerOfTheMapHeld", {0, 0}, {{2, 2}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh field for each case, so plates from one case never reach the next.
        Field field;
        make_cells(field, 8, 9);
        for (const V& p : c.plates)
            field.cell_at(p)->set_plate(1);
        Lock* lock = add_lock(field, c.anchor);
        EXPECT_FALSE(lock->can_fall());
        EXPECT_TRUE(lock->is_chained());
        // One 40 ms update: the clock moves first, then objects tick and the lock checks its ring.
        field.advance_clock(40);
        field.tick_objects(40);
        EXPECT_EQ(lock->is_dead(), c.breaks);
        EXPECT_EQ(lock->exploding(), c.breaks);
    }
}

TEST_F(LockTest, ItBreaksOnTheFirstUpdateAfterItsLastPlateGoes)
{
    make_cells(m_field, 5, 5);
    m_field.cell_at(V(0, 0))->set_plate(2);
    Lock* lock = add_lock(m_field, {1, 1});
    for (int i = 0; i < 3; ++i) {
        m_field.advance_clock(40);
        m_field.tick_objects(40);
    }
    EXPECT_FALSE(lock->is_dead());
    // Level 0 takes the plate away; the lock held through three updates and breaks on the next
    // one.
    m_field.cell_at(V(0, 0))->set_plate(0);
    m_field.advance_clock(40);
    m_field.tick_objects(40);
    EXPECT_TRUE(lock->is_dead());
}

TEST_F(LockTest, ItNeverFallsOverEmptyCells)
{
    make_cells(m_field, 4, 8);
    // (0, 0) is the ring's corner for a lock at (1, 1), so the lock stays unbroken while gravity
    // runs.
    m_field.cell_at(V(0, 0))->set_plate(1);
    Lock* lock = add_lock(m_field, {1, 1});
    for (int i = 0; i < 20; ++i) {
        m_field.gravity_step(40);
        m_field.advance_clock(40);
        m_field.tick_objects(40);
    }
    EXPECT_EQ(lock->cell(), V(1, 1));
    EXPECT_FALSE(lock->moving());
}

} // namespace
} // namespace vek
