// A token that covers a rectangle of cells, anchored at its cell (the
// covered cell with the smallest coordinates). It stands in every covered
// cell, never swaps, falls only when the whole rectangle can step along the
// gravity, and is destroyed only by the rule of its kind, when it may leave
// an explosion on the field.
#pragma once

#include "Game/pieces/token.h"

#include <functional>

namespace vek {

class BigToken : public Token {
public:
    static constexpr int k_version = 0;

    BigToken();
    // Shares the explosion.
    BigToken(const BigToken& other);
    ~BigToken() override;

    void write(BStream& stream) const override;
    void read(BStream& stream) override;

    // The middle of the rectangle rather than the anchor.
    Vector2<float> draw_position() const override;
    // The token's keys, then "dims" and "explosion".
    void read_skin(const SkinPath& path) override;
    // The explosion too.
    void own_skin_sprites() override;

    Vector2<int> dims() const override;
    bool can_fall() const override;
    // Fixed while it cannot fall and stands still.
    bool is_chained() const override;
    bool can_move() const override;
    bool can_swap() const override;
    void leave_cell() override;
    void enter_cell() override;
    void destroy(int match_length) override;

    Sprite* explosion() const { return m_explosion.get(); }

protected:
    // Every covered cell of the field's grid, row by row; false at the first
    // false, or when the rectangle reaches beyond the grid. Needs a field.
    bool for_each_covered(const std::function<bool(const Vector2<int>&)>& function) const;

    Vector2<int> m_dims{1, 1};
    SharedPtr<Sprite> m_explosion;
};

} // namespace vek
