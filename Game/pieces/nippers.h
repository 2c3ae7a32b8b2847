// The walking cutter of the nippers power-up: it cuts the chain or liana of
// the cell it stands on, then walks from cell to cell along chained cells,
// straight on while it can and turning at random when it cannot, until it
// has taken as many directions as its level allows or no way is left.
// It stands in no cell and takes part in no match.
#pragma once

#include "Game/pieces/item.h"

#include "Math/vector2.h"

namespace vek {

class Nippers : public Item {
public:
    static constexpr int k_version = 0;
    // The last object layer the field draws.
    static constexpr int k_layer = 10;

    Nippers();
    Nippers(const Nippers& other);
    ~Nippers() override;

    void write(BStream& stream) const override;
    void read(BStream& stream) override;

    Vector2<float> position() const override;
    float rotation() const override;
    int layer() const override;
    // Moves along the running step; at its end decides on the next.
    void update(int dt) override;

    // Places the nippers on the cell and takes the first decision; the
    // nippers must be on a field.
    void start(const Vector2<int>& cell);
    // Cuts the cell stood on and begins the next step, or ends.
    void step();

    const Vector2<float>& point() const { return m_point; }
    int move_start() const { return m_move_start; }
    const Vector2<int>& cell() const { return m_cell; }
    int direction() const { return m_direction; }
    int turns() const { return m_turns; }

private:
    // The chained cell beside the current one in that direction, if any.
    bool chained_next(int direction) const;
    // One of the directions whose neighbour is chained, in index order,
    // leaving out `except` and its opposite (-1: none left out); -1 when
    // there is none.
    int choose_direction(int except) const;
    void begin_step();

    Vector2<float> m_point{0, 0};
    float m_rotation = 0.0f;
    // The field clock when the running step began; -1 while none runs.
    int m_move_start = -1;
    Vector2<int> m_cell{0, 0};
    int m_direction = -1;
    // Directions taken: 1 after the first, one more at every turn.
    int m_turns = 0;
};

} // namespace vek
