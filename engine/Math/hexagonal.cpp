/*
 * Hex geometry is computed on doubled vectors. A cell goes to doubled coordinates (x doubled plus
 * its row's parity), is moved or differenced there, and comes back, so each step between cells is
 * one of six small integer units. Distances, sectors, exact angles and the line walk all work on
 * these vectors, while float positions come from hex_centre. Point location guesses a cell from
 * row and column, then corrects the guess with Hexagon::contains; the edge and vertex lookups
 * start from that cell.
 */
#include "Math/hexagonal.h"

#include "Math/shapes.h"

#include "base/bstream.h"
#include "base/log.h"
#include "base/numconvert.h"
#include "base/textio.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace vek {

namespace {

constexpr float k_row_height = 0.8660254f;
constexpr float k_sixth_turn = 1.0471976f;
constexpr float k_full_turn = 6.2831855f;

// The difference of the units d + 1 and d is the unit d + 2, e.g. (1,1) - (2,0) = (-1,1);
// hex_from_angle relies on this.
const HexVector k_units[6] = {{2, 0}, {1, 1}, {-1, 1}, {-2, 0}, {-1, -1}, {1, -1}};

// Entry k turns (x, y) into ((x·a + y·c)/2, (y·d + x·b)/2).
struct Turn {
    int a, b, c, d;
};
// Row k maps unit 0 to unit k and unit 1 to unit k + 1. The halving is exact because any
// difference of doubled cells has x + y even. Row 1 on (1,1): ((1 - 3)/2, (1 + 1)/2) = (-1,1).
const Turn k_turns[6] = {{2, 0, 0, 2},   {1, 1, -3, 1},  {-1, 1, -3, -1},
                         {-2, 0, 0, -2}, {-1, -1, 3, -1}, {1, -1, 3, 1}};

const Vector2<float> k_corners[6] = {{0.8660254f, 0.5f},  {0.0f, 1.0f},  {-0.8660254f, 0.5f},
                                     {-0.8660254f, -0.5f}, {0.0f, -1.0f}, {0.8660254f, -0.5f}};

int odd(int row)
{
    // A bit test rather than %, so row -1 counts as odd too.
    return row & 1;
}

Fraction negated(const Fraction& f)
{
    return Fraction(-f.num, f.den);
}

} // namespace

const float k_hex_radius = 0.57835025f;

int normalize_direction(int d)
{
    // % keeps the sign of d: -1 gives -1, lifted to 5.
    const int r = d % 6;
    return r < 0 ? r + 6 : r;
}

HexVector hex_unit(int d)
{
    return k_units[normalize_direction(d)];
}

HexVector hex_step(int d, int k)
{
    return hex_unit(d) * k;
}

void hex_rotate(HexVector& v, int k)
{
    const Turn& t = k_turns[normalize_direction(k)];
    v = HexVector((v.x * t.a + v.y * t.c) / 2, (v.y * t.d + v.x * t.b) / 2);
}

int hex_distance(const HexVector& v)
{
    const int ax = std::abs(v.x);
    const int ay = std::abs(v.y);
    // Each step changes y by at most 1 and |x| + |y| by at most 2, so the count is the larger of
    // |y| and half of |x| + |y|. (3,1): max(1, 2) = 2, as (2,0) + (1,1).
    const int ring = (ax + ay) / 2;
    return ay > ring ? ay : ring;
}

namespace {

// Half sectors of 30 degrees: 2d on direction d, 2d + 1 between d and d + 1.
int half_sector(const HexVector& v)
{
    if (v.y == 0)
        return v.x < 0 ? 6 : 0;
    const int ax = std::abs(v.x);
    const int ay = std::abs(v.y);
    // e places the vector against the first diagonal: 1 below it, 2 on it, 3 past it. Zero x
    // counts as past, so (0,2) is half sector 3. Mirroring x gives 6 - e and negative y gives 12 -
    // a, so (3,-1) is 11.
    const int e = ay == ax ? 2 : ay < ax ? 1 : 3;
    const int a = v.x < 0 ? 6 - e : e;
    return v.y > 0 ? a : 12 - a;
}

} // namespace

int hex_direction(const HexVector& v)
{
    // Between two directions this gives the lower one, and half sector 11 gives 5; the zero vector
    // gives 0.
    return half_sector(v) / 2;
}

std::pair<int, int> hex_directions(const HexVector& v)
{
    if (v.x == 0 && v.y == 0)
        return {0, -1};
    const int c = half_sector(v);
    return {c / 2, c / 2 + c % 2};
}

std::pair<int, int> hex_nearest_direction(const HexVector& v)
{
    const std::pair<int, int> ds = hex_directions(v);
    if (ds.first == ds.second)
        return ds;
    // Each candidate is judged by how far v lies from n steps along it. For (5,1), n = 3; (5,1) -
    // (6,0) is 1 away and (5,1) - (3,3) is 2 away, so direction 0 wins. A tie returns both, and
    // the second may be 6.
    const int n = hex_distance(v);
    const int a = hex_distance(v - hex_step(ds.first, n));
    const int b = hex_distance(v - hex_step(ds.second, n));
    if (a < b)
        return {ds.first, ds.first};
    if (b < a)
        return {ds.second, ds.second};
    return ds;
}

Fraction hex_angle(const HexVector& v)
{
    if (v.x == 0 && v.y == 0)
        return Fraction::nan;
    const int c = std::abs(v.y);
    const int a = std::abs(v.x) - c;
    // The numerator counts ring steps from direction 0 and the denominator is six times the ring
    // distance: (3,1) gives 1/12, (1,3) gives 4/18 = 2/9. a is even for doubled vectors, so a/2 is
    // exact.
    Fraction angle = a >= 0 ? Fraction(c, 6 * c + 3 * a) : Fraction(c - a / 2, 6 * c);
    angle.normalize();
    if (v.x < 0)
        angle = Fraction(1, 2) - angle;
    // After the mirrors the result lies in (-1/2, 1/2]: (-2,0) gives 1/2, (-1,-1) gives -1/3.
    if (v.y < 0)
        angle = negated(angle);
    return angle;
}

HexVector hex_from_angle(const Fraction& angle, int k)
{
    if (k == 0 || !angle.is_finite())
        return HexVector();
    // The whole sixths toward zero and what is left of the angle beside
    // them, in 64 bits: six times a large numerator does not fit an int.
    const std::int64_t sixths = 6LL * angle.num;
    const std::int64_t s = sixths / angle.den;
    const std::int64_t rest = sixths % angle.den;
    // l is the step count along direction d + 2, scaled to k. Angle 1/12 with k = 2 gives s = 0,
    // rest 6 and l = 1, so (4,0) + (-1,1) = (3,1). A negative angle gives a negative d, which
    // hex_step normalises.
    const int l = static_cast<int>(static_cast<std::int64_t>(k) * rest / angle.den);
    const int d = static_cast<int>(s % 6);
    return hex_step(d, k) + hex_step(d + 2, l);
}

HexVector hex_to_doubled(const HexCell& cell)
{
    return HexVector(2 * cell.x + odd(cell.y), cell.y);
}

HexCell hex_from_doubled(const HexVector& doubled)
{
    // x - odd(y) is even for a doubled cell, so (3,1) comes back exactly as (1,1).
    return HexCell((doubled.x - odd(doubled.y)) / 2, doubled.y);
}

HexCell hex_add(const HexCell& cell, const HexVector& v)
{
    return hex_from_doubled(hex_to_doubled(cell) + v);
}

HexCell hex_sub(const HexCell& cell, const HexVector& v)
{
    return hex_from_doubled(hex_to_doubled(cell) - v);
}

HexVector hex_diff(const HexCell& b, const HexCell& a)
{
    return hex_to_doubled(b) - hex_to_doubled(a);
}

Vector2<float> Hexagon::corner(int k) const
{
    const Vector2<float>& unit = k_corners[normalize_direction(k)];
    return Vector2<float>(centre.x + radius * unit.x, centre.y + radius * unit.y);
}

bool Hexagon::contains(const Vector2<float>& point) const
{
    const float dx = std::fabs(point.x - centre.x);
    const float dy = std::fabs(point.y - centre.y);
    const float r = radius;
    if (dy > r || dx > 0.8660254f * r)
        return false;
    if (dy < 0.5f * r)
        return true;
    // Above the middle band, the rise over the band divided by the horizontal room left must stay
    // below a fixed slope. On the side line itself the quotient is infinite or NaN, and the test
    // fails.
    return (dy - 0.5f * r) / (0.8660254f * r - dx) < 0.5773672f;
}

Vector2<float> hex_centre(const HexCell& cell)
{
    return Vector2<float>(static_cast<float>(cell.x) + (odd(cell.y) ? 0.5f : 0.0f),
                          static_cast<float>(cell.y) * k_row_height);
}

Hexagon hex_shape(const HexCell& cell)
{
    return Hexagon{hex_centre(cell), k_hex_radius};
}

float hex_direction_angle(int d)
{
    return static_cast<float>(d) * k_sixth_turn;
}

int hex_angle_direction(float radians)
{
    // Adding a full turn lifts angles down to minus one turn above zero, so the cast with + 0.5
    // rounds to the nearest sixth; -0.1 rounds to 6, normalised to 0.
    return normalize_direction(static_cast<int>((radians + k_full_turn) / k_sixth_turn + 0.5f));
}

HexEdge HexEdge::between(const HexCell& from, const HexCell& to)
{
    // For cells that are not neighbours, this takes hex_direction's pick, the lower direction of
    // the sector.
    return HexEdge(from, hex_direction(hex_diff(to, from)));
}

HexCell HexEdge::neighbour() const
{
    return hex_add(cell, hex_step(dir, 1));
}

HexEdge HexEdge::opposite() const
{
    return HexEdge(neighbour(), dir + 3);
}

Vector2<float> HexEdge::midpoint() const
{
    const Vector2<float> a = hex_centre(cell);
    const Vector2<float> b = hex_centre(neighbour());
    return Vector2<float>((a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f);
}

HexVertex HexVertex::from_cells(const HexCell& a, const HexCell& b, const HexCell& c)
{
    // Of three mutually adjacent cells, two share a row. The vertex is the bottom one of the third
    // cell when that cell's row has the smaller y.
    const HexCell& apart = a.y == b.y ? c : a.y == c.y ? b : a;
    const HexCell& other = &apart == &a ? b : a;
    return HexVertex(apart, apart.y < other.y);
}

Vector2<float> HexVertex::position() const
{
    Vector2<float> p = hex_centre(cell);
    p.y += bottom ? 0.5f : -0.5f;
    return p;
}

HexCell HexVertex::cell_around(int slot) const
{
    // For a bottom vertex the slots are the neighbours in directions 1 and 2, then the cell. For a
    // top vertex they are the cell, then the neighbours in directions 4 and 5.
    slot = slot < 0 ? 0 : slot > 2 ? 2 : slot;
    if (bottom) {
        if (slot == 2)
            return cell;
        return hex_add(cell, hex_unit(slot == 0 ? 1 : 2));
    }
    if (slot == 0)
        return cell;
    return hex_add(cell, hex_unit(slot == 1 ? 4 : 5));
}

namespace {

// Beyond this a coordinate has no cell an int can name.
bool locatable(const Vector2<float>& point)
{
    const float limit = 1.0e9f;
    return std::fabs(point.x) < limit && std::fabs(point.y) < limit;
}

} // namespace

HexCell hex_cell_at(const Vector2<float>& point)
{
    if (!locatable(point)) {
        report_assertion(__FILE__, __LINE__, "Unreachable point reached.");
        return HexCell();
    }
    // The cast is a floor only for non-negative values. The column is rounded to the nearest after
    // odd rows are shifted back by half a cell.
    const int row = static_cast<int>((point.y + 0.5f) / k_row_height);
    const float x = row % 2 == 1 ? point.x - 0.5f : point.x;
    const HexCell candidate(static_cast<int>(x + 0.5f), row);
    if (hex_shape(candidate).contains(point))
        return candidate;
    const Vector2<float> centre = hex_centre(candidate);
    const float dx = point.x - centre.x;
    const float dy = point.y - centre.y;
    // A point outside the guess lies past one of its slanted edges. Its quadrant, with y downward,
    // picks the neighbour below right (1), below left (2), above left (4) or above right (5).
    if (dx >= 0 && dy >= 0)
        return hex_add(candidate, hex_unit(1));
    if (dx < 0 && dy >= 0)
        return hex_add(candidate, hex_unit(2));
    if (dx < 0 && dy < 0)
        return hex_add(candidate, hex_unit(4));
    return hex_add(candidate, hex_unit(5));
}

HexEdge hex_edge_at(const Vector2<float>& point)
{
    const HexCell cell = hex_cell_at(point);
    int best = 0;
    float best_distance = 0.0f;
    for (int d = 0; d < 6; ++d) {
        const Vector2<float> c = hex_centre(hex_add(cell, hex_unit(d)));
        const float dx = point.x - c.x;
        const float dy = point.y - c.y;
        const float distance = dx * dx + dy * dy;
        // d == 0 seeds the search; on equal distances the lower direction stays.
        if (d == 0 || distance < best_distance) {
            best = d;
            best_distance = distance;
        }
    }
    return HexEdge(cell, best);
}

HexVertex hex_vertex_at(const Vector2<float>& point)
{
    const HexCell cell = hex_cell_at(point);
    const Vector2<float> centre = hex_centre(cell);
    const float angle = std::atan2(point.y - centre.y, point.x - centre.x);
    // k names a vertex around the cell: 1 is its own bottom vertex, 4 its top. The other four are
    // named as the top or bottom vertex of the neighbour in direction 1, 2, 4 or 5 that shares
    // them.
    const int k = normalize_direction(
        static_cast<int>((angle - 0.5235988f + k_full_turn) / k_sixth_turn + 0.5f));
    switch (k) {
    case 0:
        return HexVertex(hex_add(cell, hex_unit(1)), false);
    case 1:
        return HexVertex(cell, true);
    case 2:
        return HexVertex(hex_add(cell, hex_unit(2)), false);
    case 3:
        return HexVertex(hex_add(cell, hex_unit(4)), true);
    case 4:
        return HexVertex(cell, false);
    default:
        return HexVertex(hex_add(cell, hex_unit(5)), true);
    }
}

bool hex_line(const HexCell& from, const HexCell& to, const std::function<bool(const HexCell&, int)>& f)
{
    if (from == to)
        return f(to, 0);
    const HexVector v = hex_diff(to, from);
    const std::pair<int, int> ds = hex_directions(v);
    const int d1 = ds.first;
    const int d2 = ds.second;
    int index = 1;
    if (d1 == d2) {
        HexCell q = from;
        do {
            q = hex_add(q, hex_unit(d1));
            if (!f(q, index++))
                return false;
        } while (q != to);
        return true;
    }
    const int n = hex_distance(v);
    // With v made of p steps along d1 and q along d2, a equals q and b equals p. e drops by a per
    // d1 step and rises by b per d2 step, so the full walk brings it back to 0, and each step
    // keeps it as near 0 as it can.
    const int a = hex_distance(v - hex_step(d1, n));
    const int b = hex_distance(v - hex_step(d2, n));
    int e = 0;
    HexCell q = from;
    HexCell q2 = from;
    while (q != to && q2 != to) {
        const int e1 = e - a;
        const int e2 = e + b;
        // On a tie, q takes d1 and goes to f, q2 takes d2, and the walk also stops once q2 reaches
        // to. v = (3,1): a = b = 1, so the first step ties with q at (2,0) and q2 at (1,1), and
        // the second step takes d2 to (3,1).
        if (std::abs(e2) == std::abs(e1)) {
            q = hex_add(q, hex_unit(d1));
            q2 = hex_add(q2, hex_unit(d2));
            e = e1;
        } else {
            if (std::abs(e1) < std::abs(e2)) {
                q = hex_add(q, hex_unit(d1));
                e = e1;
            } else {
                q = hex_add(q, hex_unit(d2));
                e = e2;
            }
            q2 = q;
        }
        if (!f(q, index++))
            return false;
    }
    return true;
}

namespace {

// The text forms of edges and vertices: the cell, then one token in
// parentheses.
void write_cell_and(TStream& stream, const HexCell& cell, const std::string& token)
{
    write_vector2i(stream, cell);
    stream.write_char('(');
    stream.write_cstr(token.c_str());
    stream.write_char(')');
}

HexCell read_cell_and(TStream& stream, std::string& token)
{
    const HexCell cell = read_vector2i(stream);
    stream.expect("(");
    stream.read_string(token);
    stream.expect(")");
    return cell;
}

} // namespace

void write_hex_edge(TStream& stream, const HexEdge& value)
{
    write_cell_and(stream, value.cell, int_to_string(value.dir));
}

HexEdge read_hex_edge(TStream& stream)
{
    std::string dir;
    const HexCell cell = read_cell_and(stream, dir);
    // The constructor normalises dir, so a text 7 reads as direction 1.
    return HexEdge(cell, string_to_int(dir));
}

void write_hex_edge(BStream& stream, const HexEdge& value)
{
    write_vector2i(stream, value.cell);
    stream.write_int(value.dir);
}

HexEdge read_hex_edge(BStream& stream)
{
    const HexCell cell = read_vector2i(stream);
    const int dir = stream.read_int();
    return HexEdge(cell, dir);
}

void write_hex_vertex(TStream& stream, const HexVertex& value)
{
    write_cell_and(stream, value.cell, value.bottom ? "true" : "false");
}

HexVertex read_hex_vertex(TStream& stream)
{
    std::string bottom;
    const HexCell cell = read_cell_and(stream, bottom);
    // Any token other than "true" or "1" reads as a top vertex.
    return HexVertex(cell, bottom == "true" || bottom == "1");
}

void write_hex_vertex(BStream& stream, const HexVertex& value)
{
    write_vector2i(stream, value.cell);
    stream.write_byte(value.bottom ? 1 : 0);
}

HexVertex read_hex_vertex(BStream& stream)
{
    const HexCell cell = read_vector2i(stream);
    const bool bottom = stream.read_byte() != 0;
    return HexVertex(cell, bottom);
}

// A hexagon has the circle's forms.
void write_hexagon(TStream& stream, const Hexagon& value)
{
    write_circle(stream, Circle{value.centre, value.radius});
}

Hexagon read_hexagon(TStream& stream)
{
    const Circle circle = read_circle(stream);
    return Hexagon{circle.centre, circle.radius};
}

void write_hexagon(BStream& stream, const Hexagon& value)
{
    write_circle(stream, Circle{value.centre, value.radius});
}

Hexagon read_hexagon(BStream& stream)
{
    const Circle circle = read_circle(stream);
    return Hexagon{circle.centre, circle.radius};
}

} // namespace vek
