// The grid changed around its cells as the level editor changes it: a
// rectangle keeps the cells inside and moves everything by its origin, the
// tokens of the cells left outside go, no cell at all reads -1 x -1 and is
// stored as an empty board, and a cell taken away gives its road
// neighbours their ends.
#include "fieldfixture.h"

#include "Game/pieces/cell.h"
#include "Game/pieces/decor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace vek {
namespace {

class FieldEditTest : public testing::FieldFixture {
protected:
    // Lists the cells as "x,y" in the order for_each_cell visits them, row by row. Comparing the
    // list therefore checks both the positions and that no extra cell exists.
    static std::vector<std::string> cells(const Field& field)
    {
        std::vector<std::string> out;
        field.for_each_cell([&out](const Vector2<int>& p) {
            out.push_back(std::to_string(p.x) + "," + std::to_string(p.y));
        });
        return out;
    }
};

TEST_F(FieldEditTest, ARectangleKeepsTheCellsInsideAndMovesEverythingByItsOrigin)
{
    // Each case starts from a full 3 x 2 grid with trail start (2, 1) and tokens at (0, 0) and (2,
    // 1). Grown by origin (-2, -1), every cell moves by (2, 1), so (2, 1) becomes (4, 2). Cut to
    // column x = 2, the token at (0, 0) goes and (2, 1) becomes (0, 1). A -1 x -1 rect leaves no
    // cell and no token.
    struct Case {
        const char* label;
        Rect<int> rect;
        Vector2<int> size;
        std::vector<std::string> cells;
        std::size_t tokens;
        Vector2<int> start;
    } const cases[] = {
        {"the whole grid changes nothing", {0, 0, 3, 2}, {3, 2}, {"0,0", "1,0", "2,0", "0,1", "1,1", "2,1"}, 2, {2, 1}},
        {"grown left and up", {-2, -1, 5, 3}, {5, 3}, {"2,1", "3,1", "4,1", "2,2", "3,2", "4,2"}, 2, {4, 2}},
        {"cut to the right column", {2, 0, 1, 2}, {1, 2}, {"0,0", "0,1"}, 1, {0, 1}},
        {"no cell left", {0, 0, -1, -1}, {-1, -1}, {}, 0, {2, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Field field;
        make_cells(field, 3, 2);
        field.set_trail_start({2, 1});
        put_token(field, {0, 0});
        Token* kept = put_token(field, {2, 1});
        Decor* decor = nullptr;
        create_item_from_skin(SkinPath("items.decor_tree"), decor);
        decor->set_position({10, 20});
        field.add_object(decor);
        field.resize(c.rect);
        EXPECT_EQ(field.size(), c.size);
        EXPECT_EQ(cells(field), c.cells);
        // Tokens are counted after a flush, which drops objects marked dead; the decor adds one to
        // the count.
        field.flush_objects();
        EXPECT_EQ(field.objects().size(), c.tokens + 1) << "the decor stays";
        // With no cell left there is no position to check the trail start or the token against.
        if (c.size.x > 0) {
            EXPECT_EQ(field.trail_start(), c.start);
            EXPECT_EQ(kept->cell(), c.start) << "the token moved with its cell";
            EXPECT_EQ(field.cell_at(c.start)->token(), kept);
            EXPECT_EQ(field.cell_at(c.start)->position(), field.cell_to_point(c.start));
            // The decor moves by the origin times 52 px. For origin (-2, -1) it goes from (10, 20)
            // to (114, 72).
            EXPECT_EQ(decor->position(), Vector2<float>(10, 20) - Vector2<float>(c.rect.x * 52.0f, c.rect.y * 52.0f));
        }
    }
}

TEST_F(FieldEditTest, AGridWithoutCellsIsStoredEmptyAndItsViewStaysFinite)
{
    Field field;
    make_cells(field, 2, 2);
    // -1 x -1 is the size of a grid without cells. The view centre, which divides by the board's
    // pixel size, is checked to stay finite.
    field.resize(Rect<int>(0, 0, -1, -1));
    field.set_view_position({-300, -200});
    EXPECT_TRUE(std::isfinite(field.view_centre().x));
    EXPECT_TRUE(std::isfinite(field.view_centre().y));
    Field back;
    // Written to map bytes and read back, the empty grid returns as 0 x 0 with the view position
    // unchanged.
    read_map(back, map_bytes(field));
    EXPECT_EQ(back.size(), Vector2<int>(0, 0));
    EXPECT_TRUE(cells(back).empty());
    EXPECT_EQ(back.view(), Vector2<float>(-300, -200));
}

TEST_F(FieldEditTest, RemovingACellTakesItsTokenAndEndsTheRoadsAround)
{
    Field field;
    make_cells(field, 3, 1);
    for (int x = 0; x < 3; ++x)
        field.cell_at({x, 0})->set_road(Cell::k_road_end);
    for (int x = 0; x < 3; ++x)
        field.update_road_shape({x, 0});
    ASSERT_EQ(field.cell_at({1, 0})->road(), 5);
    put_token(field, {2, 0});
    // Removing the cell also takes its token, which is gone once the flush has run, and reshapes
    // the neighbour at (1, 0).
    field.remove_cell({2, 0});
    EXPECT_EQ(field.cell_at({2, 0}), nullptr);
    field.flush_objects();
    EXPECT_TRUE(field.objects().empty());
    EXPECT_EQ(field.cell_at({1, 0})->road(), 4 + Cell::k_road_end) << "now an end";
    EXPECT_EQ(field.cell_at({0, 0})->road(), 1) << "the Trail start is no end";
    // No cell there: nothing happens.
    field.remove_cell({2, 0});
    field.remove_cell({7, 7});
    EXPECT_EQ(cells(field), (std::vector<std::string>{"0,0", "1,0"}));
}

} // namespace
} // namespace vek
