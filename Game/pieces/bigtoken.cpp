/*
 * Implements a token that covers a rectangle of m_dims cells anchored at m_cell. for_each_covered
 * walks the covered grid cells and underlies falling, entering and leaving. enter_cell and
 * leave_cell add or drop the token in each covered cell except the anchor, which is left to
 * Token's own methods. can_fall asks that every covered cell's neighbour along gravity exist and
 * be free or this token. own_skin_sprites replaces the copied explosion with a private clone, and
 * destroy puts that explosion on the field before Token's destruction.
 */
#include "Game/pieces/bigtoken.h"

#include "Game/field/field.h"
#include "Game/pieces/cell.h"

#include "sprite/sprite.h"

#include "skin/skinreaders.h"

#include "base/bstream.h"
#include "base/clone.h"

#include <algorithm>

namespace vek {

BigToken::BigToken() = default;

BigToken::BigToken(const BigToken& other) = default;

BigToken::~BigToken() = default;

void BigToken::write(BStream& stream) const
{
    BinaryIO::write_version(stream, k_version);
    Token::write(stream);
}

void BigToken::read(BStream& stream)
{
    BinaryIO::read_version(stream, k_version, k_version);
    Token::read(stream);
}

Vector2<float> BigToken::draw_position() const
{
    // Centres the picture on the rectangle: for dims (3,2) the anchor's position moves by
    // (k_cell_size, k_cell_size / 2), and a 1x1 token is not moved.
    const float half = Field::k_cell_size / 2;
    return Token::draw_position() + Vector2<float>((m_dims.x - 1) * half, (m_dims.y - 1) * half);
}

void BigToken::read_skin(const SkinPath& path)
{
    Token::read_skin(path);
    SkinPath key_path = path;
    read_skin_key(key_path, StrCache("dims"), m_dims);
    read_skin_key(key_path, StrCache("explosion"), m_explosion);
}

void BigToken::own_skin_sprites()
{
    Token::own_skin_sprites();
    // A copy made by the copy constructor shares the explosion; this clone gives each token its
    // own.
    if (m_explosion)
        m_explosion = SharedPtr<Sprite>(clone<Sprite>(m_explosion.get()));
}

Vector2<int> BigToken::dims() const
{
    return m_dims;
}

bool BigToken::can_fall() const
{
    if (!Token::can_fall())
        return false;
    // A token without a field has no gravity and no cells to fall into.
    if (!m_field)
        return false;
    const Vector2<int> g = m_field->gravity();
    // The lambda's answer is the test, so the walk stops at the first blocked cell. A cell held by
    // this token itself, such as its own lower row under downward gravity, does not block. A
    // rectangle reaching past the grid answers false even when every visited cell passes.
    return for_each_covered([this, &g](const Vector2<int>& p) {
        const Cell* next = m_field->cell_at(p + g);
        return next && (!next->token() || next->token() == this);
    });
}

bool BigToken::is_chained() const
{
    return !can_fall() && !m_moving;
}

bool BigToken::can_move() const
{
    return false;
}

bool BigToken::can_swap() const
{
    return false;
}

void BigToken::leave_cell()
{
    if (m_field) {
        for_each_covered([this](const Vector2<int>& p) {
            Cell* cell = m_field->cell_at(p);
            // The anchor is skipped, and Token::leave_cell is called after the loop; only the
            // other covered cells are freed here.
            if (p != m_cell && cell)
                cell->release_token(this);
            return true;
        });
    }
    Token::leave_cell();
}

void BigToken::enter_cell()
{
    Token::enter_cell();
    if (!m_field)
        return;
    // Missing cells are skipped: the map check keeps such pieces off the board.
    for_each_covered([this](const Vector2<int>& p) {
        Cell* cell = m_field->cell_at(p);
        // The anchor is skipped because Token::enter_cell has already run for it.
        if (p != m_cell && cell)
            cell->set_token(this);
        return true;
    });
}

void BigToken::destroy(int match_length)
{
    // The explosion is added only while there is a field to hold it; Token::destroy runs either
    // way.
    if (m_explosion && m_field) {
        m_explosion->set_position(position());
        m_field->add_effect(m_explosion, 0);
    }
    Token::destroy(match_length);
}

bool BigToken::for_each_covered(const std::function<bool(const Vector2<int>&)>& function) const
{
    // Wide: a stored anchor may lie anywhere, and only cells of the grid are
    // visited; a rectangle reaching beyond the grid answers false.
    const Vector2<int> grid(m_field->cells().width, m_field->cells().height);
    // Worked case on an 8-wide grid with m_cell (6,2) and dims (3,1): x0 = 6 and x1 = min(9, 8) =
    // 8, so only (6,2) and (7,2) are visited. Because 8 - 6 = 2 is not 3, whole is false. Doing
    // the sum in long long keeps m_cell.x + m_dims.x from overflowing.
    const long long x0 = std::max<long long>(m_cell.x, 0);
    const long long y0 = std::max<long long>(m_cell.y, 0);
    const long long x1 = std::min<long long>(static_cast<long long>(m_cell.x) + m_dims.x, grid.x);
    const long long y1 = std::min<long long>(static_cast<long long>(m_cell.y) + m_dims.y, grid.y);
    // Zero or negative dims make the ranges empty and whole false, so such a token never counts as
    // fitting.
    const bool whole = m_dims.x > 0 && m_dims.y > 0 && x1 - x0 == m_dims.x && y1 - y0 == m_dims.y;
    for (long long y = y0; y < y1; ++y)
        for (long long x = x0; x < x1; ++x)
            if (!function(Vector2<int>(static_cast<int>(x), static_cast<int>(y))))
                return false;
    // This is reached only when every call answered true, so the result rests on whether the
    // clipped rectangle kept its full size.
    return whole;
}

} // namespace vek
