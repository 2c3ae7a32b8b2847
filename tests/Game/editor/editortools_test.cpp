// The editor's tools on real maps: the brush's place under the pointer, the
// cell tool growing and shrinking the grid while the picture stays still,
// refusals by the map's rules, roads taking their shape, tokens that do not
// fit, and the decor tool's keys and cycling.
#include "editortest.h"

#include <gtest/gtest.h>

#include <cmath>

namespace vek {
namespace {

using testing::EditorTest;

// Keys made from raw numbers; the tests use them as the brush's grow and shrink keys.
const Key k_keypad_plus = static_cast<Key>(107);
const Key k_keypad_minus = static_cast<Key>(109);

TEST_F(EditorTest, TheBrushIsCentredOnThePointerAndAnEvenSizeLeansDownRight)
{
    put_map(2, 9, 9);
    open_editor(2);
    // The expected corner is the pointer cell less half of (size - 1), with a half rounded away
    // from zero: for 2 x 2 at 5 that is 4.5, giving 5, and for 3 x 3 it is 5 - 1 = 4.
    struct Case {
        const char* label;
        int pluses;
        int minuses;
        Vector2<int> pointer_cell;
        Vector2<int> brush;
        Vector2<int> corner;
    } const cases[] = {
        {"1 x 1", 0, 0, {5, 5}, {1, 1}, {5, 5}},
        {"minus at 1 x 1 stays", 0, 1, {5, 5}, {1, 1}, {5, 5}},
        {"2 x 2 leans right and down", 1, 0, {5, 5}, {2, 2}, {5, 5}},
        {"3 x 3", 2, 0, {5, 5}, {3, 3}, {4, 4}},
        // (3.5, 3.5) taken halves away from zero.
        {"4 x 4 covers 4 to 7", 3, 0, {5, 5}, {4, 4}, {4, 4}},
        // (-1.5, 0.5): away from zero on both sides.
        {"2 x 2 left of the grid", 1, 0, {-1, 1}, {2, 2}, {-2, 1}},
        {"4 x 4, then one minus", 3, 1, {5, 5}, {3, 3}, {4, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Three minuses bring the brush back to 1 x 1 from any earlier case, since the largest
        // case reaches 4 x 4 and a minus at 1 x 1 changes nothing.
        key(k_keypad_minus);
        key(k_keypad_minus);
        key(k_keypad_minus);
        // The pointer is placed before the size keys, so the corner is checked after resizing
        // while the pointer stays still.
        point_cell(c.pointer_cell);
        for (int i = 0; i < c.pluses; ++i)
            key(k_keypad_plus);
        for (int i = 0; i < c.minuses; ++i)
            key(k_keypad_minus);
        EXPECT_EQ(editor->brush(), c.brush);
        EXPECT_EQ(editor->brush_cell(), c.corner);
        // The cursor stays on the pointer's cell whatever the brush size.
        EXPECT_EQ(editor->cursor_cell(), c.pointer_cell);
    }
}

TEST_F(EditorTest, TheCellToolGrowsTheGridToTheBrushAndThePictureStaysStill)
{
    put_map(2, 5, 5);
    open_editor(2);
    const Vector2<float> view = map().view();
    const Vector2<int> old_corner = screen_of({0, 0});
    // Two columns left of the grid; key_c then picks the cell tool and the click makes a cell
    // there.
    point(screen_of({-2, 0}));
    key(key_c);
    key(key_mouse_left);
    EXPECT_EQ(map().size(), Vector2<int>(7, 5));
    // Two new columns move the view by 104, 52 per column as in the shrinking test, which keeps
    // the old cells where they were on the screen.
    EXPECT_EQ(map().view(), view + Vector2<float>(104, 0));
    // The old top-left cell is now in column 2, where it was on the screen.
    ASSERT_NE(map().cell_at({2, 0}), nullptr);
    EXPECT_EQ(screen_of({2, 0}), old_corner);
    // The clicked cell (-2, 0) becomes (0, 0) after the shift.
    EXPECT_NE(map().cell_at({0, 0}), nullptr) << "made under the brush";
    for (int y = 0; y < 5; ++y)
        EXPECT_EQ(map().cell_at({1, y}), nullptr) << "column 1 stays without cells, row " << y;
    EXPECT_EQ(editor->brush_cell(), Vector2<int>(0, 0)) << "the brush over the new column";
}

TEST_F(EditorTest, RemovingTheLeftColumnShrinksTheGridAndThePictureStaysStill)
{
    put_map(2, 5, 5);
    open_editor(2);
    key(key_c);
    const Vector2<int> second_column = screen_of({1, 0});
    const Vector2<float> view = map().view();
    // Right clicks remove column 0 top to bottom; the width drops only at y = 4, when the column's
    // last cell goes.
    for (int y = 0; y < 5; ++y) {
        SCOPED_TRACE(y);
        click_cell({0, y}, key_mouse_right);
        // The grid keeps its width while a cell of the column is left.
        EXPECT_EQ(map().size().x, y < 4 ? 5 : 4);
    }
    EXPECT_EQ(map().size(), Vector2<int>(4, 5));
    // One column fewer moves the view back by 52.
    EXPECT_EQ(map().view(), view - Vector2<float>(52, 0));
    EXPECT_EQ(screen_of({0, 0}), second_column);
    // 25 cells less the removed column's 5.
    EXPECT_EQ(cells().size(), 20u);
}

TEST_F(EditorTest, TheLastCellRemovedLeavesAnEmptyGridThatGrowsAgainFromTheOrigin)
{
    put_map(2, 1, 1);
    open_editor(2);
    key(key_c);
    click_cell({0, 0}, key_mouse_right);
    // The editor marks a grid without cells as -1 x -1, while the saved file reads back as 0 x 0.
    EXPECT_EQ(map().size(), Vector2<int>(-1, -1));
    EXPECT_TRUE(cells().empty());
    // Saved and read back as a grid without cells.
    key(key_f2);
    Field read;
    read.load_map(2);
    EXPECT_EQ(read.size(), Vector2<int>(0, 0));
    // A view set on the empty board stays finite.
    EXPECT_TRUE(std::isfinite(map().view_centre().x) && std::isfinite(map().view_centre().y));
    // The cell tool is still chosen, so clicking (2, 1) grows the grid from the origin to 3 x 2,
    // with only the clicked cell made.
    click_cell({2, 1});
    EXPECT_EQ(map().size(), Vector2<int>(3, 2));
    EXPECT_EQ(cells(), (std::vector<std::string>{"2,1"}));
}

TEST_F(EditorTest, PlatesOnAFightMapAreRefusedCellByCellButCleared)
{
    put_map(2, 5, 5, GameRules::fight);
    open_editor(2);
    // The plate is set on the map directly, not through a tool, which gives the layers counted
    // below.
    map().cell_at({2, 2})->set_plate(2);
    point_cell({2, 2});
    // key_1 picks the plate brush and two pluses make it 3 x 3, so the click covers the nine cells
    // around (2, 2), one refusal each.
    key(key_1);
    key(k_keypad_plus);
    key(k_keypad_plus);
    // Each refusal waits for the player.
    for (int i = 0; i < 9; ++i)
        script_talk_answer(StrCache());
    key(key_mouse_left);
    EXPECT_EQ(talks_of("editor_invalid_mode"), 9);
    EXPECT_EQ(map().count_plate_layers(), 2) << "nothing changed";
    // Clearing is allowed on a fight map and brings no further talk.
    key(key_mouse_right);
    EXPECT_EQ(map().count_plate_layers(), 0);
    EXPECT_EQ(talks_of("editor_invalid_mode"), 9);
}

TEST_F(EditorTest, RoadsTakeTheirShapeAndExcludePlates)
{
    struct Case {
        const char* label;
        GameRules rules;
        std::vector<Vector2<int>> roads;
        Vector2<int> start;
        std::vector<int> values;
        int refusals;
    } const cases[] = {
        {"one road cell alone is an end", GameRules::trail, {{2, 2}}, {0, 0}, {16}, 0},
        {"from the start: right, then left and the end", GameRules::trail, {{1, 1}, {2, 1}}, {1, 1}, {1, 20}, 0},
        {"a corner", GameRules::trail, {{1, 1}, {2, 1}, {2, 2}}, {0, 0}, {17, 6, 24}, 0},
        {"no roads outside a Trail map", GameRules::normal, {{1, 1}}, {0, 0}, {0}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Each case writes the map again and opens a fresh editor on it.
        put_map(2, 5, 5, c.rules);
        open_editor(2);
        map().set_trail_start(c.start);
        const int before = talks_of("editor_invalid_mode");
        key(key_r);
        // The refusals' answers are queued before the clicks that cause them.
        for (int i = 0; i < c.refusals; ++i)
            script_talk_answer(StrCache());
        for (const Vector2<int>& cell : c.roads)
            click_cell(cell);
        for (std::size_t i = 0; i < c.roads.size(); ++i)
            EXPECT_EQ(map().cell_at(c.roads[i])->road(), c.values[i]) << i;
        EXPECT_EQ(talks_of("editor_invalid_mode") - before, c.refusals);
        // Popped here because the next case replaces editor, and the fixture's destructor pops
        // only the one editor it holds last.
        game->frame_manager().pop(editor.get(), LinearSpline<float, Color>());
        pump();
    }
}

TEST_F(EditorTest, ARoadOnAPlateRemovesThePlateAndAPlateRemovesTheRoad)
{
    put_map(2, 5, 5, GameRules::trail);
    open_editor(2);
    map().cell_at({1, 1})->set_plate(1);
    key(key_r);
    click_cell({1, 1});
    EXPECT_EQ(map().cell_at({1, 1})->plate(), 0);
    // The same value as the lone road cell in the road cases.
    EXPECT_EQ(map().cell_at({1, 1})->road(), 16);
    // For each plate level the road is laid again first, so that the plate has a road to replace;
    // level - key_1 + 1 turns key_1 to key_3 into 1 to 3.
    for (const Key level : {key_1, key_2, key_3}) {
        key(key_r);
        click_cell({1, 1});
        key(level);
        click_cell({1, 1});
        EXPECT_EQ(map().cell_at({1, 1})->road(), 0) << level;
        EXPECT_EQ(map().cell_at({1, 1})->plate(), level - key_1 + 1);
    }
}

TEST_F(EditorTest, TheStartToolSetsTheStartOnlyOnATrailMapsCells)
{
    put_map(2, 3, 3, GameRules::trail);
    open_editor(2);
    key(key_s);
    click_cell({2, 1});
    EXPECT_EQ(map().trail_start(), Vector2<int>(2, 1));
    // (5, 1) lies outside the 3 x 3 grid.
    click_cell({5, 1});
    EXPECT_EQ(map().trail_start(), Vector2<int>(2, 1)) << "no cell there";
    // It drags: the start follows the held button.
    keyboard.press_button(k_button_left);
    point_cell({0, 0});
    keyboard.press_button(k_button_left, false);
    EXPECT_EQ(map().trail_start(), Vector2<int>(0, 0));
}

TEST_F(EditorTest, TokensArePlacedOnlyWhereEveryCoveredCellIsFree)
{
    put_map(2, 4, 4);
    open_editor(2);
    struct Case {
        const char* label;
        const char* item;
        Vector2<int> cell;
        bool placed;
    } const cases[] = {
        {"a 2 x 2 token in the middle", "square", {1, 1}, true},
        {"a 2 x 2 token on the last column", "square", {3, 0}, false},
        {"a 2 x 2 token over a placed one", "square", {0, 0}, false},
        {"a token on a free cell", "red", {0, 0}, true},
        {"a token on a taken cell", "green", {0, 0}, false},
        {"a token beside the grid", "red", {4, 0}, false},
    };
    // The cases run in order on one map, so later ones meet the tokens of earlier ones: the square
    // at (1, 1) covers (1, 1) to (2, 2), so one at (0, 0) would overlap it, and one at (3, 0)
    // would need a column 4.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const std::size_t before = map().objects().size();
        editor->set_tool(SharedPtr<Tool>(new TokenTool(StrCache(c.item), -1)));
        click_cell(c.cell);
        EXPECT_EQ(map().objects().size(), before + (c.placed ? 1 : 0));
        // Only checked where a cell exists at the clicked point.
        if (c.placed && map().cell_at(c.cell)) {
            ASSERT_NE(map().cell_at(c.cell)->token(), nullptr);
        }
    }
}

TEST_F(EditorTest, RightDraggingTheTokenToolRemovesTheTokensOfTheRow)
{
    put_map(2, 4, 2);
    open_editor(2);
    editor->set_tool(SharedPtr<Tool>(new TokenTool(StrCache("red"), -1)));
    for (int x = 0; x < 4; ++x)
        click_cell({x, 0});
    click_cell({0, 1});
    // Four tokens in row 0 and one in row 1.
    EXPECT_EQ(map().objects().size(), 5u);
    // The pointer starts on (0, 0), so the first drag step holds the right button where it already
    // is.
    point_cell({0, 0});
    for (int x = 0; x < 4; ++x)
        drag_to(screen_of({x, 0}), k_button_right);
    // The removals are flushed before the objects are counted.
    map().flush_objects();
    EXPECT_EQ(map().objects().size(), 1u) << "the other row's token stays";
    for (int x = 0; x < 4; ++x)
        drag_to(screen_of({x, 0}), k_button_right);
    EXPECT_EQ(map().objects().size(), 1u) << "nothing to remove";
}

TEST_F(EditorTest, TheDecorToolsKeysMirrorTurnAndCycleTheDecors)
{
    put_map(2, 3, 3);
    open_editor(2);
    ASSERT_EQ(editor->decor_names(), (std::vector<StrCache>{StrCache("decor_tree"), StrCache("decor_rug")}));
    SharedPtr<DecorTool> tool(new DecorTool(StrCache("decor_tree")));
    editor->set_tool(tool);
    for (const Key mirror : {key_arrow_left, key_arrow_right, key_arrow_up, key_arrow_down}) {
        key(mirror);
    }
    // Four arrows, two per axis, undo each other.
    EXPECT_EQ(tool->m_scale, Vector2<float>(1, 1)) << "each axis mirrored twice";
    key(key_arrow_left);
    EXPECT_EQ(tool->m_scale, Vector2<float>(-1, 1));
    // Eight presses reach 2π, so one press turns by π/4.
    for (int i = 0; i < 8; ++i)
        key(static_cast<Key>(Tool::k_close_bracket));
    EXPECT_NEAR(tool->m_rotation, 2 * 3.14159265f, 1e-5f);
    // Placed at the pointer, not snapped to a cell, with the tool's turn.
    point(screen_of({1, 1}) + Vector2<int>(7, 3));
    key(key_mouse_left);
    ASSERT_EQ(map().objects().size(), 1u);
    const Decor* placed = dynamic_cast<const Decor*>(map().objects().front().get());
    ASSERT_NE(placed, nullptr);
    // The expected position adds the same (7, 3) in map points, so screen and map units match at
    // this view.
    EXPECT_EQ(placed->position(), map().cell_to_point({1, 1}) + Vector2<float>(7, 3));
    EXPECT_EQ(placed->scale(), Vector2<float>(-1, 1));
    // Cycling wraps: back from the first gives the last.
    key(static_cast<Key>(Tool::k_minus));
    const DecorTool* next = dynamic_cast<const DecorTool*>(editor->tool().get());
    ASSERT_NE(next, nullptr);
    ASSERT_TRUE(next->m_decor);
    EXPECT_EQ(next->m_decor->source(), SkinPath("items.decor_rug"));
    EXPECT_EQ(next->m_rotation, 0.0f);
    // Forward from the last wraps to the first.
    key(static_cast<Key>(Tool::k_equals));
    next = dynamic_cast<const DecorTool*>(editor->tool().get());
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->m_decor->source(), SkinPath("items.decor_tree"));
}

} // namespace
} // namespace vek
