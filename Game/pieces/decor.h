// A decoration placed on the map in the level editor: scenery beside or
// under the grid, in no cell, that grows in while the board arrives and
// shrinks away while it leaves.
#pragma once

#include "Game/pieces/item.h"

namespace vek {

class Decor : public Item {
public:
    static constexpr int k_version = 0;
    // Drawn under the cells, or among the tokens.
    static constexpr int k_bottom_layer = 0;
    static constexpr int k_top_layer = 7;
    // Milliseconds of the grow and the shrink.
    static constexpr int k_appear_time = 400;

    void write(BStream& stream) const override;
    void read(BStream& stream) override;

    // Moves with the grid by whole cells.
    void shift_cell(const Vector2<int>& delta) override;
    float rotation() const override;
    int layer() const override;
    Vector2<float> scale() const override;
    // Only while the board is appearing, playing, ending or disappearing.
    bool is_in_view() const override;
    void update(int dt) override;
    // Item's keys and "bottom"; a size of (0, 0) is the sprite's, centred.
    void read_skin(const SkinPath& path) override;

    void set_rotation(float radians) { m_rotation = radians; }
    void set_scale(const Vector2<float>& scale) { m_scale = scale; }
    bool bottom() const { return m_bottom; }
    int appear_time() const { return m_appear_time; }

private:
    // The field clock when the current grow or shrink began; -1 none.
    int m_appear_time = -1;
    float m_rotation = 0.0f;
    bool m_bottom = false;
};

} // namespace vek
