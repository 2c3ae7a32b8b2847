#include "fieldfixture.h"

#include "Game/pieces/cell.h"
#include "Game/pieces/token.h"

#include <gtest/gtest.h>

namespace vek {
namespace {

using testing::FieldFixture;

class AimTest : public FieldFixture {};

// A power-up's aim: the next click on the board is the power-up's, a right
// click or a click off the board ends the aim, and a release ends it too.
TEST_F(AimTest, AnAimTakesTheClickAndEndsOnARightClickOffTheBoardOrARelease)
{
    struct Case {
        const char* name;
        int mode;
        bool press;
        Vector2<int> cell;
        int button;
        int mode_after;
    };
    // A 3 x 2 board whose (2, 1) is a hole.
    const Case cases[] = {
        {"PressOnAToken", 1, true, {0, 0}, 1, 1},
        {"PressOnAnEmptyCell", 2, true, {1, 1}, 1, 2},
        {"RightPress", 3, true, {0, 0}, 2, 0},
        {"PressOffTheBoard", 4, true, {5, 0}, 1, 0},
        {"PressOnAHole", 1, true, {2, 1}, 1, 0},
        {"Release", 2, false, {0, 0}, 1, 0},
        {"ReleaseOffTheBoard", 4, false, {-3, -3}, 1, 0},
        {"PressWhileAFightMoveResolves", 6, true, {0, 0}, 1, 6},
        {"ReleaseWhileAFightMoveResolves", 6, false, {0, 0}, 1, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Field field;
        field.make_board(Vector2<int>(3, 2));
        for (int x = 0; x < 3; ++x)
            field.create_cell(Vector2<int>(x, 0));
        field.create_cell(Vector2<int>(0, 1));
        field.create_cell(Vector2<int>(1, 1));
        for (int x = 0; x < 3; ++x)
            put_token(field, Vector2<int>(x, 0), x == 1 ? "green" : "red");
        field.set_selection(c.mode);
        const Vector2<float> point = field.cell_to_point(c.cell);
        if (c.press)
            EXPECT_FALSE(field.press(point, c.button));
        else
            field.release(point);
        EXPECT_EQ(field.selection(), c.mode_after);
        EXPECT_EQ(field.selected_token(), nullptr);
        EXPECT_EQ(field.pending_swaps(), 0u);
    }
}

} // namespace
} // namespace vek
