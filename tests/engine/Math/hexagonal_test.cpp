/*
 * Checks the hexagonal-grid helpers on cells, directions, angles, geometry and streams. Cells are
 * offset coordinates (column, row), with odd rows half a cell to the right. Vectors between cells
 * are doubled coordinates, where a unit step is (2, 0) or (1, 1) and their turns. Direction
 * indexes run 0 to 5 and step anticlockwise by sixths of a turn. The tests cover direction
 * arithmetic, exact angles as Fractions of a turn, and cell arithmetic between the two coordinate
 * forms. They also cover float centres and hit-testing of cells, edges and vertices, line walks,
 * and the text and binary forms of edges, vertices and hexagons.
 */
#include "Math/hexagonal.h"

#include "streamcheck.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace vek {
namespace {

using testing::read_bytes;
using testing::read_text;
using testing::written_bytes;
using testing::written_text;

using V = Vector2<int>;

// normalize_direction reduces any int to 0..5, so -1 and -7 both give 5 and 13 gives 1.
// hex_step(d, k) gives k unit steps in direction d: direction 1 is (1, 1), so three steps are (3,
// 3), and -2 normalizes to direction 4, whose unit is (-1, -1).
TEST(Hexagonal, Directions)
{
    const struct {
        int in, out;
    } normalized[] = {{0, 0}, {5, 5}, {6, 0}, {8, 2}, {-1, 5}, {-6, 0}, {-7, 5}, {13, 1}};
    for (const auto& c : normalized)
        EXPECT_EQ(normalize_direction(c.in), c.out) << c.in;
    EXPECT_EQ(hex_step(1, 3), V(3, 3));
    EXPECT_EQ(hex_step(-2, 2), V(-2, -2));
}

TEST(Hexagonal, VectorsDistancesAndDirections)
{
    // distance counts unit steps, and directions is the pair of main directions around the vector
    // (equal when it lies on one). direction is the first of that pair, and nearest is the one the
    // vector leans toward. For example, (4, 2) is two steps of (1, 1) plus one of (2, 0), so its
    // distance is 3 and it leans to 1. (5, 1) is one (1, 1) plus two (2, 0), so it leans to 0. The
    // zero vector reports the pair (0, -1).
    const struct {
        V v;
        int distance, direction;
        std::pair<int, int> directions, nearest;
    } cases[] = {
        {{4, 2}, 3, 0, {0, 1}, {1, 1}},
        {{0, 2}, 2, 1, {1, 2}, {1, 2}},
        {{-3, 1}, 2, 2, {2, 3}, {2, 3}},
        {{3, -1}, 2, 5, {5, 6}, {5, 6}},
        {{2, 0}, 1, 0, {0, 0}, {0, 0}},
        {{-2, 0}, 1, 3, {3, 3}, {3, 3}},
        {{-2, -2}, 2, 4, {4, 4}, {4, 4}},
        {{5, 1}, 3, 0, {0, 1}, {0, 0}},
        {{0, 0}, 0, 0, {0, -1}, {0, -1}},
    };
    for (const auto& c : cases) {
        const std::string at = std::to_string(c.v.x) + "," + std::to_string(c.v.y);
        EXPECT_EQ(hex_distance(c.v), c.distance) << at;
        EXPECT_EQ(hex_direction(c.v), c.direction) << at;
        EXPECT_EQ(hex_directions(c.v), c.directions) << at;
        EXPECT_EQ(hex_nearest_direction(c.v), c.nearest) << at;
    }
}

TEST(Hexagonal, Rotation)
{
    // hex_rotate turns v in place by k sixths toward higher direction indexes: (2, 0) by 1 gives
    // (1, 1), and by -1 gives (1, -1). A full six sixths is the identity.
    const struct {
        V v;
        int k;
        V out;
    } cases[] = {
        {{2, 0}, 1, {1, 1}},   {{2, 0}, 2, {-1, 1}},  {{1, 1}, 3, {-1, -1}}, {{2, 0}, 6, {2, 0}},
        {{2, 0}, -1, {1, -1}}, {{4, 2}, 1, {-1, 3}},
        // Halves of odd sums truncate toward zero, never down.
        {{-1, 0}, 1, {0, 0}},  {{1, 0}, 4, {0, 0}},   {{-3, 0}, 1, {-1, -1}},
    };
    for (const auto& c : cases) {
        V v = c.v;
        hex_rotate(v, c.k);
        EXPECT_EQ(v, c.out) << c.v.x << "," << c.v.y << " by " << c.k;
    }
}

TEST(Hexagonal, Angles)
{
    // Angles are exact Fractions of a turn in the range above -1/2 up to 1/2. (4, 2) goes two of
    // its three steps from direction 0 toward 1, so its angle is (1/6)·(2/3) = 1/9. (-2, 0) gives
    // 1/2, and the zero vector gives 0/0.
    const struct {
        V v;
        Fraction angle;
    } cases[] = {
        {{4, 2}, {1, 9}},   {{0, 2}, {1, 4}},   {{-1, 1}, {1, 3}}, {{1, -1}, {-1, 6}},
        {{2, 0}, {0, 1}},   {{-2, 0}, {1, 2}},  {{0, -2}, {-1, 4}}, {{0, 0}, {0, 0}},
        // An odd a halves toward zero: (1 - 0)/6, not (1 + 1)/6.
        {{0, 1}, {1, 6}},   {{0, -1}, {-1, 6}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(hex_angle(c.v), c.angle) << c.v.x << "," << c.v.y;
}

TEST(Hexagonal, FromAngle)
{
    // The sector is the whole sixths of the angle toward zero, wrapped; the
    // rest of the angle goes along the sector's edge the same way, so below
    // zero a vector between two main directions leaves the ring.
    const struct {
        // An angle of 1/0 or 0/0, or a ring k of 0, gives the zero vector. 13/12 gives the same
        // vector as 1/12, and -13/12, 1/-12 and -2/24 all give what -1/12 does.
        Fraction angle;
        int k;
        V expected;
    } cases[] = {
        {{1, 9}, 3, {4, 2}},     {{1, 9}, 0, {0, 0}},     {{1, 0}, 2, {0, 0}},     {{0, 0}, 2, {0, 0}},
        {{1, 12}, 2, {3, 1}},    {{13, 12}, 2, {3, 1}},   {{7, 6}, 1, {1, 1}},     {{-1, 12}, 1, {2, 0}},
        {{-1, 12}, 2, {5, -1}},  {{-13, 12}, 2, {5, -1}}, {{-1, 6}, 2, {2, -2}},   {{-1, 4}, 2, {1, -3}},
        {{-1, 2}, 1, {-2, 0}},   {{-5, 6}, 1, {1, 1}},    {{-1, 1}, 2, {4, 0}},    {{1, -12}, 2, {5, -1}},
        {{-2, 24}, 2, {5, -1}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(hex_from_angle(c.angle, c.k), c.expected) << c.angle.num << "/" << c.angle.den << " k " << c.k;

    // Every vector of a ring: its angle in [0, 1) brings it back, and so does
    // its own angle on a main direction, below zero too.
    for (int k = 1; k <= 4; ++k) {
        // i/(6k) walks all 6k cells of ring k. For example, with k = 2 and i = 10, the angle is
        // 5/6, a main direction, and hex_angle of the result is -1/6, which must also map back.
        for (int i = 0; i < 6 * k; ++i) {
            const Fraction angle = Fraction(i, 6 * k).normalize();
            const V v = hex_from_angle(angle, k);
            EXPECT_EQ(hex_distance(v), k) << i << "/" << 6 * k;
            EXPECT_EQ(AngleRange::full.wrap(hex_angle(v)), angle) << i << "/" << 6 * k;
            if (i % k == 0) {
                EXPECT_EQ(hex_from_angle(hex_angle(v), k), v) << i << "/" << 6 * k;
            }
        }
    }
}

TEST(Hexagonal, CellsAndVectors)
{
    // Adding (1, 1) from even row 0 keeps column 3, but from odd row 1 it moves to column 4,
    // because odd rows sit half a cell right. hex_diff returns the doubled vector between two
    // cells, and hex_sub undoes hex_add.
    EXPECT_EQ(hex_add(V(3, 0), V(1, 1)), V(3, 1));
    EXPECT_EQ(hex_add(V(3, 1), V(1, 1)), V(4, 2));
    EXPECT_EQ(hex_diff(V(4, 2), V(3, 0)), V(2, 2));
    EXPECT_EQ(hex_sub(V(4, 2), V(2, 2)), V(3, 0));
    // Negative rows: -1 is odd.
    EXPECT_EQ(hex_to_doubled(V(-2, -1)), V(-3, -1));
    EXPECT_EQ(hex_from_doubled(V(-3, -1)), V(-2, -1));
    EXPECT_EQ(hex_add(V(0, 0), V(-1, -1)), V(-1, -1));
    EXPECT_EQ(hex_add(V(-1, -1), V(1, 1)), V(0, 0));
    EXPECT_EQ(hex_diff(V(-1, -1), V(0, 0)), V(-1, -1));
    // A doubled x that does not fit the row's parity halves toward zero.
    EXPECT_EQ(hex_from_doubled(V(-3, 0)), V(-1, 0));
    EXPECT_EQ(hex_from_doubled(V(-2, -1)), V(-1, -1));
    EXPECT_EQ(hex_from_doubled(V(3, 0)), V(1, 0));

    // Every step and its way back, around cells of every parity and sign.
    for (V cell : {V(0, 0), V(3, 1), V(-2, -1), V(-3, -2), V(5, -3)}) {
        for (int d = 0; d < 6; ++d) {
            const V next = hex_add(cell, hex_unit(d));
            EXPECT_EQ(hex_diff(next, cell), hex_unit(d));
            EXPECT_EQ(hex_sub(next, hex_unit(d)), cell);
            // Neighbouring centres lie exactly 1 apart, so hex_centre makes unit steps length 1.
            const Vector2<float> a = hex_centre(cell);
            const Vector2<float> b = hex_centre(next);
            EXPECT_NEAR(std::hypot(a.x - b.x, a.y - b.y), 1.0f, 1e-5f);
        }
    }
}

TEST(Hexagonal, CentresAndShapes)
{
    // A centre's x is half its doubled x and its y is row·√3/2. For example, (2, 1) in an odd row
    // has doubled x 5, which gives (2.5, 0.866).
    const struct {
        V cell;
        float x, y;
    } cases[] = {{{0, 0}, 0, 0}, {{2, 1}, 2.5f, 0.8660254f}, {{0, 2}, 0, 1.7320508f}, {{-1, -1}, -0.5f, -0.8660254f}};
    for (const auto& c : cases) {
        const Vector2<float> centre = hex_centre(c.cell);
        EXPECT_FLOAT_EQ(centre.x, c.x);
        EXPECT_FLOAT_EQ(centre.y, c.y);
    }
    // corner(1) sits at y = radius, so corners point up and down, and corner indexes wrap, making
    // corner(7) equal corner(1). The flat sides at x = ±0.5 reject 0.51, and (0.45, 0.5) lies
    // outside a slanted side.
    const Hexagon h = hex_shape(V(0, 0));
    EXPECT_FLOAT_EQ(h.radius, 0.57835025f);
    EXPECT_FLOAT_EQ(h.corner(1).y, 0.57835025f);
    EXPECT_FLOAT_EQ(h.corner(7).y, h.corner(1).y);
    EXPECT_TRUE(h.contains({0, 0}));
    EXPECT_TRUE(h.contains({0.49f, 0.2f}));
    EXPECT_TRUE(h.contains({0, 0.57f}));
    EXPECT_FALSE(h.contains({0, 0.58f}));
    EXPECT_FALSE(h.contains({0.51f, 0}));
    EXPECT_FALSE(h.contains({0.45f, 0.5f}));
    // hex_direction_angle gives d·π/3 radians. hex_angle_direction rounds radians to the nearest
    // index in 0..5, so -1.0 gives 5.
    EXPECT_FLOAT_EQ(hex_direction_angle(3), 3 * 1.0471976f);
    EXPECT_EQ(hex_angle_direction(0.0f), 0);
    EXPECT_EQ(hex_angle_direction(1.0f), 1);
    EXPECT_EQ(hex_angle_direction(-1.0f), 5);
    EXPECT_EQ(hex_angle_direction(3.1f), 3);
}

TEST(Hexagonal, PointLocation)
{
    // A point belongs to the cell whose hexagon holds it. (0.49, 0.35) is within 0.5 of the
    // origin's centre horizontally yet lies past a slanted side, so it falls in (0, 1).
    const struct {
        Vector2<float> point;
        V cell;
    } cases[] = {
        {{0.9f, 0.1f}, {1, 0}},
        {{2.4f, 0.9f}, {2, 1}},
        {{0.0f, 0.0f}, {0, 0}},
        // Just outside (0, 0) near its lower right corner: the down-right neighbour.
        {{0.49f, 0.35f}, {0, 1}},
        {{0.45f, 0.5f}, {0, 1}},
        {{0.2f, 0.58f}, {0, 1}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(hex_cell_at(c.point), c.cell) << c.point.x << "," << c.point.y;

    // No cell for a point that is no number or beyond the ints: reported, (0, 0).
    EXPECT_EQ(hex_cell_at({std::nanf(""), 1.0f}), V(0, 0));
    EXPECT_EQ(hex_cell_at({1.0f, 1e20f}), V(0, 0));

    // Every cell centre and points around it land in that cell.
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 4; ++column) {
            const V cell(column, row);
            const Vector2<float> c = hex_centre(cell);
            for (const Vector2<float> d : {Vector2<float>(0, 0), Vector2<float>(0.3f, 0.3f),
                                           Vector2<float>(-0.3f, -0.3f), Vector2<float>(0.4f, -0.1f)})
                EXPECT_EQ(hex_cell_at({c.x + d.x, c.y + d.y}), cell) << column << "," << row;
        }
    }
}

TEST(Hexagonal, EdgesAndVertices)
{
    // The direction 8 normalizes to 2. In doubled terms, (3, 4) is (6, 4), and the direction-2
    // step (-1, 1) gives (5, 5), which is cell (2, 5). The opposite edge is the same side seen
    // from that neighbour with direction 2 + 3 = 5, and between names the edge from the first
    // cell's side.
    const HexEdge edge(V(3, 4), 8);
    EXPECT_EQ(edge.dir, 2);
    EXPECT_EQ(edge.neighbour(), V(2, 5));
    EXPECT_EQ(edge.opposite(), HexEdge(V(2, 5), 5));
    EXPECT_EQ(edge.opposite().opposite(), edge);
    EXPECT_EQ(HexEdge::between(V(3, 0), V(4, 0)), HexEdge(V(3, 0), 0));
    EXPECT_EQ(HexEdge::between(V(3, 1), V(4, 2)), HexEdge(V(3, 1), 1));
    EXPECT_NE(edge, HexEdge(V(3, 4), 3));

    // Edge 0's midpoint lies halfway to the neighbour's centre. hex_edge_at returns the edge a
    // point near the side falls on.
    const Vector2<float> mid = HexEdge(V(0, 0), 0).midpoint();
    EXPECT_FLOAT_EQ(mid.x, 0.5f);
    EXPECT_FLOAT_EQ(mid.y, 0.0f);
    EXPECT_EQ(hex_edge_at({0.45f, 0.0f}), HexEdge(V(0, 0), 0));
    EXPECT_EQ(hex_edge_at({-0.2f, 0.3f}), HexEdge(V(0, 0), 2));

    // A true vertex is the corner half a unit below the centre and a false one the corner above. A
    // corner that two cells share is named from only one of them.
    const Vector2<float> below = hex_centre(V(2, 2));
    EXPECT_EQ(hex_vertex_at({below.x, below.y + 0.5f}), HexVertex(V(2, 2), true));
    EXPECT_EQ(hex_vertex_at({below.x, below.y - 0.5f}), HexVertex(V(2, 2), false));
    // The lower right corner is the top of the down-right neighbour.
    EXPECT_EQ(hex_vertex_at({below.x + 0.45f, below.y + 0.25f}), HexVertex(V(2, 3), false));

    // cell_around lists the three cells meeting at the vertex, and out-of-range indexes such as 9
    // or -3 still resolve to one of them. from_cells rebuilds the vertex from those cells, and the
    // top case passes them out of cell_around's order.
    const HexVertex bottom(V(2, 2), true);
    EXPECT_EQ(bottom.cell_around(0), V(2, 3));
    EXPECT_EQ(bottom.cell_around(1), V(1, 3));
    EXPECT_EQ(bottom.cell_around(2), V(2, 2));
    EXPECT_EQ(bottom.cell_around(9), V(2, 2));
    EXPECT_EQ(HexVertex::from_cells(V(2, 3), V(1, 3), V(2, 2)), bottom);
    const HexVertex top(V(2, 2), false);
    EXPECT_EQ(top.cell_around(-3), V(2, 2));
    EXPECT_EQ(top.cell_around(1), V(1, 1));
    EXPECT_EQ(top.cell_around(2), V(2, 1));
    EXPECT_EQ(HexVertex::from_cells(V(1, 1), V(2, 2), V(2, 1)), top);
    EXPECT_FLOAT_EQ(bottom.position().y, below.y + 0.5f);
}

// walk records every (cell, index) pair that hex_line passes to the callback. The callback returns
// false once stop_after pairs are recorded, which ends the line early.
std::vector<std::pair<V, int>> walk(V from, V to, int stop_after = 100)
{
    std::vector<std::pair<V, int>> calls;
    hex_line(from, to, [&](const V& cell, int index) {
        calls.emplace_back(cell, index);
        return static_cast<int>(calls.size()) < stop_after;
    });
    return calls;
}

TEST(Hexagonal, Lines)
{
    using Calls = std::vector<std::pair<V, int>>;
    // The starting cell is skipped and indexes count steps from 1, except for a zero-length line,
    // which visits its one cell with index 0. hex_line returns false when the callback stopped it
    // and true when it reached the end.
    EXPECT_EQ(walk(V(0, 0), V(3, 0)), (Calls{{V(1, 0), 1}, {V(2, 0), 2}, {V(3, 0), 3}}));
    EXPECT_EQ(walk(V(2, 2), V(2, 2)), (Calls{{V(2, 2), 0}}));
    EXPECT_EQ(walk(V(0, 0), V(3, 0), 2), (Calls{{V(1, 0), 1}, {V(2, 0), 2}}));
    EXPECT_FALSE(hex_line(V(0, 0), V(3, 0), [](const V&, int) { return false; }));
    EXPECT_TRUE(hex_line(V(0, 0), V(3, 0), [](const V&, int) { return true; }));

    // Off the main directions: each step goes to a neighbour, the walk ends
    // on the target after as many steps as the distance.
    for (V from : {V(0, 0), V(-2, -1), V(1, 3)}) {
        for (V to : {V(4, 2), V(-3, 3), V(2, -4), V(-1, -1), V(5, 0)}) {
            const Calls calls = walk(from, to);
            ASSERT_FALSE(calls.empty());
            EXPECT_EQ(calls.back().first, to);
            EXPECT_EQ(static_cast<int>(calls.size()), hex_distance(hex_diff(to, from)));
            V at = from;
            for (const auto& call : calls) {
                EXPECT_EQ(hex_distance(hex_diff(call.first, at)), 1);
                at = call.first;
            }
        }
    }
}

// An edge is written as (column,row)(direction). The reader allows spaces and normalizes direction
// 9 to 3. The binary form is 12 bytes, and 10 zero bytes make the reader throw errors::Structure.
TEST(Hexagonal, StreamForms)
{
    const HexEdge edge(V(3, 4), 2);
    EXPECT_EQ(written_text([&](TStream& s) { write_hex_edge(s, edge); }), "(3,4)(2)");
    EXPECT_EQ(read_text("(3,4)(2)", [](TStream& s) { return read_hex_edge(s); }), edge);
    EXPECT_EQ(read_text("( -1 , 2 ) ( 9 )", [](TStream& s) { return read_hex_edge(s); }), HexEdge(V(-1, 2), 3));
    EXPECT_EQ(read_bytes(written_bytes([&](BStream& s) { write_hex_edge(s, edge); }),
                         [](BStream& s) { return read_hex_edge(s); }),
              edge);
    EXPECT_EQ(written_bytes([&](BStream& s) { write_hex_edge(s, edge); }).size(), 12u);
    EXPECT_THROW(read_bytes(testing::Bytes(10, 0), [](BStream& s) { return read_hex_edge(s); }),
                 errors::Structure);

    // A vertex is written with true or false, and the reader also accepts 1. Its binary form is 9
    // bytes, and 8 bytes throw errors::Structure.
    const HexVertex vertex(V(-2, 5), true);
    EXPECT_EQ(written_text([&](TStream& s) { write_hex_vertex(s, vertex); }), "(-2,5)(true)");
    EXPECT_EQ(read_text("(-2,5)(1)", [](TStream& s) { return read_hex_vertex(s); }), vertex);
    EXPECT_EQ(read_text("(-2,5)(false)", [](TStream& s) { return read_hex_vertex(s); }), HexVertex(V(-2, 5), false));
    const testing::Bytes vertex_bytes = written_bytes([&](BStream& s) { write_hex_vertex(s, vertex); });
    EXPECT_EQ(vertex_bytes.size(), 9u);
    EXPECT_EQ(read_bytes(vertex_bytes, [](BStream& s) { return read_hex_vertex(s); }), vertex);
    EXPECT_THROW(read_bytes(testing::Bytes(8, 0), [](BStream& s) { return read_hex_vertex(s); }),
                 errors::Structure);

    // A hexagon is written as its centre, then its radius, in text and as three floats in binary.
    const Hexagon h{{1.5f, -2.0f}, 0.5f};
    EXPECT_EQ(written_text([&](TStream& s) { write_hexagon(s, h); }), "((1.5,-2), 0.5)");
    const Hexagon back = read_text("((1.5,-2), 0.5)", [](TStream& s) { return read_hexagon(s); });
    EXPECT_EQ(back.centre, h.centre);
    EXPECT_EQ(back.radius, h.radius);
    EXPECT_EQ(written_bytes([&](BStream& s) { write_hexagon(s, h); }),
              testing::float_bytes({1.5f, -2.0f, 0.5f}));
}

} // namespace
} // namespace vek
