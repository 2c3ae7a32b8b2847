// A grid of pointy-top hexagons: cells in offset coordinates (odd rows
// shifted right by half a cell, y downward), hex vectors in doubled
// coordinates (dx counts half cells), the six directions, exact angles as
// fractions of a turn, edges, vertices, the hexagon shape, point location
// and a walk along a line of cells. Divisions of ints truncate toward zero.
#pragma once

#include "Math/fraction.h"
#include "Math/vector2.h"

#include <functional>
#include <utility>

namespace vek {

class BStream;
class TStream;

using HexCell = Vector2<int>;
using HexVector = Vector2<int>;

// d mod 6 in 0..5.
int normalize_direction(int d);
// The unit vector of direction normalize_direction(d).
HexVector hex_unit(int d);
HexVector hex_step(int d, int k);
// Turns the vector by k sixths of a turn.
void hex_rotate(HexVector& v, int k);
int hex_distance(const HexVector& v);
int hex_direction(const HexVector& v);
// The two directions of the vector's sector (equal on a main direction; the
// second may be 6, meaning 0); (0, -1) for the zero vector.
std::pair<int, int> hex_directions(const HexVector& v);
std::pair<int, int> hex_nearest_direction(const HexVector& v);
// In turns, piecewise linear along the hexagonal ring; 0/0 for the zero vector.
Fraction hex_angle(const HexVector& v);
// For an angle in [0, 1), a vector of hex_distance k at the angle, rounded
// down to a multiple of 1/(6k). Otherwise the sector is the whole sixths
// toward zero, wrapped, and the rest of the angle runs along it the same way
// (rounded toward zero): below zero, between two main directions, the vector
// lies outside the ring. An angle that is no number gives the zero vector.
HexVector hex_from_angle(const Fraction& angle, int k);

HexVector hex_to_doubled(const HexCell& cell);
HexCell hex_from_doubled(const HexVector& doubled);
HexCell hex_add(const HexCell& cell, const HexVector& v);
HexCell hex_sub(const HexCell& cell, const HexVector& v);
// The vector from a to b.
HexVector hex_diff(const HexCell& b, const HexCell& a);

struct Hexagon {
    Vector2<float> centre;
    float radius = 0.0f;

    Vector2<float> corner(int k) const;
    bool contains(const Vector2<float>& point) const;
};

// A hair over 1/sqrt(3): neighbouring cells overlap, and a point on a border
// belongs to the first candidate tested.
extern const float k_hex_radius;

Vector2<float> hex_centre(const HexCell& cell);
Hexagon hex_shape(const HexCell& cell);
float hex_direction_angle(int d);
int hex_angle_direction(float radians);

struct HexEdge {
    HexCell cell;
    int dir = 0;

    HexEdge() = default;
    HexEdge(const HexCell& cell_, int dir_) : cell(cell_), dir(normalize_direction(dir_)) {}
    // The edge of `from` that faces `to`.
    static HexEdge between(const HexCell& from, const HexCell& to);

    HexCell neighbour() const;
    HexEdge opposite() const;
    Vector2<float> midpoint() const;

    bool operator==(const HexEdge& o) const { return cell == o.cell && dir == o.dir; }
    bool operator!=(const HexEdge& o) const { return !(*this == o); }
};

// The bottom or the top vertex of a cell; the other four vertices of a cell
// are named through its neighbours.
struct HexVertex {
    HexCell cell;
    bool bottom = false;

    HexVertex() = default;
    HexVertex(const HexCell& cell_, bool bottom_) : cell(cell_), bottom(bottom_) {}
    // Three mutually adjacent cells.
    static HexVertex from_cells(const HexCell& a, const HexCell& b, const HexCell& c);

    Vector2<float> position() const;
    // slot clamped to 0..2.
    HexCell cell_around(int slot) const;

    bool operator==(const HexVertex& o) const { return cell == o.cell && bottom == o.bottom; }
    bool operator!=(const HexVertex& o) const { return !(*this == o); }
};

// Meant for non-negative coordinates.
HexCell hex_cell_at(const Vector2<float>& point);
HexEdge hex_edge_at(const Vector2<float>& point);
HexVertex hex_vertex_at(const Vector2<float>& point);

// Calls f with each cell after `from` up to `to` and its index from 1 (with
// `to` and 0 when they are the same); false from f ends the walk with false.
bool hex_line(const HexCell& from, const HexCell& to, const std::function<bool(const HexCell&, int)>& f);

// Text "(x,y)(dir)" and "(x,y)(true)"; binary cell, then dir (4 bytes) or
// one byte. The hexagon as the circle: "((x,y), r)", centre then radius.
void write_hex_edge(TStream& stream, const HexEdge& value);
HexEdge read_hex_edge(TStream& stream);
void write_hex_edge(BStream& stream, const HexEdge& value);
HexEdge read_hex_edge(BStream& stream);
void write_hex_vertex(TStream& stream, const HexVertex& value);
HexVertex read_hex_vertex(TStream& stream);
void write_hex_vertex(BStream& stream, const HexVertex& value);
HexVertex read_hex_vertex(BStream& stream);
void write_hexagon(TStream& stream, const Hexagon& value);
Hexagon read_hexagon(TStream& stream);
void write_hexagon(BStream& stream, const Hexagon& value);
Hexagon read_hexagon(BStream& stream);

} // namespace vek
